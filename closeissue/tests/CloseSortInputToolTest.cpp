// The tools end to end: make-close-fixture makes a list, close-sort-input
// writes the next issue's Periodicals input and sorts it without changing
// the list, and presort-run sorts the same input split at "[ADDRESS RECORDS]".
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/tests/SessionTestSupport.h"
#include "testsupport/QProcessWatch.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct TRun {
    int status = -1;
    std::string out;
};

TRun RunTool(const std::string& tool, const QStringList& args)
{
    QProcess p;
    p.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/" + tool), args);
    EXPECT_EQ(vxtest::WaitForProcess(p, vxtest::VxProgressWatch(std::chrono::seconds(600))), "");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString() +
                                                                           p.readAllStandardError().toStdString()};
}

// Rows the sort input writer would have marked, as committed.
int MarkedRows(const std::string& list)
{
    TVxFBDatabase db;
    db.DatabaseName = list;
    db.Connect();
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL("select (select count(*) from TBL_ADDRESS where REPORT_SORT is not null) + "
             "(select count(*) from TBL_SMART_SAMPLING where LAST_SAMPLED is not null) from RDB$DATABASE");
    q.ExecQuery();
    const int marked = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
    return marked;
}

TEST(CloseSortInputTool, WritesTheInputSortsItAndLeavesTheListAlone)
{
    sessiontest::TempHome home;
    const std::string list = home / "Fixture.zcl";
    const std::string input = home / "periodicals.txt";
    ASSERT_EQ(RunTool("make-close-fixture", {QString::fromStdString(list), "80", "3"}).status, 0);
    ASSERT_EQ(MarkedRows(list), 0);

    const TRun sort = RunTool("close-sort-input", {QString::fromStdString(list), "periodicals", QString::fromStdString(input)});
    EXPECT_EQ(sort.status, 0) << sort.out;
    EXPECT_NE(sort.out.find("Sort: 1 "), std::string::npos) << sort.out;
    EXPECT_EQ(RunTool("close-sort-input", {QString::fromStdString(list), "weekly", "x"}).status, 2);

    // presort-run sorts the same input.
    std::ifstream in(input);
    std::ofstream options(home / "input.options"), addresses(home / "input.addresses");
    bool records = false;
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line == "[ADDRESS RECORDS]") {
            records = true;
            continue;
        }
        (records ? addresses : options) << line << "\n";
        count += records;
    }
    options.close();
    addresses.close();
    EXPECT_GT(count, 2);
    const TRun presort = RunTool("presort-run", {"--tables", VX_PROGRAM_DIR, "--options", QString::fromStdString(home / "input.options"),
                                             "--addresses", QString::fromStdString(home / "input.addresses"), "--dump",
                                             QString::fromStdString(home / "dump.txt")});
    EXPECT_EQ(presort.status, 0) << presort.out;
    EXPECT_EQ(MarkedRows(list), 0);  // rolled back
}

// The archive rows of the list: identifier and count of rows.
std::vector<std::string> ArchiveRows(const std::string& list)
{
    TVxFBDatabase db;
    db.DatabaseName = list;
    db.Connect();
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL("select ALPHA_REPORT_ID || ' ' || count(*) from TBL_POSTAL_REP_ARCHIVE group by ALPHA_REPORT_ID "
             "order by ALPHA_REPORT_ID");
    q.ExecQuery();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next()) rows.push_back(q.Fields(0).AsString());
    q.Close();
    tr.Commit();
    return rows;
}

