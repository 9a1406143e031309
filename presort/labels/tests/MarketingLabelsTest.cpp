// The label runs of Marketing Mail flats and letters: rate categories,
// entry levels, package and container label texts, pallet placards and
// barcodes, and the rebuild of a stored sort.
#include <gtest/gtest.h>

#include <string>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/core/VxOptionTables.h"
#include "presort/labels/VxMarketingLabelSteps.h"
#include "presort/labels/VxMarketingLabels.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Test table for Marketing Mail, flats by default and letters with shape 'L'. A test sets flags,
// then calls Statement or Facility if it needs them, adds its groups, closes the table with End
// and starts one of the label runs. SequenceSplitFromSort is on, which makes it a full run that
// writes label texts; the rebuild tests turn it off before the run.
struct MarketingLabels : BundleTestTable {
    explicit MarketingLabels(char shape = 'F') : BundleTestTable('S', shape) {
        Rules().MailClass = 2;
        Rules().SequenceSplitFromSort = true;
        Ctx.PSCommon->ReportFamily = 1;
        // The blank leaves the mailing without an entry level of its own, so an entry code found
        // on a group comes from the group or its facility. The entry test puts "D" here to get the
        // mailing's entry.
        Flags().EntryLevel = " ";
    }
    // A group of one piece at the tables' fourth ZIP, alone in its container and package.
    Rec& Group(int containerLevel, int packageLevel, const std::string& route = "") {
        Rec& r = Add(SharedTables::Zip(3), route, 1);
        r.ContainerLevel = static_cast<std::uint8_t>(containerLevel);
        r.PackageLevel = static_cast<std::uint8_t>(packageLevel);
        // Using the record number for both keeps every new group apart from the others. A test
        // that wants two groups in one container has to copy the number afterwards.
        r.ContainerNumber = r.PackageNumber = r.RecordNumber;
        return r;
    }
    // Prepared options with a postage statement mailed on `date` and a weight record of list 1.
    void Statement(const char* date, double listWeight = 0.2, bool meetsDeflection = false) {
        Engine.AddOptionLine("[3602 Postage Statement Information]");
        // The date has to start at position 81 of the 3602 line; the 3541 line in LabelTable has
        // it at 79.
        Engine.AddOptionLine(FixedLine(700).Put(81, date).c_str());
        auto w = std::make_unique<TVxWeightRecord>();
        w->RecordType = otWeightRecord;
        w->ListNumber = Flags().ListNumber;
        w->WeightGroup = 1;
        w->PieceWeight = listWeight;
        w->MeetsDeflectionStandards = meetsDeflection;
        Ctx.OptionsList->FillRecord(otWeightRecord, std::move(w));
        Prepare();
        // This fixture files its weight record by hand instead of calling SetupWeightRecords, so
        // it also points the options list at that record, after the preparation is done.
        TVxPostalSortOptionsList& options = *Ctx.OptionsList;
        for (std::size_t i = 0; i < options.Count(); ++i)
            if (options.At(i).RecordType == otWeightRecord) options.WeightFirstIndex = static_cast<std::int32_t>(i);
    }
    // An additional entry facility of number 1.
    void Facility(int kind, const std::string& zip, const std::string& originZip = "") {
        auto e = std::make_unique<TVxEPOSWeights>();
        // Passing an origin ZIP switches on the default entry office and the drop shipment form
        // together with the ZIP itself. Without it the facility counts by its own ZIP.
        e->UseDefaultPoe = !originZip.empty();
        e->CreateDropShipmentForm = !originZip.empty();
        e->DropShipmentZip = originZip;
        e->RecordType = otApoeRecord;
        e->ListNumber = Flags().ListNumber;
        e->EntryNumber = 1;
        e->MailEntryTypeId = kind;
        e->PoeZip = zip;
        Ctx.OptionsList->FillRecord(otApoeRecord, std::move(e));
        Prepare();
    }
    void Prepare() {
        // Flags set before Statement or Facility must outlast the preparation, so they are copied
        // out first and assigned back afterwards. The cast limits the assignment to the
        // TVxSortFlags part of the object.
        const TVxSortFlags kept = Flags();
        Ctx.OptionsList->PrepareSackOrder();
        static_cast<TVxSortFlags&>(Flags()) = kept;
    }
    std::string Dest(std::int32_t n) { return Ctx.PostalTables->GetDestinationPart2(n); }
    const SyntheticPostalTables& Tables() { return SharedTables::Get().Tables; }
};

