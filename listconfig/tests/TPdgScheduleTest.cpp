// The schedule dialogs: the mailing offset as days before or after, the
// frequency Other forcing manual renewal notices, the expiration controls.
#include "ListSetupFixture.h"

#include "listconfig/setup/TPdgListSetup.h"
#include "listconfig/setup/TPdgSchedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace listconfigtest;

namespace {

// Looks a child widget up by its object name and its type T. A wrong name or type gives null and a
// test failure that names the widget. The check is EXPECT because ASSERT only works in functions
// returning void, so a caller still gets the null pointer and uses it.
template <class T>
T* Find(QWidget* form, const char* name)
{
    auto* found = form->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class ScheduleTest : public ListFixture {};

}  // namespace

TEST_F(ScheduleTest, MailingOffsetIsDaysBeforeOrAfter)
{
    TPdgSchedule dialog;
    dialog.Kind = 1;
    dialog.MailingOffset = -2;
    dialog.PublicationFrequency = "W";
    dialog.FormActivate();
    auto* days = Find<QLineEdit>(&dialog, "teDays");
    auto* before = Find<QRadioButton>(&dialog, "rbMinus");
    auto* after = Find<QRadioButton>(&dialog, "rbPlus");
    EXPECT_EQ(days->text().toStdString(), "2");
    EXPECT_TRUE(before->isChecked());
    EXPECT_FALSE(after->isChecked());

    // Zero has no direction, so both radio buttons go off.
    days->setText("0");
    EXPECT_FALSE(before->isChecked());
    EXPECT_FALSE(after->isChecked());
    EXPECT_EQ(dialog.MailingOffset, 0);
    // A number typed while neither button is checked counts as days before: 3 is stored as -3.
    days->setText("3");
    EXPECT_TRUE(before->isChecked());
    EXPECT_EQ(dialog.MailingOffset, -3);
    // The other button only turns the sign: -3 becomes 3 while the typed number stays.
    after->click();
    EXPECT_FALSE(before->isChecked());
    EXPECT_EQ(dialog.MailingOffset, 3);
}

TEST_F(ScheduleTest, OtherFrequencyDisablesTheDaysAndForcesManualNotices)
{
    TPdgSchedule dialog;
    dialog.PublicationFrequency = "O";
    dialog.FormActivate();
    EXPECT_FALSE(Find<QCheckBox>(&dialog, "dcb2cNPMonday")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(&dialog, "teDays")->isEnabled());
    auto* frequency = Find<QComboBox>(&dialog, "lcb2cNPFrequency");
    ASSERT_EQ(frequency->count(), 4);
    frequency->setCurrentIndex(frequency->findData("W"));
    EXPECT_TRUE(Find<QCheckBox>(&dialog, "dcb2cNPMonday")->isEnabled());

    // Saving "O" through the Configure List dialog while notices are weekly.
    SetKey("List.Renewal.NotifyFrequency", 2);
    TPdgListSetup setup;
    setup.MakeSession = [this] { return MakeSession(); };
    setup.FormShow();
    // Stands in for the schedule dialog: it sets the frequency and returns true, as if closed with
    // OK.
    setup.ShowSchedule = [](TPdgSchedule& d) {
        d.PublicationFrequency = "O";
        return true;
    };
    setup.btnNPScheduleClick();
    EXPECT_EQ(setup.NotifySchedule.notifyFrequency, 1);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text,
              "Because you changed your newspaper publication frequency to other, your renewal notification "
              "frequency changed to manual.");
    // The new values sit in the setup dialog until Apply, so the keys are read only after it.
    EXPECT_TRUE(setup.Changed());
    setup.Apply();
    EXPECT_EQ(Key("List.Newspaper.Schedule.Frequency").AsString(), "O");
    EXPECT_EQ(Key("List.Renewal.NotifyFrequency").AsInt32(), 1);
}

TEST_F(ScheduleTest, NotificationDialogKeepsManualForOtherAndEnablesExpirationByFrequency)
{
    TPdgNotificationSchedule dialog;
    dialog.Schedule.newspaperFrequency = "O";
    dialog.Schedule.notifyFrequency = 1;
    dialog.Schedule.automaticExpiration = true;
    dialog.FormActivate();
    auto* frequency = Find<QComboBox>(&dialog, "dbclFrequency");
    // With newspaper frequency "O" the choice of 3 falls back to 1, and exactly one message box
    // tells of it.
    frequency->setCurrentIndex(frequency->findData(3));
    EXPECT_EQ(frequency->currentData().toInt(), 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);

    // Changed after FormActivate on purpose: the next choice of a frequency must go by the new
    // value, otherwise 4 would be turned back to 1 as well.
    dialog.Schedule.newspaperFrequency = "W";
    auto* monthly = Find<QCheckBox>(&dialog, "cbMonthlyExpire");
    auto* current = Find<QLineEdit>(&dialog, "dbeCurrentExpire");
    frequency->setCurrentIndex(frequency->findData(4));
    EXPECT_TRUE(monthly->isEnabled());
    // The monthly check box and the current expiration edit exclude each other. Checking the box
    // disables the edit, and frequency 2, which does not offer the box, enables the edit again.
    monthly->setChecked(true);
    EXPECT_FALSE(current->isEnabled());
    frequency->setCurrentIndex(frequency->findData(2));
    EXPECT_FALSE(monthly->isEnabled());
    EXPECT_TRUE(current->isEnabled());
    // The edit is enabled at this point, so an empty value must block OK.
    current->setText("");
    EXPECT_FALSE(Find<QPushButton>(&dialog, "actOK")->isEnabled());
}
