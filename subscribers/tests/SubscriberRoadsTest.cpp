// The roads check of the subscriber's read-modify-write: every place in the
// product sources that writes TBL_ADDRESS or TBL_PAYMENT must be one of the
// mechanism's own writes (where the subscriber is locked before it is read
// again and the write is guarded: TVxSubscriberRowWrite, TVxFBGuardedUpdate),
// or one of the exceptions below, each naming the one call it allows and
// its reason. A new writer that bypasses the mechanism fails here, named by
// file and line.
//
// A road is found by what it does, whatever way the line spells it:
//   - SQL that updates, inserts into, deletes from or merges into either
//     table, read after its pieces are joined (`+`, QString::arg, named
//     constants, Python f-strings and `%`), and in SQL files;
//   - either table handed to code that writes it: the first argument of a
//     call that inserts, updates, deletes or writes, or the write table of
//     a named data set or import definition;
//   - every making of the guarded writers (TVxFBGuardedUpdate,
//     TGroupedAddressUpdate), however made;
//   - an edit through one of the list's named data sets of either table.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vxtest::TAllowed;
using vxtest::TRoad;

namespace {

// The mechanism's own writes.
const TAllowed kMechanism[] = {
    {"subscribers/record/TVxSubscriberRowWrite.h", "TVxFBGuardedUpdate update_",
     "the subscriber's row, locked before it is read again, written over the values read"},
    {"subscribers/record/TVxSubscriberRowWrite.cpp", "update_(\"TBL_ADDRESS\"",
     "the subscriber's row, locked before it is read again, written over the values read"},
    {"subscribers/record/TVxSubscriberRowWrite.cpp", "insert into TBL_PAYMENT (",
     "FileRecord: a payment record filed with its subscriber locked"},
    {"subscribers/record/TVxSubscriberRowWrite.cpp", "delete from TBL_ADDRESS",
     "Delete: a subscriber deleted once locked"},
    {"subscribers/payments/TPdmAddPayment.cpp", "insert into TBL_PAYMENT (PAYMENT_ID",
     "a payment road's own payment row, stored with its subscriber locked"},
    {"subscribers/payments/TPdmAddPayment.cpp", "delete from TBL_PAYMENT where PAYMENT_ID",
     "RemovePayment: a payment its own transaction stored and has not committed"},
    {"subscribers/payments/TPdmPayments.cpp", "SetOptimisticEdits(\"TBL_PAYMENT\"",
     "payment history changes, written only over the payment as it was shown, with the subscriber locked"},
    {"subscribers/record/TPdmEditAddress.cpp", "{\"dataset\", kRowSelect, \"TBL_ADDRESS\"",
     "the subscriber screen's row"},
    {"subscribers/record/TPdmEditAddress.cpp", "SetOptimisticEdits(\"TBL_ADDRESS\", \"MTIME\")",
     "the subscriber screen's row, written only over the version it read (TVxFBGuardedUpdate)"},
    {"platform/fb/TVxFBDataSet.cpp", "TVxFBGuardedUpdate update(optimisticTable_",
     "an optimistic data set's write (SetOptimisticEdits), only over the row or version it read"},
    {"subscribers/income/VxIncomeConversions.cpp", "TVxFBGuardedUpdate update(\"TBL_PAYMENT\"",
     "the income correction's change of a conversion record, written only over the values it read: Payment History "
     "may have changed the record meanwhile"},
};

// Why the close's writes stand outside the mechanism.
constexpr const char* kCloseHoldsTheList =
    "the close of issue holds the list to itself (TListHold, with no other program connected) from its start to its "
    "commit: no other user writes a subscriber meanwhile";
// Shared by the entries that write subscribers back and by the one that recomputes a payment's
// term. The reason rests on two conditions: every subscriber is locked first, and a column is
// given back only where it still holds the close's value. A new undo statement fits this reason
// only if it keeps both.
constexpr const char* kUndoGivesBack =
    "Undo Close Issue, a support action, gives a subscriber's column, or a group of columns the close wrote as one "
    "act, back only where the row still holds what the close wrote; it locks every subscriber it may write through "
    "the guarded write's lock wait first, and one another user holds past the wait refuses the undo whole";
// Five entries of kAllowed use this reason. Two of them carry the same fragment, "merge into
// TBL_PAYMENT p using", because an entry allows one call and two calls begin that way. Folding
// them into one would leave the second call without an entry.
constexpr const char* kUndoTakesBack =
    "Undo Close Issue, a support action, takes back the undone closes' own payment records, each subscriber locked "
    "first through the guarded write's lock wait";
// Covers only statements that set REPORT_SORT and no other column. A report that writes anything
// else of a subscriber needs a reason of its own.
constexpr const char* kReportSort =
    "a report writes its sort keys into the scratch column REPORT_SORT alone, from which no road computes a "
    "subscriber's terms or money";
// Used by all three exception lists, for subscribers and payments, for rates given and for rates
// removed. It holds only while the import's data sets write to a list nobody else has open.
constexpr const char* kNewList = "the import fills the new list it makes before any program opens it";

// The exceptions, each naming the one call it allows.
const TAllowed kAllowed[] = {
    // The close's run, under its hold.
    {"closeissue/counts/IssueCounts.cpp", "set START_DATE = null where NP_STATUS_ID = 1", kCloseHoldsTheList},
    {"closeissue/counts/IssueCounts.cpp", "set START_DATE = null, STOP_DATE = null, EXTEND = 'F'", kCloseHoldsTheList},
    {"closeissue/run/CloseAddresses.cpp", "update TBL_ADDRESS set {?} where ADDRESS_ID = :id", kCloseHoldsTheList},
    {"closeissue/run/CloseAddresses.cpp", "update TBL_ADDRESS set STOP_FLAG = ", kCloseHoldsTheList},
    {"closeissue/run/CloseAddresses.cpp", "update TBL_ADDRESS set START_DATE = null, STOP_DATE = null, EXTEND = 'F'",
     kCloseHoldsTheList},
    {"closeissue/run/CloseAddresses.cpp", "set RENEWAL_DATE = :renewal_date", kCloseHoldsTheList},
    {"closeissue/run/CloseAutopay.cpp", "set AUTOPAY_PAYMENT_DATE = :payment_date", kCloseHoldsTheList},
    {"closeissue/run/CloseNoticeRows.cpp", "insert into TBL_PAYMENT (ADDRESS_ID", kCloseHoldsTheList},
    {"closeissue/run/TCloseIssueDriverSettings.cpp", "SetDataSetField(address, \"RENEWAL_DATE\"", kCloseHoldsTheList},
    // The renewal threshold records, and the expiration records of every expiring subscriber.
    {"closeissue/run/CloseRenewals.cpp", "insert into TBL_PAYMENT (ADDRESS_ID, DATE_FILED, TRANSACTION_DATE, "
     "PAYMENT_CODE_ID, DESCRIPTION, SET_DATE) values", kCloseHoldsTheList},
    {"closeissue/run/CloseRenewals.cpp", "insert into TBL_PAYMENT (ADDRESS_ID, DATE_FILED, TRANSACTION_DATE, "
     "PAYMENT_CODE_ID, DESCRIPTION, SET_DATE) select", kCloseHoldsTheList},
    {"closeissue/run/CloseRenewals.cpp", "update TBL_ADDRESS set NP_STATUS_ID = 2 where {?}", kCloseHoldsTheList},
    {"closeissue/run/CloseSamples.cpp", "set PREVIOUS_SMART_SAMPLE = 'F'", kCloseHoldsTheList},
    {"closeissue/run/CloseSamples.cpp", "set NP_STATUS_ID = 2, PREVIOUS_SMART_SAMPLE = 'T'", kCloseHoldsTheList},
    {"closeissue/run/CloseSamples.cpp", "set SMART_SAMPLE = 'F'", kCloseHoldsTheList},
    {"closeissue/run/CloseSamples.cpp", "TGroupedAddressUpdate sampled(", kCloseHoldsTheList},
    {"closeissue/run/CloseSamples.cpp", "TGroupedAddressUpdate statuses(", kCloseHoldsTheList},
    {"closeissue/sortinput/TPostalSortThreadAddresses.cpp", "TGroupedAddressUpdate samples(", kCloseHoldsTheList},
    {"closeissue/sortinput/TGroupedAddressUpdate.cpp", "update TBL_ADDRESS set {?} where ADDRESS_ID in ({?})",
     "writes the columns its caller names: each making of it is a road of its own"},
    {"closeissue/sortinput/THeldSubscriberValues.cpp", "merge into TBL_ADDRESS a using ({?}) v", kCloseHoldsTheList},
    // Undo Close Issue.
    {"closeissue/run/CloseUndoRules.cpp", "merge into TBL_ADDRESS a using {?} s", kUndoGivesBack},
    {"closeissue/run/CloseUndoRules.cpp", "merge into TBL_ADDRESS a using (select p.ADDRESS_ID", kUndoGivesBack},
    // The Autopay payments and the restart payments of the groups that came back.
    {"closeissue/run/CloseUndoRules.cpp", "merge into TBL_PAYMENT p using", kUndoTakesBack},
    {"closeissue/run/CloseUndoRules.cpp", "merge into TBL_PAYMENT p using", kUndoTakesBack},
    {"closeissue/run/CloseUndoRules.cpp", "PAYMENT_CODE_ID in (37, 39, 46, 50)", kUndoTakesBack},
    {"closeissue/run/CloseUndoRules.cpp", "delete from TBL_PAYMENT p where {?}", kUndoTakesBack},
    // The rate code change and special value records of the undone closes.
    {"closeissue/run/CloseUndoRules.cpp", "delete from TBL_PAYMENT p where exists", kUndoTakesBack},
    // A later payment's months bought again from the expiration given back.
    {"closeissue/run/TCloseIssueDriverUndo.cpp", "update TBL_PAYMENT set PAYMENT_TERM = :days", kUndoGivesBack},
    {"closeissue/run/TCloseIssueDriverUndo.cpp", "set INCOME_DATE = :month1",
     "Undo Close Issue, a support action, sets a payment's income month later than the month after the reset back "
     "to it"},
    // New lists.
    {"import/data/TPdmImport.cpp", "{\"idsAddress\", \"TBL_ADDRESS\"", kNewList},
    {"import/data/TPdmImport.cpp", "{\"idsPayments\", \"TBL_PAYMENT\"", kNewList},
    // Writes that compute nothing from a subscriber or payment read before.
    {"db/program.sql", "DELETE FROM TBL_PAYMENT WHERE TRANSACTION_DATE < :Prune",
     "Prune Records deletes payments older than the kept span; no road computes from them"},
    {"runtime/lib/listservice.py", "update tbl_address set {?} where address_id",
     "list servicing writes the service's address corrections while it holds the list to itself (TListHold), from "
     "its count of the other users to the update's commit"},
    {"listconfig/tables/TPdmRates.cpp", "set RATE_ID = iif(RATE_ID = :rate_id, :new_rate_id, RATE_ID)",
     "a rate's removal locks its subscribers as one set through the guarded write's lock wait "
     "(TVxSubscriberRowWrite::LockWhere) in the rates transaction, then moves them in one set-based update whose "
     "condition, the old rate in either rate column, is its guard, and commits them with the rate's deletion"},
    // Reports.
    {"reports/gather/homedelivery/HomeDeliveryKeys.cpp", "set REPORT_SORT = :REPORT_SORT", kReportSort},
    {"reports/gather/keys/SortKeys.cpp", "set REPORT_SORT = :REPORT_SORT", kReportSort},
    {"reports/gather/totals/TotalsCrossTabs.cpp", "set REPORT_SORT = NULL", kReportSort},
    {"reports/gather/renewals/RenewalNotices.cpp", "insert into TBL_PAYMENT (DATE_FILED",
     "a renewal notice's record, which moves no expiration"},
    // The list's named data sets.
    {"session/list/TPdmList.cpp", "{\"idsAddress\"", "a named data set of the list that nothing edits through"},
    {"session/list/TPdmList.cpp", "{\"ridsAddress\"",
     "the list's named data set of subscribers: reports read it, only the close edits through it"},
    {"session/list/TPdmList.cpp", "{\"utAAddress\"", "a named data set of the list that nothing edits through"},
    {"session/list/TPdmList.cpp", "{\"ridsPayments\"",
     "the list's named data set of payments: reports read it, the earned-income run opens it; nothing edits "
     "through it"},
    // The earned-income conversion.
    {"subscribers/income/VxIncomeConversions.cpp", "Insert(\"TBL_PAYMENT\"",
     "the earned-income conversion files its own new conversion records (codes 97 and 98); it changes no row "
     "another user may have open and moves no expiration"},
};

// MayGiveRate compares a road's What with this value to tell SQL roads from the rest, so every SQL
// road of these two tables must carry this constant and not a wording of its own.
constexpr const char* kWritesSql = "writes TBL_ADDRESS or TBL_PAYMENT";
// The default label of FindEdits. The rate removal scan passes kEditsRate instead, because there
// the data sets hold rates.
constexpr const char* kEditsThroughDataSet = "edits a subscriber or payment through a named data set";

// Group 2 is the table, which MayGiveRate reads, so the order of the groups matters. The longer
// "update or insert into" is one of the verbs because a plain "update" must be followed at once by
// the table. The closing word boundary keeps out longer names: TBL_PAYMENT_X does not match, since
// an underscore is a word character. The opening quote is optional, so update "TBL_ADDRESS" is
// found too.
const std::regex kWritingSql(
    R"re(\b(update\s+or\s+insert\s+into|update|insert\s+into|delete\s+from|merge\s+into)\s+"?(tbl_address|tbl_payment)\b)re",
    std::regex::icase);
