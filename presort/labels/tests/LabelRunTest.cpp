// The Periodicals label run as a whole: preparation, full and restore runs,
// the in-county split.
#include <gtest/gtest.h>

#include "presort/core/VxAddressList.h"
#include "presort/labels/tests/LabelTable.h"

namespace {

// Sets the county of the record's addresses, in order ('I' in county, 'O' outside), and recounts it.
void Counties(LabelTable& t, TVxPostalSortTableRec& r, const std::string& kinds) {
    auto& addresses = t.Ctx.AddressList->Items;
    // The counts restart from zero, so the numbers the record was created with are replaced and a
    // second call gives the same result as the first. Each piece is counted as a subscriber piece
    // as well.
    r.Pieces = r.OutCountyPieces = r.SubscriberPieces = r.OutCountySubscriberPieces = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const bool in = kinds[k] == 'I';
        // Letter k belongs to the address k places after the record's first one: "IOI" gives 2
        // pieces in county and 1 outside. Nothing checks the length, so the string must not have
        // more letters than the record has addresses.
        addresses[static_cast<std::size_t>(r.FirstAddressIndex) + k].InCounty = in;
        ++(in ? r.Pieces : r.OutCountyPieces);
        ++(in ? r.SubscriberPieces : r.OutCountySubscriberPieces);
    }
}

// The end marker is itself a record, so an empty table has size 1. The run must leave the marker
// in place and give it no rate.
TEST(PeriodicalsLabelRun, OnlyTheEndMarker) {
    LabelTable t;
    t.Finish();
    LabelPeriodicals(t.Ctx);
    ASSERT_EQ(t.Records().size(), 1u);
    EXPECT_TRUE(IsEndMarker(t[0]));
    EXPECT_TRUE(t[0].RateCode.Empty());
}

// The route record lies wholly outside the county and stays one record of 2 pieces, while "IOI"
// breaks the second into three records of 1 piece. The counts become 2, 1, 1, 1, and the end
// marker moves from index 2 to 4.
TEST(PeriodicalsLabelRun, FullRunLabelsAndSplitsByCounty) {
    LabelTable t;
    t.Flags().Machinable = true;
    TVxPostalSortTableRec& route = t.Record("12345", "C001", 3, 3, 0, 2);
    TVxPostalSortTableRec& both = t.Record("12345", "", 6, 11, 2, 1);
    t.Finish();
    Counties(t, route, "OO");
    Counties(t, both, "IOI");
    LabelPeriodicals(t.Ctx);
    ASSERT_EQ(t.PieceCounts(), (std::vector<std::int32_t>{2, 1, 1, 1}));
    EXPECT_EQ(t[0].OutCountyRateCode.View(), "CR");
    EXPECT_EQ(t[0].EndorsementLine.View(), "CAR-RT LOT**C 001");
    EXPECT_EQ(t[0].LabelMarks.View(), "BO");
    EXPECT_EQ(t[0].ContainerRateLevel.View(), "CRD");
    EXPECT_EQ(t[0].BundlePriceCode.View(), "5DCR");
    EXPECT_EQ(t[1].EndorsementLine.View(), "5-DIGIT 12345");
    for (std::size_t i = 1; i <= 3; ++i) EXPECT_EQ(t[i].LabelZoneText.View(), "MIX") << i;
    EXPECT_EQ((std::vector<std::int32_t>{t[1].Pieces, t[2].OutCountyPieces, t[3].Pieces}), (std::vector<std::int32_t>{1, 1, 1}));
    // A sum of 0 covers three checks at once: no part of the split record still holds pieces from
    // the other side of the county line.
    EXPECT_EQ(t[2].Pieces + t[1].OutCountyPieces + t[3].OutCountyPieces, 0);
}

// A new record starts wherever the county changes along the address order, and addresses are not
// regrouped: "IOIO" gives four records of 1 piece, not two of 2.
TEST(PeriodicalsLabelRun, CountySplitFollowsRunsOfAddresses) {
    struct Case {
        const char* kinds;
        std::vector<std::int32_t> counts;
    } cases[] = {{"IOIO", {1, 1, 1, 1}}, {"IIO", {2, 1}}, {"OOII", {2, 2}}, {"III", {3}}};
    for (const Case& c : cases) {
        LabelTable t;
        // The pieces are first created as outside ones, one address per letter. Counties then
        // replaces those counts.
        TVxPostalSortTableRec& r = t.Record("12345", "", 6, 11, 0, static_cast<int>(std::string(c.kinds).size()));
        Counties(t, r, c.kinds);
        t.Finish();
        SplitInCountyRecords(t.Ctx);
        EXPECT_EQ(t.PieceCounts(), c.counts) << c.kinds;
        // The bound stops one short of the end marker, which is no part of the split.
        for (std::size_t i = 0; i + 1 < t.Records().size(); ++i)
            EXPECT_TRUE(t[i].Pieces == 0 || t[i].OutCountyPieces == 0) << c.kinds << " " << i;
    }
}