// These are the record's own flags. The mailing-wide Automation and Machinable in Flags() are
// separate, and several tests set the two levels differently on purpose.
void SetFlags(Rec& r, bool automation, bool machinable) {
    r.SecondAutomationFlag = automation;
    r.SecondMachinable = machinable;
}

// The table still has its one end record afterwards, with no rate and no endorsement.
// SequenceSplitDone shows that the run goes through to its later routines even when there is
// nothing to label.
TEST(MarketingFlatsLabels, OnlyTheEndRecordChangesNothingAndTheFollowOnRoutinesRun) {
    MarketingLabels t;
    t.End();
    LabelMarketingFlats(t.Ctx);
    ASSERT_EQ(t.Records().size(), 1u);
    EXPECT_EQ(t[0].RateCode.View(), "");
    EXPECT_EQ(t[0].EndorsementLine.View(), "");
    EXPECT_TRUE(t.Flags().SequenceSplitDone);
}

TEST(MarketingFlatsLabels, RateCategoriesAndCodes) {
    struct Case {
        const char* Name;
        bool Automation, Machinable, Pallet;
        int Container, Package, RoutePieces, Entry;
        double Weight;
        const char* Rate;
        const char* Code;
    };
    // The cases sit on both sides of each limit. 298 route pieces give "HD" and 299 give "HD+"; a
    // piece of exactly 0.375 is already heavy, 0.3749 is not. The two weight cases are otherwise
    // equal, so the change from "MBMC" and "AN" to "SCF" and "BU" is due to the weight alone.
    const Case cases[] = {
        {"298 route pieces", true, true, false, 3, 2, 298, 1, 0.2, "HD", "AJ"},
        {"299 route pieces", true, true, false, 3, 2, 299, 1, 0.2, "HD+", "AJ"},
        {"automation 5-digit", true, true, false, 11, 6, 0, 1, 0.2, "5B", "AJ"},
        {"machinable 3-digit", false, true, false, 12, 8, 0, 1, 0.2, "3D", "AK"},
        {"0.375 lb takes the heavy block", false, false, false, 12, 8, 0, 3, 0.375, "SCF", "BU"},
        {"below 0.375 lb the light block", false, false, false, 12, 8, 0, 3, 0.3749, "MBMC", "AN"},
        {"non-machinable pallet: light block's rate, pallet code", false, false, true, 15, 9, 0, 1, 0.2, "BMC", "AO"},
        {"automation without machinable keeps its rate", true, false, false, 11, 6, 0, 1, 0.2, "ZZ", "ZZ"},
    };
    for (const Case& c : cases) {
        MarketingLabels t;
        t.Flags().Machinable = c.Machinable;
        t.Flags().Automation = true;
        t.Flags().PieceWeight = c.Weight;
        // Every case gets a route, also those with a 5-digit or 3-digit package, which shows that
        // the levels decide the rate and not the mere presence of a route.
        Rec& r = t.Group(c.Container, c.Package, "C001");
        SetFlags(r, c.Automation, c.Machinable);
        // Container type 5 marks a pallet. In the pallet case it changes the code while the rate
        // stays that of the light block.
        r.ContainerType = c.Pallet ? 5 : 0;
        r.RoutePieceTotal = c.RoutePieces;
        r.EntryCode = static_cast<std::uint8_t>(c.Entry);
        // A rate or code the run does not set stays visible as "ZZ". The last case depends on it:
        // automation without machinable matches no category, so both fields must come through
        // unchanged.
        r.RateCode = "ZZ";
        r.LabelMarks = "ZZ";
        t.End();
        LabelMarketingFlats(t.Ctx);
        EXPECT_EQ(t[0].RateCode.View(), c.Rate) << c.Name;
        EXPECT_EQ(t[0].LabelMarks.View(), c.Code) << c.Name;
    }
}

