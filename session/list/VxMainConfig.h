// Reading and writing one configuration key by its dotted name through the
// program's typed tree (ConfigTree), for the main window's many single
// reads. Each call takes the tree's lock as the key objects do.
#pragma once

#include <string>

bool GetConfigBool(const std::string& key);
int GetConfigInt(const std::string& key);
std::string GetConfigString(const std::string& key);
void SetConfigBool(const std::string& key, bool value);
void SetConfigInt(const std::string& key, int value);
void SetConfigString(const std::string& key, const std::string& value);
