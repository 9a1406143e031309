// What a close costs beside its seconds (see CloseCost.h).
#include "bench/close/CloseCost.h"

#include "bench/backup/BenchPipe.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

// The count covers the process since it started, so the cost of a stretch of work is the
// difference of two calls. It stays readable after the process has ended for as long as nobody has
// waited for it, which RunWatched relies on.
long long ProcessAskedBytes(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    // The number starts after the six characters of "wchar:", and stoll skips the blank before it:
    // "wchar: 8192" gives 8192.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("wchar:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

long long OwnAskedBytes() { return ProcessAskedBytes(::getpid()); }

long long DiskWrittenBytes(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    // A partition's figures stand beside the whole disk's under its own number.
    std::ifstream in("/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev)) + "/stat");
    // The write sectors are the seventh number, so the six before them are read only to get past
    // them. The kernel counts these sectors in units of 512 bytes whatever the device's own block
    // size: 16 sectors are 8192 bytes.
    long long fields[7] {};
    for (long long& field : fields)
        if (!(in >> field)) return -1;
    return fields[6] * 512;  // sectors written
}

namespace {

// The close's step lines appended to the .log files under a folder since
// the last look.
class TStepLineWatch {
public:
    explicit TStepLineWatch(std::string folder) : folder_(std::move(folder)) {}

    // Returns the steps found since the previous call, without the text before the mark. A file
    // not seen before is read from its start, so the first call also reports steps that already
    // stood in the folder's logs.
    std::vector<std::string> NewSteps()
    {
        std::vector<std::string> steps;
        std::error_code ec;
        // With the error code a missing or unreadable folder gives no steps instead of an
        // exception, and an error on the way ends the walk with what was found so far.
        for (auto it = fs::recursive_directory_iterator(folder_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file() || it->path().extension() != ".log") continue;
            std::ifstream in(it->path(), std::ios::binary);
            // A reference into the map, so that moving it on below is remembered for the next
            // look; a new file starts at 0.
            std::streamoff& read = offsets_[it->path().string()];
            in.seekg(read);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Only whole lines: a line being written is read at the next look.
            const std::size_t end = text.rfind('\n');
            if (end == std::string::npos) continue;
            // Moves just past the last newline. With "ab\ncd" the newline is at 2, the offset
            // grows by 3 and the next look begins at "cd".
            read += static_cast<std::streamoff>(end + 1);
            std::istringstream lines(text.substr(0, end + 1));
            const std::string mark = "Close Issue step: ";
            for (std::string line; std::getline(lines, line);) {
                while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
                if (const std::size_t at = line.find(mark); at != std::string::npos) steps.push_back(line.substr(at + mark.size()));
            }
        }
        return steps;
    }

private:
    std::string folder_;
    std::map<std::string, std::streamoff> offsets_;
};

}  // namespace

TWatchedRun RunWatched(const std::vector<std::string>& argv, const std::string& logFolder)
{
    // posix_spawn wants pointers to writable characters, so the arguments are copied. The pointers
    // in raw point into these strings, so args must not change until the process is started.
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    TStepLineWatch watch(logFolder);
    TWatchedRun run;
    // Taken before the start, so that the process's first writes fall into the difference.
    const long long diskBefore = DiskWrittenBytes(logFolder);
    const auto start = benchpipe::Clock::now();
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno. args[0] is used as a path, with no
    // search through PATH.
    const int spawned = ::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, raw.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw EVxException("cannot start " + args[0]);
    // The bytes are read after the line was seen, so a sample can include what the process wrote
    // since logging the step. Steps found in one look get nearly the same figures.
    const auto sample = [&] {
        for (std::string& step : watch.NewSteps())
            run.stepBytes.push_back({std::move(step), ProcessAskedBytes(pid), benchpipe::Seconds(start)});
    };
    for (;;) {
        // Cleared on each round: with WNOHANG waitid also returns 0 while the process still runs,
        // and only si_pid tells the two cases apart.
        siginfo_t info {};
        // Ended, not yet waited for: its figures can still be read.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
        sample();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Catches the steps logged between the last look and the end.
    sample();
    // Must come before wait4, which removes the process and its /proc entry with it.
    run.asked = ProcessAskedBytes(pid);
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    // The end is noticed only at the next look, so this can be about one 20 ms pause too long.
    run.seconds = benchpipe::Seconds(start);
    run.kib = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // If either reading failed, diskWritten keeps its -1 instead of a meaningless difference.
    if (const long long diskAfter = DiskWrittenBytes(logFolder); diskBefore >= 0 && diskAfter >= 0)
        run.diskWritten = diskAfter - diskBefore;
    // True for any exit code, also a nonzero one; false when a signal ended the process.
    run.exitedNormally = WIFEXITED(status);
    return run;
}

std::vector<std::string> TracedCommand(const std::vector<std::string>& argv, const std::string& traceFile)
{
#ifdef VX_STRACE
    // Each line names the descriptor's file (-y) and no data (-s 0). Not
    // --seccomp-bpf: with it the calls of some of the engine's threads go
    // untraced.
    std::vector<std::string> traced = {VX_STRACE, "-f", "-qq", "-y", "-s", "0", "-e", "signal=none", "-e",
                                       "trace=write,pwrite64,writev,pwritev,pwritev2,sendfile", "-o", traceFile, "--"};
    // Behind the "--", so strace takes none of the program's own options for its own.
    traced.insert(traced.end(), argv.begin(), argv.end());
    return traced;
#else
    (void)argv;
    (void)traceFile;
    return {};
#endif
}

namespace {

// The file between "<" and ">" of a call's first argument ("7</lists/Weekly.zcl>, ...").
std::string TracedFile(const std::string& call)
{
    // For "write(7</a>, ..." the "<" is at 7 and ">, " at 10, which gives "/a". Looking for the
    // comma too lets a name contain a ">".
    const std::size_t open = call.find('<');
    const std::size_t close = call.find(">, ", open);
    return open == std::string::npos || close == std::string::npos ? std::string() : call.substr(open + 1, close - open - 1);
}

// The result of a traced call's line ("...) = 8192", "<... pwrite64
// resumed>)     = 8192"); -1 for a failed call.
long long TracedResult(const std::string& line)
{
    const std::size_t at = line.rfind(" = ");
    if (at == std::string::npos) return -1;
    // atoll skips blanks and stops at the first character that is no digit, so the error text
    // after a "-1" does no harm.
    return std::atoll(line.c_str() + at + 3);
}

}  // namespace

TWritesByFile ParseWriteTrace(const std::string& traceFile)
{
    TWritesByFile files;
    // A call another thread interrupted is finished on a later line: "<... pwrite64 resumed>) = 8192".
    std::map<std::string, std::string> unfinished;
    std::ifstream in(traceFile);
    for (std::string line; std::getline(in, line);) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        const std::string thread = line.substr(0, blank);
        const std::size_t callAt = line.find_first_not_of(' ', blank);
        if (callAt == std::string::npos) continue;
        const std::string call = line.substr(callAt);
        std::string file;
        if (call.rfind("<... ", 0) == 0) {
            // A resumed line names no file, so it comes from the thread's unfinished line. Without
            // one the name is empty and the line is dropped below.
            file = unfinished[thread];
            unfinished.erase(thread);
        } else {
            file = TracedFile(call);
            if (call.find("<unfinished ...>") != std::string::npos) {
                unfinished[thread] = file;
                continue;
            }
        }
        const long long bytes = TracedResult(call);
        // Failed calls and calls that wrote nothing are not counted, nor those without a file
        // name.
        if (file.empty() || bytes <= 0) continue;
        TFileWrites& writes = files[file];
        writes.bytes += bytes;
        ++writes.calls;
        // Two calls of 8192 bytes and one of 100 give bytes 16484, calls 3 and the sizes 100 -> 1,
        // 8192 -> 2.
        ++writes.callsOfSize[bytes];
    }
    return files;
}

bool ParseEngineWork(const std::string& line, TEngineWork& work)
{
    const std::string mark = "Close Issue engine: ";
    const std::size_t at = line.find(mark);
    if (at == std::string::npos) return false;
    // Cleared only once the mark is found, so another line leaves the caller's work as it was.
    work = {};
    std::istringstream parts(line.substr(at + mark.size()));
    std::string word;
    // Two words follow each of the three numbers and are dropped.
    parts >> work.reads >> word >> word >> work.writes >> word >> word >> work.marks >> word >> word;
    // "; TBL_ADDRESS 0 inserted 20000 updated 0 deleted 0 collected" per table.
    for (std::string table; parts >> table;) {
        // The semicolon may stand alone or at the front of the table's name; one at the end of a
        // word goes with that word.
        if (table == ";") continue;
        if (table.front() == ';') table.erase(0, 1);
        std::array<long long, 4> counts {};
        for (long long& count : counts) parts >> count >> word;
        work.tables[table] = counts;
    }
    return true;
}

TEngineWork EngineDifference(const TEngineWork& later, const TEngineWork& earlier)
{
    TEngineWork work;
    work.reads = later.reads - earlier.reads;
    work.writes = later.writes - earlier.writes;
    work.marks = later.marks - earlier.marks;
    for (const auto& [table, counts] : later.tables) {
        const auto before = earlier.tables.find(table);
        std::array<long long, 4> difference = counts;
        // A table missing from the earlier line counts from zero, so its later counts are the
        // difference.
        if (before != earlier.tables.end())
            for (std::size_t i = 0; i < 4; ++i) difference[i] -= before->second[i];
        // Tables without a change between the two lines are left out, which keeps them out of
        // TableChanges too.
        if (difference != std::array<long long, 4> {}) work.tables[table] = difference;
    }
    return work;
}

long long RowsChanged(const TEngineWork& work)
{
    long long rows = 0;
    // The fourth count, collected, is left out: {1200, 20000, 0, 12} adds 21200.
    for (const auto& [table, counts] : work.tables) rows += counts[0] + counts[1] + counts[2];
    return rows;
}

std::string TableChanges(const TEngineWork& work)
{
    std::vector<std::pair<long long, std::string>> tables;
    for (const auto& [table, counts] : work.tables) {
        std::string text = table;
        const char* letters = "iudc";  // inserted, updated, deleted, collected
        for (std::size_t i = 0; i < 4; ++i)
            if (counts[i] != 0) text += " " + std::to_string(counts[i]) + letters[i];
        // The sort key includes the collected rows, unlike RowsChanged, so a table with nothing
        // but collected rows still gets its place by size.
        tables.emplace_back(counts[0] + counts[1] + counts[2] + counts[3], text);
    }
    std::sort(tables.begin(), tables.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string text;
    for (const auto& [rows, table] : tables) text += (text.empty() ? "" : ", ") + table;
    return text;
}
