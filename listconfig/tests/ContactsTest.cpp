// The publication contacts: the Mailer ID check, both contact dialogs
// through the Configure List dialog (what they take back, what they mark
// changed, what Apply writes to the list), and the publisher's CASS result
// lost when its address is edited.
#include "ListSetupFixture.h"

#include "listconfig/contacts/TPdgContactInfo2cn.h"
#include "listconfig/contacts/TPdgContactInfo3C.h"
#include "listconfig/contacts/TVxContact.h"

#include <QLabel>
#include <QTabWidget>

using namespace listconfigtest;

namespace {

using ContactsTest = ListSetupDialogFixture;

// The check reports its verdict through the results object; a new one for each call keeps one
// text's outcome from reaching the next.
bool MailerIDValid(const std::string& text)
{
    TVxValidationResults results;
    MailerIDCheck(TVxVariant(text), results);
    return results.Valid;
}

// ASSERT_NE leaves only this helper, so a null edit records a failure and the calling test still
// goes on. setText replaces the whole text and emits textChanged but not textEdited, so a dialog
// handler must react to the former to notice this typing.
void Type(QLineEdit* edit, const std::string& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(text));
}

}  // namespace

TEST(MailerIDCheckTest, NineDigitsBeginWithNineSixDoNot)
{
    // Length and first digit count together: 912345 has six digits but fails because it begins
    // with 9, 123456789 has nine but fails because it does not, and the seven digits of 9123456
    // fit neither form. Empty text is invalid too.
    const std::pair<const char*, bool> cases[] = {
        {"912345678", true}, {"123456", true},  {"912345", false},
        {"123456789", false}, {"", false},      {"9123456", false},
    };
    for (auto [text, valid] : cases) EXPECT_EQ(MailerIDValid(text), valid) << text;
}

TEST(ContactRecordsTest, EqualityCountsEveryFieldExactly)
{
    TVxContact a;
    a.Name = "Ann";
    a.Address.CassStatus = 2;
    TVxContact b = a;
    EXPECT_TRUE(ContactsEqual(a, b));
    b.Address.CountyCode = 1;
    EXPECT_FALSE(ContactsEqual(a, b));
    // Starting again from a leaves the name as the sole difference, so the trailing space alone
    // must make the records unequal; the comparison does not trim.
    b = a;
    b.Name = "Ann ";
    EXPECT_FALSE(ContactsEqual(a, b));
    TVxAltContact c;
    c.Address.Line4 = "x";
    TVxAltContact d = c;
    EXPECT_TRUE(AltContactsEqual(c, d));
    d.MailerID = "1";
    EXPECT_FALSE(AltContactsEqual(c, d));
}

// Periodical fields are trimmed, phones kept as digits; an invalid Mailer
// ID is coloured but saved.
TEST_F(ContactsTest, PeriodicalContactsAreTrimmedAndAnInvalidMailerIDIsStillSaved)
{
    // The key must be in the list before Open, since the dialog is expected to show the name it
    // read from there.
    SetKey("List.Publication.Publisher.Name", TVxVariant(std::string("Old Name")));
    Open();
    bool invalidShown = false;
    dialog->ShowPeriodicalContacts = [&](TPdgContactInfo2cn& d) {
        d.show();
        EXPECT_EQ(d.Edit("teName")->text().toStdString(), "Old Name");
        Type(d.Edit("teName"), "  Ann Lee  ");
        Type(d.Edit("tePhone"), "(555) 123-4567");
        Type(d.Edit("teMailerID"), "912345");
        // Read straight after typing and before OK, so the mark has to come from the edit itself.
        invalidShown = d.Edit("teMailerID")->property("vxInvalid").toBool();
        Type(d.Edit("teMAPCImprintPermitNo"), " 77 ");
        d.actOKExecute();
        return d.result() == QDialog::Accepted;
    };
    dialog->btnContactInformation2cClick();
    EXPECT_TRUE(invalidShown);
    EXPECT_TRUE(dialog->Changed());
    dialog->Apply();
    EXPECT_EQ(Key("List.Publication.Publisher.Name").AsString(), "Ann Lee");
    EXPECT_EQ(Key("List.Publication.Publisher.Phone").AsString(), "5551234567");
    EXPECT_EQ(Key("List.PostalSort.Periodical.IntelligentMail.MailerID").AsString(), "912345");
    EXPECT_EQ(Key("List.Publication.MailerOrPrinter.PermitNumber").AsString(), "77");
}

