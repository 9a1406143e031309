// A local database file held against every engine (see TVxFBFileLock.h).
#include "platform/fb/TVxFBFileLock.h"

#include "base/VxException.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Opens the file read-only and takes an exclusive, non-blocking flock on the descriptor, then
// keeps that descriptor open until the destructor closes it and so ends the lock. A missing file
// leaves the descriptor at -1. StillNamed reads that as nothing held.
TVxFBFileLock::TVxFBFileLock(const std::string& path) : path_(path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        if (errno == ENOENT) return;
        throw EVxException("Unable to open " + path + ": " + std::strerror(errno));
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    // Saved at once, because close may change errno.
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    if (error == EWOULDBLOCK)
        throw EVxException("The list " + path + " is open in a program (this one or another), so it was not replaced. "
                           "Close it there and try again.");
    throw EVxException("Unable to lock " + path + ": " + std::strerror(error));
}

TVxFBFileLock::~TVxFBFileLock()
{
    if (fd_ >= 0) ::close(fd_);
}

bool TVxFBFileLock::StillNamed() const
{
    struct stat named {};
    if (::lstat(path_.c_str(), &named) != 0)
        return fd_ < 0 && errno == ENOENT;
    struct stat held {};
    // Device and inode together identify a file, so another file renamed onto the path does not
    // match.
    return fd_ >= 0 && ::fstat(fd_, &held) == 0 && S_ISREG(named.st_mode) && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}
