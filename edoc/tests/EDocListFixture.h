// A new list of the program's template, open and bound to the program's
// configuration tree, with the user's folders (temporary folder, registry
// hives) in a temporary home, and every message box answered and recorded.
#pragma once

#include "edoc/tests/CommunicatorStandIn.h"

#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "session/tests/NewTestList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class EDocListFixture : public ::testing::Test {
protected:
    sessiontest::TempHome home;
    sessiontest::TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    sessiontest::AnsweredBoxes boxes;

    void SetUp() override
    {
        EnsureQtApplication();
        program.SetProgramFolder(VX_PROGRAM_DIR);
        program.DataModuleCreate();
        user.SetDataDir(home / "lists");
        std::filesystem::create_directories(home / "lists");
        const std::string file = home / "lists/Weekly.zcl";
        ASSERT_EQ(sessiontest::NewTestList(list, file), file);
        list.OpenList(file);
    }

    // The texts of the boxes shown so far.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }
};
