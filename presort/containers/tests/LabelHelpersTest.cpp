// The label runs' helpers: walk-sequence splits, barcoded pieces,
// Intelligent Mail piece data, tray and pallet barcodes, label groups, and
// the texts of label codes.
#include <gtest/gtest.h>

#include <string>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/containers/VxLabelHelpers.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Checks the helpers that get a sorted table ready for labels, from splitting records and marking
// barcoded pieces to building barcode texts and numbering label groups. The constructor switches
// on the rules of a running sort, and Labelled supplies the container, label ZIP and label code
// that the barcode texts are made from. Serial counters live in the flags shared by the whole
// table, so tests set one before the call and compare it afterwards to see how many serials were
// drawn. Piece results land in the address list, which Address reaches through the record; tray
// and pallet texts land in the record itself.
struct LabelTable : BundleTestTable {
    LabelTable() {
        Rules().MailClass = 1;
        Rules().SequenceSplitFromSort = Rules().BarcodesFromSort = Rules().LabelGroupsFromSort = true;
        Flags().Automation = true;
    }
    // A labelled container of one record of `pieces` pieces at a 5-digit package.
    Rec& Labelled(int pieces, std::int32_t container = 1) {
        Rec& r = Add(SharedTables::Zip(3), "", pieces);
        r.PackageLevel = 6;
        r.PackageNumber = r.RecordNumber;
        // ContainerNumber and ContainerLabelNumber are set alike, so the record counts as a
        // container with a label.
        r.ContainerNumber = r.ContainerLabelNumber = container;
        r.ContainerLevel = 11;
        r.LabelZip = SharedTables::Zip(3);
        // The last three digits, 381, are the content identifier that comes back in the tray
        // barcode after the ZIP.
        r.LabelCode = "12345381";
        return r;
    }
    // k counts from the record's first address and is not checked, so it must stay below the
    // record's piece count.
    TVxAddress& Address(const Rec& r, int k) { return Ctx.AddressList->Items[r.FirstAddressIndex + k]; }
};

TEST(LabelHelpers, AddedWalkSequencesTravelInARecordOfTheirOwn) {
    LabelTable t;
    Rec& r = t.Labelled(21);
    // The sequences run from 14990 to 15010: ten pieces below 15000 and eleven from 15000 on,
    // which is where the record is cut.
    for (int k = 0; k < 21; ++k) t.Address(r, k).WalkSequence = 14990 + k;
    t.Labelled(2, 2);  // all below 15000: stays whole
    t.End();
    SplitAtSequenceBoundary(t.Ctx);
    EXPECT_EQ(t.PieceCounts(), (std::vector<std::int32_t>{10, 11, 2}));
    EXPECT_FALSE(t[0].SequenceBoundaryFlag);
    EXPECT_TRUE(t[1].SequenceBoundaryFlag);
    // A cut at the boundary is marked by SequenceBoundaryFlag alone and does not count as an
    // ordinary split.
    EXPECT_FALSE(t[1].SplitFlag);
    EXPECT_FALSE(t[2].SequenceBoundaryFlag);
    EXPECT_TRUE(t.Flags().SequenceSplitDone);
}

TEST(LabelHelpers, PieceSerialsAndTrayBarcodesFollowTheMailerIdsLength) {
    struct Case {
        const char* MailerId;
        std::size_t SerialDigits;
        char Last;
    };
    // Mailer ID and serial fill 15 digits together, so a 6-digit ID leaves 9 for the serial and a
    // 9-digit ID leaves 6.
    for (const Case& c : {Case{"123456", 9, '1'}, Case{"123456789", 6, '8'}}) {
        LabelTable t;
        t.Flags().MailerId = c.MailerId;
        t.Flags().PieceSerial = 41;
        t.Flags().TraySerial = 7;
        Rec& r = t.Labelled(2);
        t.End();
        BuildIntelligentMailCodes(t.Ctx);
        // The counter holds the last serial used and goes up before each use: from 41 the two
        // pieces get 42 and 43, and the one tray takes 8.
        EXPECT_EQ(t.Flags().PieceSerial, 43);
        EXPECT_EQ(t.Flags().TraySerial, 8);
        const std::string tray(r.TrayBarcode.View());
        ASSERT_EQ(tray.size(), 24u) << tray;
        EXPECT_EQ(tray.substr(0, 9), SharedTables::Zip(3) + "3817");  // ZIP, content identifier, "7"
        // The closing digit goes with the length of the Mailer ID, 1 for six digits and 8 for
        // nine.
        EXPECT_EQ(tray.back(), c.Last);
        // Barcode id, service type, Mailer ID, serial, then the routing ZIP.
        const std::string serial = std::string(c.SerialDigits - 2, '0') + "43";
        EXPECT_EQ(std::string(t.Address(r, 1).ImbData.View()),
                  std::string("20") + "704" + c.MailerId + serial + SharedTables::Zip(3));
    }
}

