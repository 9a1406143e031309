// Scanner that finds the named parameters of a statement text.
#include "platform/fb/VxFBSqlParams.h"

#include <cctype>

namespace {

// Turns :NAME parameters into positional ? markers in one pass from left to right, and compares
// names by ASCII case folding. Each branch of the scanner consumes a whole stretch (quoted text,
// comment, parameter or single character) and moves the index past it, so a colon inside a literal
// or comment is never tested as a parameter. Names and markers are added together, which keeps
// them in step: "A = :id OR B = :Id" gives two markers and the names ID, ID.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

}  // namespace

std::string VxFBUpper(std::string text)
{
    for (char& c : text) c = VxFBAsciiUpper(c);
    return text;
}

bool VxFBSameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (VxFBAsciiUpper(a[i]) != VxFBAsciiUpper(b[i])) return false;
    }
    return true;
}

TVxFBParsedSql VxFBParseNamedParams(const std::string& sql)
{
    TVxFBParsedSql out;
    out.Sql.reserve(sql.size());
    const std::size_t n = sql.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // Quoted text or identifier; a doubled quote stays inside.
            std::size_t j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // In 'it''s' the second quote is followed by another, so both are skipped and
                    // the text runs on to the last one.
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // An unclosed quote takes the rest of the statement as it stands.
            const std::size_t end = j < n ? j + 1 : n;
            out.Sql.append(sql, i, end - i);
            i = end;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            std::size_t end = sql.find('\n', i);
            // The newline is left for the last branch to copy, so the comment still ends there in
            // the output.
            end = end == std::string::npos ? n : end;
            out.Sql.append(sql, i, end - i);
            i = end;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            std::size_t end = sql.find("*/", i + 2);
            end = end == std::string::npos ? n : end + 2;
            out.Sql.append(sql, i, end - i);
            i = end;
        } else if (c == ':' && i + 1 < n && IsNameStart(sql[i + 1])) {
            std::size_t j = i + 1;
            while (j < n && IsNameChar(sql[j])) ++j;
            out.Names.push_back(VxFBUpper(sql.substr(i + 1, j - i - 1)));
            out.Sql += '?';
            i = j;
        } else {
            out.Sql += c;
            ++i;
        }
    }
    return out;
}
