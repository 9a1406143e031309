// The pages behind the mailroom report body: mixed containers, the
// container-to-pallet list, the pallet summary, the closing page.
#include <gtest/gtest.h>

#include <algorithm>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/core/VxOptionTables.h"
#include "presort/outputs/VxMailroomReport.h"

namespace {

TVxPostalSortTableRec& Put(BundleTestTable& t, int container, int pallet, const char* letters = " A") {
    TVxPostalSortTableRec& r = t.Add(SharedTables::Zip(1), "C001", 2);
    r.ContainerNumber = r.ContainerLabelNumber = container;
    // The container number serves as the package number too, so each container has a package of
    // its own.
    r.PackageNumber = r.OriginalPackageNumber = container;
    r.PalletNumber = pallet;
    r.PackageLevel = 6;
    r.ContainerLevel = 11;
    r.ListLetters = letters;
    // Two pieces of 0.5 make each record weigh 1, so a pallet's weight equals the number of its
    // records.
    r.PieceWeight = 0.5;
    r.PalletZip = "606";
    r.PalletDestination = "CHICAGO IL NDC";
    return r;
}

std::vector<std::string> Report(BundleTestTable& t) {
    t.End();
    std::vector<std::string> lines;
    BuildStatsReport(t.Ctx, "VXE 1.TEST", lines);
    return lines;
}

// Compares whole lines, blanks included, where Containing below is content with a part of the
// line.
bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
long Containing(const std::vector<std::string>& lines, const std::string& text) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(MailroomLists, MixedContainersPastTheFirstPageGoOnTheNext) {
    BundleTestTable t('P', 'F');
    t.Flags().CombineLists = true;
    // A page takes 70 rows of 5 columns, 350 entries. With container 200 left out, 352 containers
    // give 351 mixed ones, just one more than fits.
    for (int c = 1; c <= 352; ++c) {
        Put(t, c, 0, " A");
        if (c != 200) Put(t, c, 0, " B");  // container 200 holds one list only
    }
    const std::vector<std::string> lines = Report(t);
    // The heading is printed once per page, so two lines mean two pages.
    EXPECT_EQ(Containing(lines, "Mixed Sacks"), 2);
    // Container 200 is not mixed: from entry 200 on each entry is the container after it.
    EXPECT_TRUE(Holds(lines, "     1          71          141          212          282"));
    // Entries run down the columns, 70 to each, so row 60 holds entries 60, 130, 200, 270 and 340.
    // From entry 200 on the container is one higher: 201, 271 and 341.
    EXPECT_TRUE(Holds(lines, "     60          130          201          271          341"));
    // The last row ends with entry 350, which is container 351, and fills the page.
    EXPECT_TRUE(Holds(lines, "     70          140          211          281          351"));
    // An empty cell is the gap of 10 and six blanks. A number takes only its own width, so filled
    // and empty rows differ in length.
    const std::string empty = std::string(10, ' ') + std::string(6, ' ');
    EXPECT_TRUE(Holds(lines, "     352" + empty + empty + empty + empty));  // entry 351
    EXPECT_EQ(lines.size() % ReportPageLines, 0u);
}

TEST(MailroomLists, WithoutAMixedContainerOnePageOfBlankRows) {
    BundleTestTable t('P', 'F');
    t.Flags().CombineLists = true;
    Put(t, 1, 0);
    const std::vector<std::string> lines = Report(t);
    const std::string empty = std::string(10, ' ') + std::string(6, ' ');
    // A blank row is 5 + 6 + 4 * 16 = 75 blanks. Whole lines are compared, so blank lines of
    // another length are not counted among the 70.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "     " + std::string(6, ' ') + empty + empty + empty + empty), 70);
}

TEST(MailroomLists, ContainerToPalletCellsAndTheSummary) {
    BundleTestTable t('P', 'F');
    t.Flags().MakePalletPlacards = true;
    Put(t, 12, 3);
    // Containers 13 and 14 share pallet 4, so the pallet changes once in the list, after container
    // 12.
    Put(t, 13, 4);
    Put(t, 14, 4);
    const std::vector<std::string> lines = Report(t);
    const std::string gap(7, ' ');
    // A cell is 15 characters: the container right-aligned in 6, " > ", and the pallet
    // left-aligned in 6. Columns without an entry add only their gap of 7.
    EXPECT_TRUE(Holds(lines, "     " + std::string("    12 > 3     ") + gap + gap + gap));
    // A row whose first cell is 15 blanks is expected as well. Holds finds it anywhere, so its
    // place is not checked.
    EXPECT_TRUE(Holds(lines, "     " + std::string(15, ' ') + gap + gap + gap));
    EXPECT_TRUE(Holds(lines, "     " + std::string("    13 > 4     ") + gap + gap + gap));
    EXPECT_TRUE(Holds(lines, "     " + std::string("    14 > 4     ") + gap + gap + gap));  // the last container
    EXPECT_EQ(Containing(lines, "Pallet Summary"), 1);
    // The ZIP is filled up to 10 characters; with the 14 of the destination and 21 blanks that
    // makes 45.
    const std::string block = "606       CHICAGO IL NDC" + std::string(21, ' ');  // 45 characters
    EXPECT_TRUE(Holds(lines, "     3     " + block + "Weight:     1.0000   Sack Cnt:      1"));
    // Two records of weight 1 stand on pallet 4. With the one of pallet 3 they give the total of 3
    // below, which is printed without decimals.
    EXPECT_TRUE(Holds(lines, "     4     " + block + "Weight:     2.0000   Sack Cnt:      2"));
    EXPECT_TRUE(Holds(lines, "Total Weight:             3"));
}

TEST(MailroomLists, TheSummaryNeedsTwoPalletsAndTakesSeventyARow) {
    BundleTestTable one('P', 'F');
    one.Flags().MakePalletPlacards = true;
    Put(one, 1, 1);
    // With placards on but a single pallet no summary page comes at all.
    EXPECT_EQ(Containing(Report(one), "Pallet Summary"), 0);

    BundleTestTable t('P', 'F');
    t.Flags().MakePalletPlacards = true;
    t.Flags().ApcPlacards = true;
    // One pallet more than a page of 70 rows takes, each with one record of weight 1, so the total
    // weight is 71.
    for (int p = 1; p <= 71; ++p) Put(t, p, p);
    const std::vector<std::string> lines = Report(t);
    // ApcPlacards changes the word in the heading; it appears twice because pallet 71 opens a
    // second page.
    EXPECT_EQ(Containing(lines, "APC Summary"), 2);
    // The total stands once, after the last page's rows, not at the foot of each page.
    EXPECT_EQ(Containing(lines, "Total Weight:  "), 1);
    const auto row71 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("    71     606", 0) == 0; });
    const auto total = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Total Weight:  ", 0) == 0; });
    // The distance below has a meaning only if the row of pallet 71 was found.
    ASSERT_NE(row71, lines.end());
    EXPECT_EQ(total - row71, 70);  // pallet 71, 69 empty rows, then the total
    EXPECT_EQ(*total, "Total Weight:            71");
}

