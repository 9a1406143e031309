// Bundle and container charge cells.
#include <gtest/gtest.h>

#include "presort/labels/tests/LabelTable.h"

namespace {

// One row per bundle: package and container are levels, in and out are the in-county and
// out-county piece counts, and an empty cell means that no price code is expected.
struct BundleCase {
    const char* name;
    int package, container;
    int in, out;
    bool firm;
    const char* cell;
};

// In the expected cells the container gives the first two characters and the package the last two:
// container level 11 with package level 3 is "5D" plus "CR". A firm package shows "FR" instead of
// its level.
TEST(PeriodicalsChargeCells, BundleCells) {
    const BundleCase cases[] = {
        {"in-county only", 3, 11, 1, 0, false, ""},
        {"route package in a 5-digit sack", 3, 11, 0, 1, false, "5DCR"},
        {"route package in an ADC sack", 3, 15, 0, 1, false, "ADCR"},
        {"firm package in a mixed ADC sack", 6, 17, 0, 1, true, "MAFR"},
        {"both kinds, 3-digit package", 8, 12, 1, 1, false, "3D3D"},
        {"both kinds, 5-digit package", 6, 11, 1, 1, false, ""},
        {"foreign container", 12, 18, 0, 1, false, ""},
    };
    for (const BundleCase& c : cases) {
        // A new table per row keeps one case's records and flags out of the next.
        LabelTable t;
        TVxPostalSortTableRec& r = t.Record("12345", "C001", c.package, c.container, c.in, c.out);
        r.FirmFlag = c.firm;
        t.Finish();
        SetBundleChargeCells(t.Ctx);
        EXPECT_EQ(r.BundlePriceCode.View(), c.cell) << c.name;
    }
}

// Here type and entry go straight into ContainerType and EntryCode, while priceVersion and
// skipTable set the rules and flags of the whole table.
struct ContainerCase {
    const char* name;
    const char* zip;
    int container, type, entry;
    int in, out;
    bool skipTable, homeScf;
    int priceVersion;
    const char* cell;
};

// The package is a level 3 route package in each row, so differences come from the container,
// entry, prices and switches. With price version 30 the same route sack moves from "5DDS" to
// "CRDU" when the entry code goes from 5 to 4.
TEST(PeriodicalsChargeCells, ContainerCells) {
    const std::string office = SharedTables::Zip(0);
    const char* other = "12345";
    const ContainerCase cases[] = {
        {"5-digit sack at the entry office", office.c_str(), 11, 0, 5, 0, 1, false, false, 0, ""},
        {"with the skip-table switch", office.c_str(), 11, 0, 5, 0, 1, true, false, 0, "5DDU"},
        {"route sack of flats, late prices", office.c_str(), 3, 0, 5, 0, 1, true, false, 30, "5DDS"},
        {"route sack of flats, late prices, DDU entry", office.c_str(), 3, 0, 4, 0, 1, true, false, 30, "CRDU"},
        {"3-digit sack with both kinds", other, 12, 0, 5, 1, 1, false, false, 0, "3DOS"},
        {"3-digit sack at home SCF", other, 12, 0, 5, 0, 1, false, true, 0, "3DDS"},
        {"5-digit sack with both kinds", other, 11, 0, 5, 1, 1, false, false, 0, ""},
        {"ADC sack of SCF entry at home SCF", other, 15, 0, 5, 0, 1, false, true, 0, "ADOS"},
        {"route pallet", other, 3, 5, 6, 0, 1, false, false, 0, "CROA"},
        {"entry code 2", other, 11, 0, 2, 0, 1, false, false, 0, ""},
    };
    for (const ContainerCase& c : cases) {
        LabelTable t;
        t.Flags().SkipTableEntryOffices = c.skipTable;
        t.Rules().PriceVersion = static_cast<std::uint8_t>(c.priceVersion);
        TVxPostalSortTableRec& r = t.Record(c.zip, "C001", 3, c.container, c.in, c.out);
        r.ContainerType = static_cast<std::uint8_t>(c.type);
        r.EntryCode = static_cast<std::uint8_t>(c.entry);
        r.HomeScfFlag = c.homeScf;
        // The flags, rules and record fields above are set before Finish and the charge step,
        // which must see them.
        t.Finish();
        SetContainerChargeCells(t.Ctx);
        EXPECT_EQ(r.ContainerPriceCode.View(), c.cell) << c.name;
    }
    LabelTable unlabelled;
    TVxPostalSortTableRec& r = unlabelled.Record("12345", "", 8, 12, 0, 1);
    // A 3-digit sack with an out-county piece, but container label number 0, is expected to stay
    // without a price code.
    r.ContainerLabelNumber = 0;
    r.EntryCode = 5;
    unlabelled.Finish();
    SetContainerChargeCells(unlabelled.Ctx);
    EXPECT_TRUE(r.ContainerPriceCode.Empty());
}

}  // namespace
