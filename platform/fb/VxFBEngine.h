// The embedded Firebird engine of this process: where it keeps its lock
// files, the private copies of the installation's read-only databases it
// opens, and its end.
//
// The engine's default lock folder /tmp/firebird is made by the first user
// who starts it (mode 0770), which shuts every other user out. Each user's
// engine gets its own folder instead: $XDG_RUNTIME_DIR/roriravidev-firebird,
// or roriravidev-firebird-<uid> in the temporary folder, mode 0700. A
// database file is still held by one engine at a time (the engine locks the
// file itself), so two users never write one list at once.
#pragma once

#include "base/VxException.h"

#include <string>

// Sets FIREBIRD_LOCK for this process (and the tools it starts) before the
// engine first runs, unless the environment sets it; answers the folder.
// Loads the program's ICU aliases (icu-alias beside the program), so the
// engine's first attach finds ICU at once. Call before any database is
// opened.
std::string PrepareEmbeddedEngine();

// The installed ICU under the names the engine tries first, from `folder`
// (see platform/fb/icu): loaded before the engine's first attach, the engine
// finds ICU at once instead of after some four thousand failed library
// look-ups (about half a second). Answers whether both parts loaded; without
// them the engine searches as before.
bool LoadEngineIcuAliases(const std::string& folder);

// Ends the engine: every connection left is closed and its threads stop.
void ShutdownEmbeddedEngine();

// A read-only database of the installation (the program database) as this
// process's engine opens it: a private copy. An engine holds a database file
// for its own process ("Database already opened with engine instance,
// incompatible with current"), so every process, of every user, opens a copy
// of its own: "<file>.~<pid>-<tag>.fdb" in a private folder of the user's
// temporary folder. The copies of processes that have ended (killed) are
// removed when the next one is made. Throws EVxPrivateCopyError with the
// system's reason ("No space left on device") when no copy can be made: the
// installed file is never opened itself.
class EVxPrivateCopyError : public EVxException {
public:
    using EVxException::EVxException;
};
std::string EnginePrivateCopy(const std::string& installed);

// Removes this process's copy once its database is closed; any other name
// is left alone.
void RemoveEnginePrivateCopy(const std::string& copy);
