// The mailroom report's lists, summary, closing page and B001 page. The
// lists grow with the mailing: no entry is dropped or overwritten.
#include "presort/outputs/VxMailroomLists.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/VxCalendar.h"
#include "presort/containers/VxLevelSacks.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/VxRuntime.h"
#include "presort/outputs/VxFixedText.h"
#include "presort/outputs/VxPrintOrderKey.h"
#include "presort/outputs/VxSortFlagNames.h"

namespace {

using Rec = TVxPostalSortTableRec;
using Table = std::vector<std::unique_ptr<Rec>>;

// Used both as the rows of a page and as the distance between neighbouring entries in a row of
// AddColumnPages.
constexpr int RowsPerPage = 70;

bool IsEnd(const Rec& r) { return r.Zip.View() == "LASTZ"; }
std::string U6(std::int64_t value) { return vxrt::FormatU(value, 6); }

// Sets one of the four page-header flags, the others cleared.
void OnlyHeader(TVxPSCommonDataAndRoutines& common, bool& flag) {
    // `flag` is one of these four members, so it has to be set after they are cleared; the other
    // way round it would be wiped again.
    common.NotesPageHeader = common.MixedContainersPageHeader = false;
    common.ContainerPalletPageHeader = common.SummaryPageHeader = false;
    flag = true;
}

// Only 0 and 5 have letters of their own; every other type counts as a tray.
char KindOf(const Rec& r) { return r.ContainerType == 0 ? 'S' : r.ContainerType == 5 ? 'P' : 'T'; }

// Pages of `columns` columns of 70 rows over entries 1..size: each row is
// five blanks, then the entries joined by `gap`. A page starts at entry s;
// the next at s + 70 * columns while that entry exists.
void AddColumnPages(TVxStatsReportBuild& b, std::size_t size, int columns, const std::string& gap,
                    const std::function<std::string(std::size_t)>& entry) {
    // The loop tests its condition at the end, so even an empty list gives one page with a header
    // and 70 rows. `entry` is therefore also asked for positions past `size` and must answer them
    // with blanks or empty text.
    std::size_t start = 1;
    do {
        AddReportPageHeader(b);
        for (int row = 0; row < RowsPerPage; ++row) {
            // Entries run down the columns, not across. With five columns the first row holds
            // entries 1, 71, 141, 211 and 281, and the next page starts at 351.
            std::string line = "     " + entry(start + static_cast<std::size_t>(row));
            for (int column = 1; column < columns; ++column)
                line += gap + entry(start + static_cast<std::size_t>(column * RowsPerPage + row));
            b.Add(line);
        }
        FillReportPage(b);
        start += static_cast<std::size_t>(columns * RowsPerPage);
    } while (start <= size);
}

// Lists containers whose records carry more than one set of list letters. The walk compares only
// neighbours, so it relies on the sort to bring the records of a container together. The table
// must not be empty, as front() is read without a test; AddReportLists sees to that.
void AddMixedContainers(TVxStatsReportBuild& b) {
    TVxPresortContext& ctx = b.Ctx;
    TVxPostalSortRules& rules = *ctx.SortRules;
    rules.PrintKeyCombinedList = true;
    rules.PrintKeyLabelGroup = rules.PrintKeyAepnops = false;
    SortBySortKey(ctx);
    // The print-key switches belong to the shared rules, so this one is turned off once the sort
    // is done and does not carry into later sorts.
    rules.PrintKeyCombinedList = false;
    OnlyHeader(*ctx.PSCommon, ctx.PSCommon->MixedContainersPageHeader);
    const Table& table = ctx.SortTable->Records;
    std::vector<std::int32_t> mixed;
    std::int32_t label = table.front()->ContainerLabelNumber;
    std::string letters = table.front()->ListLetters.Str();
    bool isMixed = false;
    for (std::size_t i = 0; i < table.size();) {
        const Rec& r = *table[i];
        // Keeps the kind of the last real container seen. Labels from 1 to 999998 are real; 999999
        // is the number AddReportLists gives the end record.
        if (r.ContainerLabelNumber > 0 && r.ContainerLabelNumber < 999999) b.SpecialList = KindOf(r);
        if (r.ContainerLabelNumber != label) {
            // A container is recorded only when a record with another label follows it, as nothing
            // is added after the loop. The end record's label 999999 can serve as that follower.
            if (isMixed) mixed.push_back(label);
            label = r.ContainerLabelNumber;
            letters = r.ListLetters.Str();
            isMixed = false;
            continue;  // the same record is tested again as the container's first
        }
        // The letters are compared with those of the container's first record, so one differing
        // record is enough. Records without a positive label never count as mixed.
        if (r.ListLetters.View() != letters && r.ContainerLabelNumber > 0) isMixed = true;
        ++i;
    }
    AddColumnPages(b, mixed.size(), 5, std::string(10, ' '), [&](std::size_t n) {
        // Positions past the end give six blanks, so the columns of a partly filled page keep
        // their places.
        return n <= mixed.size() && mixed[n - 1] != 0 ? vxrt::FormatU(mixed[n - 1]) : std::string(6, ' ');
    });
}

// Lists each container with its pallet, using the same neighbour comparison as AddMixedContainers
// and also needing a table that is not empty. Container and pallet come from the first record of
// each container.
void AddContainerPallets(TVxStatsReportBuild& b) {
    TVxPresortContext& ctx = b.Ctx;
    TVxPostalSortRules& rules = *ctx.SortRules;
    rules.PrintKeyContainerPallet = true;
    rules.PrintKeyCombinedList = ctx.OptionsList->CurrentSortFlags()->CombineLists;
    rules.PrintKeyLabelGroup = rules.PrintKeyAepnops = false;
    SortBySortKey(ctx);
    rules.PrintKeyContainerPallet = rules.PrintKeyCombinedList = false;
    OnlyHeader(*ctx.PSCommon, ctx.PSCommon->ContainerPalletPageHeader);
    const Table& table = ctx.SortTable->Records;
    std::vector<std::string> cells;
    std::int32_t label = table.front()->ContainerLabelNumber, pallet = table.front()->PalletNumber;
    auto addCell = [&] {
        // Writes the container now held in `label` and `pallet`, so it must be called before they
        // change. Container 123 on pallet 45 gives "   123 > 45" padded to 15 characters. A
        // container without a pallet gets no cell.
        if (label != 0 && pallet != 0) cells.push_back(U6(label) + " > " + Fit(vxrt::FormatU(pallet), 6));
    };
    for (std::size_t i = 0; i < table.size();) {
        const Rec& r = *table[i];
        if (r.ContainerLabelNumber > 0 && r.ContainerLabelNumber < 999999) b.SpecialList = KindOf(r);
        // Records without a real container are passed over and leave `label` alone, so they do not
        // split the container around them.
        if (r.ContainerLabelNumber < 1 || r.ContainerLabelNumber > 999998) {
            ++i;
            continue;
        }
        if (r.ContainerLabelNumber != label) {
            addCell();
            // An empty cell, as wide as a filled one, separates the containers of one pallet from
            // those of the next.
            if (r.PalletNumber != pallet) cells.push_back(std::string(15, ' '));
            label = r.ContainerLabelNumber;
            pallet = r.PalletNumber;
            // The same record is read again with `label` now equal to its own, and only then does
            // the loop move on.
            continue;
        }
        ++i;
    }
    // The end record is skipped above, so the last container has to be written here. The text
    // comparison works because both sides are six characters wide and a blank sorts before a
    // digit: "   123" is less than "999999".
    if (U6(label) < "999999") addCell();
    AddColumnPages(b, cells.size(), 4, std::string(7, ' '),
                   [&](std::size_t n) { return n <= cells.size() ? cells[n - 1] : std::string(); });
}

// Totals weight and content per pallet, or per container of type 5 when the mailing is not
// palletized. It sorts the table by its own keys, adds up each run of equal group numbers, stores
// the result in the group's first record and then prints from those records. The sort order is
// left changed for RestoreOrder to undo.
void AddSummary(TVxStatsReportBuild& b) {
    TVxPresortContext& ctx = b.Ctx;
    const bool palletized = Palletized(*ctx.OptionsList->CurrentSortFlags());
    OnlyHeader(*ctx.PSCommon, ctx.PSCommon->SummaryPageHeader);
    Table& table = ctx.SortTable->Records;
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        Rec& r = *table[i];
        const bool none = palletized ? r.PalletNumber < 1 : r.ContainerNumber < 1 || r.ContainerType != 5;
        // Blanks and digits come before letters in plain text order. Numbered groups thus sort
        // first, then the end record with its "A" key, then the records without a group with their
        // "Z" key. The adding loop stops at the end record and never reaches those last ones.
        // Pallet 12 with container label 345 gets the key "    12   345".
        r.SortKey = IsEnd(r)  ? "AAAAAAaaaaaa"
                    : none    ? "ZZZZZZaaaaaa"
                    : palletized ? U6(r.PalletNumber) + U6(r.ContainerLabelNumber)
                                 : U6(r.ContainerLabelNumber) + U6(r.PackageNumber);
    }
    std::stable_sort(table.begin(), table.end(),
                     [](const auto& x, const auto& y) { return CompareStoredSortKeys(*x, *y) < 0; });
    auto groupOf = [&](const Rec& r) { return palletized ? r.PalletNumber : r.ContainerLabelNumber; };
    auto subOf = [&](const Rec& r) { return palletized ? r.ContainerNumber : r.PackageNumber; };
    std::vector<std::size_t> groups;  // the table position of each group's first record
    // Kept as a whole number, so that adding many records does not pile up floating-point error.
    std::int64_t weight = 0;          // ten-thousandths of a pound
    std::int32_t count = 0;
    std::string previousSub;
    auto closeGroup = [&] {
        char text[64];
        // Characters 1 to 10 hold the weight, 11 and 12 are blank, and 13 to 18 hold the count;
        // the printing loop cuts the text at exactly these places. A weight of 1234567 becomes "
        // 123.4567".
        std::snprintf(text, sizeof text, "%10.4f  %6u", static_cast<double>(weight) / 10000.0,
                      static_cast<unsigned>(count));
        // The sort key can be overwritten because the sort is finished and groups are compared by
        // their numbers. The function must run before the next group is added to `groups`, or the
        // result would land in the wrong record.
        table[groups.back()]->SortKey = text;
        weight = count = 0;
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Rec& r = *table[i];
        if (IsEnd(r)) {
            // The last group is closed here, as no later record with another number does it.
            if (!groups.empty()) closeGroup();
            break;
        }
        if (groups.empty()) {
            groups.push_back(i);
        } else if (groupOf(r) != groupOf(*table[groups.back()])) {
            // Close first, then add: closeGroup writes to whichever group is last in the list.
            closeGroup();
            groups.push_back(i);
        }
        // Chooses the wording of the count label further down. On a pallet with other container
        // types, the value set earlier stays.
        if (palletized && r.ContainerType == 0) b.SpecialList = 'S';
        else if (palletized && r.ContainerType == 4) b.SpecialList = 'T';
        else if (!palletized) b.SpecialList = 'B';
        const std::string sub = U6(subOf(r));
        // Counts changes between neighbouring records, so a container or package spread over
        // several records in a row counts once.
        if (sub != previousSub) ++count;
        previousSub = sub;
        const double pieces =
            static_cast<double>(r.Pieces) + r.FirmCopies + r.OutCountyPieces + r.OutCountyFirmCopies;
        // Each record is rounded to a ten-thousandth before it is added: 20 pieces of 0.25 add
        // 50000, which prints as 5.0000.
        weight += vxrt::Round(pieces * r.PieceWeight * 10000.0L);
    }
    // With a single group, or none, no summary page is printed.
    if (groups.size() < 2) return;
    const std::string countLabel = b.SpecialList == 'B'   ? "Bundle Cnt: "
                                   : b.SpecialList == 'S' ? "Sack Cnt: "
                                   : b.SpecialList == 'T' ? "Tray Cnt: "
                                                          : "Cnt: ";
    double total = 0;
    for (std::size_t first = 0; first < groups.size(); first += RowsPerPage) {
        AddReportPageHeader(b);
        // Every page gets all 70 rows, with blank lines after the last group, so the total always
        // stands at the same height.
        for (std::size_t g = first; g < first + RowsPerPage; ++g) {
            if (g >= groups.size()) {
                b.Add(" ");
                continue;
            }
            const Rec& f = *table[groups[g]];
            const std::string w = f.SortKey.Str();
            const std::string zip(vxrt::Copy(palletized ? f.PalletZip.View() : f.LabelZip.View(), 1, 5));
            const std::string destination =
                Fit(Fit(zip, 5) + "     " + (palletized ? f.PalletDestination.Str() : f.LabelDestination.Str()), 45);
            b.Add(U6(palletized ? f.PalletNumber : f.ContainerLabelNumber) + "     " + destination + "Weight: " +
                  std::string(vxrt::Copy(w, 1, 10)) + "   " + countLabel + std::string(vxrt::Copy(w, 13, 6)));
            // The total is built from the printed weights, so it agrees with the sum of the lines
            // above it.
            total += vxrt::StrToFloat(vxrt::Trim(vxrt::Copy(w, 1, 10)));
        }
        // True only on the last page, so the total, in whole pounds, is printed once behind all
        // groups.
        if (first + RowsPerPage >= groups.size()) {
            char text[64];
            std::snprintf(text, sizeof text, "%12.0f", total);
            b.Add(std::string("Total Weight:  ") + text);
        }
        FillReportPage(b);
    }
}

