// Traying of Marketing Mail letters by section: what a postal-route section
// leaves behind, automation pieces that no automation tray took, straight
// ZIP trays, and the resequencing of postal-route trays.
#include <gtest/gtest.h>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxAutomationTrays.h"
#include "presort/containers/VxLevelTrays.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Builds small letter tables, runs the traying over section 1 and checks the container fields left
// on the records. The fixture sets limits far above most of the piece counts used, so the tests
// decide the outcome through the section's kind and the flags. Each test adds its records first,
// since the end marker has to close the table before traying starts.
struct LetterTable : BundleTestTable {
    LetterTable() : BundleTestTable('S', 'L') {
        Rules().MailClass = 2;
        Rules().TrayFillFactor = 0.85;
        Rules().PackageMinimum = 9;
        Flags().MaxPiecesPerPackage = 150;
        Flags().MaxPiecesPerShortTray = 250;
        Flags().MaxPiecesPerTray = 500;
        Flags().UseEmmTrays = false;
        // Kinds() dereferences this pointer, so the section must exist before a test sets its
        // kind.
        Ctx.SectionList->Current = &Ctx.SectionList->Ensure(1);
    }
    TVxPostalSectionRecord& Kinds() { return *Ctx.SectionList->Current; }
    // Appends the end marker itself, so it is called once, after the last Add.
    void Make() {
        End();
        std::int32_t number = 1;
        MakeAutomationTrays(Ctx, 0, 1, number);
    }
    // Looks up by record number because a position in the table may change during traying; gives
    // null when the number is absent.
    const Rec* Find(std::int32_t recordNumber) {
        for (const auto& r : Records())
            if (r->RecordNumber == recordNumber) return r.get();
        return nullptr;
    }
};

TEST(AutomationTrays, UntrayedRoutesStayUnlessTheyAreDropped) {
    for (const bool drop : {false, true}) {
        // A fresh table for each value of the flag, so the second round does not see fields
        // changed by the first.
        LetterTable t;
        t.Flags().DropUntrayedRoutes = drop;
        t.Kinds().PostalRouteSection = true;
        Rec& r = t.Add(SharedTables::Zip(3), "C001", 5);  // too few for any route tray
        r.NoPieceKindFlag = true;
        r.PackageNumber = 10;
        t.Add(SharedTables::Zip(4), "C002", 5, 0, 2).PackageNumber = 20;  // a later section
        t.Make();
        SCOPED_TRACE(drop);
        // Record 2 belongs to list 2, yet the same result is expected of it: dropping clears route
        // and package number beyond the section being trayed.
        for (std::int32_t record : {1, 2}) {
            const Rec& kept = *t.Find(record);
            EXPECT_EQ(kept.ContainerNumber, 0);  // a section with a kind gets no straight ZIP tray
            EXPECT_EQ(vxrt::Trim(kept.CarrierRoute.View()).empty(), drop);
            EXPECT_EQ(kept.PackageNumber == 0, drop);
        }
    }
}

// The single record of 20 pieces must still end up in a container, with its automation flag
// intact.
TEST(AutomationTrays, FewAutomationPiecesEndInAMixedAadcTray) {
    LetterTable t;
    t.Kinds().AutoSection = true;
    t.Add(SharedTables::Zip(3), "", 20).AutomationFlag = true;  // below every 5-digit and AADC minimum
    t.Make();
    EXPECT_EQ(t[0].ContainerLevel, 17);
    EXPECT_EQ(t[0].ContainerType, 1);
    EXPECT_TRUE(t[0].AutomationFlag);
}

// Neither kind is set on the section here, and this alone leads to level 19 and type 2; compare
// the first test, where a section with a kind leaves its records without a container.
TEST(AutomationTrays, ASectionOfNoKindGetsStraightZipTrays) {
    LetterTable t;
    t.Add(SharedTables::Zip(3), "", 20);
    t.Add(SharedTables::Zip(5), "", 30);
    t.Make();
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(t[k].ContainerLevel, 19);
        EXPECT_EQ(t[k].ContainerType, 2);
    }
}

TEST(AutomationTrays, RouteTraysAreResequencedByLevelAndZip) {
    LetterTable t;
    const std::uint8_t levels[] = {6, 6, 8};
    // Deliberately out of order: the lowest number, 12, stands second. Resequencing starts from it
    // and counts up, so 40, 12, 25 become 12, 13, 14 in order of level and ZIP.
    const std::int32_t numbers[] = {40, 12, 25};
    for (int k = 0; k < 3; ++k) {
        Rec& r = t.Add(SharedTables::Zip(3 + k), "C001", 10);
        r.ContainerLevel = levels[k];
        r.ContainerNumber = numbers[k];
    }
    t.End();
    ResequenceRouteTrays(t.Ctx, {0, 1, false});
    EXPECT_EQ(t[0].ContainerNumber, 12);
    EXPECT_EQ(t[1].ContainerNumber, 13);
    EXPECT_EQ(t[2].ContainerNumber, 14);
}

}  // namespace
