// The shipped reports over a list the program itself closed: the sample
// list, `Roriravidev close-issue` in the Burn Test run mode, then
// `report-tool run-all` with the shipped definitions, as a publisher's first
// look at the report set.
#include "foundation/system/VxUserData.h"
#include "reports/engine/tests/ListQuery.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ClosedListReportsTest : public ::testing::Test {
protected:
    // One closed list and one run-all for every case: the close is the slow part.
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<VxTempFolder>();
        for (const auto& [name, sub] : {std::pair {"TMPDIR", "tmp"}, {"XDG_CONFIG_HOME", "config"},
                                        {"XDG_DATA_HOME", "data"}, {"VX_MACHINE_DIR", "machine"}}) {
            fs::create_directories(folder_->File(sub));
            ::setenv(name, folder_->File(sub).c_str(), 1);
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
        const std::string program = VX_PROGRAM_DIR, log = " >>'" + folder_->File("log") + "' 2>&1";
        list_ = folder_->File("Closed.zcl");
        made_ = Shell(program + "/make-sample-list '" + list_ + "' 60" + log) == 0 &&
                Shell(program + "/Roriravidev close-issue '" + list_ + "'" + log) == 0 &&
                fs::exists(folder_->File("Closed.ci-ok"));
        Shell(program + "/report-tool run-all --list '" + list_ + "' --out '" + folder_->File("out") + "' >'" +
              folder_->File("run-all") + "' 2>>'" + folder_->File("log") + "'");
        std::istringstream in(Read(folder_->File("run-all")));
        for (std::string line; std::getline(in, line);)
            outcomes_[line.substr(0, 2)] = line.size() > 3 ? line.substr(3) : std::string();
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override { ASSERT_TRUE(made_) << Read(folder_->File("log")); }

    // The first column of the query's rows, one a line.
    static std::string Query(const std::string& sql) { return reporttest::FirstColumnRows(list_, sql); }
    static std::string Output(const std::string& name) { return folder_->File("out/" + name); }
    static std::string PdfText(const std::string& id)
    {
        const std::string text = folder_->File(id + ".txt");
        return Shell("pdftotext -layout '" + Output(id + ".pdf") + "' '" + text + "'") == 0 ? Read(text) : "";
    }

    static inline std::unique_ptr<VxTempFolder> folder_;
    static inline std::string list_;
    static inline bool made_ = false;
    static inline std::map<std::string, std::string> outcomes_;
};

// The close's archive rows carry the archive names the reports look them up by.
TEST_F(ClosedListReportsTest, TheClosesArchiveRowsCarryTheReportsArchiveNames)
{
    const std::map<std::string, std::string> names {{"03", "STDMAILLBLS\n"}, {"04", "PERMAILLBLS\n"},
                                                    {"07", "PERSTATS\n"},    {"ZX", "PERSORTTBL\n"},
                                                    {"ZY", "STDSORTTBL\n"}};
    for (const auto& [id, name] : names)
        EXPECT_EQ(Query("select REPORT_TYPE from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '" + id + "'"), name)
            << id;
}

// The close's mail labels reprint as labels: one CSV row for each archived
// label line with an address, with the name and ZIP Code of its subscriber.
TEST_F(ClosedListReportsTest, ArchivedMailLabelsReprintAsLabelFiles)
{
    for (const char* id : {"03", "04"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(outcomes_[id], "printed\t1");
        const std::string archived =
            Query(std::string("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '") + id + "'");
        std::istringstream lines(archived);
        std::string labels = Read(Output(std::string(id) + ".csv"));
        int count = 0;
        for (std::string line; std::getline(lines, line);) {
            // Sampling lines and lines without a street address are no labels.
            if (line.size() < 399 || line.substr(395, 4) == "SMPL" ||
                line.substr(156, 85).find_first_not_of(' ') == std::string::npos)
                continue;
            ++count;
            const auto trimmed = [&](std::size_t from, std::size_t size) {
                std::string text = line.substr(from - 1, size);
                return text.erase(text.find_last_not_of(' ') + 1);
            };
            const std::string row = "\"" + trimmed(95, 30) + "\",";
            EXPECT_NE(labels.find(row), std::string::npos) << row;
            EXPECT_NE(labels.find("\"" + trimmed(243, 5) + "\",\"" + trimmed(249, 4) + "\""), std::string::npos);
        }
        EXPECT_GT(count, 0);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), '\n'), count);
    }
}

// The listings run over the closed list's records: Last Payments lists every
// active subscriber who pays, with the total.
TEST_F(ClosedListReportsTest, LastPaymentsListEveryActivePayingSubscriber)
{
    const std::string payers =
        Query("select count(*) from TBL_ADDRESS where NP_STATUS_ID = 1 and NP_PAY_TYPE_ID = 1");
    const std::string name = Query("select first 1 NAME_LAST from TBL_ADDRESS where NP_STATUS_ID = 1 and "
                                   "NP_PAY_TYPE_ID = 1 and NAME_LAST > '' order by ADDRESS_ID desc");
    ASSERT_NE(payers, "0\n");
    EXPECT_EQ(outcomes_["3D"].rfind("printed\t", 0), 0u) << outcomes_["3D"];
    const std::string text = PdfText("3D");
    EXPECT_TRUE(std::regex_search(text, std::regex("Total subscribers: +" + payers.substr(0, payers.size() - 1) + " ")))
        << text;
    EXPECT_NE(text.find(name.substr(0, name.size() - 1)), std::string::npos) << name;
}

}  // namespace
