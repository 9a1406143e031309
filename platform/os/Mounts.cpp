// Mount table reading and network names of paths.
#include "platform/os/Mounts.h"

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vxos {

namespace {

// Turns a backslash and three octal digits into one byte: \040 is 0*64 + 4*8 + 0 = 32, a blank.
// The first digit ends at 3 because \377 is 255, the largest byte. Any other backslash is kept as
// it stands.
std::string Unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// True when `path` lies at or below `mountPoint`.
bool IsBelow(const std::string& path, const std::string& mountPoint)
{
    // The slash test below would fail for the root: in "/home" the character after "/" is "h".
    if (mountPoint == "/")
        return true;
    // The next character must be a slash, or "/mnt/ab" would count as below "/mnt/a".
    return path.starts_with(mountPoint) &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text)
{
    std::vector<MountEntry> mounts;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string source, mountPoint, fsType;
        // Fields are split before they are decoded, so an escaped blank stays inside its name. A
        // line with fewer than three fields is dropped.
        if (fields >> source >> mountPoint >> fsType)
            mounts.push_back({Unescape(source), Unescape(mountPoint), fsType});
    }
    return mounts;
}

std::vector<MountEntry> ReadMountTable()
{
    std::ifstream file("/proc/self/mounts");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ParseMountTable(text);
}

bool IsNetworkFileSystem(std::string_view fsType)
{
    static constexpr std::array<std::string_view, 12> kNetworkTypes = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs",
        "sshfs", "afs", "ncpfs", "9p", "ceph", "fuse.glusterfs"};
    for (std::string_view type : kNetworkTypes) {
        if (fsType == type)
            return true;
    }
    return false;
}

std::string NetworkNameOf(const std::string& path, const std::vector<MountEntry>& mounts)
{
    if (path.empty() || path.front() != '/')
        return {};
    // The innermost mount wins; later entries over the same point hide earlier ones.
    const MountEntry* best = nullptr;
    // Local mounts compete too: a local disk mounted inside a network folder wins, and its paths
    // get no network name.
    for (const MountEntry& mount : mounts) {
        if (IsBelow(path, mount.mountPoint) &&
            (best == nullptr || mount.mountPoint.size() >= best->mountPoint.size()))
            best = &mount;
    }
    if (best == nullptr || !IsNetworkFileSystem(best->fsType))
        return {};
    // With "srv:/vol" on "/mnt/n", the path "/mnt/n/a" leaves "/a" and gives "srv:/vol/a". Below a
    // root mount the whole path is the rest, since cutting one character would lose its slash.
    std::string rest = best->mountPoint == "/" ? path : path.substr(best->mountPoint.size());
    std::string source = best->source;
    if (!rest.empty() && source.ends_with('/'))
        source.pop_back();
    return source + rest;
}

}  // namespace vxos
