// The embedded engine's per-user lock folder and its shutdown (see
// VxFBEngine.h).
#include "platform/fb/VxFBEngine.h"

#include <ibase.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder exists, is a folder of this user and no one else's.
bool PrivateFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 0077) != 0)
        ::chmod(folder.c_str(), 0700);
    return true;
}

}  // namespace

std::string PrepareEmbeddedEngine()
{
    if (const char* set = std::getenv("FIREBIRD_LOCK"); set && *set)
        return set;
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        folder = std::string(runtime) + "/roriravidev-firebird";
    if (folder.empty() || !PrivateFolder(folder)) {
        const char* tmp = std::getenv("TMPDIR");
        folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/roriravidev-firebird-" + std::to_string(::getuid());
        if (!PrivateFolder(folder))
            return {};
    }
    ::setenv("FIREBIRD_LOCK", folder.c_str(), 1);
    return folder;
}

void ShutdownEmbeddedEngine()
{
    fb_shutdown(0, fb_shutrsn_app_stopped);
}
