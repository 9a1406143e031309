// IsqlSession: a second program on a list, the database client isql-fb
// attached until the object goes (its input closed) or is killed.
#pragma once

#include "platform/os/Processes.h"
#include "testsupport/VxProgressWatch.h"

#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sessiontest {

// The processor time the process `pid` has used so far, in clock ticks (0
// once it is gone): the sign that a started program moves.
inline std::size_t ProcessorTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    std::size_t user = 0, system = 0;
    for (int i = 0; i < 11 && fields >> field; ++i) {}  // state .. cmajflt
    fields >> user >> system;
    return user + system;
}

// Waits for the started program `pid` to end while it moves, however busy
// the machine; its wait status, or none once it has used no processor time
// for a minute (it is then killed).
inline std::optional<int> WaitWhileItMoves(pid_t pid)
{
    vxtest::VxProgressWatch watch(std::chrono::seconds(60));
    watch.Count([pid] { return ProcessorTicks(pid); });
    int status = 0;
    if (watch.WaitForExit(pid, status)) return status;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return std::nullopt;
}

// Starts isql-fb on `database` reading its statements from `input`, its
// output dropped; with `bail` it stops at the first statement that fails.
// Through the one spawner: it holds none of this program's descriptors
// (the engine's list files, another session's input).
inline pid_t StartIsql(const std::string& database, const std::string& password, bool bail, int input)
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    vxos::SpawnOptions options;
    options.input = input;
    options.output = null;
    std::vector<std::string> args = {"/usr/bin/isql-fb", "-q", "-user", "SYSDBA", "-password", password, database};
    if (bail) args.insert(args.begin() + 1, "-bail");
    const pid_t pid = vxos::Spawn(args, options);
    if (null >= 0) ::close(null);
    if (pid < 0) throw std::runtime_error("isql-fb could not be started");
    return pid;
}

// What another program, isql-fb, answers to `select` on `database` (its
// output without blanks or line breaks); empty when it could not open the
// database or the statement failed. `password` is left out when empty (an
// embedded database); `folder` takes the script and the output.
inline std::string AnsweredByAnotherProgram(const std::string& database, const std::string& password,
                                            const std::string& select, const std::string& folder)
{
    const std::string script = folder + "/another-program.sql";
    std::ofstream(script) << "set heading off;\n" << select << ";\n";
    std::vector<std::string> args = {"isql-fb", "-q", "-user", "SYSDBA"};
    if (!password.empty()) args.insert(args.end(), {"-password", password});
    args.insert(args.end(), {"-i", script, database});
    const std::string answered = folder + "/another-program.txt";
    const int file = ::open(answered.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    vxos::SpawnOptions options;
    options.output = file;
    const pid_t pid = vxos::Spawn(args, options);
    if (file >= 0) ::close(file);
    if (file < 0 || pid < 0) return {};
    const std::optional<int> status = WaitWhileItMoves(pid);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return {};
    std::ifstream in(answered);
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::erase_if(output, [](unsigned char c) { return std::isspace(c); });
    return output;
}

class IsqlSession {
public:
    IsqlSession(const std::string& database, const std::string& password)
    {
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        input_ = in[1];
        try {
            pid_ = StartIsql(database, password, false, in[0]);
        } catch (...) {
            ::close(in[0]);
            ::close(input_);
            throw;
        }
        ::close(in[0]);
    }
    ~IsqlSession()
    {
        ::close(input_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }

    // Statements for the session, each ended by ";" and a line break.
    void Send(const std::string& statements)
    {
        const std::string text = statements + "\n";
        if (::write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            throw std::runtime_error("isql-fb took not all of its input");
    }

    // Whether isql-fb's engine has the local `file` open (it holds its lock
    // on the file while it has it open); false only once isql-fb has used
    // no processor time for a minute, however busy the machine.
    bool HoldsSoon(const std::string& file) const
    {
        vxtest::VxProgressWatch watch(std::chrono::seconds(60));
        watch.Count([this] { return Ticks(); });
        return watch.WaitUntil([&] {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            if (fd >= 0) ::close(fd);
            return held;
        });
    }

    // The processor time isql-fb has used so far: the sign that it moves.
    std::size_t Ticks() const { return ProcessorTicks(pid_); }

    // Ends the program as a crash would (SIGKILL), with nothing of it closed.
    void Kill()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

// Runs `statements` in an isql-fb of its own on `database` to their end,
// stopping at the first that fails; its exit status (0 once every
// statement ran, the last a commit), -1 when it hung. The statements wait
// in its input before it starts: one that ends at once (the list held
// against it) leaves no write behind into a pipe nobody reads.
inline int IsqlRun(const std::string& database, const std::string& password, const std::string& statements)
{
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const std::string text = statements + "\n";
    const bool whole = ::write(in[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(in[1]);
    if (!whole) {
        ::close(in[0]);
        throw std::runtime_error("the statements do not fit isql-fb's input");
    }
    pid_t pid = -1;
    try {
        pid = StartIsql(database, password, true, in[0]);
    } catch (...) {
        ::close(in[0]);
        throw;
    }
    ::close(in[0]);
    const std::optional<int> status = WaitWhileItMoves(pid);
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

}  // namespace sessiontest
