// The postage statements of a close after the July 2026 prices, whose
// prices come from the USPS rate files: a sample list closed on 07/22/2026
// by `Roriravidev close-issue`, then `report-tool run-all` without the rate
// files, then the Periodicals statement with the test rate file.
#include "reports/engine/tests/ClosedListFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>

namespace {

class StatementRateFilesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        list_ = std::make_unique<reporttest::ClosedListFixture>("Statements");
        if (!list_->MakeSampleList(60))
            return;
        for (const char* key : {"List.LastCloseIssueDate", "List.LastNPCloseIssueDate", "List.LastShopperCloseIssueDate"})
            list_->SetConfig(key, "2026-07-15");
        made_ = list_->Close();
        std::filesystem::create_directories(NoRateFiles());
        ::setenv("VX_RATE_FILE_FOLDER", NoRateFiles().c_str(), 1);
        list_->RunAll();
        ::unsetenv("VX_RATE_FILE_FOLDER");
    }
    static void TearDownTestSuite() { list_.reset(); }

    void SetUp() override { ASSERT_TRUE(made_) << list_->Log(); }

    static std::string NoRateFiles() { return list_->File("no-rate-files"); }

    static inline std::unique_ptr<reporttest::ClosedListFixture> list_;
    static inline bool made_ = false;
};

// Without the rate files the statements are skipped, each with one line
// naming its file and the folder it goes in; nothing else fails, so run-all
// ends well.
TEST_F(StatementRateFilesTest, RunAllSkipsTheStatementsWithoutTheirRateFiles)
{
    EXPECT_TRUE(list_->RunAllSucceeded()) << list_->Log();
    EXPECT_EQ(list_->Outcome("0K"),
              "skipped\tthe USPS rate file ps-3541-0712026-B.txt is not installed; it goes in " + NoRateFiles());
    EXPECT_EQ(list_->Outcome("0U"),
              "skipped\tthe USPS rate file ps-3602R-0712026-B.txt is not installed; it goes in " + NoRateFiles());
    EXPECT_FALSE(std::filesystem::exists(list_->Output("0K.pdf")));
}

// With the rate file in place the statement prints the July 2026 edition
// with the file's prices.
TEST_F(StatementRateFilesTest, WithTheRateFileTheStatementPrintsItsPrices)
{
    ::setenv("VX_RATE_FILE_FOLDER", (std::string(VX_SOURCE_DIR) + "/testdata/statements/forms").c_str(), 1);
    const std::string pdf = list_->File("0K.pdf");
    const bool ran = list_->RunTool("report-tool run 0K --list '" + list_->ListFile() + "' --printer 'file:" + pdf + "'");
    ::unsetenv("VX_RATE_FILE_FOLDER");
    ASSERT_TRUE(ran) << list_->Log();
    const std::string text = list_->PdfFileText(pdf);
    EXPECT_NE(text.find("Periodicals Postage Statement (July 2026)"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("A1 +DDU zone.* 0\\.0101 "))) << text;
}

}  // namespace
