// Embedded databases for tests: a fresh empty one, statements run in their
// own committed transaction, and a list or system database restored from a
// template of the program folder the way a new one is made.
#pragma once

#include "platform/fb/TVxFBDatabase.h"

#include <functional>
#include <memory>
#include <string>

// Creates (and connects) a new empty database in `file`.
std::unique_ptr<TVxFBDatabase> CreateTestDatabase(const std::string& file, int dialect = 3);

// Runs one statement in a transaction of its own and commits it.
void ExecTestSql(TVxFBDatabase& db, const std::string& sql);

// Restores the program folder's `templ` ("listmeta.zcb", "sysmeta.zcb") into
// `target`; raises when bzip2 or gbak fails. Gives `target`. The restore is
// done once a build (see BuildCachedFile); each call copies it.
std::string RestoreTestTemplate(const std::string& templ, const std::string& target);

// A file made once a build and kept in the build's test cache: the first
// call runs `make` on a path of its own and keeps what it wrote; later calls,
// in any test, find it there. `name` must change whenever what `make` writes
// would: name it after its sources' FileStamp. Tests making it at the same
// time each write their own copy, renamed into place whole. Gives the path.
std::string BuildCachedFile(const std::string& name, const std::function<void(const std::string& path)>& make);

// A file's size and modification time, for a BuildCachedFile name.
std::string FileStamp(const std::string& file);

// Copies `from` over `to` (a database file made by BuildCachedFile, say).
// Gives `to`.
std::string CopyTestFile(const std::string& from, const std::string& to);

// A new list restored from the program folder's list template.
inline std::string RestoreTestList(const std::string& target) { return RestoreTestTemplate("listmeta.zcb", target); }

// The program folder of the build (where the templates are).
std::string TestProgramDir();
