// Fixed-column texts of the presort input (see SortInputText.h).
#include "closeissue/sortinput/SortInputText.h"

#include "foundation/text/VxDateTime.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace sortinput {

std::string Pad(const std::string& text, std::size_t width)
{
    std::string result = text.substr(0, width);
    result.resize(width, ' ');
    return result;
}

std::string Zeros(std::int64_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, static_cast<long long>(value));
    return buffer;
}

std::string Blanks(std::int64_t value, int width)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%*lld", width, static_cast<long long>(value));
    return buffer;
}

std::string ZeroLeft(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

void PutAt(std::string& line, std::size_t column, const std::string& text)
{
    if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
    line.replace(column - 1, text.size(), text);
}

void PutField(std::string& line, std::size_t column, const std::string& text, std::size_t width)
{
    PutAt(line, column, Pad(text, width));
}

std::string YN(bool flag) { return flag ? "Y" : "N"; }

bool DigitsOrBlanks(const std::string& text)
{
    for (const char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != ' ') return false;
    return true;
}

bool LettersDigitsOrBlanks(const std::string& text)
{
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') return false;
    return true;
}

std::string NoControls(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return result;
}

std::string UsDate(TDateTime date)
{
    return date == 0 ? std::string(10, ' ') : FormatDateTimeUS("mm/dd/yyyy", date);
}

std::string Weight6(double pounds)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%06.4f", pounds);
    return buffer;
}

std::string Count4(int value)
{
    value = std::abs(value);
    return value > 9999 ? "****" : Blanks(value, 4);
}

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> pieces(1);
    for (const char c : text) {
        if (c == separator) pieces.emplace_back();
        else pieces.back() += c;
    }
    return pieces;
}

std::vector<std::string> ExpandZipItem(const std::string& item)
{
    const std::size_t dash = item.find('-');
    if (dash == std::string::npos || dash == 0) return {item};
    const std::string a = item.substr(0, dash), b = item.substr(dash + 1);
    auto digits = [](const std::string& t) {
        if (t.empty() || t.size() > 9) return false;
        for (const char c : t)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    if (!digits(a) || !digits(b)) return {item};
    std::vector<std::string> zips;
    for (long long n = std::stoll(a); n <= std::stoll(b); ++n) zips.push_back(Zeros(n, static_cast<int>(a.size())));
    return zips;
}

std::string SackMaxWeight(int weight)
{
    const std::string text = ZeroLeft(std::to_string(weight), 3);
    return text < "010" || text > "070" ? "070" : text;
}

}  // namespace sortinput
