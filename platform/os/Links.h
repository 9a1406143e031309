// Symbolic links: the Linux form of the reparse points (junctions and
// symbolic links) the system's file helpers ask about.
#pragma once

#include <string>

namespace vxos {

// True when `path` itself is a symbolic link (it is not followed).
bool IsSymlink(const std::string& path);

// True when `path` is a symbolic link that leads to a folder.
bool IsSymlinkToDirectory(const std::string& path);

// The text stored in the link, as it is (possibly relative). False when
// `path` is no link or cannot be read.
bool ReadLinkText(const std::string& path, std::string& target);

// The link's target as a path usable from anywhere: a relative target is
// taken from the link's own folder. Empty when `path` is no readable link,
// or another user's link in a folder every user writes, which is not
// followed (SharedFolders.h).
std::string LinkTarget(const std::string& path);

}  // namespace vxos
