// The list-wide record areas rebuilt from a real list's code tables and its
// configuration.
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/lookups/ReportLookupTables.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/runner/ReportEntryPoints.h"
#include "reports/engine/tests/ReportListFixture.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/Real6.h"
#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"

#include <memory>

namespace {

using reporttest::ReportListTest;

constexpr int kConfigure = 2, kGeneral = 3, kMessages = 14, kListConfig = 16, kPeriodical = 28;

class ReportLookupTablesTest : public ReportListTest {
protected:
    void SetUp() override
    {
        ReportListTest::SetUp();
        home_ = std::make_unique<sessiontest::TempHome>();
        config_ = std::make_unique<sessiontest::TestConfig>();
        list_->BindListConfig();
    }
    void TearDown() override
    {
        list_->UnbindListConfig();
        config_.reset();
        home_.reset();
        ReportListTest::TearDown();
    }
    void SetKey(const std::string& key, const TVxVariant& value) { config_->Service().SetConfigValue(key, value); }

    static std::string TextAt(int kind, int entry, int element = 1)
    {
        return ReadAreaText(KindField(kind, entry, element));
    }
    static int ByteAt(int kind, int entry, int element = 1) { return *KindField(kind, entry, element); }
    static double AmountAt(int entry) { return static_cast<double>(Real6ToValue(KindField(kListConfig, entry))); }
    static std::string MessageLine(int message, int line)
    {
        return ReadAreaText(ReportArea(kMessages).data() + ((message - 1) * 10 + (line - 1)) * 97);
    }
    static std::string ReturnLine(int line) { return ReadAreaText(ReportArea(74).data() + (line - 1) * 81); }

