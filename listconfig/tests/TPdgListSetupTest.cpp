// The Configure List dialog on a real list under Qt's offscreen platform:
// the enabling rules, the keys loaded and saved through the dialog's own
// configuration service, the field conversions and the Non-DDU key lookup.
#include "ListSetupFixture.h"

#include "listconfig/setup/ListSetupKeys.h"
#include "listconfig/setup/TPdgListSetup.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>

using namespace listconfigtest;

namespace {

using ListSetupTest = ListSetupDialogFixture;

}  // namespace

// Each row: the stored types, what the user does, and what must hold after.
TEST_F(ListSetupTest, UpdateStatesFollowsTheTypesTheUserChooses)
{
    // The three numbers are written to the list's keys before the dialog opens. act and check
    // receive the fixture, so a case can reach the dialog's controls by name.
    struct Case {
        const char* what;
        int newspaper, shopper, automation;
        std::function<void(ListSetupTest&)> act;
        std::function<void(ListSetupTest&)> check;
    };
    // The cases run on the same list one after the other, so each gives all three stored types and
    // does not depend on what the case before it left.
    const std::vector<Case> cases {
        {"shopper list without newspaper: Full Coverage instead of Non-Duplicated", 0, 2, 1, [](ListSetupTest&) {},
         [](ListSetupTest& t) {
             // Newspaper type 0 leaves both mail class buttons disabled. With shopper type 2 the
             // Shopper Type group stays usable, and of the two mail pages ts3C is open while ts2C
             // is not.
             EXPECT_FALSE(t.Radio("rbPeriodicalMail")->isEnabled());
             EXPECT_FALSE(t.Radio("rbStandardMail")->isEnabled());
             EXPECT_TRUE(t.W("gbShopperType")->isEnabled());
             EXPECT_FALSE(t.Radio("rbAutomateNonDuplicated")->isEnabled());
             EXPECT_TRUE(t.Radio("rbAutomateFullCoverage")->isChecked());
             EXPECT_FALSE(t.W("ts2C")->isEnabled());
             EXPECT_TRUE(t.W("ts3C")->isEnabled());
         }},
        {"checking Shopper while Marketing Mail is chosen gives Periodical", 2, 0, 0,
         [](ListSetupTest& t) { t.Box("cbEnableShopper")->setChecked(true); },
         [](ListSetupTest& t) {
             // Newspaper type 2 loads as Marketing Mail. A shopper cannot go with that class, so
             // checking it moves the choice to Periodical and disables the Marketing Mail button.
             EXPECT_TRUE(t.Radio("rbPeriodicalMail")->isChecked());
             EXPECT_FALSE(t.Radio("rbStandardMail")->isChecked());
             EXPECT_FALSE(t.Radio("rbStandardMail")->isEnabled());
             EXPECT_TRUE(t.Radio("rbShopperDraw")->isChecked());
         }},
        {"Marketing Mail disables the Shopper Type group", 1, 0, 0,
         [](ListSetupTest& t) { t.Radio("rbStandardMail")->setChecked(true); },
         [](ListSetupTest& t) {
             // The same exclusion from the other side: once Marketing Mail is chosen, the shopper
             // box and its group are disabled, and the open page changes from ts2C to ts3C.
             EXPECT_FALSE(t.W("gbShopperType")->isEnabled());
             EXPECT_FALSE(t.Box("cbEnableShopper")->isEnabled());
             EXPECT_FALSE(t.W("ts2C")->isEnabled());
             EXPECT_TRUE(t.W("ts3C")->isEnabled());
         }},
        {"checking Auto disables the maximum at once", 1, 0, 0,
         [](ListSetupTest& t) {
             // Qt emits toggled only when the state really changes. Unchecking first makes the
             // second call a change whatever state was loaded.
             t.Box("cb2cAutoPapersPerSack")->setChecked(false);
             t.Box("cb2cAutoPapersPerSack")->setChecked(true);
         },
         [](ListSetupTest& t) { EXPECT_FALSE(t.Edit("te2cMaxPapersPerSack")->isEnabled()); }},
        {"newspaper checked without a class chooses Periodical", 0, 0, 0,
         [](ListSetupTest& t) { t.Box("cbEnableNewspaper")->setChecked(true); },
         [](ListSetupTest& t) {
             // Newspaper type 0 has no class, so checking the box has to pick one; Periodical also
             // opens page ts2C and the pending box.
             EXPECT_TRUE(t.Radio("rbPeriodicalMail")->isChecked());
             EXPECT_TRUE(t.W("ts2C")->isEnabled());
             EXPECT_TRUE(t.Box("cbPeriodicalPending")->isEnabled());
         }},
    };
    for (const auto& c : cases) {
        // Adds the case's description to each failure inside the loop body; the checks run in
        // shared lambdas and would not tell which case failed.
        SCOPED_TRACE(c.what);
        SetKey("List.Newspaper.Type", c.newspaper);
        SetKey("List.Shopper.Type", c.shopper);
        SetKey("List.Shopper.Automation", c.automation);
        Open();
        c.act(*this);
        c.check(*this);
        // Cancels and destroys the dialog, so the next case loads its own stored types and meets
        // no edits left from this one.
        dialog->btnCancelClick();
        dialog.reset();
    }
}

