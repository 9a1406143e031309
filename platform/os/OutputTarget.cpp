// What an output's name leads to (see OutputTarget.h).
#include "platform/os/OutputTarget.h"

#include "base/VxException.h"
#include "platform/os/Links.h"
#include "platform/os/OutputGate.h"
#include "platform/os/SharedFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace vxos {

namespace {

[[noreturn]] void Refuse(const std::string& name, const std::string& reason)
{
    throw EVxException("Unable to write " + name + ": " + reason);
}

// The descriptor of this process that `path` names as a file of its
// descriptor folder (/proc/self/fd/N, /dev/fd/N, /proc/thread-self/fd/N);
// -1 when it names none.
int DescriptorNamed(const std::string& path)
{
    std::error_code ec;
    const fs::path name = fs::absolute(path, ec);
    const std::string number = name.filename().string();
    if (ec || number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const fs::path folder = fs::canonical(name.parent_path(), ec);
    if (ec || folder.filename() != "fd")
        return -1;
    const fs::path owner = folder.parent_path();
    const std::string self = std::to_string(::getpid());
    const bool ours = owner == fs::path("/proc") / self ||
                      (owner.parent_path().filename() == "task" && owner.parent_path().parent_path() == fs::path("/proc") / self);
    return ours ? std::stoi(number) : -1;
}

// Follows `path` link by link to the file the links name, which need not
// exist yet (a link left dangling names the file to make), or to the first
// name on the way that is a descriptor of this process (`fd`). Refuses a
// loop, and another user's link in a folder every user writes.
void FollowLinks(const std::string& name, std::string& path, int& fd)
{
    for (int hops = 0;; ++hops) {
        fd = DescriptorNamed(path);
        if (fd >= 0 || !IsSymlink(path))
            return;
        if (const std::string why = WhyLinkNotFollowed(path); !why.empty())
            Refuse(name, why);
        const std::string next = LinkTarget(path);
        if (next.empty() || hops == 40)
            Refuse(name, std::strerror(ELOOP));
        path = next;
    }
}

// Whether `file` is the standard error's file.
bool IsStandardError(const struct stat& file)
{
    struct stat error {};
    return ::fstat(STDERR_FILENO, &error) == 0 && S_ISREG(error.st_mode) && error.st_dev == file.st_dev &&
           error.st_ino == file.st_ino;
}

// The descriptor `fd` that `name` reaches, as an output's target: 1 is the
// standard output wherever it was set aside; 2 is never one.
TOutputTarget DescriptorTarget(const std::string& name, int fd)
{
    if (fd == STDERR_FILENO)
        Refuse(name, "it is the standard error.");
    if (fd == STDOUT_FILENO)
        fd = StandardOutputDescriptor();
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        Refuse(name, std::strerror(EBADF));
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        if (const std::string why = WhyNoOutputReplaces("/proc/self/fd/" + std::to_string(fd)); !why.empty())
            Refuse(name, why);
    }
    return {TOutputTarget::Descriptor, name, fd};
}

}  // namespace

bool IsFirebirdHeader(const unsigned char* header, std::size_t size)
{
    // The header page: its page type (1), after the part every page has
    // (16 bytes) the page size and the on-disk structure's version, which
    // carries the Firebird flag.
    constexpr unsigned char kHeaderPage = 1;
    constexpr unsigned kFirebirdFlag = 0x8000;
    if (size < 20 || header[0] != kHeaderPage)
        return false;
    const unsigned pageSize = header[16] | header[17] << 8;
    const unsigned version = header[18] | header[19] << 8;
    const unsigned major = version & ~kFirebirdFlag;
    return pageSize >= 1024 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0 && (version & kFirebirdFlag) &&
           major >= 8 && major <= 32;
}

std::string WhyNoOutputReplaces(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? "" : std::string("it cannot be read to tell whether it is a list (") + std::strerror(errno) + ").";
    unsigned char header[32] = {};
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (got > 0 && IsFirebirdHeader(header, static_cast<std::size_t>(got)))
        return "it is a list (a Firebird database), which no output replaces.";
    return "";
}

TOutputTarget FindOutputTarget(const std::string& name)
{
    std::string file = name;
    int fd = -1;
    FollowLinks(name, file, fd);
    if (fd >= 0)
        return DescriptorTarget(name, fd);
    // A pipe, a terminal or a device (however its links name it: a link of
    // another process's descriptor folder names no path) is opened by name;
    // not another user's in a folder every user writes.
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        if (const std::string why = WhyNodeNotOpened(file); !why.empty())
            Refuse(name, why);
        return {TOutputTarget::Node, name};
    }
    if (::stat(file.c_str(), &status) != 0)
        return {TOutputTarget::File, file};
    if (S_ISDIR(status.st_mode))
        Refuse(name, "it is a folder.");
    if (IsStandardError(status))
        Refuse(name, "it is the standard error.");
    if (const std::string why = WhyNoOutputReplaces(file); !why.empty())
        Refuse(name, why);
    return {TOutputTarget::File, file};
}

}  // namespace vxos
