// VxFileUtil: what the program needs from the file system beyond the
// run-time library: file searches that report into a progress dialog, the
// file-name check with user-readable messages, the Python module folder
// search, symbolic links (the junctions and links of the system), network
// names of paths on network mounts, the Java runtime on the PATH, and the
// program's own temporary folder with unique temporary file names.
//
// Helpers answer with empty texts, 0 or false instead of raising.
#pragma once

#include "base/VxCalendar.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// File attributes of a search record.
enum : int { faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faDirectory = 0x10, faArchive = 0x20, faSymLink = 0x400 };

// One file found by a search.
struct TSearchRec {
    std::string Name;   // without its folder
    int64_t Size = 0;
    TDateTime Time = 0; // last change, local time
    int Attr = 0;
};

// Files in the order the file system returns them.
using TVxFileSearchResults = std::vector<TSearchRec>;

// What a search needs of a progress dialog: a line of information per file,
// and whether the user has cancelled.
struct TVxSearchProgress {
    std::function<void(const std::string& line)> AddInformation;
    std::function<bool()> IsCancelled;
};

// The size of the first file matching `path` (its name part may hold the
// wildcards * and ?); 0 when none.
int64_t GetFileSize64(const std::string& path);

// Empties `results`, then appends every ordinary file of `folder` matching
// `mask` (case ignored; no folders, hidden files or devices). With a progress
// dialog each file adds the line folder "/" name, and the search stops early
// once the dialog is cancelled.
void SearchFiles(const std::string& folder, const std::string& mask, const TVxSearchProgress* progress,
                 TVxFileSearchResults& results);
// SearchFiles for masks[firstIndex..], results appended in mask order.
void SearchFilesByMasks(const std::string& folder, const std::vector<std::string>& masks, size_t firstIndex,
                        const TVxSearchProgress* progress, TVxFileSearchResults& results);

// Walks `folders` in order: an empty entry or "." stands for `baseFolder`, a
// relative entry is appended to it ("lib/x" gives baseFolder + "/lib/x"), an
// absolute one is taken as it is. The first folder holding `moduleName` + ".py"
// or, failing that, + ".pyc" goes to `result`; empty when none does.
bool FindModuleFolder(const std::vector<std::string>& folders, const std::string& baseFolder,
                      std::string& result, const std::string& moduleName);

// Checks a file name a user gave for the file named by `description`
// ("backup", "log" ...). The name is trimmed. A folder part that is no
// existing folder adds "The <description> file name path is invalid or not
// accessible." to `messages`; an existing file passes; otherwise the file is
// created (and left, empty) and a failure adds "The <description> file name
// is invalid or not accessible.". Messages after the first are preceded by
// an empty line.
bool ValidateFileName(const std::string& fileName, const std::string& description,
                      std::vector<std::string>& messages);

// A path on a network mount becomes its network name (the mount's source and
// the rest of the path, e.g. "//server/share/lists/a.fdb"); others unchanged.
std::string NormalizeFileName(const std::string& path);

// The path when it names an existing file or folder and holds no wildcard,
// else empty. (Linux keeps no short or differently cased names, so an
// existing path is already its long form.)
std::string GetLongPathForm(const std::string& path);

// A junction is a symbolic link to a folder; a symbolic link is any link.
bool IsJunction(const std::string& path);
bool IsSymbolicLink(const std::string& path);
// The link's target (a relative one taken from the link's folder). False
// when `path` is no readable link.
bool GetReparseTarget(const std::string& path, std::string& target);

// The Java program `programFileName` by the PATH: the first PATH folder whose
// text holds (case ignored) "AdoptOpenJDK", else "Java", else "jre", else
// "jdk". A folder that is a junction gives its target + "/" + the program;
// otherwise folder "/" program, or that file's target when it is a link.
// Not checked for existence; empty when no folder matches.
std::string FindJavaRuntime(const std::string& programFileName);

// The program's temporary folder: the user's temporary folder followed by
// "VextorialRoriravidev", made (mode 0700) when missing; a private folder
// of this user's when another user holds that name (vxos::PrivateTempFolder).
// Empty when no folder can be made.
std::string GetProgramTempDir();

// A new empty file "~XXXXXX" + extension in the program's temporary folder
// (".tmp" when the extension is empty), never one that existed before.
// Empty on failure.
std::string GetUniqueTempFileName(const std::string& extension);

// Every page of the file and its name in its folder on the disk (fsync of
// both); false when either cannot be opened or synced.
bool SyncToDisk(const std::string& file);
