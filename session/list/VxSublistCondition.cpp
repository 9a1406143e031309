/*
 * Checks conditions typed by a user and runs them inside larger statements. SublistConditionFault
 * scans the text once, stepping over quoted parts, and both VxCheckSublistCondition and
 * VxReadSublistRows call it before they build any SQL. The check only prepares its statement,
 * while the read also insists on a plain select and rolls back to a savepoint afterwards.
 * RenameSublistColumn walks the text with the same quote and word rules, so both agree on what an
 * identifier is.
 */
#include "session/list/VxSublistCondition.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <cctype>
#include <vector>

namespace {

bool IsWordChar(char c)
{
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The end of the literal or quoted name that starts at `i` (its closing
// quote; a doubled quote stands for itself), or npos when it is not closed.
std::size_t QuotedEnd(const std::string& text, std::size_t i)
{
    const char quote = text[i];
    for (std::size_t end = i + 1; end < text.size(); ++end) {
        if (text[end] != quote) continue;
        // In 'O''Brien' the quotes at 2 and 3 are skipped as a pair and the one at 9 is returned.
        if (end + 1 < text.size() && text[end + 1] == quote) {
            ++end;
            continue;
        }
        return end;
    }
    return std::string::npos;
}

void RunPlain(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& sql)
{
    TVxFBQuery q(db, tr);
    q.SetSQL(sql);
    q.ExecQuery();
}

}  // namespace

std::string SublistConditionFault(const std::string& condition)
{
    int depth = 0;
    bool anything = false;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < condition.size(); ++i) {
        const char c = condition[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = QuotedEnd(condition, i);
            if (end == std::string::npos) return "The sublist condition has a text or name that is not closed.";
            // Leaves i on the closing quote; the loop's own step then moves past it.
            i = end;
            anything = true;
            continue;
        }
        if (c == ';') return "The sublist condition may not contain a semicolon.";
        if ((c == '-' && i + 1 < condition.size() && condition[i + 1] == '-') ||
            (c == '/' && i + 1 < condition.size() && condition[i + 1] == '*'))
            return "The sublist condition may not contain a comment.";
        if (c == '(') ++depth;
        // Tested at every ")" and not just at the end: "1=1) or (1=1" balances, yet would close
        // the parenthesis the caller puts around it.
        if (c == ')' && --depth < 0) return "The sublist condition closes a parenthesis it did not open.";
        if (IsWordChar(c)) {
            std::size_t end = i;
            while (end < condition.size() && IsWordChar(condition[end])) ++end;
            words.push_back(Upper(condition.substr(i, end - i)));
            i = end - 1;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) anything = true;
    }
    if (!anything) return "The sublist condition is empty.";
    if (depth != 0) return "The sublist condition leaves a parenthesis open.";
    for (std::size_t w = 0; w < words.size(); ++w) {
        // Quoted text never enters the word list, so the literal 'GEN_ID' passes. NEXT is refused
        // only when VALUE is the following word, whatever spacing stands between them.
        if (words[w] == "GEN_ID" || (words[w] == "NEXT" && w + 1 < words.size() && words[w + 1] == "VALUE"))
            return "The sublist condition may not use generators (GEN_ID, NEXT VALUE FOR).";
    }
    return {};
}

bool IsSimpleSampleCondition(const std::string& condition)
{
    return Upper(condition).find("SIMPLE_SAMPLE") != std::string::npos;
}

void VxCheckSublistCondition(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& condition)
{
    const std::string fault = SublistConditionFault(condition);
    if (!fault.empty()) throw EVxSublistCondition(fault);
    TVxFBQuery query(db, tr);
    query.SetSQL("select ADDRESS_ID from TBL_ADDRESS where (" + condition + ")");
    // Preparing makes the database parse the statement and resolve its names without fetching any
    // rows.
    query.Prepare();
    query.Unprepare();
}

std::vector<std::vector<std::string>> VxReadSublistRows(TVxFBDatabase& db, TVxFBTransaction& tr,
                                                         const std::string& columns, const std::string& table,
                                                         const std::string& filter, const std::string& condition)
{
    const std::string fault = SublistConditionFault(condition);
    if (!fault.empty()) throw EVxSublistCondition(fault);
    TVxFBQuery query(db, tr);
    query.ParamCheck = false;  // a ":" of the user's text is no parameter of ours
    // The parentheses keep an "or" from widening the filter: A=1 with B=2 or C=3 becomes "(A=1)
    // and (B=2 or C=3)".
    query.SetSQL("select " + columns + " from " + table + " where " + (filter.empty() ? "" : "(" + filter + ") and ") +
                 "(" + condition + ")");
    query.Prepare();
    if (!query.IsPlainSelect()) throw EVxSublistCondition("The sublist condition does not make a plain select.");
    std::vector<std::vector<std::string>> rows;
    // Set before the query runs, so that whatever the select sets off falls inside it. The rows
    // are copied out as text and survive the rollback.
    RunPlain(db, tr, "savepoint VX_SUBLIST_READ");
    try {
        for (query.ExecQuery(); !query.Eof(); query.Next()) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int i = 0; i < query.FieldCount(); ++i)
                row.push_back(query.Fields(i).IsNull() ? std::string() : query.Fields(i).AsString());
        }
        query.Close();
    } catch (...) {
        // Rolling back to a savepoint leaves the savepoint itself in place, so it is released as
        // well; "only" spares any set after it. The first error then goes on to the caller.
        RunPlain(db, tr, "rollback to savepoint VX_SUBLIST_READ");
        RunPlain(db, tr, "release savepoint VX_SUBLIST_READ only");
        throw;
    }
    RunPlain(db, tr, "rollback to savepoint VX_SUBLIST_READ");
    RunPlain(db, tr, "release savepoint VX_SUBLIST_READ only");
    return rows;
}

std::string RenameSublistColumn(const std::string& condition, const std::string& from, const std::string& to)
{
    const std::string name = Upper(from);
    std::string result;
    for (std::size_t i = 0; i < condition.size();) {
        const char c = condition[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = QuotedEnd(condition, i);
            // A quote that is never closed takes the rest of the text with it, copied unchanged.
            const std::size_t stop = end == std::string::npos ? condition.size() : end + 1;
            result += condition.substr(i, stop - i);
            i = stop;
            continue;
        }
        if (IsWordChar(c)) {
            std::size_t end = i;
            while (end < condition.size() && IsWordChar(condition[end])) ++end;
            const std::string word = condition.substr(i, end - i);
            // Whole words are compared, and scanning goes on after the old word, so a new name
            // that contains the old one is not renamed again.
            result += Upper(word) == name ? to : word;
            i = end;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}