TEST(MailroomLists, TheClosingPage) {
    BundleTestTable t('P', 'F');
    auto statement = std::make_unique<TVxUSPS3541Data>();
    statement->MailingDate = "07/09/2022";
    statement->RecordType = otUsps3541;
    // The options list takes over the statement, so its fields are filled in first and the local
    // pointer is empty afterwards.
    t.Ctx.OptionsList->FillRecord(otUsps3541, std::move(statement));
    t.Flags().CallingProgramInfo = "CIRCULATION 4";
    Put(t, 1, 0);
    const std::vector<std::string> lines = Report(t);
    EXPECT_TRUE(Holds(lines, "Calling Program Information: CIRCULATION 4"));
    // The date of the zone table is printed, which is not the mailing date set above.
    EXPECT_TRUE(Holds(lines, "Zone Table:   06/01/2022"));
    EXPECT_TRUE(Holds(lines, "Use Pallets: False"));
    EXPECT_EQ(lines.size() % ReportPageLines, 0u);

    BundleTestTable m('S', 'L');
    m.Flags().MaxPiecesPerTray = 100;
    m.Flags().MaxPiecesPerShortTray = 50;
    // Put leaves the container type alone, so the letter tray is set here.
    Put(m, 1, 0).ContainerType = 1;
    const std::vector<std::string> marketing = Report(m);
    EXPECT_TRUE(Holds(marketing, "Min papers per normal tray 21: 85"));
    // Both minimums are 85 percent of the maximums set above: 100 gives 85, and 50 gives 42.5,
    // which is printed as 43.
    EXPECT_TRUE(Holds(marketing, "Min papers per normal tray 10.25: 43"));
    // The line is absent from the report of this letter mailing.
    EXPECT_EQ(Containing(marketing, "Machinable:  "), 0);
}

}  // namespace
