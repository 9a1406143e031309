// The mailroom report body: package and container lines, labels given back
// by packages without labels, the Auto mark, First-Class pallet lines, list
// sections and their totals, and whole 88-line pages over every fixture.
#include <gtest/gtest.h>

#include <algorithm>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/outputs/VxMailroomReport.h"
#include "presort/outputs/tests/FixtureSort.h"

namespace {

// A record of container `container` (label = number, kind `type`), bundle `bundle`, list `list`.
TVxPostalSortTableRec& Put(BundleTestTable& t, int container, int type, int bundle, int pieces, const char* content,
                           int list = 1) {
    // Each record takes the same ZIP and route, so the groups of a test differ only by the
    // container, bundle and list numbers passed in.
    TVxPostalSortTableRec& r = t.Add(SharedTables::Zip(1), "C001", pieces, 0, list);
    // Number and label start out equal; a test that needs them to differ sets the label on the
    // returned record.
    r.ContainerNumber = r.ContainerLabelNumber = container;
    r.ContainerType = static_cast<std::uint8_t>(type);
    r.PackageNumber = r.OriginalPackageNumber = bundle;
    r.PackageLevel = 6;
    r.ContainerLevel = 11;
    r.EndorsementLine = content;
    // This level and the ZIP below are what the container lines show, as in "Tray 1 5D 627" for
    // container 1.
    r.ContainerRateLevel = "5D";
    r.LabelZip = "627";
    return r;
}

std::vector<std::string> Report(BundleTestTable& t) {
    // The table is ended here, so a test has to put in all its records, and set its flags, before
    // it asks for the report.
    t.End();
    std::vector<std::string> lines;
    BuildStatsReport(t.Ctx, "VXE 1.TEST", lines);
    return lines;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& start) {
    std::vector<std::string> found;
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) found.push_back(l);
    return found;
}
// Counts lines, not occurrences: a line that holds the text twice still counts once.
long Containing(const std::vector<std::string>& lines, const std::string& text) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

TEST(MailroomBody, APackageWithoutLabelsPrintsNoLabelsButCountsItsPapers) {
    BundleTestTable t('F', 'L');
    Put(t, 1, 1, 1, 3, "PKG ONE");
    TVxPostalSortTableRec& none = Put(t, 1, 1, 2, 2, "PKG TWO");
    // Changing only the address at FirstAddressIndex is enough to bring the label count of the
    // whole two-piece package to 0, not to 1.
    t.Ctx.AddressList->Items[static_cast<std::size_t>(none.FirstAddressIndex)].PieceKind = 0;
    const std::vector<std::string> lines = Report(t);
    const std::vector<std::string> one = Starting(lines, "PKG ONE"), two = Starting(lines, "PKG TWO");
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    // The cut begins at column 31: the "B" stands there, the label count ends in column 38 and the
    // paper count in column 46.
    EXPECT_EQ(one[0].substr(31, 16), "B      3       3");
    EXPECT_EQ(two[0].substr(31, 16), "B      0       2");
    const std::vector<std::string> tray = Starting(lines, "** Tray 1 5D 627");
    ASSERT_EQ(tray.size(), 1u);
    // The tray adds its packages column by column: 3 + 0 labels and 3 + 2 papers.
    EXPECT_EQ(tray[0].substr(31), "       3       5");
    const std::vector<std::string> totals = Starting(lines, "         List Totals             ");
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_EQ(totals[0], "         List Totals                  3       5      Tray 2: 0           Tray 1: 1     ");
    // With a single list the grand totals repeat the figures of the list totals.
    EXPECT_EQ(Starting(lines, "        Grand Totals             ").at(0),
              "        Grand Totals                  3       5      Tray 2: 0           Tray 1: 1     ");
}

TEST(MailroomBody, APackageOfAutomationAndOtherPiecesIsMix) {
    BundleTestTable t('S', 'L');
    Put(t, 1, 1, 1, 3, "PKG ONE").AutomationFlag = true;
    // The same bundle number joins this record to the one before, so package 1 holds 3 automation
    // pieces and 2 others, while package 2 below is automation throughout.
    Put(t, 1, 1, 1, 2, "PKG ONE");
    Put(t, 1, 1, 2, 2, "PKG TWO").AutomationFlag = true;
    const std::vector<std::string> lines = Report(t);
    // The Auto mark is the last three characters of the package line, so it is cut from the end,
    // whatever the width before it.
    EXPECT_EQ(Starting(lines, "PKG ONE").at(0).substr(Starting(lines, "PKG ONE")[0].size() - 3), "mix");
    EXPECT_EQ(Starting(lines, "PKG TWO").at(0).substr(Starting(lines, "PKG TWO")[0].size() - 3), "yes");
    // Three records but two bundle numbers, so the count is 2.
    EXPECT_EQ(Containing(lines, "  Pkgs: 2"), 1);
}

