// Restoring a sort from its statistics lines: the version check, the price
// version of the mailing date, older and shorter lines with their defaults,
// and lines that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/outputs/VxSortTableLineReader.h"
#include "presort/outputs/VxSortingFlagsLine.h"
#include "presort/outputs/VxStatsRestore.h"
#include "presort/outputs/tests/FixtureSort.h"

namespace {

// The tests play the statistics lines of a finished fixture sort into a fresh engine and check
// either the engine's state or the lines it writes back. PeriodicalsLines runs its sort once,
// keeps the lines for the whole program and hands out copies, so a test may edit its lines without
// touching another's. Restore feeds the lines in order and closes with [Done]; tests of a failing
// or partial restore call LoadStatsLine themselves. The single-record tests skip the engine's
// loading and pair FormatRecordLine with LoadRecordLine on a small table.
std::vector<std::string> PeriodicalsLines() {
    static const std::vector<std::string> lines = [] {
        FixtureSort sort("periodicals-flats");
        return sort.StatsLines();
    }();
    return lines;
}

void Restore(TVxPostalSort& engine, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) engine.LoadStatsLine(line.c_str());
    engine.LoadStatsLine("[Done]");
}

TEST(Restore, LinesOfAnotherEngineVersionAreIgnored) {
    TVxPostalSort engine(SharedTables::Path());
    engine.PriceVersion = 33;
    std::vector<std::string> lines = PeriodicalsLines();
    // Only the first line differs from a restorable set, so whatever is missing afterwards was
    // dropped because of the version. The closing [Done] must not throw here either, although it
    // does when a compatible restore has no weight record.
    lines[0] = "@ Version: VXE 1.4.B.S.2024.01.21  Display Version: VXE 1.4.B.S.2026.07.12";
    Restore(engine, lines);
    EXPECT_EQ(engine.StatsIncompatible, 1);
    EXPECT_EQ(engine.Context().OptionsList->Count(), 0u);
    EXPECT_TRUE(engine.Context().SortTable->Records.empty());
}

TEST(Restore, ARestoredSortWritesItsLinesAgain) {
    TVxPostalSort engine(SharedTables::Path());
    engine.PriceVersion = 37;
    Restore(engine, PeriodicalsLines());
    EXPECT_EQ(engine.StatsIncompatible, 0);
    EXPECT_TRUE(engine.Context().SortRules->ReloadedFromStats);
    // Comparing all lines as written catches a field that is read wrongly or not at all, even when
    // no test names it.
    EXPECT_EQ(FixtureSort::Pass([&] { return engine.GetStatsFileLine(); }), PeriodicalsLines());
}

// A restored table stands in print order, where one container's records may
// lie apart: the container is still mixed on every record.
TEST(Restore, AContainerWhoseRecordsLieApartIsMixedOnEveryRecord) {
    std::vector<std::string> lines = [] {
        FixtureSort sort("periodicals-letters");
        return sort.StatsLines();
    }();
    // Takes one-based, inclusive columns as a record layout counts them: columns 3 to 8 become
    // substr(2, 6).
    auto columns = [](const std::string& line, std::size_t first, std::size_t last) {
        return line.substr(first - 1, last - first + 1);
    };
    std::string* unmarked = nullptr;
    std::string mixedContainer;
    for (std::string& line : lines) {
        // Record lines start with a question mark, and record number 999999 is the end marker,
        // which belongs to no container.
        if (line[0] != '?' || columns(line, 3, 8) == "999999") continue;
        if (columns(line, 295, 296) == "Mx" && columns(line, 254, 255) == "Af") mixedContainer = columns(line, 17, 22);
        // The pointer stays valid because no line is added to or removed from the vector after
        // this loop.
        if (columns(line, 295, 296) == "  " && columns(line, 254, 255) == "  ") unmarked = &line;
    }
    ASSERT_TRUE(unmarked && !mixedContainer.empty()) << "the fixture holds a mixed container and an other record";
    // The other record joins the mixed container where it stands.
    unmarked->replace(16, 6, mixedContainer);
    // Columns 475 to 480 serve as the record's identity when it is looked up among the rewritten
    // lines; its container columns no longer can, since they were just changed.
    const std::string record = columns(*unmarked, 475, 480);
    TVxPostalSort engine(SharedTables::Path());
    engine.PriceVersion = 37;
    Restore(engine, lines);
    bool found = false;
    for (const std::string& line : FixtureSort::Pass([&] { return engine.GetStatsFileLine(); }))
        if (line[0] == '?' && columns(line, 475, 480) == record && columns(line, 17, 22) == mixedContainer) {
            // Without this flag the test would pass when no rewritten line matched and the check
            // below never ran.
            found = true;
            EXPECT_EQ(columns(line, 295, 296), "Mx");
        }
    EXPECT_TRUE(found);
}

