// Test > Test ability to run Java eDoc program against the communicator
// stand-in: the communicator reached with the list's settings is asked for
// "help" and shut down, and the eDoc dialog may close again afterwards, also
// when nothing answered.
#include "shell/start/EDocForms.h"

#include "edoc/session/TpdgMXEP.h"

#include "CommunicatorStandIn.h"
#include "session/tests/SessionListSupport.h"
#include "session/tests/NewTestList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct EDocCommunicatorCommand : ::testing::Test {
    sessiontest::ListModules modules;
    sessiontest::AnsweredBoxes boxes;
    std::string listPath = modules.home / "lists/Weekly.zcl";

    void SetUp() override
    {
        EnsureQtApplication();
        ASSERT_EQ(sessiontest::NewTestList(modules.list, listPath), listPath);
        modules.list.OpenList(listPath);
    }
    void TearDown() override
    {
        if (modules.list.IsListOpen()) modules.list.CloseList();
    }
};

TEST_F(EDocCommunicatorCommand, TheCommunicatorIsAskedForHelpAndShutDownAndTheDialogMayCloseAgain)
{
    TCommunicatorStandIn standIn("word Sesame\n");
    TpdgMXEP session;
    session.TemPort = standIn.port;
    session.ShutdownWord = "Sesame";
    session.LogFolder = standIn.folder.Path() + "/";
    TestEDocCommunicator(session);

    // A list that never passed its production verification talks to TEM.
    EXPECT_TRUE(session.UseTEM);
    const std::vector<std::string> received = standIn.Received();
    auto at = [&received](const std::string& line) {
        return std::find(received.begin(), received.end(), line) - received.begin();
    };
    ASSERT_LT(at("help"), static_cast<long>(received.size())) << ::testing::PrintToString(received);
    EXPECT_EQ(received.back(), "shutdown Sesame");
    EXPECT_LT(at("help"), at("shutdown Sesame"));
    EXPECT_TRUE(session.CanClose);
    EXPECT_TRUE(session.isVisible());
    session.close();
    EXPECT_FALSE(session.isVisible());
}

TEST_F(EDocCommunicatorCommand, NothingAnsweringStillLetsTheDialogClose)
{
    TCommunicatorStandIn files("", false);
    TpdgMXEP session;
    session.TemPort = TCommunicatorStandIn::FreePort();
    session.ConnectRetryPauseMs = 1;
    session.LogFolder = files.folder.Path() + "/";
    // No Java runtime to start a communicator with.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", files.folder.Path().c_str(), 1);
    TestEDocCommunicator(session);
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(session.NotConnected);
    EXPECT_TRUE(session.CanClose);
}

}  // namespace
