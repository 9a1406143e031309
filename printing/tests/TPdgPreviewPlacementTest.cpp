// Where the preview window opens: the user's saved placement kept on the
// screen, the designed size centred the first time, and what closing saves.
#include "printing/dialogs/TPdgPreview.h"
#include "session/tests/SessionConfigSupport.h"

#include "PrintingTestSupport.h"

#include <QScreen>

#include <gtest/gtest.h>

using namespace printingtest;

namespace {

// The order of the members matters: the configuration is set up before `user` binds to its tree,
// and the preview exists before its screen is asked for.
struct Placement : ::testing::Test {
    TempHome home;
    VxTestHives hives;
    sessiontest::TestConfig config;
    TPdgPreview preview;
    QRect screen = preview.screen()->geometry();
    const TutConfig_User_Node& user = ConfigTree->User;

    // State 0 is a normal window and 2 a maximised one. The keys are only stored here; FormShow
    // has to run to apply them.
    void Save(int x, int y, int w, int h, int state = 0)
    {
        user.PreviewWindowX.SetAsInt32(x);
        user.PreviewWindowY.SetAsInt32(y);
        user.PreviewWindowW.SetAsInt32(w);
        user.PreviewWindowH.SetAsInt32(h);
        user.PreviewWindowState.SetAsInt32(state);
    }
};

}  // namespace

TEST_F(Placement, SavedPlacementsStayOnTheScreen)
{
    // Taken before the first FormShow, which may change the window's size.
    const QSize designed = preview.size();
    const QRect centred((screen.width() - designed.width()) / 2, (screen.height() - designed.height()) / 2,
                        designed.width(), designed.height());
    Save(-1, -1, -1, -1);
    preview.FormShow();
    EXPECT_EQ(preview.geometry(), centred);
    // A new user's keys hold 0: no size saved, the designed one.
    Save(0, 0, 0, 0);
    preview.FormShow();
    EXPECT_EQ(preview.geometry(), centred);

    // From 100 short of the right edge, a width of 300 would run 200 over, so x moves back to the
    // screen's width less 300.
    Save(screen.width() - 100, 10, 300, 200);
    preview.FormShow();
    EXPECT_EQ(preview.geometry(), QRect(screen.width() - 300, 10, 300, 200)) << "moved left to end at the edge";

    // The width is cut by 40 to fit, which leaves only x = 0; y rises from -20 to 0, and the
    // height stays 200.
    Save(50, -20, screen.width() + 40, 200);
    preview.FormShow();
    EXPECT_EQ(preview.geometry(), QRect(0, 0, screen.width(), 200)) << "as wide as the screen at 0";
}

TEST_F(Placement, ClosingMaximisedKeepsTheLastNormalPlacement)
{
    Save(20, 30, 400, 300);
    preview.FormShow();
    // This first close stores the normal placement that the maximised close must leave untouched.
    preview.FormClose();
    EXPECT_EQ(user.PreviewWindowState.GetAsInt32(), 0);
    EXPECT_EQ(user.PreviewWindowW.GetAsInt32(), 400);
    preview.setWindowState(Qt::WindowMaximized);
    preview.FormClose();
    EXPECT_EQ(user.PreviewWindowState.GetAsInt32(), 2);
    EXPECT_EQ(user.PreviewWindowX.GetAsInt32(), 20);
    EXPECT_EQ(user.PreviewWindowW.GetAsInt32(), 400);
}
