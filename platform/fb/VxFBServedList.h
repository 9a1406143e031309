// What replacing a list on a Firebird server asks of that server besides
// the restore itself. A server has no rename a client can ask for, so a
// served list is replaced in place; around that, the restoring program
// tells which database stands under the list's name (a restore makes a new
// one, with a new creation stamp), keeps every other program off the list
// while it takes the list's last backup and replaces it, lets them back
// when it ends, and drops what a failed restore left where no list was.
// `database` is "host:path" or "host/port:path"; each call attaches as
// `login` and lets go before it returns. An attachment the server still
// counts for a program that has ended (a gbak stopped midway) is waited
// for, up to half a minute.
#pragma once

#include "platform/fb/TVxFBLogin.h"

#include <optional>
#include <string>

// The creation stamp of the database (the engine's creation date, to its
// ten-thousandth of a second), or none when the server has no file by
// that name. Raises EVxFBError for every other failure.
std::optional<std::string> ServedDatabaseStamp(const std::string& database, const TVxFBLogin& login);

// Single-user maintenance: no program but one attachment of the owner's
// gets in until ReleaseServedDatabase (a database left so by a restore that
// failed is held already). Refused with "The list <database> is open in a
// program (this one or another), so it was not replaced. Close it there
// and try again." while any program has it open, the database then as it
// was. Raises EVxException.
void HoldServedDatabase(const std::string& database, const TVxFBLogin& login);

// Lets every program in again, once the server has let go of a program
// that held the one attachment and ended. Raises EVxException.
void ReleaseServedDatabase(const std::string& database, const TVxFBLogin& login);

// Drops the database; its file goes. Raises EVxFBError.
void DropServedDatabase(const std::string& database, const TVxFBLogin& login);