    std::unique_ptr<sessiontest::TempHome> home_;
    std::unique_ptr<sessiontest::TestConfig> config_;
};

TEST_F(ReportLookupTablesTest, CodeTablesKeepTheirRangesAndCarrierAmountsGoDayByDay)
{
    Exec("delete from TBL_PAYMENT_CODE");
    Exec("delete from TBL_ADDRESS_CODE");
    Exec("delete from TBL_STOP_REASON");
    Exec("delete from TBL_UDF");
    Exec("delete from TBL_CDRA_DEFAULT");
    Exec("delete from TBL_AUDIT_REPORTING");
    Exec("insert into TBL_PAYMENT_CODE values (1, 'Cash')");
    Exec("insert into TBL_PAYMENT_CODE values (33, 'Never')");
    Exec("insert into TBL_ADDRESS_CODE values (30, 'Last code')");
    Exec("insert into TBL_ADDRESS_CODE values (2, null)");
    Exec("insert into TBL_STOP_REASON values (15, 'Moved')");
    Exec("insert into TBL_STOP_REASON values (16, 'Gone')");
    Exec("insert into TBL_UDF (UDF_ID, NAME, UDF_TYPE_ID) values (1, 'Color', 2)");
    Exec("insert into TBL_UDF (UDF_ID, NAME, UDF_TYPE_ID) values (9, 'Ninth', 3)");
    Exec("insert into TBL_CDRA_DEFAULT (CDRA_DEFAULT_ID, D_NP_U_CHARGE_MON, D_NP_U_CREDIT_MON, D_SHOPPER_U_CREDIT_TUE, "
         "R_U_CHARGE_SUN, A_U_CHARGE_MON, CHARGE_DESC_20) values (1, 1.25, 0.5, 0.75, 2, 3, 'Fuel')");
    Exec("insert into TBL_AUDIT_REPORTING (AUDIT_REPORTING_ID, ABC_ZONE_DESC_5, ABC_CATEGORY_DESC_20, "
         "CARRIER_EXTRA_CATEGORY, SHOPPER_COUNT_CATEGORY) values (1, 'Zone five', 'Twenty', 3, 12)");
    // Left over from an earlier load: cleared first.
    SetFieldText(kGeneral, 17, "Stale", 5);

    LoadReportLookupTables(ReportExecute);

    EXPECT_EQ(TextAt(kGeneral, 17, 1), "Cash");
    EXPECT_EQ(TextAt(kGeneral, 17, 5), "");
    for (int id = 1; id <= 32; ++id)
        EXPECT_NE(TextAt(kGeneral, 17, id), "Never") << id;
    EXPECT_EQ(TextAt(kGeneral, 15, 30), "Last code");
    EXPECT_EQ(TextAt(kGeneral, 15, 2), "");
    EXPECT_EQ(TextAt(kGeneral, 70, 15), "Moved");
    for (int id = 1; id <= 15; ++id)
        EXPECT_NE(TextAt(kGeneral, 70, id), "Gone") << id;
    EXPECT_EQ(TextAt(kListConfig, 16), "Color");
    EXPECT_EQ(ByteAt(kListConfig, 24), 2);
    for (int entry = 16; entry <= 23; ++entry)
        EXPECT_NE(TextAt(kListConfig, entry), "Ninth");
    EXPECT_EQ(ByteAt(kListConfig, 114), 1);

    // Charge, credit and shopper credit of Monday, then Tuesday.
    EXPECT_DOUBLE_EQ(AmountAt(34), 1.25);
    EXPECT_DOUBLE_EQ(AmountAt(35), 0.5);
    EXPECT_DOUBLE_EQ(AmountAt(39), 0.75);
    EXPECT_DOUBLE_EQ(AmountAt(36), 0.0);
    EXPECT_DOUBLE_EQ(AmountAt(61), 2.0);  // rack Sunday
    EXPECT_DOUBLE_EQ(AmountAt(62), 3.0);  // agent Monday
    EXPECT_EQ(TextAt(kListConfig, 88), "Fuel");

    EXPECT_EQ(TextAt(kGeneral, 52, 5), "Zone five");
    EXPECT_EQ(TextAt(kGeneral, 54, 20), "Twenty");
    EXPECT_EQ(ByteAt(kGeneral, 55), 3);
    EXPECT_EQ(ByteAt(kGeneral, 66), 12);
}

TEST_F(ReportLookupTablesTest, PostalExceptionTablesFillInRowOrderUpToTheirSize)
{
    SetKey("List.PostalSort.POE.ZIP", std::string("12345"));
    Exec("delete from TBL_POSTAL_EXCEPTION_DATA");
    const auto insert = [](int id, int type, const std::string& datum) {
        Exec("insert into TBL_POSTAL_EXCEPTION_DATA (POSTAL_EXCEPTION_DATA_ID, POSTAL_EXCEPTION_ID, DATUM) values (" +
             std::to_string(id) + ", " + std::to_string(type) + ", '" + datum + "')");
    };
    for (int i = 1; i <= 451; ++i)
        insert(i, 1, "A" + std::to_string(i));
    for (int i = 1; i <= 41; ++i)
        insert(1000 + i, 11, "E" + std::to_string(i));
    const char* rows[] = {
        "(2001, 4, '11111', null)", "(2002, 4, '22222', 7)", "(2003, 3, null, null)", "(2004, 3, '33333', null)",
        "(2005, 8, '88888', null)", "(2006, 9, '99999', 1234)", "(2007, 9, '90000', null)", "(2008, 10, '10101', null)",
        "(2009, 12, '12121', null)"};
    for (const char* row : rows)
        Exec(std::string("insert into TBL_POSTAL_EXCEPTION_DATA (POSTAL_EXCEPTION_DATA_ID, POSTAL_EXCEPTION_ID, DATUM, "
                         "DATUM2) values ") + row);

    LoadReportLookupTables(ReportExecute);

    EXPECT_EQ(TextAt(kGeneral, 3, 1), "A1");
    EXPECT_EQ(TextAt(kGeneral, 3, 450), "A450");  // row 451 finds the table full
    // A type-4 row without DATUM2 takes no element.
    EXPECT_EQ(TextAt(kGeneral, 9, 1), "22222");
    EXPECT_EQ(ByteAt(kGeneral, 10, 1), 7);
    EXPECT_EQ(TextAt(kGeneral, 9, 2), "");
    // A null DATUM takes no element either.
    EXPECT_EQ(TextAt(kGeneral, 1, 1), "33333");
    EXPECT_EQ(TypeEightExceptions()[0], "88888");
    EXPECT_EQ(TextAt(kGeneral, 80, 1), "99999");
    EXPECT_EQ(TextAt(kGeneral, 81, 1), "1234");
    EXPECT_EQ(TextAt(kGeneral, 80, 2), "90000");
    EXPECT_EQ(TextAt(kGeneral, 81, 2), "");
    // The entry ZIP, then forty of type 11 and forty of type 10.
    EXPECT_EQ(TextAt(kGeneral, 50, 1), "12345");
    EXPECT_EQ(TextAt(kGeneral, 50, 2), "E1");
    EXPECT_EQ(TextAt(kGeneral, 50, 41), "E40");
    EXPECT_EQ(TextAt(kGeneral, 50, 42), "10101");
    EXPECT_EQ(TextAt(kGeneral, 50, 43), "");
}

TEST_F(ReportLookupTablesTest, ConfigurationValuesReachTheirFields)
{
    SetKey("User.SiteID", 7);
    SetKey("List.Newspaper.Type", 1);
    SetKey("List.Newspaper.Schedule.Frequency", std::string("monthly"));
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Sunday"})
        SetKey(std::string("List.Newspaper.Schedule.Days.") + day, false);
    SetKey("List.Newspaper.Schedule.Days.Saturday", true);
    SetKey("List.LastCloseIssueDate", std::string("2024-06-12"));
    SetKey("List.Publication.Name", std::string("The Weekly Courier of a Rather Long Name"));
    SetKey("List.Publication.Publisher.Phone", std::string(" 5551234567 "));
    SetKey("List.PostalSort.Periodical.UseAutomation", true);
    SetKey("List.Renewal.Return.Print", false);
    SetKey("List.Renewal.NotifyReport", 0);
    SetKey("List.Renewal.Return.Address.Firm", std::string("Acme"));
    ReportExecute.NewspaperIssueDate = "06/12/2024";

    LoadReportLookupTables(ReportExecute);

    EXPECT_EQ(TextAt(kConfigure, 1), "0007");
    EXPECT_EQ(ByteAt(kGeneral, 102), 2);  // only capitals count
    EXPECT_EQ(ByteAt(kGeneral, 47), 1);   // Saturday
    EXPECT_EQ(ByteAt(kGeneral, 46), 0);
    EXPECT_EQ(ByteAt(kGeneral, 100), 1);
    EXPECT_EQ(TextAt(kGeneral, 32), "The Weekly Courier of a Rather");
    EXPECT_DOUBLE_EQ(static_cast<double>(Real6ToValue(KindField(kGeneral, 39))), 5551234567.0);
    EXPECT_EQ(ReadInt32(KindField(kListConfig, 89)), PackDate(2024, 6, 12));
    EXPECT_EQ(TextAt(kGeneral, 67), "Records");
    EXPECT_EQ(ReportListName(), "Records");
    EXPECT_EQ(ByteAt(kPeriodical, 9), 1);  // kept
    EXPECT_EQ(TextAt(kPeriodical, 16), "06/12/24");
    EXPECT_EQ(ReturnLine(1), "");

    // The issue dates of a run fall on the publication day just loaded.
    TPackedDate last = 0, issue = 0;
    ComputeIssueDates(ReportExecute, last, issue, "06/12/2024");  // a Wednesday
    EXPECT_EQ(issue, PackDate(2024, 6, 15));
    EXPECT_EQ(last, PackDate(2024, 6, 8));

    SetKey("User.SiteID", 12345);
    SetKey("List.Newspaper.Schedule.Frequency", std::string("Monthly"));
    SetKey("List.Renewal.Return.Print", true);
    SetKey("List.Renewal.Return.Address.Line1", std::string("  "));
    SetKey("List.Renewal.Return.Address.Line2", std::string(" Box 9 "));
    SetKey("List.Renewal.Return.Address.City", std::string("Town"));
    SetKey("List.Renewal.Return.Address.State", std::string(""));
    SetKey("List.Renewal.Return.Address.ZIP", std::string("12345"));
    LoadReportLookupTables(ReportExecute);
    EXPECT_EQ(TextAt(kConfigure, 1), "12345");
    EXPECT_EQ(ByteAt(kGeneral, 102), 3);
    EXPECT_EQ(ReturnLine(1), "Acme");
    EXPECT_EQ(ReturnLine(2), "Box 9");
    EXPECT_EQ(ReturnLine(3), "Town  12345");  // the empty state keeps its blank
    EXPECT_EQ(ReturnLine(4), "");

    SetKey("List.LastCloseIssueDate", std::string("2024-xx-12"));
    EXPECT_THROW(LoadReportLookupTables(ReportExecute), EConvertError);
    SetKey("List.LastCloseIssueDate", std::string(""));
}

TEST_F(ReportLookupTablesTest, MessagesSplitAtLineFeeds)
{
    Exec("delete from TBL_MSG");
    Exec("insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (1, 1, 1, 'A' || ascii_char(10) || "
         "ascii_char(13) || 'B')");
    Exec("insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (2, 2, 3, 'Word')");
    Exec("insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (3, 7, 1, 'Ignored')");

    LoadReportLookupTables(ReportExecute);

    EXPECT_EQ(MessageLine(1, 1), "A");
    EXPECT_EQ(MessageLine(1, 2), "B");
    EXPECT_EQ(MessageLine(1, 3), "");
    EXPECT_EQ(MessageLine(9, 1), "Word");  // type 2, number 3
    for (int message = 1; message <= 36; ++message)
        EXPECT_NE(MessageLine(message, 1), "Ignored");

    struct Case {
        std::string Text;
        std::array<std::string, 3> Lines;
    };
    const Case cases[] = {
        {"One", {"One", "", ""}},
        {"A\nxB\nyC", {"A", "B", "C"}},
        {"A\n", {"A", "", ""}},
        {"A\nx", {"A", "", ""}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases) {
        const auto lines = MessageTextLines(c.Text);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(lines[i], c.Lines[i]) << c.Text;
    }
    EXPECT_EQ(MessageTextLines(std::string(120, 'x'))[0].size(), 96u);
}

}  // namespace
