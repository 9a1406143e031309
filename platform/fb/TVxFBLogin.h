// TVxFBLogin: the user name and password of database connections.
//
// The program's own databases were opened with a login built into the
// program; here that login is a setting: the environment values ISC_USER
// and ISC_PASSWORD (the names Firebird's own tools read) override the
// defaults "SYSDBA" and "ploverdun". The password matters only for a
// server; embedded access sends none.
#pragma once

#include <string>

struct TVxFBLogin {
    std::string UserName;
    std::string Password;
};

inline constexpr const char* kDefaultDatabaseUser = "SYSDBA";
inline constexpr const char* kDefaultDatabasePassword = "ploverdun";

// The configured login: ISC_USER / ISC_PASSWORD when set, else the defaults.
TVxFBLogin DefaultDatabaseLogin();
