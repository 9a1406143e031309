// Print order: the composed key part by part, the end record and ties, the
// renumbering that finishes a sort, and the mailroom report's pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/outputs/VxFinishSort.h"
#include "presort/outputs/VxPrintOrderKey.h"

namespace {

// The record of the worked example: list 12, section 3, sack order 5, a
// 5-digit container of ZIP 45040 numbered 17, bundle 42, created 100th,
// its first address 250th.
TVxPostalSortTableRec ExampleRecord() {
    TVxPostalSortTableRec r;
    r.SubListNumber = 12;
    r.ListNumber = 3;
    r.SackOrderCode = 5;
    r.ContainerLevel = 11;
    r.Zip = "45040";
    r.ContainerNumber = 17;
    r.PackageNumber = 42;
    r.RecordNumber = 100;
    r.FirstAddressIndex = 250;
    // The insert number makes this an inserted paper: under NonInsertedPrintLast it keeps section
    // 003, while the same record with insert 0 gets 999.
    r.InsertId = 1;
    return r;
}

// Comparing the whole key fixes the width of each part as well as its value. Counted from 0, the
// tray digit is at 4, the section at 5 to 7, the sack order at 8 to 11 and the container at 28 to
// 35; the offsets in the next test rest on this layout.
TEST(PrintOrderKey, PartsFollowOneAnotherAsTheExampleShows) {
    BundleTestTable t;
    const std::string expected = std::string("0012") + "0" + "003" + "   5" + "450407    " + "      " + "00000017" +
                                 "        42" + "*******" + "000000000" + "       100" + "       250";
    EXPECT_EQ(ComposeSortKey(t.Ctx, ExampleRecord(), false), expected);
}

TEST(PrintOrderKey, SwitchesAndSpecialRecordsChangeTheirParts) {
    struct Case {
        const char* name;
        void (*setup)(BundleTestTable&, TVxPostalSortTableRec&);
        // Offset from 0 where the expected part starts; substr throws when it lies beyond the end
        // of the key.
        std::size_t at;
        const char* part;
    };
    // Each setup alters the example record or the switches, and only the part it touches is
    // compared. Under the sack order override two neighbouring parts swap places: "003" and "   5"
    // become "   5003", still from offset 5.
    const Case cases[] = {
        {"end record", [](BundleTestTable&, TVxPostalSortTableRec& r) { r = TVxPostalSortTable::EndMarker(); }, 0,
         "ZZZZZZZZZZZZZZZZZZZZZZZZZZZ"},
        {"uninserted papers print last",
         [](BundleTestTable& t, TVxPostalSortTableRec& r) { t.Flags().NonInsertedPrintLast = true, r.InsertId = 0; }, 5,
         "999"},
        {"inserted papers keep their section",
         [](BundleTestTable& t, TVxPostalSortTableRec&) { t.Flags().NonInsertedPrintLast = true; }, 5, "003"},
        {"price group with its key", [](BundleTestTable& t, TVxPostalSortTableRec& r) {
             // Group 12 fills the seven places from offset 46 that hold asterisks while the switch
             // is off.
             t.Rules().PrintKeyLabelGroup = true, r.LabelGroupNumber = 12; }, 46, "0000012"},
        {"list 32767 prints as 9999", [](BundleTestTable&, TVxPostalSortTableRec& r) { r.SubListNumber = 32767; }, 0,
         "9999"},
        {"pallets take tray digit 2", [](BundleTestTable&, TVxPostalSortTableRec& r) { r.ContainerType = 5; }, 4, "2"},
        {"sack order first when it overrides",
         [](BundleTestTable& t, TVxPostalSortTableRec&) { t.Flags().SackOrderOverride = true; }, 5, "   5003"},
        {"container and pallet list", [](BundleTestTable& t, TVxPostalSortTableRec& r) {
             // Container label 7 and pallet 3 give six digits each, and these twelve are the
             // complete key.
             t.Rules().PrintKeyContainerPallet = true, r.ContainerLabelNumber = 7, r.PalletNumber = 3; }, 0,
         "000007000003"},
    };
    for (const Case& c : cases) {
        // A new table and record for each case, so a switch set by one setup does not reach the
        // next.
        BundleTestTable t;
        TVxPostalSortTableRec r = ExampleRecord();
        c.setup(t, r);
        const std::string key = ComposeSortKey(t.Ctx, r, false);
        EXPECT_EQ(key.substr(c.at, std::string(c.part).size()), c.part) << c.name << ": " << key;
        // For these two the part is the complete key; the comparison above would also accept a
        // longer one.
        if (std::string(c.name) == "end record" || std::string(c.name) == "container and pallet list") {
            EXPECT_EQ(key.size(), std::string(c.part).size()) << c.name;
        }
    }
}

TEST(PrintOrderKey, CreationOrderBreaksTiesAndKeysAreStored) {
    BundleTestTable t;
    TVxPostalSortTableRec a = ExampleRecord(), b = ExampleRecord();
    // The records now differ only in creation number, 99 against 100. Both are padded with blanks
    // to ten places, and a blank sorts before '1', so text order agrees with number order and b
    // comes first.
    b.RecordNumber = 99;
    EXPECT_EQ(CompareBySortKey(t.Ctx, a, b), 1);
    EXPECT_EQ(CompareBySortKey(t.Ctx, b, a), -1);
    // Works on the keys that the two comparisons above left in the records; nothing else in this
    // test sets them.
    EXPECT_EQ(CompareStoredSortKeys(a, a), 0);
    EXPECT_EQ(a.SortKey.View(), ComposeSortKey(t.Ctx, a, false));
}

// Containers 3 (label -9), 1 (label 5), 2 (label 8): printed 1, 2, 3 they
// become labels 1 and 2 and the unlabelled -1; the packages follow.
TEST(FinishSort, RenumbersLabelsAndPackagesInPrintOrder) {
    BundleTestTable t;
    // Packages 10, 11, 20 and 30 must come out as 1 to 4. Container 1 alone holds two different
    // letters, and its two rows are the ones expected to carry a combined number.
    const struct { int container, label, package; const char* letters; } rows[] = {
        {3, -9, 30, " A"}, {1, 5, 10, " A"}, {1, 5, 11, " B"}, {2, 8, 20, " A"},
    };
    for (const auto& row : rows) {
        TVxPostalSortTableRec& r = t.Add(SharedTables::Zip(1), "C001", 1);
        r.ContainerNumber = row.container;
        r.ContainerLabelNumber = row.label;
        r.PackageNumber = r.OriginalPackageNumber = row.package;
        r.ListLetters = row.letters;
    }
    t.End();
    FinishSort(t.Ctx);
    std::vector<std::vector<int>> got;
    for (const auto& r : t.Records())
        if (!IsEndMarker(*r))
            got.push_back({r->ContainerNumber, r->ContainerLabelNumber, r->OriginalPackageNumber, r->CombinedContainerNumber});
    const std::vector<std::vector<int>> expected = {{1, 1, 1, 1}, {1, 1, 2, 1}, {2, 2, 3, 0}, {3, -1, 4, 0}};
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(IsEndMarker(*t.Records().back()));
}

// The report of a small table: every page 88 lines with the version text on
// its 86th line, five characters short of the title's end.
TEST(MailroomReport, PagesHoldEightyEightLinesAndTheVersionOnLine86) {
    BundleTestTable t;
    t.Add(SharedTables::Zip(1), "C001", 2, 0, 2);
    t.End();
    std::vector<std::string> lines;
    // The text is compared as a string, since comparing two pointers would compare addresses, and
    // each line is copied before the next call.
    for (const char* line = t.Engine.GetStatsReportLine(); std::string(line) != "[Done]"; line = t.Engine.GetStatsReportLine())
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "[Stats Report]");
    // With the marker gone a page starts at each multiple of 88, so line n of a page is at page +
    // n - 1.
    lines.erase(lines.begin());
    ASSERT_EQ(lines.size() % 88, 0u);
    // No section 1: the "No non-inserted papers." page comes first, then the body and the closing page.
    ASSERT_EQ(lines.size(), 3 * 88u);
    EXPECT_EQ(lines[10], "No non-inserted papers.");
    for (std::size_t page = 0; page < lines.size(); page += 88) {
        const std::string& title = lines[page + 1];
        EXPECT_EQ(title.substr(0, 21), "2C Mailroom Report - ");
        EXPECT_EQ(title.size(), 86u);
        const std::string& footer = lines[page + 85];
        // A title of 86 characters means a footer of 81, whose last 22, columns 60 to 81, are the
        // version text.
        EXPECT_EQ(footer.size(), title.size() - 5);
        EXPECT_EQ(footer.substr(footer.size() - 22), t.Engine.EngineVersion);
    }
    EXPECT_EQ(std::string(t.Engine.GetStatsReportLine()), "[Stats Report]");  // a fresh pass
}

}  // namespace
