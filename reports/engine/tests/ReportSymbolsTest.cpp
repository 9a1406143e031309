// The symbol table and its lookups.
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/symbols/ReportSymbols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace {

// Pins the symbol table and the ways into it: by position, by text, by code and by a name in
// braces. A code is a 16-bit value with the kind in the high byte and the number in the low one,
// and the lookups agree on it. Some tests write into shared areas such as ReportArea(71) and
// ReportImage before asking for a symbol, because the name then comes from that data and not from
// the table.
TEST(ReportSymbolsTest, TheTableHoldsEveryKindsSymbolsAndEndsWithTheTerminator)
{
    // Maps each kind to its number of symbols. The counts add up to 805, which is also the number
    // of lines the tool's symbols command must print.
    const std::map<int, int> perKind = {
        {2, 9},   {3, 71},  {4, 74},  {7, 70},  {8, 3},  {9, 37}, {10, 31}, {11, 3}, {12, 11}, {14, 2},
        {16, 114}, {18, 4}, {25, 50}, {28, 28}, {30, 40}, {35, 23}, {52, 41}, {53, 40}, {54, 15}, {55, 10},
        {56, 1},  {61, 30}, {62, 1},  {63, 1},  {64, 1},  {65, 1}, {66, 1},  {67, 1},  {68, 1},  {69, 1},
        {70, 1},  {71, 1},  {72, 1},  {74, 1},  {80, 44}, {90, 7}, {92, 35},
    };
    std::map<int, int> counted;
    std::set<TSymbolCode> codes;
    // Positions count from one, so the last symbol stands at kReportSymbolCount itself and the
    // terminator one after it.
    for (int position = 1; position <= kReportSymbolCount; ++position) {
        const ReportSymbol& s = ReportSymbolAt(position);
        ++counted[s.Kind];
        // insert reports false for a code already in the set, so two symbols with one code are
        // found here and named.
        EXPECT_TRUE(codes.insert(SymbolCode(s.Kind, s.Number)).second) << s.Name << " shares its code";
        EXPECT_LE(std::strlen(s.Name), 15u) << s.Name;
    }
    // Comparing the maps as a whole also catches a kind that isn't expected at all.
    EXPECT_EQ(counted, perKind);
    const ReportSymbol& end = ReportSymbolAt(kReportSymbolCount + 1);
    EXPECT_STREQ(end.Name, "The End");
    EXPECT_EQ(end.Kind, 0);
}

// Case doesn't matter, and a text that isn't known gives 0. "get" is 0x3506: kind 53, number 6.
// Plain numbers have kind 91 with their low byte as the number, so 300 gives 300 - 256 = 44, hence
// 0x5B2C. A text beginning with "{" gives one fixed code whatever follows.
TEST(ReportSymbolsTest, FindReportSymbolCode)
{
    const std::map<std::string, TSymbolCode> cases = {
        {"get", 0x3506},     {"GET", 0x3506},     {"Get-Rel", 0x3507}, {"GET-REL", 0x3507}, {"print^", 0x350E},
        {"{Af3}", 0x360C},   {"{anything", 0x360C}, {"12", 0x5B0C},    {"300", 0x5B2C},     {"0", 0},
        {"abc", 0},          {"", 0},             {"The End", 0},      {"Gif59", 0x035A},   {"Gif60", 0x035C},
        {"Lcf46", 0x1025},   {"Lcf49", 0x102E},   {"Broutestbl", 0},   {"BRoutesTbl", 0},   {"Csdf10", 0},
        {"af5", 0x0704},     {"<=", 0x3702},      {"address", 0x5C07}, {"3541_sort", 0x3401},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(FindReportSymbolCode(text), code) << text;
}

// The braced search takes the name in front of the closing brace. "Af5}" is enough, while "Af5"
// without the brace finds nothing.
TEST(ReportSymbolsTest, FindBracedSymbolCodeAndLookupReportSymbol)
{
    EXPECT_EQ(FindBracedSymbolCode("Name   {Af3}"), 0x0702);
    EXPECT_EQ(FindBracedSymbolCode("Zip {af9} more"), 0x0708);
    EXPECT_EQ(FindBracedSymbolCode("Af5}"), 0x0704);
    EXPECT_EQ(FindBracedSymbolCode("Af5"), 0);
    EXPECT_EQ(FindBracedSymbolCode("   "), 0);

    // A lookup that succeeds fills in kind and number and also rewrites the word in its standard
    // spelling.
    ReportWord word {"get-REL"};
    EXPECT_TRUE(LookupReportSymbol(word));
    EXPECT_EQ(word.Text, "Get-rel");
    EXPECT_EQ(word.Kind, 53);
    EXPECT_EQ(word.Number, 7);
    // Leading blanks are skipped, and the number is again the low byte, 44.
    ReportWord number {"  300"};
    EXPECT_TRUE(LookupReportSymbol(number));
    EXPECT_EQ(number.Kind, 91);
    EXPECT_EQ(number.Number, 44);
    ReportWord none {"nothing"};
    EXPECT_FALSE(LookupReportSymbol(none));
    EXPECT_EQ(none.Kind, 0);
}

// Asks for symbols by code in its different cases. The same info object is passed throughout, so
// what an earlier call left in it must be overwritten, even when the code is unknown.
TEST(ReportSymbolsTest, GetReportSymbolByCode)
{
    ReportSymbolInfo info;
    // With the last argument true the column name takes the place of name and caption; with false
    // the symbol's own name and its readable caption come back.
    GetReportSymbolByCode(0x0704, 0, info, true);
    EXPECT_EQ(info.Name, "ADDR1");
    EXPECT_EQ(info.Column, "ADDR1");
    EXPECT_EQ(info.Caption, "ADDR1");
    EXPECT_EQ(info.FieldEntry.Type, rftText);
    EXPECT_EQ(info.FieldEntry.Width, 30);
    GetReportSymbolByCode(0x0704, 0, info, false);
    EXPECT_EQ(info.Name, "Af5");
    EXPECT_EQ(info.Column, "ADDR1");
    EXPECT_EQ(info.Caption, "Address Line 1");

    // A number has no entry in the table: its name is made from the low byte and the symbol is the
    // terminator.
    GetReportSymbolByCode(0x5B07, 0, info, false);
    EXPECT_EQ(info.Name, "7");
    EXPECT_STREQ(info.Symbol.Name, "The End");

    // Kind 71: the report's variable in that slot of the literal table.
    auto literals = ReportArea(71);
    // Slots count from one, so the third begins two element sizes into the area.
    const std::size_t slot3 = 2 * MemoryDictionary()[33].ElementSize;
    // The text is stored as a length byte followed by its characters.
    literals[slot3] = 5;
    std::memcpy(&literals[slot3 + 1], "Total", 5);
    GetReportSymbolByCode(0x4703, 0, info, false);
    EXPECT_EQ(info.Name, "{Total}");
    // The same kind with number 34 is no variable of the report but a symbol with a name of its
    // own.
    GetReportSymbolByCode(0x4722, 0, info, false);
    EXPECT_EQ(info.Name, "Rmf11");

    // The fields must be emptied here, or the caller would see Rmf11 from the call before.
    GetReportSymbolByCode(0x0150, 0, info, false);
    EXPECT_EQ(info.Name, "");
    EXPECT_EQ(info.Column, "");
    EXPECT_EQ(info.Caption, "");
    EXPECT_STREQ(info.Symbol.Name, "The End");

    // Af69 has no dictionary entry: the field entry stays zero.
    GetReportSymbolByCode(0x0745, 0, info, false);
    EXPECT_EQ(info.Name, "Af69");
    EXPECT_EQ(info.FieldEntry.Type, 0);
    EXPECT_EQ(info.FieldEntry.Width, 0);

    // "{" takes its name from the short text after the code word.
    WriteCode(ReportImage, 3000, kCodeBrace);
    // The text starts two bytes on because the code word takes up 3000 and 3001.
    WriteShortText(ReportImage, 3002, "{Count}", 255);
    GetReportSymbolByCode(kCodeBrace, 3000, info, false);
    EXPECT_EQ(info.Name, "{Count}");

    GetReportSymbol(3, info);
    EXPECT_EQ(info.Name, "Cfg3");
    // Kinds 2, 3 and 4 have 9 + 71 + 74 = 154 symbols, so 157 fits the third one of kind 7.
    GetReportSymbol(157, info);
    EXPECT_EQ(info.Name, "Af3");
    EXPECT_EQ(info.Caption, "Name");
    EXPECT_TRUE(info.Offered);
    EXPECT_TRUE(info.Sortable);
    EXPECT_FALSE(info.Selectable);
}

// Names are stored with marks between their parts: 0x10 ends the prefix, 0xF9 stands between first
// and last name, 0x11 begins the suffix. A text without marks is taken whole as the last name, and
// of several 0xF9 the last one divides, so "Ann" stays with "Mary".
TEST(ReportSymbolsTest, SplitLegacyNameTexts)
{
    // Some literals are written in two pieces because a hex escape runs on as long as hex digits
    // follow; the A of "Ann" would otherwise become part of the byte.
    struct Case {
        std::string Text, Prefix, First, Last, Suffix;
    } cases[] = {
        {"Dr.\x10John Q.\xF9Smith\x11Jr.", "Dr.", "John Q.", "Smith", "Jr."},
        {"John Smith", "", "", "John Smith", ""},
        {"Mr.\x10Smith", "Mr.", "", "Smith", ""},
        {"\x10John\xF9Smith", "", "John", "Smith", ""},
        {"Mary\xF9" "Ann\xF9Lee\x11", "", "Mary\xF9" "Ann", "Lee", ""},
    };
    for (const Case& c : cases) {
        std::string prefix, first, last, suffix;
        SplitFieldText(c.Text, prefix, first, last, suffix);
        EXPECT_EQ(prefix, c.Prefix) << c.Text;
        EXPECT_EQ(first, c.First) << c.Text;
        EXPECT_EQ(last, c.Last) << c.Text;
        EXPECT_EQ(suffix, c.Suffix) << c.Text;
    }
    std::string prefix, first, last, suffix;
    // The short form has no separate suffix: what follows 0x11 joins the last name after a blank.
    SplitFieldTextShort("Attn\x10" "Acme\x11Inc", prefix, first, last, suffix);
    EXPECT_EQ(prefix, "Attn");
    EXPECT_EQ(last, "Acme Inc");
    EXPECT_EQ(first, "");
    EXPECT_EQ(suffix, "");
}

TEST(ReportSymbolsTest, Aliases)
{
    // The function is asked by file number, the same 7 that is the kind of the Af symbols, while
    // the record aliases below are a plain array read by index.
    EXPECT_STREQ(ReportFileAlias(7), "Adr");
    EXPECT_STREQ(ReportFileAlias(35), "InCmTr");
    EXPECT_STREQ(ReportFileAlias(80), "M");
    EXPECT_STREQ(ReportRecordAliases[11], "DlRtS");
}

}  // namespace
