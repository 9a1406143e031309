// Record splits, destination sort keys and the sort orders of the table.
#include <gtest/gtest.h>

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxPackageSortOrders.h"
#include "presort/bundles/VxTableSortOrders.h"
#include "presort/bundles/tests/BundleTestTable.h"

namespace {

using Rec = TVxPostalSortTableRec;

TEST(RecordSplits, AtAnAddressRecountsBothRecords) {
    BundleTestTable t('P');
    t.Add(SharedTables::Zip(5), "", 3, 2);
    t.End();
    // The record covers five addresses, 3 of one kind and 2 of the other. The cut after the third
    // puts each kind in its own record, which shows that both halves are counted afresh from the
    // addresses.
    SplitRecordAtAddress(t.Ctx, t.Records(), t[0], 3, 1, 2);
    ASSERT_EQ(t.Records().size(), 3u);
    EXPECT_EQ(t[0].Pieces, 3);
    EXPECT_EQ(t[0].SubscriberPieces, 3);
    EXPECT_EQ(t[0].OutCountyPieces, 0);
    // In the second half the two pieces count under OutCountyPieces and leave Pieces at 0, so
    // Pieces alone does not tell how many addresses a record covers.
    EXPECT_EQ(t[1].Pieces, 0);
    EXPECT_EQ(t[1].OutCountyPieces, 2);
    EXPECT_EQ(t[1].FirstAddressIndex, 3);
    // Splits made directly in the table are not marked, unlike those made through the work list.
    EXPECT_FALSE(t[1].SplitFlag);
    EXPECT_TRUE(IsEndMarker(t[2]));
}

TEST(RecordSplits, FirmRecordsCountExtraCopiesForPeriodicalsOnly) {
    for (char mailClass : {'P', 'S'}) {
        BundleTestTable t(mailClass);
        Rec& r = t.Add(SharedTables::Zip(5), "", 4);
        r.FirmFlag = true;
        t.End();
        // The cut is at the record's end, so all four addresses stay in the first record and the
        // call serves as a recount. Periodicals count the firm as 1 piece with 3 further copies;
        // class S counts 4 pieces and no copies.
        SplitRecordAtAddress(t.Ctx, t.Records(), t[0], 4, 1, 0);
        EXPECT_EQ(t[0].Pieces, mailClass == 'P' ? 1 : 4) << mailClass;
        EXPECT_EQ(t[0].FirmCopies, mailClass == 'P' ? 3 : 0) << mailClass;
    }
}

TEST(RecordSplits, AtACountKeepsOnlyPieces) {
    BundleTestTable t('S');
    t.Add(SharedTables::Zip(5), "", 150).OtherPieces = 7;
    SplitRecordAtCount(t.Records(), t[0], 100, 1);
    EXPECT_EQ(t[0].Pieces, 100);
    EXPECT_EQ(t[1].Pieces, 50);
    // Splitting at a count does not look at the addresses, so the 7 other pieces cannot be shared
    // out and are cleared in both halves.
    EXPECT_EQ(t[0].OtherPieces + t[1].OtherPieces, 0);
    EXPECT_EQ(t[1].FirstAddressIndex, t[0].FirstAddressIndex + 100);
}

TEST(RecordSplits, WorkListSplitsAreMarkedAndOwned) {
    BundleTestTable t('S');
    t.Add(SharedTables::Zip(5), "", 5);
    // The work list holds plain pointers; this record still belongs to the table.
    t.Ctx.PSCommon->WorkList.push_back(&t[0]);
    SplitRecordAtAddressToWorkList(t.Ctx, t[0], 2, 3, 1);
    // The first split makes 5 into 2 and 3. This one cuts the 2 into 1 and 1 and puts the new
    // record at position 1, which moves the 3 to position 2.
    SplitRecordAtCountToWorkList(t.Ctx, t[0], 1, 1);
    const auto& work = t.Ctx.PSCommon->WorkList;
    ASSERT_EQ(work.size(), 3u);
    EXPECT_EQ(work[1]->Pieces, 1);
    EXPECT_EQ(work[2]->Pieces, 3);
    EXPECT_EQ(work[2]->SubscriberPieces, 3);  // kinds counted for every class
    EXPECT_TRUE(work[1]->SplitFlag && work[2]->SplitFlag);
}

TEST(RecordSplits, ListLookupsAnswerTheirDefaults) {
    BundleTestTable t('P');
    Rec& r = t.Add(SharedTables::Zip(5), "", 1, 0, 2);
    // Three different values show which field each lookup reads: 4, 5 and 6 for list 2. No record
    // has list 9, so the defaults 1, 1 and 0 come back.
    r.InsertId = 4, r.SubListNumber = 5, r.EntryRecordNumber = 6;
    EXPECT_EQ(LookupListValue1(t.Records(), 2), 4);
    EXPECT_EQ(LookupListValue2(t.Records(), 2), 5);
    EXPECT_EQ(LookupListValue3(t.Records(), 2), 6);
    EXPECT_EQ(LookupListValue1(t.Records(), 9), 1);
    EXPECT_EQ(LookupListValue2(t.Records(), 9), 1);
    EXPECT_EQ(LookupListValue3(t.Records(), 9), 0);
}

// The mailing is class S, and the S override for the same ZIP is added first, yet the Periodicals
// entry must win.
TEST(Destinations, SpecialAdcOfPeriodicalsComesFirst) {
    BundleTestTable t('S');
    TVxPostalTables& tables = *t.Ctx.PostalTables;
    const std::string zip = SharedTables::Zip(5);
    tables.ClearOverrides();
    tables.AddOverride("S", "22222", zip, "MARKETING", "ADC", "A");
    tables.AddOverride("P", "11111", zip, "PERIODICALS", "ADC", "A");
    EXPECT_EQ(vxrt::Trim(GetAdcDestination(t.Ctx, zip, 3)), "11111");
    // A ZIP without an override gives a blank destination, not an error.
    EXPECT_EQ(vxrt::Trim(GetAdcDestination(t.Ctx, SharedTables::Zip(200), 0)), "");
}

TEST(Destinations, EndMarkerAndOtherLevels) {
    BundleTestTable t('P');
    const Rec end = TVxPostalSortTable::EndMarker();
    for (int level : {13, 15, 16, 17}) {
        // Starting from 0 and an empty key proves that the call itself fills in both values.
        std::int32_t number = 0;
        TVxDestinationKey key;
        GetDestinationSortKey(t.Ctx, end, level, number, key);
        EXPECT_EQ(number, 999999);
        EXPECT_EQ(key.Text, "ZZZ");
    }
    std::int32_t number = 42;
    TVxDestinationKey key{"kept"};
    // Level 11 leaves both outputs as they were, so a caller has to set them beforehand.
    GetDestinationSortKey(t.Ctx, end, 11, number, key);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(key.Text, "kept");
    // These are copies, so the SCF number set below does not reach the table.
    Rec a = t.Add(SharedTables::Zip(5), "", 1), b = t.Add(SharedTables::Zip(6), "", 1);
    a.ScfNumber = b.ScfNumber = 3;
    std::int32_t na = 0, nb = 0;
    TVxDestinationKey ka, kb;
    GetDestinationSortKey(t.Ctx, a, 13, na, ka);
    GetDestinationSortKey(t.Ctx, b, 13, nb, kb);
    EXPECT_EQ(na, 3);
    EXPECT_EQ(na, nb);
    // At level 13 the key follows the SCF, so two different ZIPs with the same SCF number compare
    // as equal.
    EXPECT_EQ(ka.Text, kb.Text);
}

// Every order with a list part puts the end marker after every record,
// whatever the records hold.
TEST(SortOrders, EndMarkerSortsLastInEveryOrder) {
    const TVxSortOrder* orders[] = {
        &CompareListZipRoute,    &CompareListSchemeRoute,  &CompareListSchemeZip,     &CompareListZipRouteGroup,
        &CompareListZipRouteLevel, &CompareListZipRouteContainer, &CompareListZip3ByLevel, &CompareListZip3Zip,
        &CompareListSchemeDest,  &CompareListScheme,       &CompareSchemeDestination, &CompareListZipOrScheme,
        &CompareListContainerDest, &CompareListZip3OrDest3, &CompareListScf,          &CompareListAdcEntry,
        &CompareListAsfEntry,    &CompareListNdcEntry,     &CompareListOmxBundles,    &CompareListEntryBundles,
        &CompareListAdcBundles,  &CompareListZip,          &CompareScfDestination,    &CompareAdcDestination,
        &CompareOmxDestination,  &CompareMadcDestination,  &CompareFiveDigit,         &CompareThreeDigit,
        &CompareCollect,         &CompareListRecord};
    for (bool combine : {false, true}) {
        for (const TVxSortOrder* order : orders) {
            BundleTestTable t('P');
            t.Flags().CombineLists = combine;
            // The route orders put the end marker first when ECR rates are off, so the flag must
            // be on for this check.
            t.Flags().UseEcrRates = true;
            // The end marker goes in before the records, so the check passes only if the sort
            // really moves it.
            t.End();
            for (int i = 0; i < 4; ++i) {
                // List numbers 99999 down to 99996 are the highest with five digits and come as
                // close to the end marker's as a five-digit list part allows.
                Rec& r = t.Add(SharedTables::Zip(10 + i * 40), i % 2 ? "C001" : "", 2, 0, 99999 - i);
                r.AdcNumber = r.ScfNumber = r.FiveDigitSchemeNumber = r.FiveDigitSchemeGroup = 3;
                r.PackageLevel = static_cast<std::uint8_t>(i * 3);
            }
            SortTable(t.Ctx, *order);
            EXPECT_TRUE(IsEndMarker(*t.Records().back())) << order->Name << " combine " << combine;
        }
    }
}

TEST(SortOrders, KeysCompareAsUnsignedBytes) {
    BundleTestTable t('P');
    // The literal is split because "\xE900" would be read as one longer hex escape. As an unsigned
    // byte E9 is 233 and sorts after 'Z', which is 90; as a signed char it would be negative and
    // sort first.
    Rec& high = t.Add(std::string("1\xE9") + "00", "", 1);
    Rec& low = t.Add("1Z000", "", 1);
    EXPECT_EQ(CompareZip(t.Ctx, high, low), 1);
    // Comparing two records also stores the key it built in each of them.
    EXPECT_EQ(high.SortKey.View(), std::string("1\xE9") + "00");
    SortTable(t.Ctx, CompareZip);
    EXPECT_EQ(t[0].Zip.View(), "1Z000");
}

TEST(SortOrders, EntryBundlesKeepListsApartUnderCombinedLists) {
    BundleTestTable t('P');
    t.Flags().CombineLists = true;
    Rec& a = t.Add(SharedTables::Zip(9), "", 1, 0, 2);
    Rec& b = t.Add(SharedTables::Zip(5), "", 1, 0, 1);
    a.EntryZip = "00001";
    b.EntryZip = "99999";
    // The entry ZIPs alone would put a first, 00001 before 99999. The result 1 shows that list 2
    // still comes after list 1.
    EXPECT_EQ(CompareListEntryBundles(t.Ctx, a, b), 1);
    EXPECT_EQ(CompareListZip(t.Ctx, a, b), 1);  // same list part, then ZIP
    // The leading 00001 is the common list part, not a's entry ZIP: with entry ZIPs in the key,
    // b's 99999 would have made a the lower one.
    EXPECT_EQ(a.SortKey.View(), "00001" + SharedTables::Zip(9));
}

TEST(SortOrders, SchemeDestinationOfAHighListNumber) {
    BundleTestTable t('P');
    const Rec end = TVxPostalSortTable::EndMarker();
    Rec copy = end;
    // Comparing the record with itself serves only to fill in its sort key; the copy is needed
    // because end is const.
    CompareSchemeDestination(t.Ctx, copy, copy);
    // The key begins with all six digits of 999999, where an ordinary list part such as 00001 has
    // five, so the number is not cut to fit.
    EXPECT_EQ(copy.SortKey.View(), "9999990 99999zzzzz");
}

}  // namespace
