// Send to USPS... and Cancel Sending... on a real list against the
// communicator stand-in: what the archive holds afterwards (PRINTED_DATE,
// the "MAILXML" lines, the Job ID and contingency rows), what PostalOne!
// was sent, and the Mailings page the dialog shows.
#include "PeriodicalFixture.h"
#include "SubmissionFixture.h"

#include "closeissue/run/TCloseIssueDriver.h"
#include "reports/engine/run/TextReportRun.h"
#include "session/list/TMailingSendHold.h"
#include "session/tests/NewTestList.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxProgressWatch.h"
#include "testsupport/VxTestCores.h"

#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using fixture::Line;
using fixture::Six;
using edoctest::kAnswers;
using edoctest::Starting;

namespace {

// A mailing of lists 1 and 2 as the close archives it; list 2 enters at
// `secondEntryZip`, so another ZIP makes two mailing groups. Records without
// a second list go into every group; `ownListsOnly` gives each record its
// own list as the second, so each group sends its own list alone.
TEDocLines Statistics(const std::string& secondEntryZip, bool ownListsOnly = false)
{
    fixture::TMailing mailing;
    mailing.Lists = {1, 2};
    mailing.Sort.clear();
    for (int list : {1, 2}) {
        fixture::TSortLine line = fixture::At(list, ownListsOnly ? list : 999999, list, list);
        line.Extra = {{704, list == 1 ? "10001" : secondEntryZip}, {997, "DDU"}, {1002, "JOB000000" + std::to_string(list)}};
        mailing.Sort.push_back(line);
    }
    TEDocLines lines = fixture::PostageLines(mailing);
    lines.pop_back();  // the end line is the submission's own
    lines.insert(lines.end() - 1, "POSTAGEDUE     PieceCount:10,TotalPostage:12.50,PieceCount:10,TotalPostage:12.50,");
    return lines;
}

TEDocLines Labels()
{
    TEDocLines labels;
    for (int list : {1, 2})
        for (int piece = 0; piece < 3; ++piece)
            labels.push_back(Line(' ', {{15, Six(list)}, {22, "001"}, {69, "00" + std::to_string(list)}, {346, Six(1)}}, 430));
    return labels;
}

class EDocSubmission : public edoctest::SubmissionFixture {
protected:
    int Insert(const std::string& reportID, const std::string& closeDate, const TEDocLines& data, bool printed = false)
    {
        TVxFBTransaction tr(list.dbcList);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (CLOSE_DATE, ALPHA_REPORT_ID, DISPLAY_ALPHA_REPORT_ID, "
                 "REPORT_NAME, DISPLAY_REPORT_NAME, REPORT_DATA, PRINTED_DATE) values (:D, :ID, :ID, :N, :N, :DATA, "
                 ":P) returning POSTAL_REP_ARCHIVE_ID");
        q.ParamByName("D").SetAsString(closeDate);
        q.ParamByName("ID").SetAsString(reportID);
        q.ParamByName("N").SetAsString("Report " + reportID);
        q.ParamByName("DATA").SetAsBlob(TextOfLines(data));
        if (printed)
            q.ParamByName("P").SetAsString(closeDate);
        else
            q.ParamByName("P").Clear();
        q.ExecQuery();
        const int id = q.Fields(0).AsInteger();
        q.Close();
        tr.Commit();
        return id;
    }

    // The archive id of the list's (one) Periodicals mailing.
    int MailingID()
    {
        TVxFBTransaction tr(list.dbcList);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("select POSTAL_REP_ARCHIVE_ID from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = 'ZX'");
        q.ExecQuery();
        const int id = q.Eof() ? 0 : q.Fields(0).AsInteger();
        q.Close();
        tr.Commit();
        return id;
    }

    // A send of its own (a child process): the list, the stand-in's port and
    // the log folder its environment tells, the dialog's PostalOne! side on them.
    void OpenToldList()
    {
        path = std::getenv("VX_EDOC_CHILD_LIST");
        list.OpenList(path);
        ASSERT_TRUE(list.IsListOpen());
        SetReportsFolder(reports.Path());
        StartDialog();
        const std::string logs = std::getenv("VX_EDOC_CHILD_LOGS");
        StartSide(DialogForPort(std::atoi(std::getenv("VX_EDOC_CHILD_PORT")), logs), logs);
    }

    // The mailing of 2026-07-15 with its labels and its printed statement.
    int ArchiveMailing(const std::string& secondEntryZip = "10001", bool labels = true, bool ownListsOnly = false)
    {
        const int id = Insert("ZX", "2026-07-15", Statistics(secondEntryZip, ownListsOnly));
        if (labels) Insert("04", "2026-07-15", Labels());
        Insert("0K", "2026-07-15", {"statement"}, true);
        return id;
    }
};

}  // namespace

TEST_F(EDocSubmission, AnAcceptedMailingIsStoredWithItsJobIDReport)
{
    StartStandIn(kAnswers);
    const int id = ArchiveMailing();
    ASSERT_TRUE(side->SubmitMailing(id));
    const TRow mailing = Mailing(id);
    EXPECT_TRUE(mailing.printed);
    ASSERT_EQ(Starting(mailing.lines, "MAILXML"), 1);
    const std::string result = mailing.lines.back();
    // The group's customer group id: its first list's Job ID and digits of this send's own.
    const std::string customerGroup = edoc::ColsTrim(result, 9, 20);
    EXPECT_EQ(customerGroup.size(), 20u) << result;
    EXPECT_EQ(customerGroup.rfind("JOB0000001", 0), 0u) << result;
    EXPECT_EQ(edoc::ColsTrim(result, 30, 20), "MG0001");
    EXPECT_NE(result.find("  L 1           12345           12.50"), std::string::npos) << result;
    EXPECT_NE(result.find("  L 2           12345           12.50"), std::string::npos) << result;
    EXPECT_EQ(Starting(mailing.lines, "XMLMAIL"), 0);
    EXPECT_EQ(Received("start OpenMailingGroupRequest"), 1);
    EXPECT_EQ(Received("set customergroupid = " + customerGroup), 1);

    // The Job ID report, valid against its schema.
    const TRow report = Row("ALPHA_REPORT_ID = '35' and CLOSE_DATE = '2026-07-15'");
    ASSERT_TRUE(report.found);
    ASSERT_GT(report.lines.size(), 6u);
    EXPECT_EQ(report.lines[0], "FO");
    std::string xml;
    for (std::size_t i = 1; i < report.lines.size(); ++i) xml += report.lines[i] + "\n";
    const std::string file = standIn->folder.Write("jobid.xml", xml);
    const std::string schema = std::string(VX_SOURCE_DIR) + "/runtime/reports/JobIDHD.xsd";
    EXPECT_EQ(std::system(("xmllint --noout --schema '" + schema + "' '" + file + "' 2>/dev/null").c_str()), 0) << xml;
    EXPECT_NE(xml.find("<mln08>USPS Postage Statement Number: 12345</mln08>"), std::string::npos) << xml;

    // A submitted mailing is never sent again.
    const int before = Received("start OpenMailingGroupRequest");
    EXPECT_FALSE(side->SubmitMailing(id));
    EXPECT_EQ(Received("start OpenMailingGroupRequest"), before);
}

