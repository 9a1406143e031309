// Salted password hashes for the users of the system database
// (TBL_PASSWORD.USER_PASS). A password is never stored: the column holds
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", and a login is checked
// by hashing what the user typed with the stored salt.
#pragma once

#include <string>

// A new hash of `password` with a fresh random salt (under 128 characters).
std::string VxHashPassword(const std::string& password);

// True when `password` hashes to `stored`; false for any malformed text.
bool VxPasswordMatches(const std::string& password, const std::string& stored);
