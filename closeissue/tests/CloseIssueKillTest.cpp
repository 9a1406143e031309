// All or nothing: the close-issue verb on the committed 500-subscriber
// fixture, killed (SIGKILL) as it logs a step of its run, leaves the list
// row by row as it found it, and the run after the kill closes to the
// golden result. Each step is a test of its own, on a fixture of its own.
// The close's backup is made beside its steps: killed before it was whole,
// the close leaves none; whole, it holds the list as the close found it;
// a close is never committed without it. A close that fails says so and
// leaves nothing either, and so does a close whose backup failed.
#include "closeissue/tests/CloseIssueFixture.h"
#include "closeissue/tests/CloseSummary.h"
#include "closeissue/tests/ListRows.h"

#include "foundation/system/VxUserData.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/os/StagedOutput.h"
#include "session/tests/SessionListSupport.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/VxProgressWatch.h"
#include "testsupport/QProcessWatch.h"

#include <QCryptographicHash>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

using closeissuetest::CloseIssueFixture;

namespace {

// Each table's rows as one md5 (rows sorted, so the order they are read in
// does not count). The list's marker List.Batch Name is left out with its
// change-log rows: it is kept outside the close's transaction on purpose,
// to show which run was interrupted.
std::map<std::string, std::string> TableDigests(const std::string& file)
{
    TVxFBDatabase db;
    db.DatabaseName = file;
    db.Connect();
    std::map<std::string, std::string> digests;
    {
        TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
        const std::vector<std::string> tables = closeissuetest::UserTableNames(db, tr);
        const std::string marker = "select CONFIG_ID from TBL_CONFIG where KEY_NAME = 'List.Batch Name'";
        for (const std::string& table : tables) {
            std::string where;
            if (table == "TBL_CONFIG") where = " where KEY_NAME <> 'List.Batch Name'";
            if (table == "TBL_CHANGE_LOG")
                where = " where not (TABLE_NAME = 'TBL_CONFIG' and RECORD_ID in (" + marker + "))";
            TVxFBQuery q(db, tr);
            q.SetSQL("select * from " + table + where);
            std::vector<std::string> rows;
            for (q.ExecQuery(); !q.Eof(); q.Next()) {
                std::string row;
                for (int i = 0; i < q.FieldCount(); ++i) {
                    const TVxFBValue value = q.Fields(i).Value();
                    row += value.IsNull() ? std::string("<null>")
                                          : value.GetKind() == TVxFBValue::Kind::Blob ? value.Bytes() : value.AsString();
                    row += '\x1f';
                }
                rows.push_back(std::move(row));
            }
            std::sort(rows.begin(), rows.end());
            QCryptographicHash md5(QCryptographicHash::Md5);
            for (const std::string& row : rows) md5.addData(QByteArrayView(row.data(), static_cast<qsizetype>(row.size() + 1)));
            digests[table] = std::to_string(rows.size()) + " rows " + md5.result().toHex().toStdString();
        }
        tr.Commit();
    }
    db.Disconnect();
    return digests;
}

// One kill: the line of the automation log at which the close is killed.
struct TKillPoint {
    const char* name;    // the test's name
    const char* line;
    const char* inside;  // what the close is doing then
};

// Every step the run logs, the sort threads' writers and archives, and the
// reports that archive their output on the way.
const TKillPoint kKillPoints[] = {
    {"CloseIssueHistory", "Progress: Close Issue", "the close-issue history"},
    {"AutoPayPayments", "Progress: Doing Auto Pay Payments", "the Autopay payments"},
    {"SubRenewals", "Progress: Doing Sub Renewals", "renewals and expirations"},
    {"ExpirationListReport", "Task: Preparing Report - Expiration List", "the renewal reports, archived"},
    {"SmartSampling", "Progress: Setting up address-based smart sampling", "smart samples"},
    {"ShopperStatus", "Progress: Setting up shopper status", "shopper statuses"},
    {"Information", "Progress: Setting up information", "rate delivery days"},
    {"Dealers", "Progress: Doing Dealers", "the carriers' issue"},
    {"HomeDeliveryRoutes", "Progress: Doing Home Delivery Routes", "the routes' issue"},
    {"Addresses", "Progress: Doing Addresses", "the address close and counts"},
    {"PeriodicalSort", "Progress: NP Periodical Sort", "the Periodicals sort input writer, on its thread"},
    {"PeriodicalStats", "Progress: Periodical Mail - NP Stats", "the Periodicals archive, on the sort thread"},
    {"PeriodicalPostageInfo", "Progress: Periodical Mail - NP Postage Info", "the Periodicals archive, on the sort thread"},
    {"MarketingMailSort", "Progress: Marketing Mail Sort", "the Marketing Mail sort input writer, on its thread"},
    {"MarketingMailLabels", "Progress: Marketing Mail - Shpr Address Labels", "the Marketing Mail archive, on the sort thread"},
    {"OtherReports", "Progress: Do Other Reports", "the close's report sets, archived"},
    {"StartStopListReport", "Task: Preparing Report - Start/Stop List", "the close's report sets, archived"},
    {"FinishingTheBackup", "Progress: Finishing the Backup", "the wait for the backup made beside the steps"},
    {"CommittingTheIssue", "Progress: Committing the Issue", "the issue's dates and the one commit"},
    {"TidyingTheList", "Progress: Tidying the List", "the read of the changed tables after the commit"},
};

// The points at or after the close's one commit: killed there, the close may be complete.
bool AtOrAfterTheCommit(const TKillPoint& point)
{
    return std::string(point.line) == "Progress: Committing the Issue" || std::string(point.line) == "Progress: Tidying the List";
}

class CloseIssueKill : public CloseIssueFixture {
protected:
    bool UsesProgramDatabase() const override { return false; }