TEST(MailroomBody, FirstClassPalletsEndAgainUntilANewOneBeginsAndContinueOverPages) {
    BundleTestTable t('F', 'F');
    for (int c = 1; c <= 30; ++c) {
        TVxPostalSortTableRec& r = Put(t, c, 0, c, 1, "PKG");
        // Containers 1 and 2 stand on pallet 1, containers 3 to 28 on none and containers 29 and
        // 30 on pallet 2.
        r.PalletNumber = c <= 2 ? 1 : c >= 29 ? 2 : 0;
        r.PalletLevel = 11;
        r.PalletZip = "627";
    }
    const std::vector<std::string> lines = Report(t);
    EXPECT_EQ(Containing(lines, "Begin Pallet 1"), 0);  // the first pallet begins with the first record
    // One end line for pallet 1 itself and one for each of the 26 containers without a pallet: 1 +
    // 26 = 27. The blanks after the number keep a longer pallet number from matching.
    EXPECT_EQ(Containing(lines, "End Pallet 1   "), 27);
    EXPECT_EQ(Starting(lines, "End Pallet 1").at(0), "End Pallet 1         Tray Count: 2");
    // Only the first end line counts both trays of the pallet; the next one starts over and counts
    // a single container.
    EXPECT_EQ(Starting(lines, "End Pallet 1").at(1), "End Pallet 1         Tray Count: 1");
    // Where the page breaks fall depends on the lines printed before, so only a minimum is asked
    // for.
    EXPECT_GE(Containing(lines, "Continue Pallet 1"), 1);
    EXPECT_EQ(Containing(lines, "Begin Pallet 2"), 1);
    EXPECT_EQ(lines.size() % ReportPageLines, 0u);
}

TEST(MailroomBody, AListSectionOfAThousandOrMoreStartsNoPageHeader) {
    BundleTestTable t('F', 'F');
    Put(t, 1, 0, 1, 2, "PKG ONE", 1);
    // The two records differ in container, bundle, content and list number; the missing header
    // comes from the list number.
    Put(t, 2, 0, 2, 2, "PKG TWO", 1000);
    const std::vector<std::string> lines = Report(t);
    EXPECT_EQ(Containing(lines, "List Section    1"), 1);
    EXPECT_EQ(Containing(lines, "List Section  1000"), 0);
    // Only the header is left out: section 1000 still gets its own totals line.
    EXPECT_EQ(Starting(lines, "         List Totals").size(), 2u);
    // The body's page, the page section 1000 goes on without a header, the closing page.
    EXPECT_EQ(Containing(lines, "FC Mailroom Report - "), 2);
    EXPECT_EQ(lines.size(), 3 * static_cast<std::size_t>(ReportPageLines));
}

TEST(MailroomBody, ANegativeBundleLabelPrintsAsItsUnsignedValue) {
    BundleTestTable t('F', 'F');
    // The bundle number goes in as -5; read as an unsigned 32-bit value that is 4294967296 - 5 =
    // 4294967291, the text looked for below.
    Put(t, 1, 0, -5, 2, "PKG ONE");
    const std::vector<std::string> lines = Report(t);
    EXPECT_NE(Starting(lines, "PKG ONE").at(0).find("4294967291"), std::string::npos);
}

TEST(MailroomBody, PeriodicalsLinesByContainer) {
    BundleTestTable t('P', 'F');
    Put(t, 1, 0, 1, 2, "IN A SACK");
    Put(t, 2, 1, 2, 2, "IN A TRAY");  // no package line in a letter tray
    // A negative container number stands for pieces in no container. They keep their package line
    // and get a closing line of their own.
    Put(t, -3, 0, 3, 2, "NO CONTAINER").ContainerLabelNumber = -3;
    const std::vector<std::string> lines = Report(t);
    ASSERT_EQ(Starting(lines, "IN A SACK").size(), 1u);
    EXPECT_TRUE(Starting(lines, "IN A TRAY").empty());
    EXPECT_EQ(Starting(lines, " *** Tray 1 5D 627").size(), 1u);
    ASSERT_EQ(Starting(lines, "NO CONTAINER").size(), 1u);
    // The package's number 3 is printed with an N behind it here.
    EXPECT_NE(Starting(lines, "NO CONTAINER")[0].find("   3N"), std::string::npos);
    EXPECT_EQ(Starting(lines, " *** No Container 627").size(), 1u);
    // Three rules of 96 dashes, as many as there are container groups.
    EXPECT_EQ(Containing(lines, std::string(96, '-')), 3);
    // All 6 pieces count, also the 2 in the tray whose package line is not printed. Only container
    // 1 counts as a sack; the tray and the group without a container do not.
    EXPECT_EQ(Starting(lines, "         List Totals             ").at(0),
              "         List Totals             6      6      Sacks: 1      Tubs: 0      Pallets: 0    ");
}

TEST(MailroomBody, EveryFixtureReportIsWholePages) {
    for (const char* fixture : {"firstclass-flats", "firstclass-letters", "marketing-flats", "marketing-letters",
                                "periodicals-flats", "periodicals-letters", "periodicals-pallets"}) {
        // Names the fixture in each failure message of this round, as the checks below are the
        // same for all seven.
        SCOPED_TRACE(fixture);
        FixtureSort sort(fixture);
        ASSERT_EQ(sort.Result, 1);
        const std::vector<std::string> lines = FixtureSort::Pass([&] { return sort.Engine.GetStatsReportLine(); });
        // With the section line alone, (1 - 1) % ReportPageLines would be 0 as well, so an empty
        // report has to be ruled out before the page check means anything.
        ASSERT_GT(lines.size(), 1u);
        EXPECT_EQ(lines[0], "[Stats Report]");
        EXPECT_EQ((lines.size() - 1) % ReportPageLines, 0u);
        EXPECT_EQ(Containing(lines, "Grand Totals"), 1);
        // Index 0 holds the section line, so the first page starts at index 1 and the footer, 85
        // lines further on, is the 86th line of its page.
        for (std::size_t page = 1; page < lines.size(); page += ReportPageLines) {
            const std::string& footer = lines[page + 85];
            EXPECT_TRUE(footer == " " || footer.find(sort.Engine.GetVersion()) != std::string::npos) << page;
        }
    }
}

}  // namespace
