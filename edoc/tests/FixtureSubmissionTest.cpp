// Send to USPS... and Cancel Sending... from the Mailings page on lists
// whose mailing the program itself closed and whose statement it printed
// (make-edoc-fixture), against the communicator stand-in: what the archive
// holds afterwards and what PostalOne! was sent.
#include "ProgramRun.h"
#include "SubmissionFixture.h"

#include "reports/engine/run/TextReportRun.h"

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using edoctest::kAnswers;
using edoctest::Starting;

namespace {

class FixtureSubmission : public edoctest::SubmissionFixture {
protected:
    int mailing = 0;  // the archive row of the close's Periodicals mailing

    // The list is made by each test's Start.
    void SetUp() override {}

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
        ASSERT_EQ(made.Exit, 0) << made.Output << sessiontest::ReadFile(home / "lists/Edoc.log");

        StartProgram();
        list.OpenList(file);
        ASSERT_TRUE(list.IsListOpen());
        StartDialog();
        StartStandIn(scenario);

        mailing = RowID("ZX");
        ASSERT_GT(mailing, 0);
        side->PopulateMailingGrid();
        ASSERT_GT(dialog->cxTreeList1->topLevelItemCount(), 0);
        SelectMailing();
        ASSERT_EQ(side->GetSelectedMailing().ArchiveID, mailing);
    }

    void SelectMailing() { dialog->cxTreeList1->setCurrentItem(dialog->cxTreeList1->topLevelItem(0)); }

    TRow Mailing() { return SubmissionFixture::Mailing(mailing); }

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

// A cancel after a send: the make-edoc-fixture list with `entryPoints`
// makes `groups` mailing groups, each closed once.
struct TCancelCase {
    int entryPoints, groups;
};

class FixtureCancel : public FixtureSubmission, public ::testing::WithParamInterface<TCancelCase> {};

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
    const std::string jobID = TPrintReportsPostalOne::FindJobID(sent.lines, 1);
    ASSERT_FALSE(jobID.empty());
    EXPECT_EQ(edoc::ColsTrim(result, 9, 20).rfind(jobID, 0), 0u) << result;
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
    // Each list's statement has its own pieces and postage from the printed statement.
    std::vector<std::string> dues;
    int counts = 0;
    for (const std::string& line : report.lines) {
        const std::size_t at = line.find("Vextorial Postage Due: ");
        if (at != std::string::npos) dues.push_back(line.substr(at + 23, line.find('<', at) - at - 23));
        if (line.find("Vextorial Piece Count: ") != std::string::npos) ++counts;
    }
    ASSERT_EQ(dues.size(), 8u) << TextOfLines(report.lines);
    EXPECT_EQ(counts, 8);
    for (const std::string& due : dues) EXPECT_GT(std::atof(due.c_str()), 0.0) << TextOfLines(report.lines);

    // The report rows show their archived names without the column's padding.
    SelectMailing();
    side->PopulateMailingGrid();
    QTreeWidgetItem* periodicals = tree->topLevelItem(0);
    std::vector<QString> names;
    for (int i = 0; i < periodicals->childCount(); ++i) names.push_back(periodicals->child(i)->text(TPdgPrintReports::mcName));
    for (const QString& shown : names) EXPECT_EQ(shown, shown.trimmed());
    EXPECT_NE(std::find(names.begin(), names.end(), "Periodicals 2-Inch Sack Tags"), names.end())
        << names.size();
}

