// Printing to a real CUPS queue: the test starts its own scheduler (cupsd, in
// a folder of its own, on a local socket), creates a queue whose device keeps
// every job as a file beside the job's options, and checks what arrives: the
// pages, their size and the orientation the job asked for.
#include "PdfTools.h"
#include "printengine/core/PrintEngine.h"
#include "testsupport/PrivateCups.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;
namespace fs = std::filesystem;

namespace {
using privatecups::PrivateCups;
using privatecups::cupsd;
using privatecups::lpadmin;
using privatecups::readFile;

void printPages(PrintEngine& pe, int pages)
{
    PageEngine& e = *pe.pageEngine();
    for (int p = 1; p <= pages; ++p) {
        e.beginPage();
        e.setFont("Courier", points(12));
        e.placeText(Point(1, 7, UNIT_IN), "Page " + std::to_string(p));
        e.endPage();
    }
    pe.endDoc();
}
}  // namespace

TEST(CupsQueue, JobsArriveWithTheirPagesAndOrientation)
{
    ASSERT_TRUE(fs::exists(cupsd) && fs::exists(lpadmin)) << "cupsd and lpadmin come with cups-daemon and cups-client";
    PrivateCups cups;
    ASSERT_TRUE(cups.ready()) << cups.log();

    struct Case {
        int orientation;
        const char* ranges;  // empty: the whole document
        const char* pages;
        const char* requested;
    } cases[] = {
        {PORTRAIT, "", "3", "orientation-requested=3"},
        {LANDSCAPE, "", "3", "orientation-requested=4"},
        {PORTRAIT, "2-999999999", "2", "orientation-requested=3"},
    };
    for (const Case& c : cases) {
        PrintEngine pe;
        pe.setFontDirectory(std::string(VX_PROGRAM_DIR) + "/fonts");
        pe.setPageSize(8.5, 11);
        pe.setOrientation(c.orientation);
        pe.setDocumentName("Queue test");
        ASSERT_EQ(pe.selectPrinter("gdi", "vxtest"), 0);
        printPages(pe, 3);
        if (*c.ranges)
            pe.printPageRanges(c.ranges);
        else
            pe.printDoc();
        pe.closePrinter();
    }
    const std::vector<std::string> jobs = cups.arrived(3);
    ASSERT_EQ(jobs.size(), 3u) << cups.log();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(jobs[i]);
        EXPECT_EQ(pdfInfo(jobs[i], "Pages"), cases[i].pages);
        // Letter paper either way; the job tells the queue how to turn it.
        EXPECT_EQ(pdfInfo(jobs[i], "Page size").substr(0, 13), "612 x 792 pts");
        EXPECT_NE(readFile(jobs[i] + ".options").find(cases[i].requested), std::string::npos)
            << readFile(jobs[i] + ".options");
    }
    EXPECT_NE(pdfText(jobs[2]).find("Page 2"), std::string::npos);
}

TEST(CupsQueue, AQueueTheSchedulerDoesNotKnowRefusesTheJobWithItsReason)
{
    PrivateCups cups;
    ASSERT_TRUE(cups.ready()) << cups.log();
    PrintEngine pe;
    pe.setFontDirectory(std::string(VX_PROGRAM_DIR) + "/fonts");
    ASSERT_EQ(pe.selectPrinter("gdi", "no-such-queue"), 0);
    printPages(pe, 1);
    try {
        pe.printDoc();
        FAIL() << "the job was taken";
    } catch (const GDIStartDocException& e) {
        EXPECT_NE(std::string(e.what()).find("no-such-queue"), std::string::npos) << e.what();
    }
}
