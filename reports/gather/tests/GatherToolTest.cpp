// report-tool gather as a user runs it on a list of its own: the result,
// the record source and the gathered rows in order.
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

struct ToolRun {
    int Status;
    std::string Out, Err;
};

std::string Read(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GatherToolTest, GatherPrintsResultSourceAndRowsInOrder)
{
    VxTempFolder folder;
    TSampleListOptions options;
    options.ListFile = folder.File("Tool.zcl");
    options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
    options.Count = 6;
    MakeSampleList(options);
    {
        TVxFBDatabase db;
        db.DatabaseName = options.ListFile;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        q.SetSQL("update TBL_ADDRESS set NAME_LAST = 'O''Brien', ZIP = '00001' where ADDRESS_ID = 4");
        q.ExecQuery();
        tr.Commit();
    }
    const std::string header = "File=\"\" Format=\"List\" CharactersPerInch=\"12\" LinesPerInch=\"6\" "
                               "CharactersPerLine=\"80\" LinesPerPage=\"66\" BottomLine=\"60\" "
                               "BlankLabelsPerPackage=\"0\" NumberOfLabelsAcross=\"1\" EachLableDiffernt=\"No\"";
    std::filesystem::create_directories(folder.Path() + "/reports");
    folder.Write("reports/qprprt0Z.xml", "<Report Name=\"Zip\" AlphaReportID=\"0Z\" " + header +
                                             "><Sort><Field Name=\"Af9\"/></Sort></Report>\n");
    folder.Write("reports/qprprt0Y.xml",
                 "<Report Name=\"Name\" AlphaReportID=\"0Y\" " + header +
                     "><Questions><Question Number=\"1\" QuestionString=\"Name\" AnswerType=\"String\" "
                     "LengthOfAnswer=\"20\" DefaultAnswer=\"\"/></Questions><Sort><Field Name=\"Af61\"/></Sort>"
                     "<Select><Item Field1=\"Af61\" Condition=\"=\" Field2=\"Rmfq1\" Continuation=\"End\"/></Select>"
                     "</Report>\n");
    const auto run = [&](const std::string& arguments) {
        const std::string out = folder.File("stdout"), err = folder.File("stderr");
        const std::string command = std::string(VX_PROGRAM_DIR) + "/report-tool --reports '" + folder.Path() +
                                    "/reports' gather " + arguments + " --list '" + options.ListFile + "' >'" + out +
                                    "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        return ToolRun {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(out), Read(err)};
    };

    const ToolRun zip = run("0Z --date 03/01/2024");
    ASSERT_EQ(zip.Status, 0) << zip.Err;
    EXPECT_EQ(zip.Out.substr(0, 18), "result 0\nsource 3\n");
    EXPECT_EQ(std::count(zip.Out.begin(), zip.Out.end(), '\n'), 8);
    EXPECT_EQ(zip.Out.substr(18, 3), "\t4\n");  // ZIP 00001 first

    EXPECT_EQ(run("0Y --answer \"1=O'Brien\"").Out, "result 0\nsource 3\n\t4\n");
    EXPECT_EQ(run("0Y --answer \"1=x' or 'a'='a\"").Out, "result 27\nsource 3\n");
    EXPECT_EQ(run("0Y --answer 31=x").Status, 2);
}

}  // namespace