// Anchored at both ends: the whole string must be the table name, give or take blanks and quotes.
// A message or an SQL text that merely mentions the table does not count as handing it over.
const std::regex kTableName(R"re(^\s*"?(tbl_address|tbl_payment)"?\s*$)re", std::regex::icase);
// Matched against the whole call name in any case, so Update, InsertRow and write_rows all count.
// SetOptimisticEdits is spelled out because it contains none of the four verbs, yet it gives a
// data set the table it will write.
const std::regex kWriter(R"((\w*(insert|update|delete|write)\w*|SetOptimisticEdits))", std::regex::icase);
// Case-sensitive and matched against the whole name. Insert, Append and Delete count only as they
// stand, while Set, Edit, Post and Write may be followed by more, so SetDataSetField counts as an
// edit and Open or DataSet does not.
const std::regex kEdit(R"(Edit|Post|Insert|Append|Delete|(Set|Edit|Post|Write)\w*)");
// Each making of one of these types is a road, whatever table or columns it is given. A further
// class that writes guarded rows must be added here to have its makings listed one by one.
const char* const kGuardedWriters[] = {"TVxFBGuardedUpdate", "TGroupedAddressUpdate"};

// Gives a road's SQL the form in which the lists above spell it. A piece that could not be read
// from the source is a one-character marker in the joined string and becomes {?}, so a column list
// built at run time reads "update TBL_ADDRESS set {?} where ADDRESS_ID = :id", the text of the
// CloseAddresses.cpp entry.
std::string Shown(std::string text)
{
    // The search starts again from the front after each replacement. It ends because every pass
    // takes one marker out and puts only {?} in its place.
    for (std::size_t at = text.find(vxtest::kUnknownPiece); at != std::string::npos; at = text.find(vxtest::kUnknownPiece))
        text.replace(at, 1, "{?}");
    return vxtest::RunTogether(text);
}

