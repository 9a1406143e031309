// VxStrUtil: text routines of the whole program. The rules here are exact
// (1-based positions, which characters count, what an odd length gives),
// because callers all over the program depend on them as they are.
#include "foundation/text/VxStrUtil.h"

#include "platform/os/FileNames.h"
#include "platform/os/SideFiles.h"
#include "platform/os/StagedOutput.h"

#include "base/VxException.h"
#include "base/VxWindows1252.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Plain char may be signed, so a byte above 0x7F could compare as negative. Read as 0 to 255 it
// stays above the blank in Trim, and its upper half is a valid index in UrlEncode.
unsigned char Code(char ch)
{
    return static_cast<unsigned char>(ch);
}

bool IsDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

bool IsWhitespaceChar(char ch)
{
    return ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}

bool InSet(char ch, std::string_view set)
{
    return set.find(ch) != std::string_view::npos;
}

// Characters from..to, 1-based and inclusive, are all digits.
bool DigitsAt(const std::string& text, std::size_t from, std::size_t to)
{
    // The upper bound is checked once here, so the loop can index freely. `from` must be at least
    // 1, because position 1 is index 0.
    if (to > text.size()) return false;
    for (std::size_t i = from; i <= to; ++i) {
        if (!IsDigit(text[i - 1])) return false;
    }
    return true;
}

// The 1-based character at pos is one of the given ones.
bool CharAt(const std::string& text, std::size_t pos, std::string_view allowed)
{
    return pos >= 1 && pos <= text.size() && InSet(text[pos - 1], allowed);
}

std::string UpperAscii(std::string text)
{
    for (char& ch : text) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return text;
}

// Cuts or pads on the left, so the right-hand end survives: "5" at width 2 with '0' gives "05",
// and "012" gives "12".
std::string FitLeft(const std::string& text, std::size_t width, char pad)
{
    if (text.size() >= width) return text.substr(text.size() - width);
    return std::string(width - text.size(), pad) + text;
}

std::string PadToWidth(const std::string& digits, int width)
{
    // A width of zero or less counts as 0, which gives an empty result for the non-empty number
    // texts passed in.
    const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
    // A number that does not fit is shown as stars, not cut to a wrong value: "1234" at width 3
    // gives "***". A minus sign counts as a character and the zeros go before it, so -5 at width 4
    // gives "00-5".
    if (digits.size() > w) return std::string(w, '*');
    return std::string(w - digits.size(), '0') + digits;
}

int HexDigitValue(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    // -1 ends the digit scan in StrToIntSafe.
    return -1;
}

// Every run of single quotes made even, so the text can stand between two
// quotes as one SQL literal; quotes already doubled stay as they are.
std::string EvenQuoteRuns(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\'') {
            out += text[i++];
            continue;
        }
        std::size_t run = 0;
        while (i < text.size() && text[i] == '\'') ++run, ++i;
        // An odd run gains one quote and an even run stays: 1 gives 2, 2 gives 2, 3 gives 4.
        out.append(run + run % 2, '\'');
    }
    return out;
}

// Doubles quotes without regard to runs, unlike EvenQuoteRuns: a pair already doubled becomes
// four, so the literal stands for exactly the characters given.
std::string DoubleQuotes(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char ch : text) {
        out += ch;
        if (ch == '\'') out += '\'';
    }
    return out;
}

void ReplaceFirst(std::string& text, char from, char to, int count)
{
    for (char& ch : text) {
        // The limit is tested before the replacement, so a count of 2 with '*' and '%' turns
        // "a*b*c*" into "a%b%c*".
        if (count == 0) return;
        if (ch == from) {
            ch = to;
            --count;
        }
    }
}

}  // namespace

std::string Trim(std::string_view text)
{
    // Both ends move inwards over bytes up to 0x20. A text of nothing but blanks makes first meet
    // last and gives an empty string; bytes above 0x7F, such as a Windows-1252 hard space, are
    // kept.
    std::size_t first = 0, last = text.size();
    while (first < last && Code(text[first]) <= ' ') ++first;
    while (last > first && Code(text[last - 1]) <= ' ') --last;
    return std::string(text.substr(first, last - first));
}

// Lists of lines ------------------------------------------------------------

