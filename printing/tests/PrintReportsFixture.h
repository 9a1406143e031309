// A real list for the Reports dialog tests: a new list from the build's
// template with the program's configuration over it, a reports folder of
// small definitions, the report archive and reports data modules, and the
// dialog with its log lines kept. The run mode is Unattended unless a test
// says otherwise, so the dialog never waits for a user.
#pragma once

#include "foundation/system/VxUserData.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/tests/QtTestApp.h"
#include "printing/reports/TPdgPrintReports.h"
#include "printing/reports/TPdmReports.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/runner/TPdmArchivedReports.h"
#include "reports/engine/tests/ReportTestFiles.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "testsupport/VxTempFolder.h"
#include "session/tests/NewTestList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace printingtest {

class PrintReportsFixture : public ::testing::Test {
protected:
    sessiontest::TempHome home;
    sessiontest::TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    sessiontest::AnsweredBoxes boxes;
    VxTempFolder reports;
    std::string path;
    std::unique_ptr<TPdmArchivedReports> archived;
    std::unique_ptr<TPdmReports> reportRows;
    std::unique_ptr<TPdgPrintReports> dialog;
    std::vector<std::string> log;

    void SetUp() override
    {
        StartProgram();
        path = home / "lists/Reports.zcl";
        ASSERT_EQ(sessiontest::NewTestList(list, path), path);
        list.OpenList(path);
        ASSERT_TRUE(list.IsListOpen());
        Sql({"insert into TBL_ADDRESS (NAME_LAST) values ('Able')"});
        SetReportsFolder(reports.Path());
        StartDialog();
    }

    // The program's data modules, with the home's "lists" folder as the data folder.
    void StartProgram()
    {
        EnsureQtApp();
        program.SetProgramFolder(VX_PROGRAM_DIR);
        program.DataModuleCreate();
        user.SetDataDir(home / "lists");
        std::filesystem::create_directories(home / "lists");
    }

    // The archive and reports data modules and the dialog over the open list.
    void StartDialog()
    {
        archived = std::make_unique<TPdmArchivedReports>(list);
        archived->DataModuleCreate();
        PdmArchivedReports = archived.get();
        reportRows = std::make_unique<TPdmReports>(list);
        PdmReports = reportRows.get();
        TPVxUserData().SetRunMode(TPVxUserData::rmUnattended);
        ReportExecute = TReportExecute();
        ReportExecute.Quiet = true;
        dialog = std::make_unique<TPdgPrintReports>();
        dialog->Log = [this](int, const std::string& line) { log.push_back(line); };
    }

    void TearDown() override
    {
        dialog.reset();
        PdmReports = nullptr;
        reportRows.reset();
        PdmArchivedReports = nullptr;
        archived.reset();
        FreeReportCatalog(ReportExecute);
        SetReportsFolder("");
        if (list.IsListOpen())
            list.CloseList();
    }

    // A catalog entry of category 01 ("Subscriber Reports") by default.
    void Define(const std::string& id, const std::string& name, reporttest::TAttributes extra = {})
    {
        extra.insert(extra.begin(), {{"Name", name}, {"Category01", "Yes"}, {"CRSubDivision", "0"}});
        reporttest::WriteDefinition(reports, id, extra);
    }

    void SetKey(const std::string& key, const TVxVariant& value) { config.Service().SetConfigValue(key, value); }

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

    // An archive row; its id.
    int Archive(const std::string& reportID, const std::string& closeDate, const std::string& extraColumns = "",
                const std::string& extraValues = "")
    {
        static int next = 100;
        const int id = ++next;
        Sql({"insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, ALPHA_REPORT_ID, "
             "DISPLAY_ALPHA_REPORT_ID, REPORT_NAME, DISPLAY_REPORT_NAME" +
             extraColumns + ") values (" + std::to_string(id) + ", '" + closeDate + "', '" + reportID + "', '" +
             reportID + "', 'Report " + reportID + "', 'Report " + reportID + "'" + extraValues + ")"});
        return id;
    }

    // The IDs of the report list after an unattended PrepareReports that
    // asks for a report no list offers.
    std::vector<std::string> ListedIDs()
    {
        TvxPrintChoices request;
        ResetPrintChoices(request);
        request.ReportID = "9Y";
        dialog->CallerChoices = &request;
        dialog->PrepareReports();
        dialog->CallerChoices = nullptr;
        std::vector<std::string> ids;
        for (const std::string& entry : dialog->ReportEntries)
            ids.push_back(entry.substr(31, 2));
        return ids;
    }

    bool Logged(const std::string& text) const
    {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace printingtest
