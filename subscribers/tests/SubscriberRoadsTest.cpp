// The roads check of the subscriber's read-modify-write: every place in the
// product sources that writes TBL_ADDRESS or TBL_PAYMENT must be one of the
// mechanism's own writes (where the subscriber is locked before it is read
// again and the write is guarded, TVxSubscriberRowWrite), or one of the
// short list of exceptions below, each with its reason. A list entry names
// its road (its SQL or its call, as it stands on the road's line), not only
// its file, so a new writer beside a listed one fails too; only the makers
// of new lists are listed by folder. A new writer that bypasses the
// mechanism fails here, named by file and line.
//
// A road is found by its shape, in the product's text with its comments
// dropped and its string continuations joined:
//   - SQL that updates, inserts into, deletes from or merges into either
//     table, in any case (C++ and Python string literals, SQL files);
//   - either table named to code that builds the SQL from the name: the
//     first argument of a call that inserts, updates, deletes or writes
//     (an income writer, a guarded update, an optimistic dataset), or the
//     write table of a named data set or import definition;
//   - a writer of subscribers' columns that its caller names
//     (TGroupedAddressUpdate), made anywhere but in its own files.
#include "testsupport/folders/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TPlace {
    const char* Path;    // a file, or a folder ending in "/"
    const char* Road;    // what names the road on its line (its SQL or its call); nullptr: every road of the place
    const char* Reason;
    int Count = 1;       // how many roads of the place `Road` names
};

// The mechanism's own writes.
const TPlace kMechanism[] = {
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
};

// Why the close's writes stand outside the mechanism.
constexpr const char* kCloseHoldsTheList =
    "the close of issue holds the list to itself (TListHold, with no other program connected) from its start to its "
    "commit: no other user writes a subscriber meanwhile";
constexpr const char* kUndoGivesBack =
    "Undo Close Issue, a support action, gives a subscriber's column, or a group of columns the close wrote as one "
    "act, back only where the row still holds what the close wrote; a subscriber another user holds fails the undo "
    "whole";
constexpr const char* kUndoTakesBack =
    "Undo Close Issue, a support action, takes back the undone closes' own payment records";
constexpr const char* kReportSort =
    "a report writes its sort keys into the scratch column REPORT_SORT alone, from which no road computes a "
    "subscriber's terms or money";
constexpr const char* kNewList = "fills a new list of its own before anyone opens it";

