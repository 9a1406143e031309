// The PS 3541 document of the July 2026 edition: the heading of the earlier
// editions, then parts A, B, C, F and G with every price from the rate file
// and the quantities the July 2026 totals left in StatementLines.
#include <string>
#include <utility>
#include <vector>

#include "presort/core/VxPostalSortOptionsList.h"
#include "statements/VxPostageStatements.h"
#include "statements/VxStatementDocument.h"
#include "statements/VxStatementEditions.h"
#include "statements/VxStatementRecords.h"

using namespace statement;

namespace {

std::string N(const char* prefix, int number) { return prefix + std::to_string(number); }

// A discount amount: quantity times rate, summed exactly and rounded once
// to four decimals.
Currency ExactSum(const std::vector<std::pair<Currency, Currency>>& terms) {
    __int128 sum = 0;
    for (const auto& [quantity, rate] : terms) sum += static_cast<__int128>(quantity.Raw()) * rate.Raw();
    return Currency::FromRaw(RoundedDivideHalfEven(sum, Currency::Scale));
}

// Part C lines with a discount: the quantity of line C n priced by line C m.
struct DiscountTerm {
    int Value;  // 3 delivery-unit copies, 4 (never filled), 7 Full-Service copies
    int RateLine;
};
std::vector<DiscountTerm> PartCDiscounts(int n) {
    switch (n) {
        case 1: case 10: case 11: case 12: case 13: case 15: case 17: return {{7, 40}};
        case 3: return {{7, 40}, {4, 30}};
        case 4: return {{4, 32}};
        case 5: return {{7, 40}, {4, 31}};
        case 6: return {{4, 33}};
        case 8: return {{4, 34}};
        case 9: return {{4, 35}};
        case 19: case 20: case 21: case 22: return {{7, 40}, {4, 17 + n}, {3, 7 + n}};
        default: return {};
    }
}

}  // namespace

void TVxPostageStatements::Write3541StatementJul2026(std::int32_t listKey, std::int32_t listNumber,
                                                     std::int32_t recordIndex) {
    LoadRateFile(Rate3541File, "ABCFP");
    const TVxUSPS3541Data& r = Statement3541;
    const TVxSortFlags& flags = Flags();
    const TVxStatementLineTable& lines = StatementLines;
    // Quantities of the totals, Values[2] to [9]; prices only through Rate.
    auto value = [&](char part, int line, int k) { return lines.At(part, line).Values[static_cast<std::size_t>(k)]; };
    auto rate = [&](char part, int line, int k = 0) { return lines.Rate(part, line, k); };
    auto price = [&](char part, int line, int k = 0) { return FixedText(rate(part, line, k), 6, 4); };
    // Quantities: right-aligned in six characters in parts A and C, trimmed in part B.
    auto quantity = [&](char part, int line, int k) { return FixedText(value(part, line, k), 6, 0); };
    TVxStatementDocument d;
    auto discount = [&](const std::string& name, Currency total) {
        if (total != Currency()) d.Bare(name, FixedText(total, 6, 4));
    };
    Write3541Heading(d, listKey, listNumber, recordIndex, true);

    for (int n : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 19, 21}) d.Bare(N("pa", n), price('A', n));
    d.Bare("p2srcpsa1", quantity('A', 1, 2));
    d.Bare("p2nsrle10cpsa1", quantity('A', 1, 3));
    d.Bare("p2srcpsa2", quantity('A', 2, 2));
    d.Bare("p2nsrle10cpsa2", quantity('A', 2, 3));
    for (int n = 4; n <= 15; ++n) {
        d.Bare(N("p2copiesa", n), quantity('A', n, 2));
        d.Bare(N("p2apsa", n), quantity('A', n, 9));
        discount(N("padt", n), ExactSum({{value('A', n, 7), rate('A', 21)}}));
    }
    d.Bare("p2dduaddressed", quantity('A', 17, 2));
    d.Bare("p2a21rapcnt", quantity('A', 21, 2));

    for (int n : {1, 2, 3, 5, 6, 7}) {
        d.Bare(N("pb", n) + "a", price('B', n, 0));
        d.Bare(N("pb", n) + "b", price('B', n, 1));
    }
    // The zone prices of lines B9 to B11 print as columns c and d of lines 5 to 7.
    for (int n : {5, 6, 7}) {
        d.Bare(N("pb", n) + "c", price('B', n + 4, 0));
        d.Bare(N("pb", n) + "d", price('B', n + 4, 1));
    }
    for (int n = 1; n <= 3; ++n) {
        d.Bare(N("p3srcpsb", n), Trimmed(quantity('B', n, 2)));
        d.Bare(N("p3nsrle10cpsb", n), Trimmed(quantity('B', n, 3)));
    }

    for (int n = 1; n <= 22; ++n) d.Bare(N("pc", n), price('C', n));
    d.Bare("pc24", "0.00112");
    auto partCDiscount = [&](int n) {
        std::vector<std::pair<Currency, Currency>> terms;
        for (const DiscountTerm& t : PartCDiscounts(n)) terms.emplace_back(value('C', n, t.Value), rate('C', t.RateLine));
        discount(N("pcdt", n), ExactSum(terms));
    };
    for (int n = 1; n <= 21; ++n) {
        d.Bare(N("p4cntc", n), quantity('C', n, 9));
        partCDiscount(n);
    }
    d.Bare("p4cntc22", quantity('C', 22, 2));
    partCDiscount(22);
    d.Bare("p4addrc22", quantity('C', 22, 9));
    d.Bare("p4cntc24", quantity('C', 24, 2));
    for (int n = 26; n <= 40; ++n) d.Bare("c" + std::to_string(n) + "pr", price('C', n));
    d.Bare("f1p", price('F', 1));
    for (int n = 26; n <= 40; ++n) d.Bare("p5c" + std::to_string(n) + "cnt", quantity('C', n, 2));

    if (StatementPartG(flags) && r.RateCategory == "N") {
        d.Quoted("pg6npmmf", "X");
        d.Bare("pg6p1f2", Trimmed(FixedText(rate('P', 1, 0), 6, 0)));
    } else if (StatementPartG(flags)) {
        d.Quoted("pg6mmf", "X");
        d.Bare("pg6p1f2", Trimmed(FixedText(rate('P', 1, 1), 6, 0)));
    } else {
        d.Bare("pg6p2f3", "0");
    }
    d.AppendTo(*text_, EditionTag("3541", PriceVersion(), 37, 37));
}
