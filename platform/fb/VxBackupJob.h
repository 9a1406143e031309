// One backup or restore of a Firebird database, as both backup roads take
// it: a services manager (TVxFBServiceRunner: the engine inside this
// program for a local file, which may back up a list this program has open;
// a server's for its database's backup) and gbak for a restore onto a
// server (TVxGbakRunner).
//
// A runner hands the verbose output line by line to OnLine and calls OnIdle
// while it waits; OnIdle answering true cancels the run.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>

// The backup's bytes streamed instead of a file (the services road only):
// a backup hands them to the writer as the engine makes them, a restore
// takes them from the reader (0 at the end). Both run on a worker thread
// of the runner, beside the engine, as the two ends of a pipe.
using TVxBackupWriteEvent = std::function<void(const char* data, std::size_t size)>;
using TVxBackupReadEvent = std::function<std::size_t(char* data, std::size_t size)>;

struct TVxBackupJob {
    enum TOperation { Backup, Restore };
    TOperation Operation = Backup;
    std::string Tool;         // gbak only: the program (TVxGbakRunner::LocateTool)
    std::string Database;     // "path" or "host:path"
    std::string BackupFile;   // the uncompressed backup written or read
    std::string UserName;
    std::string Password;
    int PageBuffers = 0;      // restore: page buffers of the new database (0: default)
    std::string WorkingDir;   // gbak only; empty: the caller's
    TVxBackupWriteEvent WriteBackup;  // backup: set to stream instead of BackupFile
    TVxBackupReadEvent ReadBackup;    // restore: set to stream instead of BackupFile
    std::string PipeFolder;   // where a backup's pipe is made; empty: TMPDIR or /tmp
    bool HoldEndSignals = false;  // gbak only: no end signal stops it (a list put back)
};

struct TVxBackupRunResult {
    bool Started = false;     // the run began at all
    bool Cancelled = false;   // OnIdle asked to stop
    bool Succeeded = false;   // ended by itself without an error
    int ExitCode = -1;        // gbak's exit code
    std::string Error;        // why it could not start, or the engine's message
    std::exception_ptr StreamError;  // what the writer or reader raised
};

using TVxBackupLineEvent = std::function<void(const std::string& line)>;
using TVxBackupIdleEvent = std::function<bool()>;
