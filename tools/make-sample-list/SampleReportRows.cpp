// The sample list's report rows (see SampleReportRows.h).
#include "tools/make-sample-list/SampleReportRows.h"

#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "tools/make-close-fixture/CloseVariety.h"
#include "tools/make-close-fixture/FixtureWriter.h"
#include "tools/make-sample-list/ListGenerators.h"

#include <string>
#include <vector>

namespace {

// The issues whose statistics the carriers carry.
constexpr const char* kIssues[] = {"2026-06-24", "2026-07-01"};

std::vector<int> AddressIds(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    std::vector<int> ids;
    TVxFBQuery q(db, tr);
    q.SetSQL("select ADDRESS_ID from TBL_ADDRESS order by ADDRESS_ID");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        ids.push_back(q.Fields(0).AsInteger());
    q.Close();
    return ids;
}

// Every eighth subscriber carried by one of the routes 1 to 6.
void CarrySubscribers(TWriter& w, const std::vector<int>& ids)
{
    for (std::size_t i = 0; i < ids.size(); i += 8)
        w.Sql("update TBL_ADDRESS set NP_DELIVERED_BY_ID = 2, NP_CARRIER_ID = :ROUTE, NP_CARRIER_SEQ = :SEQ "
              "where ADDRESS_ID = :ID",
              {{"ROUTE", std::to_string(1 + i / 8 % 6)}, {"SEQ", std::to_string(1 + i / 48)},
               {"ID", std::to_string(ids[i])}});
}

// A billing address for every seventh subscriber, a winter address for
// every eleventh.
void WriteOtherAddresses(TWriter& w, const std::vector<int>& ids)
{
    for (std::size_t i = 3; i < ids.size(); i += 7)
        w.Sql("update TBL_ADDRESS set BILL_RECORD = 'T', BILL_ADDR1 = :ADDR, BILL_CITY = 'ACCOUNTS CITY', "
              "BILL_STATE = 'NY', BILL_ZIP = '10001' where ADDRESS_ID = :ID",
              {{"ADDR", std::to_string(100 + i) + " Billing Way"}, {"ID", std::to_string(ids[i])}});
    for (std::size_t i = 5; i < ids.size(); i += 11)
        w.Sql("update TBL_ADDRESS set ALT_RECORD = 'T', ALT_ADDR1 = :ADDR, ALT_CITY = 'WINTER HAVEN', "
              "ALT_STATE = 'FL', ALT_ZIP = '33880' where ADDRESS_ID = :ID",
              {{"ADDR", std::to_string(200 + i) + " Palm Ct"}, {"ID", std::to_string(ids[i])}});
}

// A start or a stop for every fifth subscriber, on the routes 1 to 6.
void WriteMemos(TWriter& w, const std::vector<int>& ids)
{
    for (std::size_t i = 0; i < ids.size(); i += 5) {
        const bool start = i / 5 % 2 == 0;
        w.Sql("insert into TBL_MEMO (ADDRESS_ID, RECORD_PART, DELIVERY_ROUTE, MEMO_TYPE, MEMO_DATE, LINE1, LINE2, "
              "START_STOP_REASON, STATUS, DELIVERY_TYPE_ID) values (:ID, 0, :ROUTE, 1, :DATE, :LINE1, :LINE2, :REASON, "
              ":STATUS, 2)",
              {{"ID", std::to_string(ids[i])},
               {"ROUTE", std::to_string(1 + i / 5 % 6)},
               {"DATE", i / 5 % 3 == 0 ? "2026-06-29" : "2026-07-06"},
               {"LINE1", start ? "Start delivery" : "Stop delivery"},
               {"LINE2", start ? "New subscriber" : "Vacation"},
               {"REASON", start ? "1" : "2"},
               {"STATUS", start ? "S" : "T"}});
    }
}

void WriteCarrierStatistics(TWriter& w)
{
    for (const char* issue : kIssues) {
        for (int rack = 1; rack <= 2; ++rack)
            w.Sql("insert into TBL_RACK_STATS (RACK_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS, NP_UNIT_COST, NP_CHARGE, "
                  "NP_PAYMENT, NP_SHORTFALL, NP_PILFERAGE) values (:RACK, :DATE, :DRAW, :RETURNS, 0.75, :CHARGE, :PAID, 0, 0)",
                  {{"RACK", std::to_string(rack)}, {"DATE", issue}, {"DRAW", std::to_string(5 * rack)},
                   {"RETURNS", std::to_string(rack)}, {"CHARGE", std::to_string(3.75 * rack)},
                   {"PAID", std::to_string(3.00 * rack)}});
        for (int dealer = 1; dealer <= 2; ++dealer) {
            // The close fixture's carriers already hold dealer 1's row of 07/01.
            if (dealer == 1 && std::string(issue) == kIssues[1])
                continue;
            w.Sql("insert into TBL_AGENT_STATS (AGENT_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS, UNIT_COST, TOTAL_CHARGE, "
                  "PAYMENT, BALANCE) values (:DEALER, :DATE, :DRAW, :RETURNS, 0.50, :CHARGE, :PAID, :BALANCE)",
                  {{"DEALER", std::to_string(dealer)}, {"DATE", issue}, {"DRAW", std::to_string(10 * dealer)},
                   {"RETURNS", std::to_string(dealer)}, {"CHARGE", std::to_string(5 * dealer)},
                   {"PAID", std::to_string(4 * dealer)}, {"BALANCE", std::to_string(dealer)}});
        }
        for (int route = 1; route <= 6; ++route)
            w.Sql("insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, NP_EXTRAS, "
                  "NP_CARRIER_COLLECT, NP_CHARGE, NP_COMP, NP_OFFICE_PAY, NP_CREDIT, NP_FREE, CONTRACTOR_ID) "
                  "values (:ROUTE, :DATE, 1, :COLLECT, :CHARGE, 0, 1, 0, 0, :CONTRACTOR)",
                  {{"ROUTE", std::to_string(route)}, {"DATE", issue}, {"COLLECT", std::to_string(20 + route)},
                   {"CHARGE", std::to_string(0.15 * (20 + route))}, {"CONTRACTOR", std::to_string(1 + route % 3)}});
    }
}

// The contractors' bill of 07/01: its own row with the billed period, and
// a delivery charge for each contractor.
void WriteContractorBill(TWriter& w)
{
    w.Sql("insert into TBL_CONTRACTOR_STATS (CONTRACTOR_ID, CLOSE_DATE, UNKNOWN_DATE, DESCRIPTION_CODE, AMOUNT) "
          "values (0, '2026-07-01', '2026-06-01', 0, 0)");
    for (int contractor = 1; contractor <= 3; ++contractor)
        w.Sql("insert into TBL_CONTRACTOR_STATS (CONTRACTOR_ID, CLOSE_DATE, DESCRIPTION_CODE, DESCRIPTION, AMOUNT) "
              "values (:ID, '2026-07-01', 1, 'Delivery', :AMOUNT)",
              {{"ID", std::to_string(contractor)}, {"AMOUNT", std::to_string(25 * contractor)}});
}

// Two bundle route sets over the carriers. Each set starts with its default
// route (number 99) holding every drop; the drivers' routes take theirs off
// it in their order. Set 1 does not print its default route.
void WriteBundleRoutes(TWriter& w)
{
    w.Sql("insert into TBL_BDR_SET (BDR_SET_ID, NAME, PRINT_DEFAULT_ROUTE) values (1, 'Morning Trucks', 'F')");
    w.Sql("insert into TBL_BDR_SET (BDR_SET_ID, NAME, PRINT_DEFAULT_ROUTE) values (2, 'Weekend Vans', 'T')");
    struct Route { int id, set, number; const char* driver; std::vector<const char*> drops; };
    const Route routes[] = {{1, 1, 1, "Sam North", {"H001", "D001", "H002", "R001", "D003"}},
                            {2, 1, 2, "Lee South", {"H003", "H004", "R002"}},
                            {3, 2, 1, "Kim West", {"H006", "D002"}}};
    for (const Route& r : routes) {
        w.Sql("insert into TBL_BDR_ROUTE (BDR_ROUTE_ID, BDR_SET_ID, BDR_ROUTE_NO, DRIVER_NAME) "
              "values (:ID, :SET_ID, :NO, :DRIVER)",
              {{"ID", std::to_string(r.id)}, {"SET_ID", std::to_string(r.set)}, {"NO", std::to_string(r.number)},
               {"DRIVER", r.driver}});
        for (std::size_t order = 0; order < r.drops.size(); ++order)
            w.Sql("update TBL_BDR_DROP set BDR_ROUTE_ID = :ID, BDR_ORDER = :ORD "
                  "where BDR_ROUTE_ID = :DEFAULT_ROUTE and DRA_CODE = :CODE",
                  {{"ID", std::to_string(r.id)}, {"ORD", std::to_string(order + 1)},
                   {"DEFAULT_ROUTE", std::to_string(100 - r.set)}, {"CODE", r.drops[order]}});
    }
    w.Sql("set generator GEN_TBL_BDR_ROUTE_ID to 3");
}

// What the bundle tops print beside the newspaper draw: the carriers'
// shopper draws of the issue's weekday and the racks' drop locations.
void WriteBundleDrops(TWriter& w)
{
    w.Sql("update TBL_DELIVERY_ROUTE set SHOPPER_DRAW_WED = NP_DRAW_WED + 10 where DELIVERY_ROUTE_ID < 995");
    w.Sql("update TBL_AGENT set SHOPPER_DRAW_WED = 2 * NP_DRAW_WED");
    w.Sql("update TBL_RACK set DROP_LOCATION = 'Rack ' || RACK_ID || ', Main Street'");
}

// June's earned income of every subscriber: a year of 54.00 earned day by day.
void WriteIncome(TWriter& w)
{
    w.Sql("insert into TBL_INCOME_TRANSACTION (TRANSACTION_DATE, ADDRESS_ID, UNEARNED, EARNED, VACATION_PACK, "
          "NIE_AMOUNT, PAY_TM, UNEARNEDNM, SERVICE_USED, SERVICE_BALANCE, REFUND, DAILY_RATE, DELIVERY_TYPE_ID, "
          "TRANSFER_AMOUNT) select '2026-06-30', ADDRESS_ID, 49.5617, 4.4383, 0, 0, 0, 49.5617, 30, 335, 0, 0.1479, 1, 0 "
          "from TBL_ADDRESS");
}

// Only a subscriber on a vacation stop has a restart date; every other one
// gets none, so that the subscriber screen saves it as it comes (a restart
// before the last close is refused).
void ClearRestartDates(TWriter& w)
{
    w.Sql("update TBL_ADDRESS set START_DATE = null where STOP_DATE is null");
}

}  // namespace

void WriteSampleReportRows(const std::string& listFile)
{
    TVxFBDatabase db;
    db.DatabaseName = listFile;
    db.Connect();
    TVxFBTransaction tr(db);
    TWriter w(db, tr);
    const std::vector<int> ids = AddressIds(db, tr);
    WriteMessages(w);
    WriteCarriers(w);
    CarrySubscribers(w, ids);
    WriteOtherAddresses(w, ids);
    WriteMemos(w, ids);
    WriteCarrierStatistics(w);
    WriteContractorBill(w);
    WriteBundleRoutes(w);
    WriteBundleDrops(w);
    WriteIncome(w);
    ClearRestartDates(w);
    MoveGeneratorsPastIds(db, tr);
    tr.Commit();
    db.Disconnect();
}
