// The watch of a run: a run that keeps writing for longer than the limit is
// not hung, whichever way it writes (a log that grows, new files in its
// output folder, an output written again at the same size); once its files
// stand still for the limit it is, and the report names the last line it
// logged.
#include "testsupport/VxProgressWatch.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Rounds of writing that last longer than the watch's limit.
constexpr int kRounds = 20;
constexpr auto kLimit = std::chrono::seconds(3);

struct TWriting {
    const char* name;
    const char* round;  // a shell command of one round; $i is its number
};

const TWriting kWritings[] = {
    {"LogGrows", "echo \"step $i\" >> run.log"},
    {"NewFilesInTheOutputFolder", ": > \"out/page-$i\""},
    {"OutputWrittenAgainAtTheSameSize", "printf x > out/page"},
};

class ProgressWatch : public ::testing::TestWithParam<TWriting> {};

TEST_P(ProgressWatch, ARunThatWritesIsNotHungAndOneThatStandsStillIsNamedWhereItStood)
{
    VxTempFolder temp;
    const std::string run = temp.File("run"), done = temp.File("rounds-done");
    std::filesystem::create_directories(run + "/out");
    // Each round writes, records that it is done outside the watched files,
    // and pauses; then the run logs its last step and stands still.
    const std::string script = "cd '" + run + "' && for i in $(seq 1 " + std::to_string(kRounds) + "); do " +
                               GetParam().round + "; echo $i > '" + done + "'; sleep 0.25; done; " +
                               "echo 'Progress: waiting for the lock' >> run.log; exec sleep 600";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", script.c_str(), nullptr);
        ::_exit(127);
    }
    ASSERT_GT(pid, 0);

    vxtest::VxProgressWatch watch(kLimit);
    watch.Watch(run + "/out").Log(run + "/run.log");
    int status = 0;
    const bool ended = watch.WaitForExit(pid, status);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    EXPECT_FALSE(ended);
    std::string rounds;
    std::ifstream(done) >> rounds;
    EXPECT_EQ(rounds, std::to_string(kRounds)) << "called hung while it still wrote";
    EXPECT_NE(watch.Report().find("run.log: Progress: waiting for the lock"), std::string::npos) << watch.Report();
}

INSTANTIATE_TEST_SUITE_P(Writings, ProgressWatch, ::testing::ValuesIn(kWritings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