std::string LineText(const vxtest::TVxSource& source, int line)
{
    std::istringstream lines(source.Code());
    std::string text;
    for (int n = 0; n < line && std::getline(lines, text);) ++n;
    return vxtest::RunTogether(text);
}

// The names of the list's data sets whose write table is a table `table`
// matches, and the roads that name them so.
void FindDefinitions(const vxtest::TVxSource& source, std::vector<TRoad>& roads, std::set<std::string>& dataSets,
                     const std::regex& table = kTableName)
{
    const std::vector<vxtest::TToken>& tokens = source.Tokens();
    // Starts at the second token because the test looks at the token before. Requiring a comma
    // there means the table is a later element of its list, never the first, so a call such as
    // Update("TBL_PAYMENT", ...) is left to FindRoads.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i].Kind != vxtest::TToken::String || !std::regex_match(tokens[i].Text, table) ||
            tokens[i - 1].Text != ",")
            continue;
        // Walks back to the bracket that encloses the table name. A closing bracket met on the way
        // raises depth and its opening one lowers it again, so nested groups are skipped. In {"x",
        // F(1), "TBL_ADDRESS"} the ")" makes depth 1, the "(" takes it back to 0, and the "{" then
        // stops the walk.
        int depth = 0;
        std::size_t open = i;
        while (open > 0) {
            // Only punctuation is looked at. A string token whose text happens to be a bracket is
            // read as empty and cannot upset the depth.
            const std::string& p = tokens[--open].Kind == vxtest::TToken::Punct ? tokens[open].Text : "";
            if (p == ")" || p == "}" || p == "]") ++depth;
            // The decrement stands behind the test of the bracket, so it runs only for an opening
            // one. Stopping here means the table is an argument or a subscript, which the "{" test
            // below then turns away.
            if ((p == "(" || p == "[") && depth-- == 0) break;
            if (p == "{" && depth-- == 0) break;
        }
        // A definition is a braced list whose first element is a string, the data set's name.
        // {"dataset", kRowSelect, "TBL_ADDRESS" passes and gives the name dataset; a braced list
        // that begins with a variable or a number is passed over.
        if (tokens[open].Text != "{" || open + 1 >= i || tokens[open + 1].Kind != vxtest::TToken::String) continue;
        // The set gathers names from all sources the caller passes in turn and keeps no file with
        // them. idsAddress, defined both by the import and by the list, is therefore one name, and
        // FindEdits looks for it everywhere.
        dataSets.insert(tokens[open + 1].Text);
        // The road lies on the line that holds the table name, and its text is that whole line. An
        // exception such as {"ridsAddress" can name the definition by its beginning only while
        // name and table share a line.
        const int line = source.LineOf(tokens[i].At);
        roads.push_back({source.File(), line, LineText(source, line), "names the table a data set writes"});
    }
}