TEST(MarketingFlatsLabels, SwitchDatesCountStrictly) {
    // Carrier routes on a 5-digit carrier-route pallet mailed before 07/10/2022 take "CR2".
    for (const char* date : {"07/09/2022", "07/10/2022"}) {
        MarketingLabels t;
        t.Flags().Machinable = t.Flags().Automation = true;
        // Both dates lie after the 2010 switch, so the list is marked as meeting the deflection
        // standards. Otherwise that rule would apply here too and the test would no longer look at
        // the 2022 switch alone.
        t.Statement(date, 0.2, true);
        Rec& pallet = t.Group(6, 3, "C001");
        SetFlags(pallet, true, true);
        pallet.ContainerType = 5;
        t.End();
        LabelMarketingFlats(t.Ctx);
        EXPECT_EQ(t[0].RateCode.View(), std::string(date) == "07/09/2022" ? "CR2" : "CR") << date;
    }
    // Lists that miss the deflection standards lose the barcoded rates after 10/02/2010.
    for (const char* date : {"10/02/2010", "10/03/2010"}) {
        MarketingLabels t;
        t.Flags().Machinable = t.Flags().Automation = true;
        // The deflection argument is left at false, which this half needs. The last day itself,
        // 10/02/2010, still gives the barcoded "5B"; one day later the same tray gets "5D".
        t.Statement(date);
        Rec& tray = t.Group(11, 6);
        SetFlags(tray, true, true);
        t.End();
        LabelMarketingFlats(t.Ctx);
        EXPECT_EQ(t[0].RateCode.View(), std::string(date) == "10/02/2010" ? "5B" : "5D") << date;
    }
}

// Nothing but the end marker follows the last container, so its flags have to be settled when the
// run meets the marker. The mixture shows only at the second record, yet the first one must carry
// the flags as well.
TEST(MarketingFlatsLabels, TheLastContainerAndPackageGetTheirMixedFlags) {
    MarketingLabels t;
    Rec& alone = t.Group(11, 6);
    SetFlags(alone, true, false);
    Rec& a = t.Group(12, 8);
    Rec& b = t.Group(12, 8);
    // This moves b into a's container and package. One number serves for both because Group gives
    // a the same container and package number.
    b.ContainerNumber = b.PackageNumber = a.ContainerNumber;
    SetFlags(a, true, false);
    t.End();
    LabelMarketingFlats(t.Ctx);
    EXPECT_FALSE(t[0].MixedFlag);
    EXPECT_TRUE(t[1].MixedFlag && t[2].MixedFlag);
    EXPECT_TRUE(t[1].SecondMixedFlag && t[2].SecondMixedFlag);
}

TEST(MarketingFlatsLabels, DmmReferencesAndTheirCodes) {
    MarketingLabels t;
    t.Flags().UseDmm920Option = t.Flags().UseDmm950 = true;
    Rec& r = t.Group(12, 8);
    SetFlags(r, true, true);
    t.End();
    LabelMarketingFlats(t.Ctx);
    EXPECT_EQ(t[0].DmmNotes.View(), "705.10.2 - 705.11.3");
    EXPECT_EQ(t[0].LabelMarks.View(), "AX");

    MarketingLabels sections;
    // This second table has both DMM options off and sets two switches on section 1 instead, so
    // its note comes by another path than the one above. The section has to exist before the run.
    TVxPostalSectionRecord& s = sections.Ctx.SectionList->Ensure(1);
    s.AutoSection = s.NonMachinableSection = true;
    sections.Group(12, 8);
    sections.End();
    LabelMarketingFlats(sections.Ctx);
    EXPECT_EQ(sections[0].DmmNotes.View(), "255.6");
}

