// Presort address records: columns, checks, the foreign test and copies.
#include <gtest/gtest.h>

#include "presort/core/VxAddressList.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/tests/PresortLines.h"
#include "presort/core/tests/SharedTables.h"

namespace {

// Feeds fixed-column address lines to a presort engine and checks the pieces they leave in the
// address list. SetUp files a sorting-flags record, as the flags steer how an address is read;
// Parse files an address and returns the last piece. Engine and list keep what earlier calls
// filed, so tests that need other options or an empty list build an engine of their own.
class AddressTest : public ::testing::Test {
protected:
    void SetUp() override { Flags(SortingFlagsLine(SharedTables::Zip(0))); }
    void Flags(const FixedLine& line) {
        ASSERT_EQ(engine.AddOptionLine("[Sorting Flags]"), 1);
        ASSERT_EQ(engine.AddOptionLine(line.c_str()), 1) << engine.ResultText();
    }
    // Parses one record and returns the last piece filed.
    const TVxAddress& Parse(const FixedLine& line) {
        EXPECT_EQ(engine.AddAddressLine(line.c_str()), 1) << engine.ResultText();
        // The reference points into Items, so read it before filing another line. For an address
        // with copies the last item is the address itself, not a copy.
        return list.Items.back();
    }
    TVxPostalSort engine{SharedTables::Path()};
    // Bound from engine, so engine must stay declared above it: members are initialised in order
    // of declaration.
    TVxAddressList& list = *engine.Context().AddressList;
    const std::string zip = SharedTables::Zip(3);
};

// Blanks within a lot number count as zeros, so "1 2 " gives 1020. A letter gives -1 but keeps the
// direction; an all-blank lot gives -1 and drops the direction too.
TEST_F(AddressTest, LineOfTravelColumns) {
    struct Case {
        const char* lot;
        char direction;
        int number;
        char expectedDirection;
    } cases[] = {{"0012", 'D', 12, 'D'}, {"    ", 'D', -1, ' '}, {"12AB", 'A', -1, 'A'}, {"1 2 ", 'A', 1020, 'A'}};
    for (const Case& c : cases) {
        FixedLine line = AddressLine(1, zip);
        line.Put(96, "1234").Put(101, "12").Put(115, c.lot).Put(121, std::string(1, c.direction));
        const TVxAddress& a = Parse(line);
        EXPECT_EQ(a.LotNumber, c.number) << c.lot;
        EXPECT_EQ(a.LotDirection, c.expectedDirection) << c.lot;
    }
}

TEST_F(AddressTest, AddOnThatIsNotFourDigitsDropsRouteAndSequence) {
    // With these rates off the route would be blanked anyway, and the test could not show that the
    // add-on did it.
    Flags(SortingFlagsLine(SharedTables::Zip(0)).Put(51, "Y"));  // carrier-route rates
    FixedLine line = AddressLine(1, zip);
    line.Put(96, "12A4").Put(101, "12").Put(104, "C001").Put(109, "00042").Put(115, "0012").Put(121, "A");
    const TVxAddress& a = Parse(line);
    EXPECT_EQ(a.Zip4.View(), "");
    EXPECT_EQ(a.CarrierRoute.View(), "");
    EXPECT_EQ(a.WalkSequence, 0);
    EXPECT_EQ(a.LotNumber, -1);
    EXPECT_EQ(a.CarrierRouteAsRead.View(), "C001");
}

TEST_F(AddressTest, RouteBlankedWithoutCarrierRouteRates) {
    FixedLine line = AddressLine(1, zip);
    line.Put(96, "1234").Put(101, "12").Put(104, "C001").Put(109, "  42");
    const TVxAddress& a = Parse(line);
    EXPECT_EQ(a.CarrierRoute.View(), "    ");  // UseEcrRates is off
    // Column 113 stays blank, so the five columns from 109 hold "  42 " and read as 00420.
    EXPECT_EQ(a.WalkSequence, 420);          // blanks read as zeros
}

// An address of three copies files three pieces. A threshold of 3 is reached, which makes them
// kind 2 with marker F in firm bundle 1; a threshold of 4 is not, and they stay kind 1 without
// marker or bundle.
TEST_F(AddressTest, CopiesAtAndBelowTheFirmThreshold) {
    for (auto [threshold, kind, marker, bundle] : {std::tuple{"03", 2, "F", 1}, {"04", 1, "", 0}}) {
        TVxPostalSort fresh(SharedTables::Path());
        fresh.AddOptionLine("[Sorting Flags]");
        fresh.AddOptionLine(SortingFlagsLine(zip).Put(424, threshold).c_str());
        ASSERT_EQ(fresh.AddAddressLine(AddressLine(7, zip).Put(123, "0003").c_str()), 1) << fresh.ResultText();
        const auto& items = fresh.Context().AddressList->Items;
        ASSERT_EQ(items.size(), 3u) << threshold;
        for (const TVxAddress& a : items) {
            EXPECT_EQ(a.PieceKind, kind) << threshold;
            EXPECT_EQ(a.FirmMarker.View(), marker) << threshold;
            EXPECT_EQ(a.FirmBundleNumber, bundle) << threshold;
            EXPECT_EQ(a.AddressId, 7);
        }
        EXPECT_FALSE(items[0].Residential);  // the copies
        EXPECT_TRUE(items[2].Residential);   // the address itself comes last
    }
    EXPECT_EQ(Parse(AddressLine(8, zip).Put(123, "-001")).Copies, -1);
    EXPECT_EQ(list.Count(), 1u);
}

// A null ZIP stands for the fixture's known one; a null expected code means the address stays
// domestic and keeps its ZIP. A known ZIP does not outweigh a foreign country: with "Japan" it
// becomes ZZZZW.
TEST_F(AddressTest, ForeignTest) {
    struct Case {
        const char* zip;
        const char* country;
        const char* expected;
    } cases[] = {
        {nullptr, "U.S.A.", nullptr},  // a known ZIP stays domestic
        {nullptr, "", nullptr},
        {"1234A", "U.S.A.", "ZZZZV"},
        {"00501", "", "ZZZZV"},        // a ZIP the tables do not know
        {nullptr, "Japan", "ZZZZW"},
        {"K1A 0", "FRANCE", "ZZZZZ"},  // the country rule comes after the letter rule
        {"K1A 0", "ELBONIA", "ZZZZY"},
        {"12345", "canada", "ZZZZY"},
        {"12345", "MEXICO", "ZZZZX"},
        {"12345", "MICRONESIA", "ZZZZU"},
    };
    for (const Case& c : cases) {
        // HasForeign belongs to the whole list, so the cases must not share one.
        TVxPostalSort fresh(SharedTables::Path());
        fresh.AddOptionLine("[Sorting Flags]");
        fresh.AddOptionLine(SortingFlagsLine(zip).c_str());
        FixedLine line = AddressLine(1, c.zip ? c.zip : zip);
        // Filled so that the empty fields below prove a clearing: for a domestic address under
        // these flags CarrierRoute would hold four blanks, not an empty text.
        line.Put(130, c.country).Put(96, "1234").Put(101, "12").Put(104, "C001");
        ASSERT_EQ(fresh.AddAddressLine(line.c_str()), 1) << fresh.ResultText();
        const TVxAddress& a = fresh.Context().AddressList->Items.back();
        const std::string expected = c.expected ? c.expected : zip;
        EXPECT_EQ(a.Zip.View(), expected) << c.country;
        EXPECT_EQ(fresh.Context().AddressList->HasForeign, c.expected != nullptr) << c.country;
        if (c.expected) {
            EXPECT_EQ(a.SubListNumber, 32767);
            EXPECT_EQ(a.Zip4.View(), "");
            EXPECT_EQ(a.DeliveryPoint.View(), "");
            EXPECT_EQ(a.CarrierRoute.View(), "");
        }
    }
}

TEST_F(AddressTest, ShortAndBadLines) {
    FixedLine line = AddressLine(1, zip);
    const TVxAddress& a = Parse(FixedLine(0).Put(1, line.Str().substr(0, 200)));
    EXPECT_FALSE(a.Residential);  // column 316 read as a blank
    EXPECT_EQ(engine.AddAddressLine(line.Str().substr(0, 120).c_str()), -1);  // copies missing
    EXPECT_EQ(std::string(engine.ResultText()).substr(0, 4), "202 ");
    EXPECT_EQ(engine.AddAddressLine(AddressLine(1, zip).Put(1, "00A001").c_str()), -1);
    // Unlike a bad add-on, which only drops fields, a letter in the digits at column 101 refuses
    // the whole line.
    EXPECT_EQ(engine.AddAddressLine(AddressLine(1, zip).Put(96, "1234").Put(101, "1X").c_str()), -1);
    EXPECT_EQ(list.Count(), 1u);
}

TEST_F(AddressTest, InsertColumnsAndEntryRecordOfTheSubList) {
    TVxPostalSort fresh(SharedTables::Path());
    fresh.AddOptionLine("[Sorting Flags]");
    fresh.AddOptionLine(SortingFlagsLine(zip).Put(208, "Y").c_str());
    fresh.AddOptionLine("[Insert Names]");
    // Ties sub-list 4 to entry record 9. The address carries only the 4, in column 295, so its
    // EntryRecordNumber comes from here and this line must be filed first.
    fresh.AddOptionLine(FixedLine(41).Put(1, "SUBLIST").Put(27, "004").Put(31, "0000").Put(38, "0009").c_str());
    FixedLine line = AddressLine(1, zip);
    line.Put(295, "000004").Put(302, "011").Put(306, "022").Put(318, "0000000003");
    ASSERT_EQ(fresh.AddAddressLine(line.c_str()), 1) << fresh.ResultText();
    const TVxAddress& a = fresh.Context().AddressList->Items.back();
    EXPECT_EQ(a.SubListNumber, 4);
    EXPECT_EQ(a.RouteInsertId, 11);
    EXPECT_EQ(a.ZipInsertId, 22);
    EXPECT_EQ(a.ListNumber, 3);
    EXPECT_EQ(a.EntryRecordNumber, 9);
}

TEST_F(AddressTest, InCountyByCountyOfTheOffice) {
    const SyntheticPostalTables& t = SharedTables::Get().Tables;
    const std::string office = t.Zips[0];
    std::string same, other;
    // Takes the first ZIP in the office's county, the office itself aside, and the first one
    // outside it. The tables must hold both, or the checks run on empty texts.
    for (const std::string& z : t.Zips) {
        if (z == office) continue;
        if (SyntheticCountyKey(t, z) == SyntheticCountyKey(t, office) && same.empty()) same = z;
        if (SyntheticCountyKey(t, z) != SyntheticCountyKey(t, office) && other.empty()) other = z;
    }
    EXPECT_EQ(engine.CheckAddressZip(same, "", office), 1);
    EXPECT_EQ(engine.CheckAddressZip(other, "", office), 0);
    // The county key passed in decides here: the same ZIP was out of county with an empty key.
    EXPECT_EQ(engine.CheckAddressZip(other, SyntheticCountyKey(t, office), office), 1);
    EXPECT_EQ(engine.CheckAddressZip("ZZZZV", "", office), 0);
    TVxEXTRAICZIPS extra;
    extra.Zip = other;
    ASSERT_EQ(engine.AddEntryOfficeRecord(extra), 1);
    engine.Context().OptionsList->PrepareSackOrder();
    EXPECT_EQ(engine.CheckAddressZip(other, "", office), 1);
    // Periodicals pieces read out of county become in county by the tables.
    const TVxAddress& a = Parse(AddressLine(1, same));
    EXPECT_TRUE(a.InCounty);
}

}  // namespace
