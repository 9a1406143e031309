// A run's own files beside its list, never written onto one (see
// SideFiles.h).
#include "platform/os/SideFiles.h"

#include "base/VxException.h"
#include "platform/os/OutputTarget.h"
#include "platform/os/SharedFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vxos {

namespace {

[[noreturn]] void Refuse(const std::string& file, const std::string& reason)
{
    throw EVxException("Unable to write " + file + ": " + reason);
}

// Why the open file `fd` may not be written or removed as a side file.
std::string WhyNotThisFile(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::strerror(errno);
    if (!S_ISREG(status.st_mode))
        return "it is no regular file.";
    unsigned char header[32] = {};
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    if (got > 0 && IsFirebirdHeader(header, static_cast<std::size_t>(got)))
        return "it is a list (a Firebird database), which no log or mark of a run is written onto.";
    return "";
}

// The file opened for reading and writing (made when missing), once it
// proved to be no list; read and write through one descriptor, so what was
// checked is what is written.
int OpenChecked(const std::string& file, int flags)
{
    // Beside a list in a folder others write: never through their link, nor into their file.
    if (const std::string why = WhyLinkNotFollowed(file); !why.empty())
        Refuse(file, why);
    // Non-blocking: a pipe or a device by that name is refused, not waited on.
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | NoFollowWhereShared(file) | flags, 0666);
    if (fd < 0)
        Refuse(file, std::strerror(errno));
    std::string why = WhyNotThisFile(fd);
    if (why.empty())
        why = WhyNotWrittenThere(fd, file);
    if (!why.empty()) {
        ::close(fd);
        Refuse(file, why);
    }
    return fd;
}

void WriteAll(const std::string& file, int fd, std::string_view text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            Refuse(file, std::strerror(error));
        }
        done += static_cast<std::size_t>(n);
    }
}

void CloseChecked(const std::string& file, int fd)
{
    if (::close(fd) != 0)
        Refuse(file, std::strerror(errno));
}

}  // namespace

std::string WhyNoSideFile(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? "" : std::string("it cannot be read to tell whether it is a list (") + std::strerror(errno) + ").";
    const std::string why = WhyNotThisFile(fd);
    ::close(fd);
    return why;
}

void AppendToSideFile(const std::string& file, std::string_view text)
{
    const int fd = OpenChecked(file, O_APPEND);
    struct stat status {};
    char last = '\n';
    if (::fstat(fd, &status) == 0 && status.st_size > 0 && ::pread(fd, &last, 1, status.st_size - 1) != 1)
        last = '\n';
    if (last != '\n' && last != '\r')
        WriteAll(file, fd, "\n");
    WriteAll(file, fd, text);
    CloseChecked(file, fd);
}

void WriteSideFile(const std::string& file, std::string_view text)
{
    // Emptied only once it proved to be no list.
    const int fd = OpenChecked(file, 0);
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        Refuse(file, std::strerror(error));
    }
    WriteAll(file, fd, text);
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        Refuse(file, std::strerror(error));
    }
    CloseChecked(file, fd);
}

std::string RemoveSideFile(const std::string& file)
{
    struct stat named {};
    if (::lstat(file.c_str(), &named) != 0)
        return errno == ENOENT ? "" : std::strerror(errno);
    if (!S_ISLNK(named.st_mode)) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0)
            return std::strerror(errno);
        std::string why = WhyNotThisFile(fd);
        struct stat opened {};
        // The file checked must be the one the name still gives.
        if (why.empty() && (::fstat(fd, &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino))
            why = "it changed while it was checked.";
        ::close(fd);
        if (!why.empty())
            return why;
    }
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        return std::strerror(errno);
    return "";
}

}  // namespace vxos
