// IsqlSession: a second program on a list, the database client isql-fb
// attached until the object goes (its input closed) or is killed.
#pragma once

#include "platform/os/Processes.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sessiontest {

class IsqlSession {
public:
    IsqlSession(const std::string& database, const std::string& password)
    {
        // Through the one spawner: the program holds none of this one's
        // descriptors (the engine's list files, another session's input).
        int in[2];
        if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        vxos::SpawnOptions options;
        options.input = in[0];
        options.output = null;
        pid_ = vxos::Spawn({"/usr/bin/isql-fb", "-q", "-user", "SYSDBA", "-password", password, database}, options);
        ::close(in[0]);
        if (null >= 0) ::close(null);
        input_ = in[1];
        if (pid_ < 0) {
            ::close(input_);
            throw std::runtime_error("isql-fb could not be started");
        }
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

// Whether an engine of another program has the local `file` open within a
// minute (the engine holds its lock on the file while it has it open).
inline bool OpenInAnotherProgramSoon(const std::string& file)
{
    for (int tries = 0; tries < 600; ++tries) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) ::close(fd);
        if (held) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace sessiontest
