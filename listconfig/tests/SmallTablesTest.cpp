// The small tables of a list on a real list: payment codes (the user's
// range 2 to 30, codes in use, the first free code), shopper coverage (the
// ZIP and route checks, rows committed by Apply), renewal message lines,
// and the delivery and pay types pending in the Configure List dialog
// until it applies.
#include "ListSetupFixture.h"

#include "listconfig/tables/TPdgCoverageSHOPPER.h"
#include "listconfig/tables/TPdgEditMessage.h"
#include "listconfig/tables/TPdgEditStartStopReason.h"
#include "listconfig/tables/TPdgPaymentCodes.h"
#include "listconfig/tables/TPdgTypeList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace listconfigtest;

namespace {

// Drives the editors of a list's small tables against a real list, without a user. ShowEdit
// callbacks take the place of the edit dialogs, and boxes records each message and supplies the
// answer to it. Tests call FormActivate or FormShow themselves before using an editor. Changes
// stay pending until the editor's actApplyExecute, the Configure List dialog's Apply or, for
// reasons, the test's own commit; Committed then reads the rows back as text.
class SmallTablesTest : public ListFixture {
protected:
    // Fills the user's range 2 to 30 but for one code: with 7 missing, 28 rows are inserted and 7
    // is the only code left to give out.
    void AddUserCodesExcept(int missing)
    {
        for (int code = 2; code <= 30; ++code)
            if (code != missing)
                Exec("insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (" + std::to_string(code) +
                     ", 'Code " + std::to_string(code) + "')");
    }
};

bool Enabled(TPdgListEditor& editor, const char* button) { return editor.Button(button)->isEnabled(); }

}  // namespace

TEST_F(SmallTablesTest, TheOneFreeUserCodeIsAddedThenAddIsDisabled)
{
    AddUserCodesExcept(7);
    TPdgPaymentCodes codes(list.dbcList);
    // Plays the user in the edit dialog; the true result reports the edit as accepted. OK must be
    // disabled while the new code has no text.
    codes.ShowEdit = [](TPdgEditPaymentCode& d) {
        d.FormActivate();
        EXPECT_EQ(d.windowTitle().toStdString(), "Add Payment Code");
        EXPECT_FALSE(d.OK()->isEnabled());
        d.PaymentCode()->setText("Comp copy");
        d.actOKExecute();
        return true;
    };
    codes.FormActivate();
    ASSERT_TRUE(Enabled(codes, "actAdd"));
    codes.actAddExecute();
    EXPECT_EQ(codes.CurrentKey(), 7);
    // With 7 taken, 2 to 30 are all in use, so there is no code left for another Add.
    EXPECT_FALSE(Enabled(codes, "actAdd"));
    ASSERT_TRUE(codes.actApplyExecute());
    // Committed joins the columns of a row with a colon and ends each row with a space, hence the
    // trailing space in the expected text.
    EXPECT_EQ(Committed("select PAYMENT_CODE_ID, PAYMENT_CODE from TBL_PAYMENT_CODE where PAYMENT_CODE_ID = 7"),
              "7:Comp copy ");
}

TEST_F(SmallTablesTest, SystemCodesAndCodesInUseCannotBeRemoved)
{
    Exec("insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (5, 'Gift')");
    Exec("insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (6, 'Unused')");
    Exec("insert into TBL_PAYMENT (PAYMENT_ID, PAYMENT_CODE_ID) values (1, 5)");
    TPdgPaymentCodes codes(list.dbcList);
    codes.FormActivate();
    ASSERT_TRUE(codes.Locate(1));
    // Called by hand after each Locate, so that the buttons checked next are those for the new
    // row.
    codes.ChangeEvent();
    EXPECT_FALSE(Enabled(codes, "actEdit"));
    EXPECT_FALSE(Enabled(codes, "actRemove"));

    ASSERT_TRUE(codes.Locate(5));
    codes.ChangeEvent();
    // Being in use does not disable Remove. The payments are counted when it runs: one TBL_PAYMENT
    // row has code 5, so the message says 1.
    ASSERT_TRUE(Enabled(codes, "actRemove"));
    codes.actRemoveExecute();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "This payment code is referenced by 1 payment records.\r\n\r\n"
                                     "You are not allowed to remove this payment code.");

    ASSERT_TRUE(codes.Locate(6));
    codes.ChangeEvent();
    // Code 6 has no payments, so removing it is only a matter of confirming, and the box is
    // answered with Yes.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    codes.actRemoveExecute();
    ASSERT_TRUE(codes.actApplyExecute());
    EXPECT_EQ(Committed("select PAYMENT_CODE_ID, PAYMENT_CODE from TBL_PAYMENT_CODE "
                        "where PAYMENT_CODE_ID between 2 and 30 order by 1"),
              "5:Gift ");
}