// The group ends up in a mixed ADC container, with container level 11 changed to 17 and package
// level 6 to 11, but its texts still say 5-digit. The texts must therefore come from the levels as
// they were before the change; building them afterwards would print the wrong level.
TEST(MarketingFlatsLabels, BasicRateGroupsEndAtMixedAdcWithTheTextsOfTheirLevels) {
    MarketingLabels t;
    t.Flags().Machinable = true;
    Rec& r = t.Group(11, 6);
    SetFlags(r, true, true);
    r.BasicRateFlag = true;
    // The entry code starts at 2 so that the reset to 0 can be seen.
    r.EntryCode = 2;
    t.End();
    LabelMarketingFlats(t.Ctx);
    EXPECT_EQ(t[0].PackageLevel, 11);
    EXPECT_EQ(t[0].ContainerLevel, 17);
    EXPECT_EQ(t[0].EntryCode, 0);
    EXPECT_EQ(t[0].RateCode.View(), "MB");
    EXPECT_EQ(t[0].RateLevel.View(), "5DG");
    EXPECT_EQ(t[0].ContainerRateLevel.View(), "5DG");
    EXPECT_EQ(t[0].EndorsementLine.View(), "5-DIGIT " + SharedTables::Zip(3));
}

TEST(MarketingFlatsLabels, CarrierRouteAndFssEndorsements) {
    MarketingLabels t;
    t.Flags().Machinable = t.Flags().Automation = true;
    Rec& sat = t.Group(1, 1, "C001");
    SetFlags(sat, true, true);
    Rec& fss = t.Group(22, 4);
    SetFlags(fss, true, true);
    // The scheme number is an index into the destination table. The SCF base record serves here as
    // an entry known to exist, and Dest gives the text expected in the endorsement.
    fss.FssSchemeNumber = t.Tables().ScfRecordBase;
    t.End();
    LabelMarketingFlats(t.Ctx);
    const std::string zip = SharedTables::Zip(3), scheme = t.Dest(t.Tables().ScfRecordBase);
    // The route "C001" is printed as its letter, a blank and the three digits.
    EXPECT_EQ(t[0].EndorsementLine.View(), "ECRWSS**C 001");
    EXPECT_EQ(t[0].LabelZip5.View(), zip);
    // The code has ten characters: five for the ZIP, three for the content and two at the end,
    // blank here. In the container test, which turns TubsOption on, the SCF code ends in "01"
    // instead.
    EXPECT_EQ(t[0].LabelCode.View(), zip + "587  ");  // the saturation content number
    EXPECT_EQ(t[0].LabelContent.View(), "MKT FLTS ECRWSS C 001");
    EXPECT_EQ(t[0].LabelDestination.View(), t.Ctx.PostalTables->GetText32ByIndex(zip));
    EXPECT_EQ(t[1].RateCode.View(), "5B");
    EXPECT_EQ(t[1].EndorsementLine.View(), "SCH 5-DIGIT " + scheme + "FSSD");
    EXPECT_EQ(t[1].ContainerRateLevel.View(), "FSS ");
}

TEST(MarketingFlatsLabels, ContainerLabelLinesByLevel) {
    MarketingLabels t;
    t.Flags().Machinable = t.Flags().Automation = true;
    t.Flags().TubsOption = true;
    const std::string zip = SharedTables::Zip(3), zip3 = zip.substr(0, 3);
    Rec& scf = t.Group(13, 8);
    // As with the scheme above, this is a destination index, not a ZIP. The label code must be
    // built from the destination's ZIP and not from the ZIP of the group.
    scf.ScfNumber = t.Tables().ScfRecordBase;
    Rec& none = t.Group(0, 0);
    Rec& omx = t.Group(0, 10);
    Rec& three = t.Group(12, 8);
    Rec& foreign = t.Group(18, 12);
    for (Rec* r : {&scf, &none, &omx, &three, &foreign}) SetFlags(*r, true, true);
    t.End();
    LabelMarketingFlats(t.Ctx);
    const std::string scfZip = t.Dest(t.Tables().ScfRecordBase);
    EXPECT_EQ(t[0].ContainerRateLevel.View(), "SCF");
    // A three-digit destination is filled up with "00" to the five places of a ZIP, before the
    // content number follows.
    EXPECT_EQ(std::string(t[0].LabelCode.View()).substr(0, scfZip.size() + 2), scfZip + "00");
    EXPECT_EQ(std::string(t[0].LabelCode.View()).substr(t[0].LabelCode.Length() - 2), "01");
    EXPECT_EQ(t[0].LabelText.View(), vxrt::PadRight(zip3, 10));
    // Indexes 1 and 2 are the groups without a container level, with package levels 0 and 10. They
    // get the "BAD" endorsement rather than an empty one, while the ZIP is still filled in.
    for (int i : {1, 2}) {
        EXPECT_EQ(t[i].EndorsementLine.View(), "BAD BAD BAD BAD");
        EXPECT_EQ(t[i].LabelZip5.View(), zip);
    }
    EXPECT_EQ(t[3].EndorsementLine.View(), "3-DIGIT " + zip3);
    EXPECT_EQ(t[3].LabelZip.View(), zip3);
    EXPECT_EQ(std::string(t[3].LabelCode.View()).substr(0, 5), zip3 + "00");
    // Foreign containers have no domestic destination to look up, so the level, the ZIP and the
    // destination take fixed texts.
    EXPECT_EQ(t[4].ContainerRateLevel.View(), "FRGN");
    EXPECT_EQ(t[4].LabelZip.View(), "FRGN");
    EXPECT_EQ(t[4].LabelDestination.View(), "N/A");
}