TEST_F(FixtureSubmission, ARejectedCloseKeepsTheSubmission)
{
    Start(1, std::string(kAnswers) + "reply CloseMailingGroupRequest REJECT\n");
    ASSERT_TRUE(side->actSendPostalOneExecute());
    const std::string before = TextOfLines(Mailing().lines);
    SelectMailing();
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

// A close of newspapers and shoppers that sorted both mailings within one
// second gives their first lists one Job ID. The Periodicals mailing is sent
// (two groups, one per entry point); the Marketing Mail mailing's open is
// answered too late, so its send closes what it may have opened "by customer
// group": that closes its own group at PostalOne! and nothing of the
// Periodicals mailing, which stays sent.
TEST_F(FixtureSubmission, AFailedSendOfOneMailingLeavesTheOtherMailingsGroupsOpen)
{
    Start(2, "get Mailinggroupid#1 MGA\nget Mailinggroupid#2 MGB\nget Mailinggroupid#3 MGC\n"
             "get statementID 12345\nget totalPostageDue 12.5\n"
             "late OpenMailingGroupRequest#3 1000000\n");
    SetKey("User.RetryLimitForMailXML", 3);
    const int shoppers = RowID("ZY");
    ASSERT_GT(shoppers, 0) << "the close made no Marketing Mail mailing";
    // Both mailings as a close within one second leaves them.
    const std::string jobID = TPrintReportsPostalOne::FindJobID(Mailing().lines, 1);
    ASSERT_FALSE(jobID.empty());
    TEDocLines marketing = SubmissionFixture::Mailing(shoppers).lines;
    for (std::string& line : marketing)
        if (line.rfind("?", 0) == 0 && line.size() >= 1026) line.replace(1001, 25, edoc::PadTo(jobID, 25));
    ASSERT_EQ(TPrintReportsPostalOne::FindJobID(marketing, 1), jobID);
    {
        TVxFBTransaction tr(list.dbcList);
        TVxFBQuery q(list.dbcList, tr);
        q.SetSQL("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :DATA where POSTAL_REP_ARCHIVE_ID = :ID");
        q.ParamByName("DATA").SetAsBlob(TextOfLines(marketing));
        q.ParamByName("ID").SetAsInteger(shoppers);
        q.ExecQuery();
        tr.Commit();
    }

    ASSERT_TRUE(side->SubmitMailing(mailing));
    const auto openGroups = [this] {
        std::vector<std::string> groups;
        for (const std::string& open : standIn->OpenGroups()) groups.push_back(open.substr(open.find(' ') + 1));
        return groups;
    };
    ASSERT_EQ(openGroups(), (std::vector<std::string> {"MGA", "MGB"}));

    EXPECT_FALSE(side->SubmitMailing(shoppers));
    EXPECT_EQ(Received("start OpenMailingGroupRequest"), 3);
    EXPECT_EQ(Received("set mailinggroupid="), 2);  // the Marketing Mail group's cancel and close, no id
    EXPECT_EQ(openGroups(), (std::vector<std::string> {"MGA", "MGB"}));
    // The Periodicals mailing still shows as sent, its groups recorded.
    const TRow sent = Mailing();
    EXPECT_TRUE(sent.printed);
    EXPECT_EQ(Starting(sent.lines, "MAILXML"), 2);
    EXPECT_FALSE(SubmissionFixture::Mailing(shoppers).printed);
    // Each group went under an id of its own, every one beginning with its Job ID.
    std::vector<std::string> ids;
    for (const std::string& line : standIn->Received())
        if (line.rfind("set customergroupid = ", 0) == 0) ids.push_back(line.substr(22));
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 3u);
    EXPECT_EQ(ids[0].rfind(jobID, 0), 0u) << ids[0];
    EXPECT_EQ(ids[2].rfind(jobID, 0), 0u) << ids[2];
}

// The main office's lists make one group; with the annex, the "City
// Route One" sublist's lists make a second.
TEST_P(FixtureCancel, ACancelClosesEachGroupOnceAndLeavesOneEmptyLine)
{
    const TCancelCase c = GetParam();
    Start(c.entryPoints, kAnswers);
    ASSERT_TRUE(side->actSendPostalOneExecute());
    ASSERT_EQ(Starting(Mailing().lines, "MAILXML"), c.groups);
    ASSERT_TRUE(Report("35").found);

    SelectMailing();
    ASSERT_TRUE(side->actCancelPostalOneExecute());
    const TRow cancelled = Mailing();
    EXPECT_FALSE(cancelled.printed);
    EXPECT_EQ(Starting(cancelled.lines, "MAILXML"), 1);
    EXPECT_EQ(cancelled.lines.back(), "MAILXML ");
    EXPECT_EQ(Received("start CloseMailingGroupRequest"), c.groups);
    EXPECT_FALSE(Report("35").found);

    // A second cancel finds nothing at USPS and sends nothing.
    const std::size_t sent = standIn->Received().size();
    SelectMailing();
    EXPECT_FALSE(side->actCancelPostalOneExecute());
    EXPECT_EQ(standIn->Received().size(), sent);
    EXPECT_EQ(TextOfLines(Mailing().lines), TextOfLines(cancelled.lines));
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, FixtureCancel,
                         ::testing::Values(TCancelCase {1, 1}, TCancelCase {2, 2}),
                         [](const ::testing::TestParamInfo<TCancelCase>& info) {
                             return "EntryPoints" + std::to_string(info.param.entryPoints);
                         });
