// The Autopay payment method, the sales-tax tab, the requester extension
// and the date picker, on a real subscriber record.
#include "SubscriberTestSupport.h"

#include "foundation/text/VxDateTime.h"
#include "platform/ui/FormAccess.h"
#include "subscribers/payments/TPdgExtendRequester.h"
#include "subscribers/payments/TPfrSalesTax.h"
#include "subscribers/record/TPdmEditAddress.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The tests here work the dialogs and the tax tab through their methods, with no window shown by
// the test itself. The fixture puts one subscriber into the list, opens it as a record and pins
// the working date to 01/15/2024, because the extension dates are worked out from it. The payment
// method and tax tests read their results from the fields of that open record. The requester
// dialog gets a Post callback in place of a real posting, and leaves its remembered choices in the
// configuration. The date picker needs no record.
TDateTime D(const char* us) { return StrToDateTimeUS(us); }

class MoneyDialogsTest : public subscribertest::ListFixture {
protected:
    // Built on the fixture's list, so it is released in TearDown while that list still exists.
    std::unique_ptr<TPdmEditAddress> record;

    void SetUp() override
    {
        ListFixture::SetUp();
        SetWorkingDate(true, D("01/15/2024"));
        // The starting state the tests count on: Autopay type 3, district TAXEX with a rate of 0,
        // and no renewal date.
        Exec({"insert into TBL_ADDRESS (ADDRESS_ID, NAME_PREFIX, NAME_FIRST, NAME_LAST, NP_STATUS_ID, RENEWAL_DATE, "
              "AUTOPAYMENT_TYPE_ID, PCI_TOKEN, TAX_DISTRICT, TAX_AMOUNT) values (1, 'Dr', 'Ann', 'Lee', 1, null, 3, "
              "'tok1', 'TAXEX', 0)"});
        record = std::make_unique<TPdmEditAddress>(&list);
        TVxFBDataSet& r = record->dataset();
        // The parameter selects the subscriber, so it is set before the query opens.
        r.ParamByName("ADDRESS_ID").SetAsInteger(1);
        r.Open();
    }
    void TearDown() override
    {
        record.reset();
        // Switches the fixed date off again, so that it does not outlast the test.
        SetWorkingDate(false, 0);
    }
    TVxFBDataSet& Row() { return record->dataset(); }
};

TEST_F(MoneyDialogsTest, CancelledMethodKeepsTheTypedRoutingNumber)
{
    TPdgAutoPaymentMethod method(Row());
    method.Prepare();
    EXPECT_EQ(method.CurrentType(), 3);
    // Moves the type away from the stored 3, so the check after Cancel can tell a restored type
    // from an untouched one.
    method.Choose(2);
    method.SetField("ACH_ROUTING", "123456789");
    method.actCancelExecute();
    // Cancel puts back the type but not the other fields: the routing number typed under type 2
    // stays in the row.
    EXPECT_EQ(Row().FieldByName("AUTOPAYMENT_TYPE_ID").AsInteger(), 3);
    EXPECT_EQ(Row().FieldByName("ACH_ROUTING").AsString(), "123456789");
    EXPECT_TRUE(TPdgAutoPaymentMethod::ValidRouting("123456789"));
    EXPECT_FALSE(TPdgAutoPaymentMethod::ValidRouting("12345678"));
}

TEST_F(MoneyDialogsTest, TaxExemptOnAndOff)
{
    TPfrSalesTax frame;
    frame.SetRecord(&Row());
    frame.ShowState();
    // The district code TAXEX is what marks the record as exempt, and while it is set neither
    // district nor rate can be edited.
    EXPECT_TRUE(frame.Exempt());
    EXPECT_FALSE(frame.DistrictEnabled());
    EXPECT_FALSE(frame.RateEnabled());
    // Nothing saved: an empty district and rate 0.
    frame.SetExempt(false);
    EXPECT_TRUE(Row().FieldByName("TAX_DISTRICT").IsNull());
    EXPECT_EQ(Row().FieldByName("TAX_AMOUNT").AsCurrency(), Currency());
    EXPECT_TRUE(frame.DistrictEnabled());
    // A district ticked exempt and cleared again comes back with its rate.
    SetDataSetField(Row(), "TAX_DISTRICT", TVxFBValue::FromString("D12"));
    SetDataSetField(Row(), "TAX_AMOUNT", TVxFBValue::FromString("0.0725"));
    // Posted before the exemption is ticked, so D12 and 0.0725 are the row's stored values when
    // TAXEX takes their place.
    Row().Post();
    frame.SetExempt(true);
    EXPECT_EQ(Row().FieldByName("TAX_DISTRICT").AsString(), "TAXEX");
    frame.SetExempt(false);
    EXPECT_EQ(Row().FieldByName("TAX_DISTRICT").AsString(), "D12");
    EXPECT_EQ(Row().FieldByName("TAX_AMOUNT").AsCurrency(), Currency::FromString("0.0725"));
}