TEST_F(ListSetupTest, DealerDecimalsAreClampedAndPagesWrapWithCtrlPageKeys)
{
    Open();
    // The accepted range is 2 to 4: 7 becomes 4, 1 becomes 2, and 3 stays. Text that is no number,
    // such as x, gives the lower bound 2. The text is corrected during setText, without leaving
    // the field.
    for (auto [typed, shown] : {std::pair {"7", "4"}, {"1", "2"}, {"3", "3"}, {"x", "2"}}) {
        Edit("teDealerDecimals")->setText(typed);
        EXPECT_EQ(Edit("teDealerDecimals")->text().toStdString(), shown) << typed;
    }
    EXPECT_TRUE(dialog->Changed());

    QTabWidget* pages = dialog->Pages();
    ASSERT_EQ(pages->count(), 9);
    EXPECT_EQ(pages->tabText(8).toStdString(), "Districts");
    // Starts on the last of the nine pages, index 8, so that Ctrl+PageDown has to wrap to 0 and
    // Ctrl+PageUp from there back to 8.
    pages->setCurrentIndex(8);
    int key = Qt::Key_PageDown;
    dialog->FormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 0);
    key = Qt::Key_PageUp;
    dialog->FormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 8);
    key = Qt::Key_PageUp;
    // With Shift held as well, the key is not a page change. Without that rule PageUp would have
    // gone from page 8 to 7.
    dialog->FormKeyDown(key, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages->currentIndex(), 8);
}

TEST_F(ListSetupTest, CaptionNamesTheListAndItsIdOnlyAboveZero)
{
    SetKey("List.ID", 0);
    Open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Configure List - Weekly.zcl");
    dialog->btnCancelClick();
    // The ID is changed while no edit is pending, and the dialog is opened again because the
    // caption is checked as it stands after opening.
    SetKey("List.ID", 42);
    Open();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Configure List - Weekly.zcl (List ID:42)");
}

TEST_F(ListSetupTest, EveryMailPageKeyIsLoadedAndSavedBackUnchanged)
{
    // Distinct values for every key; numbers inside their edit's range.
    std::map<std::string, TVxVariant> stored;
    // Runs on through both tables instead of restarting, so text and lookup values differ between
    // the pages and a control bound to the wrong key shows up as a wrong value.
    int n = 0;
    for (const auto* table : {&PeriodicalMailBindings(), &MarketingMailBindings()})
        for (const auto& b : *table) {
            ++n;
            // Gives each kind of control a value it can hold. For n = 7 a check box gets false, a
            // digits-only text "1237", other text "T7", a number its minimum plus 7, and a lookup
            // 7.
            switch (b.kind) {
            case TKeyControl::Check: stored[b.key] = TVxVariant(n % 2 == 0); break;
            case TKeyControl::Text: stored[b.key] = TVxVariant(std::string(b.digitsOnly ? "123" : "T") + std::to_string(n)); break;
            case TKeyControl::Number: stored[b.key] = TVxVariant(b.minimum + n); break;
            case TKeyControl::Lookup: stored[b.key] = TVxVariant(n); break;
            }
            // Stored in the list and in the map together, so if a key occurs twice, both hold the
            // later value.
            SetKey(b.key, stored[b.key]);
        }
    Open();
    // No control was touched, so the dialog is marked as changed by hand to give Apply something
    // to save.
    dialog->MarkChanged();
    dialog->Apply();
    EXPECT_FALSE(dialog->Changed());
    // Compares as strings, which lets one loop cover boolean, integer and text keys.
    for (const auto& [key, value] : stored)
        EXPECT_EQ(Key(key).AsString(), value.AsString()) << key;
}

