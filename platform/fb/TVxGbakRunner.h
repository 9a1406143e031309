// TVxGbakRunner: runs Firebird's backup tool gbak for one restore onto a
// server and hands its verbose output to the caller line by line.
//
// The tool is started directly from an argument vector (no shell), so no
// database or file name can change what runs. The login reaches gbak
// through its environment (ISC_USER, ISC_PASSWORD), never on its command
// line, where other users could read it. The restore road onto a server
// ("host:path"), run only by TPdmBackup's restore onto a server, which
// proves the backup whole first and puts the list back when gbak fails;
// backups and local restores go through TVxFBServiceRunner.
//
// Typical use:
//   TVxGbakRunner gbak;
//   gbak.OnLine = [&](const std::string& line) { dialog.AddProgress(line); };
//   gbak.OnIdle = [&] { pump(); return dialog.IsCancelled(); };
//   auto r = gbak.Run({TVxBackupJob::Restore, tool, "srv:/data/x.zcl", "/tmp/x.fbk", user, pass});
#pragma once

#include "platform/fb/VxBackupJob.h"

#include <string>
#include <vector>

class TVxGbakRunner {
public:
    // "<programFolder>/devdll/gbak" when that file exists, else the first
    // "gbak" along PATH; empty when there is none.
    static std::string LocateTool(const std::string& programFolder);

    // The argument vector of a restore (without the program itself); shows
    // what runs, and that no secret is in it.
    static std::vector<std::string> Arguments(const TVxBackupJob& job);

    // Each output line, trimmed of blanks, in the order gbak wrote it.
    TVxBackupLineEvent OnLine;
    // Called while waiting for output (about every 50 ms and after every
    // line); answering true ends the tool and the run counts as cancelled.
    TVxBackupIdleEvent OnIdle;

    // Runs the restore to its end (or cancel). Never raises for the tool's
    // own failures: the result and the output lines tell them. A backup job
    // starts nothing: it fails (backups go through TVxFBServiceRunner).
    TVxBackupRunResult Run(const TVxBackupJob& job);
};
