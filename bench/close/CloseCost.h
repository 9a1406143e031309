// What a close costs beside its seconds: the bytes its process asked to
// write (/proc/<pid>/io wchar: every write, pwrite and writev to a file, a
// pipe or a device, its children waited for included), sampled as the close
// logs each step; the same bytes file by file from a run traced by strace;
// and the engine's work the close logs after each step's line ("Close Issue
// engine: ..." from MON$IO_STATS and MON$TABLE_STATS): page reads, writes
// and marks and each table's rows inserted, updated, deleted and collected.
//
// The kernel's write_bytes of the same process is no measure of it: a
// synchronous page write into cached pages counts the whole folio it lands
// in, several times what was asked.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

// The bytes a process has asked to write so far (wchar); -1 when it cannot
// be read.
long long ProcessAskedBytes(pid_t pid);

// A run of the program watched while it runs.
struct TWatchedRun {
    double seconds = 0;
    long kib = 0;              // peak resident memory
    double cpuSeconds = 0;     // user and system time of the process
    long long diskWritten = -1;  // bytes the disk of the work folder took meanwhile, from every writer
    long long asked = -1;      // bytes the process asked to write, read as it ended
    bool exitedNormally = false;
    // The step lines of the log ("Doing Addresses") as they appeared, with
    // the bytes the process had asked to write then and the seconds since it
    // started; in the order they appeared.
    struct TStepSample {
        std::string step;
        long long bytes = -1;
        double seconds = 0;
    };
    std::vector<TStepSample> stepBytes;
};

// Runs `argv` (argv[0] the program's path) with its output to /dev/null and
// watches the .log files under `logFolder` for the close's step lines
// ("Close Issue step: <step>"), sampling the bytes the process asked to
// write at each; they are read once more just before the process ends.
TWatchedRun RunWatched(const std::vector<std::string>& argv, const std::string& logFolder);

// The engine's work so far, as one "Close Issue engine:" line gives it.
struct TEngineWork {
    long long reads = 0, writes = 0, marks = 0;
    // Per table: inserted, updated, deleted, collected.
    std::map<std::string, std::array<long long, 4>> tables;
};

// The work of a "Close Issue engine:" log line; false for another line.
bool ParseEngineWork(const std::string& line, TEngineWork& work);

// The work between two lines: later minus earlier.
TEngineWork EngineDifference(const TEngineWork& later, const TEngineWork& earlier);

// Rows inserted, updated and deleted over every table.
long long RowsChanged(const TEngineWork& work);

// Each table's changes, the most rows first: "TBL_ADDRESS 20000u 12c, TBL_PAYMENT 1200i".
std::string TableChanges(const TEngineWork& work);

// The bytes the block device holding `path` has written since it started
// (its own count, /sys/dev/block/<device>/stat); -1 when it cannot be read.
long long DiskWrittenBytes(const std::string& path);

// The bytes this process and the children it waited for have asked to write so far.
long long OwnAskedBytes();

// What a traced run asked to write to one file (a pipe, a device): bytes
// and calls that wrote something.
struct TFileWrites {
    long long bytes = 0;
    long long calls = 0;
    std::map<long long, long long> callsOfSize;  // bytes a call wrote -> calls
};
// Per file, as strace names the descriptor ("/lists/Weekly.zcl", "pipe:[4711]").
using TWritesByFile = std::map<std::string, TFileWrites>;

// `argv` run under strace, which writes every write call of it, its threads
// and its children, each with its file, to `traceFile`; empty when there is
// no strace (VX_STRACE names it at the build).
std::vector<std::string> TracedCommand(const std::vector<std::string>& argv, const std::string& traceFile);

// The writes of a trace TracedCommand made, added up per file.
TWritesByFile ParseWriteTrace(const std::string& traceFile);
