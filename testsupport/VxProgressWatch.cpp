// A run told hung by its files standing still (see VxProgressWatch.h).
#include "testsupport/VxProgressWatch.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace vxtest {

namespace {

constexpr auto kLookEvery = std::chrono::seconds(1);
// `done` is asked far more often than the files are looked at, so the end of a run is noticed
// quickly while the file walk stays at one a second.
constexpr auto kPollEvery = std::chrono::milliseconds(20);

// The result depends on the order of the parts: from 0, mixing 5 then 7 gives 5000008, but 7 then
// 5 gives 7000016. Unsigned overflow simply wraps.
void Mix(std::size_t& sum, std::size_t part)
{
    sum = sum * 1000003u ^ part;
}

// A file's name, size and change time, mixed into `sum`.
void MixFile(std::size_t& sum, const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return;
    Mix(sum, std::hash<std::string>()(path));
    Mix(sum, static_cast<std::size_t>(st.st_size));
    Mix(sum, static_cast<std::size_t>(st.st_mtim.tv_sec));
    Mix(sum, static_cast<std::size_t>(st.st_mtim.tv_nsec));
}

// Every file below `folder`, or `folder` itself when it is a file.
std::vector<std::string> FilesOf(const std::string& folder)
{
    std::error_code ec;
    // A path that does not exist yet is returned as itself. MixFile adds nothing for it until it
    // can be read, so its creation counts as a move.
    if (!fs::is_directory(folder, ec))
        return {folder};
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec))
        files.push_back(it->path().string());
    // Mix depends on order, so an unsorted walk could look like a change when nothing moved.
    std::sort(files.begin(), files.end());
    return files;
}

std::string LastLine(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            last = line;
    }
    return last;
}

}  // namespace

VxProgressWatch::VxProgressWatch(std::chrono::seconds limit)
    : limit_(limit), moved_(std::chrono::steady_clock::now()), looked_(moved_)
{
}

VxProgressWatch& VxProgressWatch::Watch(const std::string& path)
{
    watched_.push_back(path);
    // Takes the new path into the baseline, so that adding it is not mistaken for progress at the
    // next look.
    seen_ = Look();
    return *this;
}

VxProgressWatch& VxProgressWatch::Log(const std::string& path)
{
    logs_.push_back(path);
    return Watch(path);
}

VxProgressWatch& VxProgressWatch::Count(std::function<std::size_t()> count)
{
    counts_.push_back(std::move(count));
    seen_ = Look();
    return *this;
}

std::size_t VxProgressWatch::Look() const
{
    std::size_t sum = 0;
    for (const std::string& path : watched_)
        for (const std::string& file : FilesOf(path))
            MixFile(sum, file);
    for (const auto& count : counts_)
        Mix(sum, count());
    return sum;
}

bool VxProgressWatch::Hung()
{
    const auto now = std::chrono::steady_clock::now();
    // The look comes before the verdict, so a change made since the last call resets the clock
    // even when that call was long ago. With a limit of 90 s and a change noticed at 10 s, the run
    // is hung once the time is past 100 s.
    if (now - looked_ >= kLookEvery) {
        looked_ = now;
        const std::size_t sum = Look();
        if (sum != seen_) {
            seen_ = sum;
            moved_ = now;
        }
    }
    return now - moved_ > limit_;
}

bool VxProgressWatch::WaitUntil(const std::function<bool()>& done)
{
    // `done` is asked before Hung(), so a run that has finished counts as done even if its files
    // stood still past the limit.
    while (!done()) {
        if (Hung())
            return false;
        std::this_thread::sleep_for(kPollEvery);
    }
    return true;
}

bool VxProgressWatch::WaitForExit(pid_t pid, int& status)
{
    // With WNOHANG waitpid gives 0 while the child runs and its pid once it has ended. That
    // successful call also reaps the child, so its status can be collected once.
    return WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
}

std::string VxProgressWatch::Step() const
{
    std::string newest;
    fs::file_time_type newestTime;
    std::error_code ec;
    for (const std::string& log : logs_)
        for (const std::string& file : FilesOf(log)) {
            // A log named directly counts whatever its extension; below a folder just the ".log"
            // files do.
            if (!fs::is_regular_file(file, ec) || (file != log && fs::path(file).extension() != ".log"))
                continue;
            const fs::file_time_type time = fs::last_write_time(file, ec);
            if (!ec && (newest.empty() || time > newestTime)) {
                newest = file;
                newestTime = time;
            }
        }
    if (newest.empty())
        return "no log written";
    return "last line of " + newest + ": " + LastLine(newest);
}

std::string VxProgressWatch::Report() const
{
    return "nothing moved for " + std::to_string(limit_.count()) + " s; " + Step();
}

bool RoutesEndSignals(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("SigBlk:", 0) != 0) continue;
        // The value is a hexadecimal mask in which signal n is bit n - 1. SIGHUP (1), SIGINT (2)
        // and SIGTERM (15) make 0x1 + 0x2 + 0x4000 = 0x4003, and all three bits must be set.
        const unsigned long long blocked = std::stoull(line.substr(7), nullptr, 16);
        const unsigned long long end = (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGHUP - 1));
        return (blocked & end) == end;
    }
    // Reached when the status file cannot be read, as for a process that is gone, or has no such
    // line.
    return false;
}

}  // namespace vxtest
