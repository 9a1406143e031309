// The address close, the issue counts and the carrier statistics on a real
// list: the rows, memos and payments they leave in the close's transaction.
#include "closeissue/tests/CloseIssueFixture.h"

#include "closeissue/run/CloseAddressRules.h"
#include "closeissue/run/CloseAddressSteps.h"
#include "closeissue/run/CloseSubscriberSteps.h"
#include "foundation/text/VxDateTime.h"
#include "base/VxCalendar.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/payments/VxPaymentEntry.h"

using closeissuetest::CloseIssueFixture;

namespace {

class CloseAddressStepsTest : public CloseIssueFixture {
protected:
    void SetUp() override
    {
        CloseIssueFixture::SetUp();
        // Carrier collect counts as paid on this list.
        Sql({"update TBL_PAY_TYPE set PAID = 'T' where PAY_TYPE_ID = 2"});
        dialog->Run().SetCloseDate(EncodeDate(2026, 7, 8));
        dialog->Run().Cache().issueBaseDate = EncodeDate(2026, 7, 8);
        dialog->Run().SetIssueIsNewer(true, true);
        dialog->Run().SetNextIssueWeekdayName("Wed");
        dialog->SkipPrompts = true;
        closeissue::CurrentIssueDate = EncodeDate(2026, 7, 8);
        closeissue::NewspaperCloseDate = "07/08/2026";
        closeissue::ShopperCloseDate.clear();
    }

    void TearDown() override
    {
        closeissue::NewspaperCloseDate.clear();
        closeissue::ShopperCloseDate.clear();
        CloseIssueFixture::TearDown();
    }

    // A subscriber carried last close by carrier `carrier` at 12 MAIN ST.
    void CarrierSubscriber(const std::string& name, int carrier)
    {
        Sql({"update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, LCI_NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = " +
             std::to_string(carrier) + ", LCI_NP_CARRIER_ID = " + std::to_string(carrier) +
             ", ADDR1 = '12 MAIN ST', LCI_NP_ADDR1 = '12 MAIN ST', CITY = 'Troy', STATE = 'NY', ZIP = '12180' "
             "where NAME_LAST = '" + name + "'"});
    }

    void Commit() { list.ibtList.Commit(); }
};

}  // namespace

TEST_F(CloseAddressStepsTest, AddressCloseWritesTheNoticesOfWhatChangedSinceTheLastClose)
{
    // Able's stop ends with this issue and the carrier changed from 4 to 5.
    CarrierSubscriber("Able", 4);
    Sql({"update TBL_ADDRESS set NP_CARRIER_ID = 5, STOP_FLAG = 'T', LCI_NP_STOP_FLAG = 'T', STOP_DATE = '2026-06-24', "
         "START_DATE = '2026-07-08', RENEWAL_DATE = '2026-12-31' where NAME_LAST = 'Able'"});
    // Baker moves from carrier 7 to the mail.
    CarrierSubscriber("Baker", 7);
    Sql({"update TBL_ADDRESS set NP_DELIVERED_BY_ID = 1 where NAME_LAST = 'Baker'"});
    // Cole leaves carrier collect; the address is typed with two blanks.
    CarrierSubscriber("Cole", 3);
    Sql({"update TBL_ADDRESS set NP_PAY_TYPE_ID = 1, LCI_NP_PAY_TYPE_ID = 2, ADDR1 = '12  MAIN ST' where NAME_LAST = 'Cole'"});

    EXPECT_EQ(closeissue::CloseAddresses(dialog->Run()), 3);
    Commit();
    EXPECT_EQ(Rows("select a.NAME_LAST || ' ' || m.RECORD_PART || ' ' || m.DELIVERY_ROUTE || ' ' || m.LINE1 "
                   "from TBL_MEMO m join TBL_ADDRESS a on a.ADDRESS_ID = m.ADDRESS_ID order by m.MEMO_ID"),
              (std::vector<std::string> {"Able 1 5 RESTART this customer", "Able 2 4 Change of address STOP",
                                         "Baker 2 7 STOP this customer", "Cole 0 0 Now Office Pay"}));
    EXPECT_EQ(Rows("select a.NAME_LAST || ' ' || p.PAYMENT_CODE_ID || ' ' || p.PAYMENT_TERM from TBL_PAYMENT p "
                   "join TBL_ADDRESS a on a.ADDRESS_ID = p.ADDRESS_ID"),
              std::vector<std::string> {"Able 31 14"});
    // One snapshot row each, holding the values before the close.
    EXPECT_EQ(Rows("select a.NAME_LAST || ' ' || l.LCI_NP_CARRIER_ID || ' ' || l.LCI_NP_STOP_FLAG || ' ' || l.CLOSE_ISSUE_DATE "
                   "from TBL_LCI_ADDRESS l join TBL_ADDRESS a on a.ADDRESS_ID = l.ADDRESS_ID order by a.NAME_LAST"),
              (std::vector<std::string> {"Able 4 T 2026-07-08", "Baker 7 F 2026-07-08", "Cole 3 F 2026-07-08"}));
    // The new last-close values, and the stop of Able ended by the counting pass.
    EXPECT_EQ(Rows("select NAME_LAST || ' ' || LCI_NP_CARRIER_ID || ' ' || LCI_NP_STOP_FLAG || ' ' || STOP_FLAG || ' ' || "
                   "coalesce(cast(START_DATE as varchar(10)), 'none') || ' ' || LCI_NP_ADDR1 || '|' || LCI_NP_CITY_STATE_ZIP "
                   "from TBL_ADDRESS order by NAME_LAST"),
              (std::vector<std::string> {"Able 5 F F none 12 MAIN ST|Troy  NY   12180",
                                         "Baker 7 F F none 12 MAIN ST|Troy  NY   12180",
                                         "Cole 3 F F none 12  MAIN ST|Troy  NY   12180"}));
}