TEST_F(EDocSubmission, AFailedSecondGroupCancelsTheFirstAndLeavesAContingencyReport)
{
    StartStandIn(std::string(kAnswers) + "reply OpenMailingGroupRequest#2 REJECT\nreply OpenMailingGroupRequest#4 REJECT\n");
    const int id = ArchiveMailing("10002");
    EXPECT_FALSE(side->SubmitMailing(id));
    const TRow mailing = Mailing(id);
    EXPECT_FALSE(mailing.printed);
    EXPECT_EQ(Starting(mailing.lines, "MAILXML"), 0);
    EXPECT_EQ(Received("start OpenMailingGroupRequest"), 2);
    EXPECT_EQ(Received("start CloseMailingGroupRequest"), 1);
    EXPECT_EQ(Received("set mailinggroupid=MG0001"), 2);  // the statement cancel and the close
    EXPECT_EQ(standIn->OpenGroups(), std::vector<std::string>{});
    ASSERT_EQ(side->ListSummaries.size(), 2u);
    EXPECT_EQ(edoc::ColsTrim(side->ListSummaries[0], 106, 20), "MG0001");
    const TRow contingency = Row("ALPHA_REPORT_ID = '1D' and CLOSE_DATE = '2026-07-15'");
    ASSERT_TRUE(contingency.found);
    EXPECT_EQ(Starting(contingency.lines, "<CtgRptpg>"), 2);
    std::string xml;
    for (const std::string& line : contingency.lines) xml += line + "\n";
    const std::string file = standIn->folder.Write("contingency.xml", xml);
    const std::string schema = std::string(VX_SOURCE_DIR) + "/runtime/reports/POCHD.xsd";
    EXPECT_EQ(std::system(("xmllint --noout --schema '" + schema + "' '" + file + "' 2>/dev/null").c_str()), 0) << xml;
    EXPECT_FALSE(Row("ALPHA_REPORT_ID = '35'").found);
    // Under the automation run the reason still reaches its log.
    ASSERT_EQ(automationLog.size(), 1u);
    EXPECT_EQ(automationLog[0], "Open Mailing Group Message was rejected.\r\n\nUSPS PostalOne! did not accept any data "
                                "for this issue.");
    EXPECT_TRUE(Logged("Open Mailing Group Message was rejected."));

    // A second failure keeps the first contingency report.
    const std::string first = TextOfLines(contingency.lines);
    EXPECT_FALSE(side->SubmitMailing(id));
    EXPECT_EQ(TextOfLines(Row("ALPHA_REPORT_ID = '1D'").lines), first);
}

// A step of the send that fails (here the list refuses to record the first
// group before PostalOne! is asked to open it) stops the send where it
// stands: the list keeps the mailing as it was, PostalOne! holds nothing,
// and the session with the communicator ends.
TEST_F(EDocSubmission, ASendStepThatFailsLeavesTheListAsItWas)
{
    StartStandIn(kAnswers);
    const int id = ArchiveMailing();
    const TRow before = Mailing(id);
    Sql({"create exception E_REFUSED 'The archive refuses the record.'",
         "create trigger T_REFUSE for TBL_POSTAL_REP_ARCHIVE before update as begin "
         "if (new.REPORT_DATA containing 'MAILXML') then exception E_REFUSED; end"});
    try {
        side->SubmitMailing(id);
        ADD_FAILURE() << "the send went on";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("The archive refuses the record."), std::string::npos) << e.what();
    }
    const TRow after = Mailing(id);
    EXPECT_FALSE(after.printed);
    EXPECT_EQ(after.lines, before.lines);
    EXPECT_FALSE(Row("ALPHA_REPORT_ID = '1D'").found);
    EXPECT_FALSE(Row("ALPHA_REPORT_ID = '35'").found);
    EXPECT_EQ(Received("start OpenMailingGroupRequest"), 1);
    EXPECT_EQ(Received("send "), 0);
    EXPECT_EQ(standIn->OpenGroups(), std::vector<std::string>{});
    EXPECT_EQ(Received("shutdown"), 1);
    EXPECT_FALSE(session->isVisible());
}

TEST_F(EDocSubmission, ACancelClosesEveryGroupOnce)
{
    StartStandIn(kAnswers);
    const int id = ArchiveMailing("10002");
    ASSERT_TRUE(side->SubmitMailing(id));
    ASSERT_EQ(Starting(Mailing(id).lines, "MAILXML"), 2);
    ASSERT_TRUE(side->CancelMailing(id));
    side->DeleteJobIDReport(id);
    const TRow mailing = Mailing(id);
    EXPECT_FALSE(mailing.printed);
    EXPECT_EQ(Starting(mailing.lines, "MAILXML"), 1);
    EXPECT_EQ(mailing.lines.back(), "MAILXML ");
    EXPECT_EQ(Received("start CloseMailingGroupRequest"), 2);
    EXPECT_EQ(standIn->OpenGroups(), std::vector<std::string>{});
    EXPECT_FALSE(Row("ALPHA_REPORT_ID = '35'").found);
    // A second cancel finds nothing submitted and sends nothing.
    const std::size_t sent = standIn->Received().size();
    EXPECT_FALSE(side->CancelMailing(id));
    EXPECT_EQ(standIn->Received().size(), sent);
}

TEST_F(EDocSubmission, ARejectedCloseKeepsTheSubmission)
{
    StartStandIn(std::string(kAnswers) + "reply CloseMailingGroupRequest REJECT\n");
    const int id = ArchiveMailing();
    ASSERT_TRUE(side->SubmitMailing(id));
    EXPECT_FALSE(side->CancelMailing(id));
    const TRow mailing = Mailing(id);
    EXPECT_TRUE(mailing.printed);
    EXPECT_EQ(Starting(mailing.lines, "MAILXML"), 1);
    EXPECT_EQ(edoc::ColsTrim(mailing.lines.back(), 30, 20), "MG0001");
    EXPECT_TRUE(Logged("Close Mailing Group Message rejected [" + edoc::ColsTrim(mailing.lines.back(), 9, 20) + "]"));
    EXPECT_TRUE(Row("ALPHA_REPORT_ID = '35'").found);
}

// The communicator is stopped with the machine's shutdown word, after a
// send and after a cancel.
TEST_F(EDocSubmission, TheCommunicatorIsShutDownWithTheConfiguredWord)
{
    SetKey("Machine.MailXML.ShutdownWord", "Sesame");
    StartStandIn(std::string(kAnswers) + "word Sesame\n");
    const int id = ArchiveMailing();
    ASSERT_TRUE(side->SubmitMailing(id));
    ASSERT_TRUE(side->CancelMailing(id));
    const std::vector<std::string> received = standIn->Received();
    EXPECT_EQ(std::count(received.begin(), received.end(), "shutdown Sesame"), 2);
    EXPECT_EQ(Received("shutdown"), 2);
}

