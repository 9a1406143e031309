// Short strings under the undefined-behaviour sanitizer, which ends this
// program at its first report: assigning an empty text, whose view may
// hold no data at all, copies nothing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "presort/core/VxRuntime.h"

namespace {

TEST(ShortStringUnderSanitizer, EmptyTextsOfEveryKindAssignNothing) {
    vxrt::ShortString<5> text("ABC");
    text = std::string_view();  // no data pointer at all
    EXPECT_TRUE(text.Empty());
    text = "ABCDEFG";
    EXPECT_EQ(text.View(), "ABCDE");
    text = static_cast<const char*>(nullptr);
    EXPECT_TRUE(text.Empty());
    text = std::string();
    EXPECT_TRUE(text.Empty());
    vxrt::ShortString<5> copy(std::string_view{});
    EXPECT_EQ(copy.Length(), 0u);
}

}  // namespace