// The exceptions, each with its reason.
const TPlace kAllowed[] = {
    // The close's run, under its hold.
    {"closeissue/counts/IssueCounts.cpp", "set START_DATE = null where NP_STATUS_ID = 1", kCloseHoldsTheList},
    {"closeissue/counts/IssueCounts.cpp", "set START_DATE = null, STOP_DATE = null, EXTEND = 'F'", kCloseHoldsTheList},
    {"closeissue/run/CloseAddresses.cpp", "+ swap +", kCloseHoldsTheList},
    {"closeissue/run/CloseAddresses.cpp", "set STOP_FLAG = ", kCloseHoldsTheList},
    {"closeissue/run/CloseAddresses.cpp", "+ restartCome +", kCloseHoldsTheList},
    {"closeissue/run/CloseAddresses.cpp", "set RENEWAL_DATE = :renewal_date", kCloseHoldsTheList},
    {"closeissue/run/CloseAutopay.cpp", "set AUTOPAY_PAYMENT_DATE = :payment_date", kCloseHoldsTheList},
    {"closeissue/run/CloseNoticeRows.cpp", "payment_.SetSQL(\"insert into TBL_PAYMENT", kCloseHoldsTheList},
    // The renewal threshold records, and the expiration records of every expiring subscriber.
    {"closeissue/run/CloseRenewals.cpp", "insert into TBL_PAYMENT (ADDRESS_ID, DATE_FILED", kCloseHoldsTheList, 2},
    {"closeissue/run/CloseRenewals.cpp", "set NP_STATUS_ID = 2 where \" + condition", kCloseHoldsTheList},
    {"closeissue/run/CloseSamples.cpp", "set PREVIOUS_SMART_SAMPLE = 'F'", kCloseHoldsTheList},
    {"closeissue/run/CloseSamples.cpp", "set NP_STATUS_ID = 2, PREVIOUS_SMART_SAMPLE = 'T'", kCloseHoldsTheList},
    {"closeissue/run/CloseSamples.cpp", "set SMART_SAMPLE = 'F'", kCloseHoldsTheList},
    {"closeissue/run/CloseSamples.cpp", "TGroupedAddressUpdate sampled(", kCloseHoldsTheList},
    {"closeissue/run/CloseSamples.cpp", "TGroupedAddressUpdate statuses(", kCloseHoldsTheList},
    {"closeissue/sortinput/TPostalSortThreadAddresses.cpp", "TGroupedAddressUpdate samples(", kCloseHoldsTheList},
    {"closeissue/sortinput/TGroupedAddressUpdate.cpp", "\"update TBL_ADDRESS set \" + assignment",
     "writes the columns its caller names: each caller is a road of its own"},
    {"closeissue/sortinput/THeldSubscriberValues.cpp", "merge into TBL_ADDRESS a using (", kCloseHoldsTheList},
    // Undo Close Issue.
    {"closeissue/run/CloseUndoRules.cpp", "merge into TBL_ADDRESS a using \" + LevelSource()", kUndoGivesBack},
    {"closeissue/run/CloseUndoRules.cpp", "merge into TBL_ADDRESS a using (select p.ADDRESS_ID", kUndoGivesBack},
    {"closeissue/run/CloseUndoRules.cpp", "merge into TBL_PAYMENT p using", kUndoTakesBack},
    {"closeissue/run/CloseUndoRules.cpp", "PAYMENT_CODE_ID in (37, 39, 46, 50)", kUndoTakesBack},
    {"closeissue/run/TCloseIssueDriverUndo.cpp", "RESTART_DATE > :reset and PAYMENT_CODE_ID = 31", kUndoTakesBack},
    {"closeissue/run/TCloseIssueDriverUndo.cpp", "set INCOME_DATE = :month1",
     "Undo Close Issue, a support action, sets a payment's income month later than the month after the reset back "
     "to it"},
    // New lists.
    {"import/", nullptr, kNewList},
    {"tools/make-sample-list/", nullptr, kNewList},
    {"tools/make-close-fixture/", nullptr, kNewList},
    // Writes that compute nothing from a subscriber or payment read before.
    {"db/program.sql", "DELETE FROM TBL_PAYMENT WHERE TRANSACTION_DATE < :Prune",
     "Prune Records deletes payments older than the kept span; no road computes from them"},
    {"runtime/lib/listservice.py", "update tbl_address set %s where address_id",
     "list servicing writes the service's address corrections while it holds the list to itself (TListHold), from "
     "its count of the other users to the update's commit"},
    {"listconfig/tables/TPdmRates.cpp", "set rate_id = :new_rate_id where rate_id = :old_rate_id",
     "a rate's removal locks each of its subscribers through the guarded write's lock wait "
     "(TVxSubscriberRowWrite::Lock) in a transaction of its own, then moves them in one set-based update whose "
     "condition, the old rate, is its guard, and commits at once"},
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
    {"subscribers/income/VxIncomeConversions.cpp", "writer.Insert(\"TBL_PAYMENT\"",
     "the earned-income conversion files its own conversion records (codes 97 and 98); it moves no expiration"},
    {"subscribers/income/VxIncomeConversions.cpp", "writer.Update(\"TBL_PAYMENT\"",
     "the earned-income conversion corrects its own conversion records (codes 97 and 98), which no payment road "
     "changes; it moves no expiration",
     2},
};

struct TRoad {
    std::string File;  // relative to the source folder
    int Line = 0;
    std::string Text;  // the road's line
};

// Product folders only: no tests, test data or support, benchmarks, build trees.
bool SkippedFolder(const fs::path& folder)
{
    const std::string name = folder.filename().string();
    return name == "tests" || name == "testdata" || name == "testsupport" || name == "bench" || name.rfind("build", 0) == 0 ||
           (!name.empty() && name[0] == '.');
}

std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The road at `at` of the file's text: its line, and the line as it stands.
TRoad RoadAt(const std::string& file, const std::string& text, std::size_t at)
{
    const auto begin = text.begin() + static_cast<std::ptrdiff_t>(at);
    const int line = 1 + static_cast<int>(std::count(text.begin(), begin, '\n'));
    const std::size_t from = text.rfind('\n', at) + 1;  // npos + 1 is the start of the text
    const std::size_t to = std::min(text.find('\n', at), text.size());
    std::string lineText = text.substr(from, to - from);
    lineText.erase(0, lineText.find_first_not_of(" \t"));
    return {file, line, lineText};
}

// A string literal of the text, continuations joined.
struct TLiteral {
    std::size_t Begin = 0;  // where it starts in the text
    std::string Value;
    std::string CodeBefore;  // the code just before it, other literals as ""
};

