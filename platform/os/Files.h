// File creation primitives the temporary-file helpers need: a new file with
// a unique name, a rename that never replaces an existing file, whether
// this user can make files in a folder at all; notes held under a lock
// that ends with their process.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vxos {

// Creates a new empty file `dir`/`prefix`XXXXXX`suffix` with a unique name
// (mode 0600) and returns its path; empty on failure.
std::string CreateUniqueFile(const std::string& dir, const std::string& prefix, const std::string& suffix);

// Renames `from` to `to` only when `to` does not exist yet (atomically).
bool RenameNoReplace(const std::string& from, const std::string& to);

// The longest file name the file system of `folder` takes, in bytes
// (NAME_MAX of the folder); NAME_MAX when it cannot be asked.
std::size_t LongestFileName(const std::string& folder);

// Whether this user can make files in `folder`: an existing folder with
// write and search rights, on a file system mounted for writing.
bool CanWriteFolder(const std::string& folder);

// A note another process can read while this one holds it: `path` (made
// when missing, mode 0644) gets `text` and stays locked exclusively while
// the returned descriptor is open, however the process ends (a forked copy
// of the process holds nothing of it); -1 when it cannot be made or another
// process holds it, or when something else than a regular file of this
// user stands at `path` (SharedFolders.h).
int HoldNote(const std::string& path, const std::string& text);
// Removes the note and ends the hold.
void ReleaseNote(int fd, const std::string& path);
// The text of the note at `path` while someone holds it; none when there is
// no note or its holder has ended (the leftover of a killed process), or
// when no regular file stands there (a pipe is not waited on).
std::optional<std::string> HeldNoteText(const std::string& path);

}  // namespace vxos