// The stop flags the address close stores for every subscriber in one
// statement follow the issue's stop flag rule, for the newspaper's flag and
// for a started subscriber's last-close shopper flag alike.
TEST_F(CloseAddressStepsTest, StoredStopFlagsFollowTheIssueStopFlagRule)
{
    closeissue::ShopperCloseDate = "07/08/2026";
    const TDateTime close = EncodeDate(2026, 7, 8);
    struct Case {
        std::optional<TDateTime> stop, start, initialStart;
    } rounds[][3] = {
        {{close, close + 1, std::nullopt}, {close, close, std::nullopt}, {close - 3, std::nullopt, std::nullopt}},
        {{close + 1, std::nullopt, std::nullopt}, {std::nullopt, std::nullopt, close + 7}, {std::nullopt, std::nullopt, close}},
    };
    const char* names[] = {"Able", "Baker", "Cole"};
    auto date = [](const std::optional<TDateTime>& d) { return d ? "'" + DateToISO(*d) + "'" : std::string("null"); };
    for (const auto& round : rounds) {
        for (int i = 0; i < 3; ++i)
            Sql({"update TBL_ADDRESS set STOP_FLAG = null, LCI_SHOPPER_STOP_FLAG = null, STOP_DATE = " + date(round[i].stop) +
                 ", START_DATE = " + date(round[i].start) + ", INITIAL_START_DATE = " + date(round[i].initialStart) +
                 " where NAME_LAST = '" + names[i] + "'"});
        ASSERT_GT(closeissue::CloseAddresses(dialog->Run()), 0);
        Commit();
        for (int i = 0; i < 3; ++i) {
            const Case& c = round[i];
            const std::string flag = closeissue::IssueStopFlag(c.stop, c.start, c.initialStart, close);
            const bool started = !c.initialStart || *c.initialStart <= close;
            EXPECT_EQ(Rows(std::string("select STOP_FLAG || ' ' || coalesce(LCI_SHOPPER_STOP_FLAG, '-') from TBL_ADDRESS "
                                       "where NAME_LAST = '") + names[i] + "'"),
                      std::vector<std::string> {flag + " " + (started ? flag : "-")})
                << names[i] << " stop " << date(c.stop) << " start " << date(c.start) << " first start " << date(c.initialStart);
        }
    }
}

