/*
 * Prepares the queries and data sets that the route list, contractor and last payment reports
 * read. Each gather function puts select text on numbered ibq_RFile queries and binds dates taken
 * from the user's answers by index, so the query numbers and answer indexes are a contract with
 * the report that reads them. The two route list functions first make sure there is a carrier to
 * report on, and leave most of their queries set but not run. The other three finish by passing
 * their main query to OpenAndCheckRecords, unless result already holds a stop code.
 */
#include "reports/gather/carriers/RouteLists.h"

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <functional>

namespace {

const char* const kMemoFrom = "From TBL_MEMO JOIN TBL_ADDRESS ON TBL_MEMO.ADDRESS_ID = TBL_ADDRESS.ADDRESS_ID ";
// Compared with LINE1 letter for letter, so a change of spelling here changes which memos are left
// out. The leading AND and the trailing blank let it be dropped into the middle of a Where clause.
const char* const kLeaveCarrierChanges =
    "AND ((TBL_MEMO.LINE1 <> 'Now Carrrier Collect') AND (TBL_MEMO.LINE1 <> 'Now Office Pay')) ";

// Both codes mean that the run is over, so callers skip the opening of records and leave the code
// in result.
bool Stopped(std::uint8_t result) { return result == kGatherCancelled || result == kGatherNothing; }

// A query whose two date parameters are the answers `from` and `to`.
void SelectBetween(const std::string& name, const TVxLines& lines, int from, int to)
{
    // The numbers from and to are answer positions, not dates. The select text must contain both
    // :FROM_DATE and :TO_DATE.
    TVxFBQuery& query = SetSelectText(name, lines);
    BindDate(query, "FROM_DATE", AnswerDate(from));
    BindDate(query, "TO_DATE", AnswerDate(to));
}

bool HasRows(const char* dataSet)
{
    TVxFBDataSet& set = GatherList().DataSet(dataSet);
    set.Open();
    // Being at the end straight after opening means the set is empty. The set is closed again, so
    // the test leaves no cursor open.
    const bool rows = !set.Eof();
    set.Close();
    return rows;
}

// False (result 27) when the list has no dealer, rack or route at all.
bool CarriersExist(std::uint8_t& result)
{
    // One filled set is enough; the later ones are not opened once a row has been found.
    if (HasRows("ridsAgents") || HasRows("ridsRacks") || HasRows("ridsDelRts"))
        return true;
    GatherInformation("There are NO Dealers, Racks, Home Delivery Routes or Contractors.\r\n\r\nThis report is "
                      "CANCELLED.",
                      true);
    result = kGatherNothing;
    return false;
}

// The memos of one record part of the routes (part 1, 2, 11 or 12).
void SelectRecordPartMemos(const std::string& name, int part, const char* order, int from, int to)
{
    // The part number is written into the SQL text, which works because callers pass integer
    // constants; the dates go in as parameters. Both end dates are included.
    SelectBetween(name,
                  {"Select * ", kMemoFrom,
                   "Where (MEMO_TYPE = 1 ) AND (RECORD_PART = " + std::to_string(part) +
                       ") AND (DELIVERY_TYPE_ID = 2) AND (MEMO_DATE >= :FROM_DATE) AND (MEMO_DATE <= :TO_DATE) ",
                   order},
                  from, to);
}

// The carriers' issue statistics, every issue in date order.
void SelectCarrierStats(const char* rackFrom, const std::function<void()>& betweenRacksAndDealers)
{
    // The callers name the same rack table and differ only in trailing blanks, which SQL ignores.
    SetSelectText("ibq_RFile5", {"Select * ", rackFrom, "Order by TBL_RACK_STATS.CLOSE_ISSUE_DATE "});
    // An empty function tests false, so a caller with nothing to do at this point passes nullptr.
    if (betweenRacksAndDealers)
        betweenRacksAndDealers();
    SetSelectText("ibq_RFile6", {"Select * ", "From TBL_AGENT_STATS  ", "Order by TBL_AGENT_STATS.CLOSE_ISSUE_DATE "});
    SetSelectText("ibq_RFile7", {"Select * ", "From TBL_DELIVERY_ROUTE_STATS ",
                                 "Order by TBL_DELIVERY_ROUTE_STATS.CLOSE_ISSUE_DATE "});
}

void GiveDataSet(const char* name, const char* sql)
{
    TVxFBDataSet& set = GatherList().DataSet(name);
    // The set is closed before its select changes and stays closed, so the new text takes effect
    // at the next opening.
    set.Close();
    set.SelectSQL = sql;
}

}  // namespace

