// Unique file creation, non-replacing rename, locks and held notes.
#include "platform/os/Files.h"

#include "platform/os/Descriptors.h"
#include "platform/os/SharedFolders.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vxos {

std::string CreateUniqueFile(const std::string& dir, const std::string& prefix, const std::string& suffix)
{
    std::string pattern = dir + "/" + prefix + "XXXXXX" + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return {};
    close(fd);
    return std::string(buffer.data());
}

bool CanWriteFolder(const std::string& folder)
{
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::size_t LongestFileName(const std::string& folder)
{
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace flag: a hard link fails when the
    // target exists; then the old name goes.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

int HoldNote(const std::string& path, const std::string& text)
{
    // Beside a list in a folder others write: only a regular file of this
    // user, never another's link or pipe of that name.
    const int fd = OpenRegularFile(path, O_RDWR | O_CREAT, TFileOwner::ThisUser);
    if (fd < 0)
        return -1;
    // The note is written only under the lock: a reader that finds it
    // locked finds it whole once the holder has written it.
    bool held = flock(fd, LOCK_EX | LOCK_NB) == 0 && ftruncate(fd, 0) == 0;
    for (std::size_t done = 0; held && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        held = n > 0;
        done += held ? static_cast<std::size_t>(n) : 0;
    }
    if (!held) {
        close(fd);
        return -1;
    }
    fchmod(fd, 0644);
    // A forked copy of this process (a plug-in's os.fork) holds no list.
    HoldForThisProcess(fd);
    return fd;
}

void ReleaseNote(int fd, const std::string& path)
{
    if (fd < 0)
        return;
    // Removed while still held: no reader finds it free with a live text.
    unlink(path.c_str());
    close(fd);
}

std::optional<std::string> HeldNoteText(const std::string& path)
{
    const int fd = OpenRegularFile(path, O_RDONLY, TFileOwner::Anyone);
    if (fd < 0)
        return std::nullopt;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        // Nobody holds it: a leftover.
        close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

}  // namespace vxos