// Puts the table back in the order it had before the lists, the records
// taken out of it included.
void RestoreOrder(Table& table, Table& aside, const std::vector<Rec*>& order) {
    // Ownership passes through the map, keyed by the record's address. `order` must name each
    // record exactly once: one left out would be destroyed with the map, and one named twice would
    // leave a null entry in the table.
    std::map<Rec*, std::unique_ptr<Rec>> owned;
    for (auto& r : table) owned[r.get()] = std::move(r);
    for (auto& r : aside) owned[r.get()] = std::move(r);
    table.clear();
    for (Rec* r : order) table.push_back(std::move(owned[r]));
}

// -- the closing page

std::string Flag(bool value) { return value ? "True" : "False"; }
std::string Number(std::int64_t value) { return std::to_string(value); }
// General floating-point text of up to 15 significant digits.
std::string General(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// The three dates of the tables' version text.
std::vector<std::string> TableDates(const std::string& versionText) {
    std::string text = versionText;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && text[i] != '/') text[i] = ' ';
    // A slash that follows a blank does not belong to a date. In "A/B 01/02/2023" the letters are
    // already blanks, so the first slash goes too, and only the date is left as a word.
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == '/' && text[i - 1] == ' ') text[i] = ' ';
    std::vector<std::string> words;
    std::size_t at = 0;
    while (words.size() < 3) {
        at = text.find_first_not_of(' ', at);
        if (at == std::string::npos) {
            words.emplace_back();
            continue;
        }
        const std::size_t end = text.find(' ', at);
        words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // At the end of the text the position is set to its size, so the next search finds nothing
        // and the remaining places are filled with empty strings.
        at = end == std::string::npos ? text.size() : end;
    }
    return words;
}

