// Temporary names beside a target and whole-file replacement (see
// VxSafeFiles.h).
#include "session/backup/VxSafeFiles.h"

#include "base/VxException.h"
#include "foundation/system/VxFileUtil.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// "~<pid>-<16 hex digits>": the part every temporary name carries.
std::string ProcessTag()
{
    static std::mt19937_64 random {std::random_device {}()};
    char tag[48];
    std::snprintf(tag, sizeof tag, "~%ld-%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(random()));
    return tag;
}

bool ProcessRuns(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace

std::string TemporaryBeside(const std::string& path, const std::string& extension)
{
    const fs::path target(path);
    // No colon: the database engine would take the name for "host:path".
    std::string name = target.filename().string();
    std::replace(name.begin(), name.end(), ':', '_');
    for (;;) {
        const fs::path candidate = target.parent_path() / ("." + name + "." + ProcessTag() + extension);
        std::error_code ec;
        if (!fs::exists(candidate, ec))
            return candidate.string();
    }
}

std::string UniqueWorkFile(const std::string& extension)
{
    const std::string folder = GetProgramTempDir();
    if (folder.empty())
        return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "/" + ProcessTag() + extension;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

int RemoveLeftovers(const std::string& folder)
{
    // Work files "~<pid>-<tag>.zct", files beside a target
    // ".<name>.~<pid>-<tag>.part" and backup pipes ".~<pid>-pipe-XXXXXX".
    static const std::regex kTemporary(R"(^(\..*\.|\.)?~([0-9]+)-([0-9a-f]{16}\.[A-Za-z0-9]+|pipe-.{6})$)");
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::smatch match;
        const std::string name = it->path().filename().string();
        if (!std::regex_match(name, match, kTemporary) || ProcessRuns(std::stol(match[2].str())))
            continue;
        std::error_code removeError;
        if (fs::remove_all(it->path(), removeError) > 0)
            ++removed;
    }
    return removed;
}

void CopyFileOver(const std::string& source, const std::string& target)
{
    const std::string part = TemporaryBeside(target, ".part");
    std::error_code ec;
    if (fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec))
        fs::rename(part, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        throw EVxException(ec.message());
    }
}
