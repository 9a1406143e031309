// Bundle and container charge cells of the outside-county pieces of a
// Periodicals sort table.
#include <array>
#include <initializer_list>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/labels/VxPeriodicalsLabels.h"

namespace {

using Rec = TVxPostalSortTableRec;

// One row of the bundle cells: the container levels it covers, the cell per
// package-level column (1-3, 4, 5, 6, 7-8, 9, 10-11, 0 and 12; "=" keeps
// the earlier cell) and the cell of a firm package.
struct BundleRow {
    // A container level stands in one row only. Levels in no row, such as 0 or 18 to 20, keep the
    // cell they had.
    std::initializer_list<int> Levels;
    // An empty string is a real value that clears the cell, unlike "=", which leaves it untouched.
    std::array<const char*, 8> Cells;
    const char* Firm;
};

const std::array<BundleRow, 11> BundleRows = {{
    {{1, 2, 3, 4}, {"5DCR", "5DCR", "5DCR", "5DCR", "5DCR", "5DCR", "5DCR", "5DCR"}, "5DFR"},
    {{5, 6}, {"5DCR", "5DCR", "5DCR", "5D5D", "5DCR", "5DCR", "5DCR", "5DCR"}, "5DFR"},
    {{7}, {"5DCR", "", "5D5D", "5D5D", "", "", "", ""}, "5DFR"},
    {{8}, {"3DCR", "3DCR", "3DCR", "3DCR", "3DCR", "3DCR", "3DCR", "3DCR"}, "3DFR"},
    {{9, 12, 13, 14}, {"3DCR", "3D3D", "3D5D", "3D5D", "3D3D", "", "", "="}, "3DFR"},
    {{10, 11}, {"5DCR", "=", "5D5D", "5D5D", "", "", "", "="}, "5DFR"},
    {{15}, {"ADCR", "AD3D", "AD5D", "AD5D", "AD3D", "ADAD", "", "="}, "ADFR"},
    {{16, 17}, {"MACR", "MA3D", "MA5D", "MA5D", "MA3D", "MAAD", "MAMA", "="}, "MAFR"},
    {{21}, {"5DCR", "=", "5D5D", "5D5D", "3D3D", "", "", "="}, "5DFR"},
    {{22}, {"", "5DCR", "", "", "", "", "", "="}, "5DFR"},
    {{23}, {"", "3D3D", "", "", "", "", "", "="}, "5DFR"},
}};

// The column of a package level in BundleRows; -1 for a level without one.
int BundleColumn(int packageLevel) {
    // Indexed by package level and yields the column: level 8 gives column 4, and levels 0 and 12
    // share column 7. Levels above 12 have no column; the caller must not pass a negative one.
    constexpr std::array<int, 13> columns = {7, 0, 0, 0, 1, 2, 3, 4, 4, 5, 6, 6, 7};
    return packageLevel < static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(packageLevel)] : -1;
}

bool Has(std::initializer_list<int> values, int value) {
    for (int v : values)
        if (v == value) return true;
    return false;
}

void SetBundleCell(Rec& r) {
    for (const BundleRow& row : BundleRows) {
        if (!Has(row.Levels, r.ContainerLevel)) continue;
        const int column = BundleColumn(r.PackageLevel);
        // A firm package takes the row's firm cell whatever its package level. For container level
        // 15 and package level 8, column 4 gives "AD3D", but a firm package gets "ADFR".
        const char* cell = r.FirmFlag ? row.Firm : column >= 0 ? row.Cells[static_cast<std::size_t>(column)] : "=";
        // Wrapped in a string_view to compare the text; comparing the bare pointers would compare
        // addresses.
        if (std::string_view(cell) != "=") r.BundlePriceCode = cell;
        return;
    }
}

// Walks the groups of equal key over the whole table, the end marker included.
template <class Key, class Visit>
void ForEachRun(TVxRecordList& table, Key key, Visit visit) {
    // Only neighbouring records form a run, so the table must already be sorted by the key;
    // numbers 1, 1, 2, 1 would give three runs. `visit` receives the range as first up to but not
    // including end, and whether any record in it has outside-county or other pieces.
    std::size_t first = 0;
    while (first < table.size()) {
        std::size_t end = first + 1;
        while (end < table.size() && key(*table[end]) == key(*table[first])) ++end;
        bool outside = false, inside = false;
        for (std::size_t i = first; i < end; ++i) {
            outside = outside || table[i]->OutCountyPieces != 0;
            inside = inside || table[i]->Pieces != 0;
        }
        visit(first, end, outside, inside);
        first = end;
    }
}

// The facts of a container the container cells depend on.
struct ContainerFacts {
    // Taken once from the first record of a container and used for all its records.
    bool DeliveryOffice = false, ScfZip = false, LatePrice = false;
};

// The entry part of a cell after the prefix `p`: "D" or "O" and the facility, or "PE".
std::string EntryCell(const Rec& r, const std::string& p, const ContainerFacts& c, bool homeFlags) {
    // An entry code outside 4 to 7 gives an empty cell. With prefix "3D" and code 5, a home SCF or
    // an SCF ZIP gives "3DDS", otherwise "3DOS".
    switch (r.EntryCode) {
    case 7: return p + (homeFlags && r.HomeNdcFlag ? "DB" : "OB");
    case 6: return p + (homeFlags && r.HomeAdcFlag ? "DA" : "OA");
    case 5: return p + (homeFlags && (r.HomeScfFlag || c.ScfZip) ? "DS" : "OS");
    case 4: return p + "PE";
    default: return "";
    }
}

