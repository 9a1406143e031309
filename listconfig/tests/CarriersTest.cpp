// Carriers: the first free number (and the mail-copy routes 995 to 999 kept
// out of Add), the rack's issue money, dealer money formats; the carrier
// dialogs over a real list: Add with the carrier defaults, removal, the view-
// only route and contractor, "Show NIE", the address edit resetting the
// certification, and the actual draw pages' corrections with their audit
// counters, kept by OK and dropped by Cancel.
#include "ListSetupFixture.h"

#include "listconfig/carriers/CarrierRules.h"
#include "listconfig/carriers/TPdgEditCarrier.h"
#include "listconfig/carriers/TPdmEditCarrier.h"
#include "listconfig/carriers/TPfrCarrierIssue.h"
#include "listconfig/carriers/TPfrCarriers.h"
#include "platform/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <numeric>

using namespace listconfigtest;

namespace {

// Both ends are included: Range(1, 998) holds 998 numbers. The last number must not lie more than
// one below the first, or the size would turn negative before the cast.
std::vector<int> Range(int first, int last)
{
    std::vector<int> ids(static_cast<size_t>(last - first + 1));
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

}  // namespace

TEST(CarrierRules, FirstFreeNumber)
{
    // Covers a gap in the middle, a gap before the first number and an empty table. The next two
    // cases are the upper edge: with 998 numbers used the last one, 999, is given, and with all
    // 999 used the answer is 0.
    EXPECT_EQ(FirstFreeCarrierId({1, 2, 4}, kHighestCarrier), 3);
    EXPECT_EQ(FirstFreeCarrierId({2, 3}, kHighestCarrier), 1);
    EXPECT_EQ(FirstFreeCarrierId({}, kHighestCarrier), 1);
    EXPECT_EQ(FirstFreeCarrierId(Range(1, 998), kHighestCarrier), 999);
    EXPECT_EQ(FirstFreeCarrierId(Range(1, 999), kHighestCarrier), 0);
    // Routes: 995 to 999 are the mail copies of zones 1 to 5, never given by Add.
    EXPECT_EQ(FirstFreeCarrierId(Range(1, 994), kHighestUserRoute), 0);
    // Index 4 holds the number 5, so erasing it leaves one gap below the route limit. The used
    // numbers 995 to 999 lie above that limit and must not keep 5 from being found.
    std::vector<int> gap = Range(1, 999);
    gap.erase(gap.begin() + 4);
    EXPECT_EQ(FirstFreeCarrierId(gap, kHighestUserRoute), 5);
}

TEST(CarrierRules, DealerMoneyFormat)
{
    // Two, three and four places have formats of their own; 0 and 7 stand for values outside that
    // range, which fall back to two places.
    const std::pair<int, const char*> formats[] = {{2, "#0.00"}, {3, "#0.000"}, {4, "#0.0000"}, {0, "#0.00"}, {7, "#0.00"}};
    for (auto [places, format] : formats) EXPECT_EQ(DealerMoneyFormat(places), format) << places;
}

TEST(CarrierRules, RackIssueMoney)
{
    struct Case {
        int draw, returns;
        const char *cost, *payment, *charge, *shortfall;
        long long pilferage;
    };
    // In the first case 100 - 20 = 80 papers at 0.35 make a charge of 28; 20 paid leaves 8 short,
    // and 8 / 0.35 = 22.86 gives 22 papers. In the last, -1 / 0.35 = -2.86 gives -3, where plain
    // truncation would give -2.
    const Case cases[] = {
        {100, 20, "0.35", "20.00", "28", "8", 22},
        {100, 20, "0", "5.00", "0", "-5", 0},        // no unit cost: no pilferage
        {100, 20, "0.35", "29.00", "28", "-1", -3},  // overpaid: rounded towards minus infinity
    };
    for (const Case& c : cases) {
        const TRackIssueMoney money =
            RackIssueMoney(c.draw, c.returns, Currency::FromString(c.cost), Currency::FromString(c.payment));
        EXPECT_EQ(money.charge, Currency::FromString(c.charge)) << c.payment;
        EXPECT_EQ(money.shortfall, Currency::FromString(c.shortfall)) << c.payment;
        EXPECT_EQ(money.pilferage, c.pilferage) << c.payment;
    }
    // The empty middle part must not leave a second space between the other two.
    EXPECT_EQ(CompanyFromNameParts("Jo", "", "Jr"), "Jo Jr");
}

namespace {

// Adds the rows the carrier dialogs rely on to the list fixture: one record of carrier defaults,
// and the categories and audit entries for racks and returns. The helpers build test rows and fill
// in the issue page.
class CarriersTest : public ListFixture {
protected:
    TCarrierSettings settings;

