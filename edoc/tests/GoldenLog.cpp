// Command logs against golden files (see GoldenLog.h).
#include "GoldenLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string MaskedLog(const std::vector<std::string>& log)
{
    std::string text;
    // Each line is a copy, so masking leaves the caller's log as it was.
    for (std::string line : log) {
        for (const char* field : {"set SubmitterTrackingID = ", "set preparedDate = "})
            if (line.rfind(field, 0) == 0) line = std::string(field) + "<masked>";
        // The communicator's log lies in the test's own folder.
        if (line.rfind("logfile ", 0) == 0) line = "logfile <masked>";
        text += line + "\n";
    }
    return text;
}

void ExpectGolden(const std::string& name, const std::string& text)
{
    const std::string path = std::string(VX_SOURCE_DIR) + "/edoc/tests/data/golden/" + name + ".log";
    // Any value of the variable counts, even an empty one. The golden file is then rewritten and
    // nothing is compared.
    if (std::getenv("VX_UPDATE_GOLDENS")) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    // Read in binary, as it is written, so line ends are compared byte for byte.
    std::ifstream in(path, std::ios::binary);
    // Ends only this function; the calling test goes on.
    ASSERT_TRUE(in) << path;
    std::ostringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(text, golden.str()) << name;
}
