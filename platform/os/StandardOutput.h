// A tool's standard output, checked to its end as every output file is
// (StagedOutput.h): each write, the flush and the close. Once
// CheckStandardOutput has run, printf, puts and std::cout write through the
// check; a write that fails (a full disk, the file size limit, /dev/full,
// a pipe whose reader left) keeps its reason, later writes are dropped,
// and FinishStandardOutput fails the run: status 2 and "Unable to write
// the standard output: <reason>" on standard error, whatever the run
// printed before.
#pragma once

#include <cstdio>

namespace vxos {

// The very first thing in main(), before anything opens a descriptor: a
// standard descriptor (input, output, error) the run was started without
// is opened on /dev/null, so no file the run opens (a list, the signal
// watcher's descriptor, an output) takes its number and gets what is
// written there for the standard output or error.
void OpenStandardDescriptors();

// First thing in main() after it: standard output is written through the check. A
// failed write says why instead of ending the run (FailWritesWithoutSignals).
void CheckStandardOutput();

// For a tool whose libraries print their own notes on standard output:
// from here on the checked standard output is the stream returned alone,
// and whatever else is written to standard output (printf, std::cout, a
// library's notes) goes to standard error. The same stream every call. An
// output named /dev/stdout still goes to the standard output
// (OutputGate.h: StandardOutputDescriptor).
std::FILE* StandardOutputAside();

// Last thing in main(): flushes and closes the checked standard output;
// `status`, or 2 when a write to it failed (the reason on standard error).
int FinishStandardOutput(int status);

}  // namespace vxos
