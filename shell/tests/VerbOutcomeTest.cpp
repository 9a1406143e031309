// A verb's outcome is its commit's. The close of issue of a list of 10 000
// subscribers, as a scheduler runs it (Burn Test), is held (SIGSTOP) at a
// moment of its run, told by the line its automation log gets, and ended
// there: its display (a private X server) killed, an end signal sent, or
// two. Once the close is committed ("Tidying the List" comes after the
// commit) it is a success whatever ends it: exit status 0, its mark and one
// close more in the list's history. Before the commit ("Doing Addresses")
// it is a failure and keeps nothing: no close in the history, no mark (the
// mark of the close before it gone too). At the commit itself ("Committing
// the Issue") it is one or the other, never a mix. A scheduler that runs a
// failed close again then closes one issue in all, never two.
#include "shell/tests/PrivateDisplay.h"
#include "shell/tests/ProgramRunSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

using namespace shelltest;
namespace fs = std::filesystem;

namespace {

// Subscribers enough that the close's steps after its commit last a while.
constexpr int kSubscribers = 10000;

enum class TEnd { DisplayLost, EndSignal, TwoEndSignals };

// The automation log's lines the close is held at.
const char* const kBefore = "Progress: Doing Addresses";
const char* const kAtTheCommit = "Progress: Committing the Issue";
const char* const kAfter = "Progress: Tidying the List";

struct TCase {
    const char* what;
    TEnd end;
    const char* line;
    enum { NotCommitted, Committed, Either } commit;
};

// One end signal lets the work under way finish (the close may still
// commit, unless its backup could not be put in place after the signal);
// the display's loss and a second signal end the run at once.
const TCase kCases[] = {
    {"display lost before the commit", TEnd::DisplayLost, kBefore, TCase::NotCommitted},
    {"display lost at the commit", TEnd::DisplayLost, kAtTheCommit, TCase::Either},
    {"display lost after the commit", TEnd::DisplayLost, kAfter, TCase::Committed},
    {"end signal before the commit", TEnd::EndSignal, kBefore, TCase::Either},
    {"end signal after the commit", TEnd::EndSignal, kAfter, TCase::Committed},
    {"two end signals before the commit", TEnd::TwoEndSignals, kBefore, TCase::NotCommitted},
    {"two end signals after the commit", TEnd::TwoEndSignals, kAfter, TCase::Committed},
};


int Closes(const std::string& list)
{
    return std::stoi(sessiontest::Column(list, "select count(*) from TBL_CLOSE_ISSUE_HISTORY").at(0));
}

std::string From(const std::string& file, std::size_t offset)
{
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Holds `pid` (SIGSTOP) as soon as `log` gets `line`; false when the run
// ended or stood still before it.
bool HoldAt(const TProgramRuns& runs, pid_t pid, const std::string& log, const std::string& line)
{
    vxtest::VxProgressWatch watch = runs.Watch();
    watch.Log(log);
    std::string seen;
    return HoldWhen(pid, watch, [&] {
        seen += From(log, seen.size());
        return seen.find(line) != std::string::npos;
    });
}

class VerbOutcome : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        master_ = new TempHome;
        MakeSampleListFile(*master_ / "master/News.zcl", kSubscribers);
    }
    static void TearDownTestSuite()
    {
        delete master_;
        master_ = nullptr;
    }
    static std::string Master() { return *master_ / "master/News.zcl"; }

private:
    static TempHome* master_;
};

TempHome* VerbOutcome::master_ = nullptr;

TEST_F(VerbOutcome, ACloseEndedAfterItsCommitSucceedsAndOneBeforeItKeepsNothing)
{
    TempHome home;
    int cell = 0;
    for (const TCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string folder = home / ("runs/" + std::to_string(cell++));
        TProgramRuns runs(folder);
        runs.SetRunMode("Burn Test");
        const std::string list = folder + "/News.zcl";
        const std::string log = folder + "/News.log";
        const std::string mark = folder + "/News.ci-ok";
        fs::copy_file(Master(), list);
        const int closes = Closes(list);
        // The mark of the close before this one.
        std::ofstream(mark) << "an earlier close\r\n";

        std::unique_ptr<TPrivateDisplay> display;
        if (c.end == TEnd::DisplayLost) {
            display = std::make_unique<TPrivateDisplay>();
            runs.environment["QT_QPA_PLATFORM"] = "";
            runs.environment["DISPLAY"] = display->Name();
        }
        const pid_t pid = runs.Start({"close-issue", list});
        ASSERT_TRUE(HoldAt(runs, pid, log, c.line))
            << "the close never got to " << c.line << "\n" << Tail(ReadFile(log)) << Tail(runs.ProgramLog());
        if (c.end == TEnd::DisplayLost) display->Kill();
        if (c.end != TEnd::DisplayLost) ::kill(pid, SIGTERM);
        // A second of the same kind, sent to a held process, would be one with the first.
        if (c.end == TEnd::TwoEndSignals) ::kill(pid, SIGINT);
        ::kill(pid, SIGCONT);
        const TEnded ended = runs.Wait(pid);
        ASSERT_TRUE(ended.ended) << ended.hang;

        const bool committed = Closes(list) == closes + 1;
        ASSERT_TRUE(committed || Closes(list) == closes);
        if (c.commit != TCase::Either) {
            EXPECT_EQ(committed, c.commit == TCase::Committed);
        }
        const std::string said = runs.Stderr() + ReadFile(log);
        if (committed) {
            EXPECT_EQ(ended.status, 0) << said;
            EXPECT_NE(ReadFile(mark).find(" Success for close-issue on " + list), std::string::npos) << said;
            EXPECT_EQ(said.find("Failed to close-issue"), std::string::npos) << said;
        } else {
            EXPECT_NE(ended.status, 0) << said;
            EXPECT_FALSE(fs::exists(mark)) << ReadFile(mark);
        }
        if (c.end == TEnd::DisplayLost) {
            EXPECT_NE(runs.Stderr().find("The display " + display->Name() + " went away"), std::string::npos)
                << "the display's loss was not seen: " << said;
        } else if (!committed) {
            EXPECT_TRUE(ended.status == 128 + SIGTERM || ended.status == 128 + SIGINT) << ended.status << "\n" << said;
        }

        // A scheduler runs a failed close again, and only a failed one.
        runs.environment["QT_QPA_PLATFORM"] = "offscreen";
        runs.environment["DISPLAY"] = "";
        if (ended.status != 0) {
            const TEnded again = runs.Run({"close-issue", list});
            ASSERT_TRUE(again.ended) << again.hang;
            EXPECT_EQ(again.status, 0) << runs.Stderr();
        }
        EXPECT_EQ(Closes(list), closes + 1) << "one issue closed in all";
        EXPECT_TRUE(fs::exists(mark));
    }
}

}  // namespace
