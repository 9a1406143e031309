// Periodicals totals of one list for the PS 3541 editions up to January
// 2026: copies, addressed pieces, bundles and containers by form line, and
// the line codes stamped into the records under which each was counted.
#include <map>
#include <set>
#include <string>

#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "statements/VxPeriodicalTerms.h"
#include "statements/VxPostageStatements.h"
#include "statements/VxStatementDocument.h"
#include "statements/VxStatementRecords.h"

using namespace statement;

namespace {

struct RateLine {
    const char* levels[2];
    int line;  // form line N of the part
    const char* stamp;
};

// Unused places in a table row are null and must be skipped, because comparing a string_view with
// a null pointer is undefined.
bool IsOneOf(std::string_view text, const char* const (&levels)[2]) {
    for (const char* level : levels)
        if (level && text == level) return true;
    return false;
}

// Outside-County pound lines by entry: B1 .. B4, the last for any other entry.
struct EntryLine {
    const char* entry;
    int line;
    const char* stamp;
};
// The null entry matches whatever reaches it, so it has to stay last; a row placed after it would
// never be found.
constexpr EntryLine EntryLines[] = {{"DDU", 1, "B1"}, {"SCF", 2, "B3"}, {"DADC", 3, "B4"}, {nullptr, 4, "B5"}};

// Outside-County piece lines C1 .. C16 of machinable and not machinable pieces.
constexpr RateLine MachinableLines[] = {
    {{"MB", nullptr}, 1, "C1"}, {{"MD", nullptr}, 2, "C2"}, {{"AB", nullptr}, 3, "C3"}, {{"AD", nullptr}, 4, "C4"},
    {{"3B", nullptr}, 5, "C5"}, {{"3D", nullptr}, 6, "C6"}, {{"5B", "SB"}, 7, "C7"},     {{"5D", "SD"}, 8, "C8"},
};
// "SB" and "SD" appear only among the machinable lines, so a nonmachinable piece of those levels
// gets no piece line.
constexpr RateLine NonMachinableLines[] = {
    {{"MB", nullptr}, 9, "C11"},  {{"MD", nullptr}, 10, "C12"}, {{"AB", nullptr}, 11, "C13"},
    {{"AD", nullptr}, 12, "C14"}, {{"3B", nullptr}, 13, "C15"}, {{"3D", nullptr}, 14, "C16"},
    {{"5B", nullptr}, 15, "C17"}, {{"5D", nullptr}, 16, "C18"},
};
constexpr RateLine CarrierRouteLines[] = {
    {{"CR", nullptr}, 29, "C31"}, {{"HD", nullptr}, 30, "C32"}, {{"WS", nullptr}, 31, "C33"}};

// Bundle lines D1 .. D18 by bundle level and the level of its container.
struct BundleLine {
    const char* bundle;
    const char* containers[2];
    int line;
    const char* stamp;
};
constexpr BundleLine BundleLines[] = {
    {"MA", {"MA", nullptr}, 1, "D1"},   {"MA", {"AD", nullptr}, 2, "D2"},   {"MA", {"3D", nullptr}, 3, "D3"},
    {"MA", {"FS", "5D"}, 4, "D4"},      {"MA", {"CR", nullptr}, 5, "D5"},   {"MA", {"FR", nullptr}, 6, "D6"},
    {"AD", {"AD", nullptr}, 7, "D6"},   {"AD", {"3D", nullptr}, 8, "D8"},   {"AD", {"FS", "5D"}, 9, "D9"},
    {"AD", {"CR", nullptr}, 10, "D10"}, {"AD", {"FR", nullptr}, 11, "D11"}, {"3D", {"3D", nullptr}, 12, "D12"},
    {"3D", {"FS", "5D"}, 13, "D13"},    {"3D", {"CR", nullptr}, 14, "D14"}, {"3D", {"FR", nullptr}, 15, "D15"},
    {"5D", {"5D", nullptr}, 16, "D15"}, {"5D", {"CR", nullptr}, 17, "D16"}, {"5D", {"FR", nullptr}, 18, "D17"},
};

// Container lines E by level and entry column: OB/OA, OS, PE, DB/DA, DS, DU (0: no line).
struct ContainerRow {
    const char* level;
    int lines[6];
};
constexpr ContainerRow TrayRows[] = {
    {"MA", {23, 24, 25, 0, 0, 0}}, {"AD", {26, 27, 28, 29, 0, 0}},
    {"3D", {30, 31, 32, 33, 34, 0}}, {"5D", {35, 36, 37, 38, 39, 40}},
};
constexpr ContainerRow PalletRows[] = {
    {"MA", {42, 43, 44, 0, 0, 0}},   {"AD", {45, 46, 47, 48, 0, 0}},     {"3D", {49, 50, 51, 52, 53, 0}},
    {"5D", {54, 55, 56, 57, 58, 0}}, {"CR", {59, 60, 61, 62, 63, 64}},
};

// The result indexes the six lines of a ContainerRow. An unknown entry gives -1, which has to be
// caught before RowLine is called.
int EntryColumn(std::string_view entry) {
    if (entry == "OB" || entry == "OA") return 0;
    if (entry == "OS") return 1;
    if (entry == "PE") return 2;
    if (entry == "DB" || entry == "DA") return 3;
    if (entry == "DS") return 4;
    if (entry == "DU") return 5;
    return -1;
}

// The column must lie between 0 and 5, as it is not checked here. An unknown level and a 0 in the
// table both come back as 0, so callers need one test for no line.
template <std::size_t N>
int RowLine(const ContainerRow (&rows)[N], std::string_view level, int column) {
    for (const ContainerRow& row : rows)
        if (level == row.level) return row.lines[column];
    return 0;
}

// The E line of a container, 0 when it counts on none.
int ContainerLine(std::uint8_t kind, std::string_view level, std::string_view entry, std::uint8_t shape) {
    const int column = EntryColumn(entry);
    if (column < 0) return 0;
    // Sacks with shape 0 have lines of their own for "DS" and "DU" entry. These tests must come
    // before the tray rows, which take sacks only for the four entry columns before "DS".
    if (kind == 0 && shape == 0 && entry == "DS") {
        if (level == "3D") return 19;
        if (level == "5D" || level == "CR") return 20;
    }
    if (kind == 0 && shape == 0 && entry == "DU" && level == "CR") return 21;
    // A sack with entry "DS" or "DU" that matched nothing above falls through to 0, whereas a tray
    // may use all six columns.
    if (kind == 4 || (kind == 0 && column < 4)) return RowLine(TrayRows, level, column);
    if (kind == 5) return RowLine(PalletRows, level, column);
    return 0;
}

}  // namespace

