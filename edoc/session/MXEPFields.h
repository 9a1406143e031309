// The fields of TpdgMXEP that a caller fills before a session, by name, as
// the command-line sender and the tests set them ("CRID", "UseTEM",
// "RetryLimit", ...).
#pragma once

#include <string>
#include <vector>

class TpdgMXEP;

// Sets the field `name` from text: flags read "1"/"0" or "True"/"False",
// characters take the first character. False for an unknown field or a
// number that is none.
bool SetMXEPField(TpdgMXEP& dialog, const std::string& name, const std::string& value);
std::vector<std::string> MXEPFieldNames();
