// VxStrUtil: the small text routines every part of the program calls —
// splitting and searching line lists, character-class tests, ZIP / route /
// phone / Mailer ID checks, fixed-width and lenient number forms, dotted
// version comparison, XML and URL escaping, path fragments, and the rewrite
// of "*" wildcard filters into SQL Like conditions.
//
// Texts are 8-bit std::string; positions are counted from 1. No routine
// keeps state or touches the user interface or the database.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A Delphi-style set over an enumeration of at most eight values: one byte,
// the enumeration's ordinal being the bit number.
template <typename E>
class VxByteSet {
public:
    constexpr VxByteSet() = default;
    constexpr VxByteSet(std::initializer_list<E> members)
    {
        for (E e : members) Include(e);
    }
    static constexpr VxByteSet FromByte(std::uint8_t bits)
    {
        VxByteSet s;
        s.bits_ = bits;
        return s;
    }
    constexpr std::uint8_t ToByte() const { return bits_; }
    constexpr bool Contains(E e) const { return (bits_ >> static_cast<int>(e)) & 1u; }
    constexpr void Include(E e) { bits_ = static_cast<std::uint8_t>(bits_ | (1u << static_cast<int>(e))); }
    constexpr void Exclude(E e) { bits_ = static_cast<std::uint8_t>(bits_ & ~(1u << static_cast<int>(e))); }
    constexpr bool operator==(const VxByteSet&) const = default;

private:
    std::uint8_t bits_ = 0;
};

// Kinds of text an edit accepts; the text edit gives them their meaning.
enum class TVxTextType { All, Alpha, Upper, Lower, Digit, Numeric, Punctuation, Special };
using TVxTextTypes = VxByteSet<TVxTextType>;

// Accepted forms of a postal code; the order is the bit number in the set.
enum class TVxZipLengths { ZIP3, ZIP5, ZIP9, ZIP_CANADA, OTHER, PLUS4, ZIP0, ZIP5_WITH_ROUTE_TYPE };
using TVxZipSet = VxByteSet<TVxZipLengths>;

using TDelimlist = std::vector<std::string>;
using TVxLines = std::vector<std::string>;

inline constexpr std::string_view CarrierRouteTypes = "BCGHR";
inline constexpr char BackSlash = '\\';
inline constexpr char ForwardSlash = '/';

// The run-time library's Trim: blanks and control characters off both ends.
std::string Trim(std::string_view text);

// Lists of lines ------------------------------------------------------------

// Appends the lines to the file (created when missing); an empty name does
// nothing. Throws EVxException when the file cannot be read or written.
void AppendStringsToFile(const TVxLines& lines, const std::string& fileName);
// Writes the lines, each ended by CR LF, as the whole file: written beside
// it and put in its place only whole (vxos::StagedOutput). Throws
// EVxException naming the file and the reason when it cannot.
// The file is readable by its owner alone (most such files hold
// subscribers' data), or with `ownerOnly` false by those who could read
// the file it replaces.
void SaveStringsToFile(const TVxLines& lines, const std::string& fileName, bool ownerOnly = true);
TVxLines SplitString(const std::string& text, bool keepDelimiters, const std::string& delimiter);
TVxLines SplitStringByDelims(const std::string& text, bool keepDelimiters, const TDelimlist& delimiters);
// Indexes count from 0; -1 when no line matches.
int IndexOfString(const std::string& text, const TVxLines& lines);
int IndexOfContaining(const std::string& text, const TVxLines& lines);
int IndexOfContainingText(const std::string& text, const TVxLines& lines);

// Character tests ------------------------------------------------------------

bool IsAllChar(const std::string& text, char ch);
bool IsAllDigits(const std::string& text);
bool IsWhitespace(const std::string& text);
bool ContainsAnyChar(const std::string& text, const std::string& set);
bool IsPrintableChar(char ch);
bool IsCarrierRoute(const std::string& text);
bool IsTwoCharCode(const std::string& text);
bool IsSixOrNineDigitCode(const std::string& text);
bool IsValidZip(const std::string& text, TVxZipSet forms);
bool IsValidPhone(const std::string& text, bool required);

// Transforms -----------------------------------------------------------------

std::string ReplaceAnyChar(const std::string& text, const std::string& set, const std::string& replacement);
std::string RemoveChars(const std::string& text, const std::string& set);
std::string CollapseWhitespace(const std::string& text);
std::string BlankNonPrintable(const std::string& text);
// Each control character (below 0x20, and Delete) shown as "^U" ("^?" for
// Delete), so a name or a line told to the user or a log never carries one
// raw; the characters of `keep` stay as they are.
std::string VisibleControlCharacters(const std::string& text, std::string_view keep = {});
// One line of a log or of stderr: its line breaks become blanks and every
// other control character is shown.
std::string VisibleLogLine(const std::string& text);
std::string StripLeadingZeros(const std::string& text);
std::string DigitsOnly(const std::string& text);
std::string BoolToText(bool flag);
std::string FormatPhoneNumber(const std::string& text, bool reformat);
double PhoneToNumber(const std::string& text);
std::string NormalizeDateText(const std::string& text);
// Never throws: a text that is not a whole integer gives the unsigned value of
// the digits read before the first one that does not fit (0 when none).
int StrToIntSafe(const std::string& text);
int LenientStrToInt(const std::string& text);
std::string FormatIntFixedWidth(std::int32_t value, int width);
std::string FormatInt64FixedWidth(std::int64_t value, int width);

// Paths and addresses --------------------------------------------------------

std::string TextBeforeOn(const std::string& text);
std::string TextAfterLastSlash(const std::string& text);
int LastPos(char ch, const std::string& text);
std::string ExtractPathPart(const std::string& text);
std::string ExtractNameAfterSlash(const std::string& text);
std::string ExtractBaseName(const std::string& text);
std::string ExcludeTrailingDelimiter(const std::string& text);

// Versions "major.minor.release.build"; the build decides before the release.
bool IsVersionNewer(const std::string& a, const std::string& b);
bool SameVersion(const std::string& a, const std::string& b);

// Escaping -------------------------------------------------------------------

std::string EscapeXmlText(const std::string& text);
// EscapeXmlText keeping the letters and signs of Windows-1252 beyond ASCII:
// for a document the print library reads as the program's Windows-1252.
std::string EscapeXmlTextWithLetters(const std::string& text);
std::string EscapeXmlAttribute(const std::string& text);
std::string UrlEncode(const std::string& text);

// SQL filter text ------------------------------------------------------------

// One condition a user typed as a filter, field, operator, value, made into
// an SQL condition: "FIELD = 'AB*'" -> "FIELD  Like 'AB%'" ("<>" gives
// " Not Like "); without "*" the condition stays as typed. The condition can
// only compare one field of `fields` (the data's fields, table name optional,
// letter case ignored) by =, <>, <, >, <= or >= with one value: a text in
// single quotes (quotes typed inside it are doubled, so it stays one
// literal), a number or another of the fields; a "(" before it and ")" with
// "And", "Or" or "Eog" after it may stand around it. Anything else raises
// EVxException with a message naming the condition.
std::string FilterTextToSqlCondition(const std::string& filter, const TVxLines& fields);
// Rewrites the where-clause lines that compare a column with the parameter
// named marker into a Like on value (its first two "*" made "%"); the value
// is written as one SQL literal, its single quotes doubled.
void WildcardToSqlLike(const std::string& value, TVxLines& lines, const std::string& marker);