TEST(MarketingFlatsLabels, AdcBarcodeBaseByTheLengthOfTheDestinationZip) {
    MarketingLabels probe;
    std::int32_t five = 0, three = 0;
    // The search takes the first destination with a five-character ZIP and the first with a
    // three-character one. It starts at 1 because 0 stands for "not found yet", and it ends early
    // once both are known.
    for (std::int32_t n = 1; n < probe.Tables().DestinationCount && (!five || !three); ++n) {
        const std::size_t size = probe.Dest(n).size();
        if (size == 5 && !five) five = n;
        if (size == 3 && !three) three = n;
    }
    ASSERT_TRUE(five && three);
    for (std::int32_t n : {five, three}) {
        MarketingLabels t;
        t.Flags().Machinable = t.Flags().Automation = true;
        Rec& r = t.Group(15, 9);
        SetFlags(r, true, true);
        r.AdcNumber = n;
        r.GroupFlag = true;
        // This group gets no flags of its own, unlike the first one, and is read after the second
        // run.
        Rec& ndc = t.Group(15, 9);
        ndc.AdcNumber = n;
        ndc.GroupFlag = true;
        t.End();
        LabelMarketingFlats(t.Ctx);
        const std::string zip = t.Dest(n);
        const std::string base(t[0].LabelCode.View());
        // A five-digit destination is used as it is; a three-digit one such as 123 becomes 12300.
        EXPECT_EQ(base.substr(0, zip.size() + (zip.size() == 3 ? 2 : 0)), zip.size() == 3 ? zip + "00" : zip);
        EXPECT_EQ(t[0].EndorsementLine.View(), "ADC " + zip);
        // The same table is labelled a second time with the mailing no longer machinable. The run
        // must therefore cope with records that already have labels, and the unflagged group now
        // reads "NDC" with the same destination ZIP.
        t.Flags().Machinable = false;
        LabelMarketingFlats(t.Ctx);
        EXPECT_EQ(t[1].EndorsementLine.View(), "NDC " + zip);
    }
}

// The serial fills what the mailer ID leaves of 21 characters: "99M" and a six-digit ID leave
// twelve digits, a nine-digit ID leaves nine.
TEST(MarketingFlatsLabels, PalletBarcodesTakeConsecutiveSerialsOfTheMailerIdsLength) {
    struct Case {
        const char* MailerId;
        const char* First;
        const char* Second;
    };
    for (const Case& c : {Case{"123456", "99M123456000000000042", "99M123456000000000043"},
                          Case{"123456789", "99M123456789000000042", "99M123456789000000043"}}) {
        MarketingLabels t;
        t.Flags().MakePalletPlacards = true;
        t.Flags().MailerId = c.MailerId;
        // This is the last serial already used, so the first pallet takes 42 and the second 43.
        t.Flags().PalletSerial = 41;
        // The first two groups share pallet 1 and must get the same barcode. A new serial is taken
        // per pallet, not per record.
        for (int pallet : {1, 1, 2}) {
            Rec& r = t.Group(11, 6);
            r.PalletNumber = pallet;
            r.PalletLevel = 11;
        }
        t.End();
        LabelMarketingFlats(t.Ctx);
        EXPECT_EQ(t[0].PalletBarcode.View(), c.First);
        EXPECT_EQ(t[1].PalletBarcode.View(), c.First);
        EXPECT_EQ(t[2].PalletBarcode.View(), c.Second);
        EXPECT_EQ(t[2].PalletZip.View(), SharedTables::Zip(3));
        EXPECT_EQ(t[2].PalletRateLevel.View(), "5DG");
    }
}