// Reads the mailing date from the statement section of the mail class. Without that section, and
// for a class other than Periodicals or Marketing, the answer is false and the closing page shows
// the tables' own zone date.
bool MailedBeforeJuly2022(const TVxPresortContext& ctx) {
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    std::string date;
    if (f.IsPeriodicals) {
        const auto* s = ctx.OptionsList->CurrentAs<TVxUSPS3541Data>(otUsps3541);
        if (!s) return false;
        date = s->MailingDate.Str();
    } else if (f.IsMarketing) {
        const auto* s = ctx.OptionsList->CurrentAs<TVxUSPS3602Data>(otUsps3602);
        if (!s) return false;
        date = s->MailingDate.Str();
    } else {
        return false;
    }
    // The comparison is strict: July 9 counts as before, July 10 does not.
    return vxrt::StrToDateLenient(date) < EncodeDate(2022, 7, 10);
}

void AddOptionLines(TVxStatsReportBuild& b) {
    const TVxPresortContext& ctx = b.Ctx;
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const std::uint8_t mailClass = ctx.SortRules->MailClass;
    // First-Class mailings (class 0) get no option lines.
    if (mailClass == 0) return;
    const bool periodicals = mailClass == 1, letters = ctx.SortRules->Shape == 1;
    const bool flats = !periodicals && !letters;  // Marketing Mail flats
    auto add = [&](const std::string& line) { b.Add(line); };
    // The width covers the label as well as the value. For "List name: ", 11 characters long, a
    // width of 41 leaves 30 for the name.
    auto cut = [&](const std::string& line, std::size_t width) { b.Add(line.substr(0, width)); };
    const double fill = ctx.SortRules->TrayFillFactor;
    add(" ");
    cut("List name: " + f.ListName.Str(), 41);
    add("Flats? " + Flag(ctx.SortRules->Shape == 0));
    cut("Cass Date: " + f.CassDate.Str(), 21);
    cut("DSF Date: " + f.DsfDate.Str(), 20);
    add(" ");
    if (periodicals && !vxrt::Trim(f.InCountyPostOffice.View()).empty())
        cut("In County Post Office: " + f.InCountyPostOffice.Str(), 28);
    cut("Post Office of Entry: " + f.EntryZip.Str(), 27);
    // Every entry level other than "S" and "A" is shown as DDU, an empty one included.
    const std::string delivered = f.EntryLevel.View() == "S" ? "DSCF" : f.EntryLevel.View() == "A" ? "DADC" : "DDU";
    add("Mail delivered to: " + delivered);
    // Below 1 there is no home SCF to look up, so a fixed 0 is printed.
    add(f.HomeScf < 1 ? std::string("Home scf: 0") : "Home scf: " + ctx.PostalTables->GetDestinationPart2(f.HomeScf));
    add(" ");
    add("Use ECR Rates? " + Flag(f.UseEcrRates));
    add("Walk Sequence Ascending: " + Flag(f.WalkSequenceAscending));
    add(" ");
    if (periodicals) {
        add("Use special firm? " + Flag(f.UseSpecialFirm));
        add("Use Name for Special Firms: " + Flag(f.UseNameForSpecialFirms));
        const std::string order = f.FirmPackagingOrder.View() == "B"   ? "Beginning"
                                  : f.FirmPackagingOrder.View() == "M" ? "Mixed"
                                                                       : "End";
        add("Firm Packaging Order: " + order);
        add(" ");
    }
    add("Automailing: " + Flag(f.Automation));
    if (!letters) {
        add("Machinable:  " + Flag(f.Machinable));
        add("Meets deflection standards? " + Flag(f.MeetsDeflectionStandards));
        add("Afsm100 flats? " + Flag(f.Afsm100Flats));
        add("Afsm100 3 digit scheme package? " + Flag(f.Afsm100ThreeDigitScheme));
        add("Afsm100 5 digit scheme package & sacks? " + Flag(f.Afsm100FiveDigitScheme));
        add("Use DMM920 Option: " + Flag(f.UseDmm920Option));
        add("Use DMM 950? " + Flag(f.UseDmm950));
    }
    if (periodicals) {
        cut("ADC entry: " + f.AdcEntry.Str(), 16);
        add("Allow In County Rates: " + Flag(f.AllowInCountyRates));
    }
    add(" ");
    if (periodicals) {
        add("Line is NEWS: " + Flag(f.LineIsNews));
        add(" ");
    }
    add("Weight of one copy: " + General(f.PieceWeight));
    if (periodicals) {
        add("Use Ride along? " + Flag(f.UseRideAlong));
        add("Ride along weight: " + General(f.RideAlongWeight));
        add("Max Papers per Bundle: " + Number(f.MaxPiecesPerPackage));
        // Prints whether the override is in effect, not its size: 21 and above give True, 20 gives
        // False.
        add("DDU Bundle Size Override: " + Flag(f.DduBundleSizeOverride >= 21));
    } else {
        add("Max Papers per Package: " + Number(f.MaxPiecesPerPackage));
    }
    if (!letters) {
        add("Max Papers per Sack Override: " + Number(f.MaxPiecesPerSackOverride));
        add("Max Papers per Sack: " + Number(f.MaxPiecesPerSack));
        // For Marketing Mail the option holds the highest count that is still too small, so one is
        // added: a floor of 124 prints as 125. Periodicals store the minimum itself.
        add("Minimum papers per sack: " + Number(periodicals ? f.MinPiecesPerSack : f.SackPieceFloor + 1));
    }
    if (letters) {
        add("Use EMM trays? " + Flag(f.UseEmmTrays));
        // The minimum is the tray's maximum times the fill factor, rounded up so that it is never
        // understated: 501 papers at a factor of 0.5 give 250.5 and print as 251.
        auto minimum = [&](std::int32_t max) { return Number(RoundUpToInteger(max * fill)); };
        if (f.UseEmmTrays) {
            add("Max Papers per EMM tray size 21.75: " + Number(f.MaxPiecesPerTray));
            add("Min papers per EMM tray 21.75: " + minimum(f.MaxPiecesPerTray));
        } else {
            add("Max Papers per normal tray size 21: " + Number(f.MaxPiecesPerTray));
            add("Min papers per normal tray 21: " + minimum(f.MaxPiecesPerTray));
            add("Max Papers per normal tray size 10.25: " + Number(f.MaxPiecesPerShortTray));
            add("Min papers per normal tray 10.25: " + minimum(f.MaxPiecesPerShortTray));
        }
    }
    if (periodicals) {
        add("Use Pallets: " + Flag(f.UsePallets));
        if (f.UsePallets) {
            add("Optional 3 digit pallets:  " + Flag(f.OptionalThreeDigitPallets));
            add("Optional Metro pallets:  " + Flag(f.OptionalMetroPallets));
            add("Max Papers per pallet: " + Number(f.MaxPiecesPerPallet));
            add("Minimum papers per pallet: " + Number(f.MinPiecesPerPallet));
            // Printed only for a real override: 0 and 2200 are passed over here, as are 0 and 250
            // for the minimum below.
            if (f.MaxPalletWeightOverride != 0 && f.MaxPalletWeightOverride != 2200)
                add("Max pallet weight override: " + Number(f.MaxPalletWeightOverride));
            if (f.MinPalletWeightOverride != 0 && f.MinPalletWeightOverride != 250)
                add("Min pallet weight override: " + Number(f.MinPalletWeightOverride));
        }
    }
    add(" ");
    add("Sack Order Override: " + Flag(f.SackOrderOverride));
    add("Non Inserted Papers print LAST: " + Flag(f.NonInsertedPrintLast));
    if (periodicals) add("Non Subscribers over 10% level: " + Flag(f.NonSubscribersOver10Percent));
    add("Pass full address? " + Flag(f.PassFullAddress));
    if (periodicals) {
        add(" ");
        add("L201 Option? " + Flag(f.L201Option));
        add("Tubs Option? " + Flag(f.TubsOption));
        add("Use Groups in Tubs? " + Flag(f.UseGroupsInTubs));
        add("Max papers per tub: " + Number(f.MaxPiecesPerTub));
    }
    if (letters) {
        add("Postnet on ECR letters? " + Flag(f.PostnetOnEcrLetters));
        add("Machinable letters? " + Flag(f.Machinable));
        add("3 digit postal route trays? " + Flag(f.ThreeDigitPostalRouteTrays));
    }
    add(" ");
    (void)flats;
}

}  // namespace

