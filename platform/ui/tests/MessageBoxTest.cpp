/*
 * Checks how MessageDlg arrives at a button: an installed answer decides first, then suppression
 * gives the default button, and only without either does a real box appear. Both hooks outlive a
 * single call, so answers are installed through ScopedMessageBoxAnswer and the fixture clears the
 * suppression after each test. The last tests press a button on a real box and ask from a worker
 * thread.
 */
#include "platform/ui/MessageBox.h"

#include "QtTestApp.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace vxui;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureQtApp(); }
    // One test installs a lambda that refers to its own local variable; left in place, it would be
    // called after that variable is gone.
    void TearDown() override { SetMessageBoxSuppressed({}); }
};

TEST_F(MessageBoxTest, InstalledAnswerSeesTheRequestAndChoosesTheButton)
{
    std::vector<MessageBoxRequest> seen;
    ScopedMessageBoxAnswer answer([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return mrNo;
    });
    EXPECT_EQ(mrNo, MessageDlg("Delete the list?", MsgDlgType::mtConfirmation, mbYesNo));
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("Delete the list?", seen[0].text);
    EXPECT_EQ("Confirm", seen[0].caption);
    EXPECT_EQ(mbYesNo, seen[0].buttons);
    // The set holds no OK, so the default falls to Yes.
    EXPECT_EQ(mrYes, seen[0].defaultResult);
}

TEST_F(MessageBoxTest, StandardCaptionsAndAnExplicitCaption)
{
    std::string caption;
    ScopedMessageBoxAnswer answer([&](const MessageBoxRequest& r) {
        caption = r.caption;
        return r.defaultResult;
    });
    const struct { MsgDlgType type; const char* caption; } cases[] = {
        {MsgDlgType::mtWarning, "Warning"},
        {MsgDlgType::mtError, "Error"},
        {MsgDlgType::mtInformation, "Information"},
        {MsgDlgType::mtConfirmation, "Confirm"},
    };
    for (const auto& c : cases) {
        MessageDlg("x", c.type, mbOK);
        EXPECT_EQ(c.caption, caption);
    }
    MessageDlg("x", MsgDlgType::mtInformation, mbOK, nullptr, "Roriravidev");
    EXPECT_EQ("Roriravidev", caption);
}

TEST_F(MessageBoxTest, DefaultButtonOfEachSet)
{
    EXPECT_EQ(mrOk, DefaultResultOf(mbOKCancel));
    EXPECT_EQ(mrYes, DefaultResultOf(mbYesNoCancel));
    // Abort has the lower bit, yet Retry wins, because it is looked for by name before the first
    // button present is taken.
    EXPECT_EQ(mrRetry, DefaultResultOf(mbAbort | mbRetry | mbIgnore));
    EXPECT_EQ(mrCancel, DefaultResultOf(mbCancel));
    // An empty set has no button to fall back on and gives mrNone.
    EXPECT_EQ(mrNone, DefaultResultOf(0));
}

TEST_F(MessageBoxTest, SuppressedBoxesAnswerTheirDefaultWithoutAWindow)
{
    bool unattended = true;
    // Captured by reference, as the predicate is asked again for every box.
    SetMessageBoxSuppressed([&] { return unattended; });
    EXPECT_EQ(mrYes, MessageDlg("Go on?", MsgDlgType::mtConfirmation, mbYesNo));
    EXPECT_EQ(mrCancel, MessageDlg("Broken", MsgDlgType::mtWarning, mbCancel));
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
}

TEST_F(MessageBoxTest, AnInstalledAnswerWinsOverSuppression)
{
    SetMessageBoxSuppressed([] { return true; });
    ScopedMessageBoxAnswer answer([](const MessageBoxRequest&) { return mrNo; });
    // Suppression would have answered Yes, the default of this set, so No can come only from the
    // installed answer.
    EXPECT_EQ(mrNo, MessageDlg("Go on?", MsgDlgType::mtConfirmation, mbYesNo));
}

TEST_F(MessageBoxTest, ScopedAnswerRestoresThePreviousOne)
{
    ScopedMessageBoxAnswer outer([](const MessageBoxRequest&) { return mrAbort; });
    {
        ScopedMessageBoxAnswer inner([](const MessageBoxRequest&) { return mrIgnore; });
        EXPECT_EQ(mrIgnore, MessageDlg("x", MsgDlgType::mtError, mbAbort | mbIgnore));
    }
    // The inner answer ended with its block, and its destructor put the outer one back.
    EXPECT_EQ(mrAbort, MessageDlg("x", MsgDlgType::mtError, mbAbort | mbIgnore));
}

TEST_F(MessageBoxTest, ShownBoxReturnsTheButtonPressedOnIt)
{
    // No answer installed: the real box comes up; press its No button.
    QTimer::singleShot(0, [] {
        // Runs inside the event loop of the open box: the timer is queued before MessageDlg blocks
        // and fires once the box is up.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(QStringLiteral("Keep the changes?"), box->text());
        box->button(QMessageBox::No)->click();
    });
    // Yes is the default here, so getting No shows that the click decided the result.
    EXPECT_EQ(mrNo, MessageDlg("Keep the changes?", MsgDlgType::mtConfirmation, mbYesNoCancel));
}

TEST_F(MessageBoxTest, WorkerThreadBoxIsAnsweredToo)
{
    ScopedMessageBoxAnswer answer([](const MessageBoxRequest& r) {
        // Two different results show that the worker's own text reached the answer.
        return r.text == "from worker" ? mrOk : mrCancel;
    });
    int result = mrNone;
    std::thread worker([&] { result = MessageDlg("from worker", MsgDlgType::mtInformation, mbOK); });
    // join blocks the main thread without running its events, so an installed answer must be given
    // without the main thread's help or the test would hang. It also makes reading result
    // afterwards free of a race.
    worker.join();
    EXPECT_EQ(mrOk, result);
}