void TVxPostageStatements::SumPeriodicalTotals(std::int32_t listKey, std::int32_t& position, bool byCombinedList) {
    // Without a PS 3541 option record, nothing is counted and position stays as it was.
    if (!ctx_->OptionsList->CurrentAs<TVxUSPS3541Data>(otUsps3541)) return;
    const TVxSortFlags& flags = Flags();
    const std::uint8_t shape = ctx_->SortRules->Shape;
    const bool nonsubscribersOutside = NonsubscriberAtOutsideCounty(flags);
    auto& table = ctx_->SortTable->Records;
    auto belongs = [&](const Rec& r) { return (byCombinedList ? CombinedListNumber(r) : r.ListNumber) == listKey; };
    // Only the container counts are reset here. The sums below are added to whatever
    // StatementCounts and StatementWeights already hold.
    ContainerCounts.fill(0);
    // A container counts once in the list, whether its records lie together or not.
    std::set<std::int32_t> countedContainers;
    // Keeps the E stamp by container number, so that later records of a container get the same
    // code without being counted again. An empty text marks a container that has no line.
    std::map<std::int32_t, std::string> containerStamps;
    // Only the latest bundle is remembered, so the records of a bundle must lie together; a number
    // that comes back later counts as a new bundle.
    std::int32_t lastBundle = -1;
    std::string bundleStamp;

    std::size_t i = static_cast<std::size_t>(position);
    // The walk ends at the first record of another list, so a list has to lie in one run of the
    // table.
    while (i < table.size() && belongs(*table[i])) {
        Rec& r = *table[i];
        // Containers of the list by kind.
        CountPeriodicalContainer(r, flags, countedContainers, ContainerCounts);
        // In-County zones.
        if (Zone(r) == "ICD") {
            StatementCounts[0] += SubscriberCopies(r);
            StatementCounts[700] += r.Pieces;
            // Nonsubscriber copies go either here or to the Outside-County slots from 130 on, as
            // the flag decides, and never to both.
            if (!nonsubscribersOutside) StatementCounts[30] += NonsubscriberCopies(r);
            Stamp(r, LineCodeZone, "A1");
        } else if (Zone(r) == "IC") {
            StatementCounts[1] += SubscriberCopies(r);
            if (!nonsubscribersOutside) StatementCounts[31] += NonsubscriberCopies(r);
            Stamp(r, LineCodeZone, "A2");
        }
        // In-County rate lines.
        if (const int line = InCountyLine(RateLevel(r))) {
            StatementCounts[line - 1] += InCountyCopies(r);
            StatementCounts[line + 29] += r.Pieces;
            Stamp(r, LineCodeA, "A" + std::to_string(line));
        }
        // Outside-County pound lines by entry.
        for (const EntryLine& line : EntryLines) {
            if (line.entry && OutsideCountyEntry(r) != line.entry) continue;
            // Subscriber pieces of entry line n go to slot 99 + n and the others to 129 + n, so
            // "SCF" uses 101 and 131.
            StatementCounts[99 + line.line] += r.OutCountySubscriberPieces;
            StatementCounts[129 + line.line] += r.OutCountyOtherPieces;
            if (nonsubscribersOutside) StatementCounts[129 + line.line] += NonsubscriberCopies(r);
            Stamp(r, LineCodeB, line.stamp);
            break;
        }
        // Outside-County piece lines.
        const std::string_view level = OutsideCountyRateLevel(r);
        // Stops at the first row that matches. Line n counts in slot 199 + n, so "MB" lands in 200
        // when machinable and in 208 when not.
        auto countOn = [&](const auto& lines) {
            for (const RateLine& line : lines) {
                if (!IsOneOf(level, line.levels)) continue;
                StatementCounts[199 + line.line] += r.OutCountyPieces;
                Stamp(r, LineCodeC, line.stamp);
                return;
            }
        };
        if (r.Machinable || r.SecondMachinable) countOn(MachinableLines);
        else countOn(NonMachinableLines);
        // Runs for machinable and nonmachinable pieces alike. No level of this table occurs in the
        // other two, so a piece is not counted twice.
        countOn(CarrierRouteLines);
        if (level == "FB") {
            StatementCounts[248] += r.OutCountyPieces;
            // Firm bundles keep copies in slot 231, right behind the carrier route slots 228 to
            // 230, and pieces apart in 248.
            StatementCounts[231] += OutsideCountyCopies(r);
            Stamp(r, LineCodeC, "C34");
        }
        // Bundles, once each; every firm-bundle record is a bundle of its own.
        if (BundleNumber(r) == lastBundle && level != "FB") {
            // A further record of the same bundle takes over its stamp but adds nothing to the
            // bundle count.
            if (!bundleStamp.empty()) Stamp(r, LineCodeD, bundleStamp);
        } else {
            lastBundle = BundleNumber(r);
            // Cleared first, so that a bundle without a line does not pass on the stamp of the one
            // before.
            bundleStamp.clear();
            const std::string_view levels = BundleLevels(r);
            if (!Trimmed(levels).empty()) {
                const std::string_view bundle = levels.substr(0, 2), container = levels.substr(std::min<std::size_t>(2, levels.size()), 2);
                for (const BundleLine& line : BundleLines) {
                    if (bundle != line.bundle || !IsOneOf(container, line.containers)) continue;
                    ++StatementCounts[299 + line.line];
                    bundleStamp = line.stamp;
                    Stamp(r, LineCodeD, bundleStamp);
                    break;
                }
            }
        }
        // Containers by level and entry, once each.
        if (auto seen = containerStamps.find(r.ContainerNumber); seen != containerStamps.end()) {
            if (!seen->second.empty()) Stamp(r, LineCodeE, seen->second);
        } else {
            // Looking up the number creates an empty entry, so a container without a line is
            // remembered as well. The reference lets the stamp be filled in place below.
            std::string& stamp = containerStamps[r.ContainerNumber];
            const std::string_view text = ContainerLevelEntry(r);
            // Level and entry take two characters each, so a shorter text cannot be split and the
            // container gets no line.
            if (!Trimmed(text).empty() && text.size() >= 4) {
                if (const int line = ContainerLine(ContainerKind(r), text.substr(0, 2), text.substr(2, 2), shape)) {
                    ++StatementCounts[399 + line];
                    StatementWeights[399 + line] += ContainerWeight(r);
                    stamp = "E" + std::to_string(line);
                    Stamp(r, LineCodeE, stamp);
                }
            }
        }
        if (FullService(r)) {
            StatementCounts[500] += InCountyCopies(r);
            StatementCounts[501] += OutsideCountyCopies(r);
        }
        // Foreign pieces are not on the PS 3541.
        ++i;
        while (i < table.size() && SortLevel(*table[i]) == SortLevelForeign) ++i;
    }
    // Foreign records that follow a counted one have been passed over without a look at their
    // list, so the next list does not start on them.
    position = static_cast<std::int32_t>(i);

    const std::string mode = GetSampleMode();
    if (mode == "N") return;
    FillPeriodicalSampleTexts(Statement3541);
    const std::int32_t base = mode == "L" ? 20000 : 0;
    const Currency weightBase = Currency::FromInt(mode == "L" ? 2000 : 0);
    for (int k = 0; k < 100; ++k) {
        // Fills slots 0 to 599 with numbers that show their place: slot 5 becomes 6, or 20006 in
        // mode "L". Slots from 600 on, such as 700, keep their counted value.
        for (int hundred = 0; hundred <= 500; hundred += 100)
            StatementCounts[hundred + k] = k == 0 ? base + 101 : base + k + 1;
        for (int hundred = 300; hundred <= 500; hundred += 100)
            StatementWeights[hundred + k] = k == 0 ? Currency::FromInt(101) : Currency::FromInt(k + 1) + weightBase;
    }
}