// Finds edits in two passes over one file's calls. The first collects the variables that are set
// from DataSet("name") for a name in dataSets; the second reports each editing call made on such a
// variable, on the DataSet call itself, or on a variable handed to a free function. The
// definitions of all files must be gathered before this is called.
void FindEdits(const vxtest::TVxSource& source, const std::set<std::string>& dataSets, std::vector<TRoad>& roads,
               const char* what = kEditsThroughDataSet)
{
    const std::vector<vxtest::TCall> calls = source.Calls();
    // Held per file and by name alone, without regard to scope. A variable of the same name
    // elsewhere in the file counts as such a data set too, which errs towards naming a road too
    // many.
    std::set<std::string> bound;  // variables that hold such a data set
    const std::vector<vxtest::TToken>& tokens = source.Tokens();
    for (const vxtest::TCall& call : calls) {
        if (call.Name != "DataSet" || call.ArgumentValues.empty() || !dataSets.count(call.ArgumentValues[0])) continue;
        const auto at = std::find_if(tokens.begin(), tokens.end(), [&](const vxtest::TToken& t) { return t.At == call.At; });
        // Walks back from the call to the start of its statement, looking for an assignment. In
        // TVxFBDataSet& a = dmList->DataSet("ridsAddress"); it passes dmList, meets "=" and binds
        // the word before it, a. An opening parenthesis or a comma ends the walk, so a data set
        // passed straight into another call binds no variable.
        for (auto k = at; k != tokens.begin(); --k) {
            const std::string& p = k->Kind == vxtest::TToken::Punct ? k->Text : "";
            if (p == ";" || p == "{" || p == "}" || p == "(" || p == ",") break;
            if (p == "=" && (k - 1)->Kind == vxtest::TToken::Word) {
                bound.insert((k - 1)->Text);
                break;
            }
        }
    }
    // A second loop of its own, so that bound is complete before any edit is judged, wherever in
    // the file the variable was set.
    for (const vxtest::TCall& call : calls) {
        if (!std::regex_match(call.Name, kEdit)) continue;
        // Either the receiver is the call itself, as in dmList->DataSet("ridsAddress").Post(), or
        // it is a bound variable, as in a.Edit(). The name is looked for with its quotes, so
        // ridsAddress is not found inside a longer name.
        const bool throughReceiver =
            (call.Receiver.find("DataSet(") != std::string::npos &&
             std::any_of(dataSets.begin(), dataSets.end(),
                         [&](const std::string& name) { return call.Receiver.find("\"" + name + "\"") != std::string::npos; })) ||
            bound.count(call.Receiver);
        // Covers helpers that take the data set as their first argument, as
        // SetDataSetField(address, "RENEWAL_DATE", ...) does. Names are held to the Set, Edit,
        // Post and Write families here; a free function named plainly Insert, Append or Delete
        // does not count.
        const bool passed = call.Receiver.empty() && !call.Arguments.empty() && bound.count(call.Arguments[0]) &&
                            std::regex_match(call.Name, std::regex(R"((Set|Edit|Post|Write)\w*)"));
        // The receiver is put back before the call with a dot, whatever operator the source used,
        // so an exception for such an edit must be written in that form, as a.Edit.
        if (throughReceiver || passed)
            roads.push_back({source.File(), call.Line, (call.Receiver.empty() ? "" : call.Receiver + ".") + call.Text, what});
    }
}

// Collects the roads that one source shows by itself. An SQL file is searched as it stands; any
// other source is searched three ways: its joined strings, the makings of the guarded writers, and
// the calls whose first argument is the table. Edits through a named data set need the definitions
// of other files and are left to FindEdits.
void FindRoads(const vxtest::TVxSource& source, std::vector<TRoad>& roads)
{
    if (source.Sql()) {
        const std::string& code = source.Code();
        // Each match is a road of its own, so a script with several writes needs an exception for
        // each.
        for (std::sregex_iterator it(code.begin(), code.end(), kWritingSql), end; it != end; ++it) {
            const std::size_t at = static_cast<std::size_t>(it->position());
            // The text runs from the verb to the next semicolon. With none left, find gives npos
            // and substr stops at the end of the file, so a last statement without a semicolon is
            // still taken whole.
            roads.push_back({source.File(), source.LineOf(at), Shown(code.substr(at, code.find(';', at) - at)),
                             kWritesSql});
        }
        return;
    }
    // The strings come already joined, so "update " + "TBL_ADDRESS set ..." is searched as one
    // text. One joined string makes one road, however many writes it holds.
    for (const vxtest::TJoinedString& text : source.Strings())
        if (std::regex_search(text.Value, kWritingSql))
            roads.push_back({source.File(), source.LineOf(text.At), Shown(text.Value), kWritesSql});
    // Offsets of the makings already reported. The name TVxFBGuardedUpdate contains "Update" and
    // its first argument may be the table, so without this set the call loop below would report
    // the same place a second time and one exception would no longer cover it.
    std::set<std::size_t> made;
    for (const char* type : kGuardedWriters)
        for (const vxtest::TCall& call : source.Constructions(type)) {
            made.insert(call.At);
            roads.push_back({source.File(), call.Line, call.Text, "makes a guarded writer"});
        }
    // Only the part of the name after the last colon is matched, so a qualified A::Insert is
    // judged as Insert. Without a colon rfind gives npos, and npos + 1 wraps to 0, which leaves
    // the name whole.
    for (const vxtest::TCall& call : source.Calls())
        if (!made.count(call.At) && std::regex_match(call.Name.substr(call.Name.rfind(':') + 1), kWriter) &&
            !call.ArgumentValues.empty() && std::regex_match(call.ArgumentValues[0], kTableName))
            roads.push_back({source.File(), call.Line, call.Text, "hands TBL_ADDRESS or TBL_PAYMENT to a writer"});
}

// Roads keeps everything found, allowed or not: the tests count it, and ScanRateRoads filters the
// subscriber scan's roads through it. Verdict is the outcome of judging those same roads against
// one set of lists.
struct TScan {
    std::vector<TRoad> Roads;
    vxtest::TRoadsVerdict Verdict;
};

TScan ScanSubscriberRoads(const fs::path& root)
{
    // All sources are read first and kept, because they are gone through twice.
    std::vector<vxtest::TVxSource> sources;
    for (const std::string& file : vxtest::ProductSources(root))
        sources.push_back(vxtest::ReadSource(root, file));
    TScan scan;
    std::set<std::string> dataSets;
    // This pass must end before the edits are looked for. ridsAddress is defined in
    // session/list/TPdmList.cpp and edited from other files, so an edit in a file that comes
    // earlier in the order would be missed if both were done in one pass.
    for (const vxtest::TVxSource& source : sources) {
        FindRoads(source, scan.Roads);
        if (!source.Sql()) FindDefinitions(source, scan.Roads, dataSets);
    }
    // Edits through named data sets are looked for in the C++ sources alone; SQL and Python have
    // been dealt with fully by the first pass.
    for (const vxtest::TVxSource& source : sources)
        if (!source.Sql() && !source.Python()) FindEdits(source, dataSets, scan.Roads);
    // The mechanism's own writes and the exceptions are judged as one list, so an entry of either
    // that no longer matches a road shows up as stale.
    std::vector<TAllowed> allowed(std::begin(kMechanism), std::end(kMechanism));
    allowed.insert(allowed.end(), std::begin(kAllowed), std::end(kAllowed));
    scan.Verdict = vxtest::JudgeRoads(scan.Roads, allowed);
    return scan;
}

// ---- the subscriber's rate

