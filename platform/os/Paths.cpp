// Program folder, XDG folders and private folder creation.
#include "platform/os/Paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vxos {

namespace {

std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? std::string(value) : fallback;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string ProgramDir()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string exe(buffer, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string HomeDir()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0')
        return WithoutTrailingSlash(home);
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return WithoutTrailingSlash(pw->pw_dir);
    return "/tmp";
}

std::string ConfigHome() { return WithoutTrailingSlash(EnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config")); }
std::string DataHome() { return WithoutTrailingSlash(EnvOr("XDG_DATA_HOME", HomeDir() + "/.local/share")); }
std::string CacheHome() { return WithoutTrailingSlash(EnvOr("XDG_CACHE_HOME", HomeDir() + "/.cache")); }
std::string StateHome() { return WithoutTrailingSlash(EnvOr("XDG_STATE_HOME", HomeDir() + "/.local/state")); }
std::string TempDir() { return WithoutTrailingSlash(EnvOr("TMPDIR", "/tmp")); }

bool MakeDirs(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(path.substr(0, slash)))
        return false;
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool EnsurePrivateDir(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(path.substr(0, slash)))
        return false;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // Checked through a descriptor that refuses a link, so the folder that
    // is checked is the one that is closed to others.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool own = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
    // A folder of ours that others may enter (made by an older run or by
    // hand) is made private.
    if (own && (st.st_mode & 077) != 0)
        own = fchmod(fd, 0700) == 0;
    close(fd);
    return own;
}

namespace {

// The first folder of this user, by name, in `base` whose name is
// `prefix` and six more characters; empty when there is none.
std::string FirstOwnFolderIn(const std::string& base, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* folder = opendir(base.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            const std::string name = entry->d_name;
            if (name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0)
                names.push_back(name);
        }
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const int fd = open((base + "/" + name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        const bool own = fd >= 0 && fstat(fd, &st) == 0 && st.st_uid == getuid() &&
                         ((st.st_mode & 077) == 0 || fchmod(fd, 0700) == 0);
        if (fd >= 0)
            close(fd);
        if (own)
            return base + "/" + name;
    }
    return {};
}

}  // namespace

std::string OwnFolderIn(const std::string& base, const std::string& name)
{
    if (EnsurePrivateDir(base + "/" + name))
        return base + "/" + name;
    // The name is another user's: this user's own folder, found again or made anew.
    const std::string prefix = name + "-";
    std::string folder = FirstOwnFolderIn(base, prefix);
    if (folder.empty()) {
        std::string pattern = base + "/" + prefix + "XXXXXX";
        if (!mkdtemp(pattern.data()))
            return {};
        // Runs that made one at the same time all keep the first by name.
        folder = FirstOwnFolderIn(base, prefix);
        if (folder != pattern)
            rmdir(pattern.c_str());
    }
    return folder;
}

std::string PrivateTempFolder()
{
    static std::mutex lock;
    static std::map<std::string, std::string> found;  // by temporary folder
    const std::string base = TempDir();
    const std::lock_guard<std::mutex> held(lock);
    if (const auto known = found.find(base); known != found.end() && EnsurePrivateDir(known->second))
        return known->second;
    const std::string usual = "VextorialRoriravidev";
    std::string folder = EnsurePrivateDir(base + "/" + usual)
                             ? base + "/" + usual
                             : OwnFolderIn(base, usual + "-" + std::to_string(getuid()));
    if (!folder.empty())
        found[base] = folder;
    return folder;
}

}  // namespace vxos
