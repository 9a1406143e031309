// Writing files so that a reader never finds half of one under its final
// name: results are made under a temporary name beside the target and
// renamed over it (one step on the same file system) when whole.
#pragma once

#include <string>

// A name beside `path` (same folder, hidden, with `extension`) that does not
// exist yet.
std::string TemporaryBeside(const std::string& path, const std::string& extension);

// Copies `source` over `target` through a temporary copy beside the target;
// raises EVxException with the system's text when it fails, leaving any
// existing target as it was.
void CopyFileOver(const std::string& source, const std::string& target);
