// Contractor billing: the end dates of the billing periods, the rounding,
// one contractor's bill lines; the bill of a real list (lines, contractors'
// amounts, marker, the last bill date key written after the commit), a
// balance carried for a contractor without routes, the refusal without a
// period, a cancelled bill rolled back, and Recreate giving back the one-
// time charges.
#include "ListSetupFixture.h"

#include "foundation/text/VxDateTime.h"
#include "listconfig/billing/ContractorBilling.h"
#include "listconfig/billing/TPdgCloseContractor.h"
#include "listconfig/billing/TPdgRecreateContractorBills.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"
#include "session/seams/VxStatusProgress.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace listconfigtest;

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }
Currency C(const char* text) { return Currency::FromString(text); }

}  // namespace

TEST(ContractorBillRules, EndDatesOfThePeriods)
{
    struct Case {
        TDateTime last, week, twoWeeks, fourWeeks, twice, month;
    };
    const Case cases[] = {
        {D(2026, 1, 13), D(2026, 1, 20), D(2026, 1, 27), D(2026, 2, 10), D(2026, 1, 15), D(2026, 1, 31)},
        {D(2026, 1, 14), D(2026, 1, 21), D(2026, 1, 28), D(2026, 2, 11), D(2026, 1, 31), D(2026, 1, 31)},
        {D(2026, 1, 31), D(2026, 2, 7), D(2026, 2, 14), D(2026, 2, 28), D(2026, 2, 15), D(2026, 2, 28)},
        {D(2028, 1, 31), D(2028, 2, 7), D(2028, 2, 14), D(2028, 2, 28), D(2028, 2, 15), D(2028, 2, 29)},
    };
    for (const Case& c : cases) {
        const TBillEndDates dates = BillEndDates(c.last);
        EXPECT_EQ(dates.oneWeek, c.week) << DateToStrUS(c.last);
        EXPECT_EQ(dates.twoWeeks, c.twoWeeks) << DateToStrUS(c.last);
        EXPECT_EQ(dates.fourWeeks, c.fourWeeks) << DateToStrUS(c.last);
        EXPECT_EQ(dates.twiceMonthly, c.twice) << DateToStrUS(c.last);
        EXPECT_EQ(dates.monthly, c.month) << DateToStrUS(c.last);
    }
    EXPECT_EQ(RoundHalfAway(C("1.005"), 2), C("1.01"));
    EXPECT_EQ(RoundHalfAway(C("-1.005"), 2), C("-1.01"));
    EXPECT_EQ(RoundHalfAway(C("1.0045"), 3), C("1.005"));
    EXPECT_EQ(RoundHalfAway(C("2.1234"), 4), C("2.1234"));
}

TEST(ContractorBillRules, OneContractorsLines)
{
    TChargeTexts texts;
    texts[0] = "Balance";
    texts[1] = "@Charges";  // a one-time mark on codes 1 to 4 only loses the "@"
    texts[2] = "Credits";
    texts[4] = "@Deposit";
    texts[5] = "Uniform";
    texts[19] = "Total";
    TContractorAmounts amounts;
    amounts[4] = C("10.00");
    amounts[5] = C("2.50");
    amounts[19] = C("99");  // no line is billed from the twentieth amount
    TRouteStatsRow row;
    row.npExtras = 3;
    row.npCarrierCollect = 2;
    row.npCharge = C("0.1235");  // 0.6175 -> 0.618 with three decimals
    row.npComp = 1;
    row.npCredit = C("0.30");
    TRouteStatsRow empty;  // null counts and amounts add nothing
    const TContractorBill bill = BillContractor(amounts, {row, empty}, C("4.25"), true, texts, 3);
    const std::vector<TBillLine> lines = {{1, "Balance", C("4.25")},  {2, "Charges", C("0.618")},
                                          {3, "Credits", C("-0.3")},  {5, "Deposit", C("10")},
                                          {6, "Uniform", C("2.5")},   {kBillTotalCode, "Total", C("17.07")},
                                          {kBillEndCode, kBillEndText, C("0")}};
    EXPECT_EQ(bill.lines, lines);  // the total to cents although the amounts have three decimals
    EXPECT_EQ(bill.amounts[0], C("4.25"));
    EXPECT_EQ(bill.amounts[1], C("0.618"));
    EXPECT_EQ(bill.amounts[3], C("0"));
    EXPECT_EQ(bill.amounts[4], C("0"));  // the one-time deposit is billed once
    EXPECT_EQ(bill.amounts[5], C("2.50"));
    // Not carrying forward: no balance line, and the balance becomes 0.
    const TContractorBill plain = BillContractor(amounts, {}, C("4.25"), false, texts, 2);
    EXPECT_EQ(plain.amounts[0], C("0"));
    ASSERT_EQ(plain.lines.size(), 4u);
    EXPECT_EQ(plain.lines[0].code, 5);
    // Carrying forward without an earlier bill: line 1 with 0.
    EXPECT_EQ(BillContractor(amounts, {}, std::nullopt, true, texts, 2).lines.front(), (TBillLine {1, "Balance", C("0")}));
}

