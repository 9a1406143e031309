// Extra e-mail addresses and user-defined fields on a real list: the
// definitions dialog's slots, the tab's labels and checks, and the extra
// addresses' list with its new keys, removal question and cancel.
#include "SubscriberTestSupport.h"

#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/userfields/TPdgExtraEmail.h"
#include "subscribers/userfields/TPdgUserDefined.h"
#include "subscribers/userfields/TPdmUserDefined.h"
#include "subscribers/userfields/TPfrUserDefined.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

#include <memory>

namespace {

// Text typed into an edit as the user types it.
void Type(QLineEdit* edit, const char* text)
{
    // Qt sends textEdited only for a user's typing, not for setText, so it is emitted by hand for
    // the handlers that listen to it.
    edit->setText(text);
    emit edit->textEdited(edit->text());
}

class UserFieldsTest : public subscribertest::ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // "May 1st" is no valid date on purpose: a test below defines field 3 as a date and needs
        // a stored value that would fail the check.
        Exec({"insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, USER_DEFINED_3, RENEWAL_DATE) "
              "values (1, 'Reader', 'May 1st', '2025-01-01')"});
    }
};

TEST_F(UserFieldsTest, AddTakesTheFirstFreeSlotUpToEight)
{
    // Slot 3 is left out, so the first free slot differs from the one after the last: Add must
    // take 3, not 6.
    Exec({"insert into TBL_UDF values (1, 'A', 1)", "insert into TBL_UDF values (2, 'B', 1)",
          "insert into TBL_UDF values (4, 'D', 1)", "insert into TBL_UDF values (5, 'E', 1)"});
    TPdmUserDefined dm(&list);
    auto dialog = std::make_unique<TPdgUserDefined>(dm);
    std::string caption;
    // Starts at the value that fails, so the test can't pass if ShowDefinition is never called.
    bool okAtTypeZero = true;
    // Stands in for showing the definition dialog and plays the user. A name alone must not enable
    // OK; choosing type 1 does. It stays set, so the three further adds below run through it too.
    dialog->ShowDefinition = [&](TPdgEditUDF& edit) {
        edit.FormActivate();
        caption = edit.windowTitle().toStdString();
        Type(edit.NameEdit(), "Region");
        edit.EnableDisableControls();
        okAtTypeZero = edit.OKAction()->isEnabled();
        edit.DBLookupComboBox1Click(1);
        EXPECT_TRUE(edit.OKAction()->isEnabled());
        edit.actOKExecute();
        return edit.result();
    };
    dialog->FormActivate();
    ASSERT_TRUE(dialog->Action("actAdd")->isEnabled());
    dialog->actAddExecute();
    EXPECT_EQ(caption, "Add User Defined Field #3");
    EXPECT_FALSE(okAtTypeZero);
    EXPECT_TRUE(dialog->Action("actApply")->isEnabled());
    dialog->actApplyExecute();
    EXPECT_EQ(Column("select NAME || '|' || UDF_TYPE_ID from TBL_UDF where UDF_ID = 3"),
              std::vector<std::string>{"Region|1"});
    // Four slots were taken and Region made five; three more fill 6, 7 and 8, and Add goes off.
    for (int n = 0; n < 3; ++n) dialog->actAddExecute();
    EXPECT_FALSE(dialog->Action("actAdd")->isEnabled());
    dialog->actOKExecute();
    dialog.reset();
    EXPECT_EQ(Column("select count(*) from TBL_UDF"), std::vector<std::string>{"8"});
    // Removing asks first; the subscribers' values stay.
    TPdgUserDefined again(dm);
    again.FormActivate();
    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrYes; };
    // No row is selected first, so the first definition, id 1, is the one removed, and the lowest
    // id left is 2.
    again.actRemoveExecute();
    EXPECT_EQ(boxes.Shown().back().text, "Are you sure you want to remove this user defined field?");
    again.actOKExecute();
    EXPECT_EQ(Column("select min(UDF_ID) from TBL_UDF"), std::vector<std::string>{"2"});
}