void AppendStringsToFile(const TVxLines& lines, const std::string& fileName)
{
    if (fileName.empty()) return;
    // A log: appended, the lines already there untouched even when the write
    // fails half-way, and never onto a list (SideFiles.h).
    std::string block;
    // Lines end in a bare LF here, while SaveStringsToFile writes CR LF. The block is built whole
    // first so that it goes out in a single append.
    for (const std::string& line : lines) block += line + "\n";
    vxos::AppendToSideFile(fileName, block);
}

void SaveStringsToFile(const TVxLines& lines, const std::string& fileName, bool ownerOnly)
{
    using Access = vxos::StagedOutput::Access;
    vxos::StagedOutput out(fileName, ownerOnly ? Access::Private : Access::AsBefore);
    for (const std::string& line : lines)
        out.Stream() << line << "\r\n";
    // Commit comes after the last line; an exception while streaming leaves the function before
    // this point, without a commit.
    out.Commit();
}

// An empty delimiter matches nothing, so the whole text comes back trimmed as a single part.
TVxLines SplitString(const std::string& text, bool keepDelimiters, const std::string& delimiter)
{
    return SplitStringByDelims(text, keepDelimiters, TDelimlist{delimiter});
}

TVxLines SplitStringByDelims(const std::string& text, bool keepDelimiters, const TDelimlist& delimiters)
{
    // The next part begins one character after a delimiter's first character,
    // so the rest of a longer delimiter belongs to the next part.
    TVxLines parts;
    std::size_t start = 0;  // index where the current part begins
    // The scan advances one character at a time even after a match, so matches may overlap. With
    // "--" as delimiter, "a--b" gives "a" and "-b", while "a---b" gives "a", "" and "-b".
    for (std::size_t p = 0; p < text.size(); ++p) {
        for (const std::string& delim : delimiters) {
            if (delim.empty() || text.compare(p, delim.size(), delim) != 0) continue;
            parts.push_back(Trim(std::string_view(text).substr(start, p - start)));
            // The delimiter is added as given, untrimmed, between the parts it separates.
            if (keepDelimiters) parts.push_back(delim);
            start = p + 1;
        }
    }
    // The last part is added even when it is empty: "a," split at "," gives "a" and "", and an
    // empty text gives one empty part. VersionParts therefore gets at least one part.
    parts.push_back(Trim(std::string_view(text).substr(std::min(start, text.size()))));
    return parts;
}

