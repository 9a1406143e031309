/*
 * Drives the modal date chooser through its named controls and actions and checks the text it
 * hands back. Each run goes through RunChooser: the test sets Text, Title or Required, a callback
 * works on the open dialog and ends it with actOK or actCancel, and the result is read from Text
 * afterwards. An empty Text means no date.
 */
#include "foundation/forms/TPVxCalendar.h"

#include "foundation/text/VxDateTime.h"
#include "platform/ui/FormAccess.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Shows the chooser, lets `act` work on it, and answers its result.
int RunChooser(TPVxCalendar& chooser, const std::function<void()>& act)
{
    // Queued before exec() because exec() blocks in its own event loop, which then runs `act` with
    // the dialog open. `act` must close the dialog, or exec() does not return.
    QTimer::singleShot(0, act);
    return chooser.exec();
}

QCalendarWidget* CalendarOf(TPVxCalendar& c)
{
    return vxui::FindControl<QCalendarWidget>(&c, "mcDate");
}

}  // namespace

// With Required set, the no-date choice is closed both ways: the check box is disabled and
// triggering its action answers false. OK on a blank Text then gives the working date of today.
TEST(TPVxCalendar, RequiredWithBlankTextCannotReturnNoDate)
{
    TPVxCalendar chooser;
    chooser.Required = true;
    int result = RunChooser(chooser, [&] {
        EXPECT_FALSE(vxui::FindControl<QCheckBox>(&chooser, "cbNoDate")->isEnabled());
        EXPECT_FALSE(vxui::TriggerAction(&chooser, "actNoDate"));
        vxui::TriggerAction(&chooser, "actOK");
    });
    EXPECT_EQ(QDialog::Accepted, result);
    EXPECT_EQ(DateToStrUS(WorkingToday()), chooser.Text);
}

TEST(TPVxCalendar, NotRequiredBlankTextReturnsEmptyUnlessADateIsPicked)
{
    TPVxCalendar chooser;
    chooser.Title = "Expiration";
    RunChooser(chooser, [&] {
        EXPECT_EQ(QStringLiteral("Expiration"), vxui::FindControl<QGroupBox>(&chooser, "gbDate")->title());
        EXPECT_TRUE(vxui::FindControl<QCheckBox>(&chooser, "cbNoDate")->isChecked());
        EXPECT_TRUE(vxui::FindControl<QLabel>(&chooser, "lblDate")->text().isEmpty());
        vxui::TriggerAction(&chooser, "actOK");
    });
    EXPECT_EQ("", chooser.Text);

    // The same chooser runs again with the blank Text left by the first run. An empty Title makes
    // the group box fall back to "Date".
    chooser.Title = "";
    RunChooser(chooser, [&] {
        EXPECT_EQ(QStringLiteral("Date"), vxui::FindControl<QGroupBox>(&chooser, "gbDate")->title());
        CalendarOf(chooser)->setSelectedDate(QDate(2012, 2, 29));
        // setSelectedDate does not emit clicked, so the signal is sent by hand to act as the
        // user's mouse click on the day.
        emit CalendarOf(chooser)->clicked(QDate(2012, 2, 29));
        EXPECT_FALSE(vxui::FindControl<QCheckBox>(&chooser, "cbNoDate")->isChecked());
        EXPECT_EQ(QStringLiteral("02/29/2012"), vxui::FindControl<QLabel>(&chooser, "lblDate")->text());
        vxui::TriggerAction(&chooser, "actOK");
    });
    EXPECT_EQ("02/29/2012", chooser.Text);
}

TEST(TPVxCalendar, CancelReturnsTheTextGivenOnEntry)
{
    TPVxCalendar chooser;
    chooser.Text = "07/23/2009";
    const int result = RunChooser(chooser, [&] {
        EXPECT_EQ(QDate(2009, 7, 23), CalendarOf(chooser)->selectedDate());
        // Both a new date and the no-date action are applied before cancelling, so neither may
        // leak into Text.
        CalendarOf(chooser)->setSelectedDate(QDate(2010, 1, 1));
        vxui::TriggerAction(&chooser, "actNoDate");
        vxui::TriggerAction(&chooser, "actCancel");
    });
    EXPECT_EQ(QDialog::Rejected, result);
    EXPECT_EQ("07/23/2009", chooser.Text);
}

TEST(TPVxCalendar, NoDateClearsAndRestoresTheLabel)
{
    TPVxCalendar chooser;
    chooser.Text = "07/23/2009";
    RunChooser(chooser, [&] {
        auto* label = vxui::FindControl<QLabel>(&chooser, "lblDate");
        EXPECT_EQ(QStringLiteral("07/23/2009"), label->text());
        vxui::ClickControl(&chooser, "cbNoDate");
        EXPECT_TRUE(label->text().isEmpty());
        vxui::ClickControl(&chooser, "cbNoDate");
        EXPECT_EQ(QStringLiteral("07/23/2009"), label->text());
        // The third click leaves the box checked again, so OK returns empty text although a date
        // was given on entry.
        vxui::ClickControl(&chooser, "cbNoDate");
        vxui::TriggerAction(&chooser, "actOK");
    });
    EXPECT_EQ("", chooser.Text);
}
