// TVxGbakRunner: runs Firebird's backup tool gbak for one backup or restore
// and hands its verbose output to the caller line by line.
//
// The tool is started directly from an argument vector (no shell), so no
// database or file name can change what runs. The login reaches gbak
// through its environment (ISC_USER, ISC_PASSWORD), never on its command
// line, where other users could read it. A name without a host runs the
// tool on the embedded engine; "host:path" has it talk to that server.
//
// Typical use:
//   TVxGbakRunner gbak;
//   gbak.OnLine = [&](const std::string& line) { dialog.AddProgress(line); };
//   gbak.OnIdle = [&] { pump(); return dialog.IsCancelled(); };
//   auto r = gbak.Run({TVxGbakJob::Backup, tool, "/data/x.zcl", "/tmp/x.fbk", user, pass});
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TVxGbakJob {
    enum TOperation { Backup, Restore };
    TOperation Operation = Backup;
    std::string Tool;         // the gbak program (LocateTool)
    std::string Database;     // "path" or "host:path"
    std::string BackupFile;   // the uncompressed backup gbak writes or reads
    std::string UserName;
    std::string Password;
    int PageBuffers = 0;      // restore: page buffers of the new database (0: default)
    std::string WorkingDir;   // empty: the caller's
};

struct TVxGbakResult {
    bool Started = false;     // the tool ran at all
    bool Cancelled = false;   // OnIdle asked to stop; the tool was ended
    bool Succeeded = false;   // ended by itself with exit code 0
    int ExitCode = -1;
    std::string StartError;   // why the tool could not start
};

class TVxGbakRunner {
public:
    // "<programFolder>/devdll/gbak" when that file exists, else the first
    // "gbak" along PATH; empty when there is none.
    static std::string LocateTool(const std::string& programFolder);

    // The argument vector of a job (without the program itself); shows what
    // runs, and that no secret is in it.
    static std::vector<std::string> Arguments(const TVxGbakJob& job);

    // Each output line, trimmed of blanks, in the order gbak wrote it.
    std::function<void(const std::string& line)> OnLine;
    // Called while waiting for output (about every 50 ms and after every
    // line); answering true ends the tool and the run counts as cancelled.
    std::function<bool()> OnIdle;

    // Runs the job to its end (or cancel). Never raises for the tool's own
    // failures: the result and the output lines tell them.
    TVxGbakResult Run(const TVxGbakJob& job);
};
