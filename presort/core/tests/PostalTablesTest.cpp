// The postal reference files: the size rule of PTDATA.FIL, coded load
// failures, shared loading, and the lookups over synthetic tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/VxException.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/VxZoneExceptionIndex.h"
#include "testsupport/VxTempFolder.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

namespace {

// Checks that the postal reference files load, or fail with the right code, and that lookups over
// them give the expected values. Each fixture test gets its own folder of synthetic files, damages
// or patches them, and then calls Load, which puts the fresh tables in the data member. Lookups
// run through a TVxPostalTables view built on that data. Two tests stand apart from the folder:
// one checks the block layout constants, the other compares the zone exception index with a plain
// scan.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Opening for both input and output keeps the existing content. Only the patched bytes change, and
// the file length that the loader checks stays the same as long as the patch lies inside the file.
void PatchBytes(const std::string& path, std::size_t offset, const std::string& bytes) {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(offset));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Block 21 is a grid of two-byte cells, 1000 destinations to a row, with one row per origin
// prefix. Origin 101 and destination 202 give cell 101202, which is 202404 bytes into the block.
std::size_t ZoneCellOffset(int origin, int destination) {
    return vxpt::BlocksOffset + vxpt::BlockStart(21) + (static_cast<std::size_t>(origin) * 1000 + destination) * 2;
}

class PostalTablesTest : public ::testing::Test {
protected:
    void SetUp() override { fixture = WriteSyntheticPostalTables(dir.Path()); }
    // A fresh load, not the process-wide shared copy, so patched files are read.
    TVxTablesLoadStatus Load() {
        TVxTablesLoadStatus status;
        // A failed load leaves data null, so a test must check the status before it uses the
        // tables.
        data = LoadPostalTableData(dir.Path(), status);
        return status;
    }
    // A new folder for each test keeps patched, renamed or deleted files from reaching the next
    // one.
    VxTempFolder dir;
    SyntheticPostalTables fixture;
    std::shared_ptr<const TVxPostalTableData> data;
};

TEST(PostalTableLayout, BlocksFillTheirSpanOfTheFile) {
    // BlockStart counts from the first block, while the written numbers are positions in the file.
    // Taking off the 287 bytes ahead of the blocks turns 228287 into 228000.
    EXPECT_EQ(vxpt::BlockStart(16), 228287u - 287u);
    EXPECT_EQ(vxpt::BlockStart(39), 13146287u - 287u);
    EXPECT_EQ(vxpt::BlockStart(41) + vxpt::BlockSizes[41], vxpt::BlocksSize);
    EXPECT_EQ(vxpt::DestinationsOffset, 13152287u);
}

TEST_F(PostalTablesTest, ModelTableSizeRule) {
    const std::string ptdata = dir.File("PTDATA.FIL");
    // The file must reach DestinationsOffset, and what follows must be a whole number of 48-byte
    // records. So 13152287 + 144 loads three destinations, while one byte more or less is refused.
    // No destinations at all is still a valid file.
    struct Case {
        std::uintmax_t size;
        bool loads;
        std::size_t destinations;
    } cases[] = {
        {vxpt::DestinationsOffset, true, 0},
        {vxpt::DestinationsOffset + 48 * 3, true, 3},
        {vxpt::DestinationsOffset + 48 * 3 + 1, false, 0},
        {vxpt::DestinationsOffset + 48 * 3 - 1, false, 0},
        {vxpt::DestinationsOffset - 1, false, 0},
        {vxpt::DestinationsOffset + 1, false, 0},
        {100, false, 0},
    };
    for (const Case& c : cases) {
        // Each case resizes the file left by the one before. Growing fills with zero bytes, so the
        // three destinations that load are zero-filled and the rule looks at size alone.
        std::filesystem::resize_file(ptdata, c.size);
        const TVxTablesLoadStatus status = Load();
        EXPECT_EQ(status.Ok(), c.loads) << c.size;
        if (c.loads) {
            EXPECT_EQ(data->Destinations.size(), c.destinations);
        } else {
            EXPECT_EQ(status.Result, TVxTablesLoadResult::ModelTableSize) << c.size;
            // Comparing rfind from position 0 with 0 tests the start of the message, so the text
            // after it may vary.
            EXPECT_EQ(status.Message.rfind("modl table info not the correct size.", 0), 0u) << status.Message;
        }
    }
}

TEST_F(PostalTablesTest, MissingFilesAreCodedErrors) {
    std::filesystem::remove(dir.File("zexception.txt"));
    // The files are removed one after another and stay removed, so each result also shows which
    // failure is reported first: delivery statistics, then the model table, then zone exceptions.
    EXPECT_EQ(Load().Result, TVxTablesLoadResult::ZoneExceptionMissing);
    std::filesystem::remove(dir.File("PTDATA.FIL"));
    // A missing PTDATA.FIL gives the same code as one of the wrong size.
    EXPECT_EQ(Load().Result, TVxTablesLoadResult::ModelTableSize);
    std::filesystem::remove(dir.File("XDELSTS.DAT"));
    const TVxTablesLoadStatus status = Load();
    EXPECT_EQ(status.Result, TVxTablesLoadResult::DelStatMissing);
    EXPECT_EQ(status.Message.rfind("del stat table can not be loaded.\r\n\n", 0), 0u);
    EXPECT_EQ(data, nullptr);
}

TEST_F(PostalTablesTest, NamesMatchWithoutRegardToCase) {
    std::filesystem::rename(dir.File("PTDATA.FIL"), dir.File("ptdata.fil"));
    std::filesystem::rename(dir.File("zexception.txt"), dir.File("ZEXCEPTION.TXT"));
    EXPECT_TRUE(Load().Ok());
}

TEST_F(PostalTablesTest, HeaderAndVersionTexts) {
    ASSERT_TRUE(Load().Ok());
    TVxPostalTables tables(dir.Path());
    EXPECT_EQ(tables.VersionText(),
              "ModL: 06/01/2026    CityState/DelStat: 05/15/2026    Zone Tbl: 04/30/2026    Version: 07/01/2026");
    EXPECT_EQ(tables.HeaderNumber(), 4711);
    // Letters in the header number do not fail the load; the number just reads as 0. The new bytes
    // are seen through Load and data, not through the view made above.
    PatchBytes(dir.File("PTDATA.FIL"), 32, "XI");
    ASSERT_TRUE(Load().Ok());
    EXPECT_EQ(data->HeaderNumber, 0);
}

TEST_F(PostalTablesTest, SearchStepIsThePowerOfTwoAtLeastTheLastIndex) {
    // The last index is one less than the number of lines. 1025 lines end at index 1024, so the
    // step is 1024; 1026 lines end at 1025 and need 2048. A single line has last index 0 and still
    // gets step 1.
    for (auto [lines, step] : {std::pair{1, 1}, {2, 1}, {3, 2}, {1000, 1024}, {1025, 1024}, {1026, 2048}}) {
        std::string text;
        for (int i = 0; i < lines; ++i) text += "00001C001    1\n";
        WriteText(dir.File("XDELSTS.DAT"), text);
        ASSERT_TRUE(Load().Ok());
        EXPECT_EQ(data->SearchStep, step) << lines;
    }
}

TEST_F(PostalTablesTest, EnginesShareOneLoadPerFolder) {
    // The trailing slash makes the two paths differ as text, yet both must lead to the same loaded
    // data.
    TVxPostalTables a(dir.Path()), b(dir.Path() + "/");
    ASSERT_TRUE(a.Loaded());
    EXPECT_EQ(a.Data(), b.Data());
}

TEST_F(PostalTablesTest, ZoneCellsWithAndWithoutException) {
    // Origin 101xx, destination 202xx: cell "0b"; one exception covers 20200-20249.
    PatchBytes(dir.File("PTDATA.FIL"), ZoneCellOffset(101, 202), "0b");
    PatchBytes(dir.File("PTDATA.FIL"), ZoneCellOffset(101, 303), "5 ");
    PatchBytes(dir.File("PTDATA.FIL"), ZoneCellOffset(101, 404), "7e");
    // A line starts with the origin range, the destination range and a two-digit zone. The first
    // reads 10100-10199, 20200-20249, 07, so destination 20210 gets zone 7, while 20260 falls back
    // to its cell.
    WriteText(dir.File("zexception.txt"), "101001019920200202490730000300990\r\n1010010199404004049901\r\n");
    ASSERT_TRUE(Load().Ok());
    // The view is built on the data just loaded. Building it from the folder path would go through
    // the shared copy.
    const TVxPostalTables view(data);
    struct Case {
        const char *dest, *origin;
        int mode;
        const char *zone, *zoneEx;
    } cases[] = {
        {"20210", "10150", 1, "7", "ICD"},    // exception 07 applies
        {"20260", "10150", 1, "1/2", "ICD"},  // outside the exception's range
        {"30310", "10150", 1, "5", "IC"},     // unmarked cell
        {"40410", "10150", 1, "1", "IC"},     // exception 01 reads 1, not 1/2
        {"20210", "10150", 0, "9", "IC"},     // mode 0 has no chart
        {"30310", "10150", 0, "9", "IC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view.GetZoneText(c.dest, c.origin, c.mode, false), c.zone) << c.dest << " " << c.mode;
        // The D follows the mark in the cell, not whether an exception applies: "0b" gives ICD
        // inside and outside the range, while "7e" gives IC although its exception is used.
        EXPECT_EQ(view.GetZoneEx(c.dest, c.origin, c.mode), c.zoneEx) << c.dest << " " << c.mode;
    }
}

// The index answers what a scan of the lines in file order answers: the
// first line whose ranges hold both ZIPs, with overlapping ranges, lines
// that are not of five-digit ZIPs, empty ranges and ZIPs of other lengths.
TEST(ZoneExceptionIndex, FindsTheFirstLineAScanFinds) {
    auto zip = [](int n) {
        char text[8];
        std::snprintf(text, sizeof text, "%05d", n);
        return std::string(text);
    };
    std::vector<std::string> lines;
    // A fixed seed and unsigned 32-bit wraparound give the same lines and queries on every run.
    // The shift drops the low bits, which repeat quickly in a generator of this kind.
    std::uint32_t seed = 12345;
    auto next = [&](int below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
    };
    for (int i = 0; i < 400; ++i) {
        const int o = 10000 + next(400) * 10, d = 20000 + next(400) * 10;
        // Origin ranges start at steps of 10 and run up to 59 further, so they overlap. The
        // destination end may fall up to 20 below its start: 20000 with a draw of 5 ends at 19985,
        // a range that holds nothing.
        lines.push_back(zip(o) + zip(o + next(60)) + zip(d) + zip(d + next(300) - 20) + zip(i % 97).substr(3));
    }
    lines.insert(lines.begin() + 50, "1234 12399 2000020099 05");  // a blank in the origin: compared as text
    // The odd lines go in among the regular ones, not at the end, so an index that treats them
    // apart must still answer with the lowest line number.
    lines.insert(lines.begin() + 200, "ABCDEABCDE2000029999 06");
    lines.push_back("short");
    lines.push_back("");
    const ZoneExceptionIndex index(lines);
    // The reference answer: the first line in file order that holds both ZIPs, or -1 when there is
    // none.
    auto scan = [&](std::string_view origin, std::string_view destination) -> std::int64_t {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (ZoneExceptionLineHolds(lines[i], origin, destination)) return static_cast<std::int64_t>(i);
        return -1;
    };
    int found = 0;
    for (int q = 0; q < 20000; ++q) {
        // The draws begin 10 below the lowest range starts, so ZIPs outside every range are asked
        // for too.
        const std::string origin = zip(9990 + next(4100)), destination = zip(19990 + next(4100));
        const std::int64_t expected = scan(origin, destination);
        ASSERT_EQ(index.FirstMatch(lines, origin, destination), expected) << origin << " " << destination;
        found += expected >= 0;
    }
    // Without enough hits the comparison above would pass on -1 against -1 and prove little.
    EXPECT_GT(found, 1000);
    for (const auto& [origin, destination] : {std::pair<std::string, std::string>{"1234 ", "20050"}, {"ABCDE", "20050"},
                                              {"123", "20050"}, {"10000", "2005"}, {"", ""}, {"10000", "ZZZZA"}})
        EXPECT_EQ(index.FirstMatch(lines, origin, destination), scan(origin, destination)) << origin << " " << destination;
}

TEST_F(PostalTablesTest, PrefixLookupsTestTheZipRangeFirst) {
    ASSERT_TRUE(Load().Ok());
    const TVxPostalTables t(data);
    const std::string zip = fixture.Zips.front();
    EXPECT_EQ(t.LookupZip3A(zip), "1");           // SCF group of the first area
    EXPECT_EQ(t.LookupZip3A("ABCDE"), "0");       // letters sort above "99999"
    EXPECT_EQ(t.LookupZip3A(" 1000"), "0");       // a blank sorts below "00000"
    // This lookup raises on letters where LookupZip3A answers "0", so the lookups are not
    // interchangeable for unchecked input.
    EXPECT_THROW(t.LookupZip3F("ABCDE"), EConvertError);
    EXPECT_EQ(t.GetText6ByNumber("ABCDE"), "");
    EXPECT_FALSE(t.SameText6Group("ABCDE", zip));
    EXPECT_TRUE(t.HasZipRecord(zip));
    EXPECT_FALSE(t.HasZipRecord("00501"));
    // The result is a destination record number as text. For the same ZIP, class and shape decide
    // which run of records it comes from: the ADC records for F and P, the AADC records for L and
    // S.
    EXPECT_EQ(t.GetAdcIndex(zip, 'F', 'P', "A"), std::to_string(fixture.AdcRecordBase));
    EXPECT_EQ(t.GetAdcIndex(zip, 'L', 'S', "A"), std::to_string(fixture.AadcRecordBase));
    EXPECT_EQ(t.GetMixedAdcIndex(zip, 'F', 'P', "A", false), std::to_string(fixture.MixedAdcRecordBase));
}

TEST_F(PostalTablesTest, GroupsRoutesCitiesAndDestinations) {
    // Group 30000 holds 00501 and 00544 only; a city record at the start of
    // block 31, county records (letter keys) at its end.
    PatchBytes(dir.File("PTDATA.FIL"), vxpt::BlocksOffset + 501 * 2, std::string("\x30\x75", 2));
    // Group numbers are two bytes, low byte first, at twice the ZIP: 0x30 0x75 is 0x7530, or
    // 30000. The length is passed with the bytes because they are not meant as text.
    PatchBytes(dir.File("PTDATA.FIL"), vxpt::BlocksOffset + 544 * 2, std::string("\x30\x75", 2));
    const std::size_t cities = vxpt::BlocksOffset + vxpt::BlockStart(31);
    // The first byte is the length of what follows: five digits and nine letters make 14, or 0x0e.
    // The literal is split so that the hex escape does not swallow the zeros after it.
    PatchBytes(dir.File("PTDATA.FIL"), cities, "\x0e" "00000FIRSTTOWN");
    WriteText(dir.File("XDELSTS.DAT"),
              "12345C001  100  120\r\n12345C002  200\r\n12345R001  300  330\r\n12346****    0\r\n12346C001    5\r\n");
    ASSERT_TRUE(Load().Ok());
    const TVxPostalTables t(data);

    // The cursor carries the search from call to call. Starting at -1 the calls give 501 and then
    // 544, without leading zeros; the next finds nothing and leaves the cursor at 544.
    std::int32_t cursor = -1, group = 0;
    EXPECT_EQ(t.NextZipInGroup("00501", cursor, group), "501");
    EXPECT_EQ(t.NextZipInGroup("00501", cursor, group), "544");
    EXPECT_EQ(t.NextZipInGroup("00501", cursor, group), "");
    EXPECT_EQ(cursor, 544);

    EXPECT_EQ(t.GetCarrierRoutes("12345"), (std::vector<std::string>{"C001", "C002", "R001"}));
    EXPECT_TRUE(t.GetCarrierRoutes("12346").empty());  // "****" sorts before the ZIP's routes
    EXPECT_TRUE(t.GetCarrierRoutes("99999").empty());
    std::int32_t second = -7;
    EXPECT_EQ(t.GetDeliveryCounts("12345C002", second), 200);
    EXPECT_EQ(second, -7);  // blank second count leaves it
    EXPECT_EQ(t.GetDeliveryCounts("12345R001", second), 300);
    EXPECT_EQ(second, 330);
    // An unknown route counts 0 instead of raising, so it cannot be told from a route with no
    // deliveries.
    EXPECT_EQ(t.GetDeliveryCounts("12345C009", second), 0);

    // This record is the first of the block and the county records are its last, so both ends of
    // the search are reached.
    EXPECT_EQ(t.GetCityName("00000"), "FIRSTTOWN");
    const std::string county = SyntheticCountyKey(fixture, fixture.Zips.back());
    EXPECT_EQ(t.GetCityName(county), SyntheticCountyName(county));
    EXPECT_FALSE(t.GetCityName(fixture.Zips.back()).empty());
    EXPECT_EQ(t.GetCityName("00011"), "");
    EXPECT_EQ(t.GetCityName("1234"), "");

    for (int n : {0, -1, 100000}) {
        // The strings start as "x" to prove that a number outside the records empties them and
        // does not leave old values behind.
        std::string name = "x", code = "x", tag = "x";
        t.GetDestinationParts(n, name, code, tag);
        EXPECT_EQ(name + code + tag, "") << n;
    }
    EXPECT_EQ(t.GetDestinationPart3(fixture.ScfRecordBase), "SCF" + std::to_string(fixture.Prefixes[0]));
}

TEST_F(PostalTablesTest, ZipProfileGathersEighteenValuesInOrder) {
    ASSERT_TRUE(Load().Ok());
    const TVxPostalTables t(data);
    const std::string zip = fixture.Zips.front(), origin = fixture.Zips.back();
    TVxZipProfile p;
    // The filler makes a checked slot that the call skipped stand out.
    p.fill("keep");
    t.GetZipProfile(zip, origin, 'L', 'S', "A", p, 0);
    EXPECT_EQ(p[0], t.GetZipRecord(zip));
    EXPECT_EQ(p[1], t.GetAdcIndex(zip, 'L', 'S', "A"));
    EXPECT_EQ(p[2], t.LookupZip3C(zip));
    // Mode 0 was passed, which has no zone chart, so these two slots hold the fixed answers IC and
    // 9.
    EXPECT_EQ(p[6], "IC");
    EXPECT_EQ(p[7], "9");
    EXPECT_EQ(p[9], t.LookupZip5D(zip));  // letters of Marketing Mail, not machinable
    EXPECT_EQ(p[12], t.GetOmxIndex(origin, zip));
    EXPECT_EQ(p[17], t.LookupZip3E(zip));
}

}  // namespace