TEST(MarketingFlatsLabels, PalletPlacardsTakeTheMarketingMailSpecialDestinations) {
    MarketingLabels t;
    t.Flags().MakePalletPlacards = true;
    const std::string zip = SharedTables::Zip(3);
    // Three special destinations cover the same ZIP and differ in their kind. The pallet level has
    // to pick the right one: 13 takes the SCF entry, 15 the ADC entry and 16 the OMX entry.
    t.Ctx.PostalTables->AddOverride("S", "99901", zip, "SPECIAL", "SCF", "S");
    t.Ctx.PostalTables->AddOverride("S", "99902", zip, "SPECIAL", "ADC", "A");
    t.Ctx.PostalTables->AddOverride("S", "99903", zip, "SPECIAL", "OMX", "O");
    int pallet = 0;
    for (int level : {13, 15, 16}) {
        Rec& r = t.Group(11, 6);
        r.PalletNumber = ++pallet;
        r.PalletLevel = static_cast<std::uint8_t>(level);
    }
    t.End();
    LabelMarketingFlats(t.Ctx);
    EXPECT_EQ(t[0].PalletZip.View(), "99901");
    // The placard text joins the destination's name and its kind with a blank.
    EXPECT_EQ(t[0].PalletDestination.View(), "SPECIAL SCF");
    EXPECT_EQ(t[0].PalletRateLevel.View(), "SCF");
    EXPECT_EQ(t[1].PalletZip.View(), "99902");
    EXPECT_EQ(t[2].PalletZip.View(), "99903");
    EXPECT_EQ(t[2].PalletRateLevel.View(), "OMX");
}

// The stored values are markers no run would produce, so a kept field and a recomputed one cannot
// be confused. The rate changes from "ZZ" to "5B" while the four label fields stay.
TEST(MarketingFlatsLabels, ARebuiltSortKeepsItsTextsAndRecomputesItsRates) {
    MarketingLabels t;
    t.Flags().Machinable = t.Flags().Automation = true;
    t.Flags().MakePalletPlacards = true;
    t.Flags().MailerId = "123456";
    Rec& r = t.Group(11, 6);
    SetFlags(r, true, true);
    r.PalletNumber = 1;
    r.PalletLevel = 11;
    r.EndorsementLine = "STORED";
    r.LabelText = "STORED";
    r.DmmNotes = "STORED";
    r.RateLevel = "STOR";
    r.RateCode = "ZZ";
    t.End();
    t.Rules().SequenceSplitFromSort = false;
    LabelMarketingFlats(t.Ctx);
    EXPECT_EQ(t[0].EndorsementLine.View(), "STORED");
    EXPECT_EQ(t[0].LabelText.View(), "STORED");
    EXPECT_EQ(t[0].DmmNotes.View(), "STORED");
    EXPECT_EQ(t[0].RateLevel.View(), "STOR");
    EXPECT_EQ(t[0].RateCode.View(), "5B");
    // Placards and a mailer ID are on, but a rebuild must not draw a new serial for a pallet, so
    // the barcode stays as stored, here empty.
    EXPECT_EQ(t[0].PalletBarcode.View(), "");
}

