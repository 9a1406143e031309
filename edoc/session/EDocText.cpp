// Fixed-column helpers of the eDoc lines (see EDocText.h).
#include "edoc/session/EDocText.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <cctype>

namespace edoc {

// Reads and writes fields of fixed-column lines, with columns counted from 1. The readers build on
// Cols and ColChar, which answer a column outside the line with empty text or a blank, so callers
// need no length checks on short lines.
std::string Cols(const std::string& line, int from, int count)
{
    const std::size_t start = static_cast<std::size_t>(from - 1);
    if (from < 1 || start >= line.size() || count <= 0) return {};
    return line.substr(start, static_cast<std::size_t>(count));
}

std::string ColsTrim(const std::string& line, int from, int count)
{
    return Trim(Cols(line, from, count));
}

char ColChar(const std::string& line, int column)
{
    if (column < 1 || static_cast<std::size_t>(column) > line.size()) return ' ';
    return line[static_cast<std::size_t>(column - 1)];
}

int ColInt(const std::string& line, int from, int count)
{
    return StrToIntSafe(ColsTrim(line, from, count));
}

void SetCols(std::string& line, int from, const std::string& text)
{
    const std::size_t start = static_cast<std::size_t>(from - 1);
    // Pads first so that the replacement fits: "AB" at column 5 of a three-character line gives
    // six columns, with column 4 blank. Later columns never shift.
    if (line.size() < start + text.size()) line.resize(start + text.size(), ' ');
    line.replace(start, text.size(), text);
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string PadTo(const std::string& text, std::size_t width)
{
    std::string result = text.substr(0, width);
    result.resize(width, ' ');
    return result;
}

std::string RightJustify(const std::string& value, std::size_t width)
{
    // A value that is too long stays whole, whereas PadTo cuts it to the width.
    return value.size() >= width ? value : std::string(width - value.size(), ' ') + value;
}

std::string USDateToISO(const std::string& text)
{
    const std::string date = Trim(text);
    // Anything shorter than MM/DD/YYYY gives an empty date; "01/21/2024" becomes "2024-01-21".
    if (date.size() < 10) return {};
    return date.substr(6, 4) + "-" + date.substr(0, 2) + "-" + date.substr(3, 2);
}

std::string ReplyValue(const std::string& reply, std::size_t count)
{
    // The first three characters are dropped before counting: "OK 12345" with a count of 4 gives
    // "1234".
    return reply.size() <= 3 ? std::string() : Trim(reply.substr(3, count));
}

}  // namespace edoc
