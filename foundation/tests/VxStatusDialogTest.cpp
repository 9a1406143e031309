/*
 * Drives a progress dialog through its calls and reads the outcome from its controls, found by
 * name. The calls change the dialog's state, and UpdateControls or event processing carries that
 * state to the widgets. FinishAndWait turns the cancel button into Done and runs its own event
 * loop until it is pressed, so the tests queue that press with a timer beforehand. The
 * program-wide dialog and the check for someone at the screen are static and shared by all tests,
 * so whoever sets them has to clear them again.
 */
#include "foundation/forms/VxStatusDialog.h"

#include "base/VxException.h"
#include "platform/ui/FormAccess.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <time.h>

using vxui::FindControl;

class VxStatusDialogTest : public ::testing::Test {
protected:
    // Someone is at the screen, whatever run mode this machine's user has.
    VxStatusDialogTest() { TPVxStatusDialog::SetNoOneToWaitFor([] { return false; }); }
    // The hook is static, so an empty one is set to keep this answer from reaching later tests.
    ~VxStatusDialogTest() override { TPVxStatusDialog::SetNoOneToWaitFor({}); }

    QProgressBar* Bar() { return FindControl<QProgressBar>(&dialog, "pbProgress"); }
    QString Details() { return FindControl<QPlainTextEdit>(&dialog, "mmDetails")->toPlainText(); }
    QString Caption() { return FindControl<QPushButton>(&dialog, "btnCancel")->text(); }

    TPVxStatusDialog dialog;
};

TEST_F(VxStatusDialogTest, StartsWorkingWithTenStepsAndOneLine)
{
    EXPECT_EQ("Working, please wait.", dialog.GetTask());
    EXPECT_EQ(10, dialog.GetMax());
    EXPECT_EQ(0, dialog.GetProgress());
    EXPECT_EQ(std::vector<std::string>{"Working, please wait."}, dialog.GetLines());
    EXPECT_TRUE(dialog.GetEnableCancel());
    EXPECT_FALSE(dialog.GetIsCancelled());
    dialog.UpdateControls();
    EXPECT_EQ(QStringLiteral("&Cancel"), Caption());
    EXPECT_EQ(QStringLiteral("Working, please wait."), dialog.windowTitle());
}

TEST_F(VxStatusDialogTest, TaskLineClearsLinesStatusAndCounts)
{
    FindControl<QCheckBox>(&dialog, "cbShowDetails")->setChecked(true);
    dialog.AddProgress("step one");
    dialog.AddInformation("note");
    dialog.AddLine("bad", slError);
    dialog.UpdateControls();
    // Only AddProgress moves the count; the information and the error line leave it at 1.
    EXPECT_EQ(1, dialog.GetProgress());
    EXPECT_EQ("bad", dialog.StatusLine(3));
    EXPECT_TRUE(Details().endsWith("note\nbad"));

    // A new task also sets the number of steps to 0, so SetMax has to come after SetTask, never
    // before it.
    dialog.SetTask("Backing up the list");
    EXPECT_EQ(std::vector<std::string>{"Backing up the list"}, dialog.GetLines());
    EXPECT_EQ("", dialog.StatusLine(2));
    EXPECT_EQ("", dialog.StatusLine(3));
    EXPECT_EQ(0, dialog.GetProgress());
    EXPECT_EQ(0, dialog.GetMax());
    dialog.UpdateControls();
    EXPECT_EQ(QStringLiteral("Backing up the list"), Details());
    EXPECT_EQ(QStringLiteral("Backing up the list"), dialog.windowTitle());

    dialog.AddProgress("copying");
    dialog.UpdateControls();
    EXPECT_EQ(QStringLiteral("Backing up the list\ncopying"), Details());
    EXPECT_EQ("copying", dialog.StatusLine(2));
}