TEST(CoverageProblemsTest, ZipAndRouteAreCheckedTogether)
{
    const std::string head = "Unable to save this shopper coverage.\r\n\r\n";
    const std::string zip = "You did not provide a 5-digit ZIP.";
    const std::string route = "You provided an invalid PO route\r\n(must be B, C, G, H, or R plus 3 digits).";
    // Both problems are reported in one message, ZIP first, with a blank line between them. Spaces
    // around a ZIP are accepted and so is an empty route, but a lower-case r or only two digits,
    // as in H12, is refused.
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"1234", "X001", head + zip + "\r\n\r\n" + route},
        {"12345", "r001", head + route},
        {"1234a", "", head + zip},
        {" 12345 ", "", ""},
        {"12345", "C001", ""},
        {"12345", "H12", head + route},
    };
    for (const auto& [z, r, expected] : cases) EXPECT_EQ(CoverageProblems(z, r), expected) << z << "/" << r;
}

TEST_F(SmallTablesTest, CoverageRowsAreSavedOnlyWhenValidAndCommittedByApply)
{
    TPdgCoverageSHOPPER coverage(list.dbcList);
    bool refused = false;
    // The first OK is refused with a message and the same dialog is then corrected, so a single
    // Add covers both outcomes. The refusal is kept in a variable because the callback's result
    // reports only the second try.
    coverage.ShowEdit = [&](TPdgEditCoverageSHOPPER& d) {
        d.FormActivate();
        d.ZIP()->setText("1234");
        d.Route()->setText("X001");
        refused = !d.actionOKExecute();
        d.ZIP()->setText("12345");
        d.Route()->setText("C001");
        return d.actionOKExecute();
    };
    coverage.FormActivate();
    coverage.actAddExecute();
    EXPECT_TRUE(refused);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The valid row has been accepted by now, but it must not be in the list before Apply.
    EXPECT_EQ(Committed("select ZIP5, CARRT from TBL_SHOPPER_COVERAGE"), "");
    ASSERT_TRUE(coverage.actApplyExecute());
    EXPECT_EQ(Committed("select ZIP5, CARRT from TBL_SHOPPER_COVERAGE"), "12345:C001 ");

    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    coverage.actRemoveExecute();
    // Shown() still holds the earlier refusal, so the question about removing is the last entry.
    EXPECT_EQ(boxes.Shown().back().text, "Are you sure you want to remove shopper coverage route 12345 C001?");
    ASSERT_TRUE(coverage.actApplyExecute());
    EXPECT_EQ(Committed("select ZIP5, CARRT from TBL_SHOPPER_COVERAGE"), "");
}

using TypesTest = ListSetupDialogFixture;

TEST_F(TypesTest, SystemRowsKeepTheirNamesAndAnEditWaitsForConfigureListApply)
{
    // Inserted before Open so that the dialog's pay type dataset includes it. This row is the
    // user's own, so its description can be edited, unlike that of the delivery type below.
    Exec("insert into TBL_PAY_TYPE (PAY_TYPE_ID, DESCRIPTION, VEXTORIAL_DEFINED, VEXTORIAL_HIDDEN, HIDDEN, CALCULATE_EI, "
         "PAID) values (4, 'Barter', 'F', 'F', 'F', 'F', 'F')");
    Open();
    TPdgDeliveryTypes deliveryTypes(dmList->DataSet("fdsDeliveryType"));
    deliveryTypes.ShowEdit = [](TPdgEditType& d) {
        d.FormShow();
        // On a system row the description and the ELECTRONIC box are locked, while HIDDEN can
        // still be changed and OK is available from the start.
        EXPECT_FALSE(d.Description()->isEnabled());
        EXPECT_TRUE(d.OK()->isEnabled());
        EXPECT_FALSE(d.Box("ELECTRONIC")->isEnabled());
        d.Box("HIDDEN")->setChecked(true);
        d.actOKExecute();
        return true;
    };
    deliveryTypes.FormShow();
    EXPECT_FALSE(deliveryTypes.Button("actAdd")->isVisible());
    deliveryTypes.Grid()->setCurrentCell(2, 0);  // id 3
    deliveryTypes.actEditExecute();
    // The edit marks the Configure List dialog as modified, while the list itself still has F for
    // type 3.
    EXPECT_TRUE(dialog->Events().Modified());
    EXPECT_EQ(Committed("select DELIVERY_TYPE_ID, HIDDEN from TBL_DELIVERY_TYPE where DELIVERY_TYPE_ID = 3"), "3:F ");

    TPdgPayTypes payTypes(dmList->DataSet("fdsPayType"));
    payTypes.ShowEdit = [](TPdgEditType& d) {
        d.FormShow();
        EXPECT_TRUE(d.Description()->isEnabled());
        d.Description()->clear();
        EXPECT_FALSE(d.OK()->isEnabled());
        d.Description()->setText("Trade");
        d.actOKExecute();
        return true;
    };
    payTypes.FormShow();
    payTypes.Grid()->setCurrentCell(3, 0);  // id 4
    payTypes.actEditExecute();
    // One Apply writes the pending edits of both editors, the hidden delivery type and the renamed
    // pay type.
    dialog->Apply();
    EXPECT_EQ(Committed("select DELIVERY_TYPE_ID, HIDDEN from TBL_DELIVERY_TYPE where DELIVERY_TYPE_ID = 3"), "3:T ");
    EXPECT_EQ(Committed("select PAY_TYPE_ID, DESCRIPTION from TBL_PAY_TYPE where PAY_TYPE_ID = 4"), "4:Trade ");
}

