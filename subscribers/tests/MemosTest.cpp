// Memos of a subscriber on a real list: the new memo's defaults, the lock
// of the last close, the list's texts and refusals, saving and removing.
#include "SubscriberTestSupport.h"

#include "foundation/text/VxDateTime.h"
#include "subscribers/memos/TPdgEditMemo.h"
#include "subscribers/memos/TPdmMemos.h"
#include "subscribers/memos/TPfrMemos.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QTableWidget>

namespace {

// Drives the memo page and its dialog through the real subscriber screen, with the last close at
// 03/15/2024 and today at 03/20/2024. Each test opens one of two subscribers: number 1 is
// delivered by carrier and has two memos, number 2 is delivered by mail and has none. The tests
// call the action and event handlers directly, then check the widgets, the recorded message boxes
// and the memo table. A dialog that was shown is ended with FinishRun before the screen is
// cancelled.
class MemosTest : public subscribertest::ListFixture {
protected:
    std::unique_ptr<TPdmEditAddress> record;
    std::unique_ptr<TPdgEditAddress> screen;

    void SetUp() override
    {
        ListFixture::SetUp();
        // Today lies five days after the last close, so a date taken from the close (03/16) can be
        // told from one taken from today (03/20).
        SetWorkingDate(true, StrToDateTimeUS("03/20/2024"));
        SetConfigString("List.LastCloseIssueDate", "03/15/2024");
        // "update or insert" works whether or not the new list already has a route 12 or a stop
        // reason 4.
        Exec({"update or insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME) values (12, 'Hillside')",
              "update or insert into TBL_STOP_REASON (STOP_REASON_ID, STOP_REASON) values (4, 'Moved')",
              // an active newspaper subscriber delivered by carrier (2) on route 12
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_STATUS_ID, NP_DELIVERED_BY_ID, NP_CARRIER_ID, "
              "RENEWAL_DATE) values (1, 'Carrier', 1, 2, 12, '2025-01-01')",
              // an active subscriber delivered by mail (1)
              "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_STATUS_ID, NP_DELIVERED_BY_ID, RENEWAL_DATE) "
              "values (2, 'Mailed', 1, 1, '2025-01-01')",
              "insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, RECORD_PART, MEMO_TYPE, MEMO_DATE, LINE1, LINE2, "
              "DELIVERY_ROUTE) values (gen_id(GEN_TBL_MEMO_ID, 1), 1, 0, 1, '2024-03-15', ' Called ', 'twice', 12)",
              "insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, RECORD_PART, MEMO_TYPE, MEMO_DATE, LINE1, "
              "START_STOP_REASON, DELIVERY_TYPE_ID) values (gen_id(GEN_TBL_MEMO_ID, 1), 1, 2, 3, '2024-03-01', "
              "'x', 4, 999)"});
        // The record module is created before the screen and released after it.
        record = std::make_unique<TPdmEditAddress>(&list);
        screen = std::make_unique<TPdgEditAddress>();
    }
    void TearDown() override
    {
        screen.reset();
        record.reset();
        SetWorkingDate(false, 0);
    }
    TPfrMemos& OpenMemos(int id)
    {
        // The subscriber is loaded and the screen shown before the page is chosen; page 6 holds
        // the memos. The page's change handler is then called explicitly, and the tests check that
        // the frame has loaded.
        screen->PrepareEdit(id);
        screen->FormShow();
        screen->Pages()->setCurrentIndex(6);
        screen->pcEditAddressChange();
        return *screen->MemosFrame();
    }
    std::vector<std::string> GridRow(TPfrMemos& frame, int row)
    {
        std::vector<std::string> cells;
        // QTableWidget returns null for a cell without an item, so all five columns of the row
        // must be filled, even those that show an empty text.
        for (int c = 0; c < 5; ++c) cells.push_back(frame.Grid()->item(row, c)->text().toStdString());
        return cells;
    }
};

TEST_F(MemosTest, ListShowsNewestFirstAndLocksMemosOfTheLastClose)
{
    TPfrMemos& frame = OpenMemos(1);
    ASSERT_TRUE(frame.IsLoaded());
    ASSERT_EQ(frame.Grid()->rowCount(), 2);
    // LINE1 " Called " and LINE2 "twice" appear trimmed and joined by one space.
    EXPECT_EQ(GridRow(frame, 0), (std::vector<std::string>{"03/15/2024", "Bundle Memo", "General Memo", "12",
                                                            "Called twice"}));
    // For this stop memo the last column shows the name of reason 4, "Moved", and not its LINE1
    // "x". Delivery type 999 reads as unknown, and the missing route as an empty cell.
    EXPECT_EQ(GridRow(frame, 1), (std::vector<std::string>{"03/01/2024", "Other Memo",
                                                            "Stop Unknown Delivery Type Newspaper", "", "Moved"}));
    // Dated on the last close: viewed only, and not removable.
    EXPECT_EQ(frame.EditAction()->text().toStdString(), "&View...");
    // Nothing has been clicked yet, so these states belong to the first row, the memo of 03/15.
    EXPECT_FALSE(frame.RemoveAction()->isEnabled());
    // A type-3 memo before the last close can still be removed.
    frame.MDBGrid1CellClick(1);
    EXPECT_EQ(frame.EditAction()->text().toStdString(), "&Edit...");
    EXPECT_TRUE(frame.RemoveAction()->isEnabled());
    frame.actRemoveExecute();
    // Only the memo of 03/15 is left, which shows that the clicked row was removed and not the
    // first one.
    EXPECT_EQ(Column("select MEMO_DATE from TBL_MEMO"), std::vector<std::string>{"03/15/2024"});
    EXPECT_EQ(frame.Grid()->rowCount(), 1);

    // The dialog shows the locked memo read only.
    frame.MDBGrid1CellClick(0);
    TPdgEditMemo& dialog = frame.Dialog();
    // The mode is set before FormShow, which prepares the dialog; mdEdit on a locked memo still
    // ends in the view-only form.
    dialog.SetMode(TPdgEditMemo::mdEdit);
    dialog.FormShow();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "View Memo");
    EXPECT_TRUE(dialog.IsViewOnly());
    EXPECT_FALSE(dialog.DatePicker()->isEnabled());
    dialog.FinishRun();
    screen->actCancelExecute();
}

