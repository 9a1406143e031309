// Send to USPS... and Cancel Sending... from the Mailings page on lists
// whose mailing the program itself closed and whose statement it printed
// (make-edoc-fixture), against the communicator stand-in: what the archive
// holds afterwards and what PostalOne! was sent.
#include "CommunicatorStandIn.h"
#include "ProgramRun.h"

#include "edoc/session/EDocText.h"
#include "edoc/submission/TPrintReportsPostalOne.h"
#include "foundation/system/VxUserData.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/tests/QtTestApp.h"
#include "printing/reports/TPdgPrintReports.h"
#include "printing/reports/TPdmReports.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/runner/TPdmArchivedReports.h"
#include "shell/TPdmBackup.h"
#include "shell/TPdmList.h"
#include "shell/TPdmProgram.h"
#include "shell/TPdmUser.h"
#include "shell/tests/ShellConfigSupport.h"
#include "shell/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// PostalOne!'s answers: one mailing group ID, one statement, 12.50 due.
const char* const kAnswers =
    "get Mailinggroupid MG0001\n"
    "get statementID 12345\n"
    "get totalPostageDue 12.5\n";

class FixtureSubmission : public ::testing::Test {
protected:
    shelltest::TempHome home;
    shelltest::TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    shelltest::AnsweredBoxes boxes;
    std::unique_ptr<TPdmArchivedReports> archived;
    std::unique_ptr<TPdmReports> reportRows;
    std::unique_ptr<TPdgPrintReports> dialog;
    std::vector<std::string> log;
    std::unique_ptr<TCommunicatorStandIn> standIn;
    std::unique_ptr<TpdgMXEP> session;
    std::unique_ptr<TPrintReportsPostalOne> side;
    std::vector<std::string> automationLog;
    int mailing = 0;  // the archive row of the close's Periodicals mailing

    // make-edoc-fixture's list with `entryPoints`, open in the Reports dialog
    // with its Mailings page filled and the mailing chosen; the stand-in
    // playing `scenario`.
    void Start(int entryPoints, const std::string& scenario)
    {
        const std::string file = home / "lists/Edoc.zcl";
        std::filesystem::create_directories(home / "lists");
        const edoctest::TRun made =
            edoctest::RunProgram("make-edoc-fixture", {QString::fromStdString(file), "--entry-points",
                                                       QString::number(entryPoints)});
        ASSERT_EQ(made.Exit, 0) << made.Output << shelltest::ReadFile(home / "lists/Edoc.log");

        EnsureQtApp();
        program.SetProgramFolder(VX_PROGRAM_DIR);
        program.DataModuleCreate();
        user.SetDataDir(home / "lists");
        list.OpenList(file);
        ASSERT_TRUE(list.IsListOpen());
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

        standIn = std::make_unique<TCommunicatorStandIn>(scenario);
        session = DialogFor(*standIn);
        side = std::make_unique<TPrintReportsPostalOne>(*dialog, list, *session);
        side->LogFolder = standIn->folder.Path() + "/";
        side->AutomationLog = [this](const std::string& line) { automationLog.push_back(line); };
        side->Install();

        mailing = RowID("ZX");
        ASSERT_GT(mailing, 0);
        side->PopulateMailingGrid();
        ASSERT_GT(dialog->cxTreeList1->topLevelItemCount(), 0);
        dialog->cxTreeList1->setCurrentItem(dialog->cxTreeList1->topLevelItem(0));
        ASSERT_EQ(side->GetSelectedMailing().ArchiveID, mailing);
    }

    void TearDown() override
    {
        side.reset();
        session.reset();
        dialog.reset();
        PdmReports = nullptr;
        reportRows.reset();
        PdmArchivedReports = nullptr;
        archived.reset();
        FreeReportCatalog(ReportExecute);
        if (list.IsListOpen()) list.CloseList();
    }