void GatherNewspaperRouteLists(std::uint8_t& result)
{
    // On failure result is already 27 and the user has been told, so no query is touched.
    if (!CarriersExist(result))
        return;
    // Payments are wanted only if answer 2 is yes; otherwise ibq_RFile1 keeps whatever text it
    // had. They have their own date range, answers 6 and 7, while the memos use 4 and 5. Codes 2
    // to 30 are taken.
    if (AnswerYes(2))
        SelectBetween("ibq_RFile1",
                      {"Select * ", "From TBL_PAYMENT JOIN TBL_ADDRESS ON TBL_PAYMENT.ADDRESS_ID = TBL_ADDRESS.ADDRESS_ID",
                       "Where (TBL_PAYMENT.TRANSACTION_DATE >= :FROM_DATE) AND (TBL_PAYMENT.TRANSACTION_DATE <= "
                       ":TO_DATE) AND (TBL_PAYMENT.PAYMENT_CODE_ID > 1) and (TBL_PAYMENT.PAYMENT_CODE_ID < 31) ",
                       "Order by TBL_ADDRESS.NP_CARRIER_ID, TBL_PAYMENT.ADDRESS_ID, TBL_PAYMENT.PAYMENT_ID "},
                      6, 7);
    // A memo counts if its route is still the subscriber's present carrier, so one written for a
    // former carrier drops out, unless the address has MANAGER as its country. A yes to answer 10
    // keeps the carrier change memos in.
    SelectBetween("ibq_RFile2",
                  {"Select * ", kMemoFrom,
                   std::string("Where (TBL_MEMO.MEMO_TYPE = 1) AND (TBL_MEMO.RECORD_PART = 0) AND (TBL_MEMO.MEMO_DATE "
                               ">= :FROM_DATE) AND (TBL_MEMO.MEMO_DATE <= :TO_DATE) ") +
                       (AnswerYes(10) ? "" : kLeaveCarrierChanges) +
                       "AND ((TBL_ADDRESS.NP_CARRIER_ID = TBL_MEMO.DELIVERY_ROUTE) OR (TBL_ADDRESS.COUNTRY = "
                       "'MANAGER')) ",
                   "Order by TBL_ADDRESS.NP_CARRIER_ID, TBL_MEMO.ADDRESS_ID, TBL_MEMO.MEMO_ID "},
                  4, 5);
    // Parts 1 and 2 go to separate queries, 3 and 8, over the same dates as the memos above.
    SelectRecordPartMemos("ibq_RFile3", 1, "Order by DELIVERY_ROUTE, RECORD_PART, TBL_ADDRESS.ADDRESS_ID ", 4, 5);
    SelectRecordPartMemos("ibq_RFile8", 2, "Order by TBL_MEMO.DELIVERY_ROUTE, RECORD_PART, TBL_ADDRESS.ADDRESS_ID ",
                          4, 5);
    SetSelectText("ibq_RFile4", {"Select * ", "From TBL_ADDRESS ",
                                 "Where (STOP_FLAG = 'T') and (NP_STATUS_ID = 1) and (NP_DELIVERED_BY_ID = 2) and "
                                 "(NP_CARRIER_ID IS NOT NULL) ",
                                 "Order by NP_CARRIER_ID, ADDRESS_ID "});
    // Vacation packs go to the carriers, or all of them wait at the office.
    const bool heldAtOffice = GetConfigBool("List.Newspaper.VacationPackHeldAtOffice");
    // The condition shared by both pack queries. Its trailing blank is needed because more
    // conditions are appended directly to it.
    const std::string packs = "Where (STOP_FLAG = 'T') and (EXTEND = 'F') and (EXTEND_TYPE_ID = 1) and (NP_STATUS_ID = 1) ";
    const std::string byCarrier = "and (NP_DELIVERED_BY_ID = 2) and (NP_CARRIER_ID IS NOT NULL) ";
    // When packs are held, the extra ADDRESS_ID = 0 condition is there to empty the carriers'
    // query, and ibq_RFile16 below drops its delivery condition to take every pack. Otherwise the
    // two divide the packs by NP_DELIVERED_BY_ID: 2 goes here, other values go to the office.
    SetSelectText("ibq_RFile9", {"Select * ", "From TBL_ADDRESS ",
                                 packs + byCarrier + (heldAtOffice ? "and (ADDRESS_ID = 0)" : ""),
                                 "Order by NP_CARRIER_ID, ADDRESS_ID "});
    TVxFBQuery& office = SetSelectText(
        "ibq_RFile16", {"Select * ", "From TBL_ADDRESS ", packs + (heldAtOffice ? "" : "and (NP_DELIVERED_BY_ID <> 2) "),
                        "Order by NP_CARRIER_ID, ADDRESS_ID "});
    // Unlike the other selects set in this function, this one is run at once.
    office.ExecQuery();
    SelectCarrierStats("From TBL_RACK_STATS   ", nullptr);
}

