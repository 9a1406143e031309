// VxProgramMains: the programs' main() read from their sources, for the
// roads checks of how a program starts. The programs are those of app/,
// shell/, tools/ and bench/: the program, its tools, the test stand-ins and
// the benchmarks (which ProductSources passes by), not the tests.
#pragma once

#include "testsupport/VxSourceReader.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vxtest {

// The sources of those folders (.cpp, .h), relative, in a fixed order.
std::vector<std::string> ProgramSources(const std::filesystem::path& root);
// Copies them below `to`, for a check run over a scratch copy.
void CopyProgramSources(const std::filesystem::path& from, const std::filesystem::path& to);

struct TProgramMain {
    std::string File;
    int Line = 0;              // where main()'s body begins
    std::vector<TCall> Calls;  // the calls in its body and in the file's own functions it calls, on down
};

// Every main() of the programs' sources.
std::vector<TProgramMain> ProgramMains(const std::filesystem::path& root);

}  // namespace vxtest
