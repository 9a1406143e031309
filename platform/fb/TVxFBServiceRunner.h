// TVxFBServiceRunner: a backup or restore of a local database file through
// the services manager of the Firebird engine inside this program, with its
// verbose output read line by line. The engine that already holds an open
// list makes the backup itself, so a list can be backed up while it is open
// (a second program's engine could not open the file at the same time).
//
// The backup of a database on a server ("host/port:path") is made by that
// server's services manager and received over the service's connection
// into the writer (WriteBackup must be set): the server reads its own file
// at its own speed, and no program of this one's runs beside it, so
// nothing outlives this program's end. A received backup has no lines.
//
//   TVxFBServiceRunner service;
//   service.OnLine = [&](const std::string& line) { dialog.AddProgress(line); };
//   service.OnIdle = [&] { pump(); return dialog.IsCancelled(); };
//   auto r = service.Run({TVxBackupJob::Backup, "", "/data/x.zcl", "/tmp/x.fbk", user, pass});
//
// A job with WriteBackup or ReadBackup streams the backup as a pipe: the
// engine writes a backup into a named pipe that a worker thread empties
// into the writer, and reads a restore from the service's standard input,
// which a worker thread fills from the reader ahead of the engine. So the
// packing runs beside the engine instead of after it.
//
// A cancel cannot stop the engine's service: the runner stops reporting
// (and a stream: the engine's next read or write fails), waits for the
// service to end and reports the run as cancelled, so the caller may remove
// what it wrote.
#pragma once

#include "platform/fb/VxBackupJob.h"

class TVxFBServiceRunner {
public:
    TVxBackupLineEvent OnLine;
    TVxBackupIdleEvent OnIdle;

    // Never raises for the engine's failures: the result tells them.
    TVxBackupRunResult Run(const TVxBackupJob& job);
};