TEST(MarketingLabelSteps, EntryLevelsOfFacilitiesAndTheMailing) {
    // Kind 2 gives SCF entry to a home-SCF group within the SCF levels; kind 3 does not.
    for (int kind : {2, 3}) {
        MarketingLabels t('L');
        t.Facility(kind, SharedTables::Zip(0));
        ASSERT_NE(t.Ctx.OptionsList->FindApoeRecord(1), nullptr);
        Rec& r = t.Group(12, 6);
        // This number links the group to the facility, which Facility files under entry number 1.
        r.EntryRecordNumber = 1;
        r.HomeScfFlag = true;
        Rec& kept = t.Group(12, 6);
        // A group that already has an entry code keeps it together with its ZIP, whatever the kind
        // of facility. The ZIP "XXXXX" would show any overwriting.
        kept.EntryCode = 3;
        kept.EntryZip = "XXXXX";
        t.End();
        LabelMarketingLetters(t.Ctx);
        EXPECT_EQ(t[0].EntryCode, kind == 2 ? 2 : 0) << kind;
        EXPECT_EQ(t[1].EntryCode, 3);
        EXPECT_EQ(t[1].EntryZip.View(), "XXXXX");
    }
    // A facility number that names no facility leaves the mailing's entry.
    MarketingLabels t('L');
    t.Flags().EntryLevel = "D";
    // Add is called directly because Group always uses the fourth ZIP, and this group has to lie
    // at the first one, which is also the entry ZIP expected below.
    Rec& r = t.Add(SharedTables::Zip(0), "C001", 1);
    r.ContainerLevel = 3;
    r.PackageLevel = 3;
    // No facility is filed in this table, so 7 finds nothing and the level "D" of the mailing
    // decides, giving entry code 1.
    r.EntryRecordNumber = 7;
    t.End();
    LabelMarketingLetters(t.Ctx);
    EXPECT_EQ(t[0].EntryCode, 1);
    EXPECT_EQ(t[0].EntryZip.View(), SharedTables::Zip(0));
}

TEST(MarketingLabelSteps, AnOriginOfficeOfAnNdcFacilityGivesNdcEntryWithinItsNdc) {
    // The origin asks for a shared NDC, as the facility's own entry does; a ZIP that is no number shares none.
    for (const std::string& origin : {SharedTables::Zip(3), std::string("ABCDE")}) {
        MarketingLabels t;
        // The origin in the first round is the ZIP of the group itself, so the two surely share an
        // NDC and the code is 3. The facility's own ZIP is a different one, and the entry ZIP must
        // come from the origin in both rounds, even when "ABCDE" earns no entry level.
        t.Facility(4, SharedTables::Zip(0), origin);
        Rec& r = t.Group(12, 8);
        r.EntryRecordNumber = 1;
        t.End();
        LabelMarketingFlats(t.Ctx);
        EXPECT_EQ(t[0].EntryCode, origin == "ABCDE" ? 0 : 3) << origin;
        EXPECT_EQ(t[0].EntryZip.View(), origin);
    }
}

TEST(MarketingLettersLabels, RateCategoriesAndCodes) {
    struct Case {
        const char* Name;
        bool Automation, Machinable, Basic;
        int Container, Package, RoutePieces;
        double ListWeight;
        const char* Rate;
        const char* Code;
    };
    // The list weight moves results at two points. A route tray changes its code from "AY" to "AL"
    // between 0.2 and 0.21, and at 0.25 a barcoded 5-digit tray falls from "5B" to the
    // non-machinable "5D". "BAD" and "BAd" are two separate fallbacks that differ in case alone,
    // so comparisons must stay case-sensitive.
    const Case cases[] = {
        {"barcoded 5-digit tray", true, true, false, 11, 6, 0, 0.2, "5B", "AG"},
        {"barcoded basic 5-digit tray", true, true, true, 11, 6, 0, 0.2, "MB", "AG"},
        {"route tray, light list", true, true, false, 3, 3, 0, 0.2, "CR", "AY"},
        {"route tray, heavy list", true, true, false, 3, 3, 0, 0.21, "CR", "AL"},
        {"298 route pieces", true, true, false, 2, 2, 298, 0.2, "HD", "AY"},
        {"299 route pieces", true, true, false, 2, 2, 299, 0.2, "HD+", "AY"},
        {"non-machinable SCF tray", false, false, false, 13, 8, 0, 0.2, "BAD", "AH"},
        {"unlevelled container", false, false, false, 19, 8, 0, 0.2, "BAd", "AH"},
        {"saturation in a merged 5-digit tray", true, true, false, 7, 1, 0, 0.2, "WS", "AY"},
        {"0.25 lb list: non-machinable 5-digit", true, true, false, 11, 6, 0, 0.25, "5D", "AH"},
        {"0.25 lb list: 5-digit route tray", true, true, false, 6, 6, 0, 0.25, "5D", "AL"},
    };
    for (const Case& c : cases) {
        MarketingLabels t('L');
        t.Flags().PieceWeight = c.ListWeight;
        // The date is after the 2010 switch and the list does not meet the deflection standards,
        // yet letters keep "5B": that rule belongs to flats. The same weight goes into the flags
        // and the weight record, so both sources agree.
        t.Statement("06/01/2026", c.ListWeight);
        Rec& r = t.Group(c.Container, c.Package, "C001");
        SetFlags(r, c.Automation, c.Machinable);
        r.BasicRateFlag = c.Basic;
        r.RoutePieceTotal = c.RoutePieces;
        t.End();
        LabelMarketingLetters(t.Ctx);
        EXPECT_EQ(t[0].RateCode.View(), c.Rate) << c.Name;
        EXPECT_EQ(t[0].LabelMarks.View(), c.Code) << c.Name;
    }
}