TEST_F(EDocSubmission, AMailingWithoutLabelsIsRefusedAndNothingIsSent)
{
    StartStandIn(kAnswers);
    const int id = ArchiveMailing("10001", false);
    EXPECT_FALSE(side->SubmitMailing(id));
    EXPECT_TRUE(standIn->Received().empty());
    EXPECT_FALSE(Mailing(id).printed);
    ASSERT_EQ(automationLog.size(), 1u);
    EXPECT_NE(automationLog[0].find("has no address labels"), std::string::npos);
}

TEST_F(EDocSubmission, TheMailingsPageShowsNinetyDaysBeforeTheNewestMailing)
{
    StartStandIn(kAnswers);
    // The newest mailing is long past; the window hangs on it, not on today.
    const int newest = Insert("ZX", "2026-03-01", {});
    Insert("0K", "2026-03-01", {}, true);
    Insert("35", "2026-03-01", {});
    Insert("1D", "2026-03-01", {});  // "Report 1D" sorts after the Job ID report: hidden
    Insert("ZY", "2026-03-01", {});
    Insert("ZX", "2026-01-15", {});
    const int shown = Insert("1D", "2026-01-15", {});
    Insert("35", "2026-01-15", {});
    Sql({"update TBL_POSTAL_REP_ARCHIVE set REPORT_NAME = 'Z Contingency' where POSTAL_REP_ARCHIVE_ID = " +
         std::to_string(shown)});
    Insert("ZX", "2025-11-01", {});  // 120 days before: outside
    side->PopulateMailingGrid();
    QTreeWidget* tree = dialog->cxTreeList1;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    const auto text = [](QTreeWidgetItem* row, int column) { return row->text(column).toStdString(); };
    EXPECT_EQ(text(tree->topLevelItem(0), 0), "Periodical Mail Newspaper Mailing");
    EXPECT_EQ(text(tree->topLevelItem(0), 1), "03/01/2026");
    EXPECT_EQ(text(tree->topLevelItem(1), 0), "Marketing Mail Shopper Mailing");
    EXPECT_EQ(text(tree->topLevelItem(2), 1), "01/15/2026");
    std::vector<std::string> ids;
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i) ids.push_back(text(tree->topLevelItem(0)->child(i), 4));
    EXPECT_EQ(ids, (std::vector<std::string>{"0K", "35"}));
    ids.clear();
    for (int i = 0; i < tree->topLevelItem(2)->childCount(); ++i) ids.push_back(text(tree->topLevelItem(2)->child(i), 4));
    EXPECT_EQ(ids, (std::vector<std::string>{"0K", "35", "1D"}));  // placeholder on top, contingency shown
    EXPECT_EQ(text(tree->topLevelItem(2)->child(0), 3), "0");
    // The Marketing Mail mailing has only its statement placeholder.
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(text(tree->topLevelItem(1)->child(0), 4), "0U");

    // The chosen mailing: a report row gives its mailing.
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    const TMailingDataRecord chosen = side->GetSelectedMailing();
    EXPECT_EQ(chosen.ArchiveID, newest);
    EXPECT_EQ(chosen.MailClass, 1);
    EXPECT_EQ(chosen.CloseDate, "03/01/2026");
    EXPECT_TRUE(side->CheckStatementPrinted());
    tree->setCurrentItem(tree->topLevelItem(2));
    EXPECT_FALSE(side->CheckStatementPrinted());  // only the placeholder: unprinted
    EXPECT_TRUE(Logged("You must print the postage statement"));
    // A rebuild keeps the chosen mailing.
    side->PopulateMailingGrid();
    EXPECT_EQ(side->GetSelectedMailing().CloseDate, "01/15/2026");
}

TEST_F(EDocSubmission, TheCloseDateQuestionCanBeTurnedOff)
{
    StartStandIn(kAnswers);
    const char* const key = "List.Reports.Printing.CloseIssueDate.CurrentReportsTab.PromptForCorrectness";
    SetKey(key, true);
    TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    dialog->PageControl1->setCurrentIndex(TPdgPrintReports::pgCurrent);
    TvxPrintChoices choices;
    choices.ReportID = "07";
    choices.ReportTitle = "Statistics";
    choices.CloseDate = "07/08/2026";
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrNo); };
    EXPECT_FALSE(side->ConfirmCloseIssueDate(choices));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "The Close Issue Date for this Statistics report is 07/08/2026.\r\n\nIs this the "
                                     "Close Issue Date you were expecting?\r\n\nChoose Ignore to indicate \"Yes and "
                                     "never ask me again.\"");
    // The statement and reports the archive does not keep per close are never asked about.
    choices.ReportID = "0K";
    EXPECT_TRUE(side->ConfirmCloseIssueDate(choices));
    choices.ReportID = "02";
    EXPECT_TRUE(side->ConfirmCloseIssueDate(choices));
    choices.ReportID = "07";
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrIgnore); };
    EXPECT_TRUE(side->ConfirmCloseIssueDate(choices));
    EXPECT_TRUE(side->ConfirmCloseIssueDate(choices));
    EXPECT_EQ(boxes.Shown().size(), 2u);  // Ignore turned the question off
    TPVxUserData().SetRunMode(TPVxUserData::rmUnattended);
}

// ---- a send that never ends ----

namespace {

// The send of EDocSubmission.AKilledSendLeavesItsOpenGroupsToCancel as a
// process of its own (this test program again, for that one test), so the
// test can kill it where it stands. It makes its list where it is told and
// talks to the test's stand-in; it leaves the program database alone, which
// the test holds.
class EDocSubmissionChild : public EDocSubmission {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        program.SetProgramFolder(VX_PROGRAM_DIR);
        path = std::getenv("VX_EDOC_CHILD_LIST");
        ASSERT_EQ(sessiontest::NewTestList(list, path), path);
        list.OpenList(path);
        SetReportsFolder(reports.Path());
        StartDialog();
    }
};

// Longer than any step of a send stands still, its list, logs and the
// stand-in's record unmoved.
constexpr auto kSendLimit = std::chrono::seconds(30);

// Mailing group ids longer than the result line's twenty places.
const std::string kFirstGroup = "PO1-MAILING-GROUP-0000042", kSecondGroup = "PO1-MAILING-GROUP-0000043";

}  // namespace

TEST_F(EDocSubmissionChild, DISABLED_SendsTheMailingItIsTold)
{
    const int id = ArchiveMailing("10002");
    // The second group's wait for USPS lasts until the process is killed.
    SetKey("User.RetryLimitForMailXML", 1000000);
    auto d = DialogForPort(std::atoi(std::getenv("VX_EDOC_CHILD_PORT")), std::getenv("VX_EDOC_CHILD_LOGS"));
    d->PollSliceMs = 50;
    StartSide(std::move(d), std::getenv("VX_EDOC_CHILD_LOGS"));
    side->SubmitMailing(id);
}