int IndexOfString(const std::string& text, const TVxLines& lines)
{
    const auto it = std::find(lines.begin(), lines.end(), text);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

int IndexOfContaining(const std::string& text, const TVxLines& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty search text is found in any line, so it gives index 0 for a non-empty list.
        if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

// Compares upper-cased copies. UpperAscii changes a to z alone, so accented letters still have to
// match exactly.
int IndexOfContainingText(const std::string& text, const TVxLines& lines)
{
    const std::string upper = UpperAscii(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (UpperAscii(lines[i]).find(upper) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

// Character tests ------------------------------------------------------------

bool IsAllChar(const std::string& text, char ch)
{
    // An empty text fails here, although all_of alone would accept it.
    return !text.empty() && std::all_of(text.begin(), text.end(), [ch](char c) { return c == ch; });
}

bool IsAllDigits(const std::string& text)
{
    // An empty text passes, unlike in IsAllChar and IsWhitespace, so a caller that needs digits to
    // be present must also check the length.
    return std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsWhitespace(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsWhitespaceChar);
}

bool ContainsAnyChar(const std::string& text, const std::string& set)
{
    return text.find_first_of(set) != std::string::npos;
}

bool IsPrintableChar(char ch)
{
    // The range is ASCII from blank to tilde. Windows-1252 letters fall outside it, which decides
    // what BlankNonPrintable and the escaping routines do with them.
    return Code(ch) >= 32 && Code(ch) <= 126;
}

bool IsCarrierRoute(const std::string& text)
{
    // The text is not trimmed and the route letter must be a capital: "C001" passes, "c001" and
    // "C001 " do not.
    return text.size() == 4 && CharAt(text, 1, CarrierRouteTypes) && DigitsAt(text, 2, 4);
}

bool IsTwoCharCode(const std::string& text)
{
    return Trim(text).size() == 2;
}

bool IsSixOrNineDigitCode(const std::string& text)
{
    if (!IsAllDigits(text)) return false;
    // The first digit tells the two lengths apart: nine digits must begin with 9, six digits must
    // not. The size tests come first, so text[0] is not read from an empty text.
    return (text.size() == 9 && text[0] == '9') || (text.size() == 6 && text[0] != '9');
}

// The trimmed length selects the shape to test, and `forms` decides whether that shape is
// accepted. A well-formed code whose form is not in the set is refused just like a malformed one.
bool IsValidZip(const std::string& text, TVxZipSet forms)
{
    using Z = TVxZipLengths;
    const std::string zip = Trim(text);
    switch (zip.size()) {
    case 0: return forms.Contains(Z::ZIP0);
    case 3: return IsAllDigits(zip) && forms.Contains(Z::ZIP3);
    // Four characters can mean two things: the word "FIRM" under OTHER, or four digits under
    // PLUS4.
    case 4: return (zip == "FIRM" && forms.Contains(Z::OTHER)) || (IsAllDigits(zip) && forms.Contains(Z::PLUS4));
    case 5:
        return (IsAllDigits(zip) && forms.Contains(Z::ZIP5)) ||
               ((zip == "FIRM " || zip == "FORGN" || zip == "OTHER") && forms.Contains(Z::OTHER));
    case 6:
        // Five digits and a capital route letter, such as "12345C".
        return forms.Contains(Z::ZIP5_WITH_ROUTE_TYPE) && DigitsAt(zip, 1, 5) && CharAt(zip, 6, CarrierRouteTypes);
    // The test is the length of seven and a blank in the middle, as in "K1A 0B1"; the letters and
    // digits around it are not looked at.
    case 7: return zip[3] == ' ' && forms.Contains(Z::ZIP_CANADA);
    case 9: return IsAllDigits(zip) && forms.Contains(Z::ZIP9);
    // The hyphenated form "12345-6789" falls under the same ZIP9 member as the nine bare digits.
    case 10: return DigitsAt(zip, 1, 5) && zip[5] == '-' && DigitsAt(zip, 7, 10) && forms.Contains(Z::ZIP9);
    default: return false;
    }
}

bool IsValidPhone(const std::string& text, bool required)
{
    const std::string phone = Trim(text);
    switch (phone.size()) {
    // A text of blanks is empty after trimming, so it is valid exactly when the number is not
    // required.
    case 0: return !required;
    case 7:
    case 10: return IsAllDigits(phone);
    // Seven digits with one separator, "555-1234" or "555 1234": digits at positions 1 to 3 and 5
    // to 8.
    case 8: return CharAt(phone, 4, "- ") && DigitsAt(phone, 1, 3) && DigitsAt(phone, 5, 8);
    case 12:
        // The form "555-123-4567". The two separators are tested on their own, so a hyphen and a
        // blank may be mixed.
        return CharAt(phone, 4, "- ") && CharAt(phone, 8, "- ") && DigitsAt(phone, 1, 3) &&
               DigitsAt(phone, 5, 7) && DigitsAt(phone, 9, 12);
    case 13:
        // The form "(555)123-4567": brackets at positions 1 and 5, digits at 2 to 4, 6 to 8 and 10
        // to 13.
        return CharAt(phone, 1, "(") && CharAt(phone, 5, ")") && DigitsAt(phone, 2, 4) &&
               DigitsAt(phone, 6, 8) && DigitsAt(phone, 10, 13);
    case 14:
        // The form "(555) 123-4567": the blank after the bracket moves the later digits one place
        // to the right of the 13-character form.
        return CharAt(phone, 1, "(") && CharAt(phone, 5, ")") && CharAt(phone, 6, " ") &&
               DigitsAt(phone, 2, 4) && DigitsAt(phone, 7, 9) && DigitsAt(phone, 11, 14);
    default: return false;
    }
}

// Transforms -----------------------------------------------------------------

std::string ReplaceAnyChar(const std::string& text, const std::string& set, const std::string& replacement)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Each matching character gets its own replacement, so two in a row give two, and the
        // inserted text is not searched again.
        if (InSet(ch, set)) out += replacement;
        else out += ch;
    }
    return out;
}

std::string RemoveChars(const std::string& text, const std::string& set)
{
    return ReplaceAnyChar(text, set, "");
}

std::string CollapseWhitespace(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool skipped = false;
    for (char ch : text) {
        if (IsWhitespaceChar(ch)) {
            skipped = true;
            continue;
        }
        // The blank is written when the next visible character arrives, not when whitespace is
        // seen. That drops it at the start, where `out` is still empty, and at the end, where no
        // character follows.
        if (skipped && !out.empty()) out += ' ';
        skipped = false;
        out += ch;
    }
    return out;
}

std::string BlankNonPrintable(const std::string& text)
{
    std::string out = text;
    for (char& ch : out) {
        if (!IsPrintableChar(ch)) ch = ' ';
    }
    return out;
}

std::string VisibleControlCharacters(const std::string& text, std::string_view keep)
{
    std::string visible;
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        // The characters of `keep` win over the control range. Bytes from 0x80 up pass unchanged,
        // so Windows-1252 letters stay readable.
        if ((byte >= 0x20 && byte != 0x7F) || keep.find(ch) != std::string_view::npos)
            visible += ch;
        else if (byte == 0x7F)
            visible += "^?";
        else
            visible += std::string("^") + char(byte + 0x40);
    }
    return visible;
}

std::string VisibleLogLine(const std::string& text)
{
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is skipped and its LF becomes the blank, so "a\r\nb" gives "a b"
        // with one blank. A CR or LF on its own gives a blank too.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    // This must follow the loop above: run first, it would show the line breaks as "^M" and "^J"
    // before they could become blanks.
    return VisibleControlCharacters(line);
}

std::string StripLeadingZeros(const std::string& text)
{
    // At least one character is left, so "000" gives "0". A sign stops the stripping, and "-007"
    // stays as it is.
    std::size_t first = 0;
    while (text.size() - first >= 2 && text[first] == '0') ++first;
    std::string out = text.substr(first);
    // "00.5" loses both zeros and becomes ".5"; one zero is put back to give "0.5".
    if (!out.empty() && out[0] == '.') out.insert(out.begin(), '0');
    return out;
}

std::string DigitsOnly(const std::string& text)
{
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), IsDigit);
    return out;
}