// C++ or Python text read apart: its literals, and its code with comments
// and literals blanked (so a position in it is the same in the text).
struct TLexed {
    std::vector<TLiteral> Literals;
    std::string Code;
};

// How much of the code before a literal its shape is read from.
constexpr std::size_t kCodeBefore = 120;

TLexed Lex(const std::string& text, bool python)
{
    TLexed lexed{{}, text};
    std::vector<TLiteral>& literals = lexed.Literals;
    std::string code;   // code since the last literal
    std::string shape;  // all code so far, literals as ""
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < std::min(to, n); ++k)
            if (lexed.Code[k] != '\n') lexed.Code[k] = ' ';
    };
    auto add = [&](std::size_t begin, std::size_t end, std::string value) {
        blank(begin, end);
        const bool joined = !literals.empty() && std::all_of(code.begin(), code.end(), [](char c) {
            return std::isspace(static_cast<unsigned char>(c));
        });
        if (joined) {
            literals.back().Value += value;
        } else {
            shape += code;
            const std::size_t from = shape.size() > kCodeBefore ? shape.size() - kCodeBefore : 0;
            literals.push_back({begin, std::move(value), shape.substr(from)});
            shape += "\"\"";
        }
        code.clear();
    };
    while (i < n) {
        const char c = text[i];
        if ((!python && c == '/' && i + 1 < n && text[i + 1] == '/') || (python && c == '#')) {
            const std::size_t end = std::min(text.find('\n', i), n);
            blank(i, end);
            i = end;
            continue;
        }
        if (!python && c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t after = end == std::string::npos ? n : end + 2;
            blank(i, after);
            i = after;
            continue;
        }
        if (!python && c == 'R' && i + 1 < n && text[i + 1] == '"' &&
            (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
            const std::size_t open = text.find('(', i + 2);
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = text.find(close, open);
            add(i, end + close.size(), text.substr(open + 1, end - open - 1));
            i = end + close.size();
            continue;
        }
        if (c == '"' || (c == '\'' && python)) {
            const bool triple = python && text.compare(i, 3, std::string(3, c)) == 0;
            const std::string quote = triple ? std::string(3, c) : std::string(1, c);
            std::string value;
            std::size_t j = i + quote.size();
            while (j < n && text.compare(j, quote.size(), quote) != 0) {
                if (text[j] == '\\' && j + 1 < n) ++j;
                value += text[j++];
            }
            add(i, j + quote.size(), std::move(value));
            i = j + quote.size();
            continue;
        }
        if (!python && c == '\'') {  // a character literal
            const std::size_t after = text.find('\'', i + (i + 1 < n && text[i + 1] == '\\' ? 3 : 2)) + 1;
            blank(i, after);
            i = after;
            code += "' '";
            continue;
        }
        code += c;
        ++i;
    }
    return lexed;
}

const std::regex kWritingSql(
    R"(\b(update\s+or\s+insert\s+into|update|insert\s+into|delete\s+from|merge\s+into)\s+(tbl_address|tbl_payment)\b)",
    std::regex::icase);
const std::regex kTableName(R"(^\s*(tbl_address|tbl_payment)\s*$)", std::regex::icase);
// The table as the first argument of a writer, or the write table of a definition.
const std::regex kWriterCall(R"((\w*(insert|update|delete|write)\w*|SetOptimisticEdits)\s*\(\s*$)", std::regex::icase);
const std::regex kDefinition(R"(\{\s*""\s*,\s*(""\s*,\s*|\w+\s*,\s*)?$)");
// A writer of the subscribers' columns its caller names, made: each making is a road.
const std::regex kGroupedUpdateMade(R"(\bTGroupedAddressUpdate(\s+\w+)?\s*[({]|<\s*TGroupedAddressUpdate\s*>)");
constexpr const char* kGroupedUpdateFiles = "closeissue/sortinput/TGroupedAddressUpdate.";

bool WritesATable(const TLiteral& literal)
{
    return std::regex_search(literal.Value, kWritingSql) ||
           (std::regex_match(literal.Value, kTableName) &&
            (std::regex_search(literal.CodeBefore, kWriterCall) || std::regex_search(literal.CodeBefore, kDefinition)));
}

