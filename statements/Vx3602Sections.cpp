// The priced sections of the PS 3602-R and PS 3602-N documents. Each section
// writes its prices and pound prices always, then the counted lines; the
// flats sections D, E and F also write what the pieces of a line earn in
// per-piece discounts, and the counts of the discount lines after them.
#include "statements/Vx3602Sections.h"

#include <algorithm>
#include <functional>

#include "statements/Vx3602Prices.h"
#include "statements/VxPostageStatements.h"
#include "statements/VxStatementDocument.h"

namespace statement {

namespace {

std::string Lower(char letter) { return std::string(1, static_cast<char>(letter - 'A' + 'a')); }

// Index of a line in the per-list counters: A 0, B 50, C 100 ... G 500.
std::size_t CounterIndex(char letter, int line) {
    const int base = letter == 'A' ? 0 : letter == 'B' ? 50 : (letter - 'A') * 100 - 100;
    return static_cast<std::size_t>(base + line - 1);
}

const std::array<std::int32_t, 1000>& Counters(const TVxPostageStatements& t, LineQuantity quantity) {
    switch (quantity) {
        case QuantityFiveDigitPallet: return t.FiveDigitPalletCounts;
        case QuantityScfPallet: return t.ScfPalletCounts;
        case QuantityFlagE: return t.FlagECounts;
        case QuantityUnearned: return t.UnearnedCounts;
        case QuantityFullService: return t.FullServiceCounts;
        default: return t.StatementCounts;
    }
}

// The running count of a discount line in the editions up to January 2026:
// section F lines 36-60 first, then D 16-19, then E 16-18.
std::int32_t& SectionTotal(TVxPostageStatements& t, char letter, int line) {
    const int slot = letter == 'F' ? line - 36 : letter == 'D' ? 25 + line - 16 : 29 + line - 16;
    return t.SectionTotals.at(static_cast<std::size_t>(slot));
}

// A discount a line's pieces earn: which quantity, priced by which discount line.
struct Term {
    LineQuantity Quantity;
    int PriceLine;
};

struct DiscountSection {
    char Letter;
    std::vector<int> PriceLines, PoundLines, CountedLines;
    // The discount lines whose counts follow the counted lines.
    std::vector<int> DiscountLines;
    std::function<std::vector<Term>(int line)> TermsOf;
    std::function<std::string(int line)> AmountName;
    // The editions up to January 2026 show "0.0000" for a line that earns nothing.
    bool ZeroAmountShown = false;
};

void WriteDiscountSection(TVxStatementDocument& d, const LineValues& values, const DiscountSection& s) {
    const char letter = s.Letter;
    const std::string lower = Lower(letter);
    for (int n : s.PriceLines) d.Bare("p" + lower + std::to_string(n), FixedText(values.Price(letter, n), 6, 4));
    for (int n : s.PoundLines)
        d.Bare("pp" + lower + std::to_string(n), FixedText(values.PoundPrice(letter, n), 6, 4));
    for (int n : s.CountedLines) {
        const std::string count = values.Count(letter, n);
        if (count.empty()) continue;
        d.Bare("cnt" + lower + std::to_string(n), count);
        const std::vector<Term> terms = s.TermsOf(n);
        Currency amount;
        for (const Term& term : terms) {
            const Currency pieces = values.Quantity(letter, n, term.Quantity);
            amount += pieces * values.Price(letter, term.PriceLine);
            if (!values.Jul2026)
                SectionTotal(values.Totals, letter, term.PriceLine) += Counters(values.Totals, term.Quantity)[CounterIndex(letter, n)];
        }
        const bool shown = amount > Currency() || (s.ZeroAmountShown && !values.Jul2026);
        if (!terms.empty() && shown) d.Bare(s.AmountName(n), Trimmed(FixedText(amount, 6, 4)));
    }
    for (int m : s.DiscountLines) {
        std::string count;
        if (values.Jul2026) count = values.Count(letter, m);
        else if (const std::int32_t total = SectionTotal(values.Totals, letter, m); total != 0) count = CountText(total);
        if (!count.empty()) d.Bare("cnt" + lower + std::to_string(m), count);
    }
}

bool Among(int line, std::initializer_list<int> lines) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

// Sections D and E: the SCF-pallet discount of the 5-digit and 3-digit lines,
// and in D the full-service discount of every line.
DiscountSection FlatsSection(char letter, bool jul2026) {
    DiscountSection s;
    s.Letter = letter;
    const bool fullService = letter == 'D';
    if (jul2026) {
        s.PriceLines = Lines(1, 10);
        for (int m = 12; m <= (fullService ? 15 : 14); ++m) s.PriceLines.push_back(m);
        s.PoundLines = Lines(6, 10);
        s.CountedLines = Lines(1, 10);
        s.DiscountLines = fullService ? Lines(12, 15) : Lines(12, 14);
    } else {
        s.PriceLines = Lines(1, 14);
        for (int m = 16; m <= (fullService ? 19 : 18); ++m) s.PriceLines.push_back(m);
        s.PoundLines = Lines(8, 14);
        s.CountedLines = Lines(1, 14);
        s.DiscountLines = fullService ? std::vector<int>{16, 17, 19} : std::vector<int>{16, 17};
    }
    s.TermsOf = [jul2026, fullService](int n) {
        std::vector<Term> terms;
        if (fullService) terms.push_back({QuantityFullService, jul2026 ? 15 : 19});
        const bool fiveDigit = jul2026 ? Among(n, {1, 4, 6, 9}) : Among(n, {1, 5, 8, 12});
        const bool threeDigit = jul2026 ? Among(n, {2, 5, 7, 10}) : Among(n, {2, 6, 9, 13});
        if (fiveDigit) terms.push_back({QuantityScfPallet, jul2026 ? 12 : 16});
        if (threeDigit) terms.push_back({QuantityScfPallet, jul2026 ? 13 : 17});
        return terms;
    };
    const std::string name = "dt" + Lower(letter);
    s.AmountName = [name](int n) { return name + std::to_string(n); };
    return s;
}

// Section F rows: 0 saturation, 1 high density plus, 2 high density,
// 3 carrier route, 4 T-marked saturation; and their discount lines.
constexpr int FiveDigitPalletLine[5] = {36, 38, 39, 40, 37};
constexpr int ScfPalletLine[5] = {41, 43, 44, 45, 42};
constexpr int FlagELine[5][3] = {{46, 49, 52}, {48, 51, 54}, {0, 0, 0}, {0, 0, 0}, {47, 50, 53}};
constexpr int UnearnedLine[5] = {55, 56, 57, 58, 59};
constexpr int FullServiceLine[5] = {0, 60, 60, 60, 0};

// Row and entry block (0 to 2) of a section F line; false for the lines
// without discounts (13, 14, 30, 31).
bool CarrierRoutePlace(int n, int& row, int& block) {
    if (n >= 1 && n <= 12) { row = (n - 1) % 4; block = (n - 1) / 4; return true; }
    if (n >= 18 && n <= 29) { row = (n - 18) % 4; block = (n - 18) / 4; return true; }
    if (n >= 15 && n <= 17) { row = 4; block = n - 15; return true; }
    if (n >= 32 && n <= 34) { row = 4; block = n - 32; return true; }
    return false;
}

DiscountSection CarrierRouteSection(char kind, bool jul2026) {
    DiscountSection s;
    s.Letter = 'F';
    s.PriceLines = Lines(1, 60, {35});
    s.PoundLines = Lines(18, 34, {30, 31});
    s.CountedLines = Lines(1, 34, {31});
    s.DiscountLines = Lines(36, 60);
    s.ZeroAmountShown = true;
    s.TermsOf = [](int n) {
        std::vector<Term> terms;
        int row = 0, block = 0;
        if (!CarrierRoutePlace(n, row, block)) return terms;
        terms.push_back({QuantityFiveDigitPallet, FiveDigitPalletLine[row]});
        terms.push_back({QuantityScfPallet, ScfPalletLine[row]});
        if (FlagELine[row][block] != 0) terms.push_back({QuantityFlagE, FlagELine[row][block]});
        terms.push_back({QuantityUnearned, UnearnedLine[row]});
        if (FullServiceLine[row] != 0) terms.push_back({QuantityFullService, FullServiceLine[row]});
        return terms;
    };
    // The older editions spell some names with a capital F, as their forms do.
    s.AmountName = [kind, jul2026](int n) {
        const bool capital = !jul2026 && (Among(n, {19, 23, 27}) || (kind == 'N' && n == 10));
        return (capital ? "dtF" : "dtf") + std::to_string(n);
    };
    return s;
}

}  // namespace

Currency LineValues::Price(char letter, int line) const {
    if (Jul2026) return Totals.StatementLines.Rate(letter, line, 0);
    return Builtin3602Price(Kind, letter, line).value_or(Currency());
}

Currency LineValues::PoundPrice(char letter, int line) const {
    if (Jul2026) return Totals.StatementLines.Rate(letter, line, 1);
    return Builtin3602PoundPrice(Kind, letter, line).value_or(Currency());
}

Currency LineValues::Quantity(char letter, int line, LineQuantity quantity) const {
    if (Jul2026) return Totals.StatementLines.At(letter, line).Values[quantity];
    return Currency::FromInt(Counters(Totals, quantity)[CounterIndex(letter, line)]);
}

std::string LineValues::Count(char letter, int line) const {
    if (Jul2026) {
        const Currency count = Totals.StatementLines.At(letter, line).Values[QuantityPieces];
        return count == Currency() ? std::string() : Trimmed(FixedText(count, 6, 0));
    }
    const std::int32_t count = Totals.StatementCounts[CounterIndex(letter, line)];
    return count == 0 ? std::string() : CountText(count);
}

std::vector<int> Lines(int first, int last, std::initializer_list<int> without) {
    std::vector<int> lines;
    for (int n = first; n <= last; ++n)
        if (std::find(without.begin(), without.end(), n) == without.end()) lines.push_back(n);
    return lines;
}

void WriteSection(TVxStatementDocument& d, const LineValues& values, char letter, const std::vector<int>& lines,
                  const std::vector<int>& poundLines) {
    const std::string lower = Lower(letter);
    for (int n : lines) d.Bare("p" + lower + std::to_string(n), FixedText(values.Price(letter, n), 6, 4));
    for (int n : poundLines) d.Bare("pp" + lower + std::to_string(n), FixedText(values.PoundPrice(letter, n), 6, 4));
    for (int n : lines)
        if (const std::string count = values.Count(letter, n); !count.empty()) d.Bare("cnt" + lower + std::to_string(n), count);
}

void WriteSectionD(TVxStatementDocument& d, const LineValues& values) {
    WriteDiscountSection(d, values, FlatsSection('D', values.Jul2026));
}

void WriteSectionE(TVxStatementDocument& d, const LineValues& values) {
    WriteDiscountSection(d, values, FlatsSection('E', values.Jul2026));
}

void WriteSectionF(TVxStatementDocument& d, const LineValues& values) {
    WriteDiscountSection(d, values, CarrierRouteSection(values.Kind, values.Jul2026));
}

void WriteSectionG(TVxStatementDocument& d, const LineValues& values) {
    if (values.Jul2026) WriteSection(d, values, 'G', Lines(1, 14, {13}), Lines(7, 11));
    else WriteSection(d, values, 'G', Lines(1, 16, {15}), Lines(8, 13));
}

}  // namespace statement