TEST_F(MemosTest, NewBundleMemoTakesTheDayAfterTheLastCloseAndTheCarrierRoute)
{
    TPfrMemos& frame = OpenMemos(1);
    TPdgEditMemo& dialog = frame.Dialog();
    dialog.SetMode(TPdgEditMemo::mdAdd);
    dialog.FormShow();
    // The default is the last close plus one day, 03/16, although today is 03/20.
    EXPECT_EQ(FormatDateTimeUS("mm/dd/yyyy", dialog.PickedDate()), "03/16/2024");
    EXPECT_EQ(dialog.TypeCombo()->currentText().toStdString(), "Bundle Memo");
    EXPECT_EQ(dialog.RouteType(), "H");
    EXPECT_EQ(dialog.Route(), 12);
    // The entry is the route type "H", the route number padded to three digits, and the name: 12
    // becomes "H012 Hillside".
    EXPECT_EQ(dialog.RouteCombo()->currentText().toStdString(), "H012 Hillside");
    // A bundle memo on the last close day is refused and the date kept.
    dialog.SetPickedDate(StrToDateTimeUS("03/15/2024"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "A new bundle memo date must be later than the last close issue date (03/15/2024).");
    // The refused date was not taken over; the picker again holds 03/16, and that is the date
    // saved below.
    EXPECT_EQ(FormatDateTimeUS("mm/dd/yyyy", dialog.PickedDate()), "03/16/2024");
    dialog.SetLine(1, "Leave at side door");
    dialog.actApplyExecute();
    // Reads the stored row back as type, date, route and record part: a bundle memo (1) of 03/16
    // on route 12 with record part 0.
    EXPECT_EQ(Column("select MEMO_TYPE || '|' || MEMO_DATE || '|' || DELIVERY_ROUTE || '|' || RECORD_PART from "
                     "TBL_MEMO where LINE1 = 'Leave at side door'"),
              std::vector<std::string>{"1|2024-03-16|12|0"});
    dialog.FinishRun();
    screen->actCancelExecute();
}

TEST_F(MemosTest, MailedSubscribersMemoIsAnOtherMemoOfToday)
{
    TPfrMemos& frame = OpenMemos(2);
    EXPECT_EQ(frame.Grid()->rowCount(), 0);
    // With no memo in the grid there is nothing to edit.
    EXPECT_FALSE(frame.EditAction()->isEnabled());
    TPdgEditMemo& dialog = frame.Dialog();
    dialog.SetMode(TPdgEditMemo::mdAdd);
    dialog.FormShow();
    EXPECT_EQ(dialog.TypeCombo()->currentText().toStdString(), "Other Memo");
    // Type and date are both fixed for this subscriber, so the defaults checked here cannot be
    // changed in the dialog.
    EXPECT_FALSE(dialog.TypeCombo()->isEnabled());
    EXPECT_FALSE(dialog.DatePicker()->isEnabled());
    EXPECT_EQ(FormatDateTimeUS("mm/dd/yyyy", dialog.PickedDate()), "03/20/2024");
    dialog.FinishRun();
    screen->actCancelExecute();
}

TEST_F(MemosTest, UnsavedSubscriberChangesRefuseMemoWork)
{
    TPfrMemos& frame = OpenMemos(1);
    // Changes the record underneath the screen and reports the change. The assertion makes sure
    // the screen counts as modified; without that the refusals below would prove nothing.
    SetDataSetField(PdmEditAddress->dataset(), "NAME_FIRST", TVxFBValue::FromString("Ann"));
    VxDataSetChanged(PdmEditAddress->dataset());
    ASSERT_TRUE(screen->Events().Modified());
    frame.actAddExecute();
    // Row 1 is the memo of 03/01, which could be removed otherwise. The refusal therefore comes
    // from the unsaved change and not from the lock of the last close.
    frame.MDBGrid1CellClick(1);
    frame.actRemoveExecute();
    const auto shown = boxes.Shown();
    // Exactly two messages, one for adding and one for removing; selecting the row gives none.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "You are not allowed to post memos when you have unsaved subscriber changes.");
    EXPECT_EQ(shown[1].text, "You are not allowed to remove memos\r\nwhen you have unsaved subscriber changes.");
    EXPECT_EQ(Column("select count(*) from TBL_MEMO"), std::vector<std::string>{"2"});
    // Drops the unsaved name before the screen is cancelled.
    screen->Events().Cancel();
    screen->actCancelExecute();
}

}  // namespace
