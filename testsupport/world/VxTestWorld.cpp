// vx-test-world COMMAND [ARG...]: runs one test in a world of its own and
// answers its exit status. The world is a fresh folder under the caller's
// temporary folder holding the test's HOME, XDG_* folders, TMPDIR, machine
// hive (VX_MACHINE_DIR) and embedded Firebird lock folder (FIREBIRD_LOCK);
// it is removed when the test ends. Tests in worlds of their own share no
// file, so ctest runs them side by side without locks, and two builds on one
// machine never meet. Every test of the build runs through it (see vx_tests
// and vx_test in cmake/VxTargets.cmake).
//
// A program rather than a script: it starts no process but the test, which
// on a busy machine saves every test the half second a shell and its five
// helpers took.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct Folder {
    const char* name;
    mode_t mode;
    const char* variable;
};

// Like /tmp: a test that runs a program as another user hands it folders
// below TMPDIR, so the way down stays open.
constexpr Folder kFolders[] = {
    {"home", 0755, "HOME"},
    {"config", 0755, "XDG_CONFIG_HOME"},
    {"data", 0755, "XDG_DATA_HOME"},
    {"cache", 0755, "XDG_CACHE_HOME"},
    {"state", 0755, "XDG_STATE_HOME"},
    {"runtime", 0700, "XDG_RUNTIME_DIR"},
    {"tmp", 01777, "TMPDIR"},
    {"machine", 0755, "VX_MACHINE_DIR"},
    {"firebird-lock", 0755, "FIREBIRD_LOCK"},
};

int Fail(const std::string& what)
{
    std::fprintf(stderr, "vx-test-world: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

// The world's folders, made and pointed to; false with errno when one could not be made.
bool MakeWorld(const std::string& world)
{
    if (::chmod(world.c_str(), 0755) != 0)
        return false;
    for (const Folder& folder : kFolders) {
        const std::string path = world + "/" + folder.name;
        // chmod after mkdir: the process's umask must not take bits away.
        if (::mkdir(path.c_str(), 0700) != 0 || ::chmod(path.c_str(), folder.mode) != 0)
            return false;
        ::setenv(folder.variable, path.c_str(), 1);
    }
    // The program's second-long pause before it opens its program database is
    // not needed here: the world's copy of that database is its own.
    ::setenv("VX_PROGRAM_CONNECT_PAUSE_MS", "0", 1);
    return true;
}

int Run(char** command)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        ::execvp(command[0], command);
        std::fprintf(stderr, "vx-test-world: %s: %s\n", command[0], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: vx-test-world COMMAND [ARG...]\n");
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string world = std::string(tmp && *tmp ? tmp : "/tmp") + "/vx-test.XXXXXX";
    if (!::mkdtemp(world.data()))
        return Fail("cannot make a folder under " + world);
    if (!MakeWorld(world)) {
        const int made = Fail("cannot make the world " + world);
        std::error_code ignored;
        std::filesystem::remove_all(world, ignored);
        return made;
    }
    const int status = Run(argv + 1);
    // Said before the world goes: removing it may change errno.
    const int failed = status < 0 ? Fail(std::string("cannot run ") + argv[1]) : 0;
    std::error_code ignored;
    std::filesystem::remove_all(world, ignored);
    if (status < 0)
        return failed;
    // A test ended by a signal ends the same way here, so ctest reports the signal.
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        std::signal(signal, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
        ::raise(signal);
        return 128 + signal;
    }
    return WEXITSTATUS(status);
}