// The address close ends the stops of every active subscriber, started or
// not, and copies the started ones' last-close values; each change is
// logged once.
TEST_F(CloseAddressStepsTest, StopsEndForEveryActiveSubscriberAndOnlyTheStartedGetNewLastCloseValues)
{
    CarrierSubscriber("Able", 4);
    CarrierSubscriber("Baker", 4);
    CarrierSubscriber("Cole", 4);
    Sql({// Able restarts before the stop: the restart is dropped, the stop stays.
         "update TBL_ADDRESS set NP_CARRIER_ID = 5, STOP_DATE = '2026-07-25', START_DATE = '2026-07-20', EXTEND = 'T' "
         "where NAME_LAST = 'Able'",
         // Baker starts next month; the restart has come: the stop ends, the last-close values stay.
         "update TBL_ADDRESS set NP_CARRIER_ID = 5, INITIAL_START_DATE = '2026-08-01', STOP_DATE = '2026-06-01', "
         "START_DATE = '2026-07-01', EXTEND = 'T' where NAME_LAST = 'Baker'",
         // Cole is inactive: the stop is left as it is.
         "update TBL_ADDRESS set NP_STATUS_ID = 2, STOP_DATE = '2026-06-01', START_DATE = '2026-07-01', EXTEND = 'T' "
         "where NAME_LAST = 'Cole'"});
    EXPECT_EQ(closeissue::CloseAddresses(dialog->Run()), 2);
    Commit();
    EXPECT_EQ(Rows("select NAME_LAST || ' ' || coalesce(cast(START_DATE as varchar(10)), 'none') || ' ' || "
                   "coalesce(cast(STOP_DATE as varchar(10)), 'none') || ' ' || EXTEND || ' ' || LCI_NP_CARRIER_ID "
                   "from TBL_ADDRESS order by NAME_LAST"),
              (std::vector<std::string> {"Able none 2026-07-25 T 5", "Baker none none F 4",
                                         "Cole 2026-07-01 2026-06-01 T 4"}));
    EXPECT_EQ(Rows("select a.NAME_LAST || ' ' || l.FIELD_NAME || ' ' || coalesce(l.NEW_VALUE, 'none') from TBL_CHANGE_LOG l "
                   "join TBL_ADDRESS a on a.ADDRESS_ID = l.RECORD_ID where l.TABLE_NAME = 'TBL_ADDRESS' and "
                   "l.FIELD_NAME in ('START_DATE', 'STOP_DATE', 'EXTEND') and "
                   "(l.NEW_VALUE is null or l.NEW_VALUE in ('F', '5')) order by a.NAME_LAST, l.FIELD_NAME"),
              (std::vector<std::string> {"Able START_DATE none", "Baker EXTEND F", "Baker START_DATE none",
                                         "Baker STOP_DATE none"}));
    // The last-close copies are the close's own: kept in TBL_LCI_ADDRESS, not logged.
    EXPECT_EQ(Rows("select count(*) from TBL_CHANGE_LOG where FIELD_NAME starting with 'LCI_'"),
              (std::vector<std::string> {"0"}));
}

// What the address close sets (the last-close copies, the ended stops) is
// taken as one statement over the subscribers as it finds them would set it,
// whether written at once or held by the close for its one write after the
// sorts; an extended stop a restart ends is ended at once, for the counts.
TEST_F(CloseAddressStepsTest, AddressCloseValuesHeldOrWrittenAtOnceEndTheSame)
{
    closeissue::ShopperCloseDate = "07/08/2026";
    for (const char* name : {"Able", "Baker", "Cole"}) CarrierSubscriber(name, 4);
    Sql({"update TBL_ADDRESS set NP_STATUS_ID = 1, STOP_FLAG = 'F', LCI_NP_STOP_FLAG = 'F', LCI_SHOPPER_STOP_FLAG = 'F'",
         // Able's restart before the stop is dropped: stopped as the shopper copy is taken, not after.
         "update TBL_ADDRESS set NP_CARRIER_ID = 5, RENEWAL_DATE = '2026-12-31', STOP_DATE = '2026-07-01', "
         "START_DATE = '2026-06-20' where NAME_LAST = 'Able'",
         // Baker starts next month (the last-close values stay); the restart has come and ends an extended stop.
         "update TBL_ADDRESS set NP_CARRIER_ID = 6, INITIAL_START_DATE = '2026-08-01', STOP_DATE = '2026-06-01', "
         "START_DATE = '2026-07-01', EXTEND = 'T' where NAME_LAST = 'Baker'",
         // Cole has no renewal date now: the copy has none either.
         "update TBL_ADDRESS set RENEWAL_DATE = null, LCI_RENEWAL_DATE = '2025-01-01' where NAME_LAST = 'Cole'"});
    // What the close's own transaction sees, not yet committed.
    auto closeSees = [&](const std::string& select) {
        TVxFBQuery q(list.dbcList, list.ibtList);
        q.SetSQL(select);
        std::vector<std::string> values;
        for (q.ExecQuery(); !q.Eof(); q.Next()) values.push_back(q.Fields(0).AsString());
        q.Close();
        return values;
    };
    const std::string rows = "select NAME_LAST || ' ' || coalesce(LCI_NP_CARRIER_ID, '-') || ' ' || coalesce(LCI_NP_ADDR1, '-') || ' ' || "
                             "coalesce(cast(LCI_RENEWAL_DATE as varchar(10)), '-') || ' ' || coalesce(LCI_SHOPPER_STOP_FLAG, '-') || ' ' || "
                             "coalesce(EXTEND, '-') || ' ' || coalesce(cast(START_DATE as varchar(10)), '-') from TBL_ADDRESS order by NAME_LAST";
    const std::vector<std::string> before = Rows(rows);
    ASSERT_EQ(before.size(), 3u);
    const std::string bakerKept = before[1].substr(0, before[1].rfind(" T "));
    const std::vector<std::string> expected = {"Able 5 12 MAIN ST 2026-12-31 F - -", bakerKept + " F -", "Cole 4 12 MAIN ST - F - -"};
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held for the close's store" : "written at once");
        TCloseRun& run = dialog->Run();
        run.HoldsSubscriberValues = held;
        closeissue::CloseAddresses(run);
        if (held) {
            EXPECT_FALSE(run.HeldValues.Empty());
            // Able is held whole; Baker's extended stop ended for the counts.
            EXPECT_EQ(closeSees("select NAME_LAST || ' ' || LCI_NP_CARRIER_ID || ' ' || coalesce(EXTEND, '-') || ' ' || "
                                "coalesce(cast(START_DATE as varchar(10)), '-') from TBL_ADDRESS where NAME_LAST in ('Able', 'Baker') "
                                "order by NAME_LAST"),
                      (std::vector<std::string> {"Able 4 - 2026-06-20", "Baker 4 F -"}));
            run.HeldValues.Write(list.dbcList, list.ibtList);
        }
        EXPECT_TRUE(run.HeldValues.Empty());
        EXPECT_EQ(closeSees(rows), expected);
        list.ibtList.Rollback();
        list.ibtList.StartTransaction();
        run.HoldsSubscriberValues = false;
        run.SnapshotsWritten = false;
    }
}

