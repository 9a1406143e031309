// The close holds the list to itself from its count of the programs
// connected, once its questions are answered, to its commit: an opening
// during the run, by this program or by another (the subscriber-money
// tool), on a local list and on a list served by a Firebird server the test
// starts, is refused with a message that names the close, and the close
// completes; after it the list opens again. While the questions wait, and
// once the close does not run, both are let in.
#include "closeissue/tests/CloseIssueFixture.h"

#include "platform/os/System.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TListHold.h"
#include "session/tests/SessionListSupport.h"
#include "testsupport/FirebirdServer.h"
#include "testsupport/QProcessWatch.h"

#include <QProcess>

#include <filesystem>
#include <functional>
#include <memory>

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
        vxtest::VxProgressWatch watch(std::chrono::seconds(120));
        watch.Watch(home.path());
        EXPECT_EQ(vxtest::WaitForProcess(run, watch), "");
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

namespace {

// Another program on the served list, as long as it lives.
class AnotherProgram {
public:
    AnotherProgram(TPdmList& list, const std::string& name, const std::string& password)
    {
        process_.start("isql-fb", {"-q", "-user", "SYSDBA", "-password", QString::fromStdString(password),
                                   QString::fromStdString(name)});
        process_.waitForStarted();
        for (int tries = 0; tries < 100 && list.GetConnectedUserCount() < 2; ++tries) process_.waitForFinished(100);
    }
    ~AnotherProgram()
    {
        process_.closeWriteChannel();
        EXPECT_EQ(vxtest::WaitForProcess(process_, vxtest::VxProgressWatch(std::chrono::seconds(60))), "");
    }

private:
    QProcess process_;
};

// A box the close shows, and what another program and this one met
// opening the list while it waited.
struct TAsked {
    std::string text;
    std::pair<std::string, int> tool;
    std::string opening;
};

}  // namespace

// A close that finds another program on the list does not begin, and
// holds nothing after it.
TEST_F(ServedCloseHold, ACloseBesideAnotherProgramDoesNotBeginAndHoldsNothing)
{
    FillSteps(0);
    dialog->SkipPrompts = true;
    // Another program on the list as the close is asked for.
    const AnotherProgram other(list, name, server.Password());
    ASSERT_EQ(list.GetConnectedUserCount(), 2);
    dialog->RunCloseIssue();
    EXPECT_FALSE(dialog->IssueClosed());
    EXPECT_TRUE(Logged("Other users are connected to the list. Close Issue requires no other connections."));
    EXPECT_EQ(Opening(), "");
}

