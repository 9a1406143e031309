// Text helpers (see ReportText.h).
#include "reports/engine/values/ReportText.h"

// Two independent helpers that return a changed copy: one shifts a to z by the fixed ASCII
// distance, the other cuts blanks, giving an empty text when nothing else is there.
std::string Upper(std::string text)
{
    for (char& ch : text)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return text;
}

std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
