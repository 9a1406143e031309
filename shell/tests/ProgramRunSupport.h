// Runs of the real program as a scheduler or a user starts it: the
// executable (or ui-script, which starts the program the same way and
// drives its windows from a script) as a process in a home of its own, with
// waits for its end and for text in its files that give up once the home's
// files stand still (a hung run), however long a busy machine makes a run
// that still moves. No box is answered and no screen check faked: what the
// process does on its own is what the tests see.
#pragma once

#include "session/tests/SessionTestSupport.h"
#include "testsupport/VxProgressWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shelltest {

using sessiontest::ProgramFile;
using sessiontest::ReadFile;
using sessiontest::TempHome;

// Longer than any step of these runs stands still: a run whose files have
// not moved for it hangs.
constexpr auto kHangLimit = std::chrono::seconds(30);

struct TEnded {
    bool ended = false;  // false: hung (then killed)
    int status = -1;     // exit status, or 128 + the signal that ended it
    std::string hang;    // where a hung run stood
};

class TProgramRuns {
public:
    explicit TProgramRuns(TempHome& home) : TProgramRuns(home.path()) {}
    // Runs in a home folder of their own: `folder` with the folders TempHome makes.
    explicit TProgramRuns(const std::string& folder) : folder_(folder)
    {
        for (const char* sub : {"tmp", "config", "data", "machine"})
            std::filesystem::create_directories(folder + "/" + sub);
        // "" removes the variable: no display, the engine's own lock folder.
        environment = {{"HOME", folder},
                       {"TMPDIR", folder + "/tmp"},
                       {"XDG_CONFIG_HOME", folder + "/config"},
                       {"XDG_DATA_HOME", folder + "/data"},
                       {"VX_MACHINE_DIR", folder + "/machine"},
                       {"QT_QPA_PLATFORM", "offscreen"},
                       {"DISPLAY", ""},
                       {"WAYLAND_DISPLAY", ""},
                       {"XDG_RUNTIME_DIR", ""},
                       {"FIREBIRD_LOCK", ""}};
    }
    // A program a failed test left running goes with it: it would hold its
    // list and eat the machine for the tests after it.
    ~TProgramRuns()
    {
        for (const pid_t pid : started_) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) != 0) continue;  // ended and reaped, or not ours
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
    TProgramRuns(const TProgramRuns&) = delete;
    TProgramRuns& operator=(const TProgramRuns&) = delete;

    // The user's run mode in the user's hive; `allowed` keeps it after a run.
    // `more` is added to the hive as it is (sections of other settings).
    void SetRunMode(const std::string& mode, bool allowed = true, const std::string& more = "") const
    {
        std::string hive = "[Software\\Vextorial]\nVextorialMode=sz:" + mode + "\n";
        if (allowed) hive += "\n[SOFTWARE\\Vextorial\\Roriravidev]\nVextorial Mode Allowed=sz:True\n";
        std::filesystem::create_directories(folder_ + "/config/Vextorial");
        std::ofstream(folder_ + "/config/Vextorial/user-hive.ini", std::ios::binary) << hive << more;
    }

    // Starts the program (or `prefix` then the program) with `args` in the
    // working folder (the home folder unless set); its stderr is appended to
    // stderr.txt in the home folder, its stdout to `out`.
    pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& prefix = {},
                const std::string& program = ProgramFile("Roriravidev"), const std::string& out = "/dev/null") const
    {
        std::vector<std::string> argv = prefix;
        argv.push_back(program);
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!environment.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
        }
        for (const auto& [name, value] : environment)
            if (!value.empty()) env.push_back(name + "=" + value);
        auto cArgv = CStrings(argv);
        auto cEnv = CStrings(env);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string err = folder_ + "/stderr.txt";
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
        const std::string cwd = workingFolder.empty() ? folder_ : workingFolder;
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        pid_t pid = -1;
        const int rc = posix_spawnp(&pid, cArgv[0], &actions, nullptr, cArgv.data(), cEnv.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        started_.push_back(pid);
        return pid;
    }

    // Waits for `pid` to end; killed once the home's files have not moved
    // for `limit`.
    TEnded Wait(pid_t pid, std::chrono::seconds limit = kHangLimit) const
    {
        vxtest::VxProgressWatch watch = Watch(limit);
        TEnded ended;
        if (watch.WaitUntil([&] { return Ended(pid, ended); }))
            return ended;
        Stop(pid);
        ended.hang = watch.Report();
        ADD_FAILURE() << "the run hung: " << ended.hang;
        return ended;
    }
    // Waits for `pid` to end within `limit` of now, whether or not it moves:
    // for an end that must come in a bounded time (after an end signal).
    // A run still going at the limit is killed.
    TEnded WaitAtMost(pid_t pid, std::chrono::seconds limit) const
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        TEnded ended;
        while (!Ended(pid, ended)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                Stop(pid);
                ended.hang = "still running " + std::to_string(limit.count()) + " s later";
                return ended;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ended;
    }
    // What shows that a run in this home moves: its files, its log and stderr.
    vxtest::VxProgressWatch Watch(std::chrono::seconds limit = kHangLimit) const
    {
        vxtest::VxProgressWatch watch(limit);
        watch.Watch(folder_).Log(folder_ + "/tmp/VextorialRoriravidev/roriravidev.log").Log(folder_ + "/stderr.txt");
        return watch;
    }
    // Without waiting: whether the process ended, and then how.
    static bool Ended(pid_t pid, TEnded& ended)
    {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == 0) return false;
        ended.ended = true;
        ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    // A process still running at its limit.
    static void Stop(pid_t pid)
    {
        int status = 0;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }

    TEnded Run(const std::vector<std::string>& args) const { return Wait(Start(args)); }

    // Waits until `file` holds `text`; false once the home's files (and
    // `file`) have not moved for `limit`.
    bool WaitForText(const std::string& file, const std::string& text, std::chrono::seconds limit = kHangLimit) const
    {
        vxtest::VxProgressWatch watch = Watch(limit);
        watch.Log(file);
        return watch.WaitUntil([&] { return ReadFile(file).find(text) != std::string::npos; });
    }

    // ui-script on `list` with these steps, on its own desktop-sized
    // offscreen screen; what it prints (the steps and every box) goes to
    // script.out.
    pid_t StartScript(const std::string& list, const std::vector<std::string>& steps)
    {
        std::string text;
        for (const std::string& step : steps) text += step + "\n";
        const std::string script = folder_ + "/steps.script";
        std::ofstream(script, std::ios::binary) << text;
        const std::string platform = environment["QT_QPA_PLATFORM"];
        environment["QT_QPA_PLATFORM"] = "";
        const pid_t pid = Start({list, script}, {}, ProgramFile("ui-script"), folder_ + "/script.out");
        environment["QT_QPA_PLATFORM"] = platform;
        return pid;
    }
    TEnded RunScript(const std::string& list, const std::vector<std::string>& steps,
                     std::chrono::seconds limit = std::chrono::seconds(120))
    {
        return Wait(StartScript(list, steps), limit);
    }

    std::string ProgramLog() const { return ReadFile(folder_ + "/tmp/VextorialRoriravidev/roriravidev.log"); }
    std::string Stderr() const { return ReadFile(folder_ + "/stderr.txt"); }
    std::string ScriptOutput() const { return ReadFile(folder_ + "/script.out"); }

    std::map<std::string, std::string> environment;
    std::string workingFolder;  // "" for the home folder