// Marketing texts are kept as typed; OK without an edit marks nothing.
TEST_F(ContactsTest, MarketingContactsKeepTheirTextsAndOnlyAChangeMarksTheDialog)
{
    Open();
    dialog->ShowMarketingContacts = [](TPdgContactInfo3C& d) {
        d.FormActivate();
        d.actOKExecute();
        return true;
    };
    // This pass also sets the baseline: Changed is still false on the same dialog, so the true
    // after the second pass can come only from the two edits.
    dialog->btnContactInformation3cClick();
    EXPECT_FALSE(dialog->Changed());

    dialog->ShowMarketingContacts = [](TPdgContactInfo3C& d) {
        d.FormActivate();
        Type(d.Edit("teListOwnerCustNo"), "1234567");
        Type(d.Edit("teSignedByPhone"), " (555) 123-4567 ");
        d.actOKExecute();
        return true;
    };
    dialog->btnContactInformation3cClick();
    EXPECT_TRUE(dialog->Changed());
    dialog->Apply();
    EXPECT_EQ(Key("List.PostalSort.Standard.ListOwner.USPSCustomerNumber").AsString(), "1234567");
    EXPECT_EQ(Key("List.PostalSort.Standard.SignedBy.Phone").AsString(), " (555) 123-4567 ");
}

TEST_F(ContactsTest, CancelOfAContactDialogTakesNothingBack)
{
    Open();
    dialog->ShowPeriodicalContacts = [](TPdgContactInfo2cn& d) {
        d.show();
        Type(d.Edit("teAgent"), "Someone");
        d.actCancelExecute();
        // False reports the cancel to the caller, which must then leave both its change mark and
        // its own contact record as they were.
        return false;
    };
    dialog->btnContactInformation2cClick();
    EXPECT_FALSE(dialog->Changed());
    EXPECT_EQ(dialog->PeriodicalContacts.ownerOrAgent.Name, "");
}

TEST_F(ContactsTest, EditingThePublisherAddressDropsItsCassResultForGood)
{
    TPdgContactInfo2cn d;
    d.Publisher.Address.City = "Springfield";
    d.Publisher.Address.CassStatus = 3;
    d.Publisher.Address.CassID = 7;
    d.show();
    // Filling the edits on show must not count as an edit, or the status would be lost before the
    // user typed anything.
    EXPECT_EQ(d.Publisher.Address.CassStatus, 3);
    Type(d.Edit("teCity"), "Shelbyville");
    EXPECT_EQ(d.Publisher.Address.CassStatus, 0);
    EXPECT_EQ(d.Publisher.Address.CassID, 0);
    // Typing the first city back restores the text but not the result: status and ID stay 0. The
    // record follows the edit at once, without OK.
    Type(d.Edit("teCity"), "Springfield");
    EXPECT_EQ(d.Publisher.Address.CassStatus, 0);
    EXPECT_EQ(d.Publisher.Address.CassID, 0);
    EXPECT_EQ(d.Publisher.Address.City, "Springfield");
}

TEST_F(ContactsTest, CtrlPageKeysTurnTheMarketingPagesAndWrap)
{
    TPdgContactInfo3C d;
    // Page Up on the first page wraps to index 3, the last, and Page Down from there wraps to 0.
    int key = Qt::Key_PageUp;
    d.FormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(d.Pages()->currentIndex(), 3);
    key = Qt::Key_PageDown;
    d.FormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(d.Pages()->currentIndex(), 0);
    key = Qt::Key_PageDown;
    // With Shift held as well the key is not taken, so the page stays at 0 instead of moving to 1.
    d.FormKeyDown(key, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d.Pages()->currentIndex(), 0);
}