// Killed while waiting on its second mailing group, a send leaves both
// groups recorded in the list, whole; the mailing still shows as not sent,
// yet the dialog and the edoc-cancel verb offer its cancel, which closes both.
TEST_F(EDocSubmission, AKilledSendLeavesItsOpenGroupsToCancel)
{
    StartStandIn("get Mailinggroupid#1 " + kFirstGroup + "\nget Mailinggroupid#2 " + kSecondGroup +
                 "\nget statementID 12345\nget totalPostageDue 12.5\n"
                 "late QualificationReportSummaryCreate#2 1000000\n");
    const std::string killedList = home / "lists/Killed.zcl";
    const std::string filter = "--gtest_filter=EDocSubmissionChild.DISABLED_SendsTheMailingItIsTold";
    const std::vector<std::pair<const char*, std::string>> told = {
        {"VX_EDOC_CHILD_LIST", killedList},
        {"VX_EDOC_CHILD_PORT", std::to_string(standIn->port)},
        {"VX_EDOC_CHILD_LOGS", standIn->folder.Path()},
    };
    for (const auto& [name, value] : told) setenv(name, value.c_str(), 1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/proc/self/exe", "vx_edoc_tests", filter.c_str(), "--gtest_also_run_disabled_tests", nullptr);
        ::_exit(127);
    }
    for (const auto& [name, value] : told) unsetenv(name);
    ASSERT_GT(child, 0);
    vxtest::VxProgressWatch watch(kSendLimit);
    watch.Watch(killedList).Log(standIn->folder.Path());
    watch.WaitUntil([&] { return Received("start MessageResponseRetrievalRequest") > 0; });
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_GT(Received("start MessageResponseRetrievalRequest"), 0)
        << "the send never waited on its second group: " << watch.Report();

    list.CloseList();
    list.OpenList(killedList);
    const TRow left = Row("ALPHA_REPORT_ID = 'ZX'");
    EXPECT_FALSE(left.printed);
    std::vector<std::string> recorded;
    for (const std::string& line : left.lines)
        if (NamesMailingGroup(line)) recorded.push_back(ReadMailXMLLine(line).MailingGroupID);
    EXPECT_EQ(recorded, (std::vector<std::string>{kFirstGroup, kSecondGroup}));

    // The Mailings page offers Cancel Sending... (and Send to USPS..., which
    // would close them first) for the mailing that shows as not sent.
    SetKey("List.MailXML.Periodical.Authorized", true);
    side->PopulateMailingGrid();
    dialog->PageControl1->setCurrentIndex(TPdgPrintReports::pgMailings);
    dialog->cxTreeList1->setCurrentItem(dialog->cxTreeList1->topLevelItem(0));
    ASSERT_EQ(side->GetSelectedMailing().ArchiveID, MailingID());
    EXPECT_TRUE(side->GetSelectedMailing().SubmittedOn.empty());
    dialog->EnableDisableControls();
    EXPECT_TRUE(dialog->actCancelPostalOne->isEnabled());
    EXPECT_TRUE(dialog->actSendPostalOne->isEnabled());

    // The edoc-cancel verb's road closes both groups under their whole ids
    // (on a list with something to report on, as a closed list has).
    Sql({"insert into TBL_RACK (RACK_ID) values (1)"});
    dialog->CallerChoices = nullptr;
    dialog->EDocAction = 2;
    EXPECT_TRUE(dialog->PrepareReports()) << TextOfLines(automationLog) << TextOfLines(log);
    EXPECT_FALSE(Logged("Cancelling eDoc is disabled for the most recent Close Issue Date."));
    for (const std::string& group : {kFirstGroup, kSecondGroup}) {
        EXPECT_EQ(Received("set mailinggroupid=" + group), 2) << group;  // the statement cancel and the close
    }
    const TRow cancelled = Row("ALPHA_REPORT_ID = 'ZX'");
    EXPECT_FALSE(cancelled.printed);
    EXPECT_EQ(std::count_if(cancelled.lines.begin(), cancelled.lines.end(), NamesMailingGroup), 0);
    EXPECT_EQ(cancelled.lines.back(), "MAILXML ");
}

// ---- a send killed at any line ----

namespace {

// The send of EDocSubmission.ASendKilledAtAnyLineLeavesNothingOpenOnceCancelled,
// a process of its own (this test program again, for one test), on the
// copy of a prepared list it is told, against the stand-in it is told.
class EDocKilledSendChild : public EDocSubmission {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        program.SetProgramFolder(VX_PROGRAM_DIR);
        OpenToldList();
    }
};

// Two mailing groups, each with an id of its own.
const char* const kTwoGroups =
    "get Mailinggroupid#1 MG0001\nget Mailinggroupid#2 MG0002\nget statementID 12345\nget totalPostageDue 12.5\n";

// Starts this test program for one test, with `told` in its environment.
pid_t StartChild(const std::string& test, const std::vector<std::pair<std::string, std::string>>& told)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
    for (const auto& [name, value] : told) environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test, program = "vx_edoc_tests", disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        ::execve("/proc/self/exe", argv, envp.data());
        ::_exit(127);
    }
    return child;
}

