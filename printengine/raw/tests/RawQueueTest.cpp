// Raw printing to a real CUPS queue: the test's own scheduler on a loopback
// port, its raw queue whose device keeps every job as a file, and print-job
// --queue sending what it wrote. The job must hold exactly those bytes.
#include "platform/spool/RawPrinter.h"
#include "printengine/jobs/tests/JobFiles.h"
#include "testsupport/PrivateCups.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>


using privatecups::PrivateCups;
using privatecups::readFile;


TEST(RawQueue, PrintJobSendsItsBytesUnchanged)
{
    ASSERT_TRUE(std::filesystem::exists(privatecups::cupsd)) << "cupsd comes with cups-daemon";
    PrivateCups cups(PrivateCups::LoopbackPort);
    ASSERT_TRUE(cups.ready()) << cups.log();

    VxTempFolder folder;
    std::string body;
    for (int i = 1; i <= 6; ++i)
        body += "<line><![CDATA[Label line " + std::to_string(i) + " \x80`,<>]]></line>";
    const std::string job = folder.Write("labels.xml", reportJob(body));
    const std::string out = folder.File("labels.txt");
    const RunResult run = runTool("'" + printJobTool() + "' --driver '8 Line Text Labels' --queue vxtest --output " +
                                  out + " " + job + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string written = readFile(out);
    ASSERT_NE(written.find("Label line 6 \x80`,<>\r\n"), std::string::npos) << written;
    const std::vector<std::string> jobs = cups.arrived(1);
    ASSERT_EQ(jobs.size(), 1u) << cups.log() << runTool("lpstat -h " + cups.server() + " -W all -l -o 2>&1").out;
    EXPECT_EQ(readFile(jobs[0]), written);
}

// A failing job sends nothing to a queue, as PDF pages or as raw bytes
// with --queue: the one job the queue receives is the good one after them.
TEST(RawQueue, AFailingJobSendsNothing)
{
    PrivateCups cups(PrivateCups::LoopbackPort);
    ASSERT_TRUE(cups.ready()) << cups.log();
    VxTempFolder folder;
    const std::string whole = reportJob("<line>first</line><line>second</line>");
    const std::string cut = folder.Write("cut.xml", whole.substr(0, whole.size() / 2));
    const std::string misplaced = folder.Write("misplaced.xml", reportJob("<line>a</line><bogus/><line>b</line>"));
    const std::string good = folder.Write("good.xml", reportJob("<line>Label line 1</line>"));
    const std::string tool = "'" + printJobTool() + "' ";
    const std::string raw = tool + "--driver '8 Line Text Labels' --queue vxtest --output " + folder.File("labels.txt") + " ";
    for (const std::string& failing : {tool + "--output vxtest " + cut, tool + "--output vxtest " + misplaced, raw + cut,
                                       raw + misplaced}) {
        const RunResult run = runTool(failing + " 2>&1");
        EXPECT_EQ(run.status, 1) << failing << "\n" << run.out;
    }
    const RunResult run = runTool(raw + good + " 2>&1");
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> jobs = cups.arrived(1);
    ASSERT_EQ(jobs.size(), 1u) << cups.log();
    EXPECT_EQ(readFile(jobs[0]), readFile(folder.File("labels.txt")));
}

TEST(RawQueue, UnknownQueueIsNamed)
{
    PrivateCups cups(PrivateCups::LoopbackPort);
    ASSERT_TRUE(cups.ready()) << cups.log();
    VxTempFolder folder;
    const std::string file = folder.Write("x.bin", "bytes");
    try {
        vxspool::printRawFile("nosuchqueue", file, "test");
        FAIL() << "an unknown queue took the job";
    } catch (const vxspool::SpoolError& e) {
        EXPECT_NE(std::string(e.what()).find("nosuchqueue"), std::string::npos) << e.what();
    }
    vxspool::printRawFile("file:" + folder.File("copy.bin"), file, "test");
    EXPECT_EQ(readFile(folder.File("copy.bin")), "bytes");
}
