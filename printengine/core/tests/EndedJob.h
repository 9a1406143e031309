// A print tool ended by SIGTERM (or another signal) in the middle of its job: started without a
// shell, signalled as soon as one of its open files has a path holding a
// text (the output it is writing), then waited for.
#pragma once

#include "testsupport/VxProgressWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct EndedJob {
    bool signalled = false;  // the open file was seen and the signal sent
    int status = -1;         // the wait status
};

inline bool hasOpenFile(pid_t pid, const std::string& text)
{
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code gone;
        if (std::filesystem::read_symlink(fd.path(), gone).string().find(text) != std::string::npos)
            return true;
    }
    return false;
}

// Output and errors go to /dev/null. Given up on only when `writes` (the
// folder the tool writes in) has stood still for a minute.
inline EndedJob endWhileWriting(const std::vector<std::string>& args, const std::string& openFileText,
                                const std::string& writes, int signal = SIGTERM)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    EndedJob ended;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return ended;
    vxtest::VxProgressWatch watch(std::chrono::seconds(60));
    watch.Watch(writes);
    while (!ended.signalled && !watch.Hung()) {
        if (waitpid(pid, &ended.status, WNOHANG) == pid)
            return ended;  // done before the file was seen
        if (hasOpenFile(pid, openFileText))
            ended.signalled = kill(pid, signal) == 0;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!ended.signalled)
        kill(pid, SIGKILL);
    waitpid(pid, &ended.status, 0);
    return ended;
}