namespace statement {

int InCountyLine(std::string_view level) {
    if (level == "BS" || level == "MD") return 4;
    if (level == "BB" || level == "MB") return 6;
    if (level == "3D") return 7;
    if (level == "3B") return 9;
    if (level == "5D") return 10;
    if (level == "5B") return 12;
    if (level == "CR") return 13;
    if (level == "HD") return 14;
    if (level == "WS") return 15;
    return 0;
}

void CountPeriodicalContainer(const Rec& r, const TVxSortFlags& flags, std::set<std::int32_t>& counted,
                              std::array<std::int32_t, 6>& counts) {
    // The number is entered in the set before the container flag is tested, so a container whose
    // first record has no positive flag is not counted through a later one. The caller has to
    // supply an empty set and zeroed counts for each list.
    if (!counted.insert(r.ContainerNumber).second || ContainerFlag(r) <= 0) return;
    const std::string_view mark = ContainerLabelKind(r);
    // These label marks are tested before the kind, so a container bearing one counts as a tray
    // even if its kind is 5.
    if (mark == "BK" || mark == "BL" || mark == "BM") ++counts[4];
    else if (ContainersAsTrays(flags) && ContainerKind(r) != 5) ++counts[4];
    else if (ContainerKind(r) == 0) ++counts[0];
    else if (ContainerKind(r) == 5) ++counts[5];
}

// The PS 3541 record's texts in sample mode, by the columns of its option line.
void FillPeriodicalSampleTexts(TVxUSPS3541Data& r) {
    // Only the fields assigned here change; the rest of the record keeps what it held.
    r.PublicationNumber = "T451258";
    r.UnnamedText30 = "784596";
    r.EditionCode = "TE 1";
    r.UnnamedText62 = "1";
    r.IssueFrequency = "W";
    r.EntryPostOffice = "Dorvale Springs,  MI";
    r.PublicationTitle = "Test Publication";
    r.UnnamedText162 = "P Adr Line 1";
    r.UnnamedText198 = "p C S Z";
    r.OwnerOrAgentName = "OA Name";
    r.ContactName = "Cnt Person";
    r.ContactPhone = "cp 123 456 789";
    r.UnnamedText332 = "99999";
    r.MailingAgentLine1 = "MA Name";
    r.MailingAgentLine2 = "MA Address Line";
    r.MailingAgentLine3 = "MA C S Z";
    r.UnnamedText446 = "937 111 2222";
    r.PublisherCustomerNumber = "PCN 765123";
    r.CapsId = "CAPS 5486";
    r.MailingAgentCustomerNumber = "MA C Number";
    r.ImprintPermitNumber = "MA PN";
    r.MailingAgentLine4 = "MA Phn";
    r.UnnamedText632 = "X3425";
}

}  // namespace statement