TEST(LabelHelpers, OccupantNames) {
    // Case and outer blanks do not matter, and a whole name has to match, so OCCUPANTS fails. The
    // phrase OR CURRENT RESIDENT counts only at the end of a name, not when more text follows it.
    const std::pair<const char*, bool> names[] = {
        {"OCCUPANT", true},           {" current resident ", true}, {"RESIDENT OR FAMILY", true},
        {"JOHN SMITH OR CURRENT RESIDENT", true}, {"OR CURRENT RESIDENT OF ELM ST", false},
        {"JOHN SMITH", false},        {"OCCUPANTS", false},
    };
    for (const auto& [name, occupant] : names) EXPECT_EQ(IsOccupantName(name), occupant) << name;

    LabelTable t;
    t.Flags().MailerId = "123456";
    Rec& r = t.Labelled(2);
    t.Address(r, 0).Name2 = "JOHN SMITH OR CURRENT RESIDENT";
    t.Address(r, 1).Name2 = "OR CURRENT RESIDENT SMITH";
    t.End();
    BuildIntelligentMailCodes(t.Ctx);
    // Kind 4 marks an occupant piece and 1 a named one; the name is read from Name2 of each
    // address, so pieces of one record can differ.
    EXPECT_EQ(t.Address(r, 0).PieceKind, 4);
    EXPECT_EQ(t.Address(r, 1).PieceKind, 1);
}

TEST(LabelHelpers, AForeignPieceUsesASerialButGetsNoBarcodeData) {
    LabelTable t;
    t.Flags().MailerId = "123456";
    Rec& r = t.Labelled(1);
    r.ContainerLevel = 18;
    t.End();
    BuildIntelligentMailCodes(t.Ctx);
    EXPECT_EQ(t.Flags().PieceSerial, 1);
    // The field is filled with 31 blanks instead of being left empty, although the serial was
    // drawn.
    EXPECT_EQ(std::string(t.Address(r, 0).ImbData.View()), std::string(31, ' '));
}

TEST(LabelHelpers, MailerIds) {
    {
        LabelTable t;  // none: no serial used, no barcode written
        Rec& r = t.Labelled(2);
        t.End();
        BuildIntelligentMailCodes(t.Ctx);
        EXPECT_EQ(t.Flags().PieceSerial, 0);
        EXPECT_EQ(t.Flags().TraySerial, 0);
        EXPECT_TRUE(r.TrayBarcode.View().empty());
    }
    // A Mailer ID must have 6 or 9 characters, all of them digits: the first two fail on length,
    // the third on its letter.
    for (const char* wrong : {"12345", "1234567", "12345A"}) {
        LabelTable t;
        t.Flags().MailerId = wrong;
        t.Labelled(2);
        t.End();
        try {
            BuildIntelligentMailCodes(t.Ctx);
            // Reached only when nothing was thrown; it records the failure and lets the loop go on
            // to the next ID.
            ADD_FAILURE() << wrong;
        } catch (const EVxSortFailure& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, 4), "201 ");
            EXPECT_NE(std::string(e.what()).find(wrong), std::string::npos);
        }
        // The ID is checked before a serial is drawn, so a failed run leaves the counter where it
        // was.
        EXPECT_EQ(t.Flags().PieceSerial, 0);
    }
}

TEST(LabelHelpers, PalletsGetPlacardTexts) {
    LabelTable t;
    t.Flags().MailerId = "123456";
    t.Flags().PalletSerial = 99;
    Rec& r = t.Labelled(2);
    r.ContainerType = 5;
    t.End();
    BuildIntelligentMailCodes(t.Ctx);
    // A pallet draws from PalletSerial, 99 to 100, and gets a placard text in place of the
    // 24-digit tray barcode: 99M, the Mailer ID, and the serial padded to 12 digits.
    EXPECT_EQ(std::string(r.TrayBarcode.View()), "99M123456000000000100");
}

TEST(LabelHelpers, PalletBarcodesTakeOneSerialPerPallet) {
    struct Case {
        const char* mailerId;
        const char* first;
    } cases[] = {{"123456", "99M123456000000000042"}, {"123456789", "99M123456789000000042"}};
    // The text keeps its 21 characters for both ID lengths: the serial has 12 digits after a
    // 6-digit ID and 9 after a 9-digit one.
    for (const Case& c : cases) {
        LabelTable t;
        t.Flags().MailerId = c.mailerId;
        t.Flags().MakePalletPlacards = true;
        t.Flags().PalletSerial = 41;
        // Both records of pallet 1 share serial 42, and the record without a pallet takes none.
        for (int pallet : {1, 1, 0, 2, 3}) {
            Rec& r = t.Labelled(1);
            r.PalletNumber = pallet;
            // ABC is no usable ZIP, so pallet 2 gets no barcode and uses up no serial; pallet 3
            // follows directly with 43.
            if (pallet != 0) r.PalletZip = pallet == 2 ? "ABC" : "12345";
        }
        t.End();
        AssignPalletBarcodes(t.Ctx);
        EXPECT_EQ(t[0].PalletBarcode.View(), c.first);
        EXPECT_EQ(t[0].PalletBarcode.Length(), 21u);
        EXPECT_EQ(t[1].PalletBarcode.View(), c.first);
        EXPECT_TRUE(t[2].PalletBarcode.Empty());
        EXPECT_TRUE(t[3].PalletBarcode.Empty());  // a placard without a ZIP
        EXPECT_TRUE(t[4].PalletBarcode.Str().ends_with("43")) << t[4].PalletBarcode.Str();
        EXPECT_EQ(t.Flags().PalletSerial, 43);
    }
}