void GatherShopperRouteLists(std::uint8_t& result)
{
    if (!CarriersExist(result))
        return;
    // Follows the newspaper version with the SHOPPER columns and answers 3 and 4 as the dates.
    // There is no question about carrier change memos here, so they are always left out.
    SelectBetween("ibq_RFile2",
                  {"Select * ", kMemoFrom,
                   std::string("Where (TBL_MEMO.MEMO_TYPE = 1) AND (TBL_MEMO.RECORD_PART = 0) AND (TBL_MEMO.MEMO_DATE "
                               ">= :FROM_DATE) AND (TBL_MEMO.MEMO_DATE <= :TO_DATE) ") +
                       kLeaveCarrierChanges +
                       "AND ((TBL_ADDRESS.SHOPPER_CARRIER_ID = TBL_MEMO.DELIVERY_ROUTE) OR (TBL_ADDRESS.COUNTRY = "
                       "'MANAGER')) ",
                   "Order by TBL_ADDRESS.SHOPPER_CARRIER_ID, TBL_MEMO.ADDRESS_ID, TBL_MEMO.MEMO_ID "},
                  3, 4);
    const char* order = "Order by DELIVERY_ROUTE, RECORD_PART, TBL_ADDRESS.ADDRESS_ID ";
    // The shopper's record parts are 11 and 12 where the newspaper has 1 and 2, but they fill the
    // same queries, 3 and 8.
    SelectRecordPartMemos("ibq_RFile3", 11, order, 3, 4);
    SelectRecordPartMemos("ibq_RFile8", 12, order, 3, 4);
    SetSelectText("ibq_RFile4", {"Select * ", "From TBL_ADDRESS ",
                                 "Where (STOP_FLAG = 'T') and (SHOPPER_STATUS_ID = 1) and (SHOPPER_DELIVERED_BY_ID = 2) "
                                 "and (SHOPPER_CARRIER_ID IS NOT NULL) ",
                                 "Order by SHOPPER_CARRIER_ID, ADDRESS_ID "});
    // The flag is set after the rack select and before the dealer and route selects.
    SelectCarrierStats("From TBL_RACK_STATS  ", [] {
        // The report engine reads whether routes without draw have statistics.
        SetAnswerFlag(14, GetConfigBool("List.Shopper.CreateStatsForZeroDraw"));
    });
}

