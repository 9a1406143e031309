// report-tool fields LIST ADDRESS_ID...: each subscriber loaded in turn
// into the Address area, its fields and its rate printed.
#pragma once

#include <string>
#include <vector>

// False on wrong arguments.
bool RunFieldsCommand(const std::vector<std::string>& args);