TEST(CloseSortInputTool, ArchiveStoresThePeriodicalsOutputsOnceForTheCloseDate)
{
    sessiontest::TempHome home;
    const std::string list = home / "Fixture.zcl";
    const std::string input = home / "periodicals.txt";
    ASSERT_EQ(RunTool("make-close-fixture", {QString::fromStdString(list), "80", "3"}).status, 0);
    const QStringList args {QString::fromStdString(list), "periodicals", QString::fromStdString(input), "--archive"};
    const TRun first = RunTool("close-sort-input", args);
    ASSERT_EQ(first.status, 0) << first.out;
    // The rows hold what the engine gives for the same input: presort-run's
    // address labels (one line per mailed piece) and statistics lines.
    std::ifstream in(input);
    std::ofstream options(home / "input.options"), addresses(home / "input.addresses");
    bool records = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "[ADDRESS RECORDS]") records = true;
        else (records ? addresses : options) << line << "\n";
    }
    options.close();
    addresses.close();
    const std::filesystem::path out = home / "out";
    ASSERT_EQ(RunTool("presort-run", {"--tables", VX_PROGRAM_DIR, "--options", QString::fromStdString(home / "input.options"),
                                      "--addresses", QString::fromStdString(home / "input.addresses"), "--out",
                                      QString::fromStdString(out.string())})
                  .status,
              0);
    auto lineCount = [](const std::filesystem::path& file) {
        std::ifstream f(file);
        int n = 0;
        for (std::string line; std::getline(f, line);) ++n;
        return std::to_string(n);
    };
    EXPECT_NE(first.out.find("04  " + lineCount(out / "address-labels.txt") + "\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("ZX  " + lineCount(out / "stats.txt") + "\n"), std::string::npos) << first.out;
    for (const char* id : {"07  ", "23  ", "2O  ", "32  "}) EXPECT_NE(first.out.find(id), std::string::npos) << first.out;
    // Archiving the same date again replaces its rows.
    ASSERT_EQ(RunTool("close-sort-input", args).status, 0);
    EXPECT_EQ(ArchiveRows(list), (std::vector<std::string> {"04 1", "07 1", "23 1", "2O 1", "32 1", "ZX 1"}));
}

// A mailing of the close date whose groups are open at USPS (a send
// recorded them) is not replaced: nothing would be left to cancel them. The
// archive is refused in words naming the mailing and its groups, and keeps
// the mailing as it was.
TEST(CloseSortInputTool, ArchiveKeepsAMailingWhoseGroupsAreOpenAtUsps)
{
    sessiontest::TempHome home;
    const std::string list = home / "Fixture.zcl";
    const std::string input = home / "periodicals.txt";
    ASSERT_EQ(RunTool("make-close-fixture", {QString::fromStdString(list), "40", "3"}).status, 0);
    const QStringList args {QString::fromStdString(list), "periodicals", QString::fromStdString(input), "--archive"};
    ASSERT_EQ(RunTool("close-sort-input", args).status, 0);
    const std::string sent = "MAILXML 10001JOB00000012345678     MG0001";
    // Puts `lines` after the mailing's statistics, in place of the ones put
    // there before (none: as it stands); gives the mailing's row.
    const auto mailing = [&list](const std::string& lines) {
        TVxFBDatabase db;
        db.DatabaseName = list;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        q.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = 'ZX'");
        q.ExecQuery();
        std::string data = q.Fields(0).AsString();
        q.Close();
        if (!lines.empty()) {
            data = data.substr(0, data.find("MAILXML")) + lines + "\r\n";
            q.SetSQL("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :DATA where ALPHA_REPORT_ID = 'ZX'");
            q.ParamByName("DATA").SetAsBlob(data);
            q.ExecQuery();
            q.Close();
        }
        q.SetSQL("select POSTAL_REP_ARCHIVE_ID from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = 'ZX'");
        q.ExecQuery();
        const std::string row = q.Fields(0).AsString() + " " + data;
        q.Close();
        tr.Commit();
        return row;
    };
    const std::string recorded = mailing(sent);
    const TRun refused = RunTool("close-sort-input", args);
    EXPECT_NE(refused.status, 0) << refused.out;
    EXPECT_NE(refused.out.find("Mailing ZX of 07/08/2026 records mailing groups open at USPS (MG0001); the sort "
                               "cannot archive its outputs over it. Cancel the mailing first"),
              std::string::npos)
        << refused.out;
    EXPECT_EQ(mailing(""), recorded);
    // Withdrawn, the mailing is replaced.
    mailing("MAILXML ");
    const TRun replaced = RunTool("close-sort-input", args);
    EXPECT_EQ(replaced.status, 0) << replaced.out;
    EXPECT_EQ(ArchiveRows(list), (std::vector<std::string> {"04 1", "07 1", "23 1", "2O 1", "32 1", "ZX 1"}));
}

}  // namespace