void GatherContractorBills(std::uint8_t& result)
{
    // The bill's own row (contractor 0 or none) gives the billed period.
    TVxFBQuery& bill = SetSelectText("ibq_RFile1", {"Select * ", "From TBL_CONTRACTOR_STATS ",
                                                    "Where CLOSE_DATE = :CLOSE_DATE AND ((CONTRACTOR_ID = 0) or "
                                                    "(CONTRACTOR_ID is null))",
                                                    "Order by CLOSE_DATE "});
    // The close date must match exactly; a date on which no bill was closed ends in the message
    // below.
    BindDate(bill, "CLOSE_DATE", AnswerDate(0));
    bill.ExecQuery();
    if (bill.Eof()) {
        bill.Close();
        GatherInformation("No data for date range requested. \r\n\r\nContractor Bill report CANCELED");
        result = kGatherNothing;
        return;
    }
    // Both values are taken before the query is closed, because ibq_RFile1 is given a different
    // select right afterwards. From here on bill must not be used to read the period row.
    const TVxFBValue periodStart = bill.FieldByName("UNKNOWN_DATE").Value();
    const TVxFBValue closeDate = bill.FieldByName("CLOSE_DATE").Value();
    bill.Close();

    // The bill lines proper: contractors up to 994 with codes 1 to 30 and an amount other than
    // zero. Contractor 0, which supplied the period above, is excluded.
    TVxFBQuery& lines = SetSelectText(
        "ibq_RFile1",
        {"Select * ",
         "From TBL_CONTRACTOR_STATS join TBL_CONTRACTOR on TBL_CONTRACTOR_STATS.CONTRACTOR_ID = "
         "TBL_CONTRACTOR.CONTRACTOR_ID ",
         "Where (CLOSE_DATE = :CLOSE_DATE)  AND (TBL_CONTRACTOR.CONTRACTOR_ID <> 0)  AND (DESCRIPTION_CODE > 0) AND "
         "(DESCRIPTION_CODE < 31) AND (AMOUNT <> 0)  AND (TBL_CONTRACTOR.CONTRACTOR_ID < 995) ",
         "Order by TBL_CONTRACTOR.CONTRACTOR_ID, DESCRIPTION_CODE "});
    lines.ParamByName("CLOSE_DATE").SetValue(closeDate);
    // The period is open at its start and closed at its end, so an issue on the boundary is billed
    // once. With a start of June 1 and a close of June 30, issues of June 2 through June 30 are
    // selected.
    TVxFBQuery& routes = SetSelectText(
        "ibq_RFile2",
        {"Select * ",
         "From TBL_DELIVERY_ROUTE_STATS join TBL_CONTRACTOR on "
         "\"TBL_DELIVERY_ROUTE_STATS\".\"CONTRACTOR_ID\" = \"TBL_CONTRACTOR\".\"CONTRACTOR_ID\" ",
         "Where (CLOSE_ISSUE_DATE <= :CLOSE_DATE) AND (CLOSE_ISSUE_DATE > :PERIOD_START) AND "
         "(TBL_CONTRACTOR.CONTRACTOR_ID > 0 ) AND (TBL_CONTRACTOR.CONTRACTOR_ID < 995) ",
         "Order by TBL_CONTRACTOR.CONTRACTOR_ID, CLOSE_ISSUE_DATE  "});
    routes.ParamByName("CLOSE_DATE").SetValue(closeDate);
    routes.ParamByName("PERIOD_START").SetValue(periodStart);
    // These sets get whole tables with no condition, so the billed period does not limit them.
    GiveDataSet("ridsContractor", "Select * From TBL_CONTRACTOR ");
    GiveDataSet("ridsContractorStats", "Select * From TBL_CONTRACTOR_STATS ");
    GiveDataSet("ridsDelRtStats", "Select * From TBL_DELIVERY_ROUTE_STATS ");
    // The check is made on the bill lines; a period with route statistics but no lines does not
    // count as having records.
    if (!Stopped(result))
        OpenAndCheckRecords(result, lines);
}