    std::string fixture;
    std::string before;
    std::map<std::string, std::string> asFound;  // the list as the close finds it

    void SetUp() override
    {
        CloseIssueFixture::SetUp();
        list.CloseList();
        fixture = home / "lists/Close500.zcl";
        before = home / "Close500-before.zcl";
        QProcess make;
        make.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/make-close-fixture"),
                   {QString::fromStdString(fixture)});
        vxtest::VxProgressWatch making(std::chrono::seconds(300));
        making.Watch(home / "lists");
        EXPECT_EQ(vxtest::WaitForProcess(make, making), "");
        ASSERT_TRUE(sessiontest::Exists(fixture)) << make.readAll().toStdString();
        std::filesystem::copy_file(fixture, before);
        // What the program writes when it first opens a list (its main
        // window's choices among them) is not the close's: the special fix,
        // which only reads, opens it once before.
        ASSERT_FALSE(RunVerb("special-fix", nullptr));
        ASSERT_TRUE(std::filesystem::remove(home / "lists/Close500.ci-ok")) << AutomationLog();
        asFound = TableDigests(fixture);
    }

    std::string AutomationLog() const { return sessiontest::ReadFile(home / "lists/Close500.log"); }

    // What the automation log holds from byte `from` on.
    std::string AutomationLogFrom(std::size_t from) const
    {
        std::ifstream in(home / "lists/Close500.log", std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Runs the close-issue verb (or another verb on the list); with `killAt`,
    // kills it (SIGKILL) as soon as its run writes that line to the
    // automation log. True when it was killed.
    bool RunClose(const char* killAt) { return RunVerb("close-issue", killAt); }

    // `meanwhile` is called again and again while the verb runs.
    bool RunVerb(const char* verb, const char* killAt, const std::function<void()>& meanwhile = {})
    {
        // Burn Test: a support run mode in which no box waits for an answer
        // (the program sets the run mode back when it ends).
        TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
        const std::size_t from = AutomationLog().size();
        std::string added;
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/Roriravidev"),
                  {verb, QString::fromStdString(fixture)});
        // A run whose home (the list, its logs, the backups) stands still hangs.
        vxtest::VxProgressWatch watch(std::chrono::seconds(60));
        watch.Watch(home.path()).Log(home / "lists/Close500.log").Log(home / "tmp");
        bool killed = false, hung = false;
        while (!run.waitForFinished(2)) {
            if (meanwhile) meanwhile();
            added += AutomationLogFrom(from + added.size());
            const std::size_t closing = added.find("Task: Closing Issue");
            if (killAt && closing != std::string::npos && added.find(killAt, closing) != std::string::npos) {
                run.kill();
                killed = true;
            } else if (!hung && watch.Hung()) {
                hung = true;
                run.kill();
                ADD_FAILURE() << "The close hung: " << watch.Report() << "\n" << run.readAll().toStdString();
            }
        }
        return killed && run.exitStatus() == QProcess::CrashExit;
    }

    // The newest whole close-issue backup: the list as the last run found it.
    std::string LastBackup() const
    {
        std::filesystem::path newest;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(ListBackupsFolder()))
            if (entry.path().extension() == ".zcb" && entry.path().filename().string().front() != '.' &&
                (newest.empty() || entry.last_write_time() > std::filesystem::last_write_time(newest)))
                newest = entry.path();
        return newest.string();
    }

