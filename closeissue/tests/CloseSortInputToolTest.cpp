// The tools end to end: make-close-fixture makes a list, close-sort-input
// writes the next issue's Periodicals input and sorts it without changing
// the list, and presort-run sorts the same input split at "[ADDRESS RECORDS]".
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "shell/tests/ShellTestSupport.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct TRun {
    int status = -1;
    std::string out;
};

TRun RunTool(const std::string& tool, const QStringList& args)
{
    QProcess p;
    p.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/" + tool), args);
    p.waitForFinished(600000);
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
    shelltest::TempHome home;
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

}  // namespace