TEST_F(CloseAddressStepsTest, APlannedMoveComesDueOnTheCloseDateOnlyWithAnAlternateCity)
{
    Sql({"update TBL_ADDRESS set PA_ADDR_CHANGE_DATE = '2026-07-08', ADDR1 = '1 OLD RD', ALT_ADDR1 = '9 ELM ST', "
         "ALT_CITY = 'Albany' where NAME_LAST in ('Able', 'Baker')",
         "update TBL_ADDRESS set ALT_CITY = '   ' where NAME_LAST = 'Baker'",
         "update TBL_ADDRESS set PA_ADDR_CHANGE_DATE = '2026-07-09', ALT_CITY = 'Albany' where NAME_LAST = 'Cole'"});
    EXPECT_EQ(closeissue::CloseAddresses(dialog->Run()), 3);
    Commit();
    EXPECT_EQ(Rows("select NAME_LAST || ' ' || coalesce(ADDR1, '') || ' ' || PA_FLAG_ID || ' ' || "
                   "coalesce(cast(PA_ADDR_CHANGE_DATE as varchar(10)), 'none') "
                   "from TBL_ADDRESS order by NAME_LAST"),
              (std::vector<std::string> {"Able 9 ELM ST 2 none", "Baker 1 OLD RD 1 2026-07-08", "Cole  1 2026-07-09"}));
}

