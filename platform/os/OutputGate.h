// End signals against outputs put in place. Every file the system makes
// for a user is renamed over its target through PutInPlace: an end signal
// (SIGTERM, SIGINT, SIGHUP) noted before refuses it, one that comes while
// it is put in place waits until it is (a few renames). A job handed whole
// to a queue goes through HandOver: refused after an end signal as well,
// but sent outside the gate, as the spooler may take its time: a signal
// that comes meanwhile cuts the send short at once. So a run ended by a
// signal leaves each of its outputs either the old one or the new one,
// whole, and its exit status says which: 128 + n for the old, the run's own
// status for the new (a job cut short after all of it went says that it
// may print).
//
// One gate per process: the print library, loaded with its own copy of
// this code, finds the executable's gate by name (vxProcessOutputGate,
// which every executable linking this folder exports), so the library's
// outputs wait for the same signals as the program's.
#pragma once

#include <functional>
#include <string>

namespace vxos {

// Runs `putInPlace` while no end signal can be noted; raises EVxException
// ("<what> was not put in place: the run was ended by signal 15.") without
// running it when one was noted before.
void PutInPlace(const std::string& what, const std::function<void()>& putInPlace);

// Hands a job over to a peer that cannot take it back once it has it
// whole (a print queue): runs `send` outside the gate, so end signals stay
// answered while it runs; one that comes meanwhile calls `stop` (on the
// signal's thread: it must only cut the connection) and `send` then
// returns or raises at once. Raises EVxException ("<what> was not sent:
// the run was ended by signal 15.") without running `send` when an end
// signal was noted before. Counts as an output put in place once `send`
// has returned.
void HandOver(const std::string& what, const std::function<void()>& send, const std::function<void()>& stop);

// Notes an end signal: every later PutInPlace and HandOver is refused, and
// a hand-over under way is stopped. The program's signal watcher calls it
// before it ends the session.
void NoteEndSignal(int signal);
// The end signal noted; 0 when none was.
int NotedEndSignal();

// Calls `stop` on the first end signal (on the signal's thread: it must
// only wake a wait), until the returned number is forgotten; false and no
// number when a signal was noted before.
bool StopOnEndSignal(const std::function<void()>& stop, int& id);
void ForgetStop(int id);

// Staged files of this process: an end signal that ends a tool's run at
// once removes them. `make` runs while no end signal can be noted, so a
// file it makes is known before a signal could miss it. The observer is
// told `folder` before the file is made there, so a kill just after it is
// made still leaves its folder noted.
void MakeStaged(const std::string& folder, const std::function<std::string()>& make);
void ForgetStaged(const std::string& path);
// Removes this process's staged files, for a run that ends at once (a
// second end signal).
void RemoveStagedFiles();
// Told the folder of every staged file made, in this process and its print
// library: the program notes them, so its next start clears what a run
// killed outright left there.
void SetStagedFolderObserver(std::function<void(const std::string& folder)> observer);

// Told the target of every output put in place in its file's place, in
// this process and its print library (a tool that sends the files a job
// wrote on to a queue learns them so).
void SetPlacedOutputObserver(std::function<void(const std::string& target)> observer);
void TellPlaced(const std::string& target);

// The descriptor of the process's standard output: 1, or the one a tool
// set it aside to (StandardOutput.h), while descriptor 1 carries standard
// error. An output named /dev/stdout is written there, in this process and
// its print library.
int StandardOutputDescriptor();
void SetStandardOutputDescriptor(int fd);

// For a command-line tool, first thing in main(), before any thread:
// the end signals are read by a watcher thread, so no library (the
// database engine drops its connections on them) ever sees one. While none
// of the run's outputs is in place, an end signal removes the staged files
// and ends the run at once with 128 + n; once one is, the run goes on to
// its end and the signal refuses its later outputs (ExitStatusOfRun). A
// hand-over under way is stopped, and the run ends as its send fails. A
// second signal ends the run at once, its staged files removed. A failed
// write fails with its reason instead of a signal (FailWritesWithoutSignals).
void EndRunOnEndSignals();

// `status`, or 128 + n when an end signal n was noted and the run did not
// succeed (`status` is not 0): an output refused for the signal fails it.
int ExitStatusOfRun(int status);

}  // namespace vxos
