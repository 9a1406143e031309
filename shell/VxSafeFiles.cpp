// Temporary names beside a target and whole-file replacement (see
// VxSafeFiles.h).
#include "shell/VxSafeFiles.h"

#include "base/VxException.h"

#include <cstdio>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

// Replaces a file by copying the source to an unused hidden name in the target's folder and
// renaming that copy over the target. Staying in one folder lets the rename swap the file in
// whole.
std::string TemporaryBeside(const std::string& path, const std::string& extension)
{
    static std::mt19937_64 random {std::random_device {}()};
    const fs::path target(path);
    for (;;) {
        char tag[17];
        std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(random()));
        const fs::path candidate = target.parent_path() / ("." + target.filename().string() + ".~" + tag + extension);
        std::error_code ec;
        if (!fs::exists(candidate, ec))
            return candidate.string();
    }
}

void CopyFileOver(const std::string& source, const std::string& target)
{
    const std::string part = TemporaryBeside(target, ".part");
    std::error_code ec;
    if (fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec))
        fs::rename(part, target, ec);
    // Reached by a failed copy, which skips the rename, or a failed rename. The separate error
    // code keeps the cleanup from overwriting the message thrown.
    if (ec) {
        std::error_code ignored;
        fs::remove(part, ignored);
        throw EVxException(ec.message());
    }
}