TEST_F(ListSetupTest, MaximaAreClampedOnLoadExceptThePeriodicalBundle)
{
    // All three stored values lie below the minimum of their edit, so each one shows whether
    // loading clamps it.
    SetKey("List.PostalSort.Periodical.Bundle.MaxPapersManual", 3);
    SetKey("List.PostalSort.Periodical.Tub.MaxPapersManual", 6);
    SetKey("List.PostalSort.Periodical.Sack.MaxPapersManual", 10);
    Open();
    // The bundle edit keeps the stored 3 on load, while the tub's 6 and the sack's 10 are raised
    // to 24.
    EXPECT_EQ(Edit("te2cMaxPapersPerBundle")->text().toStdString(), "3");
    EXPECT_EQ(Edit("te2cMaxPapersPerTub")->text().toStdString(), "24");
    EXPECT_EQ(Edit("te2cMaxPapersPerSack")->text().toStdString(), "24");
    // Leaving the bundle edit clamps it.
    for (const auto& b : PeriodicalMailBindings())
        if (std::string(b.control) == "te2cMaxPapersPerBundle") dialog->NumberEditExit(b);
    // The bundle's minimum is 6, and it is applied on leaving the edit, not on loading.
    EXPECT_EQ(Edit("te2cMaxPapersPerBundle")->text().toStdString(), "6");
}

TEST(FormatMailerIDTest, SixAndEightDigitsGetTheirHyphen)
{
    // Hyphens are taken out before the digits are counted. Eight digits split 4-4 and six split
    // 3-3; any other count comes back without a hyphen, so "1234-56789", with nine digits, gives
    // "123456789".
    for (auto [typed, shown] : {std::pair {"12345678", "1234-5678"}, {"123-456", "123-456"}, {"123456", "123-456"},
                                {"12345", "12345"}, {"1234-56789", "123456789"}, {"", ""}})
        EXPECT_EQ(FormatMailerID(typed), shown) << typed;
}

TEST_F(ListSetupTest, AppliedValuesReachTheMainTreeAndCancelRevertsTheRest)
{
    SetKey("List.Newspaper.Type", 0);
    SetKey("List.Shopper.Type", 0);
    Open();
    // No class was stored, so checking the box also selects Periodical, which is why the saved
    // type is 1 further down.
    Box("cbEnableNewspaper")->setChecked(true);
    Edit("tePOECity")->setText("Springfield, IL");
    EXPECT_TRUE(W("btnApply")->isEnabled());
    dialog->Apply();
    EXPECT_FALSE(W("btnApply")->isEnabled());
    EXPECT_EQ(Key("List.Newspaper.Type").AsInt32(), 1);
    EXPECT_EQ(Key("List.PostalSort.POE.CityState").AsString(), "Springfield, IL");

    // Changed after the Apply, so Cancel drops this edit and the stored type stays 0. The values
    // applied earlier are not taken back.
    Box("cbEnableShopper")->setChecked(true);
    dialog->btnCancelClick();
    EXPECT_EQ(Key("List.Shopper.Type").AsInt32(), 0);
}

TEST_F(ListSetupTest, SavePendingChangesAsksOnlyWhenSomethingChanged)
{
    Open();
    // With nothing changed the call returns true at once and shows no message.
    EXPECT_TRUE(dialog->SavePendingChanges());
    EXPECT_TRUE(boxes.Shown().empty());

    Box("cbEnableShopper")->setChecked(true);
    // Cancel returns false, telling the caller not to go on, and the edit stays in the dialog.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrCancel); };
    EXPECT_FALSE(dialog->SavePendingChanges());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "You have unsaved changes. Would you like to save them now?");
    EXPECT_TRUE(Box("cbEnableShopper")->isChecked());

    // No also returns true, but the controls go back to the stored values and the dialog no longer
    // counts as changed.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrNo); };
    EXPECT_TRUE(dialog->SavePendingChanges());
    EXPECT_FALSE(Box("cbEnableShopper")->isChecked());
    EXPECT_FALSE(dialog->Changed());
}