    void SetUp() override
    {
        ListFixture::SetUp();
        // The amounts all differ, so a default copied from the wrong column shows up in a
        // comparison.
        Exec("insert into TBL_CDRA_DEFAULT (CDRA_DEFAULT_ID, R_U_CHARGE_SUN, R_U_CHARGE_MON, A_U_CHARGE_SUN, "
             "D_NP_U_CHARGE_SUN, D_NP_U_CREDIT_SUN, D_SHOPPER_U_CREDIT_SUN, CHARGE_DESC_01, CHARGE_DESC_05) "
             "values (1, 0.5, 0.25, 0.4, 0.11, 0.12, 0.13, 'Balance', '@Bag fee')");
        Exec("insert into TBL_CATEGORY (CATEGORY_ID, DESCRIPTION) values (4, 'Racks')");
        Exec("insert into TBL_CATEGORY (CATEGORY_ID, DESCRIPTION) values (6, 'Rack returns')");
        // Both returns entries point to category 6, where the rack correction test expects its
        // returns to be counted.
        Exec("insert into TBL_AUDIT_OTHER (AUDIT_OTHER_ID, DESCRIPTION, CATEGORY_ID) values (1, 'Rack returns', 6)");
        Exec("insert into TBL_AUDIT_OTHER (AUDIT_OTHER_ID, DESCRIPTION, CATEGORY_ID) values (2, 'Dealer returns', 6)");
    }

    // The dialogs take the result by reference, so a test must keep it alive longer than its
    // dialog. Declaring it first does that, as locals are destroyed in reverse order.
    std::unique_ptr<TPdmEditCarrier> Data(TCarrierType type)
    {
        return std::make_unique<TPdmEditCarrier>(list.dbcList, CarrierKind(type));
    }

    // Adds one audit counter. Issue date, zone and category must agree with the carrier's record
    // for a correction to find it.
    void Counter(int id, const char* date, int zone, int category, int count)
    {
        Exec("insert into TBL_AUDIT_STATS (AUDIT_STATS_ID, CLOSE_ISSUE_DATE, ZONE_ID, CATEGORY_ID, AUDIT_COUNT) "
             "values (" + std::to_string(id) + ", '" + date + "', " + std::to_string(zone) + ", " +
             std::to_string(category) + ", " + std::to_string(count) + ")");
    }

    // A PSQL block: its ":i" are variables, not parameters.
    void Block(const std::string& sql)
    {
        // Uses a transaction of its own and commits it, so the rows are visible to the
        // transactions the dialogs and tabs start later.
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadWrite);
        TVxFBQuery q(list.dbcList, t);
        q.ParamCheck = false;
        q.SetSQL(sql);
        q.ExecQuery();
        t.Commit();
    }

    // Inserts the racks from first to last, both included. NIE is 'F', so these are racks that the
    // tab shows without its "Show NIE" box.
    void Racks(int first, int last)
    {
        Block("execute block as declare i integer = " + std::to_string(first) + "; begin while (i <= " +
             std::to_string(last) + ") do begin insert into TBL_RACK (RACK_ID, NIE) values (:i, 'F'); i = i + 1; end end");
    }