// The exit status of a send whose list, logs and stand-in are in `folder`;
// -1 when a signal ended it or it hung (then it is killed).
int WaitForChild(pid_t child, const std::string& folder)
{
    vxtest::VxProgressWatch watch(kSendLimit);
    watch.Log(folder);
    int status = 0;
    if (!watch.WaitForExit(child, status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ADD_FAILURE() << "the send hung: " << watch.Report();
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One kill: a copy of the prepared list, a stand-in that leaves the send's
// line `line` unanswered, and the send.
struct TKilledSend {
    int line = 0;
    std::unique_ptr<TCommunicatorStandIn> standIn;
    std::string list;
    pid_t child = -1;

    TKilledSend(int held, const std::string& prepared) : line(held)
    {
        standIn = std::make_unique<TCommunicatorStandIn>(std::string(kTwoGroups) +
                                                        (held > 0 ? "hold " + std::to_string(held) + "\n" : ""));
        list = standIn->folder.File("Killed.zcl");
        std::filesystem::copy_file(prepared, list);
    }
    std::vector<std::pair<std::string, std::string>> Told() const
    {
        return {{"VX_EDOC_CHILD_LIST", list},
                {"VX_EDOC_CHILD_PORT", std::to_string(standIn->port)},
                {"VX_EDOC_CHILD_LOGS", standIn->folder.Path()}};
    }
    void StartSend() { child = StartChild("EDocKilledSendChild.DISABLED_SendsTheMailing", Told()); }
    // Kills the send once the stand-in holds its line.
    void KillAtTheHeldLine()
    {
        vxtest::VxProgressWatch watch(kSendLimit);
        watch.Log(standIn->folder.Path());
        EXPECT_TRUE(watch.WaitUntil([&] { return standIn->Received().size() >= std::size_t(line); }))
            << "the send never reached line " << line << ": " << watch.Report();
        ::kill(child, SIGKILL);
        WaitForChild(child, standIn->folder.Path());
    }
};

}  // namespace

TEST_F(EDocKilledSendChild, DISABLED_SendsTheMailing)
{
    side->SubmitMailing(MailingID());
}

// A send of two mailing groups killed at each line of its exchange with the
// communicator, the line sent and its answer not yet read: whatever
// PostalOne! opened by then, the edoc-cancel that follows closes, and the
// list records nothing left open.
TEST_F(EDocSubmission, ASendKilledAtAnyLineLeavesNothingOpenOnceCancelled)
{
    ArchiveMailing("10002", true, true);
    Sql({"insert into TBL_RACK (RACK_ID) values (1)"});  // a list with something to report on
    SetKey("List.MailXML.Periodical.Authorized", true);
    list.CloseList();

    // The whole exchange, once, to count its lines.
    TKilledSend whole(0, path);
    whole.StartSend();
    ASSERT_EQ(WaitForChild(whole.child, whole.standIn->folder.Path()), 0);
    const int lines = int(whole.standIn->Received().size());
    ASSERT_EQ(whole.standIn->OpenGroups().size(), 2u);
    ASSERT_GT(lines, 50);
    std::cout << "Killing the send at each of its " << lines << " lines\n";

    // As many sends at a time as the test has cores, each killed at its line
    // and then cancelled here through the edoc-cancel verb's road, while the
    // next ones run.
    const int atOnce = static_cast<int>(vxtest::TestCores());
    const auto startBatch = [&](int first) {
        std::vector<std::unique_ptr<TKilledSend>> kills;
        for (int line = first; line < first + atOnce && line <= lines; ++line) {
            kills.push_back(std::make_unique<TKilledSend>(line, path));
            kills.back()->StartSend();
        }
        return kills;
    };
    std::vector<std::unique_ptr<TKilledSend>> running = startBatch(1);
    for (int first = 1; first <= lines; first += atOnce) {
        for (auto& kill : running) kill->KillAtTheHeldLine();
        std::vector<std::unique_ptr<TKilledSend>> killed = std::move(running);
        running = startBatch(first + atOnce);
        for (auto& kill : killed) {
            const std::string held = kill->standIn->Received()[std::size_t(kill->line - 1)];
            SCOPED_TRACE("killed at line " + std::to_string(kill->line) + ": " + held);
            list.OpenList(kill->list);
            StartSide(DialogFor(*kill->standIn), kill->standIn->folder.Path());
            dialog->CallerChoices = nullptr;
            dialog->EDocAction = 2;
            dialog->PrepareReports();
            const TRow left = Row("ALPHA_REPORT_ID = 'ZX'");
            EXPECT_FALSE(left.printed);
            EXPECT_EQ(std::count_if(left.lines.begin(), left.lines.end(), NamesMailingGroup), 0)
                << TextOfLines(left.lines);
            EXPECT_EQ(kill->standIn->OpenGroups(), std::vector<std::string>{});
            side.reset();
            session.reset();
            list.CloseList();
        }
    }
}

// ---- two programs on one mailing ----

namespace {

// Undo Close Issue of `list` to the close of 07/08/2026, over closes made
// before the list kept what they wrote, with no one in front of it: its run
// state; its log lines go to `told`.
int UndoToTheCloseOf0708(TPdmList& list, std::vector<std::string>& told)
{
    TCloseIssueDriver undo;
    undo.Run().List = &list;
    undo.Run().SkipPrompts = true;
    undo.Run().Logger = [&told](TVxLogLevel, const std::string& line) { told.push_back(line); };
    undo.UndoOlderCloses = true;
    undo.UndoCloseIssue("07/08/2026");
    return undo.RunState();
}

}  // namespace


namespace {

// A program on the served list of EDocServedMailing: this test program
// again, for one test, sending (VX_EDOC_CHILD_ACTION 1) or cancelling (2)
// the list's mailing through the verbs' road, against the stand-in it is
// told, or undoing the mailing's close (3, UndoToTheCloseOf0708). Whether
// it did, and its automation log or the undo's, go to VX_EDOC_CHILD_OUT.
class EDocServedProgramChild : public EDocSubmission {
protected:
    void SetUp() override
    {
        StartProgram();
        SetKey("User.Multiuser.User", std::string("SYSDBA"));
        SetKey("User.Multiuser.Password", std::string(std::getenv("VX_EDOC_CHILD_PASSWORD")));
        OpenToldList();
    }
};

// How the second program starts beside the first send.
enum class TStart {
    FirstInItsGroup,  // once the first send has opened its first group
    AtOnce,           // with the first
    FirstKilled,      // once the first send, killed in its first group, has left the list
};

struct TSecondProgram {
    const char* what;
    int action;  // 1 Send to USPS, 2 Cancel Sending
    TStart start;
};

// The mailing of EDocSubmission.ArchiveMailing (two groups) on a list a
// Firebird server of the test serves, and a communicator stand-in serving
// every program at once, whose qualification report of the first group
// sent waits for the gate.
class EDocServedMailing : public EDocSubmission {
protected:
    TFirebirdServer server;
    std::string name;  // the served list
    std::string gate;

    void SetUp() override
    {
        EDocSubmission::SetUp();
        ArchiveMailing("10002", true, true);
        Sql({"insert into TBL_RACK (RACK_ID) values (1)"});  // a list with something to report on
        SetKey("List.MailXML.Periodical.Authorized", true);
        list.CloseList();
        const std::string served = server.File("Served.zcl");
        std::filesystem::copy_file(path, served);
        name = server.Name(served);
        SetKey("User.Multiuser.User", std::string("SYSDBA"));
        SetKey("User.Multiuser.Password", server.Password());
    }

    void StartGatedStandIn()
    {
        gate = home / "gate";
        std::filesystem::remove(gate);
        StartStandIn("get Mailinggroupid#1 MG0001\nget Mailinggroupid#2 MG0002\nget Mailinggroupid#3 MG0003\n"
                     "get Mailinggroupid#4 MG0004\nget statementID 12345\nget totalPostageDue 12.5\ntogether\n"
                     "gate QualificationReportSummaryCreate#1 " + gate + "\n");
    }
    void OpenGate() { std::ofstream(gate).put('\n'); }

    // A program sending (1) or cancelling (2) the mailing or undoing its
    // close (3), its logs and outcome in a folder of its own.
    pid_t Start(int action, const std::string& who)
    {
        const std::string folder = standIn->folder.File(who);
        std::filesystem::create_directories(folder);
        return StartChild("EDocServedProgramChild.DISABLED_SendsOrCancelsTheMailing",
                          {{"VX_EDOC_CHILD_LIST", name},
                           {"VX_EDOC_CHILD_PASSWORD", server.Password()},
                           {"VX_EDOC_CHILD_PORT", std::to_string(standIn->port)},
                           {"VX_EDOC_CHILD_LOGS", folder},
                           {"VX_EDOC_CHILD_ACTION", std::to_string(action)},
                           {"VX_EDOC_CHILD_OUT", folder + "/outcome.txt"}});
    }
    std::string Outcome(const std::string& who) { return sessiontest::ReadFile(standIn->folder.File(who) + "/outcome.txt"); }

    // The first send stands at the gate: its first group opened and
    // recorded, its qualification report sent and unanswered.
    bool FirstAtTheGate()
    {
        const std::vector<std::string> lines = standIn->Received();
        return Received("start QualificationReportSummaryCreate") == 1 && !lines.empty() &&
               lines.back().rfind("send", 0) == 0;
    }

    // Which of `programs` ends first; -1 when none does (all are then killed).
    pid_t FirstToEnd(const std::vector<pid_t>& programs)
    {
        vxtest::VxProgressWatch watch(kSendLimit);
        watch.Log(standIn->folder.Path());
        pid_t ended = -1;
        const bool any = watch.WaitUntil([&] {
            for (pid_t program : programs)
                if (::waitpid(program, nullptr, WNOHANG) == program) ended = program;
            return ended > 0;
        });
        if (!any) {
            for (pid_t program : programs) {
                ::kill(program, SIGKILL);
                ::waitpid(program, nullptr, 0);
            }
            ADD_FAILURE() << "no program ended: " << watch.Report();
        }
        return ended;
    }

    // The other programs of the list are gone from the server.
    bool Alone() { return list.GetConnectedUserCount() == 1; }

    // The mailing's close of 07/15/2026 followed one of 07/08/2026.
    void RecordTheCloses()
    {
        Sql({"insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-08', '<CloseIssue/>')",
             "insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-15', '<CloseIssue/>')"});
    }

    // The mailing group ids a mailing's row records, and those the stand-in
    // holds open, each sorted.
    static std::vector<std::string> RecordedGroups(const TRow& mailing)
    {
        std::vector<std::string> recorded;
        for (const std::string& line : mailing.lines)
            if (NamesMailingGroup(line)) recorded.push_back(ReadMailXMLLine(line).MailingGroupID);
        std::sort(recorded.begin(), recorded.end());
        return recorded;
    }
    std::vector<std::string> OpenGroupsAtUsps()
    {
        std::vector<std::string> open;
        for (const std::string& group : standIn->OpenGroups()) open.push_back(group.substr(group.find(' ') + 1));
        std::sort(open.begin(), open.end());
        return open;
    }
};

}  // namespace

TEST_F(EDocServedProgramChild, DISABLED_SendsOrCancelsTheMailing)
{
    const int action = std::atoi(std::getenv("VX_EDOC_CHILD_ACTION"));
    if (action == 3) {
        std::vector<std::string> told;
        const bool done = UndoToTheCloseOf0708(list, told) == 1;
        std::ofstream(std::getenv("VX_EDOC_CHILD_OUT")) << (done ? "done\n" : "not done\n") << TextOfLines(told);
        return;
    }
    dialog->CallerChoices = nullptr;
    dialog->EDocAction = static_cast<std::uint8_t>(action);
    const bool done = dialog->PrepareReports();
    std::ofstream(std::getenv("VX_EDOC_CHILD_OUT")) << (done ? "done\n" : "not done\n") << TextOfLines(automationLog);
}

// Two programs on one mailing of a served list, against one communicator
// serving both: a second Send to USPS or a Cancel Sending while the first
// send runs, or a send started at the same moment, is refused in words and
// sends nothing, the other send completes, and USPS ends with the groups
// the list records, which a cancel then closes. A send killed in its first
// group holds nothing once its connection is gone: the next send closes
// the group it left and sends the mailing.
TEST_F(EDocServedMailing, OneSendOfAMailingAtATime)
{
    const TSecondProgram cases[] = {
        {"a second send once the first is in its first group", 1, TStart::FirstInItsGroup},
        {"a cancel once the first send is in its first group", 2, TStart::FirstInItsGroup},
        {"two sends started at once", 1, TStart::AtOnce},
        {"a send after the first was killed in its first group", 1, TStart::FirstKilled},
    };
    const std::string refusal = MailingBeingSentText("ZX");
    for (const TSecondProgram& c : cases) {
        SCOPED_TRACE(c.what);
        StartGatedStandIn();
        list.OpenList(name);  // this program watches the server's attachments
        ASSERT_TRUE(list.IsListOpen());
        std::map<pid_t, std::string> who;
        const pid_t first = Start(1, "first");
        who[first] = "first";
        if (c.start != TStart::AtOnce) {
            vxtest::VxProgressWatch watch(kSendLimit);
            watch.Log(standIn->folder.Path());
            EXPECT_TRUE(watch.WaitUntil([&] { return FirstAtTheGate(); })) << watch.Report();
        }
        if (c.start == TStart::FirstKilled) {
            ::kill(first, SIGKILL);
            ::waitpid(first, nullptr, 0);
            who.erase(first);
            vxtest::VxProgressWatch watch(kSendLimit);
            EXPECT_TRUE(watch.WaitUntil([&] { return Alone(); })) << "the killed send's connection stayed";
        }
        const pid_t second = Start(c.action, "second");
        who[second] = "second";

        if (c.start == TStart::FirstKilled) {
            EXPECT_EQ(WaitForChild(second, standIn->folder.Path()), 0);
            EXPECT_EQ(Outcome("second").rfind("done\n", 0), 0u) << Outcome("second");
            // The killed send's first group was closed before the mailing went.
            EXPECT_EQ(Received("start CloseMailingGroupRequest"), 1);
        } else {
            // One ends refused while the other stands at the gate; then the
            // other goes on and sends the mailing.
            const pid_t refused = FirstToEnd({first, second});
            OpenGate();
            for (const auto& [program, whose] : who) {
                if (program != refused) {
                    EXPECT_EQ(WaitForChild(program, standIn->folder.Path()), 0) << whose;
                }
            }
            if (refused > 0) {
                if (c.start == TStart::FirstInItsGroup) {
                    EXPECT_EQ(who[refused], "second");
                }
                const std::string outcome = Outcome(who[refused]);
                EXPECT_EQ(outcome.rfind("not done\n", 0), 0u) << outcome;
                EXPECT_NE(outcome.find(refusal), std::string::npos) << outcome;
                for (const auto& [program, whose] : who) {
                    if (program != refused) {
                        EXPECT_EQ(Outcome(whose).rfind("done\n", 0), 0u) << Outcome(whose);
                    }
                }
            }
            EXPECT_EQ(Received("start OpenMailingGroupRequest"), 2);  // the one send's groups
            EXPECT_EQ(Received("start CloseMailingGroupRequest"), 0);
        }

        // USPS holds the groups the list records, and a cancel closes them all.
        const TRow sent = Row("ALPHA_REPORT_ID = 'ZX'");
        EXPECT_TRUE(sent.printed);
        const std::vector<std::string> recorded = RecordedGroups(sent);
        EXPECT_EQ(recorded.size(), 2u);
        EXPECT_EQ(recorded, OpenGroupsAtUsps());
        dialog->CallerChoices = nullptr;
        dialog->EDocAction = 2;
        EXPECT_TRUE(dialog->PrepareReports()) << TextOfLines(automationLog);
        EXPECT_EQ(standIn->OpenGroups(), std::vector<std::string>{});
        const TRow cancelled = Row("ALPHA_REPORT_ID = 'ZX'");
        EXPECT_FALSE(cancelled.printed);
        EXPECT_EQ(std::count_if(cancelled.lines.begin(), cancelled.lines.end(), NamesMailingGroup), 0);
        list.CloseList();
    }
}

namespace {

// The rows Undo Close Issue deletes or moves, on a connection of their own:
// the archive's rows with their printed dates and the closes' history.
std::vector<std::string> UndoneRows(const std::string& name, const std::string& password)
{
    TVxFBDatabase db;
    db.DatabaseName = name;
    db.Login = {"SYSDBA", password};
    db.Connect();
    std::vector<std::string> rows;
    {
        TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(db, tr);
        for (const char* sql : {"select POSTAL_REP_ARCHIVE_ID || ' ' || ALPHA_REPORT_ID || ' ' || coalesce(PRINTED_DATE, "
                                "'not sent') from TBL_POSTAL_REP_ARCHIVE order by POSTAL_REP_ARCHIVE_ID",
                                "select 'closed ' || CLOSE_ISSUE_DATE from TBL_CLOSE_ISSUE_HISTORY order by 1"}) {
            q.SetSQL(sql);
            for (q.ExecQuery(); !q.Eof(); q.Next()) rows.push_back(q.Fields(0).AsString());
            q.Close();
        }
        tr.Commit();
    }
    db.Disconnect();
    return rows;
}

}  // namespace

// Undo Close Issue of the mailing's close while another program sends the
// mailing: the undo is refused in words that name the mailing and changes
// nothing, read back on a connection of its own; the send goes on and
// stores its outcome, its groups the ones USPS holds; once it has ended and
// the mailing was cancelled, the undo goes through.
TEST_F(EDocServedMailing, AnUndoWhileAMailingOfItsClosesIsSentIsRefusedAndTheSendCompletes)
{
    StartGatedStandIn();
    list.OpenList(name);
    ASSERT_TRUE(list.IsListOpen());
    RecordTheCloses();
    const pid_t sender = Start(1, "sender");
    {
        vxtest::VxProgressWatch watch(kSendLimit);
        watch.Log(standIn->folder.Path());
        ASSERT_TRUE(watch.WaitUntil([&] { return FirstAtTheGate(); })) << watch.Report();
    }
    const std::vector<std::string> before = UndoneRows(name, server.Password());

    std::vector<std::string> told;
    EXPECT_EQ(UndoToTheCloseOf0708(list, told), 0);
    const std::string refusal = "Mailing ZX of 07/15/2026 is being sent by another user; Undo Close Issue did not "
                                "run: nothing was changed. Try again when that send has ended.";
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const std::string& line) { return line.ends_with(refusal); }))
        << TextOfLines(told);
    EXPECT_EQ(UndoneRows(name, server.Password()), before);

    OpenGate();
    EXPECT_EQ(WaitForChild(sender, standIn->folder.Path()), 0);
    EXPECT_EQ(Outcome("sender").rfind("done\n", 0), 0u) << Outcome("sender");
    const TRow sent = Row("ALPHA_REPORT_ID = 'ZX'");
    EXPECT_TRUE(sent.printed);
    const std::vector<std::string> recorded = RecordedGroups(sent);
    EXPECT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded, OpenGroupsAtUsps());
    EXPECT_TRUE(Report("35").found);  // the Job ID report

    dialog->CallerChoices = nullptr;
    dialog->EDocAction = 2;
    EXPECT_TRUE(dialog->PrepareReports()) << TextOfLines(automationLog);
    EXPECT_EQ(UndoToTheCloseOf0708(list, told), 1) << TextOfLines(told);
    EXPECT_EQ(UndoneRows(name, server.Password()), std::vector<std::string> {"closed 2026-07-08"});
    list.CloseList();
}