// The roads that may give a subscriber a rate (RATE_ID, or ALT_RATE_ID, the
// rate its alternate address takes with a move) must hold it, so
// that no subscriber is ever left on a removed rate: TVxSubscriberRowWrite
// holds what Write gives, the subscriber screen what its row gives before
// its commit (HoldGivenRate), a rate's removal the replacement it moves its
// holders to. Every other one is named with why it need not.
const TAllowed kRateHeld[] = {
    {"subscribers/record/TVxSubscriberRowWrite.h", "TVxFBGuardedUpdate update_",
     "Write holds the rate it gives (HoldRate) before the row is written"},
    {"subscribers/record/TVxSubscriberRowWrite.cpp", "update_(\"TBL_ADDRESS\"",
     "Write holds the rate it gives (HoldRate) before the row is written"},
    {"subscribers/record/TPdmEditAddress.cpp", "{\"dataset\", kRowSelect, \"TBL_ADDRESS\"",
     "the subscriber screen holds the rate its row gives before its commit (HoldGivenRate)"},
    {"subscribers/record/TPdmEditAddress.cpp", "SetOptimisticEdits(\"TBL_ADDRESS\", \"MTIME\")",
     "the subscriber screen holds the rate its row gives before its commit (HoldGivenRate)"},
    {"platform/fb/TVxFBDataSet.cpp", "TVxFBGuardedUpdate update(optimisticTable_",
     "an optimistic data set's write; the one of a subscriber's row is the screen's, which holds the rate it gives"},
    {"listconfig/tables/TPdmRates.cpp", "set RATE_ID = iif(RATE_ID = :rate_id, :new_rate_id, RATE_ID)",
     "a rate's removal holds the replacement it moves the holders to (TPdmRates::HoldRate)"},
};

// Why the close's writes need not hold a rate.
constexpr const char* kCloseGivesNoOtherUserRoom =
    "the close of issue holds the list to itself (TListHold) from its start to its commit: no rate is removed "
    "meanwhile, and a rate code change gives a rate the list's rates name";

// Entries repeat fragments of the subscriber lists with a reason that speaks of rates. Only roads
// that MayGiveRate lets through are judged against them, so an entry for a road it turns away
// would be stale. The RENEWAL_DATE edit is here although it gives no rate, because MayGiveRate
// accepts every edit through a subscriber data set without looking at its column.
const TAllowed kRateExempt[] = {
    {"closeissue/run/CloseAddresses.cpp", "update TBL_ADDRESS set {?} where ADDRESS_ID = :id",
     "the close's planned move, under the close's hold of the list (TListHold): no rate is removed meanwhile, and "
     "a subscriber whose alternate address names a removed rate keeps its own (MoveAssignments)"},
    {"closeissue/run/TCloseIssueDriverSettings.cpp", "SetDataSetField(address, \"RENEWAL_DATE\"",
     "the close sets the expiration alone"},
    {"closeissue/sortinput/TGroupedAddressUpdate.cpp", "update TBL_ADDRESS set {?} where ADDRESS_ID in ({?})",
     "writes the columns its caller names: each making of it that names RATE_ID is a road of its own"},
    {"closeissue/sortinput/THeldSubscriberValues.cpp", "merge into TBL_ADDRESS a using ({?}) v",
     kCloseGivesNoOtherUserRoom},
    {"closeissue/run/CloseUndoRules.cpp", "merge into TBL_ADDRESS a using {?} s",
     "Undo Close Issue holds, as one set, the rates its closes found (HoldRatesWhere) before it gives any back, "
     "and refuses to commit a subscriber it put on a rate removed since the close; an alternate address's rate "
     "comes back only as the close found it, where the other address still holds what the close wrote"},
    {"import/data/TPdmImport.cpp", "{\"idsAddress\", \"TBL_ADDRESS\"", kNewList},
    {"runtime/lib/listservice.py", "update tbl_address set {?} where address_id",
     "list servicing writes the service's address corrections, never a rate"},
    {"session/list/TPdmList.cpp", "{\"idsAddress\"", "a named data set of the list that nothing edits through"},
    {"session/list/TPdmList.cpp", "{\"ridsAddress\"",
     "the list's named data set of subscribers: reports read it, only the close edits through it"},
    {"session/list/TPdmList.cpp", "{\"utAAddress\"", "a named data set of the list that nothing edits through"},
};

// Nothing that can be part of a word may stand before the name, so RATE_ID and ALT_RATE_ID match
// while LCI_RATE_ID and LCI_ALT_RATE_ID do not. A parameter written :rate_id does match, since a
// colon is no word character.
const std::regex kRateColumn(R"re((^|[^\w])(alt_)?rate_id\b)re", std::regex::icase);

// Whether `road`, a subscriber road, may give a subscriber a rate: SQL that
// names RATE_ID among the columns it writes of TBL_ADDRESS, or leaves them
// to its caller; a grouped update that names it; every other writer of the
// subscriber's row (it writes what its user set).
bool MayGiveRate(const TRoad& road)
{
    // Lowercased once so that the comparisons with plain lowercase literals below hold for SQL
    // written in either case.
    std::string lower = road.Text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (road.What == kWritesSql) {
        std::smatch table;
        // The first write in the text decides. A road whose first write is of TBL_PAYMENT is
        // turned away, even when that payment row has a RATE_ID column.
        if (!std::regex_search(lower, table, kWritingSql) || table[2] != "tbl_address") return false;
        // Cuts off the condition, which only reads. "update TBL_ADDRESS set LCI_RATE_ID = :r where
        // RATE_ID = :r" keeps "update tbl_address set lci_rate_id = :r" and gives no rate. Without
        // a where, find gives npos and the whole text is kept, as for an insert.
        const std::string columns = lower.substr(0, lower.find(" where "));
        // An unknown piece among the columns could be RATE_ID, so it counts as giving one. "set
        // NP_STATUS_ID = 2 where {?}" does not count, since its unknown piece fell away with the
        // condition.
        return std::regex_search(columns, kRateColumn) || columns.find("{?}") != std::string::npos;
    }
    // For roads that are not SQL the table is known only from their text. Those that name
    // TBL_PAYMENT are dropped; one that names no table, such as an optimistic data set's
    // update(optimisticTable_, is kept.
    if (lower.find("tbl_payment") != std::string::npos) return false;
    // A grouped update states its columns where it is made, so it can be judged by them: "RATE_ID
    // = :VALUE" gives a rate, "SMART_SAMPLE = 'F'" does not.
    if (road.Text.find("TGroupedAddressUpdate") != std::string::npos) return std::regex_search(lower, kRateColumn);
    return true;
}