    std::map<std::string, std::string> DigestsOfLastBackup()
    {
        const std::string restored = home / "backup-restored.zcl";
        std::filesystem::remove(restored);
        EXPECT_TRUE(backup.RestoreList(LastBackup(), restored));
        return TableDigests(restored);
    }

    // The tables whose rows differ, with both digests.
    static std::string Differences(const std::map<std::string, std::string>& left,
                                   const std::map<std::string, std::string>& found)
    {
        std::string text;
        for (const auto& [table, digest] : found) {
            const auto other = left.find(table);
            if (other == left.end()) text += table + ": gone\n";
            else if (other->second != digest) text += table + ": " + other->second + " where the close found " + digest + "\n";
        }
        for (const auto& [table, digest] : left)
            if (!found.count(table)) text += table + ": new\n";
        return text;
    }

    // The engine's validation of the list file (gfix -v -full): its summary.
    static std::string Validation(const std::string& file)
    {
        QProcess gfix;
        gfix.setProcessChannelMode(QProcess::MergedChannels);
        gfix.start("gfix", {"-v", "-full", "-user", "SYSDBA", QString::fromStdString(file)});
        EXPECT_EQ(vxtest::WaitForProcess(gfix, vxtest::VxProgressWatch(std::chrono::seconds(300))), "");
        EXPECT_TRUE(gfix.exitStatus() == QProcess::NormalExit && gfix.exitCode() == 0)
            << "gfix did not validate " << file << ": " << gfix.errorString().toStdString();
        return gfix.readAll().toStdString();
    }

    std::string Golden() const { return sessiontest::ReadFile(closeissuetest::kCommittedCloseFixture + "close500.golden"); }
};

class CloseIssueKillAt : public CloseIssueKill, public ::testing::WithParamInterface<TKillPoint> {};

TEST_P(CloseIssueKillAt, TheListStaysAsTheCloseFoundItAndTheRerunClosesToTheGolden)
{
    const TKillPoint& point = GetParam();
    SCOPED_TRACE(std::string("killed at \"") + point.line + "\" (" + point.inside + ")");
    const std::size_t backups = Backups().size();
    ASSERT_TRUE(RunClose(point.line)) << "the close ended before it logged the step\n" << AutomationLog();
    const auto left = TableDigests(fixture);
    // Killed as the one commit went through or after it: the close is then complete.
    const bool committed = left != asFound;
    if (committed) {
        ASSERT_TRUE(AtOrAfterTheCommit(point)) << Differences(left, asFound);
    }
    if (std::string(point.line) == "Progress: Tidying the List") {
        ASSERT_TRUE(committed) << "the tidying begins after the commit";
    }
    // The close commits only once its backup is whole; a kill before may
    // have cut the backup short, and then it is not there at all.
    ASSERT_LE(Backups().size(), backups + 1);
    const bool backedUp = Backups().size() == backups + 1;
    if (committed || AtOrAfterTheCommit(point)) {
        ASSERT_TRUE(backedUp) << "a close waits for its backup before it commits";
    }
    if (backedUp) {
        EXPECT_EQ(Differences(DigestsOfLastBackup(), asFound), "") << "the backup holds the list as the close found it";
    }
    // What the killed run's pages left in the file are the engine's warnings
    // (orphan pages, fill bits of a killed transaction), never an error.
    const std::string validation = Validation(fixture);
    std::istringstream lines(validation);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.find("Number of") != std::string::npos && line.find(" errors") != std::string::npos) << validation;
    if (!committed) {
        ASSERT_FALSE(RunClose(nullptr));
        ASSERT_TRUE(sessiontest::Exists(home / "lists/Close500.ci-ok")) << AutomationLog();
    }
    EXPECT_EQ(closeissuetest::CloseSummary(before, fixture, list), Golden());
}

INSTANTIATE_TEST_SUITE_P(EachStep, CloseIssueKillAt, ::testing::ValuesIn(kKillPoints),
                         [](const ::testing::TestParamInfo<TKillPoint>& info) { return std::string(info.param.name); });

TEST_F(CloseIssueKill, AFailedCloseSaysNothingWasKeptAndKeepsNothing)
{
    // A sublist condition the Periodicals sort refuses, after the Autopay
    // payments, the expirations and the renewal reports of the run.
    {
        TVxFBDatabase db;
        db.DatabaseName = fixture;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        q.SetSQL("update TBL_SUBLIST set WHERE_CLAUSE = 'CARRT = ''C001''; delete from TBL_ADDRESS' where SUBLIST_ID = 1");
        q.ExecQuery();
        q.Close();
        tr.Commit();
    }
    ASSERT_FALSE(RunClose(nullptr));
    EXPECT_NE(AutomationLog().find("Failed to close-issue"), std::string::npos);
    const std::string logs = sessiontest::ReadFile(home / "tmp/VextorialRoriravidev/roriravidev.log");
    EXPECT_NE(logs.find("was refused"), std::string::npos) << logs;
    EXPECT_NE(logs.find("No data or reports generated from this run."), std::string::npos) << logs;
    const auto found = DigestsOfLastBackup();
    EXPECT_EQ(Differences(TableDigests(fixture), found), "");
}