TEST_F(VxStatusDialogTest, BarScalesStepCountsBeyondItsRange)
{
    // The bar counts in int, whose largest value is 2,147,483,647. Five billion steps are divided
    // by 5,000,000,000 / 2,147,483,647, about 2.328, so 2.5 billion lands at half the bar, give or
    // take one for rounding.
    dialog.SetMax(5'000'000'000LL);
    dialog.SetProgress(2'500'000'000LL);
    dialog.UpdateControls();
    EXPECT_EQ(2147483647, Bar()->maximum());
    EXPECT_NEAR(2.328, dialog.BarScale(), 0.001);
    EXPECT_NEAR(2147483647 / 2, Bar()->value(), 1);

    // No steps: the bar stands empty, it does not move by itself.
    dialog.SetMax(-5);
    dialog.UpdateControls();
    EXPECT_EQ(1, Bar()->maximum());
    // Below 1 rather than equal to 0, since a QProgressBar without a value reports -1.
    EXPECT_LT(Bar()->value(), 1);
    EXPECT_EQ(1.0, dialog.BarScale());

    // A count that fits in an int is passed on unscaled: 100 of 400.
    dialog.SetMax(400);
    dialog.SetProgress(100);
    dialog.UpdateControls();
    EXPECT_EQ(400, Bar()->maximum());
    EXPECT_EQ(100, Bar()->value());
}

TEST_F(VxStatusDialogTest, LongTaskIsShownAsHeadDotsAndTail)
{
    const std::string task = "Restoring " + std::string(120, 'x') + " from C:/Backups/Weekly.zcb";
    dialog.SetTask(task);
    dialog.UpdateControls();
    const std::string shown = dialog.StatusLine(1);
    const size_t dots = shown.find("...");
    ASSERT_NE(std::string::npos, dots);
    EXPECT_EQ(task.substr(0, dots), shown.substr(0, dots));
    const std::string tail = shown.substr(dots + 3);
    EXPECT_EQ(task.substr(task.size() - tail.size()), tail);
    // The shortened text keeps as many characters from the start as from the end, so both the
    // action and the file name stay readable.
    EXPECT_EQ(dots, tail.size());
    auto* label = FindControl<QLabel>(&dialog, "lblStatus1");
    // The text has to fit the width of the status frame less 16 pixels, measured in the label's
    // own font.
    const int room = FindControl<QWidget>(&dialog, "gbStatus")->width() - 16;
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), room);
    EXPECT_EQ(task, dialog.GetTask());  // the title keeps the whole text
}

TEST_F(VxStatusDialogTest, StatusLogGetsOneStampedLinePerAddLine)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("status.zsl").toStdString();
    // The dialog hasn't been given the path yet, so adding a line must not create the file.
    dialog.AddInformation("nothing logged yet");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));

    dialog.SetLogFile(path);
    dialog.AddInformation("List opened");
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    file.close();
    // The file is opened without text mode, so the line ends arrive as they were written.
    EXPECT_EQ(1, content.count("\r\n"));
    const QRegularExpression form(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d Information: List opened\r\n$)");
    EXPECT_TRUE(form.match(QString::fromLatin1(content)).hasMatch()) << content.toStdString();

    // Setting a task writes a log line too, and each call appends to the line already there.
    // Splitting at "\n" leaves the "\r" on each piece.
    dialog.SetTask("Second");
    dialog.AddProgress("p");
    dialog.AddLine("e", slError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(5, lines.size());  // four lines and the empty rest
    EXPECT_TRUE(lines[1].endsWith(" Task: Second\r"));
    EXPECT_TRUE(lines[2].endsWith(" Progress: p\r"));
    EXPECT_TRUE(lines[3].endsWith(" Error: e\r"));
}

TEST_F(VxStatusDialogTest, UnwritableLogRaisesToTheCaller)
{
    QTemporaryDir dir;
    // Naming the log doesn't open it. The missing folder shows only when the first line is
    // written, and that error must reach the caller.
    dialog.SetLogFile(dir.filePath("missing/status.zsl").toStdString());
    EXPECT_THROW(dialog.AddInformation("x"), EVxException);
}