namespace {

// Reads, when the bill reports run, what is committed by then.
class CommittedAtReportTime : public IReportService {
public:
    std::function<void()> onRun;
    void SetNoMessageBoxes(bool) override {}
    void SetPopUpErrors(bool) override {}
    bool PrintArchivedReports(const std::string&, const std::string&, const std::string&, const std::string&,
                              const std::string&) override
    {
        return false;
    }
    bool RunEDocReports(int) override { return false; }
    void SavePrinterDefaultsToList() override {}
    int RunReport(const std::string& routine, const std::string& subdivision, const std::string&, double date) override
    {
        runs.push_back(routine + " " + subdivision + " " + DateToStrUS(date));
        if (onRun) onRun();
        return 1;
    }
    std::vector<std::string> runs;
};

class ContractorBillingTest : public ListFixture {
protected:
    CommittedAtReportTime reports;

    void SetUp() override
    {
        ListFixture::SetUp();
        NeighbourServices().reports = &reports;
        Exec("insert into TBL_CDRA_DEFAULT (CDRA_DEFAULT_ID, CHARGE_DESC_01, CHARGE_DESC_02, CHARGE_DESC_03, "
             "CHARGE_DESC_05, CHARGE_DESC_06, CHARGE_DESC_20) values (1, 'Balance Fwd', 'Papers', 'Credits', "
             "'@Deposit', 'Uniform', 'Total Due')");
        // Contractor 1 serves routes; 2 serves none but owes a balance; 3 is neither.
        Exec("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_LAST, CODE_AMOUNT_05, CODE_AMOUNT_06) "
             "values (1, 'Ames', 25, 3)");
        Exec("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_LAST, CODE_AMOUNT_05) values (2, 'Birch', 7)");
        Exec("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_LAST) values (3, 'Cole')");
        Stats(1, "2026-01-02", 1);   // the day after the last bill
        Stats(2, "2026-01-14", 1);   // the end date is included
        Stats(3, "2026-01-15", 1);   // after the period
        Stats(4, "2026-01-03", 7);   // a contractor no longer in the list
        // The previous bill on 01/01/2026: contractor 2's total.
        Exec("insert into TBL_CONTRACTOR_STATS (CONTRACTOR_STATS_ID, CONTRACTOR_ID, CLOSE_DATE, DESCRIPTION_CODE, "
             "AMOUNT) values (100, 2, '2026-01-01', 30, 12.5)");
        Exec("insert into TBL_CONTRACTOR_STATS (CONTRACTOR_STATS_ID, CONTRACTOR_ID, CLOSE_DATE, DESCRIPTION, "
             "UNKNOWN_DATE) values (101, null, '2026-01-01', '!@#$%^&*()_+', '2025-12-25')");
        SetConfigString("List.Contractor.Billing.LastBillDate", "2026-01-01");
        SetConfigString("List.LastCloseIssueDate", "2026-01-20");
        SetConfigInt("List.Dealer.Edit.DecimalPlaces", 2);
    }
    void TearDown() override
    {
        NeighbourServices().reports = nullptr;
        ListFixture::TearDown();
    }

    // 4 extras and 1 collect at 0.25, 2 comps at 0.10.
    void Stats(int id, const char* date, int contractor)
    {
        Exec("insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_STATS_ID, DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, "
             "NP_EXTRAS, NP_CARRIER_COLLECT, NP_CHARGE, NP_COMP, NP_OFFICE_PAY, NP_CREDIT, CONTRACTOR_ID) values (" +
             std::to_string(id) + ", 1, '" + date + "', 4, 1, 0.25, 2, 0, 0.10, " + std::to_string(contractor) + ")");
    }

    std::string Bill(const char* date)
    {
        return Rows(std::string("select coalesce(CONTRACTOR_ID, 0), coalesce(DESCRIPTION_CODE, 0), DESCRIPTION, "
                                "AMOUNT from TBL_CONTRACTOR_STATS where CLOSE_DATE = '") +
                    date + "' order by CONTRACTOR_ID, DESCRIPTION_CODE");
    }
};

}  // namespace

