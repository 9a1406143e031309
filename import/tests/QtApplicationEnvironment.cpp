// The import's dialog and its status dialogs need one QApplication.
#include "platform/ui/tests/QtTestApp.h"

#include <gtest/gtest.h>

namespace {

class ImportQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureQtApp(); }
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new ImportQtEnvironment);

}  // namespace
