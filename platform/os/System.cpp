// Error texts, tracer test and IPv4 resolution.
#include "platform/os/System.h"

#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vxos {

std::string ErrorText(int error)
{
    // The buffer belongs to the call, so threads do not share it; the text is copied into the
    // returned string before it goes.
    char buffer[512];
    // GNU strerror_r may return a static text instead of filling the buffer.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string();
}

bool IsTraced()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number starts after the 10 characters of the label, and strtol skips the tab:
        // "TracerPid:\t0" gives false, "TracerPid:\t412" true.
        if (line.rfind("TracerPid:", 0) == 0)
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    // Also reached when the status file cannot be opened.
    return false;
}

std::string HostName()
{
    char name[256] = {};
    // The last byte stays zero, so a name cut to fit still ends.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string FirstIPv4Of(const std::string& host)
{
    addrinfo hints {};
    // IPv4 results alone make the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The address is in network byte order, so b[0] is the first number on any processor.
    const auto* b = reinterpret_cast<const unsigned char*>(&address->sin_addr.s_addr);
    const std::string text = std::to_string(b[0]) + "." + std::to_string(b[1]) + "." +
                             std::to_string(b[2]) + "." + std::to_string(b[3]);
    freeaddrinfo(found);
    return text;
}

}  // namespace vxos