TEST_F(SmallTablesTest, MessageLinesAreReplacedOrAddedAndLaterLinesKept)
{
    // Builds L1 to L12, two lines more than the ten the editor writes for the shorter message.
    std::string twelve;
    for (int i = 1; i <= 12; ++i) twelve += "L" + std::to_string(i) + "\r\n";
    Exec("insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (1, 1, 1, 'One\r\nTwo\r\nThree\r\n')");
    Exec("insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (2, 1, 2, '" + twelve + "')");
    const std::string select = "select MSG_ID, MSG from TBL_MSG where MSG_ID = ";

    TPdgEditMessage three(list.dbcList, 1, 1);
    three.FormActivate();
    EXPECT_EQ(three.Line(3)->text().toStdString(), "Three");
    EXPECT_EQ(three.Line(4)->maxLength(), 79);
    three.Line(4)->setText("Four");
    EXPECT_TRUE(three.Button("actApply")->isEnabled());
    ASSERT_TRUE(three.actApplyExecute());
    // The message is saved as ten lines, each ending in a line break: the four with text and then
    // six empty ones.
    EXPECT_EQ(Committed(select + "1"), "1:One\r\nTwo\r\nThree\r\nFour\r\n\r\n\r\n\r\n\r\n\r\n\r\n ");

    TPdgEditMessage many(list.dbcList, 2, 1);
    many.FormActivate();
    many.Line(1)->setText("First");
    ASSERT_TRUE(many.actApplyExecute());
    // Only the first line changes. The expected text is the old one from L2 on, so L11 and L12,
    // past the tenth line, must survive the save.
    EXPECT_EQ(Committed(select + "2"), "2:" + std::string("First\r\n") + twelve.substr(twelve.find("L2")) + " ");
}

TEST_F(SmallTablesTest, PostCardNoticesTakeFortyOneCharactersPerLineButKeepLongerStoredLines)
{
    const std::string longLine(60, 'x');
    Exec("insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (1, 1, 1, 'Short\r\n" + longLine + "\r\n')");
    TPdgEditMessage message(list.dbcList, 1, kPostCardNotices);
    message.FormActivate();
    EXPECT_EQ(message.Line(1)->maxLength(), 41);
    // A QLineEdit cuts its text to maxLength, so seeing all 60 characters means this line was not
    // held to the 41 of its neighbours.
    EXPECT_EQ(message.Line(2)->text().toStdString(), longLine);
    EXPECT_EQ(message.Line(3)->maxLength(), 41);
}

TEST_F(SmallTablesTest, AReasonNeedsTextAndIsPostedToItsOwnKind)
{
    Exec("insert into TBL_STOP_REASON (STOP_REASON_ID, STOP_REASON) values (3, 'Moved')");
    TVxFBTransaction tr(list.dbcList, TVxFBTransaction::Mode::ReadWrite);
    // Builds the dataset for one kind of reason; STOP, for example, selects from TBL_STOP_REASON
    // and updates STOP_REASON by STOP_REASON_ID. Both datasets share tr, which must outlive them.
    auto reasons = [&](const std::string& kind) {
        auto ds = std::make_unique<TVxFBDataSet>(list.dbcList, tr);
        ds->SelectSQL = "select * from TBL_" + kind + "_REASON";
        ds->UpdateSQL = "update TBL_" + kind + "_REASON set " + kind + "_REASON = :" + kind + "_REASON where " + kind +
                        "_REASON_ID = :OLD_" + kind + "_REASON_ID";
        ds->Open();
        return ds;
    };
    auto start = reasons("START"), stop = reasons("STOP");
    TPdgEditStartStopReason dialog(*start, *stop);
    // Has to be set before FormActivate. The value 2 picks the stop reasons, as the window title
    // and the dbeStopReason field show.
    dialog.ReasonType = 2;
    dialog.FormActivate();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Edit Stop Reason");
    EXPECT_EQ(dialog.Reason()->objectName().toStdString(), "dbeStopReason");
    EXPECT_TRUE(dialog.OK()->isEnabled());
    // Three spaces count as no text, so OK must go off.
    dialog.Reason()->setText("   ");
    EXPECT_FALSE(dialog.OK()->isEnabled());
    dialog.Reason()->setText("Deceased");
    dialog.actOKExecute();
    // The dialog's OK leaves the transaction open; the test owns it and commits before reading the
    // row back.
    tr.Commit();
    EXPECT_EQ(Committed("select STOP_REASON_ID, STOP_REASON from TBL_STOP_REASON"), "3:Deceased ");
}
