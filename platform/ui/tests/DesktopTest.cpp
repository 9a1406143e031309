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

}  // namespace
