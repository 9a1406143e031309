// TMyStatusListener (see TMyStatusListener.h). A failed check counts as a
// failed test, like a test that raised: counted as skipped it would hide a
// real fault behind "0 tests failed".
#include "shell/testbed/TMyStatusListener.h"

#include "foundation/forms/VxStatusDialog.h"

#include <QLabel>
#include <QProgressBar>

namespace {

// Turns the callbacks of a test run into log lines, three counters and a progress bar. Reset comes
// before a run, with TestCount already set, since it sizes the bar from it. Each finished leaf
// test raises one counter and moves the bar by one; groups of tests add their start and end lines
// but are not counted. The widgets, the dialog and the line list belong to the caller and may be
// null, in which case their part is left out.
std::string Counted(int count, const std::string& one, const std::string& many)
{
    // 0 gives "0 tests failed", 1 gives "1 test failed".
    return std::to_string(count) + (count == 1 ? one : many);
}

}  // namespace

void TMyStatusListener::Reset()
{
    if (StatusDialog) StatusDialog->SetIsCancelled(false);
    SetPassed(0);
    SetFailed(0);
    SetSkipped(0);
    if (Strings) Strings->clear();
    if (ProgressBar) {
        ProgressBar->setMinimum(0);
        ProgressBar->setMaximum(static_cast<int>(TestCount));
        ProgressBar->setValue(0);
    }
}

void TMyStatusListener::TestingStarts()
{
    if (Strings) Strings->clear();
    Add("Started tests...");
}

void TMyStatusListener::StartTest(const TTestInfo& test) { Add(test.Name + " started..."); }

void TMyStatusListener::AddSuccess(const TTestInfo& test)
{
    if (!test.Leaf) return;
    Add("Passed");
    SetPassed(passed_ + 1);
    Step();
}

void TMyStatusListener::AddError(const TTestInfo& test, const std::string& className, const std::string& message)
{
    if (!test.Leaf) return;
    Add(className + ": " + message);
    SetFailed(failed_ + 1);
    Step();
}

void TMyStatusListener::AddFailure(const TTestInfo& test, const std::string& message)
{
    if (!test.Leaf) return;
    Add(message);
    SetFailed(failed_ + 1);
    Step();
}

void TMyStatusListener::EndTest(const TTestInfo& test) { Add(test.Name + " ended"); }

void TMyStatusListener::TestingEnds() { Add("Done with tests."); }

bool TMyStatusListener::ShouldRunTest(const TTestInfo& test)
{
    // After a cancel a leaf is refused but still counted and stepped: with 12 tests and a cancel
    // after 5, the other 7 become skipped as each is asked for, and TestOK answers false. A group
    // is still let through.
    if (test.Leaf && StatusDialog && StatusDialog->GetIsCancelled()) {
        SetSkipped(skipped_ + 1);
        Step();
        return false;
    }
    return true;
}

void TMyStatusListener::Status(const TTestInfo& test, const std::string& message) { Add(test.Name + " -> " + message); }

void TMyStatusListener::Warning(const TTestInfo& test, const std::string& message)
{
    Add(test.Name + " -> " + message);
}

void TMyStatusListener::Add(const std::string& line)
{
    if (Strings) Strings->push_back(line);
}

void TMyStatusListener::SetPassed(int count)
{
    passed_ = count;
    if (PassLabel)
        PassLabel->setText(QString::fromStdString(std::to_string(count) + " of " + std::to_string(TestCount) +
                                                  " tests passed"));
}

void TMyStatusListener::SetFailed(int count)
{
    failed_ = count;
    if (!ErrorLabel) return;
    ErrorLabel->setText(QString::fromStdString(Counted(count, " test failed", " tests failed")));
    QPalette palette = ErrorLabel->palette();
    // The normal colour comes from the skipped label, because this label's own may still be red
    // from an earlier failure.
    const QColor normal = FailLabel ? FailLabel->palette().color(QPalette::WindowText)
                                    : palette.color(QPalette::WindowText);
    palette.setColor(QPalette::WindowText, count >= 1 ? QColor(Qt::red) : normal);
    ErrorLabel->setPalette(palette);
}

void TMyStatusListener::SetSkipped(int count)
{
    skipped_ = count;
    if (FailLabel) FailLabel->setText(QString::fromStdString(Counted(count, " test skipped", " tests skipped")));
}

void TMyStatusListener::Step()
{
    // QProgressBar ignores a value beyond its maximum, so an extra step leaves a full bar full.
    if (ProgressBar) ProgressBar->setValue(ProgressBar->value() + 1);
}
