// Task > Calculate Income with the report engine: the month's rows, its
// archived earned income reports and the dates of the next month are
// committed together, and a failure anywhere in the run leaves none of them.
#include "IncomeTestSupport.h"

#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/run/ReportGathering.h"
#include "reports/engine/runner/ReportEntryPoints.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/run/GatherReportData.h"
#include "reports/gather/run/GatherState.h"
#include "session/seams/VxNeighbourServices.h"
#include "subscribers/income/VxEarnedIncomeTask.h"

#include <algorithm>

namespace {

using incometest::IncomeListFixture;

// The report service as the program gives it to the task: the engine's
// catalog run, gathering the list's records, archiving what it prints.
class EngineReports : public IReportService {
public:
    // Runs after the catalog run: a failure that comes once the reports archived.
    std::function<void()> After;

    EngineReports()
    {
        // The program folder's report definitions.
        SetReportsFolder(std::string(VX_PROGRAM_DIR) + "/reports");
        ReportExecute = TReportExecute();
        ReportExecute.Quiet = true;
        FreeReportCatalog(ReportExecute);
        LoadReportCatalog(ReportExecute);
        ReportSort.Silent = ReportSort.NoMessages = true;
        SetReportGatherer(GatherRecordsForReport);
        NeighbourServices().reports = this;
    }
    ~EngineReports() override
    {
        NeighbourServices().reports = nullptr;
        SetReportGatherer({});
        FreeReportCatalog(ReportExecute);
        SetReportsFolder("");
    }
    int RunReport(const std::string& routine, const std::string& subdivision, const std::string& code,
                  double date) override
    {
        const int result = ::RunReport(ReportExecute, routine, subdivision, date, code, nullptr);
        if (After) After();
        return result;
    }
    void SetNoMessageBoxes(bool) override {}
    void SetPopUpErrors(bool) override {}
    bool PrintArchivedReports(const std::string&, const std::string&, const std::string&, const std::string&,
                              const std::string&) override
    {
        return false;
    }
    bool RunEDocReports(int) override { return false; }
    void SavePrinterDefaultsToList() override {}
};

class EarnedIncomeReportsTest : public IncomeListFixture {
protected:
    void SetUp() override
    {
        IncomeListFixture::SetUp();
        SetConfigBool("List.Accounting.EarnedIncome.AutoCalculation", true);
        SetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate", "10/01/2024");
        SetConfigString("List.Accounting.EarnedIncome.LastIncomeDate", "10/01/2024");
        Exec({"INSERT INTO TBL_ADDRESS (ADDRESS_ID, NAME_LAST, NP_PAY_TYPE_ID, NP_STATUS_ID, RATE_ID, RENEWAL_DATE, "
              "NP_DELIVERED_BY_ID) VALUES (1, 'Running', 1, 1, 1, '2024-12-10', 1)",
              "INSERT INTO TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED, DAILY_RATE, SERVICE_BALANCE, "
              "DELIVERY_TYPE_ID) VALUES (1, '2024-10-01', 60.00, 0.5, 0, 1)",
              "INSERT INTO TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, DESCRIPTION, TRANSACTION_DATE, INCOME_DATE, AMOUNT, "
              "INCOME, TAX, PAYMENT_TERM, DELETED) VALUES (1, 2, 'Check', '2024-10-01', '2024-10-01', 60, 60, 0, 120, 'F')"});
    }
    std::vector<std::string> NextMonthRows()
    {
        return Column("select UNEARNED from TBL_INCOME_TRANSACTION where TRANSACTION_DATE = '2024-11-01'");
    }
    std::vector<std::string> Archived() { return Column("select REPORT_TYPE from TBL_POSTAL_REP_ARCHIVE"); }
};

TEST_F(EarnedIncomeReportsTest, MonthReportsAndDatesAreCommittedTogether)
{
    EngineReports reports;
    RunEarnedIncomeTask(context, 0);
    EXPECT_EQ(NextMonthRows().size(), 1u);
    // Both reports of the run: the earned income and the payments it priced
    // (whose dates are the answers the run fills in).
    const std::vector<std::string> archived = Archived();
    for (const char* report : {"EARNEDINCOME", "PAYMENTSEI"})
        EXPECT_NE(std::find(archived.begin(), archived.end(), report), archived.end()) << report;
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate"), "11/01/2024");
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.LastIncomeDate"), "11/01/2024");
    EXPECT_FALSE(list.ibtList.InTransaction());
}

TEST_F(EarnedIncomeReportsTest, AFailureAfterTheReportsLeavesNothing)
{
    const std::string span = "List.Accounting.EarnedIncome.";
    SetConfigString(span + "ActualEndDate", "10/01/2024 at 08:00:00 AM");
    SetConfigString(span + "CalcualteEIBeginDate", "09/01/2024");
    SetConfigString(span + "CalcualteEIEndDate", "09/30/2024");
    EngineReports reports;
    reports.After = [] { throw EVxException("The report printer went away."); };
    EXPECT_THROW(RunEarnedIncomeTask(context, 0), EVxException);
    EXPECT_TRUE(NextMonthRows().empty());
    EXPECT_TRUE(Archived().empty());
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate"), "10/01/2024");
    EXPECT_EQ(GetConfigString("List.Accounting.EarnedIncome.LastIncomeDate"), "10/01/2024");
    // The report time span is as before, not a begin after its end.
    EXPECT_EQ(GetConfigString(span + "ActualBeginDate"), "");
    EXPECT_EQ(GetConfigString(span + "ActualEndDate"), "10/01/2024 at 08:00:00 AM");
    EXPECT_EQ(GetConfigString(span + "CalcualteEIBeginDate"), "09/01/2024");
    EXPECT_EQ(GetConfigString(span + "CalcualteEIEndDate"), "09/30/2024");
    EXPECT_FALSE(list.ibtList.InTransaction());
    // The month is not closed: the next run does it.
    reports.After = nullptr;
    RunEarnedIncomeTask(context, 0);
    EXPECT_EQ(NextMonthRows().size(), 1u);
}

}  // namespace