TEST(LabelHelpers, PalletBarcodesNeedPlacardsAMailerIdAndARunningSort) {
    struct Case {
        const char* what;
        const char* mailerId;
        bool placards, sortRunning;
    } cases[] = {{"no placards", "123456", false, true},
                 {"a stored sort rebuilt", "123456", true, false},
                 {"no Mailer ID", "", true, true},
                 {"a Mailer ID of 5 digits", "12345", true, true}};
    // Each case breaks one condition and leaves the others met. A Mailer ID of the wrong length is
    // passed over quietly here, whereas BuildIntelligentMailCodes throws for it.
    for (const Case& c : cases) {
        LabelTable t;
        t.Flags().MailerId = c.mailerId;
        t.Flags().MakePalletPlacards = c.placards;
        // AssignPalletBarcodes takes this rule as the sign of a running sort; with it off, no
        // barcode is written and no serial is drawn.
        t.Rules().SequenceSplitFromSort = c.sortRunning;
        t.Flags().PalletSerial = 41;
        Rec& r = t.Labelled(1);
        r.PalletNumber = 1;
        r.PalletZip = "12345";
        t.End();
        AssignPalletBarcodes(t.Ctx);
        EXPECT_TRUE(r.PalletBarcode.Empty()) << c.what;
        EXPECT_EQ(t.Flags().PalletSerial, 41) << c.what;
    }
}

// Content identifiers are three digits with leading zeros, and a number outside 0 to 999 turns
// into asterisks instead of widening the field.
TEST(LabelHelpers, LabelCodeTexts) {
    struct Case {
        std::string got, expected;
    } cases[] = {
        {ContentIdText(7), "007"},
        {ContentIdText(999), "999"},
        {ContentIdText(1000), "***"},
        {ContentIdText(-1), "***"},
        {CodeWithContentId("123", "245"), "12300245"},
        {CodeWithContentId("12345", "245"), "12345245"},
        {CodeWithContentId("", "007"), "00007"},  // no destination record
        {MixedAdcLabelName("ADC DENVER CO"), "MXD DENVER CO"},
        {MixedAdcLabelName("MXD DENVER CO"), "MXD DENVER CO"},
        {MixedAdcLabelName("DENVER CO"), "MXD DENVER CO"},
        {MixedAdcLabelName(std::string(40, 'X')), "MXD " + std::string(26, 'X')},
    };
    // A 3-digit code gets two zeros between it and the identifier, a 5-digit one gets none. The
    // empty code also gets just the two zeros, so its result is five characters long and not
    // eight. Mixed ADC names swap a leading ADC for MXD, keep an MXD already there, and are cut to
    // 30 characters.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(LabelHelpers, BarcodedPiecesNeedFullServiceAndAnAutomationRate) {
    for (const bool requested : {false, true}) {
        LabelTable t;
        t.Flags().FullServiceRequested = requested;
        Rec& r = t.Labelled(3);
        r.PackageLevel = 3;
        r.AutomationFlag = r.Machinable = true;
        r.RateCode = "5B";
        Rec& basic = t.Labelled(3, 2);
        basic.PackageLevel = 3;
        basic.AutomationFlag = basic.Machinable = true;
        // The two records differ only in container and rate code, so it is the rate 5D that keeps
        // this one from being marked when full service is requested.
        basic.RateCode = "5D";
        t.End();
        MarkBarcodedPieces(t.Ctx);
        EXPECT_EQ(r.BarcodedFlag, requested);
        EXPECT_FALSE(basic.BarcodedFlag);
        // FullServiceRequested is the wish and FullService the outcome, which the step sets once
        // it has pieces to mark.
        EXPECT_EQ(t.Flags().FullService, requested);
    }
}

TEST(LabelHelpers, LabelGroupsBreakOnPackageRateAndBarcode) {
    LabelTable t;
    Rec& a = t.Labelled(2);
    Rec& b = t.Labelled(2);
    // Sharing a's package number, and alike in rate and barcode flag, b stays in group 1. The same
    // package with the barcode flag set makes c start group 2, and d starts group 3 with its own
    // package.
    b.PackageNumber = a.PackageNumber;
    Rec& c = t.Labelled(2);
    c.PackageNumber = a.PackageNumber;
    c.BarcodedFlag = true;
    Rec& d = t.Labelled(2);  // a package of its own
    t.End();
    NumberLabelGroups(t.Ctx);
    EXPECT_EQ(a.LabelGroupNumber, 1);
    EXPECT_EQ(b.LabelGroupNumber, 1);
    EXPECT_EQ(c.LabelGroupNumber, 2);
    EXPECT_EQ(d.LabelGroupNumber, 3);
    EXPECT_TRUE(t.Flags().LabelGroupsNumbered);
}

}  // namespace
