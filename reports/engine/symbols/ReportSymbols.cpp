// The lookups over the symbol table (see ReportSymbols.h).
#include "reports/engine/symbols/ReportSymbols.h"

#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/values/ReportText.h"

#include <algorithm>
#include <unordered_map>

// Indexed by kind minus 1: kind 1 is "AdrLst" and kind 24 is "M" at index 23. The order is
// therefore part of the data, and an entry can't be moved or dropped.
const std::array<const char*, 35> ReportFileAliases = {
    "AdrLst", "Cfg",   "Gif",   "AlAdr", "Extr1", "Extr2", "Adr",   "Dist", "Cdra", "CdraSt", "Rt",    "PrntFlRf",
    "RprtLF", "Mssg",  "STF",   "LCFG",  "ClrF",  "InsF",  "IEF",   "Mu",   "RPF",  "DOF",    "STDFF", "M",
    "SFR",    "SPR",   "SF3R",  "SFCR2", "PSHF",  "SFCR3", "AZCPR", "Extr4", "SL2L", "Extr6", "InCmTr",
};

const std::array<const char*, 12> ReportRecordAliases = {
    "AltAdr", "Pym", "Mem", "BlAdr", "Cntr", "Rck", "Dlr", "DlRt", "CntrS", "RckS", "DlrS", "DlRtS",
};

namespace {

constexpr int kTerminator = kReportSymbolCount + 1;
constexpr std::size_t kMaxNameLength = 15;

bool IsFieldDictionaryKind(int kind) { return kind == 4 || kind == 7 || kind == 9 || kind == 10 || kind == 35; }

// The first position whose name equals the normalised text; 0 when none.
// The table never changes, so its names are indexed once: every record
// load looks several of them up.
int FindByName(const std::string& normalised)
{
    // Built on the first call and kept. emplace ignores a name that is already present, which
    // keeps the rule that the first position wins when two entries share a name.
    static const std::unordered_map<std::string, int> positions = [] {
        std::unordered_map<std::string, int> names;
        for (int position = 1; position < kTerminator; ++position)
            names.emplace(ReportSymbolAt(position).Name, position);
        return names;
    }();
    if (normalised.size() > kMaxNameLength)
        return 0;
    const auto found = positions.find(normalised);
    return found == positions.end() ? 0 : found->second;
}

// The first position with the kind and number; the terminator when none.
int FindByCode(TSymbolCode code)
{
    // A miss returns the terminator's position, not 0 as FindByName does, so the caller can pass
    // the result straight to ReportSymbolAt and must compare with kTerminator to detect the miss.
    for (int position = 1; position < kTerminator; ++position) {
        const ReportSymbol& s = ReportSymbolAt(position);
        if (s.Kind == SymbolKind(code) && s.Number == SymbolNumber(code))
            return position;
    }
    return kTerminator;
}

// A whole number other than 0 (leading blanks skipped, stopping at the
// first non-digit) as its low byte; -1 when the text reads as none.
int SmallNumberOf(const std::string& text)
{
    // Reducing at each digit keeps the value in a byte however long the number is: "300" runs 3,
    // 30, 44. nonZero is tracked separately because a real number can reduce to 0: "256" returns
    // 0, while "0", "00" and text that starts with a letter return -1. "12ab" reads as 12.
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return -1;
    int value = 0;
    bool nonZero = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = (value * 10 + (text[i] - '0')) % 256;
        nonZero = nonZero || text[i] != '0';
    }
    return nonZero ? value : -1;
}

// The report's variable name in slot n of the literal table (memory kind 71).
std::string VariableName(int slot)
{
    const auto area = ReportArea(kKindVariable);
    const FieldDescriptor& group = MemoryDictionary()[33];
    // Slots count from 1, so slot 3 starts at twice ElementSize. Slot 0, which the low byte of a
    // code can hold, gives an empty name.
    const std::size_t offset = static_cast<std::size_t>(slot - 1) * group.ElementSize;
    if (slot < 1 || offset >= area.size())
        return "";
    const std::size_t length = std::min<std::size_t>(area[offset], 40);
    return std::string(reinterpret_cast<const char*>(area.data() + offset + 1), length);
}

}  // namespace

