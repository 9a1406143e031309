// report-tool as a user runs it: exit statuses, outputs and files.
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/tests/ReportTestFiles.h"
#include "testsupport/VxTestDatabase.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int Status;
    std::string Out, Err;
};

class ReportToolTest : public ::testing::Test {
protected:
    ToolRun Run(const std::string& arguments)
    {
        const std::string out = folder_.File("stdout"), err = folder_.File("stderr");
        const std::string command = std::string(VX_PROGRAM_DIR) + "/report-tool --reports '" + folder_.Path() +
                                    "/reports' " + arguments + " >'" + out + "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
    }
    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    VxTempFolder folder_;
};

TEST_F(ReportToolTest, CodesAndSymbols)
{
    const ToolRun codes = Run("code get '{Af3}' 300 abc");
    EXPECT_EQ(codes.Status, 0);
    EXPECT_EQ(codes.Out, "get\t0x3506\n{Af3}\t0x360C\n300\t0x5B2C\nabc\t0x0000\n");
    const ToolRun symbols = Run("symbols");
    EXPECT_EQ(symbols.Status, 0);
    EXPECT_EQ(std::count(symbols.Out.begin(), symbols.Out.end(), '\n'), 805);
    EXPECT_NE(symbols.Out.find("Af5\t0x0704\tADDR1\tqosf\tAddress Line 1\n"), std::string::npos);
    EXPECT_EQ(Run("nonsense").Status, 2);
}

TEST_F(ReportToolTest, ImageWritesTheWholeImageOrNothing)
{
    const std::string good = folder_.Write("good.xml", reporttest::DefinitionXml({}, "<Logic><Command Line=\"Halt.\"/></Logic>"));
    const std::string out = folder_.File("image.bin");
    ASSERT_EQ(Run("image '" + good + "' '" + out + "'").Status, 0);
    auto expected = std::make_unique<TReportImage>();
    CompileReportDefinition(good, *expected);
    const std::string bytes = Read(out);
    ASSERT_EQ(bytes.size(), kReportImageSize);
    EXPECT_EQ(std::memcmp(bytes.data(), expected->data(), kReportImageSize), 0);

    std::string sort = "<Sort>";
    for (int i = 0; i < 8; ++i)
        sort += "<Field Name=\"Af5\"/>";
    const std::string bad = folder_.Write("bad.xml", reporttest::DefinitionXml({}, sort + "</Sort>"));
    const std::string none = folder_.File("none.bin");
    const ToolRun failed = Run("image '" + bad + "' '" + none + "'");
    EXPECT_EQ(failed.Status, 1);
    EXPECT_NE(failed.Err.find(bad), std::string::npos) << failed.Err;
    EXPECT_FALSE(fs::exists(none));
    EXPECT_FALSE(fs::exists(none + ".part"));
}

TEST_F(ReportToolTest, SaveThenLoadOnASampleListAndTheCatalog)
{
    const std::string sections =
        "<Questions><Question Number=\"1\" QuestionString=\"Title\" AnswerType=\"String\" LengthOfAnswer=\"9\" "
        "DefaultAnswer=\"Weekly\"/></Questions>";
    folder_.Write("reports/qprprt0D.xml",
                  reporttest::DefinitionXml({{"AlphaReportID", "0D"}, {"Name", "Carrier Draw"}, {"CRSubDivision", "8,J"},
                                             {"ArchiveFileName", "d8,dJ"}, {"OutputReportType", "Form"}},
                                            sections));
    folder_.Write("reports/qprprt2T.xml", reporttest::DefinitionXml({{"AlphaReportID", "2T"}, {"Name", "Pallets"}}, ""));

    TSampleListOptions options;
    options.ListFile = folder_.File("Sample.zcl");
    options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
    options.Count = 3;
    MakeSampleList(options);
    ASSERT_EQ(Run("save '" + options.ListFile + "' 0D").Status, 0);
    const std::string out = folder_.File("copy.bin");
    ASSERT_EQ(Run("load '" + options.ListFile + "' 0D '" + out + "'").Status, 0);
    auto expected = std::make_unique<TReportImage>();
    CompileReportDefinition(folder_.File("reports/qprprt0D.xml"), *expected);
    const std::string bytes = Read(out);
    ASSERT_EQ(bytes.size(), kStoredDefinitionSize);
    EXPECT_EQ(std::memcmp(bytes.data(), expected->data(), kStoredDefinitionSize), 0);

    const ToolRun missing = Run("save '" + options.ListFile + "' 3V");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("qprprt3V.xml"), std::string::npos) << missing.Err;

    const ToolRun catalog = Run("catalog");
    EXPECT_EQ(catalog.Status, 0) << catalog.Err;
    EXPECT_EQ(catalog.Out, "0D\t8\td8\t5\t0\tCarrier Draw\n0D\tJ\tdJ\t5\t0\tCarrier Draw\n2T\t\t\t0\t1\tPallets\n");
}

}  // namespace
