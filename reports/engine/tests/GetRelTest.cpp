// Get-rel over a sample list: each relation's walk on rows the test
// arranges, one command per call, the record areas read after each.
#include "closeissue/counts/InsertsPerRoute.h"
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/records/ReportGetRel.h"
#include "reports/engine/run/TextReportStart.h"
#include "reports/engine/tests/ReportListFixture.h"
#include "reports/engine/tests/ReportRunFixture.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportFields.h"

namespace reporttest {
namespace {

class GetRelTest : public ReportListTest {
protected:
    void TearDown() override
    {
        for (int set = 1; set <= 16; ++set)
            list_->Query("ibq_RFile" + std::to_string(set)).SetSQL("");
        for (const char* name : {"ridsIncomeTran", "ridsZip5DGName", "ridsRackStats", "ridsAgentStats",
                                 "ridsDelRtStats", "ridsContractorStats"})
            if (list_->DataSet(name).Active())
                list_->DataSet(name).Close();
        SetZipCityLookup(nullptr);
        inserts::InsertAssignment() = {};
        for (int kind : {4, 7, 8, 9, 10, 18, 35})
            ClearArea(kind);
        ReportListTest::TearDown();
    }

    // Compiles the program of one statement, then each Call runs it.
    void Program(const std::string& logic)
    {
        LoadReport(*folder_, entry_, Sections({}, "", {logic}));
        ReportExecute.PrintJobLines = {PrintJobStartLine()};
        BeginTextReportRun(ReportExecute);
    }
    static void Call()
    {
        ReportExecute.Position = 0;
        ExecuteReportBlock();
    }

    static void SetRmf4(int n, int value) { WriteInt16(MemoryFieldAddress(64, 20, n), static_cast<std::int16_t>(value)); }
    static int Rmf4(int n) { return ReadInt16(MemoryFieldAddress(64, 20, n)); }
    static void SetRmf3(int n, const std::string& text) { WriteAreaText(MemoryFieldAddress(63, 18, n), text, 40); }
    static std::string Rmf3(int n) { return ReadAreaText(MemoryFieldAddress(63, 18, n)); }
    static void SetDate(int year, int month, int day) { WriteInt32(SymbolField("Af27"), PackDate(year, month, day)); }
    static std::int32_t LoadedID() { return ReadInt32(ControlField(ReportControlBlock::RecordID)); }
    static std::string Text(int kind, int entry, int element = 1) { return ReadAreaText(KindField(kind, entry, element)); }
    // ADDR1 of the Address area ("" when no subscriber is loaded).
    static std::string Street() { return Text(7, 4); }
    // The subscriber loaded, 0 when the Address area is empty.
    static std::int32_t Subscriber() { return Street().empty() ? 0 : LoadedID(); }

