// The roads check of the subscriber's read-modify-write: every place in the
// product sources that writes TBL_ADDRESS or TBL_PAYMENT must stand in the
// mechanism's modules (where the subscriber is locked before it is read
// again and the write is guarded, TVxSubscriberRowWrite), or in the short
// list of exceptions below, each with its reason. A new writer that
// bypasses the mechanism fails here, named by file and line.
//
// A road is found by its shape, in the product's text with its comments
// dropped and its string continuations joined:
//   - SQL that updates, inserts into, deletes from or merges into either
//     table, in any case (C++ and Python string literals, SQL files);
//   - either table named to code that builds the SQL from the name: the
//     first argument of a call that inserts, updates, deletes or writes
//     (an income writer, a guarded update, an optimistic dataset), or the
//     write table of a named data set or import definition.
#include "testsupport/folders/TestFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TPlace {
    const char* Path;  // a file, or a folder ending in "/"
    const char* Reason;
};

// The mechanism's own modules.
const TPlace kMechanism[] = {
    {"subscribers/record/TVxSubscriberRowWrite.cpp",
     "the subscriber's row, locked before it is read again, and the payment records filed under that lock"},
    {"subscribers/payments/TPdmAddPayment.cpp", "a payment road's own payment row, stored with its subscriber locked"},
    {"subscribers/payments/TPdmPayments.cpp",
     "payment history changes, written only over the payment as it was shown, with the subscriber locked"},
    {"subscribers/record/TPdmEditAddress.cpp",
     "the subscriber screen's row, locked and written only over the version it read (TVxFBGuardedUpdate)"},
};

// The exceptions, each with its reason.
const TPlace kAllowed[] = {
    {"closeissue/", "the close of issue holds the list to itself: no other user works on it while it runs"},
    {"import/", "the import fills a new list before anyone opens it"},
    {"tools/make-sample-list/", "makes a new sample list of its own for demonstrations and tests"},
    {"tools/make-close-fixture/", "makes a new fixture list of its own for tests and benchmarks"},
    {"db/program.sql", "Prune Records deletes payments older than the kept span; no road computes from them"},
    {"runtime/lib/listservice.py",
     "list servicing writes the service's address corrections after asking every other user to leave the list"},
    {"listconfig/tables/TPdmRates.cpp",
     "a rate's removal moves its subscribers in one set-based update whose condition, the old rate, is its guard"},
    {"reports/gather/",
     "reports write only their scratch column REPORT_SORT and file renewal-notice records, which move no expiration"},
    {"session/list/TPdmList.cpp",
     "the list's named data sets over both tables: reports and the income routines read them, only the close edits "
     "through them"},
    {"subscribers/income/VxIncomeConversions.cpp",
     "the earned-income conversion files and corrects its own conversion records (codes 97 and 98), which no payment "
     "road changes; it moves no expiration"},
};

