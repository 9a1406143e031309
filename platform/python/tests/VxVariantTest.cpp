// The variant conversions the configuration tree and service rely on.
#include <gtest/gtest.h>

#include "platform/python/VxVariant.h"

TEST(VxVariant, NullConvertsToNothing)
{
    const TVxVariant null = TVxVariant::Null();
    try {
        (void)null.AsString();
        FAIL() << "no exception";
    } catch (const EVariantTypeCastError& e) {
        EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (String)");
    }
    EXPECT_THROW((void)null.AsBoolean(), EVariantTypeCastError);
    EXPECT_THROW((void)null.AsInt32(), EVariantTypeCastError);
}

TEST(VxVariant, StandardConversions)
{
    EXPECT_EQ(TVxVariant().AsString(), "");
    EXPECT_EQ(TVxVariant().AsInt32(), 0);
    EXPECT_EQ(TVxVariant(true).AsString(), "True");
    EXPECT_EQ(TVxVariant(false).AsString(), "False");
    EXPECT_EQ(TVxVariant(true).AsInt32(), -1);
    EXPECT_TRUE(TVxVariant("TRUE").AsBoolean());
    EXPECT_FALSE(TVxVariant(" false ").AsBoolean());
    EXPECT_TRUE(TVxVariant("2").AsBoolean());
    EXPECT_THROW((void)TVxVariant("yes").AsBoolean(), EVariantTypeCastError);
    EXPECT_EQ(TVxVariant(" 42 ").AsInt32(), 42);
    EXPECT_EQ(TVxVariant("2.5").AsInt32(), 2);   // halves to even
    EXPECT_EQ(TVxVariant(3.5).AsInt32(), 4);
    EXPECT_THROW((void)TVxVariant("4x").AsInt32(), EVariantTypeCastError);
    EXPECT_THROW((void)TVxVariant(std::int64_t(1) << 33).AsInt32(), EVariantOverflowError);
    EXPECT_EQ(TVxVariant(std::uint32_t(4000000000u)).AsString(), "4000000000");
    EXPECT_EQ(TVxVariant(std::int64_t(-9000000000)).AsString(), "-9000000000");
    EXPECT_EQ(TVxVariant(0.1).AsString(), "0.1");
    EXPECT_EQ(TVxVariant(1e20).AsString(), "1E20");
    EXPECT_EQ(TVxVariant(Currency::FromString("-1.5")).AsString(), "-1.5");
    EXPECT_EQ(TVxVariant::FromDate(EncodeDate(2009, 7, 23)).AsString(), "7/23/2009");
}
