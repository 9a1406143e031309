/*
 * Tests the date edit in three stages: what typing leaves in the control, which texts count as
 * valid, and what reaches the record. Typing is measured by the resulting text and by the number
 * of beeps. The binding tests use the in-memory record, whose stored values and post and refresh
 * counts show whether leaving the control saved anything.
 */
#include "foundation/forms/TPVxDBDateEdit.h"

#include "EditTestForm.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/forms/TPVxCalendar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QTimer>
#include <gtest/gtest.h>

// Dots and dashes turn into slashes, and eight bare digits get theirs inserted: 07232009 becomes
// 07/23/2009. A letter is dropped with a beep, while a surplus slash beeps but stays in the text.
TEST(TPVxDBDateEdit, TypedDatesTakeSlashes)
{
    const struct {
        const char* typed;
        const char* shown;
        bool beeps;
    } cases[] = {
        {"07232009", "07/23/2009", false},
        {"7.23.2009", "7/23/2009", false},
        {"07-23-2009", "07/23/2009", false},
        {"7a/2", "7/2", true},
        {"1/2/3/4", "1/2/3/4", false},
        {"1/2/3/4/", "1/2/3/4/", true},  // the fourth separator beeps
    };
    for (const auto& c : cases) {
        EditTestForm<TPVxDBDateEdit> f;
        const long beeps = f.Type(c.typed);
        EXPECT_EQ(c.shown, f.edit->GetText()) << c.typed;
        EXPECT_EQ(c.beeps, beeps > 0) << c.typed;
    }
}

// Eight digits and two inserted slashes make ten characters, so position 10 is the end of the
// text.
TEST(TPVxDBDateEdit, EightDigitsMoveTheCaretPastTheSlashes)
{
    EditTestForm<TPVxDBDateEdit> f;
    f.Type("07232009");
    EXPECT_EQ(10, f.edit->cursorPosition());
}

TEST(TPVxDBDateEdit, ValidityAndTheRule)
{
    EditTestForm<TPVxDBDateEdit> f;
    EXPECT_TRUE(f.edit->GetValid());
    f.edit->SetRequired(true);
    EXPECT_TRUE(f.ShowsInvalid());
    // 2010 is not a leap year, so February 29 is well formed but no date.
    f.edit->SetText("02/29/2010");
    EXPECT_FALSE(f.edit->GetValid());
    f.edit->SetText("02/28/2010");
    EXPECT_TRUE(f.edit->GetValid());

    TVxDataValidation notAfter2009;
    // The high bound is inclusive: 02/28/2010, valid a moment ago, now fails, and 12/31/2009
    // itself passes.
    notAfter2009.SetHighRange(TVxVariant::FromDate(EncodeDate(2009, 12, 31)));
    f.edit->Validation = &notAfter2009;
    EXPECT_FALSE(f.edit->GetValid());
    f.edit->SetText("12/31/2009");
    EXPECT_TRUE(f.edit->GetValid());
}

TEST(TPVxDBDateEdit, SetDateTextFallsBackWhenInvalid)
{
    EditTestForm<TPVxDBDateEdit> f;
    // The field's default expression is left empty, so the fallback has to come from the control's
    // DefaultValue, June 15, 2000.
    f.data.AddField("START_DATE", "01/01/2001").defaultExpression = "";
    f.edit->SetDataSource(&f.data);
    f.edit->SetDataField("START_DATE");
    f.edit->SetRequired(true);
    f.edit->MustBeValid = true;
    f.edit->DefaultValue = TVxVariant::FromDate(EncodeDate(2000, 6, 15));

    const long before = vxui::BeepCount();
    f.edit->SetDateText("13/45/2000");
    EXPECT_EQ("06/15/2000", f.edit->GetText());
    EXPECT_EQ(before + 1, vxui::BeepCount());

    // Once the field has a default expression of its own, it wins over DefaultValue, which is
    // still set.
    f.data["START_DATE"].defaultExpression = "12/25/1999";
    f.edit->SetDateText("garbage");
    EXPECT_EQ("12/25/1999", f.edit->GetText());

    f.edit->SetDateText("3.4.2005");
    EXPECT_EQ("3.4.2005", f.edit->GetText());  // valid: shown as given
}

TEST(TPVxDBDateEdit, LeavingWritesPostsAndReadsBack)
{
    EditTestForm<TPVxDBDateEdit> f;
    f.Bind("EXPIRE", "01/01/2001");
    vxui::FocusControl(f.edit);
    f.edit->selectAll();  // entering a date edit selects nothing
    f.Type("07232009");
    f.Leave();
    EXPECT_EQ(std::optional<std::string>("07/23/2009"), f.data.Stored("EXPIRE"));
    EXPECT_EQ(1, f.data.postCount);
    EXPECT_EQ(1, f.data.refreshCount);
    EXPECT_FALSE(f.data.IsEditing());

    // Empty and not required: Null.
    vxui::FocusControl(f.edit);
    // Deleting the selected text leaves the edit empty, which is saved as Null. This leave also
    // posts, bringing the count to two.
    f.edit->selectAll();
    vxui::PressKey(f.edit, Qt::Key_Delete);
    f.Leave();
    EXPECT_EQ(std::nullopt, f.data.Stored("EXPIRE"));

    // Invalid: nothing written, nothing posted.
    vxui::FocusControl(f.edit);
    f.edit->selectAll();
    f.Type("13/45/2009");
    f.Leave();
    // Still two, from the two earlier leaves: the month 13 kept this one from posting.
    EXPECT_EQ(2, f.data.postCount);
    EXPECT_TRUE(f.ShowsInvalid());
}

TEST(TPVxDBDateEdit, DoubleClickOpensTheChooserWithTheDate)
{
    EditTestForm<TPVxDBDateEdit> f;
    f.Bind("EXPIRE", "01/01/2001");
    std::string chooserText;
    // Queued first because ChooseDate blocks while the chooser is open. The callback finds the
    // chooser as the active modal widget and copies its Text there, since that is the date it was
    // opened with.
    QTimer::singleShot(0, [&] {
        auto* chooser = dynamic_cast<TPVxCalendar*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, chooser);
        chooserText = chooser->Text;
        chooser->findChild<QCalendarWidget*>("mcDate")->setSelectedDate(QDate(2011, 3, 9));
        vxui::TriggerAction(chooser, "actOK");
    });
    f.edit->ChooseDate();
    EXPECT_EQ("01/01/2001", chooserText);
    EXPECT_EQ("03/09/2011", f.edit->GetText());
    // Accepting a date starts editing on the record, as typing would.
    EXPECT_TRUE(f.data.IsEditing());
}
