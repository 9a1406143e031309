// Small questions to the operating system: error texts, a debugger watching
// the process, this machine's name, host-name resolution.
#pragma once

#include <string>

namespace vxos {

// The system's message for an errno value.
std::string ErrorText(int error);

// True when another process traces this one (TracerPid in /proc/self/status).
bool IsTraced();

// This machine's host name; empty when the system gives none.
std::string HostName();

// The first IPv4 address of `host` in dotted form; empty when it does not resolve.
std::string FirstIPv4Of(const std::string& host);

}  // namespace vxos