// A send of a mailing while Undo Close Issue, in another program, is
// deleting it, the undo waiting for a subscriber a third user holds: the
// send is refused in words that name the undo and sends nothing; once the
// subscriber is free the undo goes through, and the mailing is gone.
TEST_F(EDocServedMailing, ASendOfAMailingTheUndoIsDeletingIsRefusedAndSendsNothing)
{
    StartStandIn("get Mailinggroupid#1 MG0001\nget Mailinggroupid#2 MG0002\nget statementID 12345\n"
                 "get totalPostageDue 12.5\n");
    list.OpenList(name);
    ASSERT_TRUE(list.IsListOpen());
    RecordTheCloses();
    // A subscriber with a memo of the undone close: the undo locks it.
    Sql({"insert into TBL_ADDRESS (ADDRESS_ID) values (9001)",
         "insert into TBL_MEMO (ADDRESS_ID, MEMO_DATE, RECORD_PART, MEMO_TYPE, LINE1) values (9001, '2026-07-15', 0, 2, "
         "'note')"});
    TVxFBDatabase other;
    other.DatabaseName = name;
    other.Login = {"SYSDBA", server.Password()};
    other.Connect();
    auto holding = std::make_unique<TVxFBTransaction>(other);
    holding->StartTransaction();
    {
        TVxFBQuery hold(other, *holding);
        hold.SetSQL("update TBL_ADDRESS set NAME_LAST = 'Held' where ADDRESS_ID = 9001");
        hold.ExecQuery();
        hold.Close();
    }
    // The undo waits for the subscriber longer than this test waits for anything.
    setenv("VX_ROW_LOCK_WAIT_MS", "60000", 1);
    const pid_t undo = Start(3, "undo");
    unsetenv("VX_ROW_LOCK_WAIT_MS");
    // The undo's set lock stands prepared once it holds the mailings.
    const auto locking = [&] {
        TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("select count(*) from MON$STATEMENTS where MON$SQL_TEXT containing 'ADDRESS_ID with lock' and "
                 "MON$ATTACHMENT_ID <> current_connection");
        q.ExecQuery();
        const bool found = q.Fields(0).AsInteger() > 0;
        q.Close();
        tr.Commit();
        return found;
    };
    {
        vxtest::VxProgressWatch watch(kSendLimit);
        watch.Log(standIn->folder.Path());
        ASSERT_TRUE(watch.WaitUntil(locking)) << watch.Report();
    }

    dialog->CallerChoices = nullptr;
    dialog->EDocAction = 1;
    EXPECT_FALSE(dialog->PrepareReports());
    const std::string refusal = "Mailing ZX is being deleted by another user's Undo Close Issue. Try again when that "
                                "undo has ended.";
    EXPECT_TRUE(std::any_of(automationLog.begin(), automationLog.end(),
                            [&](const std::string& line) { return line.find(refusal) != std::string::npos; }))
        << TextOfLines(automationLog);
    EXPECT_EQ(Received("start OpenMailingGroupRequest"), 0);

    holding->Rollback();
    holding.reset();
    other.Disconnect();
    EXPECT_EQ(WaitForChild(undo, standIn->folder.Path()), 0);
    EXPECT_EQ(Outcome("undo").rfind("done\n", 0), 0u) << Outcome("undo");
    EXPECT_EQ(UndoneRows(name, server.Password()), std::vector<std::string> {"closed 2026-07-08"});
    list.CloseList();
}