    // Calls until `done` says the walk ended (at most 20 calls), giving
    // what `read` reads after every call that loaded something.
    template <typename Read, typename Done>
    static std::vector<std::string> Walk(Read read, Done done)
    {
        std::vector<std::string> seen;
        for (int call = 0; call < 20; ++call) {
            Call();
            if (done())
                break;
            seen.push_back(read());
        }
        return seen;
    }
};

using Names = std::vector<std::string>;

TEST_F(GetRelTest, OtherFilesReadNoOperandAndChangeNothing)
{
    Program("Get-rel Messages Rmf4 1. Move {9} To Rmf4 2.");
    SetRmf4(1, 7);
    WriteAreaText(KindField(4, 40), "kept", 40);
    Call();
    EXPECT_EQ(Rmf4(1), 7);
    EXPECT_EQ(Rmf4(2), 9);
    EXPECT_EQ(Text(4, 40), "kept");
}

TEST_F(GetRelTest, SubscriberMemosAndPaymentsNewestFirst)
{
    Exec("delete from TBL_MEMO");
    Exec("insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, LINE1) values (901, 2, 'first of 2')");
    Exec("insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, LINE1) values (902, 2, 'second of 2')");
    Exec("delete from TBL_PAYMENT");
    for (const auto& [id, date, text] : {std::tuple {1, "2024-01-05", "jan"}, {2, "2024-03-05", "mar"},
                                         {3, "2024-02-05", "feb"}, {4, "2024-04-01", "other"}})
        Exec("insert into TBL_PAYMENT (PAYMENT_ID, ADDRESS_ID, TRANSACTION_DATE, DESCRIPTION) values (" +
             std::to_string(id) + ", " + (id == 4 ? "4" : "2") + ", '" + date + "', '" + text + "')");
    Program("Get-rel Aux-address Rmf4 1 Rmf4 2.");
    SetRmf4(1, 1);
    SetRmf4(2, 2);
    Call();
    EXPECT_EQ(Text(4, 40), "first of 2");

    // Selector 7 opens record set 2 itself; the walk ends with an empty area.
    SetRmf4(1, 7);
    const auto payments = Walk([] { return Text(4, 29); }, [] { return Text(4, 29).empty(); });
    EXPECT_EQ(payments, (Names {"mar", "feb", "jan"}));
    // A call after the walk ended starts it again; a subscriber without
    // payments gets none.
    Call();
    EXPECT_EQ(Text(4, 29), "mar");
    SetRmf4(2, 3);
    Call();
    EXPECT_EQ(Text(4, 29), "");
    // Nothing of a subscriber stays in the Address area.
    EXPECT_EQ(Street(), "");
}

// Report 1K keeps the subscriber Get loaded and finds the billing address
// by Rmf61; any other report takes it from the gathered row and keeps no
// subscriber beside it.
TEST_F(GetRelTest, BillingAddressBesideTheSubscriberInReport1K)
{
    Exec("update TBL_ADDRESS set BILL_CITY = null");
    Exec("update TBL_ADDRESS set BILL_CITY = 'Billville', BILL_ADDR1 = 'PO Box 3' where ADDRESS_ID = 3");
    list_->Query("ibq_RFile1").SetSQL("select * from TBL_ADDRESS order by ADDRESS_ID");
    list_->Query("ibq_RFile1").ExecQuery();
    entry_.AlphaReportID = "1K";
    Program("Get-rel Aux-address Rmf4 1 Rmf4 2.");
    SetRmf4(1, 4);
    auto subscriber = Row("select * from TBL_ADDRESS where ADDRESS_ID = 3");
    LoadAddressRecord(TReportRow(*subscriber));
    const std::string street = Street();
    Call();
    EXPECT_EQ(Text(4, 46), "Billville");
    EXPECT_EQ(Street(), street);
    // Record set 3 was opened by the call itself.
    EXPECT_EQ(list_->Query("ibq_RFile3").SQL(), "Select * From TBL_ADDRESS ");

    entry_.AlphaReportID = "3A";
    Call();  // record set 1 stands on subscriber 1, without a billing address
    EXPECT_EQ(Text(4, 46), "");
    EXPECT_EQ(Street(), "");
}

TEST_F(GetRelTest, RouteMemosGiveTheMemosWithoutARouteFirst)
{
    Exec("delete from TBL_MEMO");
    for (const auto& [id, address, route] : {std::tuple {1, 1, 0}, {2, 2, 0}, {3, 3, 5}, {4, 4, 5}, {5, 5, 7}})
        Exec("insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, DELIVERY_ROUTE, LINE1) values (" + std::to_string(id) + ", " +
             std::to_string(address) + ", " + std::to_string(route) + ", 'memo " + std::to_string(id) + "')");
    list_->Query("ibq_RFile2").SetSQL("select * from TBL_MEMO m join TBL_ADDRESS a on a.ADDRESS_ID = m.ADDRESS_ID "
                                      "order by m.DELIVERY_ROUTE, m.MEMO_ID");
    list_->Query("ibq_RFile2").ExecQuery();
    Program("Get-rel Aux-address Rmf4 1 Rmf4 2 Rmf4 3.");
    SetRmf4(1, 3);
    SetRmf4(2, 5);
    SetRmf4(3, 0);
    Call();
    std::vector<std::string> seen {Text(4, 40) + "/" + std::to_string(Subscriber())};
    SetRmf4(3, 1);
    for (int call = 0; call < 5; ++call) {
        Call();
        seen.push_back(Text(4, 40) + "/" + std::to_string(Subscriber()));
    }
    // After route 5's last memo a call loads nothing; the next starts
    // route 5 again.
    EXPECT_EQ(seen, (Names {"memo 1/1", "memo 2/2", "memo 3/3", "memo 4/4", "/0", "memo 3/3"}));
}

TEST_F(GetRelTest, ZipNamesFallBackToThePostalTablesCity)
{
    Exec("insert into TBL_ZIP_5DIGIT_NAME (ZIP_5DIGIT, NAME) values ('12345', 'SPRINGFIELD')");
    Exec("insert into TBL_ZIP_5DIGIT_NAME (ZIP_5DIGIT, NAME) values ('22222', null)");
    SetZipCityLookup([](const std::string& zip) { return "CITY OF " + zip; });
    Program("Get-rel File-2 Rmf3 1.");
    const std::pair<std::string, std::string> cases[] = {
        {"12345", "SPRINGFIELD"}, {"22222", "CITY OF 22222"}, {"33333", "CITY OF 33333"}};
    for (const auto& [zip, name] : cases) {
        SetRmf3(1, zip);
        Call();
        EXPECT_EQ(Rmf3(1), name) << zip;
    }
    // Without a lookup of its own, the postal tables name the city.
    SetZipCityLookup(nullptr);
    auto subscriber = Row("select ZIP from TBL_ADDRESS where ADDRESS_ID = 1");
    const std::string zip = subscriber->Fields(0).AsString().substr(0, 5);
    SetRmf3(1, zip);
    Call();
    EXPECT_NE(Rmf3(1), zip);
    EXPECT_FALSE(Rmf3(1).empty());
}

TEST_F(GetRelTest, SubscribersOfACarrierAndByID)
{
    Exec("update TBL_ADDRESS set NP_CARRIER_ID = 4 where ADDRESS_ID in (2, 5)");
    Exec("update TBL_ADDRESS set NP_CARRIER_ID = 6 where ADDRESS_ID not in (2, 5)");
    list_->Query("ibq_RFile4").SetSQL("select * from TBL_ADDRESS order by NP_CARRIER_ID, ADDRESS_ID");
    list_->Query("ibq_RFile4").ExecQuery();
    Program("Get-rel Address Rmf4 1 Rmf4 2 Rmf4 3.");
    GatheredRecordKind = 13;
    SetRmf4(1, 3);
    SetRmf4(2, 4);
    SetRmf4(3, 0);
    Call();
    std::vector<std::int32_t> ids {LoadedID()};
    SetRmf4(3, 1);
    for (int call = 0; call < 2; ++call) {
        Call();
        ids.push_back(Subscriber());
    }
    EXPECT_EQ(ids, (std::vector<std::int32_t> {2, 5, 0}));
    // Kinds other than 13 and 14 have no carrier column: nothing loads.
    GatheredRecordKind = 3;
    SetRmf4(3, 0);
    Call();
    EXPECT_EQ(Subscriber(), 0);

    SetRmf4(1, 4);
    SetRmf4(3, 6);
    Call();
    EXPECT_EQ(Subscriber(), 6);
    GatheredRecordKind = 0;
}

TEST_F(GetRelTest, DistrictCodesWalkForwardOnly)
{
    Exec("insert into TBL_SD_ROUTE (SD_ROUTE_ID, DISTRICT_NAME) values (1, 'North')");
    Exec("insert into TBL_SD_ROUTE (SD_ROUTE_ID, DISTRICT_NAME) values (2, 'Long')");
    Exec("insert into TBL_SD_ROUTE (SD_ROUTE_ID, DISTRICT_NAME) values (3, 'South')");
    Exec("insert into TBL_SD_DROP (SD_DROP_ID, SD_ROUTE_ID, SD_ORDER, DRA_CODE) values (1, 1, 2, 'A2')");
    Exec("insert into TBL_SD_DROP (SD_DROP_ID, SD_ROUTE_ID, SD_ORDER, DRA_CODE) values (2, 1, 1, 'A1')");
    Exec("insert into TBL_SD_DROP (SD_DROP_ID, SD_ROUTE_ID, SD_ORDER, DRA_CODE) values (3, 3, 1, 'C1')");
    TVxFBQuery many(list_->dbcList, list_->ibtList);
    many.ParamCheck = false;
    many.SetSQL("execute block as declare n integer = 1; begin while (n <= 501) do begin "
                "insert into TBL_SD_DROP (SD_DROP_ID, SD_ROUTE_ID, SD_ORDER, DRA_CODE) values (100 + :n, 2, :n, 'L' || :n); "
                "n = n + 1; end end");
    many.ExecQuery();
    // District takes its number from the second operand register.
    Program("Move {0} To Rmf4 1. Move Rmf4 2 To Rmf4 1. Get-rel District.");
    const auto district = [&](int number) {
        SetRmf4(2, number);
        Call();
        std::string codes = std::to_string(SymbolField("Df1")[0]) + " " + SymbolText("Df2") + ":";
        for (int slot = 1; slot <= 3 && !SymbolText("Df3", slot).empty(); ++slot)
            codes += " " + SymbolText("Df3", slot);
        return codes;
    };
    EXPECT_EQ(district(1), "1 North: A1 A2");
    EXPECT_EQ(district(2), "2 Long: L1 L2 L3");
    // The area keeps 500 codes, past the 156 the dictionary names.
    EXPECT_EQ(ReadAreaText(SymbolField("Df3", 1) + 499 * (SymbolField("Df3", 2) - SymbolField("Df3", 1))), "L500");
    EXPECT_EQ(district(5), "5 :");
    EXPECT_EQ(district(3), "3 :");
    // Number 1 sets the walk up again.
    EXPECT_EQ(district(1), "1 North: A1 A2");
    EXPECT_EQ(district(3), "3 South: C1");
}

TEST_F(GetRelTest, RouteCodesListOnlyActiveDealersAndRacks)
{
    Exec("delete from TBL_BDR_ROUTE");
    Exec("delete from TBL_BDR_SET");
    Exec("insert into TBL_BDR_SET (BDR_SET_ID, NAME, PRINT_DEFAULT_ROUTE) values (1, 'Bundles', 'F')");
    Exec("insert into TBL_BDR_ROUTE (BDR_ROUTE_ID, BDR_SET_ID, BDR_ROUTE_NO, DRIVER_NAME) values (10, 1, 2, 'Pat')");
    Exec("insert into TBL_BDR_ROUTE (BDR_ROUTE_ID, BDR_SET_ID, BDR_ROUTE_NO, DRIVER_NAME) values (11, 1, 99, 'Default')");
    Exec("insert into TBL_AGENT (AGENT_ID, ACTIVE_FLAG) values (901, 'T')");
    Exec("insert into TBL_AGENT (AGENT_ID, ACTIVE_FLAG) values (902, 'F')");
    Exec("insert into TBL_RACK (RACK_ID, ACTIVE_FLAG) values (903, 'T')");
    // New dealers and racks get drops of their own: start from none.
    Exec("delete from TBL_BDR_DROP");
    const std::tuple<int, int, const char*, const char*, const char*> drops[] = {
        {1, 10, "D901", "901", "null"}, {2, 10, "D902", "902", "null"}, {3, 10, "D999", "999", "null"},
        {4, 10, "R903", "null", "903"}, {5, 10, "X1", "null", "null"},  {6, 11, "Z1", "null", "null"}};
    for (const auto& [id, route, code, agent, rack] : drops)
        Exec("insert into TBL_BDR_DROP (BDR_DROP_ID, BDR_ROUTE_ID, BDR_ORDER, DRA_CODE, BDR_AGENT_ID, BDR_RACK_ID) "
             "values (" + std::to_string(id) + ", " + std::to_string(route) + ", " + std::to_string(id) + ", '" +
             code + "', " + agent + ", " + rack + ")");
    Program("Get-rel Route Rmf4 1 Rmf4 2.");
    const auto route = [&](int number) {
        SetRmf4(1, 1);
        SetRmf4(2, number);
        Call();
        std::string codes = SymbolText("Rf2") + ":";
        for (int slot = 1; slot <= 5 && !SymbolText("Rf3", slot).empty(); ++slot)
            codes += " " + SymbolText("Rf3", slot);
        return codes;
    };
    EXPECT_EQ(route(2), "Pat: D901 R903 X1");
    // The default route prints only when the set says so.
    EXPECT_EQ(route(99), "Default:");
    Exec("update TBL_BDR_SET set PRINT_DEFAULT_ROUTE = 'T'");
    EXPECT_EQ(route(1), ":");
    EXPECT_EQ(route(99), "Default: Z1");
}

TEST_F(GetRelTest, CarriersByKeyAndAContractorsRoutes)
{
    Exec("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_TYPE_ID, NAME_COMPANY, ADDR1, DROP_LOCATION) "
         "values (7, 2, 'Acme Delivery', '1 Main St', 'Depot')");
    Exec("insert into TBL_CONTRACTOR (CONTRACTOR_ID, NAME_TYPE_ID, NAME_COMPANY) values (8, 2, 'No Routes')");
    Exec("insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME, CONTRACTOR_ID, DROP_LOCATION) "
         "values (12, 'Route Twelve', 7, '  ')");
    Exec("insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME, CONTRACTOR_ID, DROP_LOCATION) "
         "values (11, 'Route Eleven', 7, 'Corner')");
    Exec("insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME) values (995, 'Mail zone 1')");
    Program("Get-rel Cdra Rmf3 1 Rmf4 1 Rmf4 2.");
    const auto key = [&](const std::string& text, int kind, int number) {
        SetRmf3(1, text);
        SetRmf4(1, kind);
        SetRmf4(2, number);
        Call();
    };
    // An empty key with kind 3 and number 7 finds contractor 7 by C007 and
    // stays empty.
    key("", 3, 7);
    EXPECT_EQ(Rmf3(1), "");
    EXPECT_EQ(SymbolNumber("Cf2"), 7);
    const std::string contractorName = SymbolText("Cf7"), contractorStreet = SymbolText("Cf8");
    EXPECT_NE(contractorName.find("Acme Delivery"), std::string::npos);
    EXPECT_EQ(std::make_pair(Rmf4(1), Rmf4(2)), std::make_pair(3, 7));

    // A home delivery route shows its contractor's name and address, its
    // own drop location when it has one, and its own name in Rmf76.
    key("H011", 0, 0);
    EXPECT_EQ(SymbolText("Rmf76"), "Route Eleven");
    EXPECT_EQ(SymbolText("Cf7"), contractorName);
    EXPECT_EQ(SymbolText("Cf8"), contractorStreet);
    EXPECT_EQ(SymbolText("Cf14"), "Corner");
    EXPECT_EQ(std::make_pair(Rmf4(1), Rmf4(2)), std::make_pair(4, 11));
    key("H012", 0, 0);
    EXPECT_EQ(SymbolText("Cf14"), "Depot");
    // A route without a contractor shows its own record and name; a
    // missing route or rack an empty one, never the previous carrier's.
    key("H995", 0, 0);
    EXPECT_EQ(SymbolText("Rmf76"), "Mail zone 1");
    EXPECT_EQ(SymbolText("Cf7"), "Mail zone 1");
    EXPECT_EQ(SymbolText("Cf8"), "");
    key("H013", 0, 0);
    EXPECT_EQ(SymbolText("Rmf76"), "");
    EXPECT_EQ(SymbolText("Cf7"), "");
    key("H012", 0, 0);
    key("R404", 0, 0);
    EXPECT_EQ(SymbolText("Cf7"), "");
    EXPECT_EQ(SymbolText("Cf14"), "");
    key("H012", 0, 0);

    // Kind 5 builds no key: nothing changes.
    key("", 5, 7);
    EXPECT_EQ(SymbolText("Cf14"), "Depot");
    // Characters 2 to 4 that are no number mark the key.
    key("Cx1", 0, 0);
    EXPECT_EQ(Rmf3(1), "xx1");

    // The routes of a contractor, one per call, then 0.
    std::vector<int> routes;
    key("ZZZY", 7, 0);
    routes.push_back(Rmf4(2));
    for (int call = 0; call < 2; ++call) {
        key("ZZZZ", 0, 99);
        routes.push_back(Rmf4(2));
    }
    key("ZZZY", 8, 99);
    routes.push_back(Rmf4(2));
    EXPECT_EQ(routes, (std::vector<int> {11, 12, 0, 0}));
}

TEST_F(GetRelTest, CarrierStatisticsByDateAndNewestFirst)
{
    const std::tuple<int, int, const char*, int> rows[] = {
        {1, 5, "2024-01-04", 40}, {2, 5, "2024-01-11", 41}, {3, 6, "2024-01-11", 60}};
    for (const auto& [id, rack, date, draw] : rows)
        Exec("insert into TBL_RACK_STATS (RACK_STATS_ID, RACK_ID, CLOSE_ISSUE_DATE, NP_DRAW) values (" +
             std::to_string(id) + ", " + std::to_string(rack) + ", '" + date + "', " + std::to_string(draw) + ")");
    list_->Query("ibq_RFile5").SetSQL("select * from TBL_RACK_STATS order by RACK_ID");
    list_->Query("ibq_RFile5").ExecQuery();
    list_->DataSet("ridsRackStats").SelectSQL = "select * from TBL_RACK_STATS order by RACK_ID, CLOSE_ISSUE_DATE desc";
    Program("Get-rel Cdra-stat Rmf4 1 Rmf4 2 Af27.");
    const auto stats = [&](int kind, int number) {
        SetRmf4(1, kind);
        SetRmf4(2, number);
        SetDate(2024, 1, 11);
        Call();
        return ReadInt32(KindField(10, 2));
    };
    EXPECT_EQ(stats(1, 5), PackDate(2024, 1, 11));
    EXPECT_EQ(stats(1, 7), 0);
    // Number 0 changes nothing, not even the area.
    stats(1, 5);
    EXPECT_EQ(stats(1, 0), PackDate(2024, 1, 11));

    // Newest first, then the older issues of the same rack.
    std::vector<std::int32_t> issues {stats(1, -5)};
    issues.push_back(stats(255, -5));
    EXPECT_EQ(Rmf4(1), 1);
    issues.push_back(stats(255, -5));
    EXPECT_EQ(issues, (std::vector<std::int32_t> {PackDate(2024, 1, 11), PackDate(2024, 1, 4), 0}));
}

TEST_F(GetRelTest, InsertsOfARouteOneNamePerCall)
{
    auto& tables = inserts::InsertAssignment();
    for (const char* name : {"Coupon", "Flyer", "Sample"})
        tables.inserts.push_back({name, true, "", {}});
    tables.allRouteNames = {"AllA", "AllB"};
    tables.routes = {{"12345", "C001", {0b101, 0}, 2}, {"H012", "", {0b010, 0}, 3}, {"123", "", {0b010, 0}, 4},
                     {"H013", "", {0, 0}, 5}};
    Program("Get-rel Insert Rmf4 1 Rmf4 2 Rmf3 1.");
    const auto names = [&](int key, const std::string& text) {
        SetRmf4(1, key);
        SetRmf4(2, 0);
        SetRmf3(1, text);
        std::vector<std::string> given;
        for (int call = 0; call < 10; ++call) {
            Call();
            given.push_back(Rmf3(1));
            if (Rmf4(2) == 0)
                break;
        }
        return given;
    };
    EXPECT_EQ(names(9999, "12345 C001"), (Names {"AllA", "AllB", "Coupon", "Sample"}));
    EXPECT_EQ(names(1012, ""), (Names {"AllA", "AllB", "Flyer"}));
    // A carrier route not in the table takes its ZIP's, then its prefix's.
    EXPECT_EQ(names(9999, "12399 C002"), (Names {"AllA", "AllB", "Flyer"}));
    EXPECT_EQ(names(0, "kept?"), (Names {"AllA", "AllB"}));
    // Carrier numbers find no route.
    EXPECT_EQ(names(300, ""), (Names {"AllA", "AllB"}));

    tables.allRouteNames.clear();
    EXPECT_EQ(names(1013, "x"), (Names {""}));

    // Negative keys only name an insert.
    Program("Get-rel Insert Rmf4 1.");
    const std::pair<int, std::string> byNumber[] = {{-2, "Flyer"}, {-70, ""}, {-101, ""}};
    for (const auto& [key, name] : byNumber) {
        SetRmf4(1, key);
        Call();
        EXPECT_EQ(SymbolText("Inf1"), name) << key;
    }
    tables.allRouteNames = {"AllA"};
    SetRmf4(1, -101);
    Call();
    EXPECT_EQ(SymbolText("Inf1"), "AllA");
}

TEST_F(GetRelTest, IncomeOfAMonth)
{
    Exec("delete from TBL_INCOME_TRANSACTION");
    Exec("insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, ADDRESS_ID, TRANSACTION_DATE, NOTES) "
         "values (1, 2, '2024-01-20', 'jan')");
    Exec("insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, ADDRESS_ID, TRANSACTION_DATE, NOTES) "
         "values (2, 2, '2024-03-15', 'mar')");
    Exec("insert into TBL_INCOME_TRANSACTION (INCOME_TRANSACTION_ID, ADDRESS_ID, TRANSACTION_DATE, NOTES) "
         "values (3, 3, '2024-02-15', 'other')");
    Program("Get-rel Income_tran_fl Rmf4 1 Af27 Rmf4 2.");
    const auto income = [&](int month, int address) {
        SetDate(2024, month, 1);
        SetRmf4(2, address);
        Call();
        return Text(35, 18);
    };
    EXPECT_EQ(income(1, 2), "jan");
    EXPECT_EQ(income(3, 2), "mar");
    EXPECT_EQ(income(2, 2), "");
    EXPECT_EQ(income(2, 3), "other");
    EXPECT_EQ(income(2, 4), "");
}

}  // namespace
}  // namespace reporttest