// A planned move never puts a subscriber on a removed rate. Able (office
// pay) and Baker (Autopay due 07/12) move to an alternate address whose
// rate 3 was removed: both keep rate 1, named in the log with the reason,
// so Able's payment and Baker's Autopay at the next close are posted on it.
// Cole's alternate rate 2 stands and goes with the move; Dunn's names none
// (0) and is taken as it is.
TEST_F(CloseAddressStepsTest, APlannedMoveNeverPutsASubscriberOnARemovedRate)
{
    SetKey("List.Autopay.Autopost", true);
    Sql({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')",
         "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) values (1, 'Monthly', 1, 1, 12.5)",
         "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) values (2, 'Yearly', 1, 12, 120)",
         "insert into TBL_ADDRESS (NAME_LAST) values ('Dunn')",
         "update TBL_ADDRESS set NP_STATUS_ID = 1, NP_PAY_TYPE_ID = 1, RENEWAL_DATE = '2026-12-31', RATE_ID = 1, "
         "PA_ADDR_CHANGE_DATE = '2026-07-08', ADDR1 = '1 OLD RD', ALT_ADDR1 = '9 ELM ST', ALT_CITY = 'Albany', "
         "ALT_RATE_ID = 3",
         "update TBL_ADDRESS set AUTOPAY = 'T', AUTOPAY_PAYMENT_CODE_ID = 2, AUTOPAY_FREQUENCY_ID = 1, "
         "AUTOPAY_PAYMENT_DATE = '2026-07-12' where NAME_LAST = 'Baker'",
         "update TBL_ADDRESS set ALT_RATE_ID = 2 where NAME_LAST = 'Cole'",
         "update TBL_ADDRESS set ALT_RATE_ID = 0 where NAME_LAST = 'Dunn'"});
    const auto id = [this](const char* name) {
        return Rows(std::string("select ADDRESS_ID from TBL_ADDRESS where NAME_LAST = '") + name + "'").at(0);
    };
    EXPECT_GT(closeissue::CloseAddresses(dialog->Run()), 0);
    Commit();
    EXPECT_EQ(Rows("select NAME_LAST || ' ' || ADDR1 || ' ' || RATE_ID || ' ' || ALT_RATE_ID from TBL_ADDRESS "
                   "order by NAME_LAST"),
              (std::vector<std::string> {"Able 9 ELM ST 1 1", "Baker 9 ELM ST 1 1", "Cole 9 ELM ST 2 1", "Dunn 9 ELM ST 0 1"}));
    EXPECT_EQ(Rows("select count(*) from TBL_ADDRESS a where a.RATE_ID > 0 and not exists "
                   "(select 1 from TBL_RATE r where r.RATE_ID = a.RATE_ID)"),
              std::vector<std::string> {"0"});
    std::vector<std::string> kept;
    for (const std::string& line : log)
        if (line.find("moved to its alternate address") != std::string::npos) kept.push_back(line.substr(line.find("Subscriber")));
    EXPECT_EQ(kept, (std::vector<std::string> {
                        "Subscriber " + id("Able") + " moved to its alternate address and keeps rate 1: the alternate "
                        "address's rate 3 was removed.",
                        "Subscriber " + id("Baker") + " moved to its alternate address and keeps rate 1: the alternate "
                        "address's rate 3 was removed."}));

    TPdmAddPayment payments(&list);
    TPaymentEntry entry(payments);
    const TPostPaymentResult paid =
        entry.PostPayment(std::stoi(id("Able")), 2, Currency::FromString("12.50"), "AB", EncodeDate(2026, 7, 9), false, 0);
    EXPECT_TRUE(paid.Posted) << paid.Reason;

    closeissue::NewspaperCloseDate = "07/15/2026";
    if (!list.ibtList.InTransaction()) list.ibtList.StartTransaction();
    EXPECT_EQ(closeissue::PostAutopayPayments(dialog->Run()), 1);
    Commit();
    EXPECT_EQ(Rows("select a.NAME_LAST || ' ' || p.AMOUNT || ' ' || p.INITIALS from TBL_PAYMENT p join TBL_ADDRESS a "
                   "on a.ADDRESS_ID = p.ADDRESS_ID where p.INITIALS = '@@'"),
              std::vector<std::string> {"Baker 12.5000 @@"});
}

TEST_F(CloseAddressStepsTest, ANotNewerIssueWritesSnapshotsButNoNoticesAndKeepsTheLastCloseValues)
{
    CarrierSubscriber("Able", 4);
    Sql({"update TBL_ADDRESS set NP_CARRIER_ID = 5 where NAME_LAST = 'Able'"});
    dialog->Run().SetIssueIsNewer(false, false);
    EXPECT_EQ(closeissue::CloseAddresses(dialog->Run()), 3);
    Commit();
    EXPECT_TRUE(Rows("select MEMO_ID from TBL_MEMO").empty());
    EXPECT_EQ(Rows("select count(*) from TBL_LCI_ADDRESS"), std::vector<std::string> {"3"});
    EXPECT_EQ(Rows("select LCI_NP_CARRIER_ID from TBL_ADDRESS where NAME_LAST = 'Able'"), std::vector<std::string> {"4"});
}

TEST_F(CloseAddressStepsTest, AListWithoutSubscribersIsLeftAlone)
{
    Sql({"delete from TBL_ADDRESS"});
    EXPECT_EQ(closeissue::CloseAddresses(dialog->Run()), 0);
    Commit();
    EXPECT_TRUE(Rows("select LCI_ADDRESS_ID from TBL_LCI_ADDRESS").empty());
}