    // Types texts into the issue page by field name. The map applies them in alphabetical order of
    // the fields, not in the order written, and the tests call Recalculate themselves afterwards.
    // A field name must exist on the page, because the result of Edit is dereferenced at once.
    static void Answer(TPfrCarrierIssue& page, const std::map<std::string, std::string>& texts)
    {
        for (const auto& [field, text] : texts) page.Edit(field)->SetText(text);
    }
};

}  // namespace

TEST_F(CarriersTest, AddedRackTakesTheFirstFreeNumberAndTheRackDefaults)
{
    // Racks 1, 2 and 4 leave 3 as the lowest free number.
    Racks(1, 2);
    Racks(4, 4);
    auto data = Data(TCarrierType::Rack);
    TPdgEditRack dialog(*data, settings);
    std::string page, title;
    // Takes the place of showing the dialog: the body runs inside AddRack while the new rack is
    // being edited. Page and title are copied out here and compared after the dialog has ended.
    dialog.ShowDialog = [&](TPdgEditCarrier& d) {
        page = vxui::FromQt(d.Pages()->tabText(d.Pages()->currentIndex()));
        title = vxui::FromQt(d.findChild<QGroupBox*>("gbAddress")->title());
        d.Type("NAME_COMPANY", "Corner Market");
        d.actOKExecute();
        return true;
    };
    EXPECT_EQ(dialog.AddRack(), 3);
    EXPECT_EQ(page, "Expected Draw");
    EXPECT_EQ(title, "Address for Rack #3");
    // The costs 0.5 and 0.25 are R_U_CHARGE_SUN and R_U_CHARGE_MON from SetUp. The test typed just
    // the company name, so the name type and the active flag must have been filled in without it.
    EXPECT_EQ(Rows("select RACK_ID, NAME_TYPE_ID, ACTIVE_FLAG, NP_UNIT_COST_SUN, NP_UNIT_COST_MON, NAME_COMPANY "
                   "from TBL_RACK where RACK_ID = 3"),
              "3|2|T|0.5000|0.2500|Corner Market\n");
}

// Checks both ways an Add can end without a new rack. After Cancel the table must be empty again,
// although the number was already given out. With all 999 numbers taken, AddRack returns 0, shows
// the limit message and leaves the count unchanged.
TEST_F(CarriersTest, CancelledAddLeavesNoCarrierAndAFullTableRefusesAdd)
{
    auto data = Data(TCarrierType::Rack);
    TPdgEditRack dialog(*data, settings);
    dialog.ShowDialog = [](TPdgEditCarrier& d) {
        d.actCancelExecute();
        return false;
    };
    EXPECT_EQ(dialog.AddRack(), 1);  // the number is given even when cancelled
    EXPECT_EQ(Rows("select count(*) from TBL_RACK"), "0\n");

    Racks(1, 999);
    EXPECT_EQ(dialog.AddRack(), 0);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "You are not allowed to have more than 999 racks.");
    EXPECT_EQ(Rows("select count(*) from TBL_RACK"), "999\n");
}

// RemoveContractor returns the carrier to select next. Removing 5 from 4, 5 and 6 gives the
// following one, 6; removing 6, now the last, gives the one before it, 4. Answering No gives -1.
TEST_F(CarriersTest, RemovingAContractorSelectsTheNextOne)
{
    for (int id : {4, 5, 6}) Exec("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_LAST) values (" + std::to_string(id) + ", 'C')");
    auto data = Data(TCarrierType::Contractor);
    TPdgEditContractor dialog(*data, settings);
    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrNo; };
    EXPECT_EQ(dialog.RemoveContractor(5), -1);
    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrYes; };
    EXPECT_EQ(dialog.RemoveContractor(5), 6);
    // Read between the two removals, so it shows that 5 alone has gone. The inner select sorts the
    // ids before they are joined with commas.
    EXPECT_EQ(Rows("select list(CONTRACTOR_ID) from (select CONTRACTOR_ID from TBL_CONTRACTOR order by 1)"), "4,6\n");
    EXPECT_EQ(dialog.RemoveContractor(6), 4);
}