std::string BoolToText(bool flag)
{
    return flag ? "True" : "False";
}

std::string FormatPhoneNumber(const std::string& text, bool reformat)
{
    if (!reformat) return text;
    const std::string d = DigitsOnly(text);
    if (d.size() == 7) return d.substr(0, 3) + "-" + d.substr(3);
    if (d.size() == 10) return "(" + d.substr(0, 3) + ") " + d.substr(3, 3) + "-" + d.substr(6);
    // Any other count of digits comes back as bare digits, so the punctuation typed by the user is
    // lost even though no format applies.
    return d;
}

double PhoneToNumber(const std::string& text)
{
    // Hyphens go wherever they stand, so "(555) 123-4567" becomes "5551234567", and a leading
    // minus is removed as well.
    std::string number = RemoveChars(text, "()- ");
    // The plain decimal form only: sign, digits, one point, an exponent.
    std::size_t i = 0;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    // Counts the digits on both sides of the point: "5." and ".5" are numbers, a lone "." gives 0.
    std::size_t digits = 0;
    while (i < number.size() && IsDigit(number[i])) ++i, ++digits;
    if (i < number.size() && number[i] == '.') {
        ++i;
        while (i < number.size() && IsDigit(number[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
        if (i == number.size() || !IsDigit(number[i])) return 0;
        while (i < number.size() && IsDigit(number[i])) ++i;
    }
    // The whole text must have been used. from_chars would accept a valid beginning and ignore the
    // rest, and it also reads words such as "inf", which this scan refuses.
    if (i != number.size()) return 0;
    // from_chars does not accept a leading plus sign. The text is not empty here, because at least
    // one digit was counted.
    if (number[0] == '+') number.erase(0, 1);
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value outside the range of double also gives 0, so a caller cannot tell it from a real
    // zero.
    return result.ec == std::errc() ? value : 0;
}

// Puts the three parts into MM/DD/YYYY shape without checking that they form a date: "1-5-2024"
// gives "01/05/2024" and "3.4.24" gives "03/04/0024". A text without a separator gives
// "00/00/0000".
std::string NormalizeDateText(const std::string& text)
{
    const std::string slashed = ReplaceAnyChar(text, ".-", "/");
    std::string month, day, year;
    const std::size_t first = slashed.find('/');
    if (first != std::string::npos) {
        month = slashed.substr(0, first);
        const std::size_t second = slashed.find('/', first + 1);
        if (second == std::string::npos) {
            day = slashed.substr(first + 1);
        } else {
            day = slashed.substr(first + 1, second - first - 1);
            year = slashed.substr(second + 1);
        }
    }
    return FitLeft(month, 2, '0') + "/" + FitLeft(day, 2, '0') + "/" + FitLeft(year, 4, '0');
}

int StrToIntSafe(const std::string& text)
{
    // The run-time library's integer scan: blanks, sign, then decimal digits
    // or hexadecimal ones after "$", "x", "X" or "0x".
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    // The index moves on inside the comparison, past a plus as well as a minus.
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // The negative limit is one higher, so "-2147483648" can be read in full. Hexadecimal digits
    // may fill all 32 bits, whatever the sign.
    const std::uint64_t decimalLimit = negative ? 2147483648ULL : 2147483647ULL;
    std::uint64_t value = 0;
    bool anyDigit = false;
    for (; i < n; ++i) {
        const int digit = hex ? HexDigitValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0) break;
        // The 64-bit arithmetic cannot wrap: value is at most 0xFFFFFFFF before the step, and
        // sixteen times that plus 15 still fits.
        const std::uint64_t next = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
        // The digit that does not fit is left unread, so i stays below n and the text counts as
        // partial: "2147483648" gives 214748364.
        if (next > (hex ? 0xFFFFFFFFULL : decimalLimit)) break;  // would overflow: stop here
        value = next;
        anyDigit = true;
    }
    // Trailing blanks also make the text partial, because blanks are skipped at the front alone:
    // "-12 " gives 12, without its sign. The cap at INT_MAX below is for "-2147483648x", whose
    // digits exceed the largest int by one.
    if (!anyDigit || i != n) {
        // Not a whole integer: the digits read so far, without the sign.
        return hex ? static_cast<int>(static_cast<std::uint32_t>(value))
                   : static_cast<int>(std::min<std::uint64_t>(value, INT_MAX));
    }
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    // Negating the unsigned value avoids signed overflow for the smallest int. Hexadecimal values
    // with the top bit set come out negative: "$FFFFFFFF" gives -1.
    return static_cast<int>(negative ? 0u - bits : bits);
}

// Swaps letters that look like digits before the scan: "1O5" gives 105 and "lZ" gives 12. The swap
// covers prefixes as well, so "Ox1F" is read as hexadecimal and gives 31.
int LenientStrToInt(const std::string& text)
{
    std::string fixed = text;
    for (char& ch : fixed) {
        if (ch == 'O' || ch == 'o') ch = '0';
        else if (ch == 'l' || ch == 'I') ch = '1';
        else if (ch == 'Z') ch = '2';
    }
    return StrToIntSafe(fixed);
}

std::string FormatIntFixedWidth(std::int32_t value, int width)
{
    return PadToWidth(std::to_string(value), width);
}

std::string FormatInt64FixedWidth(std::int64_t value, int width)
{
    return PadToWidth(std::to_string(value), width);
}

// Paths and addresses --------------------------------------------------------

std::string TextBeforeOn(const std::string& text)
{
    const std::size_t at = text.find(" on ");
    // A text that begins with " on " is returned whole, since cutting there would leave nothing.
    if (at == std::string::npos || at == 0) return text;
    return text.substr(0, at);
}

std::string TextAfterLastSlash(const std::string& text)
{
    const std::size_t at = text.rfind('/');
    return at == std::string::npos ? text : text.substr(at + 1);
}

int LastPos(char ch, const std::string& text)
{
    const std::size_t at = text.rfind(ch);
    // 0 means not found, which is free because positions count from 1.
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

std::string ExtractPathPart(const std::string& text)
{
    // A colon does not count as a separator here, so "C:file" gives an empty path. The separator
    // that is found stays at the end of the result.
    const std::size_t at = text.find_last_of("\\/");
    return at == std::string::npos ? std::string() : text.substr(0, at + 1);
}

std::string ExtractNameAfterSlash(const std::string& text)
{
    // The first cut handles backslash and colon, the second the forward slash. Together they cut
    // after whichever stands last: "C:\data/x.txt" gives "data/x.txt", then "x.txt".
    const std::size_t at = text.find_last_of("\\:");
    return TextAfterLastSlash(at == std::string::npos ? text : text.substr(at + 1));
}

std::string ExtractBaseName(const std::string& text)
{
    // The path is removed first, so a dot in a folder name cannot be taken for the start of the
    // extension.
    return vxos::WithoutExtension(ExtractNameAfterSlash(text));
}

std::string ExcludeTrailingDelimiter(const std::string& text)
{
    // Removes one backslash at most and leaves a forward slash alone.
    if (!text.empty() && text.back() == BackSlash) return text.substr(0, text.size() - 1);
    return text;
}

// Versions -------------------------------------------------------------------

namespace {

// Major, minor, build, release: the build decides before the release.
constexpr int VersionPartOrder[] = {0, 1, 3, 2};

// Each part goes through StrToIntSafe, so "02" equals "2", a part such as "5b" counts as 5, and an
// empty version gives a single 0.
std::vector<int> VersionParts(const std::string& version)
{
    std::vector<int> parts;
    for (const std::string& part : SplitString(version, false, ".")) parts.push_back(StrToIntSafe(part));
    return parts;
}

}  // namespace

bool IsVersionNewer(const std::string& a, const std::string& b)
{
    const std::vector<int> pa = VersionParts(a), pb = VersionParts(b);
    for (int index : VersionPartOrder) {
        const std::size_t i = static_cast<std::size_t>(index);
        if (i >= pa.size() || i >= pb.size()) return false;
        if (pa[i] != pb[i]) return pa[i] > pb[i];
    }
    return false;
}

bool SameVersion(const std::string& a, const std::string& b)
{
    const std::vector<int> pa = VersionParts(a), pb = VersionParts(b);
    for (int index : VersionPartOrder) {
        const std::size_t i = static_cast<std::size_t>(index);
        // Both versions need all four parts, so "1.2" is not the same as "1.2". Parts after the
        // fourth are not compared.
        if (i >= pa.size() || i >= pb.size() || pa[i] != pb[i]) return false;
    }
    return true;
}

// Escaping -------------------------------------------------------------------

std::string EscapeXmlText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // The text is passed over once, so the "&" of an inserted entity is not escaped again.
        // Characters that no branch accepts are dropped without a substitute.
        if (ch == '&') out += "&amp;";
        else if (ch == '<') out += "&lt;";
        else if (IsPrintableChar(ch) || ch == '\t' || ch == '\n' || ch == '\r') out += ch;
    }
    return out;
}

std::string EscapeXmlTextWithLetters(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // The code point, not the byte, is tested, because Windows-1252 puts printable signs in
        // the bytes 0x80 to 0x9F: the euro sign is byte 0x80 but code point U+20AC. What is
        // written is still the original byte.
        const char32_t codePoint = Windows1252CodePoint(static_cast<unsigned char>(ch));
        if (ch == '&') out += "&amp;";
        else if (ch == '<') out += "&lt;";
        else if (IsPrintableChar(ch) || ch == '\t' || ch == '\n' || ch == '\r' || codePoint >= 0xA0) out += ch;
    }
    return out;
}

