// Symbolic link questions over lstat/readlink.
#include "platform/os/Links.h"

#include "platform/os/SharedFolders.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace vxos {

bool IsSymlink(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsSymlinkToDirectory(const std::string& path)
{
    struct stat st {};
    // stat follows the link, so one whose target is missing gives false.
    return IsSymlink(path) && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadLinkText(const std::string& path, std::string& target)
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    // readlink cuts a long text without an error, so a full buffer counts as a failure.
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer)
        return false;
    target.assign(buffer, static_cast<size_t>(n));
    return true;
}

std::string LinkTarget(const std::string& path)
{
    std::string text;
    if (!WhyLinkNotFollowed(path).empty() || !ReadLinkText(path, text))
        return {};
    if (text.empty() || text.front() == '/')
        return text;
    std::string link = path;
    while (link.size() > 1 && link.back() == '/')
        link.pop_back();
    const size_t slash = link.rfind('/');
    // The link "/a/b" with the text "../c" gives "/a/../c", dots kept. A bare link name has no
    // folder to add, so its text stays relative to the current folder.
    return slash == std::string::npos ? text : link.substr(0, slash + 1) + text;
}

}  // namespace vxos
