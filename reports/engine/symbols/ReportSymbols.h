// ReportSymbols: the vocabulary of the report language, a constant table of
// 805 symbols closed by the terminator "The End". A symbol code is 16 bits,
// kind in the high byte and number in the low byte (kind 7 number 2 is
// 0x0702); 0 is no symbol. Definition files carry names, images and the
// interpreter carry codes. Every scan runs from position 1 and stops at the
// terminator; the first match wins. Names compare after normalising (small
// letters, first letter capital), so a name with a later capital letter is
// reachable only by code. Nothing here raises.
//
// Texts are 8-bit: the name-part markers 0x10, 0x11 and 0xF9 are single
// bytes.
#pragma once

#include "reports/engine/values/ReportFields.h"

#include <array>
#include <cstdint>
#include <string>

using TSymbolCode = std::uint16_t;

constexpr TSymbolCode SymbolCode(int kind, int number)
{
    return static_cast<TSymbolCode>(((kind & 0xFF) << 8) | (number & 0xFF));
}
constexpr int SymbolKind(TSymbolCode code) { return code >> 8; }
constexpr int SymbolNumber(TSymbolCode code) { return code & 0xFF; }

// Kinds with a fixed role in images and programs.
constexpr int kKindSort = 52;
constexpr int kKindCommand = 53;
constexpr int kKindKeyword = 54;
constexpr int kKindRelation = 55;
constexpr int kKindVariable = 71;
constexpr int kKindSection = 90;
constexpr int kKindSmallNumber = 91;
constexpr int kKindFile = 92;

constexpr TSymbolCode kCodeFullStop = SymbolCode(kKindKeyword, 1);
constexpr TSymbolCode kCodeBrace = SymbolCode(kKindKeyword, 12);     // "{" + a short text
constexpr TSymbolCode kCodeBracket = SymbolCode(kKindKeyword, 15);   // "[" + a short text

struct ReportSymbol {
    const char* Name;  // at most 15 characters
    std::uint8_t Kind;
    std::uint8_t Number;
    const char* Column;  // at most 50 characters; "" when none
    bool Quoted;
    const char* Caption;
    bool Offered;
    bool Sortable;
    bool Selectable;
};

constexpr int kReportSymbolCount = 805;  // position 806 is the terminator

struct ReportSymbolInfo {
    FieldDescriptor FieldEntry;
    ReportSymbol Symbol {};
    std::string Name;     // at most 250
    std::string Column;   // at most 250
    std::string Caption;  // at most 50
    bool Offered = false;
    bool Sortable = false;
    bool Selectable = false;
};

// The name of LookupReportSymbol: text, kind and number.
struct ReportWord {
    std::string Text;  // at most 15
    std::uint8_t Kind = 0;
    std::uint8_t Number = 0;
};

// Table entry at position 1..806.
const ReportSymbol& ReportSymbolAt(int position);

// Capital first letter, the rest small (ASCII letters only).
std::string NormaliseSymbolName(const std::string& text);

// Entry `position` into Info (FieldEntry is left as it was).
void GetReportSymbol(int position, ReportSymbolInfo& info);
// The description of a code; "{" takes its name from the short text after
// the code word at `nameOffset` of the report image; UseColumn gives the
// column for name, column and caption where the entry has one.
void GetReportSymbolByCode(TSymbolCode code, std::uint16_t nameOffset, ReportSymbolInfo& info, bool useColumn);
TSymbolCode FindReportSymbolCode(const std::string& text);
// The code of the name between "{" and "}" of a field-list line.
TSymbolCode FindBracedSymbolCode(const std::string& text);
// Normalises the word in place and fills kind and number; true when found.
bool LookupReportSymbol(ReportWord& word);

// Splits a person's legacy name text (prefix 0x10 first names 0xF9 last
// name 0x11 suffix), and a company's (prefix 0x10 name).
void SplitFieldText(const std::string& text, std::string& prefix, std::string& firstNames, std::string& lastName,
                    std::string& suffix);
void SplitFieldTextShort(const std::string& text, std::string& prefix, std::string& firstNames,
                         std::string& lastName, std::string& suffix);

// Prefixes under which the data gatherer names fields: by file number 1..35
// (kinds above 35 use 24, "M"), and the sub-records of kinds 4, 9 and 10.
extern const std::array<const char*, 35> ReportFileAliases;
extern const std::array<const char*, 12> ReportRecordAliases;
// The file alias of a kind.
const char* ReportFileAlias(int kind);
