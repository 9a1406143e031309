// report-tool print against print-job: the same job through the program's
// printing data module and through the library alone gives the same pages,
// text and bytes; a failed job says why and exits 1.
#include "printengine/core/tests/EndedJob.h"
#include "printengine/core/tests/PdfTools.h"

#include "PrintingTestSupport.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

using namespace printingtest;

namespace {

// Commands are built by appending a slash and a tool name, so the folder carries no slash at its
// end.
const std::string kBin = VX_PROGRAM_DIR;

// What one command left behind: its standard output alone, and its exit code, or -1 when it did
// not end by exiting.
struct ToolRun {
    std::string out;
    int status = -1;
};

// The command goes through the shell, so callers put single quotes round each path. It inherits
// TMPDIR from this process, which is why a TempHome must exist before the call.
ToolRun RunTool(const std::string& command)
{
    ToolRun run;
    // The deleter closes the pipe if the reading throws; on the normal way out release() hands it
    // over, so pclose runs once.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    char buffer[4096];
    size_t n = 0;
    // Read to the end of the output first: closing earlier could cut off a tool that is still
    // writing.
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        run.out.append(buffer, n);
    const int status = pclose(pipe.release());
    // pclose gives a wait status, not an exit code: a tool that exits with 1 usually shows up as
    // 256 until it is unpacked.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(ReportToolPrint, GivesThePagesTextAndBytesOfPrintJob)
{
    TempHome home;
    const std::string job = home.Write("job.xml", ReportJob(3));
    const std::string a = home.File("a.pdf"), b = home.File("b.pdf");
    ToolRun run = RunTool(kBin + "/report-tool print '" + job + "' --engine report --printer 'file:" + a + "'");
    EXPECT_EQ(run.out, "SUCCESS.\n");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(RunTool(kBin + "/print-job --output 'file:" + b + "' '" + job + "'").status, 0);
    EXPECT_EQ(pdfInfo(a, "Pages"), "3");
    EXPECT_EQ(pdfInfo(a, "Pages"), pdfInfo(b, "Pages"));
    EXPECT_EQ(pdfText(a), pdfText(b));
    // Three pages of 60 lines make 180, so this line proves the last page is complete.
    EXPECT_NE(pdfText(a).find("Line 180"), std::string::npos);

    const std::string driver = "'Plain Text Report Output'";
    run = RunTool(kBin + "/report-tool print '" + job + "' --engine renewal --printer unused --driver " + driver +
                  " --output '" + home.File("a.txt") + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    ASSERT_EQ(RunTool(kBin + "/print-job --driver " + driver + " --output '" + home.File("b.txt") + "' '" + job + "'")
                  .status,
              0);
    EXPECT_EQ(ReadBytes(home.File("a.txt")), ReadBytes(home.File("b.txt")));
    // ReadBytes gives an empty string for a file that is missing, so two absent files would pass
    // the comparison above.
    EXPECT_FALSE(ReadBytes(home.File("a.txt")).empty());
    EXPECT_TRUE(home.LeftPrintFiles().empty());
}

TEST(ReportToolPrint, AFailedJobSaysWhyAndExitsOne)
{
    TempHome home;
    // Neither element is closed, so the parser runs out of input; its own message has to reach the
    // tool's output.
    const std::string bad = home.Write("bad.xml", "<printjob><report>");
    const ToolRun run = RunTool(kBin + "/report-tool print '" + bad + "' --engine label --printer x --driver CSV " +
                                "--output '" + home.File("l.csv") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("no element found"), std::string::npos) << run.out;
    EXPECT_NE(run.out, "SUCCESS.\n");
    // An unknown engine name exits with 2, which keeps a wrong call apart from a job that failed.
    EXPECT_EQ(RunTool(kBin + "/report-tool print '" + bad + "' --engine nothing --printer x").status, 2);
    EXPECT_TRUE(home.LeftPrintFiles().empty());
}

// SIGTERM while the raw output of a dot-matrix job is being written beside
// its temporary file: both go with the tool, and nothing reaches the printer.
TEST(ReportToolPrint, EndedInTheMiddleOfARawJobItLeavesNoTemporaryFile)
{
    TempHome home;
    // 1500 pages of 60 lines are 90,000 lines, enough work for the signal to arrive while the job
    // is still writing.
    const std::string job = home.Write("job.xml", ReportJob(1500));
    const EndedJob ended = endWhileWriting({kBin + "/report-tool", "print", job, "--engine", "report", "--printer",
                                            "file:" + home.File("raw.out"), "--driver", "24-Pin Dot Matrix Printer"},
                                           "/.TPE", home.Folder().Path());
    ASSERT_TRUE(ended.signalled) << "the job ended before its temporary file was seen";
    // The tool must exit by itself with 128 + 15 = 143. A process killed outright by the signal
    // would fail WIFEXITED.
    EXPECT_TRUE(WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 128 + SIGTERM) << ended.status;
    EXPECT_TRUE(home.LeftPrintFiles().empty());
    EXPECT_FALSE(std::filesystem::exists(home.File("raw.out")));
}