std::string EscapeXmlAttribute(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '"') out += "&quot;";
        else if (IsPrintableChar(ch)) out += ch;
    }
    return out;
}

std::string UrlEncode(const std::string& text)
{
    static constexpr std::string_view escaped = "!#$&()*+,/:;=?@[]";
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == ' ') {
            out += '+';
        } else if (InSet(ch, escaped)) {
            out += '%';
            // The two halves of the byte index the digit table: '/' is 0x2F and becomes "%2f".
            out += hexDigits[Code(ch) >> 4];
            out += hexDigits[Code(ch) & 15];
        } else if (IsPrintableChar(ch)) {
            out += ch;
        }
    }
    return out;
}

// SQL filter text ------------------------------------------------------------

namespace {

// A user's filter condition taken apart. Only these pieces reach the SQL:
// the column checked against the known fields, an operator from a fixed
// list and a value that is one literal, one number or one known field.
struct FilterCondition {
    std::string head;       // "(" if any, the column and the blanks before the operator
    std::string op;         // "=", "<>", "<", ">", "<=" or ">="
    std::string value;      // the value as typed
    bool quoted = false;    // the value is a '...' literal
    std::string tail;       // ")" if any and a continuation word
};

// Marked as not returning, so the parser can go on after each check as if it had passed. `why` is
// a clause without its full stop, which is added here.
[[noreturn]] void RefuseFilter(const std::string& filter, const std::string& why)
{
    throw EVxException("The filter condition \"" + filter + "\" cannot be used: " + why + ".");
}

bool IsIdentifierStart(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_'; }
// Digits and "$" are allowed after the first character of a plain name.
bool IsIdentifierChar(char ch) { return IsIdentifierStart(ch) || IsDigit(ch) || ch == '$'; }

// A column name at `pos`: plain (NAME) or quoted ("NAME"), optionally
// qualified by its table (T.NAME, "T"."NAME"). Moves `pos` past it and
// gives its parts without quotes, joined by "."; empty when none stands there.
std::string ReadColumnName(const std::string& text, std::size_t& pos)
{
    std::string name;
    // Works on a copy, so every failing return leaves the caller's `pos` where it was.
    std::size_t at = pos;
    for (;;) {
        std::string part;
        if (at < text.size() && text[at] == '"') {
            const std::size_t close = text.find('"', at + 1);
            if (close == std::string::npos || close == at + 1) return {};
            part = text.substr(at + 1, close - at - 1);
            // A quoted name is held to the same characters as a plain one, so blanks and
            // punctuation are refused inside quotes. It may begin with a digit, though, which a
            // plain name may not.
            if (!std::all_of(part.begin(), part.end(), IsIdentifierChar)) return {};
            at = close + 1;
        } else {
            const std::size_t first = at;
            if (at >= text.size() || !IsIdentifierStart(text[at])) return {};
            while (at < text.size() && IsIdentifierChar(text[at])) ++at;
            part = text.substr(first, at - first);
        }
        name += name.empty() ? part : "." + part;
        // A dot asks for another part, so a name that ends in one, such as "T.", fails on the next
        // round.
        if (at >= text.size() || text[at] != '.') break;
        ++at;
    }
    pos = at;
    return name;
}

// A field named as the data names it (with or without its table), letter
// case ignored.
bool IsKnownField(const std::string& name, const TVxLines& fields)
{
    // ReadColumnName gives an empty name when it finds none, and that must not match an empty
    // entry in the list.
    if (name.empty()) return false;
    const std::string upper = UpperAscii(name);
    const std::size_t dot = upper.rfind('.');
    const std::string column = dot == std::string::npos ? upper : upper.substr(dot + 1);
    return std::any_of(fields.begin(), fields.end(), [&](const std::string& field) {
        const std::string known = UpperAscii(field);
        // "ORDERS.NAME" matches the field "ORDERS.NAME" or plain "NAME". The reverse does not
        // hold: a typed "NAME" does not match a list that has just "ORDERS.NAME".
        return known == upper || known == column;
    });
}

bool IsPlainNumber(const std::string& text)
{
    // Takes an optional sign, digits and an optional fraction with digits on both sides of the
    // point: "-12.5" passes, while ".5", "5." and "1e3" do not.
    std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    const std::size_t digits = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == digits) return false;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        if (i == fraction) return false;
    }
    return i == text.size();
}

