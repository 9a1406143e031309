// Task > Reports... driven as a user drives it, through ui-script on a new
// sample list: the page printer chosen in Configure Printers is a queue of
// a private CUPS, and Print All on the checked Subscriber List sends the
// report there.
#include "foundation/system/VxUserData.h"
#include "session/tests/SessionTestSupport.h"
#include "testsupport/PrivateCups.h"
#include "testsupport/QProcessWatch.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

std::string RunProgram(const std::string& program, const QStringList& arguments, const std::string& folder,
                const std::string& home)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");  // ui-script sets up its own screen
    environment.insert("HOME", QString::fromStdString(home));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(QString::fromStdString(folder));
    run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/" + program), arguments);
    vxtest::VxProgressWatch watch(std::chrono::seconds(120));
    watch.Watch(home).Log(home);
    const std::string hang = vxtest::WaitForProcess(run, watch);
    if (!hang.empty())
        ADD_FAILURE() << program << " hung: " << hang;
    return run.readAll().toStdString() + "\nexit " + std::to_string(run.exitCode());
}

TEST(ReportsDialogDemo, PrintAllSendsTheSubscriberListToThePagePrinter)
{
    sessiontest::TempHome home;
    privatecups::PrivateCups cups(privatecups::PrivateCups::LoopbackPort);
    ASSERT_TRUE(cups.ready()) << cups.log();
    // VX_DEMO_SHOTS keeps the screenshots in a folder of one's own.
    const char* keep = std::getenv("VX_DEMO_SHOTS");
    const std::string shots = keep && *keep ? std::string(keep) : home / "shots";
    std::filesystem::create_directories(shots);
    std::string list = RunProgram("vxSampleList", {}, shots, home.path());
    list = list.substr(0, list.find('\n'));
    ASSERT_TRUE(std::filesystem::exists(list)) << list;
    const std::string output =
        RunProgram("ui-script",
            {QString::fromStdString(list),
             QString::fromStdString(std::string(VX_SOURCE_DIR) + "/tools/ui-script/demos/reports.script")},
            shots, home.path());
    EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(shots + "/reports-current.png")) << output;
    const auto jobs = cups.arrived(1);
    ASSERT_EQ(jobs.size(), 1u) << output << cups.log();
    EXPECT_GT(std::filesystem::file_size(jobs[0]), 0u);
    // The dialog's run names the list in every page header, as every road does.
    const std::string text = home / "job.txt";
    ASSERT_EQ(std::system(("pdftotext -layout '" + jobs[0] + "' '" + text + "' 2>/dev/null").c_str()), 0);
    std::ifstream in(text);
    int pages = 0;
    for (std::string page; std::getline(in, page, '\f');) {
        if (page.find_first_not_of(" \n") == std::string::npos)
            continue;
        ++pages;
        EXPECT_TRUE(std::regex_search(page, std::regex("List: +Sample List "))) << "page " << pages << "\n" << page;
    }
    EXPECT_GE(pages, 1);
}

// The same road after a close: the close's Periodicals Statistics, checked
// and printed with Print All, reach the printer one report page a sheet:
// every sheet opens with the page's title and ends with its version line.
TEST(ReportsDialogDemo, TheClosesStatisticsPrintOneReportPageASheet)
{
    sessiontest::TempHome home;
    privatecups::PrivateCups cups(privatecups::PrivateCups::LoopbackPort);
    ASSERT_TRUE(cups.ready()) << cups.log();
    std::filesystem::create_directories(home / "lists");
    const std::string list = home / "lists/Closed.zcl";
    const std::string made = RunProgram("make-sample-list", {QString::fromStdString(list), "60"}, home.path(), home.path());
    ASSERT_TRUE(std::filesystem::exists(list)) << made;
    // The close runs unattended; the program leaves that run mode when it ends.
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    const std::string closed = RunProgram("Roriravidev", {"close-issue", QString::fromStdString(list)}, home.path(),
                                          home.path());
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(list).replace_extension(".ci-ok"))) << closed;
    const std::string output =
        RunProgram("ui-script",
            {QString::fromStdString(list),
             QString::fromStdString(std::string(VX_SOURCE_DIR) + "/tools/ui-script/demos/archived-stats.script")},
            home.path(), home.path());
    EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
    const auto jobs = cups.arrived(1);
    ASSERT_EQ(jobs.size(), 1u) << output << cups.log();
    const std::string text = home / "job.txt";
    ASSERT_EQ(std::system(("pdftotext -layout '" + jobs[0] + "' '" + text + "' 2>/dev/null").c_str()), 0);
    std::ifstream in(text);
    int sheets = 0;
    const std::regex title("^\\s*2C Mailroom Report - .* Page: +([0-9]+)\\n");
    const std::regex version("\\n\\s*VXE [^\\n]+\\s*$");
    for (std::string sheet; std::getline(in, sheet, '\f');) {
        ++sheets;
        std::smatch page;
        ASSERT_TRUE(std::regex_search(sheet, page, title)) << "sheet " << sheets << "\n" << sheet;
        EXPECT_EQ(std::stoi(page[1].str()), sheets);
        EXPECT_TRUE(std::regex_search(sheet, version)) << "sheet " << sheets << "\n" << sheet;
    }
    EXPECT_GE(sheets, 2);
}

}  // namespace
