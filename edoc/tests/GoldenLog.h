// Command logs compared with the golden files in data/golden.
#pragma once

#include <string>
#include <vector>

// The command log with what changes from run to run (tracking ids, the
// prepared date, the communicator's log file) masked.
std::string MaskedLog(const std::vector<std::string>& log);
// Compares with data/golden/<name>.log; VX_UPDATE_GOLDENS=1 writes it instead.
void ExpectGolden(const std::string& name, const std::string& text);