private:
    static std::vector<char*> CStrings(std::vector<std::string>& texts)
    {
        std::vector<char*> result;
        for (auto& t : texts) result.push_back(t.data());
        result.push_back(nullptr);
        return result;
    }

    std::string folder_;
    mutable std::vector<pid_t> started_;
};

// Holds `pid` (SIGSTOP) as soon as `until` holds, looked at every few
// milliseconds; false when the run ended, or it and `watch` stood still,
// before.
inline bool HoldWhen(pid_t pid, vxtest::VxProgressWatch& watch, const std::function<bool()>& until)
{
    for (;;) {
        if (until()) return ::kill(pid, SIGSTOP) == 0;
        if (::waitpid(pid, nullptr, WNOHANG) != 0 || watch.Hung()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A list of `count` made-up subscribers (make-sample-list): a close of
// issue closes it as it comes.
inline void MakeSampleListFile(const std::string& list, int count)
{
    std::filesystem::create_directories(std::filesystem::path(list).parent_path());
    ASSERT_EQ(std::system(("'" + ProgramFile("make-sample-list") + "' '" + list + "' " + std::to_string(count) +
                           " > /dev/null")
                              .c_str()),
              0);
}

// The last `size` characters of a long text, for a failure message.
inline std::string Tail(const std::string& text, std::size_t size = 3000)
{
    return text.size() > size ? text.substr(text.size() - size) : text;
}

}  // namespace shelltest