TEST_F(CarriersTest, MailCopyRoutesAreNeitherAddedNorChanged)
{
    // Takes up the numbers 1 to 994 that Add may give. The numbers 995 to 998 stay free, so a
    // refusal here shows that Add keeps away from them, not that the table is full.
    Block("execute block as declare i integer = 1; begin while (i <= 994) do begin "
         "insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME) values (:i, 'R'); i = i + 1; end end");
    Exec("insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME) values (999, 'Mail zone 5')");
    auto data = Data(TCarrierType::Route);
    TPdgEditDR dialog(*data, settings);
    EXPECT_EQ(dialog.AddRoute(), 0);
    EXPECT_EQ(boxes.Shown().back().text, "You are not allowed to have more than 999 home delivery routes.");
    EXPECT_EQ(Rows("select count(*) from TBL_DELIVERY_ROUTE where DELIVERY_ROUTE_ID between 995 and 998"), "0\n");
    // Both start as the opposite of what is expected, so the test also fails if the dialog is
    // never shown.
    bool recordEnabled = true, notesEnabled = false;
    dialog.ShowDialog = [&](TPdgEditCarrier& d) {
        recordEnabled = d.Control("teName")->isEnabled();
        notesEnabled = d.findChild<QWidget*>("PfrNotes1")->isEnabled();
        return false;
    };
    dialog.EditRoute(999);
    EXPECT_FALSE(recordEnabled);
    EXPECT_TRUE(notesEnabled);
    // Refused with -1, and the row read next must still be there.
    EXPECT_EQ(dialog.RemoveRoute(999), -1);
    EXPECT_EQ(Rows("select NAME from TBL_DELIVERY_ROUTE where DELIVERY_ROUTE_ID = 999"), "Mail zone 5\n");

    // The tab applies the same rule through its button: Remove is disabled on mail-copy route 999
    // and enabled on 994, the highest ordinary route.
    TPfrDeliveryRoutes tab;
    tab.actResetExecute();
    ASSERT_TRUE(tab.LocateId(999));
    EXPECT_FALSE(tab.Button("actRemove")->isEnabled());
    ASSERT_TRUE(tab.LocateId(994));
    EXPECT_TRUE(tab.Button("actRemove")->isEnabled());
}

TEST_F(CarriersTest, RacksTabShowsNewspaperInEducationRacksOnRequest)
{
    // Rack 1 has a personal name and NIE 'F'; rack 2 has a company name, NIE 'T' and is inactive.
    // At first the grid must hold rack 1 alone.
    Exec("insert into TBL_RACK (RACK_ID, NAME_LAST, NAME_FIRST, NIE, ACTIVE_FLAG) values (1, 'Smith', 'Al', 'F', 'T')");
    Exec("insert into TBL_RACK (RACK_ID, NAME_COMPANY, NIE, ACTIVE_FLAG) values (2, 'School', 'T', 'F')");
    TPfrRacks tab;
    tab.actResetExecute();
    ASSERT_EQ(tab.Grid()->rowCount(), 1);
    // The expected text ends in a space, which belongs to the comparison.
    EXPECT_EQ(tab.Grid()->item(0, 2)->text(), "Smith, Al ");
    // setChecked does not emit clicked, so the handler is called directly afterwards.
    tab.ShowNIE()->setChecked(true);
    tab.CheckBox1Click();
    ASSERT_EQ(tab.Grid()->rowCount(), 2);
    EXPECT_EQ(tab.Grid()->item(1, 0)->checkState(), Qt::Unchecked);
    // The toggle works on the current row, so rack 2 has to be selected first. The check box is
    // then read through currentRow, which also shows that the cursor still stands on rack 2 after
    // the change.
    tab.LocateId(2);
    tab.actToggleExecute();
    EXPECT_EQ(Rows("select ACTIVE_FLAG from TBL_RACK where RACK_ID = 2"), "T\n");
    EXPECT_EQ(tab.Grid()->item(tab.Grid()->currentRow(), 0)->checkState(), Qt::Checked);
}