std::string ContainerCell(const Rec& r, const ContainerFacts& c) {
    const int level = r.ContainerLevel;
    const bool pallet = r.ContainerType == 5;
    std::string cell;
    if (Has({1, 2, 3, 4, 5, 6, 7}, level)) {
        // Pallets of levels 1 to 4 and 6 use the "CR" prefix. Level 7 pallets use "5D" except for
        // entry code 4, which the next test turns into "CRPE".
        const bool routePallet = pallet && level != 5 && level != 7;
        cell = EntryCell(r, routePallet ? "CR" : "5D", c, true);
        if (pallet && level == 7 && r.EntryCode == 4) cell = "CRPE";
        if (c.DeliveryOffice) cell = pallet && level != 5 ? "CRDU" : "5DDU";
        // These tests run last and replace the cells above. With LatePrice and entry code 5, a
        // delivery office container goes from "5DDU" to "CRDU" and ends as "5DDS".
        if (c.LatePrice) {
            if (c.DeliveryOffice) cell = "CRDU";
            if (r.EntryCode == 5) cell = "5DDS";
        }
    } else if (Has({8, 9, 12, 13}, level)) {
        cell = EntryCell(r, "3D", c, true);
        if (c.LatePrice && (r.EntryCode == 4 || r.EntryCode == 5)) cell = "3DDS";
    } else if (level == 10 || level == 11) {
        cell = EntryCell(r, "5D", c, true);
        if (!pallet && c.DeliveryOffice) cell = "5DDU";
        if (c.LatePrice && !pallet && (r.EntryCode == 4 || r.EntryCode == 5)) cell = "5DDS";
    } else if (level == 14) {
        cell = EntryCell(r, "3D", c, true);
    } else if (level == 15) {
        // Entry code 5 gives "ADOS" even for a home SCF; the other codes still follow the home
        // flags.
        cell = r.EntryCode == 5 ? "ADOS" : EntryCell(r, "AD", c, true);
    } else if (level == 16 || level == 17) {
        // Home flags are ignored for these levels, so codes 5 to 7 give the "O" forms, such as
        // "MAOS".
        cell = EntryCell(r, "MA", c, false);
    }
    return cell;
}

}  // namespace

void SetBundleChargeCells(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    ForEachRun(table, [](const Rec& r) { return r.PackageNumber; },
               [&](std::size_t first, std::size_t end, bool outside, bool inside) {
                   const int level = table[first]->PackageLevel;
                   // A package with both kinds of pieces gets cells only above level 6: at level 8
                   // it does, at level 6 it does not. The level is read from the first record and
                   // stands for the whole package.
                   if (!((outside && !inside && level != 0) || (outside && level > 6))) return;
                   // Records with GroupFlag set are passed over unless they are firm packages.
                   for (std::size_t i = first; i < end; ++i)
                       if (!table[i]->GroupFlag || table[i]->FirmFlag) SetBundleCell(*table[i]);
               });
}

void SetContainerChargeCells(TVxPresortContext& ctx) {
    auto& table = ctx.SortTable->Records;
    const TVxPostalSortOptionsList& options = *ctx.OptionsList;
    const TVxSortFlags& flags = *options.CurrentSortFlags();
    const TVxPostalSortRules& rules = *ctx.SortRules;
    ForEachRun(table, [](const Rec& r) { return r.ContainerNumber; },
               [&](std::size_t first, std::size_t end, bool outside, bool inside) {
                   const Rec& head = *table[first];
                   ContainerFacts facts;
                   facts.DeliveryOffice = options.IsEntryOfficeZip(head.Zip.View(), head.ListEntryZip.View());
                   facts.ScfZip = options.IsScfZipOrPrefix(head.Zip.View());
                   // Asks for container type 0, so a pallet, which has type 5, never gets the late
                   // prices.
                   facts.LatePrice = rules.PriceVersion >= 30 && rules.Shape == 0 && head.ContainerType == 0;
                   const int c0 = head.ContainerLevel;
                   // Finer containers must hold outside-county pieces alone, and those for a
                   // delivery office count only when SkipTableEntryOffices is set. The coarser
                   // levels below need just one record with outside-county pieces.
                   const bool fine = outside && !inside && (!facts.DeliveryOffice || flags.SkipTableEntryOffices) &&
                                     Has({1, 2, 3, 4, 5, 6, 7, 10, 11, 21, 22, 23}, c0);
                   const bool coarse = outside && Has({8, 9, 12, 13, 14, 15, 16, 17}, c0);
                   // A container without a positive label number, or outside both level groups,
                   // keeps its earlier price codes.
                   if (head.ContainerLabelNumber <= 0 || !(fine || coarse)) return;
                   // Worked out per record, because the cell depends on each record's own entry
                   // code, home flags, level and container type, while the facts come from the
                   // first one.
                   for (std::size_t i = first; i < end; ++i) table[i]->ContainerPriceCode = ContainerCell(*table[i], facts);
               });
}
