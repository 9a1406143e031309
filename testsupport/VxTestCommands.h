// What tests that run the program's tools need: a file's whole text and a
// shell command's exit status.
#pragma once

#include <string>

// The whole text of a file; empty when it cannot be read.
std::string VxReadText(const std::string& file);

// Runs a command through the shell; its exit status, or -1 when it did not
// exit normally (a crash, a signal).
int VxRunCommand(const std::string& command);