TEST_F(CloseIssueKill, ACloseWhoseBackupIsGoneBeforeItsCommitKeepsNothing)
{
    // The close's backup taken away as soon as it is begun (or, were it
    // whole by then, before the close waits for it): the close cannot keep
    // its work without it.
    bool removed = false;
    const auto removeBackup = [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(ListBackupsFolder(), ec)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".zcb" && name.find("close-issue") != std::string::npos)
                removed = std::filesystem::remove(entry.path(), ec) || removed;
        }
    };
    ASSERT_FALSE(RunVerb("close-issue", nullptr, removeBackup));
    ASSERT_TRUE(removed) << "the backup was never seen";
    EXPECT_FALSE(sessiontest::Exists(home / "lists/Close500.ci-ok"));
    EXPECT_NE(AutomationLog().find("Failed to close-issue"), std::string::npos);
    const std::string logs = sessiontest::ReadFile(home / "tmp/VextorialRoriravidev/roriravidev.log");
    EXPECT_NE(logs.find("prior to Close Issue. Reason was: Backup Failed. Close Issue will be canceled."), std::string::npos)
        << logs;
    EXPECT_NE(logs.find("No data or reports generated from this run."), std::string::npos) << logs;
    EXPECT_EQ(Differences(TableDigests(fixture), asFound), "");
}

// A close of a served list killed while its backup streams: the program's
// connections end with it, the close's hold with them, and no program of
// its own lives on to keep them. The next opening is let in at once (the
// server may take a moment to see the connection gone: two seconds at most).
class ServedCloseKill : public CloseIssueFixture {
protected:
    bool UsesProgramDatabase() const override { return false; }
    TFirebirdServer server;

    // The close's backup being written (its staged file, not yet whole).
    bool BackupUnderWay() const
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(ListBackupsFolder(), ec)) {
            const std::string name = entry.path().filename().string();
            if (vxos::IsStagedFileName(name) && name.find("close-issue") != std::string::npos &&
                entry.is_regular_file(ec) && entry.file_size(ec) > 0)
                return true;
        }
        return false;
    }
};

TEST_F(ServedCloseKill, AServedCloseKilledDuringItsBackupLetsTheNextOpeningIn)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    list.CloseList();
    const std::string made = home / "lists/Close5000.zcl";
    QProcess make;
    make.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/make-close-fixture"),
               {QString::fromStdString(made), "5000", "5"});
    vxtest::VxProgressWatch making(std::chrono::seconds(300));
    making.Watch(home / "lists");
    EXPECT_EQ(vxtest::WaitForProcess(make, making), "");
    const std::string served = server.File("Close5000.zcl");
    ASSERT_TRUE(std::filesystem::copy_file(made, served)) << make.readAll().toStdString();
    const std::string name = server.Name(served);
    UseServerLogin(server.Password());
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);

    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/Roriravidev"), {"close-issue", QString::fromStdString(name)});
    // A run whose home (its logs, the staged backup) stands still hangs.
    vxtest::VxProgressWatch watch(std::chrono::seconds(60));
    watch.Watch(home.path()).Log(home / "tmp");
    bool killed = false, hung = false;
    while (!run.waitForFinished(2)) {
        killed = killed || BackupUnderWay();
        hung = hung || (!killed && watch.Hung());
        if (killed || hung) run.kill();
    }
    ASSERT_FALSE(hung) << "The close hung: " << watch.Report() << "\n" << run.readAll().toStdString();
    ASSERT_TRUE(killed) << "the close ended before its backup was seen: " << run.readAll().toStdString();

    const auto ended = std::chrono::steady_clock::now();
    std::string refusal = sessiontest::AnotherOpeningsRefusal(name, list);
    while (!refusal.empty() && std::chrono::steady_clock::now() - ended < std::chrono::seconds(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        refusal = sessiontest::AnotherOpeningsRefusal(name, list);
    }
    EXPECT_EQ(refusal, "");
    // Nothing of the killed close was kept.
    EXPECT_TRUE(Backups().empty());
}

}  // namespace