TEST_F(CloseAddressStepsTest, IssueCountsGoToRoutesAuditAndForm3526Lines)
{
    Sql({"insert into TBL_RATE (RATE_ID, PAID) values (1, 'T')",
         "insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, ABC_ZONE_CODE) values (5, 2)",
         "insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, ABC_ZONE_CODE) values (995, 1)",
         "insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, ABC_ZONE_CODE) values (997, 3)",
         "insert into TBL_AUDIT_DETAIL (DELIVERY_TYPE_ID, PAY_TYPE_ID, CATEGORY_ID) values (2, 2, 11)",
         "insert into TBL_AUDIT_DETAIL (DELIVERY_TYPE_ID, PAY_TYPE_ID, CATEGORY_ID) values (2, 3, 12)",
         "insert into TBL_AUDIT_DETAIL (DELIVERY_TYPE_ID, PAY_TYPE_ID, CATEGORY_ID) values (1, 1, 21)",
         // Able: carrier collect on route 5 with three copies; Baker: mail in zone 3; Cole: mail in zone 6.
         "update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = 5, NP_PAY_TYPE_ID = 2, FIRM_COUNT = 3 "
         "where NAME_LAST = 'Able'",
         "update TBL_ADDRESS set NP_DELIVERED_BY_ID = 1, ABC_ZONE_CODE = 3, NP_PAY_TYPE_ID = 1 where NAME_LAST = 'Baker'",
         "update TBL_ADDRESS set NP_DELIVERED_BY_ID = 1, ABC_ZONE_CODE = 6, NP_PAY_TYPE_ID = 1 where NAME_LAST = 'Cole'",
         // Dale picks two copies up at the office in zone 1; the restart has come.
         "insert into TBL_ADDRESS (NAME_LAST, NP_DELIVERED_BY_ID, NP_PAY_TYPE_ID, ABC_ZONE_CODE, FIRM_COUNT, STOP_DATE, "
         "START_DATE, EXTEND) values ('Dale', 3, 1, 1, -2, '2026-06-01', '2026-07-08', 'T')"});
    for (int route : {5, 997, 995})
        Sql({"insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, NP_CARRIER_COLLECT, "
             "NP_OFFICE_PAY, NP_COMP, NP_FREE) values (" + std::to_string(route) + ", '2026-07-08', 0, 0, 0, 0)"});
    // A row of another issue receives nothing.
    Sql({"insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, NP_CARRIER_COLLECT, NP_OFFICE_PAY, "
         "NP_COMP, NP_FREE) values (997, '2026-07-01', 0, 0, 0, 0)"});
    EXPECT_EQ(closeissue::CountNewspaperCopies(dialog->Run()), 4);
    // By carrier and zone: Dale, Baker, Cole (counted nowhere), Able.
    EXPECT_EQ(dialog->Run().AuditLines(), (std::vector<std::string> {"001 00000 T 0000002", "003 00021 T 0000001",
                                                               "003 00000 T 0000000", "002 00011 T 0000001",
                                                               "002 00012 T 0000002"}));
    EXPECT_EQ(dialog->Run().Form3526Lines(), (std::vector<std::string> {"0003 P 0000002", "0003 C 0000000"}));
    Commit();
    EXPECT_EQ(Rows("select DELIVERY_ROUTE_ID || ' ' || CLOSE_ISSUE_DATE || ' ' || NP_CARRIER_COLLECT || ' ' || NP_COMP "
                   "|| ' ' || NP_OFFICE_PAY from TBL_DELIVERY_ROUTE_STATS order by DELIVERY_ROUTE_STATS_ID"),
              (std::vector<std::string> {"5 2026-07-08 1 2 0", "997 2026-07-08 0 0 1", "995 2026-07-08 0 0 2",
                                         "997 2026-07-01 0 0 0"}));
    EXPECT_EQ(Rows("select coalesce(cast(START_DATE as varchar(10)), 'none') || ' ' || "
                   "coalesce(cast(STOP_DATE as varchar(10)), 'none') || ' ' || EXTEND from TBL_ADDRESS where NAME_LAST = 'Dale'"),
              std::vector<std::string> {"none none F"});
}