// While the close waits at each of its questions and checks, and once it has
// decided not to run, no hold stands: another program (the subscriber-money
// tool) and this program open the list. Each question is answered so that
// the close does not run.
TEST_F(ServedCloseHold, TheListIsLetInWhileTheCloseWaitsAtEachOfItsQuestions)
{
    FillSteps(0);
    TCloseIssueDriver& driver = dialog->Driver();
    std::unique_ptr<AnotherProgram> other;
    std::string payType;
    const struct {
        const char* name;
        std::function<void()> set, reset;
        std::function<void()> choose;  // the user's choices, after the close is prepared
        std::string asks;              // the box's first words
        int answer;
    } kQuestions[] = {
        {"other users", [&] { other = std::make_unique<AnotherProgram>(list, name, server.Password()); },
         [&] { other.reset(); }, nullptr, "Other users are connected to the list.", vxui::mrOk},
        {"entries",
         [&] {
             payType = Rows("select coalesce(cast(NP_PAY_TYPE_ID as varchar(6)), 'null') from TBL_ADDRESS "
                            "where NAME_LAST = 'Able'").at(0);
             Sql({"update TBL_ADDRESS set NP_PAY_TYPE_ID = 0 where NAME_LAST = 'Able'"});
         },
         [&] { Sql({"update TBL_ADDRESS set NP_PAY_TYPE_ID = " + payType + " where NAME_LAST = 'Able'"}); }, nullptr,
         "One or more subscribers are missing a Renewal Pay Type", vxui::mrOk},
        {"weight", [] {}, [] {}, [&] { driver.PeriodicalWeightText = "9"; },
         "There is an error in some of the data that you entered", vxui::mrCancel},
        {"Mailer ID", [&] { SetKey("List.PostalSort.Periodical.UseAutomation", true); },
         [&] { SetKey("List.PostalSort.Periodical.UseAutomation", false); }, nullptr,
         "This mailing is claiming automation rates", vxui::mrCancel},
        {"heavy flats",
         [&] {
             SetKey("List.Newspaper.Type", 2);
             SetKey("List.PostalSort.Standard.SortType", 1);
         },
         [&] {
             SetKey("List.Newspaper.Type", 1);
             SetKey("List.PostalSort.Standard.SortType", 0);
         },
         [&] {
             driver.MarketingTrays = true;
             driver.MarketingWeightText = "2000";
         },
         "Marketing Mail Flats does not allow for weights over 1 lb.", vxui::mrCancel},
        {"readiness", [&] { SetKey("List.PostalSort.POE.ZIP", std::string("abc")); },
         [&] { SetKey("List.PostalSort.POE.ZIP", std::string("12345")); }, nullptr, "Unable to close this issue.",
         vxui::mrCancel},
    };
    for (const auto& question : kQuestions) {
        SCOPED_TRACE(question.name);
        question.set();
        std::vector<TAsked> asked;
        boxes.answer = [&](const vxui::MessageBoxRequest& request) {
            asked.push_back({request.text, Tool(), Opening()});
            return question.answer;
        };
        driver.Prepare();
        driver.MarketingTrays = false;
        if (question.choose) question.choose();
        driver.CloseIssue();
        boxes.answer = nullptr;
        question.reset();
        EXPECT_FALSE(driver.IssueClosed());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text.rfind(question.asks, 0), 0u) << asked[0].text;
        EXPECT_EQ(asked[0].tool.second, 0) << asked[0].tool.first;
        EXPECT_EQ(asked[0].tool.first.rfind("balance=", 0), 0u) << asked[0].tool.first;
        EXPECT_EQ(asked[0].opening, "");
        EXPECT_EQ(Opening(), "");
    }
}

// A program that opens the list while a question waits is counted again
// once the close holds the list: the close does not run, and the hold is
// given back before the user is told, so the list is let in meanwhile.
TEST_F(ServedCloseHold, AProgramThatCameWhileAQuestionWaitedIsCountedUnderTheHold)
{
    FillSteps(0);
    SetKey("List.PostalSort.Periodical.UseAutomation", true);
    TCloseIssueDriver& driver = dialog->Driver();
    std::unique_ptr<AnotherProgram> other;
    std::vector<TAsked> asked;
    boxes.answer = [&](const vxui::MessageBoxRequest& request) {
        asked.push_back({request.text, Tool(), Opening()});
        // Go on without automation, with another program now on the list.
        if (asked.size() == 1) other = std::make_unique<AnotherProgram>(list, name, server.Password());
        return asked.size() == 1 ? vxui::mrYes : vxui::mrOk;
    };
    driver.Prepare();
    driver.CloseIssue();
    boxes.answer = nullptr;
    other.reset();
    EXPECT_FALSE(driver.IssueClosed());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text.rfind("This mailing is claiming automation rates", 0), 0u) << asked[0].text;
    EXPECT_EQ(asked[1].text.rfind("Other users are connected to the list.", 0), 0u) << asked[1].text;
    for (const TAsked& a : asked) {
        EXPECT_EQ(a.tool.second, 0) << a.tool.first;
        EXPECT_EQ(a.opening, "");
    }
    EXPECT_TRUE(Backups().empty());
    EXPECT_EQ(Opening(), "");
}