// ---- Undo Close Issue of a mailing USPS holds ----

namespace {

struct TSentMailingCase {
    const char* name;
    bool killed;  // the send killed once both its groups were recorded
};

void PrintTo(const TSentMailingCase& c, std::ostream* out) { *out << c.name; }

class EDocUndoOfASentMailing : public EDocSubmission, public ::testing::WithParamInterface<TSentMailingCase> {
protected:
    // The send of AKilledSendLeavesItsOpenGroupsToCancel, killed where it
    // waits on its second group; the list it made is then this test's.
    void KillASendOnceBothGroupsAreRecorded()
    {
        StartStandIn("get Mailinggroupid#1 " + kFirstGroup + "\nget Mailinggroupid#2 " + kSecondGroup +
                     "\nget statementID 12345\nget totalPostageDue 12.5\nlate QualificationReportSummaryCreate#2 1000000\n");
        const std::string killedList = home / "lists/Killed.zcl";
        const std::vector<std::pair<std::string, std::string>> told = {
            {"VX_EDOC_CHILD_LIST", killedList},
            {"VX_EDOC_CHILD_PORT", std::to_string(standIn->port)},
            {"VX_EDOC_CHILD_LOGS", standIn->folder.Path()},
        };
        const pid_t child = StartChild("EDocSubmissionChild.DISABLED_SendsTheMailingItIsTold", told);
        ASSERT_GT(child, 0);
        vxtest::VxProgressWatch watch(kSendLimit);
        watch.Watch(killedList).Log(standIn->folder.Path());
        const bool waiting = watch.WaitUntil([&] { return Received("start MessageResponseRetrievalRequest") > 0; });
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(waiting) << "the send never waited on its second group: " << watch.Report();
        list.CloseList();
        list.OpenList(killedList);
        ASSERT_TRUE(list.IsListOpen());
    }
    std::vector<std::string> OpenGroupsAtUsps()
    {
        std::vector<std::string> open;
        for (const std::string& group : standIn->OpenGroups()) open.push_back(group.substr(group.find(' ') + 1));
        std::sort(open.begin(), open.end());
        return open;
    }
    int HistoryRows()
    {
        TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("select count(*) from TBL_CLOSE_ISSUE_HISTORY");
        q.ExecQuery();
        const int rows = q.Fields(0).AsInteger();
        q.Close();
        tr.Commit();
        return rows;
    }
};

}  // namespace

