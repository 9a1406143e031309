// Embedded databases for tests: a fresh empty one, statements run in their
// own committed transaction, and a list or system database restored from a
// template of the program folder the way a new one is made.
#pragma once

#include "platform/fb/TVxFBDatabase.h"

#include <memory>
#include <string>

// Creates (and connects) a new empty database in `file`.
std::unique_ptr<TVxFBDatabase> CreateTestDatabase(const std::string& file, int dialect = 3);

// Runs one statement in a transaction of its own and commits it.
void ExecTestSql(TVxFBDatabase& db, const std::string& sql);

// Restores the program folder's `templ` ("listmeta.zcb", "sysmeta.zcb") into
// `target`; raises when bzip2 or gbak fails. Gives `target`.
std::string RestoreTestTemplate(const std::string& templ, const std::string& target);

// A new list restored from the program folder's list template.
inline std::string RestoreTestList(const std::string& target) { return RestoreTestTemplate("listmeta.zcb", target); }

// The program folder of the build (where the templates are).
std::string TestProgramDir();