TEST_F(CarriersTest, AddressEditResetsCertificationAndNameTypeCopiesTheName)
{
    // Starts with an extended ZIP, a CASS status, a carrier route and the in-county flag. Changing
    // the street must cut the ZIP to 12345, set the status to 0, clear the carrier route and set
    // the flag to 'F'.
    Exec("insert into TBL_RACK (RACK_ID, NAME_TYPE_ID, NAME_COMPANY, ADDR1, ZIP, CASS_STATUS, CARRT, INCOUNTY_FLAG) "
         "values (1, 2, 'Corner Market', '1 Main St', '12345-6789', 1500, 'C001', 'T')");
    auto data = Data(TCarrierType::Rack);
    TPdgEditRack dialog(*data, settings);
    dialog.ShowDialog = [](TPdgEditCarrier& d) {
        d.Type("ADDR1", "2 Main St");
        // Setting the index from code does not emit activated, so the signal is sent by hand,
        // after the new index is in place, as a user's choice would do.
        d.NameTypeBox()->setCurrentIndex(d.NameTypeBox()->findData(1));
        d.NameTypeBox()->activated(d.NameTypeBox()->currentIndex());
        d.actOKExecute();
        return true;
    };
    EXPECT_TRUE(dialog.EditRack(1));
    // Saved as a person: the company name gave the last name and was cleared.
    EXPECT_EQ(Rows("select ADDR1, ZIP, CASS_STATUS, CARRT, INCOUNTY_FLAG, NAME_TYPE_ID, NAME_LAST, NAME_COMPANY "
                   "from TBL_RACK"),
              "2 Main St|12345|0|null|F|1|Corner Market|null\n");
}

TEST_F(CarriersTest, RackIssueCorrectionMovesCountersOnlyWithOK)
{
    // Zone 1 and category 4 lead to the first counter below. The second counter has the same date
    // and zone but category 6, for returns.
    Exec("insert into TBL_RACK (RACK_ID, NAME_COMPANY, ABC_ZONE_CODE, ABC_CATEGORY) values (1, 'Corner', 1, 4)");
    Exec("insert into TBL_RACK_STATS (RACK_STATS_ID, RACK_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS, NP_UNIT_COST, "
         "NP_PAYMENT) values (1, 1, '2026-11-05', 90, 10, 0.35, 0)");
    Counter(1, "2026-11-05", 1, 4, 500);
    Counter(2, "2026-11-05", 1, 6, 40);
    auto data = Data(TCarrierType::Rack);
    TPdgEditRack dialog(*data, settings);
    // Makes the same correction twice, ended once by Cancel and once by OK, so any difference
    // comes from the ending. ok is captured by value because the handler stays stored in the
    // dialog after this lambda has returned.
    auto correct = [&](bool ok) {
        dialog.ShowDialog = [&, ok](TPdgEditCarrier& d) {
            Answer(*d.IssueFrame(), {{"NP_DRAW", "100"}, {"NP_RETURNS", "20"}, {"NP_PAYMENT", "20.00"}});
            d.IssueFrame()->Recalculate(false);
            if (ok) d.actOKExecute();
            else d.actCancelExecute();
            return ok;
        };
        dialog.EditRack(1);
    };
    correct(false);
    // Cancel must undo the recalculated amounts as well as the typed ones: the draw is 90 again
    // and the charge, which had no value before, is null.
    EXPECT_EQ(Rows("select NP_DRAW, NP_CHARGE from TBL_RACK_STATS"), "90|null\n");
    EXPECT_EQ(Rows("select AUDIT_COUNT from TBL_AUDIT_STATS order by AUDIT_STATS_ID"), "500\n40\n");
    correct(true);
    // 100 - 20 = 80 papers at 0.35 give a charge of 28, less 20.00 paid leaves 8, and 8 / 0.35
    // rounds down to 22. For the counters, category 4 gets +10 draw and -10 returns and so stays
    // at 500, while category 6 goes from 40 to 50.
    EXPECT_EQ(Rows("select NP_DRAW, NP_RETURNS, NP_CHARGE, NP_SHORTFALL, NP_PILFERAGE from TBL_RACK_STATS"),
              "100|20|28.0000|8.0000|22\n");
    // Draw +10 to the rack's category; returns +10 moved from it to the returns category.
    EXPECT_EQ(Rows("select AUDIT_COUNT from TBL_AUDIT_STATS order by AUDIT_STATS_ID"), "500\n50\n");
}