TEST_F(UserFieldsTest, FieldChecksGoByType)
{
    struct TCase {
        const char* type;
        const char* text;
        bool accepted;
    };
    // Blanks around a number are accepted. 3000000000 is all digits but lies above 2147483647, the
    // largest 32-bit integer. A lower-case y is refused here, though the tab accepts it, because
    // its edit makes it upper case before the check.
    const TCase cases[] = {
        {"Boolean", "Y", true},           {"Boolean", "YES", false},      {"Boolean", "y", false},
        {"Date", "2024-05-01", true},     {"Date", "05/01/2024", true},   {"Date", "May 1st", false},
        {"Integer", " 12 ", true},        {"Integer", "12a", false},      {"Integer", "3000000000", false},
        {"Text", "anything", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPfrUserDefined::CheckMessage(c.type, "Paid", c.text).empty(), c.accepted) << c.type << " " << c.text;
    // The name given is put into the message as it stands, and an empty message means the value
    // passed.
    EXPECT_EQ(TPfrUserDefined::CheckMessage("Boolean", "Paid", "YES"),
              "The value in the Paid field is not a valid boolean (N or Y).");
    EXPECT_EQ(TPfrUserDefined::CheckMessage("Date", "Since", "May 1st"),
              "The value in the Since field is not a valid date (must be yyyy-mm-dd or mm/dd/yyyy ).");
    EXPECT_EQ(TPfrUserDefined::CheckMessage("Integer", "Count", "12a"),
              "The value in the Count field is not a valid integer.");
}

TEST_F(UserFieldsTest, TabLabelsFollowTheDefinitionsAndChecksOnlyChangedFields)
{
    // "Paid:" already ends in a colon: the label must not get a second one, and the message must
    // name the field without it.
    Exec({"insert into TBL_UDF values (1, 'Region', 1)", "insert into TBL_UDF values (2, 'Paid:', 3)",
          "insert into TBL_UDF values (3, 'Since', 2)"});
    TPdmEditAddress record(&list);
    TPdgEditAddress screen;
    screen.PrepareEdit(1);
    screen.FormShow();
    screen.Pages()->setCurrentIndex(4);
    // The page change is also called directly, so the frame's loading doesn't depend on the tab's
    // signal; the ASSERT below guards the use of its labels and edits.
    screen.pcEditAddressChange();
    TPfrUserDefined& frame = *screen.UserDefinedFrame();
    ASSERT_TRUE(frame.IsLoaded());
    EXPECT_EQ(frame.Label(1)->text().toStdString(), "Region:");
    EXPECT_EQ(frame.Label(2)->text().toStdString(), "Paid:");
    EXPECT_EQ(frame.Label(5)->text().toStdString(), "Not Used");
    EXPECT_FALSE(frame.Edit(5)->isEnabled());
    // The stored wrong date is not checked while untouched.
    EXPECT_EQ(frame.Edit(3)->GetText(), "May 1st");
    EXPECT_EQ(frame.DBEdit1Exit(3), "");
    // A typed lower-case y becomes Y and passes; YES is refused by the label's name.
    Type(frame.Edit(2), "y");
    EXPECT_EQ(frame.Edit(2)->GetText(), "Y");
    EXPECT_EQ(frame.DBEdit1Exit(2), "");
    Type(frame.Edit(2), "yes");
    EXPECT_EQ(frame.DBEdit1Exit(2), "The value in the Paid field is not a valid boolean (N or Y).");
    // The value stays in the record and is saved with the subscriber.
    frame.Edit(2)->Leave();
    screen.actApplyExecute();
    EXPECT_EQ(Column("select USER_DEFINED_2 from TBL_ADDRESS where ADDRESS_ID = 1"), std::vector<std::string>{"YES"});
    screen.actCancelExecute();
}

TEST_F(UserFieldsTest, ExtraAddressesAreAddedRemovedAndCancelled)
{
    TPdmExtraEmail dm(&list);
    TPdgExtraEmail dialog(dm);
    // Set before OpenList, so that the list opened is the one of subscriber 1.
    dialog.SetAddressID(1);
    // The callback holds this by reference, so changing it between the adds changes what is typed
    // next. The address added first sorts last, which lets the ordered select below tell the two
    // apart.
    const char* typed = "second@example.org";
    bool okWhenBlank = true;
    dialog.ShowAddress = [&](TPdgExtraEmailAddress& address) {
        address.FormShow();
        okWhenBlank = address.OKAction()->isEnabled();
        Type(address.Edit(), typed);
        address.UpdateOK();
        address.actOKExecute();
        return address.result();
    };
    dialog.OpenList();
    EXPECT_FALSE(dialog.Action("actEdit")->isEnabled());
    dialog.actAddExecute();
    EXPECT_FALSE(okWhenBlank);
    typed = "first@example.org";
    dialog.actAddExecute();
    ASSERT_EQ(dialog.List()->count(), 2);
    EXPECT_TRUE(dialog.Action("actApply")->isEnabled());
    dialog.actApplyExecute();
    // The condition on EMAIL_ID makes sure both rows were stored under positive keys.
    EXPECT_EQ(Column("select EMAIL from TBL_EMAIL where ADDRESS_ID = 1 and EMAIL_ID > 0 order by EMAIL"),
              (std::vector<std::string>{"first@example.org", "second@example.org"}));
    // Removing asks with the address on the third line; Cancel brings it back.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrYes; };
    // The row is looked up by its text, so the test doesn't depend on the order of the list.
    dialog.SelectRow(dialog.List()->row(dialog.List()->findItems("second@example.org", Qt::MatchExactly).at(0)));
    dialog.actRemoveExecute();
    EXPECT_EQ(boxes.Shown().back().text,
              "Are you sure you want to remove this email address?\r\n\r\nsecond@example.org\r\n");
    EXPECT_EQ(dialog.List()->count(), 1);
    // The removal has not been applied yet, so Cancel drops it; the list is then opened again to
    // show both addresses.
    dialog.Events().Cancel();
    dialog.OpenList();
    EXPECT_EQ(dialog.List()->count(), 2);
    dialog.CloseList();
    // Counted in the table after closing, to show that the cancelled removal never reached it.
    EXPECT_EQ(Column("select count(*) from TBL_EMAIL"), std::vector<std::string>{"2"});
}

}  // namespace