std::string NormaliseSymbolName(const std::string& text)
{
    std::string name = text;
    // Plain range tests keep this independent of the locale and leave bytes such as 0xF9 alone.
    // Only the very first character can become a capital, so "{NAME" turns into "{name".
    for (char& ch : name)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

void GetReportSymbol(int position, ReportSymbolInfo& info)
{
    const ReportSymbol& s = ReportSymbolAt(position);
    info.Symbol = s;
    info.Name = s.Name;
    info.Column = s.Column;
    info.Caption = s.Caption;
    info.Offered = s.Offered;
    info.Sortable = s.Sortable;
    info.Selectable = s.Selectable;
}

void GetReportSymbolByCode(TSymbolCode code, std::uint16_t nameOffset, ReportSymbolInfo& info, bool useColumn)
{
    // The table is asked first; small numbers and variables get a made-up name only when it has no
    // entry for their code. Code 0x5B0C (kind 91, number 12) is then named "12", and a kind 71
    // code gets its variable's name in braces. In both cases info.Symbol is the terminator's
    // entry.
    const int position = FindByCode(code);
    const ReportSymbol& s = ReportSymbolAt(position);
    std::string name, column, caption;
    if (position != kTerminator && code == kCodeBrace) {
        if (static_cast<std::size_t>(nameOffset) + 2 < kReportImageSize)
            name = ReadShortText(ReportImage, nameOffset + 2u).substr(0, 80);
    } else if (position != kTerminator) {
        name = s.Name, column = s.Column, caption = s.Caption;
        if (useColumn && !column.empty())
            name = caption = column;
    } else if (SymbolKind(code) == kKindSmallNumber) {
        name = std::to_string(SymbolNumber(code));
    } else if (SymbolKind(code) == kKindVariable) {
        name = "{" + VariableName(SymbolNumber(code)) + "}";
    }
    info.Symbol = s;
    // Cleared first, so that a kind without a dictionary, or a number missing from it, doesn't
    // leave the descriptor of an earlier call in info.
    info.FieldEntry = FieldDescriptor {};
    if (IsFieldDictionaryKind(s.Kind))
        if (const FieldDescriptor* entry = ReportFieldEntry(s.Kind, s.Number))
            info.FieldEntry = *entry;
    info.Name = name.substr(0, 250);
    info.Column = column.substr(0, 250);
    info.Caption = caption.substr(0, 50);
}

TSymbolCode FindReportSymbolCode(const std::string& text)
{
    if (text.empty())
        return 0;
    const std::string name = NormaliseSymbolName(text);
    if (name[0] == '{')
        return kCodeBrace;
    // Position 0 means not found, which works as a condition because the table starts at 1. Names
    // are tried before numbers, so digits become a small number only when no symbol bears that
    // name: "7" then gives 0x5B07.
    if (const int position = FindByName(name)) {
        const ReportSymbol& s = ReportSymbolAt(position);
        return SymbolCode(s.Kind, s.Number);
    }
    const int number = SmallNumberOf(name);
    return number < 0 ? 0 : SymbolCode(kKindSmallNumber, number);
}

TSymbolCode FindBracedSymbolCode(const std::string& text)
{
    if (text.find_first_not_of(' ') == std::string::npos)
        return 0;
    const std::string upper = Upper(text);
    // Either brace may be missing: "Total {Name} x" and "{Name" both look up "NAME", and "Name} x"
    // does too, read from the start of the line. A closing brace before the opening one is
    // ignored, since the search for it begins after the opening one.
    const std::size_t open = upper.find('{');
    const std::size_t from = open == std::string::npos ? 0 : open + 1;
    const std::size_t close = upper.find('}', from);
    if (open == std::string::npos && close == std::string::npos)
        return FindReportSymbolCode("");
    return FindReportSymbolCode(upper.substr(from, close == std::string::npos ? std::string::npos : close - from));
}

bool LookupReportSymbol(ReportWord& word)
{
    word.Kind = 0;
    word.Number = 0;
    // The word is cut to 15 characters before the lookup, so a longer word can still match on its
    // beginning. FindReportSymbolCode doesn't cut, and a longer text finds no name there.
    word.Text = NormaliseSymbolName(word.Text.substr(0, kMaxNameLength));
    if (const int position = FindByName(word.Text)) {
        word.Kind = ReportSymbolAt(position).Kind;
        word.Number = ReportSymbolAt(position).Number;
    } else if (const int number = SmallNumberOf(word.Text); number >= 0) {
        word.Kind = kKindSmallNumber;
        word.Number = static_cast<std::uint8_t>(number);
    }
    return word.Kind != 0;
}

void SplitFieldText(const std::string& text, std::string& prefix, std::string& firstNames, std::string& lastName,
                    std::string& suffix)
{
    // The results are cleared before text is read, so text must not be one of the four output
    // strings.
    prefix.clear(), firstNames.clear(), lastName.clear(), suffix.clear();
    std::string work = text.substr(0, 80);
    const std::size_t i = work.find('\x10');
    if (i != std::string::npos) {
        if (i > 0)
            prefix = work.substr(0, i);
        // The markers are taken off from the outside in: "Dr" 0x10 "Ann Lee" 0xF9 "Smith" 0x11
        // "Jr" loses its prefix here, then its suffix, and only then is the name split. When there
        // is a prefix marker, the 30 bytes kept cover the names and the suffix together.
        work = work.substr(i + 1, 30);
    }
    const std::size_t j = work.find('\x11');
    if (j != std::string::npos) {
        if (j + 1 < work.size())
            suffix = work.substr(j + 1, 30);
        work = work.substr(0, j);
    }
    // The last 0xF9 divides the name, so earlier ones stay inside the first names. Without one,
    // the whole text is the last name.
    const std::size_t k = work.rfind('\xF9');
    if (k == std::string::npos) {
        lastName = work;
    } else {
        lastName = work.substr(k + 1);
        firstNames = work.substr(0, k);
    }
}

void SplitFieldTextShort(const std::string& text, std::string& prefix, std::string& firstNames,
                         std::string& lastName, std::string& suffix)
{
    prefix.clear(), firstNames.clear(), lastName.clear(), suffix.clear();
    std::string work = text.substr(0, 80);
    const std::size_t i = work.find('\x10');
    if (i != std::string::npos) {
        prefix = work.substr(0, i);
        work.erase(0, i + 1);
    }
    const std::size_t j = work.find('\x11');
    // A company has no suffix, so the marker becomes a blank and the text after it stays in the
    // name: "Acme" 0x11 "Inc" gives "Acme Inc". firstNames and suffix come back empty.
    if (j != std::string::npos)
        work[j] = ' ';
    lastName = work;
}

const char* ReportFileAlias(int kind)
{
    if (kind > 35)
        kind = 24;
    return kind >= 1 ? ReportFileAliases[static_cast<std::size_t>(kind - 1)] : "";
}