    struct TRow {
        bool found = false, printed = false;
        TEDocLines lines;
    };
    TRow Row(const std::string& where)
    {
        TVxFBTransaction tr(list.dbcList);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("select PRINTED_DATE, REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where " + where);
        q.ExecQuery();
        TRow row;
        if (!q.Eof()) {
            row.found = true;
            row.printed = !q.FieldByName("PRINTED_DATE").IsNull();
            if (!q.FieldByName("REPORT_DATA").IsNull()) row.lines = LinesOfText(q.FieldByName("REPORT_DATA").AsString());
        }
        q.Close();
        tr.Commit();
        return row;
    }
    TRow Mailing() { return Row("POSTAL_REP_ARCHIVE_ID = " + std::to_string(mailing)); }
    TRow Report(const std::string& reportID) { return Row("ALPHA_REPORT_ID = '" + reportID + "'"); }

    int RowID(const std::string& reportID)
    {
        TVxFBTransaction tr(list.dbcList);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("select POSTAL_REP_ARCHIVE_ID from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = :ID");
        q.ParamByName("ID").SetAsString(reportID);
        q.ExecQuery();
        const int id = q.Eof() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        tr.Commit();
        return id;
    }

    int Received(const std::string& text) const { return CountLogLines(standIn->Received(), text); }

    // Whether `lines` (from line `from`) are a document valid against the shipped `schema`.
    bool Valid(const TEDocLines& lines, std::size_t from, const std::string& schema) const
    {
        std::string xml;
        for (std::size_t i = from; i < lines.size(); ++i) xml += lines[i] + "\n";
        const std::string file = standIn->folder.Write("report.xml", xml);
        const std::string xsd = std::string(VX_SOURCE_DIR) + "/runtime/reports/" + schema;
        return std::system(("xmllint --noout --schema '" + xsd + "' '" + file + "' 2>/dev/null").c_str()) == 0;
    }
};

int Starting(const TEDocLines& lines, const std::string& head)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& line) { return line.rfind(head, 0) == 0; }));
}

}  // namespace

TEST_F(FixtureSubmission, TheMailingIsSentAndItsJobIDReportArchived)
{
    Start(1, kAnswers);
    // The page at the dialog's own size shows the mailing's whole name.
    dialog->show();
    QApplication::processEvents();
    QTreeWidget* tree = dialog->cxTreeList1;
    const QString name = tree->topLevelItem(0)->text(TPdgPrintReports::mcName);
    EXPECT_EQ(name, "Periodical Mail Newspaper Mailing");
    EXPECT_GT(tree->columnWidth(TPdgPrintReports::mcName), tree->fontMetrics().horizontalAdvance(name));
    dialog->hide();

    ASSERT_TRUE(side->actSendPostalOneExecute());
    const TRow sent = Mailing();
    EXPECT_TRUE(sent.printed);
    ASSERT_EQ(Starting(sent.lines, "MAILXML"), 1);
    const std::string result = sent.lines.back();
    EXPECT_EQ(edoc::ColsTrim(result, 9, 20), TPrintReportsPostalOne::FindJobID(sent.lines, 1));
    EXPECT_FALSE(edoc::ColsTrim(result, 9, 20).empty()) << result;
    EXPECT_EQ(edoc::ColsTrim(result, 30, 20), "MG0001");
    EXPECT_NE(result.find("12345"), std::string::npos) << result;
    EXPECT_EQ(Received("start OpenMailingGroupRequest"), 1);
    EXPECT_EQ(Received("start CloseMailingGroupRequest"), 0);

    const TRow report = Report("35");
    ASSERT_TRUE(report.found);
    ASSERT_GT(report.lines.size(), 1u);
    EXPECT_EQ(report.lines[0], "FO");
    EXPECT_TRUE(Valid(report.lines, 1, "JobIDHD.xsd")) << TextOfLines(report.lines);
    EXPECT_FALSE(Report("1D").found);
}