TEST(Restore, PriceVersionFollowsTheMailingDate) {
    EXPECT_EQ(RestoredPriceVersion(16, EncodeDate(2024, 3, 1)), 32);
    // The date alone does not decide: on this same day version 24 goes down to 23, while 37 in the
    // next case stays 37.
    EXPECT_EQ(RestoredPriceVersion(24, EncodeDate(2019, 1, 26)), 23);
    EXPECT_EQ(RestoredPriceVersion(37, EncodeDate(2019, 1, 26)), 37);
    EXPECT_EQ(RestoredPriceVersion(1, EncodeDate(2026, 7, 15)), 37);
    EXPECT_EQ(RestoredPriceVersion(1, EncodeDate(2017, 1, 21)), 1);
}

TEST(Restore, PeriodicalsMailedBeforeJuly2022TakeThatZoneChart) {
    std::vector<std::string> lines = PeriodicalsLines();
    // The mailing date fills columns 85 to 94 of the third line. The new date has the same ten
    // characters, so the columns after it keep their places.
    lines[2].replace(84, 10, "06/30/2022");
    TVxPostalSort engine(SharedTables::Path());
    Restore(engine, lines);
    EXPECT_EQ(engine.TablesStamp, "ZAP-ZC20220601");
}

TEST(Restore, AnOlderShortSortingFlagsLineTakesItsDefaults) {
    const std::string full = PeriodicalsLines()[1];
    TVxSortFlags f;
    bool entryOffices = false;
    // The first 531 columns stand for a shorter line; the writer makes 567.
    ReadStatsSortingFlagsLine(full.substr(0, 531), f, entryOffices);
    // Not every default is zero or false: this one is 1 and AllowHomeScf is true, so clearing the
    // whole structure would not give the same result.
    EXPECT_EQ(f.MinLastTubCopies, 1);
    EXPECT_TRUE(f.AllowHomeScf);
    EXPECT_FALSE(f.UnnamedSwitch466 || f.UnnamedSwitch468 || f.UnnamedSwitch470 || f.UnnamedSwitch472);
    EXPECT_FALSE(f.BalanceMergedPackages || f.UnnamedSwitch497 || f.UnnamedSwitch499);
    EXPECT_EQ(f.ContainerIdNumber + f.PalletTare + f.UnnamedNumber493, 0);
    EXPECT_EQ(FormatSortingFlagsLine(f, entryOffices).size(), 567u);
}

TEST(Restore, RecordLinesComeBackWholeAndShortOnesTakeTheirDefault) {
    BundleTestTable t;
    TVxPostalSortTableRec& r = t.Add(SharedTables::Zip(1), "C001", 3);
    r.OriginalPackageNumber = -5;
    r.ContainerLabelNumber = -3;
    // One sixteenth is exact both in binary and in four decimals, so the value read back can be
    // compared without a tolerance.
    r.PieceWeight = 0.0625;
    for (int i = 0; i < 8; ++i) r.SpareCodes[i] = "ABCDE";
    r.TrayBarcode = "123456789012345678901234";
    // Set against the default on purpose: the whole line carries false, so the true read from the
    // shortened line further down can only come from the default.
    r.ListOptionFlag = false;
    const std::string line = t.Ctx.SortTable->FormatRecordLine(r);
    ASSERT_EQ(line.size(), 1026u);
    TVxPostalSortTableRec back;
    LoadRecordLine(line, &t.Flags(), back);
    EXPECT_EQ(back.OriginalPackageNumber, -5);
    EXPECT_EQ(back.ContainerLabelNumber, -3);
    EXPECT_EQ(back.PieceWeight, 0.0625);
    EXPECT_EQ(back.SpareCodes[7], "ABCDE");
    EXPECT_EQ(t.Ctx.SortTable->FormatRecordLine(back), line);
    TVxPostalSortTableRec shorter;
    // The cut falls before the column of ListOptionFlag but leaves enough for the record to load
    // without an exception.
    LoadRecordLine(line.substr(0, 871), &t.Flags(), shorter);
    EXPECT_TRUE(shorter.ListOptionFlag);
    TVxPostalSortTableRec end;
    // FormatRecordLine pads fields in the record it is given, so the marker gets an object of its
    // own, which lives until the call is over. The end marker loads without any sorting flags.
    LoadRecordLine(t.Ctx.SortTable->FormatRecordLine(*std::make_unique<TVxPostalSortTableRec>(TVxPostalSortTable::EndMarker())), nullptr, end);
    EXPECT_EQ(end.Zip, "LASTZ");
}

