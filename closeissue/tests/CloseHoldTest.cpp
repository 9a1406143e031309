// The close holds the list to itself from its count of the programs
// connected to its commit: an opening during the run, by this program or by
// another (the subscriber-money tool), on a local list and on a list served
// by a Firebird server the test starts, is refused with a message that names
// the close, and the close completes; after it the list opens again.
#include "closeissue/tests/CloseIssueFixture.h"

#include "platform/os/System.h"
#include "session/list/TListHold.h"
#include "session/tests/SessionListSupport.h"
#include "testsupport/FirebirdServer.h"

#include <QProcess>

#include <filesystem>

using closeissuetest::CloseIssueFixture;

namespace {

// The refusal's first words: the close, who runs it and where.
std::string Named()
{
    return "Close Issue is under way on this list (started by " + TPdmUser().GetUserName() + " on " + vxos::HostName() + " at ";
}

class CloseHold : public CloseIssueFixture {
protected:
    std::string name;  // the list as the openers name it
    std::vector<std::string> duringTheClose;

    void SetUp() override
    {
        CloseIssueFixture::SetUp();
        name = path;
    }

    // The subscriber-money tool's balance of subscriber 1: its output and
    // exit code.
    std::pair<std::string, int> Tool()
    {
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/subscriber-money"),
                  {QString::fromStdString(name), "balance", "1"});
        if (!run.waitForFinished(120000)) run.kill();
        return {run.readAll().toStdString(), run.exitCode()};
    }

    // A second opening in this program; its refusal, empty when it opened.
    std::string Opening() { return sessiontest::AnotherOpeningsRefusal(name, list); }

    // The run's address close, with both openings tried in the middle of it.
    void CloseWithOpeningsDuringIt()
    {
        FillSteps(0);
        auto& steps = CloseRunSteps();
        steps.CloseAddresses = [this, addresses = steps.CloseAddresses](TCloseRun& run) {
            duringTheClose.push_back(Opening());
            duringTheClose.push_back(Tool().first);
            return addresses(run);
        };
        dialog->SkipPrompts = true;
        dialog->RunCloseIssue();
    }

    void ExpectRefusedDuringTheClose()
    {
        EXPECT_TRUE(dialog->IssueClosed()) << ::testing::PrintToString(log);
        ASSERT_EQ(duringTheClose.size(), 2u);
        EXPECT_EQ(duringTheClose[0].rfind(Named(), 0), 0u) << duringTheClose[0];
        EXPECT_NE(duringTheClose[0].find("Please try again when Close Issue has finished."), std::string::npos);
        EXPECT_EQ(duringTheClose[1].rfind("subscriber-money: " + Named(), 0), 0u) << duringTheClose[1];
        EXPECT_EQ(Rows("select count(*) from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE = '2026-07-08'"),
                  std::vector<std::string> {"1"});
        EXPECT_EQ(Opening(), "");
    }
};

class ServedCloseHold : public CloseHold {
protected:
    TFirebirdServer server;

    void SetUp() override
    {
        CloseHold::SetUp();
        list.CloseList();
        const std::string served = server.File("Weekly.zcl");
        std::filesystem::copy_file(path, served);
        name = server.Name(served);
        UseServerLogin(server.Password());
        list.OpenList(name);
        ASSERT_TRUE(list.dbcList.IsRemote());
    }
};

}  // namespace

TEST_F(CloseHold, ALocalListIsRefusedToEveryOpeningWhileTheCloseRuns)
{
    CloseWithOpeningsDuringIt();
    ExpectRefusedDuringTheClose();
    // The note beside the list went with the hold.
    EXPECT_FALSE(std::filesystem::exists(path + ".hold"));
}

TEST_F(ServedCloseHold, AServedListIsRefusedToEveryOpeningWhileTheCloseRuns)
{
    CloseWithOpeningsDuringIt();
    ExpectRefusedDuringTheClose();
    const auto [output, code] = Tool();
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(output.rfind("balance=", 0), 0u) << output;
}

// A close that finds another program on the list does not begin, and
// holds nothing after it.
TEST_F(ServedCloseHold, ACloseBesideAnotherProgramDoesNotBeginAndHoldsNothing)
{
    FillSteps(0);
    dialog->SkipPrompts = true;
    // Another program on the list as the close is asked for.
    QProcess other;
    other.start("isql-fb", {"-q", "-user", "SYSDBA", "-password", QString::fromStdString(server.Password()),
                            QString::fromStdString(name)});
    ASSERT_TRUE(other.waitForStarted());
    for (int tries = 0; tries < 100 && list.GetConnectedUserCount() < 2; ++tries) other.waitForFinished(100);
    ASSERT_EQ(list.GetConnectedUserCount(), 2);
    dialog->RunCloseIssue();
    EXPECT_FALSE(dialog->IssueClosed());
    EXPECT_TRUE(Logged("Other users are connected to the list. Close Issue requires no other connections."));
    EXPECT_EQ(Opening(), "");
    other.closeWriteChannel();
    other.waitForFinished();
}