TScan ScanRateRoads(const fs::path& root)
{
    TScan scan;
    // The subscriber scan's own verdict is not used here; its roads are filtered and judged afresh
    // against the rate lists. The temporary scan lives until the loop ends, because the range
    // refers to a member of it.
    for (const TRoad& road : ScanSubscriberRoads(root).Roads)
        if (MayGiveRate(road)) scan.Roads.push_back(road);
    std::vector<TAllowed> allowed(std::begin(kRateHeld), std::end(kRateHeld));
    allowed.insert(allowed.end(), std::begin(kRateExempt), std::end(kRateExempt));
    scan.Verdict = vxtest::JudgeRoads(scan.Roads, allowed);
    return scan;
}

// ---- the removal of a rate

// A rate goes (its row deleted, or its key changed) only through the rates
// dialog, whose apply moves every subscriber holding it in either rate
// column, locked, to the replacement in the same commit, or refuses
// (TPdmRates::MoveHoldersOfRemovedRates); so nobody is left on a removed
// rate. Every other road is named with why it need not.
const TAllowed kRateRemovals[] = {
    {"listconfig/tables/TPdmRates.cpp", "RateStatements(fdsSubscriptionRates, \"TBL_RATE\"",
     "the rates dialog's regular and Autopay rates, whose apply moves the removed rates' holders "
     "(TPdmRates::MoveHoldersOfRemovedRates) before it commits; its update statement never sets RATE_ID"},
    {"import/data/TPdmImport.cpp", "{\"idsRates\", \"TBL_RATE\"", kNewList},
    {"session/list/TPdmList.cpp", "{\"ridsRates\"", "a named data set of the list that nothing edits through"},
    {"subscribers/income/TPdmUEIncm.cpp", "{\"fdsRates\"",
     "the income routines' data set of the rates, which nothing edits through"},
};

// The What of a road found in SQL, whether in a script or in a joined string.
constexpr const char* kRemovesRateSql = "deletes a rate or changes its key";
// Says "may" because the call is taken for its argument alone, whatever its name.
constexpr const char* kHandsRateTable = "hands TBL_RATE to code that may write it";
// Passed to FindEdits in place of its default label.
constexpr const char* kEditsRate = "edits a rate through a named data set";

// The whole argument must be the table name, as with kTableName, so TBL_PROMO_RATE is not taken
// for it.
const std::regex kRateTable(R"re(^\s*"?tbl_rate"?\s*$)re", std::regex::icase);
// A merge counts without a look at its branches, since it can delete or change the key as well as
// insert. The table must follow the verb directly, so "delete from TBL_PROMO_RATE" does not match.
const std::regex kDeletingRate(R"re(\b(delete\s+from|merge\s+into)\s+"?tbl_rate\b)re", std::regex::icase);
// Ends at "set" so that the match's suffix begins with the assignments. "update or insert into
// TBL_RATE" does not match, and so counts as keeping the rate.
const std::regex kUpdatingRate(R"re(\bupdate\s+"?tbl_rate"?\s+set\b)re", std::regex::icase);
// Has no icase flag, so it is to be used on lowercased text, as RemovesRate does. The character
// before the name keeps out columns that merely end in it, such as new_rate_id.
const std::regex kSetsRateKey(R"re((^|[^\w])rate_id\s*=)re");

// Whether SQL (its pieces joined) removes a rate: a delete or merge of
// TBL_RATE, or an update that sets RATE_ID, or columns its caller names.
bool RemovesRate(const std::string& sql)
{
    // Expects the joined string before Shown has been at it, because the unknown pieces are still
    // looked for as markers at the end.
    std::string lower = sql;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (std::regex_search(lower, kDeletingRate)) return true;
    std::smatch update;
    if (!std::regex_search(lower, update, kUpdatingRate)) return false;
    // "update TBL_RATE set RATE_NAME = :n where RATE_ID = :r" leaves " rate_name = :n" once the
    // condition is cut, and nothing is removed. With "set RATE_ID = :n where RATE_ID = :o" the
    // columns are " rate_id = :n", a change of key. Without the cut, every update that finds its
    // rate by key would count.
    const std::string after = update.suffix().str();
    const std::string columns = after.substr(0, after.find(" where "));
    return std::regex_search(columns, kSetsRateKey) || vxtest::HasUnknownPiece(columns);
}

// Reads the sources on its own instead of filtering the subscriber scan, which finds no road of
// TBL_RATE. The order is the same: statements, calls and definitions of all files first, then the
// edits through the data sets so found.
TScan ScanRateRemovals(const fs::path& root)
{
    TScan scan;
    std::vector<vxtest::TVxSource> sources;
    for (const std::string& file : vxtest::ProductSources(root)) sources.push_back(vxtest::ReadSource(root, file));
    std::set<std::string> dataSets;
    for (const vxtest::TVxSource& source : sources) {
        if (source.Sql()) {
            const std::string& code = source.Code();
            // Each statement is judged by itself. RemovesRate looks at the first update it finds
            // and cuts at the first where, so a whole script passed at once would hide the later
            // updates.
            for (std::size_t at = 0; at < code.size();) {
                // After the last semicolon find gives npos, which min brings down to the end of
                // the file, so the rest is judged as a statement and the loop then ends.
                const std::size_t end = std::min(code.find(';', at), code.size());
                const std::string statement = code.substr(at, end - at);
                // The piece after a semicolon begins with the line break that followed it. The
                // road's line is therefore taken from the first character that is not blank;
                // otherwise it would name the line of the statement before.
                if (RemovesRate(statement))
                    scan.Roads.push_back({source.File(), source.LineOf(at + statement.find_first_not_of(" \t\r\n")),
                                          vxtest::RunTogether(statement), kRemovesRateSql});
                at = end + 1;
            }
            continue;
        }
        for (const vxtest::TJoinedString& text : source.Strings())
            if (RemovesRate(text.Value))
                scan.Roads.push_back({source.File(), source.LineOf(text.At), Shown(text.Value), kRemovesRateSql});
        // Looks at every argument and any call name, more widely than FindRoads does.
        // RateStatements(fdsSubscriptionRates, "TBL_RATE", ...) has the table second and no
        // writing verb in its name, and would not be found by the narrower rule.
        for (const vxtest::TCall& call : source.Calls())
            for (const std::string& argument : call.ArgumentValues)
                if (std::regex_match(argument, kRateTable)) {
                    scan.Roads.push_back({source.File(), call.Line, call.Text, kHandsRateTable});
                    // One road for a call, even if two of its arguments name the table, so that
                    // one exception covers it.
                    break;
                }
        // Looks for definitions that name TBL_RATE in place of the default tables, so dataSets
        // holds only data sets of rates here, ridsRates among them.
        FindDefinitions(source, scan.Roads, dataSets, kRateTable);
    }
    for (const vxtest::TVxSource& source : sources)
        if (!source.Sql() && !source.Python()) FindEdits(source, dataSets, scan.Roads, kEditsRate);
    scan.Verdict = vxtest::JudgeRoads(scan.Roads, kRateRemovals);
    return scan;
}

}  // namespace