// Runs only for Periodicals and for Marketing Mail of shape 0, and only if lists are combined or
// pallets are used. The lists re-sort the shared table, so the order is noted first and put back
// at the end. Records whose ZIP begins with "Z" are kept out of the lists meanwhile; the end
// record's "LASTZ" begins with "L" and stays in.
void AddReportLists(TVxStatsReportBuild& b) {
    TVxPresortContext& ctx = b.Ctx;
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    const std::uint8_t mailClass = ctx.SortRules->MailClass;
    if (!(mailClass == 1 || (mailClass == 2 && ctx.SortRules->Shape == 0))) return;
    if (!f.CombineLists && !Palletized(f) && !f.UsePallets) return;
    Table& table = ctx.SortTable->Records;
    std::vector<Rec*> order;
    Table aside, kept;
    for (auto& r : table) {
        // The address is noted before the record is moved below; it stays valid, since moving a
        // unique_ptr does not move the record.
        order.push_back(r.get());
        if (IsEnd(*r)) {
            // Gives the end record a label above every real container, which the lists use to
            // recognise it. RestoreOrder brings back the order only, so these values remain.
            r->ContainerLabelNumber = 999999;
            r->PalletNumber = 0;
            r->LabelGroupNumber = 0;
        }
        (r->Zip.View().substr(0, 1) == "Z" ? aside : kept).push_back(std::move(r));
    }
    table = std::move(kept);
    // The lists read the first record without a test, so they are skipped when every record was
    // set aside.
    if (!table.empty()) {
        if (f.CombineLists) AddMixedContainers(b);
        if (Palletized(f)) AddContainerPallets(b);
        if (f.UsePallets || Palletized(f)) AddSummary(b);
    }
    // Runs even when no list was printed, because by now the records have been divided between two
    // vectors.
    RestoreOrder(table, aside, order);
}

