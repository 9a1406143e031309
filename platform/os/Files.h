// File creation primitives the temporary-file helpers need: a new file with
// a unique name, and a rename that never replaces an existing file.
#pragma once

#include <string>

namespace vxos {

// Creates a new empty file `dir`/`prefix`XXXXXX`suffix` with a unique name
// (mode 0600) and returns its path; empty on failure.
std::string CreateUniqueFile(const std::string& dir, const std::string& prefix, const std::string& suffix);

// Renames `from` to `to` only when `to` does not exist yet (atomically).
bool RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace vxos
