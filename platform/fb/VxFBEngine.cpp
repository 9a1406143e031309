// The embedded engine's per-user lock folder and its shutdown (see
// VxFBEngine.h).
#include "platform/fb/VxFBEngine.h"

#include "platform/fb/VxFBEngineCall.h"
#include "platform/os/Paths.h"

#include <ibase.h>

#include <dlfcn.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

}  // namespace

std::string PrepareEmbeddedEngine()
{
    static const bool aliases = [] {
        std::error_code ec;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
        return !ec && LoadEngineIcuAliases((program.parent_path() / "icu-alias").string());
    }();
    (void)aliases;
    if (const char* set = std::getenv("FIREBIRD_LOCK"); set && *set)
        return set;
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        folder = std::string(runtime) + "/roriravidev-firebird";
    // In a temporary folder every user shares, another user may hold the
    // usual name: this user's engine then locks in a folder of its own.
    if (folder.empty() || !vxos::EnsurePrivateDir(folder))
        folder = vxos::OwnFolderIn(vxos::TempDir(), "roriravidev-firebird-" + std::to_string(::getuid()));
    if (folder.empty())
        return {};
    ::setenv("FIREBIRD_LOCK", folder.c_str(), 1);
    return folder;
}

bool LoadEngineIcuAliases(const std::string& folder)
{
    const std::string uc = folder + "/libicuuc.so." VX_ENGINE_ICU_MAJOR;
    const std::string i18n = folder + "/libicui18n.so." VX_ENGINE_ICU_MAJOR;
    // Both or neither: the engine takes the two parts of one version.
    std::error_code ec;
    if (!std::filesystem::exists(uc, ec) || !std::filesystem::exists(i18n, ec)) return false;
    return ::dlopen(uc.c_str(), RTLD_NOW | RTLD_LOCAL) && ::dlopen(i18n.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void ShutdownEmbeddedEngine()
{
    VxFBEngineCall(fb_shutdown(0, fb_shutrsn_app_stopped));
}

namespace {

// "<file>.~<pid>-<16 hex digits>.fdb": the copies of one process.
long CopyProcess(const std::string& name)
{
    const std::size_t tilde = name.rfind(".~");
    if (tilde == std::string::npos) return 0;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + tilde + 2, &end, 10);
    return end && *end == '-' ? pid : 0;
}

// Copies left by processes that ended without removing theirs (killed).
void RemoveCopiesOfEndedProcesses(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = CopyProcess(it->path().filename().string());
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

constexpr const char* kCopyFolderPrefix = "roriravidev-program-";

// The user's private folder for the copies: below the temporary folder,
// or below /tmp when that one cannot hold it (missing, unwritable); a
// folder of this user's own where another user holds the usual name.
std::string PrivateCopyFolder()
{
    const std::string leaf = kCopyFolderPrefix + std::to_string(::getuid());
    const std::string folder = vxos::OwnFolderIn(vxos::TempDir(), leaf);
    return folder.empty() ? vxos::OwnFolderIn("/tmp", leaf) : folder;
}

}  // namespace

namespace {

// Copies `source` into a new file `target` (owner read and write), every
// read, write and the close checked; the system's reason, or "" when whole.
std::string CopyWhole(const std::string& source, const std::string& target)
{
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return std::strerror(errno);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::string why = out < 0 ? std::strerror(errno) : "";
    std::vector<char> chunk(1 << 20);
    while (why.empty()) {
        const ssize_t got = ::read(in, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            why = got < 0 ? std::strerror(errno) : "";
            break;
        }
        for (ssize_t done = 0; why.empty() && done < got;) {
            const ssize_t written = ::write(out, chunk.data() + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno != EINTR)
                why = std::strerror(errno);
            done += written > 0 ? written : 0;
        }
    }
    ::close(in);
    if (out >= 0 && ::close(out) != 0 && why.empty())
        why = std::strerror(errno);
    return why;
}

}  // namespace

std::string EnginePrivateCopy(const std::string& installed)
{
    namespace fs = std::filesystem;
    // Made once a process: a copy this process's engine has opened is never
    // written over, and two threads never make it at once.
    static std::mutex guard;
    static std::map<std::string, std::string> made;
    const std::lock_guard<std::mutex> lock(guard);
    std::error_code ec;
    const std::string key = fs::absolute(installed, ec).string();
    if (const auto found = made.find(key); found != made.end() && fs::exists(found->second, ec)) return found->second;
    // Never the installed file itself: another process's engine may hold it.
    const auto fail = [&](const std::string& why) -> std::string {
        throw EVxPrivateCopyError("Unable to make a private copy of the program database " + installed + ": " + why);
    };
    const auto stamp = fs::last_write_time(installed, ec);
    if (ec) fail(ec.message());
    const std::string folder = PrivateCopyFolder();
    if (folder.empty()) fail("no private temporary folder can be made");
    RemoveCopiesOfEndedProcesses(folder);
    // One copy a process: an engine holds a file for its own process only,
    // so two programs of one user (a window and a scheduled verb) cannot
    // share one.
    char tag[64];
    std::snprintf(tag, sizeof tag, ".~%ld-%016zx.fdb", static_cast<long>(::getpid()), std::hash<std::string> {}(key));
    const std::string copy = folder + "/" + fs::path(installed).filename().string() + tag;
    // Written beside it and renamed over it: no engine finds half a copy.
    const std::string part = copy + ".part";
    const std::string why = CopyWhole(installed, part);
    if (why.empty()) fs::last_write_time(part, stamp, ec);
    if (why.empty() && !ec) fs::rename(part, copy, ec);
    if (!why.empty() || ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        fail(why.empty() ? ec.message() : why);
    }
    made[key] = copy;
    return copy;
}

void RemoveEnginePrivateCopy(const std::string& copy)
{
    namespace fs = std::filesystem;
    const fs::path path(copy);
    const std::string folder = path.parent_path().filename().string();
    if (folder != kCopyFolderPrefix + std::to_string(::getuid()) || CopyProcess(path.filename().string()) != ::getpid())
        return;
    std::error_code ignored;
    fs::remove(copy, ignored);
}