// Judges the real sources. A failure names either a road that has no entry in kRateHeld or
// kRateExempt, or an entry that no longer finds its road.
TEST(RateRoads, EveryRateGivenToASubscriberIsHeld)
{
    const TScan scan = ScanRateRoads(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Give a subscriber a rate through TVxSubscriberRowWrite (Change/Write), the subscriber screen, or hold it "
           "first in the writing transaction (TVxSubscriberRowWrite::HoldRate), so no subscriber is left on a rate "
           "another user removes; or name the one call among the exceptions with its reason.";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "exceptions that allow nothing any more: take them off the list";
    // The number of exceptions is what remains of the allowed roads once the entries of kRateHeld
    // are taken off, which is right only when each of those was matched; the check for stale
    // entries before it would have failed otherwise.
    std::cout << "Roads that may give a subscriber a rate: " << scan.Roads.size() << " found, " << std::size(kRateHeld)
              << " holding the rate, " << scan.Verdict.Allowed - std::size(kRateHeld) << " listed exceptions.\n";
    // A floor, not a count to keep up to date: an empty list of bypasses means little if the scan
    // found hardly any roads to judge.
    EXPECT_GT(scan.Roads.size(), 10u);
}

// Tests the scan itself: lines that give a rate are planted in a copy of the sources and each must
// be named, while planted writes that give none must stay unnamed.
TEST(RateRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    // The lines are planted in a temporary folder, so the source tree is never written to.
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // The lines cover a named column, a column known only at run time, the alternate rate alone,
    // an insert, an optimistic data set, a grouped update and Python. The second is caught only
    // because an unknown column counts as a possible rate.
    const vxtest::TBypassLine bypasses[] = {
        {"subscribers/record/TBypass.cpp", "q.SetSQL(\"update TBL_ADDRESS set RATE_ID = :r where ADDRESS_ID = :a\");"},
        {"subscribers/record/TBypass.cpp",
         "q.SetSQL(std::string(\"update TBL_ADDRESS set \") + column + \" = :v where ADDRESS_ID = :a\");"},
        {"subscribers/record/TBypass.cpp", "ds.SetOptimisticEdits(\"TBL_ADDRESS\", \"MTIME\");"},
        {"listconfig/tables/TBypass.cpp", "Exec(\"insert into TBL_ADDRESS (ADDRESS_ID, RATE_ID) values (1, 2)\");"},
        {"closeissue/run/TBypass.cpp",
         "TGroupedAddressUpdate rates(db, tr, \"RATE_ID = :VALUE\");"},
        {"runtime/lib/bypass.py", "cur.execute('update tbl_address set rate_id = ? where address_id = ?', (r, a))"},
        {"closeissue/run/TBypass.cpp", "q.SetSQL(\"update TBL_ADDRESS set ALT_RATE_ID = RATE_ID where ADDRESS_ID = :a\");"},
        {"runtime/lib/bypass.py", "cur.execute('update tbl_address set name2 = ?, alt_rate_id = ?', (n, r))"},
    };
    // Writes the subscriber check names too, that give no rate.
    const vxtest::TBypassLine others[] = {
        {"subscribers/record/TOther.cpp", "q.SetSQL(\"update TBL_ADDRESS set LCI_RATE_ID = :r where RATE_ID = :r\");"},
        {"subscribers/record/TOther.cpp",
         "q.SetSQL(\"update TBL_ADDRESS set LCI_ALT_RATE_ID = 1, LCW_ALT_RATE_ID = 1 where ALT_RATE_ID = 2\");"},
        {"subscribers/record/TOther.cpp", "q.SetSQL(\"insert into TBL_PAYMENT (ADDRESS_ID, RATE_ID) values (1, 2)\");"},
        {"closeissue/run/TOther.cpp", "TGroupedAddressUpdate flags(db, tr, \"SMART_SAMPLE = 'F'\");"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    // The places returned are dropped on purpose. They are not in expected, so if the scan names
    // one of them the comparison of the sets fails.
    vxtest::AddBypassLines(scratch.Path(), others);

    const TScan scan = ScanRateRoads(scratch.Path());
    // Equality of the sets checks both ways: a planted bypass that is missed and a harmless line
    // that is named each break it.
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    // The copy still holds every call the lists allow, so no entry may be stale; planting lines
    // must not change how the real roads are matched.
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}

// Judges the real sources against kMechanism and kAllowed. A writer that is moved to another file,
// or whose SQL changes within the listed fragment, fails twice: as a bypass and as a stale entry.
TEST(SubscriberRoads, EveryWriterOfASubscriberOrPaymentGoesThroughTheMechanism)
{
    const TScan scan = ScanSubscriberRoads(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Write the subscriber through TVxSubscriberRowWrite (Lock, Read, Change/Write, MoveExpiration, FileRecord, "
           "Delete), a payment through TPdmAddPayment, or a read row through TVxFBGuardedUpdate, so nothing another "
           "user saved meanwhile is lost; or name the one call among the exceptions with its reason.";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "exceptions that allow nothing any more: take them off the list";
    // Reported on every run, so a growing number of exceptions can be seen while the test still
    // passes.
    std::cout << "Roads writing TBL_ADDRESS or TBL_PAYMENT: " << scan.Roads.size() << " found, "
              << std::size(kMechanism) << " the mechanism's own, " << scan.Verdict.Allowed - std::size(kMechanism)
              << " listed exceptions.\n";
    // The lists above hold more entries than this, so the floor leaves room for writers to be
    // removed without a change here.
    EXPECT_GT(scan.Roads.size(), 40u);
}

TEST(SubscriberRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    // The whole product is copied, not just the planted files. The lines that edit ridsAddress are
    // caught only because the copied TPdmList.cpp defines that data set, and the lists would be
    // stale without the calls they name.
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // Each bypass on a line of its own; the lines before it set it up.
    const vxtest::TBypassLine bypasses[] = {
        {"subscribers/record/TBypass.cpp", "TVxFBGuardedUpdate u(\"TBL_ADDRESS\", \"ADDRESS_ID\", key);"},
        {"subscribers/record/TBypass.cpp",
         "auto w = std::make_unique<TVxFBGuardedUpdate>(\"TBL_ADDRESS\", \"ADDRESS_ID\", key);"},
        {"subscribers/record/TBypass.cpp", "w2 = new TVxFBGuardedUpdate{\"TBL_PAYMENT\", \"PAYMENT_ID\", key};"},
        {"subscribers/record/TBypass.cpp", "q.SetSQL(std::string(\"update \") + \"TBL_ADDRESS set NAME_FIRST = :n\");"},
        {"subscribers/record/TBypass.cpp",
         "q.SetSQL(QString(\"update %1 set NAME_FIRST = :n\").arg(\"TBL_ADDRESS\").toStdString());"},
        {"subscribers/record/TBypass.cpp",
         "constexpr const char* kTable = \"TBL_PAYMENT\";\n"
         "Exec(\"delete from \" + std::string(kTable) + \" where PAYMENT_ID = 1\");"},
        {"subscribers/record/TBypass.cpp", "Exec(\"update \\\"TBL_ADDRESS\\\" set NAME_FIRST = 'x'\");"},
        {"subscribers/record/TBypass.cpp", "writer.Update(\"TBL_PAYMENT\", \"PAYMENT_ID\", id, {});"},
        {"subscribers/record/TBypass.cpp", "TVxFBDataSet& a = dmList->DataSet(\"ridsAddress\");\na.Edit();"},
        {"subscribers/record/TBypass.cpp", "dmList->DataSet(\"ridsAddress\").Post();"},
        {"runtime/lib/bypass.py", "TABLE = 'tbl_address'\ncur.execute(f\"update {TABLE} set name_first = ?\", (n,))"},
        {"runtime/lib/bypass.py", "cur.execute(\"delete from %s where address_id = ?\" % 'TBL_PAYMENT', (i,))"},
        {"runtime/lib/bypass.py", "cur.execute('insert into {} (address_id) values (?)'.format(TABLE), (i,))"},
        {"import/conversions/TListOpenConversions.cpp", "Exec(\"update TBL_ADDRESS set NP_STATUS_ID = 2\");"},
    };
    // Entries for one file build on each other: the Python line that formats TABLE into its SQL
    // relies on the TABLE that an earlier entry for the same file sets, so keep their order.
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);

    const TScan scan = ScanSubscriberRoads(scratch.Path());
    // On a mismatch the joined bypasses are printed, which shows the text of each named road
    // beside the bare places.
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}

// Judges the real sources against kRateRemovals alone. That list allows few roads, because a rate
// may go only where its holders are moved in the same commit.
TEST(RateRoads, EveryRemovalOfARateMovesItsHolders)
{
    const TScan scan = ScanRateRemovals(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Remove a rate through the rates dialog (TPdgSubscriptionRates), whose apply moves every subscriber holding "
           "it in RATE_ID or ALT_RATE_ID to its replacement in the same commit (TPdmRates::MoveHoldersOfRemovedRates), "
           "so nobody is left on a removed rate; or name the one call among the exceptions with its reason.";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "exceptions that allow nothing any more: take them off the list";
    // The 1 stands for the RateStatements entry of kRateRemovals. If the dialog's apply is ever
    // listed by more than one entry, both this text and the subtraction must follow.
    std::cout << "Roads that may remove a rate: " << scan.Roads.size() << " found, 1 through the rates dialog's apply, "
              << scan.Verdict.Allowed - 1 << " other listed exceptions.\n";
    // The floor is low because the list of removals is short; it asks for the dialog's road and at
    // least one more.
    EXPECT_GE(scan.Roads.size(), 2u);
}

// Plants one removal for each way the scan looks: joined SQL with and without a named constant, a
// changed key, a call given the table, a data set's definition, Python, an SQL script and an edit
// through ridsRates. The last depends on the definition in the copied TPdmList.cpp.
TEST(RateRoads, EveryRemovalOfARateADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // In the import line the table stands inside two nested braces. The walk back in
    // FindDefinitions stops at the inner one, whose first element is the name idsOldRates.
    const vxtest::TBypassLine bypasses[] = {
        {"listconfig/tables/TBypass.cpp", "Exec(\"delete from TBL_RATE where RATE_ID = 3\");"},
        {"listconfig/tables/TBypass.cpp",
         "constexpr const char* kRates = \"TBL_RATE\";\n"
         "q.SetSQL(std::string(\"delete from \") + kRates + \" where RATE_ID = :r\");"},
        {"listconfig/tables/TBypass.cpp", "q.SetSQL(\"update TBL_RATE set RATE_ID = :n where RATE_ID = :o\");"},
        {"listconfig/tables/TBypass.cpp", "rates.SetOptimisticEdits(\"TBL_RATE\", \"RATE_ID\");"},
        {"import/data/TBypass.cpp", "const TDef defs[] = {{\"idsOldRates\", \"TBL_RATE\", \"RATE_ID\", \"\"}};"},
        {"runtime/lib/bypass.py", "cur.execute('delete from tbl_rate where rate_id = ?', (r,))"},
        {"db/bypass.sql", "DELETE FROM TBL_RATE WHERE RATE_ID = 3;"},
        {"subscribers/income/TBypass.cpp", "TVxFBDataSet& rates = list.DataSet(\"ridsRates\");\nrates.Delete();"},
    };
    // Writes of a rate that keep it.
    const vxtest::TBypassLine others[] = {
        {"listconfig/tables/TOther.cpp", "q.SetSQL(\"update TBL_RATE set RATE_NAME = :n where RATE_ID = :r\");"},
        {"listconfig/tables/TOther.cpp",
         "q.SetSQL(\"update or insert into TBL_RATE (RATE_ID, RATE_NAME) values (1, 'Senior') matching (RATE_ID)\");"},
        {"listconfig/tables/TOther.cpp", "q.SetSQL(\"delete from TBL_PROMO_RATE where RATE_ID = 3\");"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    // These must stay unnamed: an update that uses RATE_ID only in its condition, an "update or
    // insert" that matches on the key, and a delete from a table whose name merely ends like
    // TBL_RATE.
    vxtest::AddBypassLines(scratch.Path(), others);

    const TScan scan = ScanRateRemovals(scratch.Path());
    // Compares places, file and line, so a removal reported on the wrong line fails as surely as
    // one that is missed.
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}
