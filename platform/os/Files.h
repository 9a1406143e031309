// File creation primitives the temporary-file helpers need: a new file with
// a unique name, a rename that never replaces an existing file, and whether
// this user can make files in a folder at all.
#pragma once

#include <string>

namespace vxos {

// Creates a new empty file `dir`/`prefix`XXXXXX`suffix` with a unique name
// (mode 0600) and returns its path; empty on failure.
std::string CreateUniqueFile(const std::string& dir, const std::string& prefix, const std::string& suffix);

// Renames `from` to `to` only when `to` does not exist yet (atomically).
bool RenameNoReplace(const std::string& from, const std::string& to);

// Whether this user can make files in `folder`: an existing folder with
// write and search rights, on a file system mounted for writing.
bool CanWriteFolder(const std::string& folder);

// An exclusive lock on a file or folder, held while the returned descriptor
// is open and released when the process ends, however it ends; -1 when it
// cannot be taken (the path is missing, or, without `wait`, another holds
// it). A leftover of a killed process is one whose lock can be taken.
int LockPath(const std::string& path, bool wait);

}  // namespace vxos
