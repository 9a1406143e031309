// The database login setting and its defaults.
#include "platform/fb/TVxFBLogin.h"

#include <cstdlib>

// Reads the environment on each call; a variable that is unset or empty falls back to its own
// default, independently of the other.
TVxFBLogin DefaultDatabaseLogin()
{
    const char* user = std::getenv("ISC_USER");
    const char* password = std::getenv("ISC_PASSWORD");
    TVxFBLogin login;
    login.UserName = (user && *user) ? user : kDefaultDatabaseUser;
    login.Password = (password && *password) ? password : kDefaultDatabasePassword;
    return login;
}
