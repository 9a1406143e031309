// A process's descriptors past the standard three (see VxHeldDescriptors.h).
#include "testsupport/VxHeldDescriptors.h"

#include "testsupport/VxProgressWatch.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vxtest {

std::string HeldBeyondTheStandardThree(pid_t pid)
{
    namespace fs = std::filesystem;
    std::string held;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string fd = it->path().filename().string();
        std::error_code unread;
        if (fd != "0" && fd != "1" && fd != "2")
            held += fd + " -> " + fs::read_symlink(it->path(), unread).string() + "\n";
    }
    return held;
}

std::string HeldOnceRunning(pid_t pid, const std::string& program)
{
    // The name changes once the start has closed what the program does not
    // keep; asleep, it has done loading its libraries.
    VxProgressWatch watch(std::chrono::seconds(60));
    watch.WaitUntil([&] {
        const std::string proc = "/proc/" + std::to_string(pid);
        std::string name, stat;
        std::getline(std::ifstream(proc + "/comm"), name);
        std::getline(std::ifstream(proc + "/stat"), stat);
        const std::size_t state = stat.rfind(") ");
        return name == program && state != std::string::npos && stat.compare(state + 2, 1, "S") == 0;
    });
    return HeldBeyondTheStandardThree(pid);
}

TForkedCopy::TForkedCopy()
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only system calls in the copy of a threaded process.
        const char told = 'y';
        if (::write(ready[1], &told, 1) == 1) ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char told = 0;
    // Bounded by the copy's life: its end closes the pipe.
    running_ = pid_ > 0 && ::read(ready[0], &told, 1) == 1;
    ::close(ready[0]);
}

TForkedCopy::~TForkedCopy()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace vxtest
