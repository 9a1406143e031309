// What the subscriber tests share: a temporary home with the program's
// configuration service, the program database, and a new list from the
// build's template, open, with subscribers written by plain SQL.
#pragma once

#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"

#include "platform/ui/tests/QtTestApp.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/tests/NewTestList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace subscribertest {

class ListFixture : public ::testing::Test {
protected:
    sessiontest::TempHome home;
    sessiontest::TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    sessiontest::AnsweredBoxes boxes;
    std::string listFile;

    void SetUp() override
    {
        EnsureQtApp();
        program.SetProgramFolder(VX_PROGRAM_DIR);
        program.DataModuleCreate();
        user.SetDataDir(home / "lists");
        std::filesystem::create_directories(home / "lists");
        listFile = home / "lists/Weekly.zcl";
        ASSERT_EQ(sessiontest::NewTestList(list, listFile), listFile);
        list.OpenList(listFile);
    }

    // Statements on the open list's own connection, committed.
    void Exec(const std::vector<std::string>& statements)
    {
        TVxFBTransaction tr(list.dbcList);
        TVxFBQuery q(list.dbcList, tr);
        for (const auto& sql : statements) {
            q.SetSQL(sql);
            q.ExecQuery();
            q.Close();
        }
        tr.Commit();
    }

    // The first column of a select on the open list, as texts.
    std::vector<std::string> Column(const std::string& select)
    {
        TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL(select);
        q.ExecQuery();
        std::vector<std::string> values;
        for (; !q.Eof(); q.Next()) values.push_back(q.Fields(0).AsString());
        q.Close();
        tr.Commit();
        return values;
    }
};

}  // namespace subscribertest