// A road of the text at every match of the shape in `searched`: the text,
// or a copy of it blanked in places, so a match's place is the text's too.
void AddMatches(const std::string& file, const std::string& text, const std::string& searched, const std::regex& shape,
                std::vector<TRoad>& roads)
{
    for (std::sregex_iterator it(searched.begin(), searched.end(), shape), end; it != end; ++it)
        roads.push_back(RoadAt(file, text, static_cast<std::size_t>(it->position())));
}

void FindRoads(const std::string& file, const std::string& text, std::vector<TRoad>& roads)
{
    const std::string extension = fs::path(file).extension().string();
    if (extension == ".sql") {
        // Comments go; their lines stay, so the line numbers do too.
        const std::string stripped = std::regex_replace(text, std::regex(R"(--[^\n]*)"), "");
        AddMatches(file, stripped, stripped, kWritingSql, roads);
        return;
    }
    const TLexed lexed = Lex(text, extension == ".py");
    for (const TLiteral& literal : lexed.Literals)
        if (WritesATable(literal)) roads.push_back(RoadAt(file, text, literal.Begin));
    if (file.rfind(kGroupedUpdateFiles, 0) != 0) AddMatches(file, text, lexed.Code, kGroupedUpdateMade, roads);
}

std::vector<TRoad> ProductRoads(const fs::path& source)
{
    std::vector<TRoad> roads;
    for (auto it = fs::recursive_directory_iterator(source); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory()) {
            if (SkippedFolder(it->path())) it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (extension != ".cpp" && extension != ".h" && extension != ".py" && extension != ".sql") continue;
        FindRoads(fs::relative(it->path(), source).generic_string(), ReadFile(it->path()), roads);
    }
    std::sort(roads.begin(), roads.end(), [](const TRoad& a, const TRoad& b) {
        return std::tie(a.File, a.Line) < std::tie(b.File, b.Line);
    });
    return roads;
}

// An entry names a road of a file its path covers, by the text on the road's line.
bool Names(const TPlace& entry, const TRoad& road)
{
    const std::string path = entry.Path;
    const bool covers = path.back() == '/' ? road.File.rfind(path, 0) == 0 : road.File == path;
    return covers && (entry.Road == nullptr || road.Text.find(entry.Road) != std::string::npos);
}

const TPlace* EntryNaming(std::span<const TPlace> entries, const TRoad& road)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const TPlace& e) { return Names(e, road); });
    return found == entries.end() ? nullptr : &*found;
}

// An entry that names no road is stale; one that names more roads than
// listed lets a new road in beside the listed ones.
void ExpectNamesItsRoads(const TPlace& entry, int named)
{
    if (entry.Road == nullptr) {
        EXPECT_GT(named, 0) << entry.Path << " is listed (" << entry.Reason << ") but writes neither table any more: "
                            << "take it off the list.";
        return;
    }
    EXPECT_EQ(named, entry.Count) << entry.Path << ": \"" << entry.Road << "\" is listed for " << entry.Count
                                  << " road(s) (" << entry.Reason << "): take a stale entry off the list, and list a "
                                  << "new road by what stands on its line.";
}

}  // namespace

TEST(SubscriberRoads, EveryWriterOfASubscriberOrPaymentGoesThroughTheMechanism)
{
    const std::vector<TRoad> roads = ProductRoads(VX_SOURCE_DIR);
    std::map<const TPlace*, int> named;
    int mechanism = 0, allowed = 0;
    for (const TRoad& r : roads) {
        if (const TPlace* m = EntryNaming(kMechanism, r)) {
            ++mechanism;
            ++named[m];
        } else if (const TPlace* a = EntryNaming(kAllowed, r)) {
            ++allowed;
            ++named[a];
        } else {
            ADD_FAILURE() << r.File << ":" << r.Line << " writes TBL_ADDRESS or TBL_PAYMENT outside the "
                          << "subscriber's read-modify-write: " << r.Text << "\n  Write the subscriber through "
                          << "TVxSubscriberRowWrite (Lock, Read, Change/Write, MoveExpiration, FileRecord, Delete), or "
                          << "a payment through TPdmAddPayment, so the subscriber is locked before it is read again.";
        }
    }
    for (const TPlace& entry : kMechanism) ExpectNamesItsRoads(entry, named[&entry]);
    for (const TPlace& entry : kAllowed) ExpectNamesItsRoads(entry, named[&entry]);
    std::cout << "Roads writing TBL_ADDRESS or TBL_PAYMENT: " << roads.size() << " found, " << mechanism
              << " the mechanism's own writes, " << allowed << " listed exceptions.\n";
    EXPECT_GT(mechanism, 4);
}
