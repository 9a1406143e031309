// Opening on the desktop: the opener gets the target as one argument; the
// user is told when no opener can start and when the opener could not open
// the target (it ended with a failure), and not when it opened it.
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "testsupport/StandInOpener.h"

#include "QtTestApp.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace vxui;

namespace {

class DesktopOpener : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }

    // Lets queued calls run for a while, or until a box was told.
    void ProcessEvents(std::chrono::milliseconds span, bool untilABox)
    {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until && !(untilABox && !told.empty())) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }

    std::vector<std::string> told;
    ScopedMessageBoxAnswer answer {[this](const MessageBoxRequest& box) {
        told.push_back(box.text);
        return box.defaultResult;
    }};
};

TEST_F(DesktopOpener, AnOpenerThatOpensTheTargetIsNotTold)
{
    TStandInOpener opener(0);
    const std::string address = "https://business.postal.example/a b?x=1&y=2";
    EXPECT_TRUE(OpenOnDesktop(address));
    ASSERT_TRUE(opener.WaitForOpened(1));
    EXPECT_EQ(opener.Opened(), std::vector<std::string> {address});
    ProcessEvents(std::chrono::milliseconds(500), true);
    EXPECT_EQ(told, std::vector<std::string> {});
}

TEST_F(DesktopOpener, AnOpenerThatFailsIsToldWhenItEnds)
{
    for (int status : {3, 4}) {
        SCOPED_TRACE(status);
        told.clear();
        TStandInOpener opener(status);
        EXPECT_TRUE(OpenOnDesktop("/lists/Weekly News.xlsx"));
        ProcessEvents(std::chrono::seconds(20), true);
        EXPECT_EQ(told, std::vector<std::string> {
                            "Unable to open /lists/Weekly News.xlsx: the desktop program could not open it."});
    }
}

TEST_F(DesktopOpener, NoOpenerIsToldAtOnce)
{
    TStandInOpener none(0, false);
    EXPECT_FALSE(OpenOnDesktop("https://gateway.usps.com/"));
    EXPECT_EQ(told, std::vector<std::string> {
                        "Unable to open https://gateway.usps.com/: no desktop program to open it with was found."});
}

// The text of a C++ or Python source without its comments (string
// literals kept), line breaks kept so that lines still count.
std::string WithoutComments(const std::string& text, bool python)
{
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quote) {
            out += ch;
            if (ch == '\\' && i + 1 < text.size()) out += text[++i];
            else if (ch == quote) quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
            out += ch;
        } else if (python ? ch == '#' : text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else if (!python && text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            for (; i < stop; ++i)
                if (text[i] == '\n') out += '\n';
            --i;
        } else {
            out += ch;
        }
    }
    return out;
}

// The roads check of the desktop's opener: every place in the product that
// opens an address or a file with the desktop's programs goes through
// vxui::OpenOnDesktop, which tells the user when the opener could not open
// it. A road past it names the opener another way.
TEST(DesktopOpenerRoads, EveryAddressAndFileIsOpenedThroughTheRoadThatTellsItsFailure)
{
    const char* const shapes[] = {"vxos::OpenOnDesktop", "xdg-open", "QDesktopServices", "webbrowser."};
    // path: reason
    std::map<std::string, std::string> allowed = {
        {"platform/os/Desktop.cpp", "the opener itself"},
        {"platform/ui/Desktop.cpp", "the road: it tells the opener's failure"},
    };
    const std::filesystem::path root = VX_SOURCE_DIR;
    int roads = 0, throughTheRoad = 0;
    std::vector<std::string> bypasses;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        const std::string relative = std::filesystem::relative(it->path(), root).string();
        if (it->is_directory()) {
            // Tests, their stand-ins, benchmarks and build trees are no product.
            if (name == "tests" || name.rfind("build", 0) == 0 || name.front() == '.' || relative == "tools" ||
                relative == "bench" || relative == "testsupport")
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".py") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream raw;
        raw << in.rdbuf();
        const std::string text = WithoutComments(raw.str(), ext == ".py");
        std::istringstream lines(text);
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            if (line.find("vxui::OpenOnDesktop(") != std::string::npos) ++throughTheRoad;
            for (const char* shape : shapes) {
                if (line.find(shape) == std::string::npos) continue;
                ++roads;
                if (!allowed.count(relative)) bypasses.push_back(relative + ":" + std::to_string(number) + ": " + line);
                allowed[relative] = "";  // seen: not stale
            }
        }
    }
    for (const std::string& bypass : bypasses)
        ADD_FAILURE() << bypass << "\n  opens on the desktop past vxui::OpenOnDesktop (platform/ui/Desktop.h), "
                                   "which tells the user when the opener could not open it";
    for (const auto& [path, reason] : allowed)
        EXPECT_TRUE(reason.empty()) << path << ": allowed (" << reason << ") but no longer opens anything: a stale entry";
    std::printf("desktop opener: %d calls through vxui::OpenOnDesktop; %d uses of the opener itself, %zu past it\n",
                throughTheRoad, roads, bypasses.size());
    EXPECT_GT(throughTheRoad, 5);
}

}  // namespace
