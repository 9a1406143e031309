// VxOsUtil: questions to the operating system: the program folder, running
// copies of a program, a debugger, the database client library, error texts,
// GUID texts and host-name resolution. Answers are empty texts, 0 or false
// instead of exceptions.
#pragma once

#include <string>

// The folder of the running program file, without a trailing "/".
std::string GetProgramDir();

// How many running processes have the program file name `name` (compared in
// lower case); 0 when the process list cannot be read.
int CountProcesses(const std::string& name);
// How many running processes run the program file `programFile` itself (a
// program of the same name elsewhere is another installation); only
// processes whose program can be read count.
int CountProgramCopies(const std::string& programFile);

bool IsDebuggerAttached();

// The file name of the Firebird client library to load.
std::string GetFBClientLibName();

// The system's message for the calling thread's last error (errno), at most
// 512 characters.
std::string LastErrorText();

// A new random GUID in braces, upper case:
// "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}"; empty when none can be made.
std::string NewGuidString();

// The first IPv4 address of `host` as "a.b.c.d"; the host text itself when
// it does not resolve.
std::string HostToIPv4(const std::string& host);