TEST(MarketingLettersLabels, PackageAndTrayLabels) {
    MarketingLabels t('L');
    t.Flags().PieceWeight = 0.2;
    t.Flags().Automation = true;
    const std::string zip = SharedTables::Zip(3), zip3 = zip.substr(0, 3);
    Rec& sat = t.Group(6, 1, "C012");
    Rec& three = t.Group(12, 8);
    SetFlags(three, true, true);
    Rec& foreign = t.Group(18, 12);
    (void)sat, (void)foreign;
    t.End();
    LabelMarketingLetters(t.Ctx);
    EXPECT_EQ(t[0].EndorsementLine.View(), "ECRWSS**C 012");
    EXPECT_EQ(t[0].LabelZip5.View(), zip);
    EXPECT_EQ(t[0].ContainerRateLevel.View(), "CR5");
    const std::string satCode(t[0].LabelCode.View());
    EXPECT_EQ(satCode.substr(0, 5), zip);
    // The last two of the ten characters differ by level: "07" for this saturation tray, "01" for
    // the 3-digit tray below. The three content digits before them are not checked here.
    EXPECT_EQ(satCode.substr(8), "07");
    EXPECT_EQ(t[1].EndorsementLine.View(), "3-DIGIT " + zip3);
    EXPECT_EQ(t[1].LabelZip.View(), zip3);
    const std::string threeCode(t[1].LabelCode.View());
    EXPECT_EQ(threeCode.substr(0, 5), zip3 + "00");
    EXPECT_EQ(threeCode.substr(8), "01");
    EXPECT_EQ(t[2].ContainerRateLevel.View(), "FRGN");
    EXPECT_EQ(t[2].LabelZip.View(), "FRGN");
    EXPECT_EQ(t[2].LabelText.View(), "FRGN");
    EXPECT_EQ(t[2].LabelDestination.View(), "N/A");
}

// The letter run follows the same rule as the flats run: with the sequence split off, stored texts
// stay and the rate is worked out again from the record's levels and flags.
TEST(MarketingLettersLabels, ARebuiltSortKeepsItsTexts) {
    MarketingLabels t('L');
    t.Flags().PieceWeight = 0.2;
    Rec& r = t.Group(11, 6);
    SetFlags(r, true, true);
    r.EndorsementLine = "STORED";
    r.LabelTextCopy = "STORED";
    r.RateCode = "ZZ";
    t.End();
    t.Rules().SequenceSplitFromSort = false;
    LabelMarketingLetters(t.Ctx);
    EXPECT_EQ(t[0].EndorsementLine.View(), "STORED");
    EXPECT_EQ(t[0].LabelTextCopy.View(), "STORED");
    EXPECT_EQ(t[0].RateCode.View(), "5B");
}

}  // namespace