// The ")" and the continuation word ("And", "Or", "Eog") the report
// gatherer leaves after a condition; true when `text` is nothing else.
bool IsConditionTail(const std::string& text, bool opened)
{
    std::string rest = Trim(text);
    if (opened) {
        // An opened bracket must be closed right after the value. Without an opening one, a ")"
        // stays in the text and fails the word test below.
        if (rest.empty() || rest[0] != ')') return false;
        rest = Trim(rest.substr(1));
    }
    const std::string word = UpperAscii(rest);
    return word.empty() || word == "AND" || word == "OR" || word == "EOG";
}

FilterCondition ParseFilterCondition(const std::string& filter, const TVxLines& fields)
{
    FilterCondition c;
    std::size_t pos = 0;
    while (pos < filter.size() && filter[pos] == ' ') ++pos;
    const bool opened = pos < filter.size() && filter[pos] == '(';
    if (opened) ++pos;
    const std::string column = ReadColumnName(filter, pos);
    if (column.empty()) RefuseFilter(filter, "it does not begin with a field name");
    if (!IsKnownField(column, fields)) RefuseFilter(filter, column + " is not a field of the data");
    while (pos < filter.size() && filter[pos] == ' ') ++pos;
    // The head is copied as typed, including the bracket and the blanks up to the operator.
    c.head = filter.substr(0, pos);
    // The two-character operators come first; otherwise "<>" would be taken as "<" and its ">"
    // left over as the start of the value.
    for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
        if (filter.compare(pos, std::strlen(op), op) == 0) {
            c.op = op;
            break;
        }
    }
    if (c.op.empty()) RefuseFilter(filter, "the field is not followed by a comparison");
    pos += c.op.size();
    while (pos < filter.size() && filter[pos] == ' ') ++pos;

    // The value: a literal runs from its first quote to the last quote of the
    // condition, whatever the user typed between them.
    std::size_t valueEnd = std::string::npos;
    if (pos < filter.size() && filter[pos] == '\'') {
        // rfind at least finds the opening quote itself, and then valueEnd is pos + 1, which means
        // nothing closes it. For 'O'Brien' the last quote is the closing one, and the inner quote
        // stays part of the value.
        valueEnd = filter.rfind('\'') + 1;
        if (valueEnd == pos + 1) RefuseFilter(filter, "the text has no closing quote");
        c.quoted = true;
    } else {
        // Another field of the data, or a number.
        valueEnd = pos;
        // ReadColumnName moves valueEnd past any name it can read, even one that is not a known
        // field, so it has to be set back before the number is tried.
        if (!IsKnownField(ReadColumnName(filter, valueEnd), fields)) {
            valueEnd = pos;
            while (valueEnd < filter.size() && filter[valueEnd] != ' ' && filter[valueEnd] != ')') ++valueEnd;
            if (!IsPlainNumber(filter.substr(pos, valueEnd - pos)))
                RefuseFilter(filter, "the value is neither a text in single quotes, a number nor a field");
        }
    }
    if (valueEnd == pos) RefuseFilter(filter, "the value is missing");
    c.value = filter.substr(pos, valueEnd - pos);
    c.tail = filter.substr(valueEnd);
    // Text after the value is limited to the closing bracket and one continuation word, so a
    // second comparison cannot be appended.
    if (!IsConditionTail(c.tail, opened)) RefuseFilter(filter, "more follows the value");
    return c;
}

}  // namespace