// The mailing's groups are open at USPS, after a send that completed or one
// killed once both its groups were recorded: Undo Close Issue of its close
// is refused in words that name the mailing, its groups and what to do, and
// changes nothing; the cancel then closes both, the undo goes through, and
// USPS holds no group the list does not record.
TEST_P(EDocUndoOfASentMailing, IsRefusedUntilTheMailingIsCancelled)
{
    const TSentMailingCase& c = GetParam();
    if (c.killed) {
        ASSERT_NO_FATAL_FAILURE(KillASendOnceBothGroupsAreRecorded());
    } else {
        StartStandIn("get Mailinggroupid#1 " + kFirstGroup + "\nget Mailinggroupid#2 " + kSecondGroup +
                     "\nget statementID 12345\nget totalPostageDue 12.5\n");
        ArchiveMailing("10002");
    }
    Sql({"insert into TBL_RACK (RACK_ID) values (1)",  // a list with something to report on
         "insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-08', '<CloseIssue/>')",
         "insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-15', '<CloseIssue/>')"});
    SetKey("List.MailXML.Periodical.Authorized", true);
    if (!c.killed) {
        dialog->CallerChoices = nullptr;
        dialog->EDocAction = 1;
        ASSERT_TRUE(dialog->PrepareReports()) << TextOfLines(automationLog);
    }
    const std::vector<std::string> groups = {kFirstGroup, kSecondGroup};
    ASSERT_EQ(OpenGroupsAtUsps(), groups);
    const TRow sent = Row("ALPHA_REPORT_ID = 'ZX'");
    ASSERT_EQ(std::count_if(sent.lines.begin(), sent.lines.end(), NamesMailingGroup), 2);

    std::vector<std::string> told;
    EXPECT_EQ(UndoToTheCloseOf0708(list, told), 0);
    const std::string refusal = "Mailing ZX of 07/15/2026 records mailing groups open at USPS (" + kFirstGroup + ", " +
                                kSecondGroup + "); Undo Close Issue did not run: nothing was changed. Cancel the "
                                "mailing first (Cancel Sending... on the Mailings page of the Reports dialog), then try "
                                "again.";
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&](const std::string& line) { return line.ends_with(refusal); }))
        << TextOfLines(told);
    const TRow kept = Row("ALPHA_REPORT_ID = 'ZX'");
    EXPECT_EQ(TextOfLines(kept.lines), TextOfLines(sent.lines));
    EXPECT_EQ(kept.printed, sent.printed);
    EXPECT_EQ(HistoryRows(), 2);

    dialog->CallerChoices = nullptr;
    dialog->EDocAction = 2;
    EXPECT_TRUE(dialog->PrepareReports()) << TextOfLines(automationLog);
    EXPECT_EQ(OpenGroupsAtUsps(), std::vector<std::string> {});
    told.clear();
    EXPECT_EQ(UndoToTheCloseOf0708(list, told), 1) << TextOfLines(told);
    EXPECT_FALSE(Row("ALPHA_REPORT_ID = 'ZX'").found);
    EXPECT_EQ(OpenGroupsAtUsps(), std::vector<std::string> {});
}

INSTANTIATE_TEST_SUITE_P(Sends, EDocUndoOfASentMailing,
                         ::testing::Values(TSentMailingCase {"Completed", false}, TSentMailingCase {"KilledOnceRecorded", true}),
                         [](const ::testing::TestParamInfo<TSentMailingCase>& info) { return std::string(info.param.name); });
