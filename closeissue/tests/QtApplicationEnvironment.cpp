// The dialogs of these tests need one QApplication before any form is made.
#include "platform/ui/tests/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureQtApp(); }
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