TEST_F(VxStatusDialogTest, NewDialogTakesTheProgramWideLog)
{
    TPVxStatusDialog::SetProgramWide(&dialog);
    dialog.SetLogFile("/tmp/program-wide.zsl");
    {
        TPVxStatusDialog second;
        // The second dialog was never told the path; it picks it up from the program-wide dialog
        // when constructed.
        EXPECT_EQ("/tmp/program-wide.zsl", second.GetLogFile());
    }
    // The static pointer must be cleared here, because the dialog it points to ends with this
    // test.
    TPVxStatusDialog::SetProgramWide(nullptr);
}

TEST_F(VxStatusDialogTest, CannotBeClosedWhileCancelIsDisabled)
{
    dialog.show();
    dialog.SetEnableCancel(false);
    dialog.UpdateControls();
    // While cancelling is disabled, closing the window, pressing Escape and triggering the action
    // are all refused, and none of them sets the cancel flag.
    EXPECT_FALSE(dialog.close());
    vxui::PressKey(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.GetIsCancelled());
    EXPECT_FALSE(vxui::TriggerAction(&dialog, "actCancel"));

    dialog.SetEnableCancel(true);
    dialog.UpdateControls();
    EXPECT_TRUE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(VxStatusDialogTest, CancelFlagsAndCallsTheHandler)
{
    TPVxStatusDialog* sender = nullptr;
    dialog.SetOnCancel([&](TPVxStatusDialog* s) { sender = s; });
    dialog.show();
    EXPECT_TRUE(vxui::ClickControl(&dialog, "btnCancel"));
    EXPECT_TRUE(dialog.GetIsCancelled());
    EXPECT_EQ(&dialog, sender);
    EXPECT_TRUE(dialog.isVisible());  // cancelling only asks the operation to stop
}

TEST_F(VxStatusDialogTest, FinishAndWaitReturnsOnlyAfterDone)
{
    bool handlerCalled = false;
    dialog.SetOnCancel([&](TPVxStatusDialog*) { handlerCalled = true; });
    dialog.SetMax(40);
    dialog.SetEnableCancel(false);
    dialog.show();
    QString captionWhileWaiting;
    bool pressed = false;
    // Queued first, because FinishAndWait blocks. The timer fires once the waiting loop runs,
    // which is the only moment when the caption reads "&Done".
    QTimer::singleShot(0, [&] {
        captionWhileWaiting = Caption();
        pressed = vxui::TriggerAction(&dialog, "actCancel");
    });
    dialog.FinishAndWait();
    // Cancelling was disabled above, yet the press goes through: waiting enables the action again
    // in its role as Done. In that role it neither sets the cancel flag nor calls the handler.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(QStringLiteral("&Done"), captionWhileWaiting);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(handlerCalled);
    EXPECT_FALSE(dialog.GetIsCancelled());
    // No step was reported, so finishing itself fills the count up to the maximum of 40.
    EXPECT_EQ(40, dialog.GetProgress());
    EXPECT_EQ(Bar()->maximum(), Bar()->value());
    dialog.UpdateControls();
    // The Done role lasts only for the wait; the next update shows the cancel caption again.
    EXPECT_EQ(QStringLiteral("&Cancel"), Caption());
}

TEST_F(VxStatusDialogTest, FinishAndWaitSleepsWhileItWaits)
{
    dialog.SetMax(0);  // a bar without steps moves by itself until Done fills it
    dialog.show();
    QTimer::singleShot(1500, [&] { vxui::TriggerAction(&dialog, "actCancel"); });
    // Measures processor time of the whole process, which stands still while it sleeps, unlike the
    // steady clock below.
    const auto cpu = [] {
        timespec now {};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return now.tv_sec + now.tv_nsec / 1e9;
    };
    // For a wait of 1.5 seconds the limit comes to 0.09 seconds of processor time, while a moving
    // bar at a tenth of a core would use about 0.15.
    const double cpuBefore = cpu();
    const auto wallBefore = std::chrono::steady_clock::now();
    dialog.FinishAndWait();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    // Slightly less than the timer's 1500 ms, to allow for its tolerance.
    EXPECT_GE(wall, 1.4);
    // A spinning wait burns a whole core, a moving bar a tenth of one; a
    // sleeping wait next to nothing.
    EXPECT_LT(cpu() - cpuBefore, 0.06 * wall);
    EXPECT_EQ(Bar()->maximum(), Bar()->value());
    // Needed beside the check above, which a busy bar with value and maximum both 0 would pass as
    // well.
    EXPECT_GT(Bar()->maximum(), 0);
}

TEST_F(VxStatusDialogTest, AWaitingDialogGoesAboveAModalWindowAndBack)
{
    QDialog bed;
    bool onTop = false, pressed = false;
    // Three event loops' worth of order matters here: this callback runs inside the exec of the
    // modal window, and the inner timer fires inside FinishAndWait. The inner one has to be
    // started before the wait begins, as nothing after that call runs until Done is pressed.
    QTimer::singleShot(0, [&] {
        dialog.show();
        QTimer::singleShot(50, [&] {
            onTop = QApplication::activeModalWidget() == &dialog;
            pressed = vxui::TriggerAction(&dialog, "actCancel");
        });
        dialog.FinishAndWait();
        // Ends the outer window's loop; without it exec would not return.
        bed.done(QDialog::Accepted);
    });
    bed.exec();
    EXPECT_TRUE(onTop);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(dialog.isVisible());
    // The dialog becomes modal only for the wait, to receive input above the other window, and
    // must give that up afterwards.
    EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
}

TEST_F(VxStatusDialogTest, FinishAndWaitDoesNotWaitWhenNoOneIsThere)
{
    // Replaces the answer set by the fixture. No press is queued, so if the dialog did wait, the
    // test would hang here.
    TPVxStatusDialog::SetNoOneToWaitFor([] { return true; });
    dialog.SetMax(7);
    dialog.show();
    dialog.FinishAndWait();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetProgress(), 7);
}