void GatherContractorTips(std::uint8_t& result)
{
    GatherRun.RecordSource = 28;
    // The joins are inner ones, so a tip is left out when its address has no matching route or the
    // route no matching contractor. The cn_ aliases give the contractor's name fields names of
    // their own beside the columns of the other joined tables.
    SelectBetween(
        "ibq_RFile1",
        {"Select TBL_ADDRESS.* , TBL_PAYMENT.* , TBL_DELIVERY_ROUTE.* , TBL_DELIVERY_ROUTE.* , TBL_CONTRACTOR.* ,",
         "TBL_CONTRACTOR.NAME_TYPE_ID as cn_ntid, TBL_CONTRACTOR.NAME_LAST as cn_ln, TBL_CONTRACTOR.NAME_FIRST as cn_fn,",
         "TBL_CONTRACTOR.NAME_PREFIX as cn_np, TBL_CONTRACTOR.NAME_SUFFIX as cn_ns, TBL_CONTRACTOR.NAME_COMPANY as cn_nc",
         "From (((TBL_PAYMENT join TBL_ADDRESS on TBL_PAYMENT.ADDRESS_ID = TBL_ADDRESS.ADDRESS_ID) join ",
         "       TBL_DELIVERY_ROUTE on TBL_ADDRESS.NP_CARRIER_ID = TBL_DELIVERY_ROUTE.DELIVERY_ROUTE_ID) join ",
         "       TBL_CONTRACTOR on TBL_DELIVERY_ROUTE.CONTRACTOR_ID = TBL_CONTRACTOR.CONTRACTOR_ID) ",
         "Where (TRANSACTION_DATE >= :FROM_DATE) AND (TRANSACTION_DATE <= :TO_DATE) AND (PAYMENT_CODE_ID > 0) AND "
         "(PAYMENT_CODE_ID < 31) AND (TIP <> 0) ",
         "Order by TBL_CONTRACTOR.CONTRACTOR_ID, TBL_DELIVERY_ROUTE.DELIVERY_ROUTE_ID, TBL_ADDRESS.ADDRESS_ID "},
        0, 1);
    GiveDataSet("ridsAddress", "Select * From TBL_ADDRESS ");
    GiveDataSet("ridsDelRts", "Select * From TBL_DELIVERY_ROUTE ");
    GiveDataSet("ridsPayments", "Select * From TBL_PAYMENT ");
    GiveDataSet("ridsContractor", "Select * From TBL_CONTRACTOR ");
    // SelectBetween returns nothing, so the query is fetched again by its name.
    if (!Stopped(result))
        OpenAndCheckRecords(result, GatherList().Query("ibq_RFile1"));
}

void GatherLastPayments(std::uint8_t& result)
{
    GatherRun.RecordSource = 45;
    // Newest payment first within each address, so the first row met for an address is its last
    // payment. Codes 2 to 30 count, and rows marked deleted do not.
    SetSelectText("ibq_RFile2", {"Select *", "From TBL_PAYMENT ",
                                 "Where (PAYMENT_CODE_ID > 1) and (PAYMENT_CODE_ID < 31) and (DELETED <> 'T')",
                                 "Order by ADDRESS_ID, TRANSACTION_DATE DESC"});
    // Sorted by ADDRESS_ID like the payments, which lets the two be read in step. They are not
    // joined, so a subscriber who has no payment still appears.
    TVxFBQuery& subscribers = SetSelectText("ibq_RFile1", {"Select *", "From TBL_ADDRESS ",
                                                           "Where (TBL_ADDRESS.NP_STATUS_ID = 1) and "
                                                           "(TBL_ADDRESS.NP_PAY_TYPE_ID = 1) ",
                                                           "Order by ADDRESS_ID "});
    GiveDataSet("ridsAddress", "Select * From TBL_ADDRESS ");
    GiveDataSet("ridsPayments", "Select * From TBL_PAYMENT ");
    if (!Stopped(result))
        OpenAndCheckRecords(result, subscribers);
}