TEST(Restore, NumbersPastTheirColumnsComeBackAndLeaveTheRestOfTheLineInPlace) {
    BundleTestTable t;
    TVxPostalSortTableRec& r = t.Add(SharedTables::Zip(1), "C001", 3);
    r.FirstAddressIndex = 1234567;
    r.RecordNumber = 10000001;
    r.ListNumber = -2;  // written as its unsigned 32-bit value, ten digits
    r.PalletDestination = "PALLET DEST";
    r.ContainerId = "CONTAINER-ID";
    r.ListOptionFlag = false;
    const std::string line = t.Ctx.SortTable->FormatRecordLine(r);
    // Each of the three numbers has six columns. Seven digits add 1, eight digits add 2 and the
    // ten digits of 4294967294 add 4, so the line grows by 7.
    ASSERT_EQ(line.size(), 1026u + 1 + 2 + 4);
    TVxPostalSortTableRec back;
    LoadRecordLine(line, &t.Flags(), back);
    EXPECT_EQ(back.FirstAddressIndex, 1234567);
    EXPECT_EQ(back.RecordNumber, 10000001);
    EXPECT_EQ(back.ListNumber, -2);
    EXPECT_EQ(back.PalletDestination, "PALLET DEST");
    // The container ID fills the last columns of the line, so it comes back whole only if the
    // reader has followed all seven columns of shift.
    EXPECT_EQ(back.ContainerId, "CONTAINER-ID");
    EXPECT_FALSE(back.ListOptionFlag);
    EXPECT_EQ(t.Ctx.SortTable->FormatRecordLine(back), line);
}

TEST(Restore, AnUnreadableLineFilesNothingAndDoneNeedsAWeightRecord) {
    const std::vector<std::string> lines = PeriodicalsLines();
    TVxPostalSort engine(SharedTables::Path());
    // Three lines are filed before the fourth, the weight record, so the option count has a value
    // that a half-read line could disturb.
    for (std::size_t i = 0; i < 3; ++i) engine.LoadStatsLine(lines[i].c_str());
    const std::size_t options = engine.Context().OptionsList->Count();
    const std::string shortWeight = lines[3].substr(0, 40);
    EXPECT_THROW(engine.LoadStatsLine(shortWeight.c_str()), EConvertError);
    EXPECT_EQ(engine.Context().OptionsList->Count(), options);
    // One character from the last line and 300 from the line before make a record of 301 columns.
    // That is too short to read, unlike the 871 columns that load with a default above.
    const std::string shortRecord = lines.back().substr(0, 1) + lines[lines.size() - 2].substr(1, 300);
    EXPECT_THROW(engine.LoadStatsLine(shortRecord.c_str()), EConvertError);
    EXPECT_TRUE(engine.Context().SortTable->Records.empty());
    try {
        engine.LoadStatsLine("[Done]");
        // Reached only when [Done] raises nothing. The weight line failed above, so no weight
        // record was filed and the message has to say so.
        ADD_FAILURE() << "[Done] without a weight record";
    } catch (const EVxException& e) {
        EXPECT_NE(std::string(e.what()).find("weight record"), std::string::npos) << e.what();
    }
}

}  // namespace
