/*
 * Puts a report's records in order and opens them in ibq_RFile1. The Gather functions build the
 * select text from GatherRun and Selection, have RunFamily write a sort key for the walked rows,
 * and then set the statement that reads the records by that key. Work families write their keys to
 * TBL_SORT, carrier families to REPORT_SORT of their own table. BuildSelectionLines has to run
 * before anything reads Selection.Lines, and GatherRun.SortRowCounter runs on from one family to
 * the next. A result of kGatherCancelled or kGatherNothing makes the later steps stand aside.
 */
#include "reports/gather/families/RecordGatherers.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/values/ReportText.h"
#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/keys/SqlSortKeys.h"
#include "reports/gather/select/SelectionSql.h"
#include "session/list/TPdmList.h"

#include <algorithm>

namespace {

// The carriers' walks run in a free query of their own, beside ibq_RFile1.
constexpr const char* kCarrierWalk = "ibq_RFile3";

// One family: where its walk runs and what each key row holds.
struct TFamily {
    const char* Progress;
    // A digit as a character: the SQL way pastes it into the statement as a number, the row way
    // subtracts '0', so '4' is stored as 4 by both.
    char RecordType;
    const char* Walk;  // the statement holder walked
    // TBL_SORT columns and the walked columns they take; empty for the
    // carrier families, which write REPORT_SORT of the walked table.
    std::vector<std::pair<const char*, const char*>> Ids;
    // Both go unquoted into the text of the update that RunFamily prepares, so they must be plain
    // SQL names.
    const char* Table = "";    // carrier families: the keyed table
    const char* KeyColumn = "";
};

const TFamily kAuxAddress {"AuxAddress Key ", '1', "ibq_RFile1", {{"AGENT_REC_ID", "ADDRESS_ID"}}};
const TFamily kAuxBillAddress {"AuxBillAddress Key ", '4', "ibq_RFile1", {{"AGENT_REC_ID", "ADDRESS_ID"}}};
const TFamily kAuxPayment {"AuxPayment Key ", '2', "ibq_RFile1",
                           {{"PAYMENT_REC_ID", "PAYMENT_ID"}, {"AGENT_REC_ID", "ADDRESS_ID"}}};
const TFamily kAuxMemo {"AuxMemo Key ", '3', "ibq_RFile1", {{"MEMO_REC_ID", "MEMO_ID"}, {"AGENT_REC_ID", "ADDRESS_ID"}}};
// The empty column list is what marks a carrier family: RunFamily then updates the table named at
// the end instead of writing TBL_SORT rows.
const TFamily kRack {"Rack Key ", '1', kCarrierWalk, {}, "TBL_RACK", "RACK_ID"};
const TFamily kDealer {"Dealer Key ", '2', kCarrierWalk, {}, "TBL_AGENT", "AGENT_ID"};
const TFamily kContractor {"Concractor Key ", '3', kCarrierWalk, {}, "TBL_CONTRACTOR", "CONTRACTOR_ID"};
const TFamily kRoute {"Home Delivery Route Key ", '4', kCarrierWalk, {}, "TBL_DELIVERY_ROUTE", "DELIVERY_ROUTE_ID"};
const TFamily kRackPlus {"RackPlus Key ", '1', "ibq_RFile1",
                         {{"RACK_REC_ID", "RACK_ID"}, {"RACK_STATS_REC_ID", "RACK_STATS_ID"}}};
const TFamily kDealerPlus {"Dealer Plus Key ", '2', "ibq_RFile1",
                           {{"AGENT_REC_ID", "AGENT_ID"}, {"AGENT_STATS_REC_ID", "AGENT_STATS_ID"}}};
const TFamily kContractorPlus {"ContractorPlus Key ", '3', "ibq_RFile1",
                               {{"CONTRACTOR_REC_ID", "CONTRACTOR_ID"}, {"CONTRACTOR_STATS_REC_ID", "CONTRACTOR_STATS_ID"}}};
const TFamily kRoutePlus {"DeliveryRoutePlus Key ", '4', "ibq_RFile1",
                          {{"DELIVERY_ROUTE_REC_ID", "DELIVERY_ROUTE_ID"},
                           {"DELIVERY_ROUTE_STATS_REC_ID", "DELIVERY_ROUTE_STATS_ID"}}};

// Tested before each step that would write keys or open records, so that the first stop lasts to
// the end of the run.
bool Stopped(std::uint8_t result) { return result == kGatherCancelled || result == kGatherNothing; }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The walk's parameter values, given to a statement over the same rows.
void CopyParams(TVxFBQuery& walk, TVxFBQuery& statement)
{
    // Goes by name and not by position. A parameter the walk doesn't have, such as SORT_ID_BASE,
    // is passed over and must be set by the caller.
    for (int i = 0; i < statement.ParamCount(); ++i)
        if (TVxFBParam* source = walk.FindParam(statement.Params(i).Name()))
            statement.Params(i).SetValue(source->Value());
}

// The rows the query will give, counted by the server with the same values.
std::int64_t CountRows(TVxFBQuery& query)
{
    // Runs in a query of its own, so the walk is neither opened nor moved by the count.
    TPdmList& list = GatherList();
    TVxFBQuery count(list.dbcList, list.ibtList);
    count.SetSQL("select count(*) " + StatementBody(query));
    CopyParams(query, count);
    count.ExecQuery();
    const std::int64_t rows = count.Fields(0).Value().AsInt64();
    count.Close();
    return rows;
}

// The FROM line of a query's select text (which carrier table Cf2 reads).
std::string FromLineOf(const TVxFBQuery& query)
{
    // Counts on the select head being the first line and the FROM the second, as Prepare and
    // GatherAuxRecords write them: "Select *", "From TBL_RACK ", "Where ..." gives "From TBL_RACK
    // ". A text of one line is returned whole.
    const std::string& sql = query.SQL();
    const std::size_t first = sql.find('\n');
    return first == std::string::npos ? sql : sql.substr(first + 1, sql.find('\n', first + 1) - first - 1);
}

// A work family's key rows written by one statement over the walk's rows,
// numbered on from the run's counter; false when its key is made row by
// row.
bool WriteKeyRowsInDatabase(const TFamily& family, const TSortCodes& codes, TVxFBQuery& rows)
{
    rows.Prepare();
    // An empty expression means that SQL can't make this key. Both returns of false come before
    // the insert, so the row by row way starts without rows already written for the family.
    const TSqlSortKey key = SqlSortKey(codes, family.RecordType, FromLineOf(rows), rows);
    if (key.Expression.empty())
        return false;
    // The rows are written and numbered in key order (rows of one key in
    // the walk's order), so that each one lands at the right edge of both
    // the key index and the primary key: in any other order they land all
    // over indexes larger than the page cache, and nearly every row costs
    // a page write, as does collecting them once deleted.
    std::string columns = "SORT_ID, RECORD_TYPE", walked = "row_number() over () as W_WALK, " +
                                                         std::string(1, family.RecordType) + " as W_RECORD_TYPE",
                values = "cast(:SORT_ID_BASE as integer) + row_number() over (order by W_SORT_KEY, W_WALK), "
                         "W_RECORD_TYPE";
    // The three lists grow together, one entry for each column, since the insert pairs them by
    // position.
    for (const auto& [column, source] : family.Ids) {
        const std::string walkColumn = WalkColumn(rows, source);
        if (walkColumn.empty())
            return false;
        columns += std::string(", ") + column;
        walked += ", " + walkColumn + " as W_" + column;
        values += std::string(", W_") + column;
    }
    TPdmList& list = GatherList();
    TVxFBQuery insert(list.dbcList, list.ibtList);
    // The inner select numbers the walked rows and makes the key; the outer one numbers them again
    // by key and walk order. With the counter at 100, three rows keyed C, A, B get the numbers
    // 103, 101 and 102.
    insert.SetSQL("insert into TBL_SORT (" + columns + ", SORT_KEY) select " + values + ", W_SORT_KEY from (select " +
                  walked + ", " + key.Expression + " as W_SORT_KEY\n" + StatementBody(rows) +
                  ") order by W_SORT_KEY, W_WALK");
    // The insert repeats the walk's conditions and so needs the same values; the base number is
    // its own parameter and is set apart.
    CopyParams(rows, insert);
    insert.ParamByName("SORT_ID_BASE").SetAsInteger(GatherRun.SortRowCounter);
    insert.ExecQuery();
    // Moves the counter past the rows just written, so the next family's SORT_IDs can't meet
    // these.
    GatherRun.SortRowCounter += static_cast<int>(insert.RowsAffected());
    AddGatherProgress(family.Progress + std::to_string(GatherRun.SortRowCounter));
    return true;
}

// Work families try the single statement first and walk the rows only when it can't be used.
// Carrier families always walk, with one update for each row. The caller must have put the select
// text into the family's walk query.
void RunFamily(const TFamily& family, const TSortCodes& codes, std::uint8_t& result)
{
    TPdmList& list = GatherList();
    TVxFBQuery& rows = list.Query(family.Walk);
    const bool work = !family.Ids.empty();
    if (work && WriteKeyRowsInDatabase(family, codes, rows))
        return;
    std::unique_ptr<TSortKeyWriter> writer;
    TVxFBQuery update(list.dbcList, list.ibtList);
    if (work) {
        writer = std::make_unique<TSortKeyWriter>();
        // The walk announces its number of rows first, since here the progress advances row by
        // row.
        RaiseProgressMax(CountRows(rows));
    } else {
        update.SetSQL(std::string("update ") + family.Table + " set REPORT_SORT = :REPORT_SORT where " +
                      family.KeyColumn + " = :ID");
        // Prepared once and run again for each row with a new key and id.
        update.Prepare();
    }
    const std::string from = FromLineOf(rows);
    for (rows.ExecQuery(); !rows.Eof(); rows.Next()) {
        // Raised before use, so after a reset the first row is number 1.
        const int counter = ++GatherRun.SortRowCounter;
        if (counter % 25 == 0)
            AddGatherProgress(family.Progress + std::to_string(counter));
        const std::string key = BuildSortKey(rows, codes, family.RecordType, from);
        if (work) {
            // The counter becomes the row's number in TBL_SORT, and the ids are copied from the
            // walked row so that the final statement can find its records.
            TSortKeyWriter::TRow row {counter, family.RecordType - '0', key, {}};
            for (const auto& [column, source] : family.Ids)
                row.Ids.emplace_back(column, rows.FieldByName(source).Value());
            writer->Write(row);
        } else {
            update.ParamByName("REPORT_SORT").SetAsString(FitReportSort(key));
            update.ParamByName("ID").SetValue(rows.FieldByName(family.KeyColumn).Value());
            update.ExecQuery();
        }
        // A stop inside the walk is turned into kGatherNothing, whatever code the check left, and
        // Stopped holds for it in the callers.
        if (!CheckGatherCancel(result)) {
            result = kGatherNothing;
            break;
        }
    }
    // Also reached after a stop, so the writer is flushed in either case before the walk is
    // closed.
    if (writer)
        writer->Flush();
    rows.Close();
}

std::string CodeNameOf(TSymbolCode code)
{
    ReportSymbolInfo info;
    GetReportSymbolByCode(code, 0, info, false);
    return info.Name;
}

// Sort fields a home delivery route cannot be keyed by.
bool InvalidRouteCodes(const TSortCodes& codes, std::initializer_list<const char*> invalid, bool message)
{
    // The names listed are those refused, compared exactly; a code not among them passes. The
    // search goes on after a hit, so with message set each refused code brings up its own message.
    bool found = false;
    for (TSymbolCode code : codes) {
        if (code == 0)
            continue;
        const std::string name = CodeNameOf(code);
        if (std::none_of(invalid.begin(), invalid.end(), [&](const char* bad) { return name == bad; }))
            continue;
        found = true;
        if (message)
            GatherInformation("This is an invalid sort code for Home Delivery Routes.\r\n\r\nCf codes Cf2, Cf3, Cf7, "
                              "Cf14, Cf18 are the only valid ones for Home Delivery Route.\r\n\r\nThis report is "
                              "CANCELLED.");
    }
    return found;
}

// The kinds that selection items on a table-select code name (" 1" .. " 4").
std::vector<int> NamedKinds(std::initializer_list<const char*> codes)
{
    std::vector<int> kinds;
    // Both sides are compared in upper case. A line such as "Cf16 = 2" adds 2; a kind named again
    // is not added twice, and the kinds stay in the order in which they were found.
    for (const std::string& line : Selection.Lines) {
        const std::string upper = Upper(line);
        if (std::none_of(codes.begin(), codes.end(), [&](const char* code) { return Contains(upper, Upper(code)); }))
            continue;
        for (int kind = 1; kind <= 4; ++kind)
            if (Contains(line, " " + std::to_string(kind)) && std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                kinds.push_back(kind);
    }
    return kinds;
}

// Puts the select text into the holder and prepares it; a selection that can
// select nothing ends the run with 27.
void Prepare(TVxFBQuery& query, const std::string& from, bool withSelection, const std::string& table,
             std::uint8_t& result, const std::string& condition = "")
{
    // The order of the lines matters: FromLineOf looks for the FROM in the second one. The
    // selection lines are those of the last BuildSelectionLines call.
    TVxLines text {GatherRun.SelectHead, from};
    if (withSelection)
        text.insert(text.end(), Selection.Lines.begin(), Selection.Lines.end());
    text.push_back(GatherRun.OrderText);
    if (!PrepareSelectSql(query, text, table, condition))
        result = kGatherNothing;
}

void PrepareAndOpen(std::uint8_t& result)
{
    // After a stop the result is left as it is, so the caller sees the code that ended the run.
    if (!Stopped(result))
        OpenAndCheckRecords(result, GatherList().Query("ibq_RFile1"));
}

}  // namespace

// These functions share one signature because the type tables below hold them as pointers and call
// them without knowing the family.
void BuildAuxAddressKeys(const TSortCodes& codes, std::uint8_t& result) { RunFamily(kAuxAddress, codes, result); }
void BuildAuxBillAddressKeys(const TSortCodes& codes, std::uint8_t& result) { RunFamily(kAuxBillAddress, codes, result); }
void BuildAuxPaymentKeys(const TSortCodes& codes, std::uint8_t& result) { RunFamily(kAuxPayment, codes, result); }
void BuildAuxMemoKeys(const TSortCodes& codes, std::uint8_t& result) { RunFamily(kAuxMemo, codes, result); }
void BuildRackKeys(const TSortCodes& codes, std::uint8_t& result) { RunFamily(kRack, codes, result); }
void BuildDealerKeys(const TSortCodes& codes, std::uint8_t& result) { RunFamily(kDealer, codes, result); }
void BuildContractorKeys(const TSortCodes& codes, std::uint8_t& result) { RunFamily(kContractor, codes, result); }
void BuildRackPlusKeys(const TSortCodes& codes, std::uint8_t& result) { RunFamily(kRackPlus, codes, result); }
void BuildDealerPlusKeys(const TSortCodes& codes, std::uint8_t& result) { RunFamily(kDealerPlus, codes, result); }
void BuildContractorPlusKeys(const TSortCodes& codes, std::uint8_t& result) { RunFamily(kContractorPlus, codes, result); }

void BuildDeliveryRouteKeys(const TSortCodes& codes, std::uint8_t& result)
{
    // Overwrites whatever result came in, so a caller has to test for a stop before calling and
    // not rely on it afterwards.
    result = kGatherContinue;
    if (InvalidRouteCodes(codes, {"Cf1", "Cf4", "Cf5", "Cf6", "Cf8", "Cf9", "Cf10", "Cf11", "Cf12", "Cf13", "Cf15",
                                  "Cf16", "Cf17", "Cf19"}, true))
        result = kGatherNothing;
    if (!Stopped(result))
        RunFamily(kRoute, codes, result);
}

void BuildDeliveryRoutePlusKeys(const TSortCodes& codes, std::uint8_t& result)
{
    result = kGatherContinue;
    // Compared with the plain route list, Cf1, Cf4, Cf16 and Cf17 are let through here. A refused
    // code ends the run without a message.
    if (InvalidRouteCodes(codes, {"Cf5", "Cf6", "Cf8", "Cf9", "Cf10", "Cf11", "Cf12", "Cf13", "Cf15", "Cf19"}, false))
        result = kGatherNothing;
    if (!Stopped(result))
        RunFamily(kRoutePlus, codes, result);
}

// ---- subscribers ----

namespace {

// A cutoff of 0 becomes the first day of year 1, so a "<=" test against it turns away every later
// date. The quotes are part of the text, ready for the statement.
std::string CutoffText(TDateTime date)
{
    return "'" + PadDateText(date == 0 ? std::string("01/01/0001") : DateToStrUS(date)) + "'";
}

// The fixed selection of the renewal report 0B (dates of close of issue).
TVxLines RenewalSelection()
{
    // Notices of type 2 are judged by their initial start date and only for pay type 1; the others
    // by their renewal date, with a cutoff for each pay type. The flag conditions at the top hold
    // for both, which is why the alternatives stand in one bracket.
    TVxLines lines {"Where (( STOP_FLAG <> 'T' ) or ",
                    "       ( STOP_FLAG = 'T' ) and (EXTEND <> 'T') ",
                    "      )  AND                                    ",
                    "      ( AUTOPAY <> 'T' ) AND ",
                    "      (((NOTICE_TYPE_ID = 2) and ",
                    "        (INITIAL_START_DATE IS NOT null) and ",
                    "        (INITIAL_START_DATE <= " + CutoffText(GatherRun.InitialStartCutoff) + ") and ",
                    "        (NP_STATUS_ID = 1) and",
                    "        (NP_PAY_TYPE_ID = 1) ",
                    "       )         "};
    // Paired with RenewalCutoffs by place: the third cutoff goes with pay type 4. Pay type 2 is
    // not in the list and so selects nothing.
    const int payTypes[] = {1, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        lines.push_back("               OR ");
        lines.push_back("       ((NOTICE_TYPE_ID <> 2) and ");
        lines.push_back("        (RENEWAL_DATE <= " + CutoffText(GatherRun.RenewalCutoffs[i]) + ") and ");
        lines.push_back("        (NP_STATUS_ID = 1) and ");
        lines.push_back("        (NP_PAY_TYPE_ID = " + std::to_string(payTypes[i]) + ") ");
        lines.push_back("       )         ");
    }
    lines.push_back("      ) ");
    return lines;
}

}  // namespace

void GatherAddresses(std::uint8_t& result, const TSortCodes& codes)
{
    // Builds a plain column order first, replaces it by a key where a sort field asks for one, and
    // only then prepares the statement, which takes the order text from GatherRun.
    TPdmList& list = GatherList();
    GatherRun.FromText = "From TBL_ADDRESS ";
    std::string order = "Order by ";
    bool anyField = false;
    for (TSymbolCode code : codes) {
        // Empty slots and codes with the top bit set, negative as 16 bit numbers, name no column
        // to order by.
        if (code == 0 || static_cast<std::int16_t>(code) < 0)
            continue;
        ReportSymbolInfo info;
        GetReportSymbolByCode(code, 0, info, true);
        // A symbol without a column goes in under its own name. That is how names such as Af53 get
        // into the order text, where the test further down finds them.
        std::string column = info.Column.empty() ? info.Name : info.Column;
        if (column == "RECORD_ID")
            column = "ADDRESS_ID";
        order += "\"TBL_ADDRESS\".\"" + column + "\", ";
        anyField = true;
    }
    // Without a sort field the records come in the table's order.
    GatherRun.OrderText = anyField ? order.substr(0, order.size() - 2) + " " : " ";
    const std::string& o = GatherRun.OrderText;
    // One of these names anywhere in the text is enough to order the whole report by a key, the
    // ordinary columns included. The reference o still reads GatherRun.OrderText, which is
    // replaced inside the block.
    if (Contains(o, "Af53") || Contains(o, "Af54") || Contains(o, "ADDR1") || Contains(o, "ADDR2") || Contains(o, "Af3")) {
        // The statement orders its rows by the key where SQL can make it;
        // otherwise every subscriber's REPORT_SORT is keyed first.
        const std::string key = SubscriberKeyOrder(codes);
        if (!key.empty()) {
            GatherRun.OrderText = "Order by " + key;
        } else {
            WriteAddressReportSort(codes, result);
            GatherRun.OrderText = "Order by REPORT_SORT";
        }
    }
    TVxFBQuery& records = list.Query("ibq_RFile1");
    if (!Stopped(result)) {
        if (CurrentAlphaReportID() != "0B") {
            // The argument call builds the selection lines before Prepare's body reads them.
            Prepare(records, GatherRun.FromText, BuildSelectionLines(), "TBL_ADDRESS", result);
        } else {
            TVxLines text {GatherRun.SelectHead, GatherRun.FromText};
            // Report 0B brings its own conditions and leaves the user's selection out; the text
            // goes straight into the query without PrepareSelectSql.
            const TVxLines condition = RenewalSelection();
            text.insert(text.end(), condition.begin(), condition.end());
            text.push_back(GatherRun.OrderText);
            std::string sql;
            for (const std::string& line : text)
                sql += line + "\n";
            records.Close();
            records.SetSQL(sql);
        }
    }
    // Empties the second query for report 1K, so that no statement of an earlier run is left in
    // it.
    if (CurrentAlphaReportID() == "1K")
        list.Query("ibq_RFile2").SetSQL("");
    PrepareAndOpen(result);
}

// ---- alternate and billing addresses, payments, memos ----

void GatherAuxRecords(std::uint8_t& result, const TSortCodes& codes)
{
    TPdmList& list = GatherList();
    TVxFBQuery& records = list.Query("ibq_RFile1");
    // Reset once for the whole run and not for each type: the types share TBL_SORT, and their rows
    // are numbered on from each other. The table is emptied for the same reason before the first
    // of them.
    GatherRun.SortRowCounter = 0;
    result = kGatherContinue;
    GatherRun.OrderText = " ";
    TSortKeyWriter::EmptySortTable();

    // One row for each record type, holding the two forms of its FROM and the function that writes
    // its keys.
    struct TAuxType {
        int Type;
        const char* From;           // with a selection: the FROM, the family's condition apart
        const char* Condition;
        const char* FromAlone;      // without a selection
        const char* Table;
        void (*Family)(const TSortCodes&, std::uint8_t&);
    };
    // The types are walked in this order, memos last, and that settles their SORT_ID ranges. The
    // records themselves come by SORT_KEY.
    static const TAuxType kTypes[] = {
        {1, "From TBL_ADDRESS ", "TBL_ADDRESS.ALT_RECORD = 'T'", "From TBL_ADDRESS Where TBL_ADDRESS.ALT_RECORD = 'T' ",
         "TBL_ADDRESS", BuildAuxAddressKeys},
        {4, "From TBL_ADDRESS ", "TBL_ADDRESS.BILL_CITY is not NULL",
         "From TBL_ADDRESS Where TBL_ADDRESS.BILL_CITY is not NULL ", "TBL_ADDRESS", BuildAuxBillAddressKeys},
        {2, "From TBL_PAYMENT JOIN TBL_ADDRESS ON TBL_PAYMENT.ADDRESS_ID = TBL_ADDRESS.ADDRESS_ID ", "",
         "From TBL_PAYMENT JOIN TBL_ADDRESS ON TBL_PAYMENT.ADDRESS_ID = TBL_ADDRESS.ADDRESS_ID", "TBL_PAYMENT",
         BuildAuxPaymentKeys},
        {3, "From TBL_MEMO JOIN TBL_ADDRESS ON TBL_MEMO.ADDRESS_ID = TBL_ADDRESS.ADDRESS_ID", "",
         "From TBL_MEMO JOIN TBL_ADDRESS ON TBL_MEMO.ADDRESS_ID = TBL_ADDRESS.ADDRESS_ID", "TBL_MEMO", BuildAuxMemoKeys},
    };
    const bool selection = BuildSelectionLines();
    std::vector<int> wanted = selection ? NamedKinds({"Axf4"}) : std::vector<int> {};
    // Has to be read before wanted is filled with all four types, because the final statement
    // depends on whether the user named any.
    const bool named = !wanted.empty();
    if (wanted.empty())
        wanted = {1, 2, 3, 4};
    for (const TAuxType& type : kTypes) {
        if (Stopped(result) || std::find(wanted.begin(), wanted.end(), type.Type) == wanted.end())
            continue;
        if (selection) {
            // The type's own condition is handed over apart from the FROM, so that
            // PrepareSelectSql can join it with the user's selection.
            Prepare(records, type.From, true, type.Table, result, type.Condition);
            const TVxLines& text = LastPreparedText;
            // The last line is the order, so these are the two lines before it. An opening bracket
            // followed at once by its closing one means that no condition was left for the memos,
            // and the run is cancelled before their keys are written.
            if (type.Type == 3 && text.size() >= 3 && TrimBlanks(text[text.size() - 3]) == "Where ((" &&
                TrimBlanks(text[text.size() - 2]) == "))")
                result = kGatherCancelled;
            if (Stopped(result))
                continue;
        } else {
            records.Close();
            // Gives the head, the FROM and the order a line each, the layout FromLineOf needs. The
            // type's condition is already part of the FROM text here.
            records.SetSQL(std::string(type.FromAlone).insert(0, GatherRun.SelectHead + "\n") + "\n" + GatherRun.OrderText);
        }
        type.Family(codes, result);
    }
    const bool payments = named && std::find(wanted.begin(), wanted.end(), 2) != wanted.end();
    const bool memos = named && std::find(wanted.begin(), wanted.end(), 3) != wanted.end();
    records.Close();
    // The final statement joins what the named types need: payments alone with their subscriber,
    // memos alone with theirs. With no selection, or only address types named, the key rows are
    // read by themselves. What remains, both named or a selection naming no type, takes the left
    // joins, which keep a key row even when one of its ids finds nothing.
    if (payments && !memos)
        records.SetSQL("Select * From (TBL_SORT join TBL_PAYMENT on TBL_SORT.PAYMENT_REC_ID = TBL_PAYMENT.PAYMENT_ID ) "
                       "join       TBL_ADDRESS on TBL_SORT.AGENT_REC_ID = TBL_ADDRESS.ADDRESS_ID Order by SORT_KEY");
    else if (memos && !payments)
        records.SetSQL("Select * From (TBL_SORT join TBL_ADDRESS on TBL_SORT.AGENT_REC_ID = TBL_ADDRESS.ADDRESS_ID) "
                       "join  TBL_MEMO on TBL_SORT.MEMO_REC_ID = TBL_MEMO.MEMO_ID Order by SORT_KEY");
    else if (!selection || (named && !payments && !memos))
        records.SetSQL("Select * From TBL_SORT Order by SORT_KEY");
    else
        // Payments and memos together: every key row with whichever of its
        // subscriber, payment and memo it names.
        records.SetSQL("Select * From TBL_SORT left join TBL_ADDRESS on TBL_SORT.AGENT_REC_ID = TBL_ADDRESS.ADDRESS_ID "
                       "left join TBL_PAYMENT on TBL_SORT.PAYMENT_REC_ID = TBL_PAYMENT.PAYMENT_ID "
                       "left join TBL_MEMO on TBL_SORT.MEMO_REC_ID = TBL_MEMO.MEMO_ID Order by SORT_KEY");
    PrepareAndOpen(result);
}

void GatherPaymentRecords(std::uint8_t& result, const TSortCodes& codes)
{
    // Clears and fills everything as for the other auxiliary records; the record source is set
    // afterwards, whatever the result.
    GatherAuxRecords(result, codes);
    GatherRun.RecordSource = 6;
}

// ---- carriers ----

namespace {

struct TCarrierKind {
    int Number;  // 1 rack, 2 dealer, 3 contractor, 4 home delivery route
    const char* Table;
    void (*Family)(const TSortCodes&, std::uint8_t&);
    void (*PlusFamily)(const TSortCodes&, std::uint8_t&);
    // An inner join: a carrier without statistics gives no row, and one with several gives a row
    // for each.
    const char* Join;
};

const TCarrierKind kRackKind {1, "TBL_RACK", BuildRackKeys, BuildRackPlusKeys,
                              "From TBL_RACK join TBL_RACK_STATS on TBL_RACK.RACK_ID = TBL_RACK_STATS.RACK_ID "};
const TCarrierKind kDealerKind {2, "TBL_AGENT", BuildDealerKeys, BuildDealerPlusKeys,
                                "From TBL_AGENT join TBL_AGENT_STATS on TBL_AGENT.AGENT_ID = TBL_AGENT_STATS.AGENT_ID "};
const TCarrierKind kContractorKind {3, "TBL_CONTRACTOR", BuildContractorKeys, BuildContractorPlusKeys,
                                    "From TBL_CONTRACTOR join TBL_CONTRACTOR_STATS on TBL_CONTRACTOR.CONTRACTOR_ID = "
                                    "TBL_CONTRACTOR_STATS.CONTRACTOR_ID "};
const TCarrierKind kRouteKind {4, "TBL_DELIVERY_ROUTE", BuildDeliveryRouteKeys, BuildDeliveryRoutePlusKeys,
                               "From TBL_DELIVERY_ROUTE join TBL_DELIVERY_ROUTE_STATS on "
                               "TBL_DELIVERY_ROUTE.DELIVERY_ROUTE_ID = TBL_DELIVERY_ROUTE_STATS.DELIVERY_ROUTE_ID "};

void SetCarrierFlags(int kind)
{
    // All four are assigned, so a later call takes back the flag of an earlier one and at most one
    // is set.
    GatherRun.RackKind = kind == 1;
    GatherRun.DealerKind = kind == 2;
    GatherRun.ContractorKind = kind == 3;
    GatherRun.RouteKind = kind == 4;
}

bool Wanted(const std::vector<int>& kinds, int kind)
{
    // An empty list means that the selection named no kind, and then all of them are wanted.
    return kinds.empty() || std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace

void GatherCarriers(std::uint8_t& result, const TSortCodes& codes)
{
    TPdmList& list = GatherList();
    GatherRun.SortRowCounter = 0;
    result = kGatherContinue;
    GatherRun.OrderText = " ";
    // This list works only with a selection. Without one it tells the user and ends before any key
    // is written.
    if (!BuildSelectionLines()) {
        GatherInformation("Coming here is an error. \r\n\r\nNothing coded here for the cdra sort");
        result = kGatherNothing;
        return;
    }
    // The last carrier kind an item names sets the flags.
    std::vector<int> kinds;
    for (const std::string& line : Selection.Lines) {
        if (!Contains(Upper(line), "CF16"))
            continue;
        // A line may name several kinds and each is collected, but the flags follow the last one
        // found.
        for (int kind = 1; kind <= 4; ++kind)
            if (Contains(line, " " + std::to_string(kind))) {
                kinds.push_back(kind);
                SetCarrierFlags(kind);
            }
    }
    TVxFBQuery& records = list.Query("ibq_RFile1");
    for (const TCarrierKind* kind : {&kRackKind, &kContractorKind, &kDealerKind, &kRouteKind}) {
        if (Stopped(result) || !Wanted(kinds, kind->Number))
            continue;
        const std::string from = std::string("From ") + kind->Table + " ";
        // The walk gets its own query and text, so ibq_RFile1 stays free for the statement that
        // reads the keyed table.
        Prepare(list.Query(kCarrierWalk), from, true, kind->Table, result);
        if (Stopped(result))
            break;
        // Writes REPORT_SORT in the carrier table itself, and so has to run before the records are
        // opened with that column as their order.
        kind->Family(codes, result);
        records.Close();
        TVxLines text {std::string("Select * ") + from};
        text.insert(text.end(), Selection.Lines.begin(), Selection.Lines.end());
        text.push_back("Order by REPORT_SORT");
        // Each pass puts a new text into ibq_RFile1, so the statement opened at the end is that of
        // the last kind handled.
        if (!PrepareSelectSql(records, text, kind->Table))
            result = kGatherNothing;
        // The selection's parameter on the table code gets the number of the kind being read, 2
        // for dealers for instance. A statement without that parameter is left alone.
        if (TVxFBParam* param = records.FindParam("CF16"))
            param->SetAsInteger(kind->Number);
    }
    PrepareAndOpen(result);
}

void GatherCarrierStats(std::uint8_t& result, const TSortCodes& codes)
{
    TPdmList& list = GatherList();
    TVxFBQuery& records = list.Query("ibq_RFile1");
    GatherRun.SortRowCounter = 0;
    result = kGatherContinue;
    GatherRun.OrderText = " ";
    TSortKeyWriter::EmptySortTable();
    const bool selection = BuildSelectionLines();
    // Kinds are looked for only in a selection; without one the list stays empty and Wanted lets
    // all four through.
    const std::vector<int> kinds = selection ? NamedKinds({"Cf16", "Csf4"}) : std::vector<int> {};
    // The order settles which kind gets the lower SORT_IDs, as the counter runs on through the
    // loop.
    const std::vector<const TCarrierKind*> order =
        selection ? std::vector<const TCarrierKind*> {&kRackKind, &kContractorKind, &kDealerKind, &kRouteKind}
                  : std::vector<const TCarrierKind*> {&kDealerKind, &kRackKind, &kContractorKind, &kRouteKind};
    for (const TCarrierKind* kind : order) {
        if (Stopped(result) || !Wanted(kinds, kind->Number))
            continue;
        // Here the walk and the final read share ibq_RFile1. That works because each kind's rows
        // are already in TBL_SORT when the next text replaces the walk.
        Prepare(records, kind->Join, selection, kind->Table, result);
        if (!Stopped(result))
            kind->PlusFamily(codes, result);
    }
    records.Close();
    // Reads the key rows of all kinds together, so carriers of different kinds mix by their sort
    // key.
    records.SetSQL("Select * From TBL_SORT Order by SORT_KEY");
    PrepareAndOpen(result);
}