// The close's lists all enter at the main office: one mailing group.
TEST_F(FixtureSubmission, ACancelWithdrawsTheMailingOnce)
{
    Start(1, kAnswers);
    ASSERT_TRUE(side->actSendPostalOneExecute());
    ASSERT_EQ(Starting(Mailing().lines, "MAILXML"), 1);
    ASSERT_TRUE(Report("35").found);

    dialog->cxTreeList1->setCurrentItem(dialog->cxTreeList1->topLevelItem(0));
    ASSERT_TRUE(side->actCancelPostalOneExecute());
    const TRow cancelled = Mailing();
    EXPECT_FALSE(cancelled.printed);
    EXPECT_EQ(Starting(cancelled.lines, "MAILXML"), 1);
    EXPECT_EQ(cancelled.lines.back(), "MAILXML ");
    EXPECT_EQ(Received("start CloseMailingGroupRequest"), 1);
    EXPECT_FALSE(Report("35").found);

    // A second cancel finds nothing at USPS and sends nothing.
    const std::size_t sent = standIn->Received().size();
    dialog->cxTreeList1->setCurrentItem(dialog->cxTreeList1->topLevelItem(0));
    EXPECT_FALSE(side->actCancelPostalOneExecute());
    EXPECT_EQ(standIn->Received().size(), sent);
    EXPECT_EQ(TextOfLines(Mailing().lines), TextOfLines(cancelled.lines));
}

TEST_F(FixtureSubmission, ARejectedCloseKeepsTheSubmission)
{
    Start(1, std::string(kAnswers) + "reply CloseMailingGroupRequest REJECT\n");
    ASSERT_TRUE(side->actSendPostalOneExecute());
    const std::string before = TextOfLines(Mailing().lines);
    dialog->cxTreeList1->setCurrentItem(dialog->cxTreeList1->topLevelItem(0));
    EXPECT_FALSE(side->actCancelPostalOneExecute());
    const TRow kept = Mailing();
    EXPECT_TRUE(kept.printed);
    EXPECT_EQ(Starting(kept.lines, "MAILXML"), 1);
    EXPECT_EQ(edoc::ColsTrim(kept.lines.back(), 30, 20), "MG0001");
    EXPECT_EQ(TextOfLines(kept.lines), before);
    EXPECT_TRUE(Report("35").found);
}

// The "City Route One" sublist enters at the annex: its lists make a
// second mailing group, whose statement USPS refuses here.
TEST_F(FixtureSubmission, ARefusedSecondEntryPointWithdrawsTheFirstGroup)
{
    Start(2, std::string(kAnswers) + "reply OpenMailingGroupRequest#2 REJECT\n");
    EXPECT_FALSE(side->actSendPostalOneExecute());
    // Lists at the main office, then the sublist's lists at the annex, which USPS never accepted.
    std::vector<std::pair<std::string, std::string>> groups;  // entry ZIP, mailing group ID
    for (const std::string& summary : side->ListSummaries) {
        const std::pair<std::string, std::string> group {edoc::ColsTrim(summary, 127, 5), edoc::ColsTrim(summary, 106, 20)};
        if (groups.empty() || groups.back() != group) groups.push_back(group);
    }
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].second, "MG0001");
    EXPECT_NE(groups[1].first, groups[0].first);
    EXPECT_EQ(groups[1].second, "");
    const TRow mailing = Mailing();
    EXPECT_FALSE(mailing.printed);
    EXPECT_EQ(Starting(mailing.lines, "MAILXML"), 0);
    EXPECT_EQ(Received("start OpenMailingGroupRequest"), 2);
    EXPECT_EQ(Received("start CloseMailingGroupRequest"), 1);
    EXPECT_TRUE(Report("1D").found);
    EXPECT_FALSE(Report("35").found);
}

TEST_F(FixtureSubmission, ACancelOfTwoGroupsLeavesOneEmptyLine)
{
    Start(2, kAnswers);
    ASSERT_TRUE(side->actSendPostalOneExecute());
    ASSERT_EQ(Starting(Mailing().lines, "MAILXML"), 2);
    ASSERT_TRUE(Report("35").found);

    dialog->cxTreeList1->setCurrentItem(dialog->cxTreeList1->topLevelItem(0));
    ASSERT_TRUE(side->actCancelPostalOneExecute());
    const TRow cancelled = Mailing();
    EXPECT_FALSE(cancelled.printed);
    EXPECT_EQ(Starting(cancelled.lines, "MAILXML"), 1);
    EXPECT_EQ(cancelled.lines.back(), "MAILXML ");
    EXPECT_EQ(Received("start CloseMailingGroupRequest"), 2);
    EXPECT_FALSE(Report("35").found);
}