TEST_F(CloseAddressStepsTest, AMailCopyRouteCountsMoreThanASmallIntegerHolds)
{
    // Two office-pay firms mailed in zone 1 take 20,000 copies each: route 995 counts 40,000.
    Sql({"insert into TBL_RATE (RATE_ID, PAID) values (1, 'T')",
         "insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, ABC_ZONE_CODE) values (995, 1)",
         "insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, NP_CARRIER_COLLECT, NP_OFFICE_PAY, "
         "NP_COMP, NP_FREE) values (995, '2026-07-08', 0, 0, 0, 0)",
         "update TBL_ADDRESS set NP_DELIVERED_BY_ID = 1, ABC_ZONE_CODE = 1, NP_PAY_TYPE_ID = 1, FIRM_COUNT = -20000 "
         "where NAME_LAST in ('Able', 'Baker')",
         "update TBL_ADDRESS set NP_STATUS_ID = 2 where NAME_LAST not in ('Able', 'Baker')"});
    EXPECT_EQ(closeissue::CountNewspaperCopies(dialog->Run()), 2);
    Commit();
    EXPECT_EQ(Rows("select DELIVERY_ROUTE_ID || ' ' || NP_OFFICE_PAY || ' ' || NP_COMP from TBL_DELIVERY_ROUTE_STATS"),
              std::vector<std::string> {"995 40000 0"});
}

namespace {

class CarrierStatsTest : public CloseAddressStepsTest {
protected:
    void SetUp() override
    {
        CloseAddressStepsTest::SetUp();
        Sql({"insert into TBL_AGENT (AGENT_ID, ACTIVE_FLAG, ABC_ZONE_CODE, ABC_CATEGORY, NP_DRAW_WED, NP_UNIT_COST_WED, "
             "SHOPPER_DRAW_WED) values (1, 'T', 1, 30, 10, 0.75, 0)",
             "insert into TBL_AGENT (AGENT_ID, ACTIVE_FLAG, ABC_ZONE_CODE, ABC_CATEGORY, NP_DRAW_WED, NP_UNIT_COST_WED) "
             "values (2, 'T', 1, 30, 37, 1)",
             "insert into TBL_AGENT (AGENT_ID, ACTIVE_FLAG, NP_DRAW_WED, NP_UNIT_COST_WED) values (3, 'F', 50, 1)",
             "insert into TBL_AGENT_STATS (AGENT_ID, CLOSE_ISSUE_DATE, BALANCE) values (1, '2026-06-24', 3.00)",
             "insert into TBL_AGENT_STATS (AGENT_ID, CLOSE_ISSUE_DATE, BALANCE) values (1, '2026-07-01', 12.50)",
             "insert into TBL_AUDIT_OTHER (AUDIT_OTHER_ID, DESCRIPTION, CATEGORY_ID) values (1, 'Dealer Returns', 31)"});
    }
};

}  // namespace

TEST_F(CarrierStatsTest, DealersGetTheirDrawChargeAndRunningBalance)
{
    // 12.50 from the newest earlier row + 10 x 0.75; the inactive dealer gets no row.
    EXPECT_EQ(closeissue::WriteAgentStats(dialog->Run()), 3);
    Commit();
    EXPECT_EQ(Rows("select AGENT_ID || ' ' || NP_DRAW || ' ' || UNIT_COST || ' ' || TOTAL_CHARGE || ' ' || BALANCE "
                   "from TBL_AGENT_STATS where CLOSE_ISSUE_DATE = '2026-07-08' order by AGENT_ID"),
              (std::vector<std::string> {"1 10 0.7500 7.5000 20.0000", "2 37 1.0000 37.0000 37.0000"}));
    EXPECT_EQ(dialog->Run().AuditLines(), (std::vector<std::string> {"001 00030 T 0000047", "001 00031 T 0000000"}));
}

TEST_F(CarrierStatsTest, TheDrawAdjustmentAppliesToEveryDealer)
{
    dialog->Run().DrawDirection = 1;
    dialog->Run().DrawPercent = 10;
    dialog->Run().DrawPieces = 5;
    EXPECT_EQ(closeissue::WriteAgentStats(dialog->Run()), 3);
    Commit();
    EXPECT_EQ(Rows("select AGENT_ID || ' ' || NP_DRAW from TBL_AGENT_STATS where CLOSE_ISSUE_DATE = '2026-07-08' "
                   "order by AGENT_ID"),
              (std::vector<std::string> {"1 15", "2 42"}));
}

TEST_F(CarrierStatsTest, AnAdjustedDrawMayPassWhatASmallIntegerHolds)
{
    Sql({"update TBL_AGENT set NP_DRAW_WED = 30000 where AGENT_ID = 2",
         "insert into TBL_RACK (RACK_ID, ACTIVE_FLAG, NP_DRAW_WED, NP_UNIT_COST_WED) values (1, 'T', 32000, 0.10)"});
    SetKey("List.Rack.Pilferage.Precalculate", true);
    dialog->Run().DrawDirection = 1;
    dialog->Run().DrawPercent = 10;
    EXPECT_EQ(closeissue::WriteAgentStats(dialog->Run()), 3);
    EXPECT_EQ(closeissue::WriteRackStats(dialog->Run()), 1);
    Commit();
    EXPECT_EQ(Rows("select AGENT_ID || ' ' || NP_DRAW from TBL_AGENT_STATS where CLOSE_ISSUE_DATE = '2026-07-08' "
                   "order by AGENT_ID"),
              (std::vector<std::string> {"1 11", "2 33000"}));
    EXPECT_EQ(Rows("select NP_DRAW || ' ' || NP_PILFERAGE from TBL_RACK_STATS"), std::vector<std::string> {"35200 35200"});
}

