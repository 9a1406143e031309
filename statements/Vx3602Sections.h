// The priced sections of a PS 3602 document: where a writer takes the prices
// and quantities of a form line from, and the steps that write sections A
// to G into the document.
#pragma once

#include <string>
#include <vector>

#include "base/Currency.h"

class TVxPostageStatements;
class TVxStatementDocument;

namespace statement {

// The quantities of a line: pieces, and the parts of them that earn a discount.
enum LineQuantity {
    QuantityPieces = 2, QuantityFiveDigitPallet = 3, QuantityScfPallet = 4, QuantityFlagE = 5,
    QuantityUnearned = 6, QuantityFullService = 7
};

// The editions up to January 2026 read the built-in prices and the per-list
// counters; July 2026 reads StatementLines, prices from the rate file.
struct LineValues {
    char Kind;     // 'R' regular, 'N' nonprofit
    bool Jul2026;
    TVxPostageStatements& Totals;

    Currency Price(char letter, int line) const;
    Currency PoundPrice(char letter, int line) const;
    // A quantity of a line, whole pieces.
    Currency Quantity(char letter, int line, LineQuantity quantity) const;
    // The piece count text, empty for none.
    std::string Count(char letter, int line) const;
};

// The form lines a section writes, in order: `first` to `last` without `without`.
std::vector<int> Lines(int first, int last, std::initializer_list<int> without = {});

// Prices, pound prices and counts of one section, each run in line order.
void WriteSection(TVxStatementDocument& d, const LineValues& values, char letter, const std::vector<int>& lines,
                  const std::vector<int>& poundLines);
// Sections D (automation flats), E (nonautomation flats), F (carrier-route
// flats and their discount lines) and G (flats of a list without automation).
void WriteSectionD(TVxStatementDocument& d, const LineValues& values);
void WriteSectionE(TVxStatementDocument& d, const LineValues& values);
void WriteSectionF(TVxStatementDocument& d, const LineValues& values);
void WriteSectionG(TVxStatementDocument& d, const LineValues& values);

}  // namespace statement