// With both split rules off and the table marked as reloaded, the run recomputes the rate code and
// the label marks but leaves the stored label fields alone. The marker values set below tell kept
// fields from rewritten ones.
TEST(PeriodicalsLabelRun, RestoreRunKeepsThePrintedFields) {
    LabelTable t;
    t.Rules().SequenceSplitFromSort = false;
    t.Rules().CountySplitFromSort = false;
    t.Rules().ReloadedFromStats = true;
    t.Flags().MakePalletPlacards = true;
    t.Flags().MailerId = "123456";
    TVxPostalSortTableRec& r = t.Record("12345", "C001", 3, 3, 1, 1);
    r.ContainerType = 5;
    r.PalletNumber = 1;
    r.PalletLevel = 11;
    r.RateCode = r.OutCountyRateCode = "XX";
    r.LabelMarks = "ZZ";
    for (auto* field : {&r.LabelDestination, &r.DmmNotes}) *field = "as printed";
    r.LabelText = r.LabelZip = r.LabelZip5 = r.ZoneText = r.InCountyZoneText = r.LabelZoneText = "kept";
    r.EndorsementLine = r.LabelContent = "as printed";
    r.ContainerRateLevel = r.RateLevel = r.BundlePriceCode = r.ContainerPriceCode = "KEEP";
    r.EntryCode = 3;
    t.Finish();
    LabelPeriodicals(t.Ctx);
    // The record holds 1 piece in county and 1 outside, so a county split would have made three
    // records here with the end marker.
    ASSERT_EQ(t.Records().size(), 2u);
    EXPECT_EQ(r.RateCode.View(), "CR");
    EXPECT_EQ(r.LabelMarks.View(), "BT");
    for (auto* field : {&r.LabelDestination, &r.DmmNotes}) EXPECT_EQ(field->View(), "as printed");
    for (std::string_view field : {r.LabelText.View(), r.LabelZip.View(), r.LabelZip5.View(), r.ZoneText.View(),
                                   r.InCountyZoneText.View(), r.LabelZoneText.View()})
        EXPECT_EQ(field, "kept");
    EXPECT_EQ(r.EndorsementLine.View(), "as printed");
    EXPECT_EQ(r.LabelContent.View(), "as printed");
    for (auto* field : {&r.ContainerRateLevel, &r.BundlePriceCode, &r.ContainerPriceCode}) EXPECT_EQ(field->View(), "KEEP");
    EXPECT_EQ(r.RateLevel.View(), "KEEP");
    EXPECT_EQ(r.EntryCode, 3);
    // Placards and a mailer ID are switched on and the record has a pallet, yet a restore run
    // fills in neither field.
    EXPECT_TRUE(r.PalletRateLevel.Empty());
    EXPECT_TRUE(r.PalletBarcode.Empty());
}

// The limit for flats includes 1.25 itself, and 1.2501 is already over it. The letter of 1.5 stays
// machinable because the limit is not applied to that shape.
TEST(PeriodicalsLabelRun, HeavyFlatsLoseMachinable) {
    struct Case {
        char shape;
        double weight;
        bool machinable;
    } cases[] = {{'F', 1.25, true}, {'F', 1.2501, false}, {'L', 1.5, true}};
    for (const Case& c : cases) {
        LabelTable t(c.shape);
        t.Flags().PieceWeight = c.weight;
        t.Record("12345", "", 6, 11).SecondMachinable = true;
        t.Finish();
        TVxPeriodicalsRun run(t.Ctx);
        PreparePeriodicalsRecords(run);
        EXPECT_EQ(t[0].Machinable, c.machinable) << c.shape << " " << c.weight;
    }
}

// At package level 3 the container is mixed when the POSTNET switch and the record's automation
// flag differ, and not when both are set. The last case has differing flags too, but package level
// 6 keeps it unmixed.
TEST(PeriodicalsLabelRun, MixedContainersUnderPostnetOnRouteLetters) {
    struct Case {
        bool postnet, automation;
        int package;
        bool mixed;
    } cases[] = {{true, false, 3, true}, {false, true, 3, true}, {true, true, 3, false}, {false, true, 6, false}};
    for (const Case& c : cases) {
        LabelTable t;
        t.Flags().PostnetOnEcrLetters = c.postnet;
        t.Record("12345", "C001", c.package, 11).SecondAutomationFlag = c.automation;
        t.Finish();
        TVxPeriodicalsRun run(t.Ctx);
        PreparePeriodicalsRecords(run);
        EXPECT_EQ(t[0].MixedFlag, c.mixed) << c.postnet << c.automation << c.package;
        EXPECT_EQ(t[0].SecondMixedFlag, c.mixed);
        EXPECT_EQ(run.MixedContainers, c.mixed);
    }
}

// The preparation must clear the flag and the number together, or later steps could still meet
// firm number 7 on a record that is no firm.
TEST(PeriodicalsLabelRun, FirmRecordsWithoutCopiesAreNoFirms) {
    LabelTable t;
    TVxPostalSortTableRec& r = t.Record("12345", "", 6, 11);
    r.FirmFlag = true;
    r.FirmNumber = 7;
    t.Finish();
    TVxPeriodicalsRun run(t.Ctx);
    PreparePeriodicalsRecords(run);
    EXPECT_FALSE(r.FirmFlag);
    EXPECT_EQ(r.FirmNumber, 0);
}

}  // namespace
