// The roads to a statement line's prices: a writer reads a price of the
// rate file only through TVxStatementLineTable::Rate, which refuses a line
// the loaded rate file does not give, so no statement is priced at zero
// from a file that lost lines. This check finds every use of a statement
// line's values (`Values[...]`, `Values.at(...)`, the array whole) in the
// product: an index of 0 or 1 (an amount of the rate file) only in the rate
// file's own reader, any other only where the allow list below names it as
// a quantity, with its reason, one entry a use; every `.Rate(` call is a
// road through the mechanism.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;
using vxtest::TAllowed;

namespace {

// Uses of a statement line's values that are the mechanism itself or a quantity of the totals.
const TAllowed kAllowed[] = {
    {"statements/VxStatementRateFile.cpp", "Values[0]", "the reader stores the line's first amount"},
    {"statements/VxStatementRateFile.cpp", "Values[1]", "the reader stores the line's second amount"},
    {"statements/VxStatementRateFile.cpp", "Values[amount == 0 ? 0 : 1]", "Rate itself, after the line was found rated"},
    {"statements/Vx3541StatementJul2026.cpp", "Values[static_cast<std::size_t>(k)]",
     "the writer's quantities, Values[2] to [9]; its prices go through Rate"},
    {"statements/Vx3602Sections.cpp", "Values[quantity]", "a LineQuantity, Values[2] to [7]"},
    {"statements/Vx3602Sections.cpp", "Values[QuantityPieces]", "the pieces of a line, Values[2]"},
    {"statements/VxMarketingTotalsJul2026.cpp", "Values[quantity]", "the totals store a Quantity, Values[2] to [7]"},
    {"statements/VxMarketingTotalsJul2026.cpp", "Values[Pieces]", "the sample figures' pieces, Values[2]"},
    {"statements/VxPeriodicalTotalsJul2026.cpp", "Values.fill(",
     "the totals clear the lines before they sum; the writer loads the rate file's amounts after them "
     "(LoadRateFile), and Rate refuses a line the file does not give"},
    {"statements/VxPeriodicalTotalsJul2026.cpp", "Values[static_cast<std::size_t>(value)]",
     "the totals store a copy count, Values[2] to [9]"},
    {"statements/VxPeriodicalTotalsJul2026.cpp", "Values[2]", "the sample figures' copies"},
    {"statements/VxPeriodicalTotalsJul2026.cpp", "Values[9]", "the sample figures' addressed pieces"},
    {"statements/VxPeriodicalTotalsJul2026.cpp", "Values[2]", "the sample figures' copies of line F1"},
};

struct TScan {
    int Roads = 0, ThroughRate = 0;
    vxtest::TRoadsVerdict Verdict;
};

// The use of `Values` at token `i`: the index, the member called, or the array alone.
std::string UseAt(const vxtest::TVxSource& source, std::size_t i)
{
    const std::vector<vxtest::TToken>& t = source.Tokens();
    auto is = [&](std::size_t k, const char* text) { return k < t.size() && t[k].Kind == vxtest::TToken::Punct && t[k].Text == text; };
    std::size_t end = i + 1;
    if (is(end, "[") || (is(end, ".") && end + 2 < t.size() && is(end + 2, "("))) {
        const std::size_t open = is(end, "[") ? end : end + 2;
        int depth = 0;
        for (end = open; end < t.size(); ++end) {
            if (is(end, "[") || is(end, "(")) ++depth;
            if ((is(end, "]") || is(end, ")")) && --depth == 0) break;
        }
        const std::size_t from = t[i].At, to = t[std::min(end, t.size() - 1)].At + 1;
        return vxtest::RunTogether(source.Code().substr(from, to - from));
    }
    return "Values";
}

TScan ScanRateRoads(const fs::path& root)
{
    TScan scan;
    std::vector<vxtest::TRoad> roads;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Python() || source.Sql()) continue;
        for (const vxtest::TCall& call : source.Calls())
            if (call.Name == "Rate" && !call.Receiver.empty()) ++scan.Roads, ++scan.ThroughRate;
        // Only the statement line table's values: the one other `Values` of
        // the product is a report attribute table's.
        if (file.rfind("statements/", 0) != 0) continue;
        const std::vector<vxtest::TToken>& t = source.Tokens();
        for (std::size_t i = 1; i < t.size(); ++i) {
            if (t[i].Kind != vxtest::TToken::Word || t[i].Text != "Values" || (t[i - 1].Text != "." && t[i - 1].Text != "->"))
                continue;
            ++scan.Roads;
            roads.push_back({file, source.LineOf(t[i].At), UseAt(source, i), "reads a statement line past TVxStatementLineTable::Rate"});
        }
    }
    scan.Verdict = vxtest::JudgeRoads(roads, kAllowed);
    return scan;
}

}  // namespace

TEST(RateRoads, EveryPriceOfAStatementLineIsReadThroughRate)
{
    const TScan scan = ScanRateRoads(VX_SOURCE_DIR);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "read a price through Rate, or name the quantity in the allow list with its reason";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "") << "allow entries that name nothing any more";
    std::printf("statement line roads: %d found, %d through Rate\n", scan.Roads, scan.ThroughRate);
    EXPECT_GT(scan.ThroughRate, 0);
}

TEST(RateRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // Each a price read past Rate, added at the end of a writer.
    const char* const file = "statements/Vx3602Sections.cpp";
    const vxtest::TBypassLine bypasses[] = {
        {file, "Currency P1(const TVxStatementLineTable& t) { return t.At('A', 1).Values[0]; }"},
        {file, "Currency P2(const TVxStatementLineTable& t) { return t.At('A', 1).Values.at(1); }"},
        {file, "Currency P3(const TVxStatementLineTable& t) { const auto& v = t.At('A', 1).Values; return v[0]; }"},
        {file, "Currency P4(const TVxStatementLineTable& t) { return t.At('A', 1).Values [ 0 ]; }"},
        {file, "Currency P5(const TVxStatementLineTable* t) { return t->At('A', 1).Values[QuantityPieces]; }"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanRateRoads(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
}
