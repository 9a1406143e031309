// Writing files so that a reader never finds half of one under its final
// name: results are made under a temporary name beside the target and
// renamed over it (one step on the same file system) when whole.
#pragma once

#include <string>
#include <vector>

// Every temporary name below carries the id of the process that made it
// ("~<pid>-"), so a later start can tell the leftovers of a killed run
// from the work of a running one.

// A name beside `path` (beside the file a symbolic link names when `path`
// is one; same folder, hidden, with `extension`) that does not exist yet:
// ".<file name>.~<pid>-<tag><extension>" (a file name that begins with a
// dot gets no second one), colons in it made "_". When the folder's
// name holds a colon, the name is in the folder above that one (the same
// file system, as a rename into `path` needs). A folder other than the program's
// temporary folder is noted (see RemoveLeftoversOfEndedRuns).
std::string TemporaryBeside(const std::string& path, const std::string& extension);

// Notes `folder` among those the next start cleans up (see
// RemoveLeftoversOfEndedRuns), for temporary names made elsewhere (the
// database engine's colon-free links of a list).
void NoteTemporaryFolder(const std::string& folder);

// A new empty file "~<pid>-<tag><extension>" in the program's temporary
// folder; "" when none can be made.
std::string UniqueWorkFile(const std::string& extension);

// Removes from `folder` (no subfolders) this program's temporary files and
// backup pipes whose process has ended; the work of running processes stays.
// Answers how many were removed.
int RemoveLeftovers(const std::string& folder);

// RemoveLeftovers on the program's temporary folder, on `folders` and on
// every folder where a temporary file was made beside a target (noted
// beside the program's temporary folder, so a run killed anywhere is cleaned
// up by the next start). A noted folder left without temporary files is
// forgotten. Answers how many were removed.
int RemoveLeftoversOfEndedRuns(const std::vector<std::string>& folders);

// Copies `source` over `target` through a copy beside the target put in
// place whole (vxos::StagedOutput, readable by its owner alone); raises
// EVxException with the reason when it fails, leaving any existing target
// as it was.
void CopyFileOver(const std::string& source, const std::string& target);
