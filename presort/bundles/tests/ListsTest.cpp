// List sections, weight records and AEPNOPS list numbers.
#include <gtest/gtest.h>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxWeightRecords.h"
#include "presort/bundles/tests/BundleTestTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

// The piece count stays at 199, one short of the 200-piece minimum, so only weight can qualify the
// list: 199 x 0.2 = 39.8 pounds misses the 50-pound minimum, 199 x 0.26 = 51.74 reaches it.
TEST(ListSections, MarketingMailQualifiesByPiecesOrPounds) {
    for (double weight : {0.2, 0.26}) {
        BundleTestTable t('S');
        t.Flags().PieceWeight = weight;
        t.Add(SharedTables::Zip(5), "", 199).AutomationFlag = true;
        t.End();
        EvaluateListSections(t.Ctx, 1, false);
        const TVxPostalSectionRecord& s = *t.Ctx.SectionList->Items[1];
        EXPECT_EQ(s.AutoSection, weight > 0.25) << weight;
        // The evaluation also writes to the sort table: when the list fails, its records lose
        // their automation flag.
        EXPECT_EQ(t[0].AutomationFlag, weight > 0.25) << weight;
        EXPECT_EQ(t.Ctx.SectionList->Current, &s);
        // Entries are indexed by list number, so evaluating list 1 also creates entry 0, which
        // stays clear.
        EXPECT_FALSE(t.Ctx.SectionList->Items[0]->ListOK);
    }
}

TEST(ListSections, MarketingLettersAtTheLetterWeightBreak) {
    struct Case {
        double weight;
        bool heavyAuto, extraHeavyAuto, heavyRoute, extraHeavyRoute, listOk;
    };
    // The two weights lie on either side of 3.5 ounces, which is 3.5 / 16 = 0.21875 pounds. Just
    // below it the route section is heavy; just above it both sections are extra heavy and the
    // list is no longer OK.
    const Case cases[] = {{0.2187, false, false, true, false, true}, {0.2188, false, true, false, true, false}};
    for (const Case& c : cases) {
        BundleTestTable t('S', 'L');
        t.Flags().PieceWeight = c.weight;
        // One automation record and one route record in the same list let a single evaluation fill
        // both sections.
        t.Add(SharedTables::Zip(5), "", 250).AutomationFlag = true;
        t.Add(SharedTables::Zip(5), "C001", 250);
        t.End();
        EvaluateListSections(t.Ctx, 1, true);
        const TVxPostalSectionRecord& s = *t.Ctx.SectionList->Items[1];
        // Crossing the break does not remove either section; only the weight flags and ListOK
        // change.
        EXPECT_TRUE(s.AutoSection && s.PostalRouteSection) << c.weight;
        EXPECT_EQ(s.HeavyAutoSection, c.heavyAuto) << c.weight;
        EXPECT_EQ(s.ExtraHeavyAutoSection, c.extraHeavyAuto) << c.weight;
        EXPECT_EQ(s.HeavyPostalRouteSection, c.heavyRoute) << c.weight;
        EXPECT_EQ(s.ExtraHeavyPostalRouteSection, c.extraHeavyRoute) << c.weight;
        EXPECT_EQ(s.ListOK, c.listOk) << c.weight;
    }
}

// The list has 499 domestic automation pieces against a minimum of 500. If the ten foreign pieces
// counted, 509 would pass and the flag would stay. Once the flag is lost, the same 499 pieces
// count towards the nonautomation section.
TEST(ListSections, FirstClassAutomationBelowTheMinimumLosesItsFlag) {
    BundleTestTable t('F');
    t.Add(SharedTables::Zip(5), "", 499).AutomationFlag = true;
    t.Add("ZZZZV", "", 10).AutomationFlag = true;  // foreign pieces never count
    t.Add(SharedTables::Zip(6), "", 1).AutomationFlag = false;
    t.End();
    EvaluateListSections(t.Ctx, 1, false);
    const TVxPostalSectionRecord& s = *t.Ctx.SectionList->Items[1];
    EXPECT_FALSE(s.AutoSection);
    EXPECT_FALSE(t[0].AutomationFlag);
    EXPECT_TRUE(s.nonautosection);  // 499 + 1 remaining pieces reach 500
    EXPECT_TRUE(s.ListOK);
}

// The table holds only the end marker, so no entry can qualify. Asking for list 4 must still give
// entries 0 to 4, five in all, because later code looks a list up by its number.
TEST(ListSections, AHigherListNumberAppendsClearEntries) {
    BundleTestTable t('P');
    t.End();
    EvaluateListSections(t.Ctx, 4, false);
    ASSERT_EQ(t.Ctx.SectionList->Items.size(), 5u);
    for (const auto& s : t.Ctx.SectionList->Items) EXPECT_FALSE(s->ListOK || s->AutoSection);
}

