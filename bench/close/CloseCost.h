// What a close costs beside its seconds: the bytes its process wrote
// (/proc/<pid>/io write_bytes, its children waited for included), sampled
// as the close logs each step, and the engine's work the close logs after
// each step's line ("Close Issue engine: ..." from MON$IO_STATS and
// MON$TABLE_STATS): page reads, writes and marks and each table's rows
// inserted, updated, deleted and collected.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

// The bytes a process has caused to be written to storage so far; -1 when
// it cannot be read.
long long ProcessWriteBytes(pid_t pid);

// A run of the program watched while it runs.
struct TWatchedRun {
    double seconds = 0;
    long kib = 0;              // peak resident memory
    double cpuSeconds = 0;     // user and system time of the process
    long long diskWritten = -1;  // bytes the disk of the work folder took meanwhile, from every writer
    long long written = -1;    // bytes written by the process, read as it ended
    bool exitedNormally = false;
    // The step lines of the log ("Doing Addresses") as they appeared, with
    // the bytes the process had written then and the seconds since it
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
// ("Close Issue step: <step>"), sampling the process's written bytes at
// each; the written bytes are read once more just before the process ends.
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

// The bytes this process and the children it waited for have written so far.
long long OwnWriteBytes();