TEST_F(ContractorBillingTest, BillCommitsTheLinesThenMovesTheKeyAndRunsTheReports)
{
    TPdgCloseContractor dialog;
    ASSERT_TRUE(dialog.Prepare());
    EXPECT_EQ(dialog.Label4->text(), "Last BILL Date: 01/01/2026");
    // Twice monthly ends 01/15; monthly (01/31) is beyond the next issue.
    EXPECT_EQ(dialog.dateLabels[3]->text(), "01/15/2026");
    EXPECT_TRUE(dialog.dateLabels[4]->text().isEmpty());
    EXPECT_TRUE(dialog.periodButtons[4]->isHidden());
    dialog.periodButtons[5]->setChecked(true);
    dialog.DateTimePicker1->setDate(QDate(2026, 1, 14));
    dialog.cb_cbf->setChecked(true);
    std::string atReport;
    reports.onRun = [&] {
        atReport = Bill("2026-01-14") + GetConfigString("List.Contractor.Billing.LastBillDate");
    };
    TVxPlainProgress progress;
    dialog.CloseBill(progress);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::string bill = "0|0|!@#$%^&*()_+|null\n"
                             // Two issues: 2 x 1.25 charged, 2 x 0.20 credited; the deposit billed once.
                             "1|1|Balance Fwd|0.0000\n1|2|Papers|2.5000\n1|3|Credits|-0.4000\n"
                             "1|5|Deposit|25.0000\n1|6|Uniform|3.0000\n1|30|Total Due|30.1000\n"
                             "1|31|!@#$%^&*()_+|0.0000\n"
                             // No route in the period, but a balance to carry.
                             "2|1|Balance Fwd|12.5000\n2|30|Total Due|12.5000\n2|31|!@#$%^&*()_+|0.0000\n";
    EXPECT_EQ(Bill("2026-01-14"), bill);
    EXPECT_EQ(atReport, bill + "2026-01-14");  // committed and keyed before the report ran
    EXPECT_EQ(reports.runs, std::vector<std::string>({"BC_RT 2 01/14/2026"}));
    EXPECT_EQ(Rows("select CONTRACTOR_ID, CODE_AMOUNT_01, CODE_AMOUNT_02, CODE_AMOUNT_03, CODE_AMOUNT_05, "
                   "CODE_AMOUNT_06 from TBL_CONTRACTOR order by CONTRACTOR_ID"),
              "1|0.0000|2.5000|-0.4000|0.0000|3.0000\n"
              "2|12.5000|0.0000|0.0000|7.0000|null\n"
              "3|null|null|null|null|null\n");
    EXPECT_EQ(Rows("select UNKNOWN_DATE from TBL_CONTRACTOR_STATS where CLOSE_DATE = '2026-01-14' and "
                   "CONTRACTOR_ID is null"),
              "01/01/2026\n");
    EXPECT_EQ(GetConfigInt("List.Contractor.Billing.Frequency"), 6);
    const auto lines = progress.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Contractor - 7 is missing."), lines.end());

    // Recreate: the bill goes, the deposit comes back, the key returns to 01/01.
    TPdgRecreateContractorBills recreate;
    recreate.FormShow();
    EXPECT_EQ(recreate.Label1->text(), "Contractor Bill Date: 01/14/2026");
    TVxPlainProgress undo;
    recreate.UndoLastBill(undo);
    EXPECT_EQ(Bill("2026-01-14"), "");
    EXPECT_EQ(Rows("select CODE_AMOUNT_05 from TBL_CONTRACTOR where CONTRACTOR_ID = 1"), "25.0000\n");
    EXPECT_EQ(GetConfigString("List.Contractor.Billing.LastBillDate"), "2026-01-01");
    // The earliest bill has no earlier marker: its own start date is restored.
    recreate.FormShow();
    recreate.UndoLastBill(undo);
    EXPECT_EQ(GetConfigString("List.Contractor.Billing.LastBillDate"), "2025-12-25");
    recreate.FormShow();
    EXPECT_FALSE(recreate.btnOK->isEnabled());
}

TEST_F(ContractorBillingTest, WithoutAPeriodOrWhenCancelledNothingIsBilled)
{
    SetConfigInt("List.Contractor.Billing.Frequency", 5);  // monthly, which the next issue does not allow
    TPdgCloseContractor dialog;
    ASSERT_TRUE(dialog.Prepare());
    EXPECT_TRUE(dialog.periodButtons[4]->isChecked());
    TVxPlainProgress progress;
    dialog.CloseBill(progress);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, TPdgCloseContractor::kNoPeriod);
    dialog.periodButtons[4]->setChecked(false);
    dialog.CloseBill(progress);
    EXPECT_EQ(boxes.Shown().size(), 2u);

    dialog.periodButtons[0]->setChecked(true);  // one week: 01/08
    progress.OnProcessMessages = [](TVxPlainProgress& p) { p.Cancel(); };
    dialog.CloseBill(progress);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Bill("2026-01-08"), "");
    EXPECT_EQ(Rows("select CODE_AMOUNT_05 from TBL_CONTRACTOR where CONTRACTOR_ID = 1"), "25.0000\n");
    EXPECT_EQ(GetConfigString("List.Contractor.Billing.LastBillDate"), "2026-01-01");
    EXPECT_TRUE(reports.runs.empty());
    const auto lines = progress.Lines();
    EXPECT_EQ(lines.back(), "Close CANCELLED Data not Saved");

    // Nothing closed a week after the last bill: refused before showing.
    SetConfigString("List.LastCloseIssueDate", "2026-01-03");
    SetConfigString("List.Newspaper.Schedule.Frequency", "O");
    EXPECT_FALSE(TPdgCloseContractor().Prepare());
    EXPECT_EQ(boxes.Shown().back().text, TPdgCloseContractor::kNothingToBill);
}