TEST(WeightRecords, OnePerGroupNeverPastTheEndMarker) {
    BundleTestTable t('S');
    // The last argument is the list number, which the checks below find again as the weight group.
    t.Add(SharedTables::Zip(5), "", 1, 0, 1);
    t.Add(SharedTables::Zip(5), "", 1, 0, 3);  // group 2 is missing
    t.Add("ZZZZV", "", 1, 0, 4).InsertId = 9;
    t.End();
    SetupWeightRecords(t.Ctx);
    const std::vector<TVxWeightRecord*> weights = t.Ctx.OptionsList->WeightRecords();
    ASSERT_EQ(weights.size(), 4u);
    // Groups run from 1 to the highest list number without gaps, so group g sits at index g - 1
    // even though no record has group 2. The end marker's very high number must not stretch this
    // range.
    for (std::int32_t g = 1; g <= 4; ++g) {
        const TVxWeightRecord& w = *weights[g - 1];
        EXPECT_EQ(w.WeightGroup, g);
        EXPECT_EQ(w.RecordType, otWeightRecord);
        EXPECT_EQ(w.Foreign, g == 4);
        // Domestic groups get 130 blanks, including group 2, which has no record; only the foreign
        // group is left empty.
        EXPECT_EQ(w.Description, g == 4 ? "" : std::string(130, ' '));
        EXPECT_EQ(w.StatementWeight, 0);
    }
    EXPECT_EQ(weights[3]->InsertId, 9);
    EXPECT_EQ(weights[1]->InsertId, 1);  // no record: the default
    // The weight records are the last four entries of the options list, and WeightFirstIndex names
    // the first of them.
    EXPECT_EQ(t.Ctx.OptionsList->WeightFirstIndex, static_cast<std::int32_t>(t.Ctx.OptionsList->Count() - 4));
}

TEST(AepnopsListNumbers, ListsOfOneForm8125EntryShareANumber) {
    BundleTestTable t('P');
    auto e = std::make_unique<TVxEPOSWeights>();
    e->RecordType = otApoeRecord;
    e->ListNumber = t.Flags().ListNumber;
    e->EntryNumber = 5;
    e->PoeZip = SharedTables::Zip(3);
    e->MailEntryTypeId = 1;
    e->CreateDropShipmentForm = true;
    // The reference is taken before the move empties e. It stays usable because the options list
    // keeps the object, and it shows the change made to the entry later.
    TVxEPOSWeights& entry = *e;
    t.Ctx.OptionsList->FillRecord(otApoeRecord, std::move(e));
    t.Ctx.OptionsList->PrepareSackOrder();
    for (std::int32_t list = 1; list <= 3; ++list) t.Add(SharedTables::Zip(5), "", 2, 0, list).EntryRecordNumber = 5;
    t.End();
    SetupWeightRecords(t.Ctx);
    AssignAepnopsListNumbers(t.Ctx);
    // Lists 1, 2 and 3 all cite entry 5, so they share number 1, that of the first list.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(t[i].AepnopsListNumber, 1);
    // The end marker keeps its high number and so cannot join a group.
    EXPECT_EQ(t[3].AepnopsListNumber, 999999);
    EXPECT_TRUE(t.Flags().AepnopsSections);
    EXPECT_TRUE(entry.CreatePostageForm);  // the lead list makes the postage form
    // List 1 leads the group and stays unflagged; the lists that joined it are flagged.
    EXPECT_FALSE(t.Ctx.SortTable->ListFlagged(1));
    EXPECT_TRUE(t.Ctx.SortTable->ListFlagged(2) && t.Ctx.SortTable->ListFlagged(3));
    const std::vector<TVxWeightRecord*> weights = t.Ctx.OptionsList->WeightRecords();
    EXPECT_TRUE(weights[0]->ListLeadFlag);
    EXPECT_FALSE(weights[1]->ListLeadFlag);
    EXPECT_TRUE(weights[1]->DropShipmentFlag);
}

// Without an entry record nothing ties the two lists together: the shared number stays 0 and each
// list keeps its own.
TEST(AepnopsListNumbers, NoEntryRecordsChangeNothing) {
    BundleTestTable t('P');
    t.Add(SharedTables::Zip(5), "", 2, 0, 1);
    t.Add(SharedTables::Zip(6), "", 2, 0, 2);
    t.End();
    SetupWeightRecords(t.Ctx);
    AssignAepnopsListNumbers(t.Ctx);
    EXPECT_EQ(t[0].AepnopsListNumber, 0);
    EXPECT_EQ(t[1].ListNumber, 2);
    EXPECT_FALSE(t.Flags().AepnopsSections);
}

TEST(AepnopsListNumbers, ForeignLinesSortAfterDomesticOnes) {
    const std::string domestic = "10001 D 00002 N Y  00001", foreign = "ZZZZZ D 00001 Z Z  00001";
    EXPECT_EQ(CompareAepnopsLines(foreign, domestic), 1);
    // A plain text comparison would put 00003 after 00002. The result -1 shows that the Y/N marks
    // are compared before the list number, and that a leading "Y" comes ahead of "N" against the
    // alphabet.
    EXPECT_EQ(CompareAepnopsLines("10001 D 00003 Y N  00001", domestic), -1);  // lead "Y" first
    EXPECT_EQ(CompareAepnopsLines("10001 D 00003 N N  00001", domestic), -1);  // "N N" before "N Y"
}

}  // namespace
