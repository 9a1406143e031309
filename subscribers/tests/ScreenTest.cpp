// The subscriber screen on a real list: an untouched new subscriber is
// rolled back, the name-type rule on save, and the CASS reset of the
// delivery-address frame while the user edits the address.
#include "SubscriberTestSupport.h"

#include "subscribers/address/TPfrSubscriber.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/record/VxAddressSwap.h"
#include "subscribers/record/VxCassFields.h"

#include "platform/ui/FormAccess.h"

#include <QLabel>
#include <QLineEdit>

using subscribertest::ListFixture;

namespace {

// Opens the subscriber screen on a real list and calls its actions and handlers as a user's input
// would. The tests compare two states: the row being edited, read through the record module, and
// the stored row, which Stored queries from the table. Subscriber 40 has a matched primary address
// and an unmatched alternate one, so resets and swaps have something to clear and to move.
// PrepareEdit comes before FormShow, and a test ends its edit with OK or Cancel.
class ScreenTest : public ListFixture {
protected:
    std::unique_ptr<TPdmEditAddress> record;
    std::unique_ptr<TPdgEditAddress> screen;

    void SetUp() override
    {
        ListFixture::SetUp();
        // Name type 1 together with a company name is deliberate: saving has to clear the company.
        // The primary address has status 1500 and a nine-digit ZIP, the alternate status 0 and
        // five digits.
        Exec({"insert into TBL_ADDRESS (ADDRESS_ID, NAME_TYPE_ID, NAME_FIRST, NAME_LAST, NAME_COMPANY, ADDR1, CITY, "
              "STATE, ZIP, CASS_STATUS, CASS_ID, CARRT, CARRT_SEQ, DP_CODE, LOT_NO, LOT_CODE, INCOUNTY_FLAG, "
              "ALT_ADDR1, ALT_CITY, ALT_STATE, ALT_ZIP, ALT_CASS_STATUS) values (40, 1, 'Ann', 'Miller', "
              "'Miller Farms', '123 Oak Ave', 'Salem', 'OR', '97301-1234', 1500, 77, 'C001', 12, '01', '0042', "
              "'A', 'T', 'PO Box 9', 'Salem', 'OR', '97302', 0)"});
        record = std::make_unique<TPdmEditAddress>(&list);
        screen = std::make_unique<TPdgEditAddress>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the screen goes while the record module still exists.
        screen.reset();
        record.reset();
    }