TEST_F(VxStatusDialogTest, WorkerThreadFeedsTheStateAndPaintingShowsIt)
{
    // Turned on before the worker starts, since its calls come from a thread that must not touch
    // the widgets.
    dialog.SetThreadedCall(true);
    dialog.SetTask("Fetching");
    dialog.SetMax(500);
    std::thread worker([&] {
        for (int i = 1; i <= 500; ++i)
            dialog.AddProgress("record " + std::to_string(i));
    });
    worker.join();
    // The worker has ended, but the widgets are updated on this thread. Processing events is
    // enough to bring them up to date, without a call to UpdateControls.
    QCoreApplication::processEvents();
    EXPECT_EQ(500, dialog.GetProgress());
    // The task's own line plus one for each of the 500 records.
    EXPECT_EQ(501u, dialog.GetLines().size());
    EXPECT_EQ(500, Bar()->value());
    EXPECT_EQ(QStringLiteral("record 500"), FindControl<QLabel>(&dialog, "lblStatus2")->text());
}

TEST_F(VxStatusDialogTest, OwnerIsDisabledWhileShownAndDetailsResize)
{
    QWidget owner;
    owner.show();
    TPVxStatusDialog owned(&owner);
    owned.show();
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_EQ(187, owned.height());
    FindControl<QCheckBox>(&owned, "cbShowDetails")->setChecked(true);
    // The details add 185 pixels: 187 + 185 = 372. The button moves down by the same amount, from
    // 152 to 337, and unticking the box takes the height back.
    EXPECT_EQ(372, owned.height());
    EXPECT_EQ(152 + 185, FindControl<QWidget>(&owned, "btnCancel")->y());
    FindControl<QCheckBox>(&owned, "cbShowDetails")->setChecked(false);
    EXPECT_EQ(187, owned.height());
    owned.hide();
    // Hiding the dialog is enough to enable the owner again; it doesn't have to be destroyed.
    EXPECT_TRUE(owner.isEnabled());
}