std::string FilterTextToSqlCondition(const std::string& filter, const TVxLines& fields)
{
    const FilterCondition c = ParseFilterCondition(filter, fields);
    std::string value = c.value;
    // The outer quotes are taken off before the runs are evened, then put back: 'O'Brien' becomes
    // 'O''Brien', and an already doubled 'O''Brien' stays the same.
    if (c.quoted) value = "'" + EvenQuoteRuns(value.substr(1, value.size() - 2)) + "'";
    const bool wildcard = c.quoted && value.find('*') != std::string::npos;
    // Like replaces equality and inequality alone. With "<" or ">=", or in an unquoted value, a
    // "*" stays as typed, and one blank is written after the operator however many there were.
    if (!wildcard || (c.op != "=" && c.op != "<>"))
        return c.head + c.op + " " + value + c.tail;
    // NAME = 'AB*' -> NAME  Like 'AB%': the blank before the operator stays.
    std::replace(value.begin(), value.end(), '*', '%');
    return c.head + (c.op == "=" ? " Like " : " Not Like ") + value + c.tail;
}

void WildcardToSqlLike(const std::string& value, TVxLines& lines, const std::string& marker)
{
    // An empty marker would be found at the start of any line and cause rewriting of lines that
    // have no parameter.
    if (marker.empty()) return;
    std::string pattern = value;
    ReplaceFirst(pattern, '*', '%', 2);
    const std::string literal = "'" + DoubleQuotes(pattern) + "'";
    for (std::string& line : lines) {
        const std::size_t name = line.find(marker);
        const std::size_t quote = line.find('"');
        // A line needs both the parameter and a quoted column; others are left as they are.
        if (name == std::string::npos || quote == std::string::npos) continue;
        // Which of the two comes first tells on which side of the comparison the parameter stands.
        if (name < quote) {
            // (:Param = "TABLE"."COLUMN") -> ("TABLE"."COLUMN" Like 'pattern')
            const std::size_t close = line.find(')', quote);
            const std::string column = line.substr(quote, close == std::string::npos ? std::string::npos : close - quote);
            // The rest, from the closing bracket on, keeps whatever joins this condition to the
            // next. Without a bracket, the column runs to the end of the line and nothing is added
            // after the literal.
            const std::string rest = close == std::string::npos ? std::string() : line.substr(close);
            line = "(" + column + " Like " + literal + rest;
            continue;
        }
        // ("TABLE"."COLUMN" = :Param) -> ("TABLE"."COLUMN" Like 'pattern')
        const std::size_t unequal = line.find("<>");
        // "<>" is looked for first, and its position is where the line is cut.
        const std::size_t op = unequal != std::string::npos ? unequal : line.find('=');
        if (op == std::string::npos) continue;
        // Searching from the operator on finds the parameter on the right-hand side.
        const std::size_t param = line.find(marker, op);
        if (param == std::string::npos) continue;
        // Text up to the operator is kept with its blank, and the line resumes right after the
        // marker. Whatever stood between the operator and the marker, such as a colon not included
        // in the marker, is dropped.
        line = line.substr(0, op) + (unequal != std::string::npos ? "not Like " : "Like ") + literal +
               line.substr(param + marker.size());
    }
}