TEST_F(ListSetupTest, LookupFillsTheDropSiteKeyOfAFiveDigitZip)
{
    const auto tables = WriteSyntheticPostalTables(home / "postal");
    // The folder is set through a static method and so outlives this dialog; it is cleared again
    // at the end of the test.
    TPdgListSetup::SetPostalTablesFolder(home / "postal");
    const std::string zip = tables.Zips.front();
    EXPECT_EQ(TPdgListSetup::LookupLocaleCode(zip), "C" + zip);
    // A ZIP Code of four digits gives an empty key, which the button handler must not copy into
    // the edit.
    EXPECT_EQ(TPdgListSetup::LookupLocaleCode(zip.substr(0, 4)), "");

    Open();
    // An existing key makes a failed lookup visible: with the ZIP Code 1234 the button has to
    // leave KEEP12 alone.
    Edit("teLocaleCode")->setText("KEEP12");
    Edit("tePOEZip")->setText("1234");
    dialog->Button5Click();
    EXPECT_EQ(Edit("teLocaleCode")->text().toStdString(), "KEEP12");
    Edit("tePOEZip")->setText(QString::fromStdString(zip));
    dialog->Button5Click();
    EXPECT_EQ(Edit("teLocaleCode")->text().toStdString(), "C" + zip);
    dialog->Apply();
    EXPECT_EQ(Key("List.PostalSort.POE.LocaleKey").AsString(), "C" + zip);
    // The checks above are EXPECTs, which do not end the test when they fail, so later tests do
    // not inherit this folder.
    TPdgListSetup::SetPostalTablesFolder({});
}

TEST_F(ListSetupTest, PrintToMailNoticesNeedTheReturnAddressLineTwoMayStayEmpty)
{
    // Print to Mail needs the return address, so this setting makes the dialog check the box and
    // lock it.
    SetKey("List.Renewal.NotifyReport", 1);
    // Set before Open because opening the dialog already asks about the empty address.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrNo); };
    Open();
    EXPECT_TRUE(Box("cbPrintReturnAddress")->isChecked());
    EXPECT_FALSE(Box("cbPrintReturnAddress")->isEnabled());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              "Your Print to Mail return address must be filled in.\r\n\nWould you like to fill it in now?");
    // Answering No did not settle the matter: the address is still empty, so Apply asks a second
    // time.
    dialog->Apply();
    EXPECT_EQ(boxes.Shown().size(), 2u);

    // Fills five parts of the address and leaves line two out. The count of messages stays at 2,
    // so the next Apply accepts the address without it.
    for (const char* part : {"Firm", "Line1", "City", "State", "ZIP"})
        SetKey(std::string("List.Renewal.Return.Address.") + part, "x");
    dialog->Apply();
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(ListSetupTest, CountersShowTheirTypesAndTakeTheChosenCategoryOnApply)
{
    Exec("insert into TBL_CATEGORY (CATEGORY_ID, DESCRIPTION) values (1, 'Paid Circulation')");
    Exec("insert into TBL_CATEGORY (CATEGORY_ID, DESCRIPTION) values (2, 'Requested')");
    // Delivery type 2 and pay type 1 are what the grid shows as "Carrier" and "Paid"; the last
    // value is the category the combo box starts on.
    Exec("insert into TBL_AUDIT_DETAIL (AUDIT_DETAIL_ID, DELIVERY_TYPE_ID, PAY_TYPE_ID, CATEGORY_ID) values (1, 2, 1, 1)");
    Exec("insert into TBL_AUDIT_OTHER (AUDIT_OTHER_ID, DESCRIPTION, CATEGORY_ID) values (1, 'Samples', 1)");
    Open();
    auto* counters = W<QTableWidget>("tlCounters");
    ASSERT_EQ(counters->rowCount(), 1);
    EXPECT_EQ(counters->item(0, 0)->text().toStdString(), "Carrier");
    EXPECT_EQ(counters->item(0, 1)->text().toStdString(), "Paid");
    auto* category = static_cast<QComboBox*>(counters->cellWidget(0, 2));
    // cellWidget returns null for a cell without a widget, and the cast keeps it null, so the test
    // stops here before using it.
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->currentText().toStdString(), "Paid Circulation");
    EXPECT_EQ(static_cast<QComboBox*>(W<QTableWidget>("tlOther")->cellWidget(0, 1))->currentText().toStdString(),
              "Paid Circulation");

    // Looks the entry up by its category ID, kept as item data, so the test does not depend on the
    // order of the list.
    category->setCurrentIndex(category->findData(2));
    EXPECT_TRUE(dialog->Events().Modified());
    // The new category is pending in the dialog's transaction; a committed read still finds 1
    // until Apply.
    EXPECT_EQ(Committed("select AUDIT_DETAIL_ID, CATEGORY_ID from TBL_AUDIT_DETAIL"), "1:1 ");
    dialog->Apply();
    EXPECT_EQ(Committed("select AUDIT_DETAIL_ID, CATEGORY_ID from TBL_AUDIT_DETAIL"), "1:2 ");
}