TEST_F(CarriersTest, DealerPaymentCorrectionCarriesTheBalanceToLaterIssues)
{
    Exec("insert into TBL_AGENT (AGENT_ID, NAME_COMPANY, ABC_ZONE_CODE, ABC_CATEGORY) values (1, 'News Co', 1, 4)");
    // Each balance is the one before it plus the charge less the payment: 10, then 10 + 10 - 5 =
    // 15, then 15 + 10 - 20 = 5.
    const char* issues[] = {"(1, 1, '2026-11-01', 10, 0, 1, 10, 0, 10)",   // C: oldest
                            "(2, 1, '2026-11-08', 10, 0, 1, 10, 5, 15)",   // B
                            "(3, 1, '2026-11-15', 10, 0, 1, 10, 20, 5)"};  // A: newest
    for (const char* row : issues)
        Exec(std::string("insert into TBL_AGENT_STATS (AGENT_STATS_ID, AGENT_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS, "
                         "UNIT_COST, TOTAL_CHARGE, PAYMENT, BALANCE) values ") + row);
    auto data = Data(TCarrierType::Dealer);
    TPdgEditAgent dialog(*data, settings);
    dialog.ShowDialog = [&](TPdgEditCarrier& d) {
        // The oldest issue has to be selected before the payment is typed, or the text would go to
        // whichever issue is showing.
        d.IssueFrame()->SelectIssue(StrToDateLenient("11/01/2026"));
        Answer(*d.IssueFrame(), {{"PAYMENT", "5.00"}});
        d.IssueFrame()->Recalculate(false);
        d.actOKExecute();
        // After OK no unsaved change may be left in the dialog's events.
        EXPECT_FALSE(d.Events().Modified());
        return true;
    };
    dialog.EditDealer(1);
    // The payment of 5 lowers the oldest balance from 10 to 5, and the same 5 comes off the later
    // ones: 15 becomes 10 and 5 becomes 0.
    EXPECT_EQ(Rows("select BALANCE from TBL_AGENT_STATS order by CLOSE_ISSUE_DATE"), "5.0000\n10.0000\n0.0000\n");
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

TEST_F(CarriersTest, RouteCountCorrectionMovesItsPayTypeCounterInTheDialogTransaction)
{
    // Ties delivery type 2 and pay type 5 to category 9. The counter below has that category and
    // the route's zone 2, so it is the one the extras must move.
    Exec("insert into TBL_AUDIT_DETAIL (AUDIT_DETAIL_ID, DELIVERY_TYPE_ID, PAY_TYPE_ID, CATEGORY_ID) values (1, 2, 5, 9)");
    Exec("insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME, ABC_ZONE_CODE) values (7, 'North', 2)");
    Exec("insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_STATS_ID, DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, "
         "NP_EXTRAS, NP_COMP) values (1, 7, '2026-11-05', 3, 1)");
    Counter(1, "2026-11-05", 2, 9, 100);
    auto data = Data(TCarrierType::Route);
    TPdgEditDR dialog(*data, settings);
    auto correct = [&](bool ok) {
        dialog.ShowDialog = [&, ok](TPdgEditCarrier& d) {
            Answer(*d.IssueFrame(), {{"NP_EXTRAS", "5"}, {"NP_COMP", "2"}});
            d.IssueFrame()->Recalculate(false);
            if (ok) d.actOKExecute();
            else d.actCancelExecute();
            return ok;
        };
        dialog.EditRoute(7);
    };
    // After Cancel both the counter and the route's own figure must be back, which shows that they
    // are written in the same transaction.
    correct(false);
    EXPECT_EQ(Rows("select AUDIT_COUNT from TBL_AUDIT_STATS"), "100\n");
    EXPECT_EQ(Rows("select NP_EXTRAS from TBL_DELIVERY_ROUTE_STATS"), "3\n");
    // The boxes add up over the test and the cancelled run may already have shown some, so just
    // those of the second run are counted.
    const size_t before = boxes.Shown().size();
    // The extras go from 3 to 5, which moves the counter by 2 from 100 to 102. The comp value is
    // saved as 2 on the route even though no counter follows it.
    correct(true);
    EXPECT_EQ(Rows("select NP_EXTRAS, NP_COMP from TBL_DELIVERY_ROUTE_STATS"), "5|2\n");
    EXPECT_EQ(Rows("select AUDIT_COUNT from TBL_AUDIT_STATS"), "102\n");
    // Comp has no counter: named once, the extras still counted.
    ASSERT_EQ(boxes.Shown().size(), before + 1);
    EXPECT_EQ(boxes.Shown().back().text, "Could not find an Audit Stats counter for the NP Comp value.");
}

// A title click sorts the carriers by that column, up then down; an edit
// keeps the order, Reset reads them in number order again; the check boxes
// do not sort.
TEST_F(CarriersTest, TitleClicksSortTheRacksUntilReset)
{
    // The numbers 2, 9 and 10 tell a sort by value from one by text, which would put 10 first. The
    // names give a different order again: Adams 9, Baker 10, Cole 2.
    Exec("insert into TBL_RACK (RACK_ID, NAME_LAST, NIE, ACTIVE_FLAG) values (2, 'Cole', 'F', 'T')");
    Exec("insert into TBL_RACK (RACK_ID, NAME_LAST, NIE, ACTIVE_FLAG) values (9, 'Adams', 'F', 'F')");
    Exec("insert into TBL_RACK (RACK_ID, NAME_LAST, NIE, ACTIVE_FLAG) values (10, 'Baker', 'F', 'T')");
    TPfrRacks tab;
    tab.actResetExecute();
    QTableWidget& grid = *tab.Grid();
    QHeaderView& header = *grid.horizontalHeader();
    // Joins the rack numbers in column 1 from top to bottom, so a whole row order can be compared
    // as one string.
    const auto ids = [&] {
        std::string text;
        for (int row = 0; row < grid.rowCount(); ++row) text += grid.item(row, 1)->text().toStdString() + " ";
        return text;
    };
    ASSERT_EQ(ids(), "2 9 10 ");
    // Emitting the header's signal has the effect of a title click without any mouse events.
    // Column 2 is the name.
    emit header.sectionClicked(2);
    EXPECT_EQ(ids(), "9 10 2 ");
    EXPECT_TRUE(header.isSortIndicatorShown());
    EXPECT_EQ(header.sortIndicatorSection(), 2);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);
    // A sort moves the cursor to the first row, whichever rack was current before.
    EXPECT_EQ(grid.currentRow(), 0);
    emit header.sectionClicked(2);
    EXPECT_EQ(ids(), "2 10 9 ");
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);
    // Both the order and the indicator must stay with the name column.
    emit header.sectionClicked(0);  // the check boxes
    EXPECT_EQ(ids(), "2 10 9 ");
    EXPECT_EQ(header.sortIndicatorSection(), 2);

    // Switching rack 9 must keep the descending name order. The reset that follows drops the sort
    // together with its indicator.
    tab.LocateId(9);
    tab.actToggleExecute();
    EXPECT_EQ(ids(), "2 10 9 ");
    tab.actResetExecute();
    EXPECT_EQ(ids(), "2 9 10 ");
    EXPECT_FALSE(header.isSortIndicatorShown());
}
