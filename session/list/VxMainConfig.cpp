// Single key access through the program's configuration tree.
#include "session/list/VxMainConfig.h"

#include "foundation/config/utConfig.h"

namespace {

// Makes a short-lived key object for each call and leaves the typed reading or writing to it.
// Nothing is cached here, and KeyOf is the one place that tests for a missing ConfigTree, passing
// a null service on in that case.
TConfigType KeyOf(const std::string& key)
{
    return TConfigType(ConfigTree ? ConfigTree->ConfigService() : nullptr, key);
}

}  // namespace

bool GetConfigBool(const std::string& key)
{
    return KeyOf(key).GetAsBoolean();
}

int GetConfigInt(const std::string& key)
{
    return KeyOf(key).GetAsInt32();
}

std::string GetConfigString(const std::string& key)
{
    return KeyOf(key).GetAsString();
}

void SetConfigBool(const std::string& key, bool value)
{
    KeyOf(key).SetAsBoolean(value);
}

void SetConfigInt(const std::string& key, int value)
{
    KeyOf(key).SetAsInt32(value);
}

void SetConfigString(const std::string& key, const std::string& value)
{
    KeyOf(key).SetAsString(value);
}