struct TRoad {
    std::string File;  // relative to the source folder
    int Line = 0;
    std::string Text;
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

int LineAt(const std::string& text, std::size_t at)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// A string literal of the text, continuations joined.
struct TLiteral {
    std::size_t Begin = 0;  // where it starts in the text
    std::string Value;
    std::string CodeBefore;  // the code just before it, other literals as ""
};

// How much of the code before a literal its shape is read from.
constexpr std::size_t kCodeBefore = 120;

// The literals of C++ or Python text, comments dropped.
std::vector<TLiteral> Literals(const std::string& text, bool python)
{
    std::vector<TLiteral> literals;
    std::string code;   // code since the last literal
    std::string shape;  // all code so far, literals as ""
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto add = [&](std::size_t begin, std::string value) {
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
        if (!python && c == '/' && i + 1 < n && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (!python && c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            continue;
        }
        if (python && c == '#') {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (!python && c == 'R' && i + 1 < n && text[i + 1] == '"' &&
            (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
            const std::size_t open = text.find('(', i + 2);
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = text.find(close, open);
            add(i, text.substr(open + 1, end - open - 1));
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
            add(i, std::move(value));
            i = j + quote.size();
            continue;
        }
        if (!python && c == '\'') {  // a character literal
            i = text.find('\'', i + (i + 1 < n && text[i + 1] == '\\' ? 3 : 2)) + 1;
            code += "' '";
            continue;
        }
        code += c;
        ++i;
    }
    return literals;
}

const std::regex kWritingSql(
    R"(\b(update\s+or\s+insert\s+into|update|insert\s+into|delete\s+from|merge\s+into)\s+(tbl_address|tbl_payment)\b)",
    std::regex::icase);
const std::regex kTableName(R"(^\s*(tbl_address|tbl_payment)\s*$)", std::regex::icase);
// The table as the first argument of a writer, or the write table of a definition.
const std::regex kWriterCall(R"((\w*(insert|update|delete|write)\w*|SetOptimisticEdits)\s*\(\s*$)", std::regex::icase);
const std::regex kDefinition(R"(\{\s*""\s*,\s*(""\s*,\s*|\w+\s*,\s*)?$)");

void FindRoads(const std::string& file, const std::string& text, std::vector<TRoad>& roads)
{
    const std::string extension = fs::path(file).extension().string();
    auto road = [&](const std::string& in, std::size_t at, const std::string& what) {
        roads.push_back({file, LineAt(in, at), what.substr(0, 100)});
    };
    if (extension == ".sql") {
        // Comments go; their lines stay, so the line numbers do too.
        const std::string stripped = std::regex_replace(text, std::regex(R"(--[^\n]*)"), "");
        for (std::sregex_iterator it(stripped.begin(), stripped.end(), kWritingSql), end; it != end; ++it)
            road(stripped, static_cast<std::size_t>(it->position()), it->str());
        return;
    }
    for (const TLiteral& literal : Literals(text, extension == ".py")) {
        std::smatch m;
        if (std::regex_search(literal.Value, m, kWritingSql)) {
            road(text, literal.Begin, literal.Value);
        } else if (std::regex_match(literal.Value, kTableName) &&
                   (std::regex_search(literal.CodeBefore, kWriterCall) ||
                    std::regex_search(literal.CodeBefore, kDefinition))) {
            road(text, literal.Begin, literal.Value);
        }
    }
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

bool Covers(const TPlace& place, const std::string& file)
{
    const std::string path = place.Path;
    return path.back() == '/' ? file.rfind(path, 0) == 0 : file == path;
}

const TPlace* PlaceOf(const TPlace* begin, const TPlace* end, const std::string& file)
{
    const TPlace* found = std::find_if(begin, end, [&](const TPlace& p) { return Covers(p, file); });
    return found == end ? nullptr : found;
}

}  // namespace

TEST(SubscriberRoads, EveryWriterOfASubscriberOrPaymentGoesThroughTheMechanism)
{
    const std::vector<TRoad> roads = ProductRoads(VX_SOURCE_DIR);
    std::map<std::string, int> used;
    int mechanism = 0, allowed = 0;
    for (const TRoad& r : roads) {
        if (const TPlace* p = PlaceOf(std::begin(kMechanism), std::end(kMechanism), r.File)) {
            ++mechanism;
            ++used[p->Path];
        } else if (const TPlace* a = PlaceOf(std::begin(kAllowed), std::end(kAllowed), r.File)) {
            ++allowed;
            ++used[a->Path];
        } else {
            ADD_FAILURE() << r.File << ":" << r.Line << " writes TBL_ADDRESS or TBL_PAYMENT outside the "
                          << "subscriber's read-modify-write: " << r.Text << "\n  Write the subscriber through "
                          << "TVxSubscriberRowWrite (Lock, Read, Change/Write, MoveExpiration, FileRecord, Delete), or "
                          << "a payment through TPdmAddPayment, so the subscriber is locked before it is read again.";
        }
    }
    // A listed place that writes neither table any more is a stale entry.
    auto stale = [&used](const TPlace& p) {
        EXPECT_GT(used[p.Path], 0) << p.Path << " is listed (" << p.Reason << ") but writes neither table any more: "
                                   << "take it off the list.";
    };
    std::for_each(std::begin(kMechanism), std::end(kMechanism), stale);
    std::for_each(std::begin(kAllowed), std::end(kAllowed), stale);
    std::cout << "Roads writing TBL_ADDRESS or TBL_PAYMENT: " << roads.size() << " found, " << mechanism
              << " through the mechanism's modules, " << allowed << " in the listed exceptions.\n";
    EXPECT_GT(mechanism, 4);
}
