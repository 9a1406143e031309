/*
 * Looks up configuration values by key and turns a std::exception from the lookup into an empty,
 * false or zero value, so the gatherers need no handler of their own.
 */
#include "reports/gather/run/GatherSettings.h"

#include "session/list/VxMainConfig.h"

#include <exception>

std::string ConfigText(const std::string& key)
{
    try {
        return GetConfigString(key);
    } catch (const std::exception&) {
        return "";
    }
}

bool ConfigFlag(const std::string& key)
{
    try {
        return GetConfigBool(key);
    } catch (const std::exception&) {
        return false;
    }
}

int ConfigInt(const std::string& key)
{
    try {
        return GetConfigInt(key);
    } catch (const std::exception&) {
        return 0;
    }
}
