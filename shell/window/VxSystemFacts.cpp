// Machine facts read from the system: statvfs on the home folder's drive,
// sysconf for memory, uname for the version.
#include "shell/window/VxSystemFacts.h"

#include <charconv>
#include <cstdlib>
#include <fstream>

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Asks the system for disk, memory and version facts on each call and caches nothing. The two disk
// figures share one statvfs query on HOME, or on the root when HOME is unset, and the two memory
// figures share one page calculation. A failed query gives 0 bytes or a shorter text rather than
// an error.
struct statvfs HomeDrive()
{
    struct statvfs info {};
    const char* home = std::getenv("HOME");
    if (::statvfs(home ? home : "/", &info) != 0) info = {};
    return info;
}

std::uint64_t Pages(int which)
{
    // sysconf reports failure as -1, which has to be caught before the cast would turn it into a
    // huge unsigned number.
    long pages = ::sysconf(which);
    long size = ::sysconf(_SC_PAGE_SIZE);
    return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

}  // namespace

std::string FormatByteSize(std::uint64_t bytes)
{
    double value = static_cast<double>(bytes);
    const char* unit = " bytes";
    // Tested from the largest unit down: 1610612736 becomes 1.5 GB, while 10239 stays 10239 bytes.
    if (value >= 1073741824.0) {
        unit = " GB";
        value /= 1073741824.0;
    } else if (value >= 1048576.0) {
        unit = " MB";
        value /= 1048576.0;
    } else if (value >= 10240.0) {
        unit = " KB";
        value /= 1024.0;
    }
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    std::string number(text, result.ptr);
    // This cuts and does not round: 1234567 bytes are 1.17737... MB and print as 1.177 MB.
    return number.substr(0, 5) + unit;
}

std::uint64_t DiskFreeBytes()
{
    auto info = HomeDrive();
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::uint64_t DiskSizeBytes()
{
    auto info = HomeDrive();
    return static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
}

std::uint64_t AvailableMemoryBytes()
{
    return Pages(_SC_AVPHYS_PAGES);
}

std::uint64_t TotalMemoryBytes()
{
    return Pages(_SC_PHYS_PAGES);
}

std::string SystemVersionText()
{
    struct utsname name {};
    if (::uname(&name) != 0) return "Linux";
    return std::string(name.sysname) + " " + name.release;
}

std::string OperatingSystemText(const std::string& releaseFile)
{
    std::ifstream in(releaseFile);
    std::string line, name;
    // The last matching line wins; a missing file yields no lines, which leaves the kernel text
    // alone.
    while (std::getline(in, line))
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            name = line.substr(12);
            if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'')) name = name.substr(1, name.size() - 2);
        }
    if (name.empty()) return SystemVersionText();
    return name + " (" + SystemVersionText() + ")";
}
