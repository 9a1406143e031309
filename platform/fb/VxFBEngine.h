// The embedded Firebird engine of this process: where it keeps its lock
// files, and its end.
//
// The engine's default lock folder /tmp/firebird is made by the first user
// who starts it (mode 0770), which shuts every other user out. Each user's
// engine gets its own folder instead: $XDG_RUNTIME_DIR/roriravidev-firebird,
// or roriravidev-firebird-<uid> in the temporary folder, mode 0700. A
// database file is still held by one engine at a time (the engine locks the
// file itself), so two users never write one list at once.
#pragma once

#include <string>

// Sets FIREBIRD_LOCK for this process (and the tools it starts) before the
// engine first runs, unless the environment sets it; answers the folder.
// Call before any database is opened.
std::string PrepareEmbeddedEngine();

// Ends the engine: every connection left is closed and its threads stop.
void ShutdownEmbeddedEngine();
