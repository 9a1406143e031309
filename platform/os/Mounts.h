// The mount table: the Linux form of mapped network drives. A path below a
// network file system (NFS, SMB/CIFS, SSHFS ...) has a network name: the
// mount's source followed by the rest of the path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vxos {

struct MountEntry {
    std::string source;
    std::string mountPoint;
    std::string fsType;
};

// The mounts of this process (/proc/self/mounts); empty when unreadable.
std::vector<MountEntry> ReadMountTable();

// Parses text in the /proc/mounts form (octal escapes such as \040 decoded).
std::vector<MountEntry> ParseMountTable(std::string_view text);

bool IsNetworkFileSystem(std::string_view fsType);

// For an absolute path on a network mount of `mounts` (the innermost mount
// holding it): the mount's source followed by the path below the mount
// point. Empty for local or relative paths.
std::string NetworkNameOf(const std::string& path, const std::vector<MountEntry>& mounts);

}  // namespace vxos
