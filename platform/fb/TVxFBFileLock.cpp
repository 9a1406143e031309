// A local database file held against every engine (see TVxFBFileLock.h).
#include "platform/fb/TVxFBFileLock.h"

#include "base/VxException.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TVxFBFileLock::TVxFBFileLock(const std::string& path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        if (errno == ENOENT) return;
        throw EVxException("Unable to open " + path + ": " + std::strerror(errno));
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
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