TEST_F(MoneyDialogsTest, RequesterExtensionDates)
{
    TPdgExtendRequester dialog;
    std::vector<std::string> posted;
    // Records the arguments as text instead of posting, so the test sees exactly what the dialog
    // hands over and in which order.
    dialog.Post = [&](int id, const std::string& initials, TDateTime expires, TDateTime base) {
        posted.push_back(std::to_string(id) + " " + initials + " " + DateToStrUS(expires) + " " + DateToStrUS(base));
        return 0;
    };
    // The remembered base is the expiration, but the subscriber prepared below has none (0), so
    // the dialog has to fall back to the working date.
    SetConfigString("User.LastRequesterBase", "Expire");
    SetConfigString("User.Initials", "AB");
    dialog.Prepare({1, "Dr Ann Lee", 0});
    dialog.ChooseYears(1);
    // No expiration: from today.
    EXPECT_EQ(DateToStrUS(dialog.NewExpiration()), "01/15/2025");
    struct TCase {
        const char* Start;
        // A year is added by the calendar, not as 365 days: 01/31/2024 gives 01/31/2025, and
        // 02/29/2024 is cut to 02/28/2025 because 2025 has no 29th.
        const char* Expires;
    } cases[] = {{"01/31/2024", "01/31/2025"}, {"02/29/2024", "02/28/2025"}};
    for (const TCase& c : cases) {
        dialog.ChooseBase(TRequesterBase::Choose);
        dialog.SetOtherStart(D(c.Start));
        EXPECT_EQ(DateToStrUS(dialog.NewExpiration()), c.Expires) << c.Start;
    }
    // Posts what the last case left in the dialog, the leap day start.
    dialog.actOKExecute();
    EXPECT_EQ(posted, std::vector<std::string>{"1 AB 02/28/2025 02/29/2024"});
    EXPECT_EQ(GetConfigString("User.LastRequesterBase"), "Choose");
    // The chosen start is remembered as the last payment date, not the working date.
    EXPECT_EQ(GetConfigString("User.LastPaymentDate"), "02/29/2024");
}

TEST_F(MoneyDialogsTest, RequesterExtensionNeedsInitials)
{
    TPdgExtendRequester dialog;
    int posts = 0;
    // Counts the calls, so a refused OK shows up as an unchanged count.
    dialog.Post = [&](int, const std::string&, TDateTime, TDateTime) { return ++posts; };
    SetConfigString("User.Initials", "");
    dialog.Prepare({1, "Ann Lee", D("06/01/2024")});
    auto* box = dialog.findChild<QLineEdit*>("dbeInitials");
    ASSERT_NE(box, nullptr);
    auto* ok = dialog.findChild<QPushButton*>("btnOK");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(dialog.InitialsValid());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_NE(box->palette().color(QPalette::Base), QColor(Qt::white));
    // Called directly, past the disabled button: the method itself must refuse to post without
    // valid initials.
    dialog.actOKExecute();
    EXPECT_EQ(posts, 0);
    // Typed: only letters and digits stay.
    vxui::TypeText(box, "a-");
    EXPECT_EQ(box->text(), "a");
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(Qt::white));
    dialog.actOKExecute();
    EXPECT_EQ(posts, 1);
    // The initials are remembered in the form the box left them, without the hyphen.
    EXPECT_EQ(GetConfigString("User.Initials"), "a");
}

TEST_F(MoneyDialogsTest, DatePickerGivesThePickedDate)
{
    TPdgPickDate picker;
    picker.Prepare();
    // The expected caption is taken from the calendar, so the test does not depend on the date the
    // picker opens with.
    const QDate shown = picker.findChild<QCalendarWidget*>("calendar")->selectedDate();
    EXPECT_EQ(picker.Caption(), shown.toString("MM/dd/yyyy").toStdString());
    picker.Pick(D("03/04/2024"));
    picker.actOKExecute();
    EXPECT_EQ(DateToStrUS(picker.PickedDate), "03/04/2024");
}

}  // namespace
