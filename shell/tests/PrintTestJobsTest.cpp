// The print tests' fixed jobs, line by line against golden files written
// from the label and report tables: the 27 labels' breaks and barcodes, the
// report's settings, headings and lines.
#include "shell/testbed/VxPrintTestJobs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> GoldenLines(const std::string& name)
{
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/shell/tests/data/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(PrintTestJobs, MatchTheirGoldenFiles)
{
    struct TCase {
        const char* golden;
        std::vector<std::string> job;
    } cases[] = {{"label-test-job.xml", LabelTestJob()}, {"report-test-job.xml", ReportTestJob()}};
    for (const TCase& c : cases) {
        const std::vector<std::string> golden = GoldenLines(c.golden);
        ASSERT_FALSE(golden.empty()) << c.golden;
        EXPECT_EQ(c.job, golden) << c.golden;
    }
}

}  // namespace