    void Open(int id)
    {
        screen->PrepareEdit(id);
        screen->FormShow();
    }
    std::string Stored(const std::string& column, int id = 40)
    {
        auto values = Column("select " + column + " from TBL_ADDRESS where ADDRESS_ID = " + std::to_string(id));
        // A missing row gets a text of its own, because an empty string is what a null or blank
        // column gives.
        return values.empty() ? "<no row>" : values.front();
    }
    QLineEdit* Edit(const char* name) { return screen->findChild<QLineEdit*>(name); }
    QString Word() { return screen->DeliveryFrame()->findChild<QLabel*>("lblCassStatus")->text(); }
};

TEST_F(ScreenTest, UntouchedNewSubscriberIsRolledBackWithoutAQuestion)
{
    const auto before = Column("select count(*) from TBL_ADDRESS");
    screen->MakeNewRecord();
    const int drawn = screen->AddressId();
    EXPECT_GT(drawn, 0);
    screen->FormShow();
    // The snapshot has to count as unchanged after FormShow too; otherwise values filled in by
    // opening the screen would make Cancel ask about saving.
    EXPECT_TRUE(screen->SnapshotUnchanged());
    screen->actCancelExecute();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(Column("select count(*) from TBL_ADDRESS"), before);
    EXPECT_EQ(Stored("ADDRESS_ID", drawn), "<no row>");
    // The number stays drawn: the next one is higher.
    screen->MakeNewRecord();
    EXPECT_GT(screen->AddressId(), drawn);
    screen->actCancelExecute();
}

TEST_F(ScreenTest, SavedPersonKeepsNoCompanyName)
{
    Open(40);
    screen->actOKExecute();
    // Nothing was typed, so the company name is removed by the save itself.
    EXPECT_EQ(Stored("NAME_COMPANY"), "");
    EXPECT_EQ(Stored("NAME_LAST"), "Miller");
}

TEST_F(ScreenTest, AddressEditResetsCassAndTheSameTextBackStaysReset)
{
    Open(40);
    EXPECT_EQ(Word(), "Good");
    QLineEdit* addr1 = Edit("teAddr1");
    vxui::FocusControl(addr1);
    addr1->end(false);  // entering the edit selects its text
    // The text is typed as keystrokes so that the edit's own handlers run and trigger the reset.
    vxui::TypeText(addr1, "X");
    EXPECT_EQ(Word(), "Bad");
    TVxFBDataSet& row = record->dataset();
    EXPECT_EQ(row.FieldByName("CASS_STATUS").AsInteger(), 0);
    EXPECT_TRUE(row.FieldByName("CARRT").IsNull());
    EXPECT_TRUE(row.FieldByName("CASS_ID").IsNull());
    EXPECT_EQ(row.FieldByName("ZIP").AsString(), "97301");  // nine digits cut to five
    EXPECT_EQ(row.FieldByName("INCOUNTY_FLAG").AsString(), "F");
    vxui::PressKey(Edit("teAddr1"), Qt::Key_Backspace);  // the old text back
    EXPECT_EQ(Edit("teAddr1")->text(), "123 Oak Ave");
    // The reset works in one direction: the codes were cleared at the first keystroke, and having
    // the old text again does not bring back 1500.
    EXPECT_EQ(row.FieldByName("CASS_STATUS").AsInteger(), 0);
    EXPECT_EQ(Word(), "Bad");
    screen->actOKExecute();
    EXPECT_EQ(Stored("CASS_STATUS"), "0");
    EXPECT_EQ(Stored("ZIP"), "97301");
}

TEST_F(ScreenTest, SwapCarriesTheCassDataAndTwiceRestoresTheRow)
{
    Open(40);
    TVxFBDataSet& row = record->dataset();
    // The dataset must be in edit mode before a field can be set.
    row.Edit();
    row.FieldByName("PA_FLAG_ID").SetAsInteger(2);
    // Setting the field in code does not stand for the user's click, so the frame's handler is
    // called to carry out the swap.
    screen->DeliveryFrame()->PrimaryAlternateChanged();
    EXPECT_EQ(row.FieldByName("ADDR1").AsString(), "PO Box 9");
    EXPECT_EQ(row.FieldByName("CASS_STATUS").AsInteger(), 0);
    EXPECT_EQ(row.FieldByName("ALT_CASS_STATUS").AsInteger(), 1500);  // travels with its address
    EXPECT_EQ(row.FieldByName("ALT_ZIP").AsString(), "97301-1234");   // not reset by the swap
    // The second swap is made directly on the row, without the frame. Exchanging the same pairs
    // twice has to give back the starting values.
    SwapPrimaryAndAlternateAddress(row, nullptr);
    EXPECT_EQ(row.FieldByName("ADDR1").AsString(), "123 Oak Ave");
    EXPECT_EQ(row.FieldByName("CASS_STATUS").AsInteger(), 1500);
    // Pins the number of fields that change places; adding or dropping one has to be reflected
    // here.
    EXPECT_EQ(SwappedAddressFields().size(), 30u);
    screen->actCancelExecute();
}

TEST_F(ScreenTest, ResetOfAnUnmatchedAddressChangesNothing)
{
    Open(40);
    TVxFBDataSet& row = record->dataset();
    // The result tells whether anything was reset: status 1500 gives true, and the second call
    // finds 0 and gives false. The prefix selects which address's columns are meant.
    EXPECT_TRUE(ResetCassFields(row, ""));
    EXPECT_FALSE(ResetCassFields(row, ""));       // already 0
    EXPECT_FALSE(ResetCassFields(row, "ALT_"));   // the alternate was never matched
    EXPECT_EQ(CassFieldName(8, "BILL_"), "BILL_ZIP");
    EXPECT_STREQ(CassLookOf(9999).Word, "Override");
    // 1499 is one below the 1500 that the screen shows as "Good", so it checks the edge between
    // the two words; 999 already shares "Bad" with status 0.
    EXPECT_STREQ(CassLookOf(1499).Word, "No DPV");
    EXPECT_STREQ(CassLookOf(999).Word, "Bad");
    screen->actCancelExecute();
}

}  // namespace
