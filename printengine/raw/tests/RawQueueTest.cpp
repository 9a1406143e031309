// Raw printing to a real CUPS queue: the test's own scheduler on a loopback
// port, a raw queue whose file: device is a file of the test, and print-job
// --queue sending what it wrote. The file must hold exactly those bytes.
#include "platform/spool/RawPrinter.h"
#include "printengine/jobs/tests/JobFiles.h"
#include "testsupport/PrivateCups.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using privatecups::PrivateCups;
using privatecups::readFile;

namespace {
// The device file once it holds as many bytes as expected (or after a wait).
std::string delivered(const std::string& path, size_t size)
{
    for (int tries = 0; tries < 200; ++tries) {
        if (std::filesystem::exists(path) && std::filesystem::file_size(path) >= size)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return readFile(path);
}
}  // namespace

TEST(RawQueue, PrintJobSendsItsBytesUnchanged)
{
    ASSERT_TRUE(std::filesystem::exists(privatecups::cupsd)) << "cupsd comes with cups-daemon";
    PrivateCups cups(PrivateCups::LoopbackPort);
    ASSERT_TRUE(cups.ready()) << cups.log();
    const std::string device = cups.outFile("out.bin");
    ASSERT_TRUE(cups.addQueue("rawlabels", "file://" + device)) << cups.log();

    VxTempFolder folder;
    std::string body;
    for (int i = 1; i <= 6; ++i)
        body += "<line><![CDATA[Label line " + std::to_string(i) + " \x80`,<>]]></line>";
    const std::string job = folder.Write("labels.xml", reportJob(body));
    const std::string out = folder.File("labels.txt");
    const RunResult run = runTool("'" + printJobTool() + "' --driver '8 Line Text Labels' --queue rawlabels --output " +
                                  out + " " + job + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string written = readFile(out);
    ASSERT_NE(written.find("Label line 6 \x80`,<>\r\n"), std::string::npos) << written;
    EXPECT_EQ(delivered(device, written.size()), written) << cups.log();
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
