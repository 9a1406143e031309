// A new list of the program's template, open and bound to the program's
// configuration tree, with the user's folders (temporary folder, registry
// hives) in a temporary home, and every message box answered and recorded.
#pragma once

#include "edoc/tests/CommunicatorStandIn.h"

#include "ShellConfigSupport.h"
#include "ShellTestSupport.h"
#include "shell/TPdmBackup.h"
#include "shell/TPdmList.h"
#include "shell/TPdmProgram.h"
#include "shell/TPdmUser.h"
#include "shell/VxMainConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class EDocListFixture : public ::testing::Test {
protected:
    shelltest::TempHome home;
    shelltest::TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    shelltest::AnsweredBoxes boxes;

    void SetUp() override
    {
        EnsureQtApplication();
        program.SetProgramFolder(VX_PROGRAM_DIR);
        program.DataModuleCreate();
        user.SetDataDir(home / "lists");
        std::filesystem::create_directories(home / "lists");
        const std::string file = home / "lists/Weekly.zcl";
        ASSERT_EQ(list.CreateListFromTemplate(file, true), file);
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
