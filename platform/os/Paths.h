// Where things live on this machine: the program folder, the user's XDG
// folders and temporary folder, and private folders made safely in them.
#pragma once

#include <string>

namespace vxos {

// Folder of the running executable (from /proc/self/exe), no trailing '/'.
// Empty when it cannot be read.
std::string ProgramDir();

// The user's home folder ($HOME, else the password database).
std::string HomeDir();

// $XDG_CONFIG_HOME, else ~/.config; no trailing '/'.
std::string ConfigHome();
// $XDG_DATA_HOME, else ~/.local/share.
std::string DataHome();
// $XDG_CACHE_HOME, else ~/.cache.
std::string CacheHome();
// $XDG_STATE_HOME, else ~/.local/state.
std::string StateHome();

// The user's temporary folder: $TMPDIR, else /tmp; no trailing '/'.
std::string TempDir();

// Makes `path` (and missing parents) when needed and checks that it is a real
// folder (not a symbolic link) owned by this user; the last component is made
// with mode 0700, or set to it when it exists open to others. False when it
// cannot be made or belongs to someone else.
bool EnsurePrivateDir(const std::string& path);

// A folder of this user's alone in `base` (a temporary folder others may
// share): `name` when it is this user's or can be made so; when another
// user holds that name, one named `name`-XXXXXX of this user's, found
// again or made anew, so every run of this user takes the same one. Mode
// 0700. Empty when none can be made.
std::string OwnFolderIn(const std::string& base, const std::string& name);

// The program's private folder in the user's temporary folder (its work
// files and locks): "VextorialRoriravidev" there, or, when another user
// holds that name, "VextorialRoriravidev-<uid>"; when another user holds
// both (a temporary folder every user shares), one made anew,
// "VextorialRoriravidev-<uid>-XXXXXX", which every later run of this user
// finds again. Always a real folder of this user, mode 0700. Empty when
// none can be made.
std::string PrivateTempFolder();

// Makes `path` and its missing parents (mode 0777 less the umask). False on failure.
bool MakeDirs(const std::string& path);

}  // namespace vxos
