// First-Class Mail letter labels: residual pieces, mixed containers, rate
// codes, endorsement lines, DMM notes, container label texts and codes,
// and the pallet barcodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "presort/bundles/VxDestinations.h"
#include "presort/bundles/VxListSections.h"
#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxLabelHelpers.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostalTables.h"
#include "presort/labels/VxFirstClassLabels.h"

namespace {

using Rec = TVxPostalSortTableRec;

// A small table of First-Class letters with the rules and flags that the label run reads. Tests
// change flags and add records first, then call Label once, which closes the table and runs the
// labels; afterwards t[k] is the k-th record added.
struct LetterLabelTable : BundleTestTable {
    LetterLabelTable() : BundleTestTable('F', 'L') {
        Rules().MailClass = 0;
        Rules().SequenceSplitFromSort = true;
        Flags().Machinable = true;
        Flags().MailerId = "123456";
        Ctx.PSCommon->ReportFamily = 2;
    }
    TVxPostalSectionRecord& Kinds() { return Ctx.SectionList->Ensure(1); }
    // A record of one container and pallet of its own.
    Rec& Letters(int pieces, bool automation, std::uint8_t containerLevel = 11, double weight = 0.25) {
        Rec& r = Add(SharedTables::Zip(3), "", pieces);
        r.SecondAutomationFlag = automation;
        r.SecondMachinable = true;
        r.ContainerLevel = containerLevel;
        // Numbering container, pallet and package by the record number keeps records apart unless
        // a test joins them on purpose.
        r.ContainerNumber = r.PalletNumber = r.RecordNumber;
        r.PackageNumber = r.RecordNumber;
        r.PieceWeight = weight;
        // Both ZIPs are filled so that a test can see whether the run clears them for residual
        // pieces.
        r.PalletZip = r.Zip;
        r.LabelZip = r.Zip;
        return r;
    }
    void Label() {
        End();
        // Comes after End() so that it reaches whichever record is last once the table is closed.
        Records().back()->SecondMachinable = true;
        LabelFirstClassLetters(Ctx);
    }
};

// The first two fields describe the non-automation record; the rest is what the run should leave
// on it.
struct ResidualCase {
    int NonAutomation;
    double SecondWeight;
    bool FlagA, FlagB;
    const char* RateCode;
    const char* Marks;
};

// Beside 600 automation pieces, 120 others are residual and 500 are not. The weight picks the
// kind: 0.25, the same as the automation pieces, gives "SnP" with flag B, and 0.5 gives "Res" with
// flag A.
TEST(FirstClassLetterLabels, FewNonAutomationPiecesBesideAutomationOnesAreResidual) {
    const ResidualCase cases[] = {
        {120, 0.25, false, true, "SnP", "XX"},
        {120, 0.5, true, false, "Res", "RS"},
        {500, 0.25, false, false, "Pre", "AC"},
    };
    for (const ResidualCase& c : cases) {
        LetterLabelTable t;
        t.Letters(600, true);
        // A row counts as residual when it expects either flag, and the emptied fields below are
        // checked against that.
        const bool residual = c.FlagA || c.FlagB;
        // Off a pallet, so its marks are not those of a pallet ("BR").
        if (!residual) t.Letters(c.NonAutomation, false, 11, c.SecondWeight).PalletNumber = 0;
        else t.Letters(c.NonAutomation, false, 11, c.SecondWeight);
        t.Label();
        SCOPED_TRACE(c.RateCode);
        const Rec& r = t[1];
        EXPECT_EQ(r.LabelFlagA, c.FlagA);
        EXPECT_EQ(r.LabelFlagB, c.FlagB);
        EXPECT_EQ(r.RateCode.Str(), c.RateCode);
        EXPECT_EQ(r.LabelMarks.Str(), c.Marks);
        // For residual rows the run itself must take the record off its pallet; in the third row
        // the test did so already.
        EXPECT_EQ(r.PalletNumber, 0);
        // Residual pieces lose their container text and both ZIPs, while the 500 ordinary pieces
        // must keep all three.
        EXPECT_EQ(r.LabelText.Str().empty(), residual);
        EXPECT_EQ(r.LabelZip.Str().empty(), residual);
        EXPECT_EQ(r.PalletZip.Str().empty(), residual);
        EXPECT_EQ(t[0].RateCode.Str(), "5B");  // the automation pieces keep their rate
    }
}

TEST(FirstClassLetterLabels, AContainerOfBothKindsIsMixed) {
    LetterLabelTable t;
    t.Letters(10, true);
    // Joins the container of the first record, whose number is 1; the third record stays alone in
    // its own and must not be marked.
    t.Letters(10, false).ContainerNumber = 1;
    t.Letters(10, false);
    t.Label();
    EXPECT_TRUE(t[0].MixedFlag);
    EXPECT_TRUE(t[1].MixedFlag);
    EXPECT_FALSE(t[2].MixedFlag);
}

TEST(FirstClassLetterLabels, ARoutePackageCountsOnTheSideTheOptionNames) {
    for (const bool postnet : {false, true}) {
        LetterLabelTable t;
        t.Flags().PostnetOnEcrLetters = postnet;
        // One route record without automation is alone in its container, so the option alone
        // decides whether MixedFlag is set.
        t.Letters(10, false).PackageLevel = 3;
        t.Label();
        EXPECT_EQ(t[0].MixedFlag, postnet) << postnet;
    }
}

TEST(FirstClassLetterLabels, EndorsementLinesAndDmmNotes) {
    LetterLabelTable t;
    t.Flags().UseDmm950 = true;
    t.Kinds().AutoSection = t.Kinds().MachinableSection = true;
    Rec& r = t.Letters(10, true, 11);
    r.PackageLevel = 1;
    r.CarrierRoute = "C012";
    t.Letters(10, true, 11).PackageLevel = 6;
    t.Label();
    // The route is printed with a blank after its letter, C012 as "C 012".
    EXPECT_EQ(t[0].EndorsementLine.Str(), "ECRWSS**C 012");
    // Two notes, "705.9.1" and "705.11.1", run together without a blank; the flats test expects a
    // blank after each.
    EXPECT_EQ(t[0].DmmNotes.Str(), "705.9.1705.11.1");
    EXPECT_EQ(t[1].EndorsementLine.Str(), "5-DIGIT " + SharedTables::Zip(3));
    EXPECT_EQ(t[1].RateLevel.Str(), "5DG");
    EXPECT_EQ(t[1].LabelZip5.Str(), SharedTables::Zip(3));
}

TEST(FirstClassLetterLabels, FiveDigitAndForeignContainerLabels) {
    LetterLabelTable t;
    // The fixture turns Machinable on, so the case without it has to clear the flag before
    // labelling.
    t.Flags().Machinable = false;
    t.Letters(10, true, 11);
    t.Letters(10, false, 11);
    t.Letters(10, false, 18);
    t.Label();
    const std::string zip = SharedTables::Zip(3);
    // Five digits and five blanks make the fixed width of ten.
    EXPECT_EQ(t[0].LabelText.Str(), zip + "     ");
    EXPECT_EQ(t[0].ContainerRateLevel.Str(), "5DG");
    EXPECT_EQ(t[0].LabelCode.Str().substr(0, 5), zip);
    // The code is five ZIP digits, a three-character content identifier and a two-digit suffix, so
    // position 8 is where the suffix begins.
    EXPECT_EQ(t[0].LabelCode.Str().substr(8), "01");
    EXPECT_EQ(t[1].LabelCode.Str().substr(8), "07");  // no machinable section
    // The foreign text stands without padding here, whereas flats pad it to ten characters.
    EXPECT_EQ(t[2].LabelText.Str(), "FRGN");
    EXPECT_EQ(t[2].LabelZip.Str(), "FRGN");
}

TEST(FirstClassLetterLabels, ThreeDigitSchemeCodesTakeZerosUnlessTheyHaveFiveCharacters) {
    LetterLabelTable t;
    t.Kinds().MachinableSection = true;
    t.Letters(10, true, 14).ThreeDigitDestinationNumber = 1;  // an SCF record: a three-digit code
    t.Letters(10, true, 14).ThreeDigitDestinationNumber = SharedTables::Get().Tables.AdcRecordBase;  // a ZIP code
    t.Label();
    std::string name, code, tag;
    // Reads the same destination the first record points to, so the expected name, code and tag
    // come from the tables.
    t.Ctx.PostalTables->GetDestinationParts(1, name, code, tag);
    // The zeros are only added to a short code, so the test stops if destination 1 no longer has
    // three characters.
    ASSERT_EQ(code.size(), 3u);
    EXPECT_EQ(t[0].LabelCode.Str().substr(0, 5), code + "00");
    // Three code digits, two zeros, three identifier characters and the two-digit suffix make ten.
    EXPECT_EQ(t[0].LabelCode.Str().size(), 10u);
    EXPECT_EQ(t[0].LabelDestination.Str(), name);
    EXPECT_NE(t[0].LabelContent.Str().find(" " + tag.substr(0, 3)), std::string::npos);
    EXPECT_EQ(t[1].LabelCode.Str().size(), 10u);  // five characters, the identifier and the suffix
    EXPECT_EQ(t[1].LabelCode.Str().substr(8), "01");
}

TEST(FirstClassLetterLabels, ThreeDigitSchemeTagSCountsAsOneBlank) {
    LetterLabelTable t;
    // The tables with SCF record 1 tagged "S".
    TVxPostalTableData data = *t.Ctx.PostalTables->Data();
    // Read before the copy is moved into the new tables, after which `data` must not be relied on.
    const std::string tag = data.Destinations[2].Tag;
    data.Destinations[1].Tag = "S";
    // The changed tables must be in place before Label() looks up the scheme destinations.
    t.Ctx.PostalTables = std::make_unique<TVxPostalTables>(std::make_shared<const TVxPostalTableData>(std::move(data)));
    t.Kinds().MachinableSection = true;
    t.Letters(10, true, 14).ThreeDigitDestinationNumber = 1;
    t.Letters(10, true, 14).ThreeDigitDestinationNumber = 2;
    t.Label();
    // The second record has an ordinary tag and serves as the pattern: cutting its tag and the
    // blank before it leaves the content text common to both.
    const std::string tagged = t[1].LabelContent.Str();
    ASSERT_TRUE(tagged.ends_with(" " + tag)) << tagged;
    const std::string content = tagged.substr(0, tagged.size() - tag.size() - 1);
    // One blank is the separator and the second stands in place of the tag "S".
    EXPECT_EQ(t[0].LabelContent.Str(), content + "  ");
}

TEST(FirstClassLetterLabels, PalletContentLinesOfThreeDigitAndHomeScfPallets) {
    LetterLabelTable t;
    t.Flags().MakePalletPlacards = true;
    t.Letters(10, true, 11).PalletLevel = 12;  // no placard level of its own: looked up as mixed ADC
    Rec& home = t.Letters(10, true, 11);
    home.PalletLevel = 13;
    home.HomeScfFlag = true;
    home.ScfNumber = 1;
    t.Label();
    // Builds the expected line through the same lookup, cut to 25 characters, so the checks show
    // which level the run asked for: 17 for pallet level 12, and 12 for the home SCF pallet of
    // level 13.
    auto content = [&](std::int32_t level) {
        std::int32_t id = 0;
        std::string text = " ";
        t.Ctx.PostalTables->GetRateLevel("F", " ", "L", "A", "A", level, id, text, false, true);
        return text.substr(0, 25);
    };
    EXPECT_EQ(t[0].PalletContent.Str(), content(17));
    EXPECT_EQ(t[0].PalletRateLevel.Str(), "3DG");
    EXPECT_EQ(t[1].PalletContent.Str(), content(12));
    EXPECT_EQ(t[1].PalletRateLevel.Str(), "SCF");
    // Guards the checks above: if both levels had one text, they could not tell a wrong lookup
    // from a right one.
    EXPECT_NE(content(17), content(12));
}

TEST(FirstClassLetterLabels, WithoutTheSequenceSplitTheLabelTextsStayAsTheyCame) {
    LetterLabelTable t;
    // The fixture turns this rule on. With it off the run must leave LabelText as it came but
    // still work out the rate code.
    t.Rules().SequenceSplitFromSort = false;
    t.Letters(10, true, 11).LabelText = "OLD";
    t.Label();
    EXPECT_EQ(t[0].LabelText.Str(), "OLD");
    EXPECT_EQ(t[0].RateCode.Str(), "5B");  // the rate code is this run's
}

TEST(FirstClassLetterLabels, PalletBarcodesTakeTheNextPalletSerial) {
    LetterLabelTable t;
    // A nine-digit mailer number replaces the fixture's six digits, and the serial is then
    // expected with nine digits as well.
    t.Flags().MailerId = "123456789";
    t.Flags().MakePalletPlacards = true;
    t.Flags().PalletSerial = 41;
    Rec& r = t.Letters(10, true, 11);
    r.PalletLevel = 11;
    t.Label();
    // "99M", the mailer number and serial 41 + 1 = 42 filled to 000000042 make 21 characters.
    EXPECT_EQ(t[0].PalletBarcode.Str(), "99M123456789000000042");
    // The counter in the flags moves on as well, so a later pallet would continue after 42.
    EXPECT_EQ(t.Flags().PalletSerial, 42);
    EXPECT_EQ(t[0].PalletRateLevel.Str(), "5DG");
}

// The counterpart for flats, which needs more set up: the option lines and a weight record must
// exist before Label() runs. Its records differ by package and container level, the two values
// that decide the flat rate codes.
struct FlatLabelTable : BundleTestTable {
    FlatLabelTable() : BundleTestTable('F', 'F') {
        // The rate-level adjustment reads the mailing date and the weight record.
        Engine.AddOptionLine("[3602 Postage Statement Information]");
        // The date goes to column 81 of a 700-character line, and the line follows its section
        // heading.
        Engine.AddOptionLine(FixedLine(700).Put(81, "10/03/2010").c_str());
        Ctx.OptionsList->PrepareSackOrder();
        auto w = std::make_unique<TVxWeightRecord>();
        w->RecordType = otWeightRecord;
        w->WeightGroup = 1;
        w->MeetsDeflectionStandards = true;  // no adjustment: the run's own rate codes stand
        // The record is moved into the list, so `w` must not be used after this.
        Ctx.OptionsList->FillRecord(otWeightRecord, std::move(w));
        // Taken after FillRecord, so that the count includes the weight record and the index
        // points to the last entry.
        Ctx.OptionsList->WeightFirstIndex = static_cast<std::int32_t>(Ctx.OptionsList->Count()) - 1;
        Rules().MailClass = 0;
        Rules().SequenceSplitFromSort = true;
        Flags().Machinable = Flags().Automation = true;
        Flags().MailerId = "123456";
        Ctx.PSCommon->ReportFamily = 2;
    }
    TVxPostalSectionRecord& Kinds() { return Ctx.SectionList->Ensure(1); }
    Rec& Flats(bool automation, std::uint8_t packageLevel, std::uint8_t containerLevel) {
        Rec& r = Add(SharedTables::Zip(3), "", 10);
        r.SecondAutomationFlag = automation;
        r.SecondMachinable = true;
        r.PackageLevel = packageLevel;
        r.ContainerLevel = containerLevel;
        // Container and package both take the record number, so each record is a group of its own.
        r.ContainerNumber = r.PackageNumber = r.RecordNumber;
        return r;
    }
    void Label() {
        End();
        LabelFirstClassFlats(Ctx);
    }
};

TEST(FirstClassFlatLabels, RateCodesByPackageOrContainerLevel) {
    FlatLabelTable t;
    t.Flats(true, 6, 11).BasicRateFlag = true;
    t.Flats(true, 6, 11);
    t.Flats(true, 10, 11);
    t.Flats(false, 6, 13);
    t.Flats(false, 6, 12);
    t.Label();
    // The first two records differ only in BasicRateFlag, which gives "MB" instead of "5B".
    // Automation at package level 10 has no code, and without automation container level 12 gives
    // "Pre" but 13 gives "BAD".
    const char* expected[] = {"MB", "5B", "BAD", "BAD", "Pre"};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(t[k].RateCode.Str(), expected[k]) << k;
    EXPECT_EQ(t[0].LabelMarks.Str(), "AD");
    EXPECT_EQ(t[3].LabelMarks.Str(), "AE");
}

TEST(FirstClassFlatLabels, SacksBecomeTubsAndAGivenEntryCodeStays) {
    FlatLabelTable t;
    t.Flags().TubsForAllLevels = true;
    t.Flags().EntryLevel = "D";
    // A preset entry code must survive entry level "D"; the third record has none set and gets 10.
    t.Flats(true, 6, 11).EntryCode = 2;
    // Type 1 is set by hand so that the tub option meets a container it must not convert; the
    // records left at the default type become type 4.
    t.Flats(true, 6, 11).ContainerType = 1;
    t.Flats(true, 6, 11);
    t.Label();
    EXPECT_EQ(t[0].ContainerType, 4);
    EXPECT_EQ(t[0].EntryCode, 2);
    EXPECT_EQ(t[1].ContainerType, 1);  // a tray stays a tray
    EXPECT_EQ(t[2].EntryCode, 10);
}

TEST(FirstClassFlatLabels, NotesEndorsementsAndContainerLabels) {
    FlatLabelTable t;
    t.Flags().UseDmm950 = true;
    t.Flags().UseGroupsInTubs = true;
    t.Kinds().AutoSection = t.Kinds().MachinableSection = true;
    Rec& mixed = t.Flats(false, 11, 9);  // no rate rule at container level 9: the code set here stays
    mixed.RateCode = "MBMC";
    t.Flats(false, 12, 18);
    Rec& adc = t.Flats(false, 9, 15);
    adc.AdcNumber = 1;
    t.Label();
    std::string name, zipLine;
    // Asks the helper with the record's entry ZIP, so the expected endorsement follows the tables,
    // and is then cut to the 25 characters of the line.
    GetMixedAdcDestination(t.Ctx, t[0].EntryZip.View(), false, 0, name, zipLine);
    EXPECT_EQ(t[0].EndorsementLine.Str(), ("MIXED NDC " + zipLine).substr(0, 25));
    EXPECT_EQ(t[0].DmmNotes.Str(), "705.9.1 705.11.1 ");
    EXPECT_EQ(t[0].LabelMarks.Str(), "AW");
    EXPECT_EQ(t[1].LabelText.Str(), "FRGN      ");
    // The letter "A" and the destination are padded with ten blanks and cut to ten, so short and
    // long destinations both match the label width.
    const std::string expected = ("A" + GetAdcDestination(t.Ctx, t[2].Zip.View(), 1) + std::string(10, ' ')).substr(0, 10);
    EXPECT_EQ(t[2].LabelText.Str(), expected);
    EXPECT_EQ(t[2].ContainerRateLevel.Str(), "ADC");
}

TEST(FirstClassLabelTexts, MixedAdcPlacardNames) {
    // The leading "ADC" is dropped in either case, but its blank stays, hence the two blanks after
    // "MXD". A leading "MXD" is not dropped and so appears twice.
    EXPECT_EQ(PalletMxdName("ADC X"), "MXD  X");
    EXPECT_EQ(PalletMxdName("adc X"), "MXD  X");
    EXPECT_EQ(PalletMxdName("MXD X"), "MXD MXD X");
    EXPECT_EQ(PalletMxdName("SPRINGFIELD"), "MXD SPRINGFIELD");
}

}  // namespace
