// A real list for the close-of-issue tests: a new list from the build's
// template, opened by the list data module with the program's configuration
// over it, published weekly on Wednesday with its last close on
// 2026-07-01, three subscribers, and the close-issue dialog bound to it
// with its log lines kept.
#pragma once

#include "closeissue/run/TCloseRunSteps.h"
#include "closeissue/dialog/TPdgCloseIssue.h"
#include "foundation/config/TvxConfig.h"
#include "foundation/system/VxRegistry.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/backup/TPdmBackup.h"
#include "session/backup/VxListBackups.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "session/tests/NewTestList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace closeissuetest {

// Another user's transaction holding a row of the list `file` (`change`,
// not yet committed) until the object goes, with the row lock wait cut
// short meanwhile.
class THeldRow {
public:
    THeldRow(const std::string& file, const TVxFBLogin& login, const std::string& change)
    {
        ::setenv("VX_ROW_LOCK_WAIT_MS", "300", 1);
        db_.DatabaseName = file;
        db_.Login = login;
        db_.Connect();
        tr_ = std::make_unique<TVxFBTransaction>(db_);
        TVxFBQuery q(db_, *tr_);
        q.SetSQL(change);
        q.ExecQuery();
        q.Close();
    }
    ~THeldRow()
    {
        if (tr_->InTransaction()) tr_->Rollback();
        tr_.reset();
        db_.Disconnect();
        ::unsetenv("VX_ROW_LOCK_WAIT_MS");
    }
    THeldRow(const THeldRow&) = delete;
    THeldRow& operator=(const THeldRow&) = delete;

private:
    TVxFBDatabase db_;
    std::unique_ptr<TVxFBTransaction> tr_;
};

// Another user holding subscriber `id`.
class THeldSubscriber : public THeldRow {
public:
    THeldSubscriber(const std::string& file, const TVxFBLogin& login, const std::string& id)
        : THeldRow(file, login, "update TBL_ADDRESS set PHONE = '5550000' where ADDRESS_ID = " + id)
    {
    }
};

class CloseIssueFixture : public ::testing::Test {
protected:
    // The program database's lookups; a fixture that starts the program in
    // another process leaves the embedded file to it.
    virtual bool UsesProgramDatabase() const { return true; }

    sessiontest::TempHome home;
    sessiontest::TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    sessiontest::AnsweredBoxes boxes;
    std::string path;
    std::unique_ptr<TPdgCloseIssue> dialog;
    std::vector<std::string> log;

    void SetUp() override
    {
        program.SetProgramFolder(VX_PROGRAM_DIR);
        if (UsesProgramDatabase()) program.DataModuleCreate();
        user.SetDataDir(home / "lists");
        std::filesystem::create_directories(home / "lists");
        path = home / "lists/Weekly.zcl";
        ASSERT_EQ(sessiontest::NewTestList(list, path), path);
        list.OpenList(path);
        ASSERT_TRUE(list.IsListOpen());
        SetKey("List.Newspaper.Type", 1);
        SetKey("List.Newspaper.Schedule.Frequency", std::string("W"));
        SetKey("List.Newspaper.Schedule.Days.Wednesday", true);
        SetKey("List.LastCloseIssueDate", std::string("2026-07-01"));
        SetKey("List.PostalSort.POE.ZIP", std::string("12345"));
        Sql({"insert into TBL_ADDRESS (NAME_LAST) values ('Able')", "insert into TBL_ADDRESS (NAME_LAST) values ('Baker')",
             "insert into TBL_ADDRESS (NAME_LAST) values ('Cole')"});
        dialog = std::make_unique<TPdgCloseIssue>();
        dialog->List = &list;
        dialog->Logger = [this](TVxLogLevel, const std::string& line) { log.push_back(line); };
        CloseRunSteps() = {};
    }

    void TearDown() override
    {
        CloseRunSteps() = {};
        dialog.reset();
        if (list.IsListOpen()) list.CloseList();
    }

    void SetKey(const std::string& key, const TVxVariant& value) { config.Service().SetConfigValue(key, value); }

    // The login of a list served by a test's own server: the program's
    // (User.Multiuser) and the machine's fallback that the tools log in with.
    void UseServerLogin(const std::string& password)
    {
        SetKey("User.Multiuser.User", std::string("SYSDBA"));
        SetKey("User.Multiuser.Password", password);
        const char* key = "SOFTWARE\\Vextorial\\Roriravidev";
        TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackUser", key).SetValue("SYSDBA");
        TVxRegString(vxreg::RootKey::LocalMachine, false, std::string(), "MultiuserFallbackPassword", key).SetValue(password);
    }
    std::string Key(const std::string& key) { return config.Service().GetConfigValue(key).AsString(); }

    // Statements on the open list, committed.
    void Sql(const std::vector<std::string>& statements)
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

    // The first column of a select, as committed.
    std::vector<std::string> Rows(const std::string& select)
    {
        TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL(select);
        q.ExecQuery();
        std::vector<std::string> values;
        for (; !q.Eof(); q.Next()) values.push_back(q.Fields(0).IsNull() ? "<null>" : q.Fields(0).AsString());
        q.Close();
        tr.Commit();
        return values;
    }

    bool Logged(const std::string& text) const
    {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    // The program's own whole backups (of every list, in the lasting folder):
    // a backup being made (or cut short by a kill) has a hidden name of its
    // own until it is whole.
    std::vector<std::string> Backups() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(ListBackupsFolder())) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".zcb" && name.front() != '.') names.push_back(name);
        }
        return names;
    }

    // Every later step of the run filled with a test double that does its
    // work in the run's transaction: an audit count and a sort result.
    void FillSteps(int sortResult)
    {
        auto& steps = CloseRunSteps();
        auto zero = [](TCloseRun&) { return 0; };
        auto nothing = [](TCloseRun&) {};
        steps.PostAutopayPayments = zero;
        steps.DoRenewals = zero;
        steps.SetSmartSamples = zero;
        steps.SetShopperStatus = zero;
        steps.LoadRateDeliveryDays = nothing;
        steps.WriteAgentStats = zero;
        steps.WriteRackStats = zero;
        steps.WriteRouteStats = zero;
        steps.WriteSpecialRouteStats = nothing;
        steps.CloseAddresses = [](TCloseRun& d) {
            const int line = d.FindAuditLine("001 00002 T");
            d.AuditLines()[static_cast<std::size_t>(line)] = "001 00002 T 0000003";
            return 3;
        };
        steps.RunNewspaperSort = [sortResult](TCloseRun&) { return sortResult; };
        steps.RunShopperSort = zero;
        steps.DoOtherReports = nothing;
        steps.BuildSamplingXml = [](TCloseRun&) { return std::string("<Sampling/>"); };
    }
};

}  // namespace closeissuetest
