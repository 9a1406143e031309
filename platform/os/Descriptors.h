// What this process holds open stays its own. The database engine opens its
// files and connections without marking them close-on-exec: a program that
// inherited them would keep a list's file and the engine's lock files locked
// after this program ends, or a server connection attached. Whatever road
// starts a program (a library's own fork and exec, glibc's system or popen,
// a plug-in's os.system or subprocess), it gets none of them once they are
// marked here; a copy of this process made by fork that starts no program
// (a plug-in's os.fork) gives up at once what this process holds for itself.
// The program's own starts go through Spawn (Processes.h), which closes
// every descriptor past the standard three in the started program anyway.
//
//   vxos::HoldWhatItOpens([&] { attach(); });   // the database, its locks
//   query();
//   vxos::KeepDescriptorsFromStartedPrograms();  // a sort file it made
#pragma once

#include <functional>

namespace vxos {

// Marks every descriptor past the standard three close-on-exec, whoever
// opened it: one system call. Made after every call into the database
// engine and whenever Python is about to start a program.
void KeepDescriptorsFromStartedPrograms();

// Runs `opening` and holds what it opened for this process alone: marked
// close-on-exec, and in a copy of this process made by fork pointed at
// /dev/null before the copy runs on, so the lock or the connection it stands
// for ends with this process.
void HoldWhatItOpens(const std::function<void()>& opening);
// The same for a descriptor this process has opened.
void HoldForThisProcess(int fd);

}  // namespace vxos