// Writes the closing page with the program information, table dates and options, then a further
// page if the B001 section is present. The four list-page flags are cleared first, so that no
// header is written with one still set.
void AddClosingPages(TVxStatsReportBuild& b) {
    TVxPresortContext& ctx = b.Ctx;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    common.NotesPageHeader = common.MixedContainersPageHeader = false;
    common.ContainerPalletPageHeader = common.SummaryPageHeader = false;
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    FillReportPage(b);
    AddReportPageHeader(b);
    // The label takes 29 of the 49 characters, which leaves 20 for the program information.
    b.Add(("Calling Program Information: " + f.CallingProgramInfo.Str()).substr(0, 49));
    b.Add(" ");
    const std::vector<std::string> dates = TableDates(ctx.PostalTables->VersionText());
    b.Add("Modl tables:   " + dates[0]);
    b.Add("City State & Delivery Stats:   " + dates[1]);
    // Mailings dated before July 10, 2022 show a fixed zone table date in place of the third date
    // from the version text.
    b.Add("Zone Table:   " + (MailedBeforeJuly2022(ctx) ? std::string("06/01/2022") : dates[2]));
    AddOptionLines(b);
    if (ctx.OptionsList->HasSection(otB001Exception)) {
        FillReportPage(b);
        AddReportPageHeader(b);
        b.Add(" ");
        b.Add("This mailing uses the B001 table.");
        b.Add("The zips in the B001 table will not have ws or hd rates. ");
        b.Add("They are limited to basic carrier route rate. ");
    }
}
