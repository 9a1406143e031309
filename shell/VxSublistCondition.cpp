/*
 * Screens a user-written condition in two stages. The first is one pass over its characters that
 * returns the first broken rule as a sentence; the second puts the text into a fixed select and
 * has the database prepare it. The words met outside literals are collected during the pass and
 * judged after it. The select is prepared and released but not run, so the check reads no rows.
 */
#include "shell/VxSublistCondition.h"

#include "platform/fb/TVxFBQuery.h"

#include <cctype>
#include <vector>

namespace {

bool IsWordChar(char c)
{
    // The cast matters because isalnum is undefined for negative char values. Counting _ and $ as
    // word characters keeps MY_GEN_ID one word, so it is not taken for GEN_ID.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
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
            // A doubled quote stands for itself inside the literal or name.
            std::size_t end = i + 1;
            // In 'O''Brien' the quote at index 2 is followed by another, so both are skipped and
            // the literal ends at index 9.
            for (; end < condition.size(); ++end) {
                if (condition[end] != c) continue;
                if (end + 1 < condition.size() && condition[end + 1] == c) {
                    ++end;
                    continue;
                }
                break;
            }
            if (end >= condition.size()) return "The sublist condition has a text or name that is not closed.";
            i = end;
            anything = true;
            continue;
        }
        if (c == ';') return "The sublist condition may not contain a semicolon.";
        if ((c == '-' && i + 1 < condition.size() && condition[i + 1] == '-') ||
            (c == '/' && i + 1 < condition.size() && condition[i + 1] == '*'))
            return "The sublist condition may not contain a comment.";
        if (c == '(') ++depth;
        // Testing at each closing refuses ")(", whose depth would be back at 0 by the end.
        if (c == ')' && --depth < 0) return "The sublist condition closes a parenthesis it did not open.";
        if (IsWordChar(c)) {
            std::size_t end = i;
            while (end < condition.size() && IsWordChar(condition[end])) ++end;
            words.push_back(Upper(condition.substr(i, end - i)));
            // The loop's own ++i then lands on the first character after the word.
            i = end - 1;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) anything = true;
    }
    if (!anything) return "The sublist condition is empty.";
    if (depth != 0) return "The sublist condition leaves a parenthesis open.";
    // Neighbours in the list count whatever the spacing between them. Literals add no words, so
    // the text 'GEN_ID' passes.
    for (std::size_t w = 0; w < words.size(); ++w) {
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
    // The text rules must run first, because the condition is pasted into the SQL as it stands.
    const std::string fault = SublistConditionFault(condition);
    if (!fault.empty()) throw EVxSublistCondition(fault);
    TVxFBQuery query(db, tr);
    query.SetSQL("select ADDRESS_ID from TBL_ADDRESS where (" + condition + ")");
    query.Prepare();
    query.Unprepare();
}