TEST_F(CarrierStatsTest, AShopperOnlyCloseKeepsTheDealersBalance)
{
    SetKey("List.Shopper.CreateStatsForZeroDraw", true);
    closeissue::NewspaperCloseDate.clear();
    closeissue::ShopperCloseDate = "07/08/2026";
    EXPECT_EQ(closeissue::WriteAgentStats(dialog->Run()), 3);
    Commit();
    EXPECT_EQ(Rows("select AGENT_ID || ' ' || NP_DRAW || ' ' || TOTAL_CHARGE || ' ' || BALANCE "
                   "from TBL_AGENT_STATS where CLOSE_ISSUE_DATE = '2026-07-08' order by AGENT_ID"),
              (std::vector<std::string> {"1 0 0.0000 12.5000", "2 0 0.0000 0.0000"}));
}

TEST_F(CarrierStatsTest, RacksAndRoutesGetTheirRowsOfTheIssue)
{
    Sql({"insert into TBL_RACK (RACK_ID, ACTIVE_FLAG, NP_DRAW_WED, NP_UNIT_COST_WED, ABC_ZONE_CODE, ABC_CATEGORY) "
         "values (1, 'T', 25, 0.50, 2, 40)",
         "insert into TBL_RACK (RACK_ID, ACTIVE_FLAG) values (2, 'T')",
         "insert into TBL_RACK (RACK_ID, ACTIVE_FLAG, NP_DRAW_WED) values (3, 'F', 9)",
         "insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, CONTRACTOR_ID, ABC_ZONE_CODE, NP_DRAW_WED, NP_CHARGE_WED) "
         "values (1, 8, 1, 4, 2.25)",
         "insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, ABC_ZONE_CODE) values (995, 1)"});
    SetKey("List.Rack.Pilferage.Precalculate", true);
    dialog->Run().DrawDirection = 1;
    dialog->Run().DrawPercent = 10;
    EXPECT_EQ(closeissue::WriteRackStats(dialog->Run()), 3);
    EXPECT_EQ(closeissue::WriteRouteStats(dialog->Run()), 2);
    Commit();
    EXPECT_EQ(Rows("select RACK_ID || ' ' || NP_DRAW || ' ' || NP_CHARGE || ' ' || NP_PILFERAGE || ' ' || NP_SHORTFALL "
                   "from TBL_RACK_STATS order by RACK_ID"),
              (std::vector<std::string> {"1 28 14.0000 28 14.0000", "2 0 0.0000 0 0.0000"}));
    EXPECT_EQ(Rows("select DELIVERY_ROUTE_ID || ' ' || coalesce(CONTRACTOR_ID, 0) || ' ' || coalesce(NP_EXTRAS, -1) || ' ' "
                   "|| coalesce(NP_CHARGE, -1) || ' ' || NP_FREE || ' ' || NP_COMP from TBL_DELIVERY_ROUTE_STATS "
                   "order by DELIVERY_ROUTE_ID"),
              (std::vector<std::string> {"1 8 4 2.2500 0 0", "995 0 -1 -1.0000 0 0"}));
}

TEST_F(CarrierStatsTest, OnlySpecialRoutesGetZeroRowsOnly)
{
    Sql({"insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NP_DRAW_WED) values (995, 7)",
         "insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NP_DRAW_WED) values (999, 7)"});
    EXPECT_EQ(closeissue::WriteRouteStats(dialog->Run()), 0);
    Commit();
    EXPECT_EQ(Rows("select DELIVERY_ROUTE_ID || ' ' || coalesce(NP_EXTRAS, -1) || ' ' || NP_FREE || ' ' || NP_CARRIER_COLLECT "
                   "from TBL_DELIVERY_ROUTE_STATS order by DELIVERY_ROUTE_ID"),
              (std::vector<std::string> {"995 -1 0 0", "999 -1 0 0"}));
    EXPECT_TRUE(dialog->Run().AuditLines().empty());
}
