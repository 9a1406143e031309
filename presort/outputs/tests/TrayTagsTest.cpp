// Tray tags: the header variants, which containers get which tag, the
// container lines by kind, the lid rule, the entry city text, the barcode
// lines and escaping of every text node.
#include <gtest/gtest.h>

#include "presort/outputs/tests/FixtureSort.h"
#include "presort/outputs/tests/TagTestTable.h"

namespace {

TEST(TrayTags, APresortedMailingGivesDoneAtOnce) {
    TagTestTable t;
    t.Put(1, 1, 0);
    t.End();
    t.Flags().PresortedInput = true;
    EXPECT_EQ(std::string(t.Engine.GetSackLabelLine()), "[Done]");
}

TEST(TrayTags, OnlyPseudoZipsGiveTheHeaderAndTheEndTag) {
    TagTestTable t;
    // The container has a label and would otherwise get a tag; the ZIP alone keeps it out, leaving
    // four header lines and the end tag.
    t.Put(1, 1, 0).Zip = "ZZZZA";
    const std::vector<std::string> lines = t.TrayTags();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\"?><!DOCTYPE im-tray-tags []>");
    EXPECT_EQ(lines[1], "<?xml-stylesheet href=\"im-tray-tag.xsl\" type=\"text/xsl\" ?>");
    EXPECT_EQ(lines[2], "<im-tray-tags xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    EXPECT_EQ(lines[3], "xsi:noNamespaceSchemaLocation=\"reports/im-tray-tag.xsd\">");
    EXPECT_EQ(lines[4], "</im-tray-tags>");
}

TEST(TrayTags, CombinedOrPalletizedListsNameTheAlternateStylesheetAndSchema) {
    // Either flag alone must switch both names, so each pass sets just one of them on a fresh
    // table.
    for (int palletized = 0; palletized < 2; ++palletized) {
        TagTestTable t;
        if (palletized) t.Flags().MakePalletPlacards = true;
        else t.Flags().CombineLists = true;
        const std::vector<std::string> lines = t.TrayTags();
        EXPECT_EQ(lines[1], "<?xml-stylesheet href=\"im-tray-tag-a.xsl\" type=\"text/xsl\" ?>");
        EXPECT_EQ(lines[3], "xsi:noNamespaceSchemaLocation=\"reports/im-tray-tag-a.xsd\">");
    }
}

// The pieces are 2 + 3 + 4 plus 1 for the firm copy, which makes 10. Bundle numbers 1, 1 and 2
// make two bundles. Only the last record has GroupFlag, yet the line reads "Groups", so the
// wording is taken from that record.
TEST(TrayTags, ASackCountsPiecesAndBundlesOfItsRecordsFromTheLastRecord) {
    TagTestTable t;
    t.Put(1, 7, 0, 2, 1);
    t.Put(1, 7, 0, 3, 1).FirmCopies = 1;
    t.Put(1, 7, 0, 4, 2).GroupFlag = true;
    const std::vector<std::string> lines = t.TrayTags();
    const std::vector<std::string> expected = {"<im-tray-tag>", "<mailer-area>Sack #7</mailer-area>",
                                               "<mailer-area-6>Pieces: 10</mailer-area-6>",
                                               "<mailer-area-3>Groups: 2</mailer-area-3>",
                                               "<mailer-area-6> </mailer-area-6>",
                                               "<mailer-area-4>WEEKLY NEWS</mailer-area-4>",
                                               "<mailer-area-5>Issue Date: 07/09/2026</mailer-area-5>",
                                               "<destination>SPRINGFIELD IL 627</destination>",
                                               "<zip3or5>627</zip3or5>"};
    // Guards the iterator range below: four header lines and nine expected ones need at least 13.
    ASSERT_GE(lines.size(), 4 + expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 4 + static_cast<long>(expected.size())), expected);
}

// Type 7 has no size name of its own and prints its number. Type 4 prints the lid line before the
// tray line, so the two expected texts change places.
TEST(TrayTags, TraySizesFollowTheTrayLineAndTheLidLinePrecedesAFlatTray) {
    struct Case {
        int type;
        std::string first, second;
    } cases[] = {
        {1, "<mailer-area>Tray #3</mailer-area>", "<mailer-area-2>Size: 1 ft</mailer-area-2>"},
        {2, "<mailer-area>Tray #3</mailer-area>", "<mailer-area-2>Size: 2 ft</mailer-area-2>"},
        {3, "<mailer-area>Tray #3</mailer-area>", "<mailer-area-2>Size: EMM</mailer-area-2>"},
        {7, "<mailer-area>Tray #3</mailer-area>", "<mailer-area-2>Size: 7</mailer-area-2>"},
        {4, "<mailer-area-2>Lid</mailer-area-2>", "<mailer-area>Tray #3</mailer-area>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TagTestTable t;
        t.Put(1, 3, c.type).GroupFlag = true;
        const std::vector<std::string> lines = t.TrayTags();
        EXPECT_EQ(lines[5], c.first);
        EXPECT_EQ(lines[6], c.second);
        // A tray has one line more than a sack before its bundle count: tag start at 4, tray and
        // size or lid at 5 and 6, pieces at 7, bundles at 8.
        EXPECT_EQ(lines[8], "<mailer-area-3>Bundles: 1</mailer-area-3>");  // trays never count groups
    }
}

// The rows pair up to isolate one condition each. Against row 1, row 2 changes the entry code from
// 1 to 2 and row 5 clears the home SCF flag; both bring the lid back. Row 3 shows that code 4 with
// level 13 also goes without, while level 14 in row 4 does not. For the entry office, level 11
// goes without a lid, but level 8 or entry code 3 needs one.
TEST(TrayTags, TheLidRule) {
    struct Case {
        int entryCode, level;
        bool homeScf, entryOffice;
        const char* lid;
    } cases[] = {
        {1, 5, true, false, "No Lid"},  {2, 5, true, false, "Lid"},     {4, 13, true, false, "No Lid"},
        {1, 14, true, false, "Lid"},    {1, 5, false, false, "Lid"},    {1, 11, false, true, "No Lid"},
        {1, 8, false, true, "Lid"},     {3, 11, false, true, "Lid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entryCode) + "/" + std::to_string(c.level));
        TagTestTable t;
        TVxPostalSortTableRec& r = t.Put(1, 3, 4);
        r.EntryCode = static_cast<std::uint8_t>(c.entryCode);
        r.ContainerLevel = static_cast<std::uint8_t>(c.level);
        r.HomeScfFlag = c.homeScf;
        // The entry office case is made by giving the record the entry ZIP itself; the other rows
        // keep the ZIP that Put assigned.
        if (c.entryOffice) r.Zip = t.Flags().EntryZip;
        EXPECT_EQ(t.TrayTags()[5], std::string("<mailer-area-2>") + c.lid + "</mailer-area-2>");
    }
}

// None of the four containers yields a tag in the first table, so only the header and the end tag
// remain. The second table shows the containers with negative labels as unofficial tags, numbered
// without the sign: -2 becomes "Non Container #2".
TEST(TrayTags, PalletsAndUnlabelledContainersGetNoOfficialTag) {
    TagTestTable t;
    t.Put(1, 4, 5);   // a pallet
    t.Put(2, 0, 0);   // no label
    t.Put(3, -2, 1);  // a container without label
    t.Put(4, -3, 5);  // a pallet without label
    EXPECT_EQ(t.TrayTags().size(), 5u);

    TagTestTable u;
    u.Flags().UnnamedSwitch466 = true;  // the bundles outside containers are shown
    // Two records of one container in bundles 1 and 2, with 4 and 1 pieces, give the expected
    // "Bundles: 2    Pieces: 5".
    u.Put(3, -2, 1, 4, 1);
    u.Put(3, -2, 1, 1, 2);
    u.Put(4, -3, 5);
    const std::vector<std::string> lines = u.TrayTags();
    const std::vector<std::string> expected = {"<im-tray-tag>", "<USTT-1>----- UNOFFICIAL TAG -----</USTT-1>",
                                               "<USTT-2>Destination: SPRINGFIELD IL 627 627</USTT-2>",
                                               "<USTT-3>Bundles: 2    Pieces: 5</USTT-3>",
                                               "<USTT-4>Publication: WEEKLY NEWS</USTT-4>",
                                               "<USTT-45>   Issue: 07/09/2026</USTT-45>",
                                               "<USTT-5>Non Container #2</USTT-5>",
                                               "<USTT-6>----- NOT FOR POST OFFICE USE -----</USTT-6>",
                                               "</im-tray-tag>"};
    // Five lines of frame plus two tags of nine lines, 23 in all. The exact size also makes the
    // fixed indexes below valid.
    ASSERT_EQ(lines.size(), 5u + 2 * expected.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.begin() + 13), expected);
    // The second tag starts at 4 + 9 = 13, and its container line is six further on.
    EXPECT_EQ(lines[4 + 9 + 6], "<USTT-5>Non Container #3</USTT-5>");
}

TEST(TrayTags, MixedPalletAndRouteLines) {
    TagTestTable t;
    t.Flags().MakePalletPlacards = true;
    t.Flags().ApcPlacards = true;
    TVxPostalSortTableRec& first = t.Put(1, 3, 1);
    first.CombinedContainerNumber = 2;  // numbered in a label group
    TVxPostalSortTableRec& last = t.Put(1, 3, 1);
    // Set on the last record only, and still printed as "APC5" for the whole container. Level 3
    // brings the route line, in which "C001" is split into "C 001".
    last.PalletNumber = 5;
    last.ContainerLevel = 3;
    last.CarrierRoute = "C001";
    const std::vector<std::string> lines = t.TrayTags();
    EXPECT_TRUE(Holds(lines, "<mailer-area-7>MIXED</mailer-area-7>"));
    EXPECT_TRUE(Holds(lines, "<mailer-area-8>APC5</mailer-area-8>"));
    EXPECT_TRUE(Holds(lines, "<route>C 001</route>"));
    // The route must directly follow the ZIP line. The Holds check above has already ruled out a
    // missing route, for which IndexOf would return the size.
    EXPECT_EQ(IndexOf(lines, "<route>C 001</route>"), IndexOf(lines, "<zip3or5>627</zip3or5>") + 1);

    TagTestTable u;
    u.Put(1, 3, 1).PalletNumber = 5;  // not palletized, level 11: neither line
    const std::vector<std::string> plain = u.TrayTags();
    EXPECT_TRUE(Starting(plain, "<mailer-area-7>").empty());
    EXPECT_TRUE(Starting(plain, "<mailer-area-8>").empty());
    EXPECT_TRUE(Starting(plain, "<route>").empty());
}

// The 24 digits are always cut into three groups. A nine-digit id gives 9, 9 and 6 digits, a
// six-digit id 9, 6 and 9, so the middle group is as long as the id. With no id, full service uses
// the six-digit cut; without full service the elements stay but are empty, although the record
// holds a barcode.
TEST(TrayTags, BarcodeLinesByMailerId) {
    const std::string barcode = "123456789012345678901234";
    struct Case {
        const char* mailerId;
        bool fullService;
        std::vector<std::string> lines;
    } cases[] = {
        {"", false, {"<mailer-id></mailer-id>", "<tray-bc-128c></tray-bc-128c>", "<tray-bc-128c-readable></tray-bc-128c-readable>"}},
        {"123456789", false,
         {"<mailer-id>123456789</mailer-id>", "<tray-bc-128c>" + barcode + "</tray-bc-128c>",
          "<tray-bc-128c-readable>123456789 012345678 901234</tray-bc-128c-readable>"}},
        {"123456", false,
         {"<mailer-id>123456</mailer-id>", "<tray-bc-128c>" + barcode + "</tray-bc-128c>",
          "<tray-bc-128c-readable>123456789 012345 678901234</tray-bc-128c-readable>"}},
        {"", true,
         {"<mailer-id></mailer-id>", "<tray-bc-128c>" + barcode + "</tray-bc-128c>",
          "<tray-bc-128c-readable>123456789 012345 678901234</tray-bc-128c-readable>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mailerId);
        // Class 'S' takes the other statement record, which is why the date line below reads
        // "Mailing Date" and not "Issue Date".
        TagTestTable t('S');
        t.Flags().MailerId = c.mailerId;
        t.Flags().FullService = c.fullService;
        t.Put(1, 3, 1).TrayBarcode = barcode;
        const std::vector<std::string> lines = t.TrayTags();
        // Four header lines, one tag of 15 lines from 4 to 18, and the end tag at 19. The barcode
        // lines are the last three before the tag closes.
        ASSERT_EQ(lines.size(), 20u);
        EXPECT_EQ(lines[10], "<mailer-area-5>Mailing Date: 07/09/2026</mailer-area-5>");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 15, lines.begin() + 18), c.lines);
        EXPECT_EQ(lines[18], "</im-tray-tag>");
    }
}

// Case 2 also fixes the order of two steps: "Smith & Sons NY" is put in upper case first and
// escaped afterwards. The other way round would give "&AMP;", which is not a predefined XML
// entity.
TEST(TrayTags, TheEntryCityTextIsUpperCaseWithoutItsZip) {
    struct Case {
        int entry;  // 0: no entry record; 1: own office; 2: other office; 3: an origin
        std::string text;
    } cases[] = {
        {0, "SPRINGFIELD IL"},
        {1, "SPRINGFIELD IL"},
        {2, "SMITH &amp; SONS NY"},
        {3, "OAK PARK IL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        TagTestTable t;
        // With this and the ZIP fields below filled in, a ZIP that slipped into the text would
        // make the comparison fail.
        t.Flags().EntryPlus4 = "1234";
        TVxPostalSortTableRec& r = t.Put(1, 3, 1);
        if (c.entry > 0) {
            TVxEPOSWeights& a = t.Entry(9);
            // Links the container to the entry record by number; case 0 sets no link and expects
            // the same text as the default office in case 1.
            r.EntryRecordNumber = 9;
            // The city fields are filled alike in cases 1 to 3, so these two flags alone decide
            // the text. In case 3 the drop shipment city wins over the other office.
            a.UseDefaultPoe = c.entry == 1;
            a.PoeCityState = "Smith & Sons NY";
            a.PoeZip = "12345";
            a.PoePlus4 = "6789";
            a.CreateDropShipmentForm = c.entry == 3;
            a.DropShipmentCityState = "Oak Park IL";
            a.DropShipmentZip = "60301";
        }
        EXPECT_TRUE(Holds(t.TrayTags(), "<mailer-name-city-state> " + c.text + "</mailer-name-city-state>"));
    }
}

// Only "&" and "<" are replaced. The ">" and both kinds of quote stay as they are, which XML
// allows in such element text.
TEST(TrayTags, EveryTextNodeIsEscaped) {
    TagTestTable t;
    static_cast<TVxUSPS3541Data*>(t.Ctx.OptionsList->Current(otUsps3541))->PublicationTitle = "SMITH & SONS <WEEKLY>";
    TVxPostalSortTableRec& r = t.Put(1, 3, 1);
    r.LabelDestination = "A&B <C>";
    r.LabelContent = "\"X\" & 'Y'";
    const std::vector<std::string> lines = t.TrayTags();
    EXPECT_TRUE(Holds(lines, "<mailer-area-4>SMITH &amp; SONS &lt;WEEKLY></mailer-area-4>"));
    EXPECT_TRUE(Holds(lines, "<destination>A&amp;B &lt;C></destination>"));
    EXPECT_TRUE(Holds(lines, "<cin-description>\"X\" &amp; 'Y'</cin-description>"));
}

TEST(TrayTags, WithoutAStatementRecordTheOutputEnds) {
    // The base table is used directly because the TagTestTable constructor would file a statement
    // record. The steps that TrayTags normally takes are therefore written out here.
    BundleTestTable t;
    t.End();
    t.Ctx.OptionsList->PrepareIfNeeded();
    std::vector<std::string> lines;
    EXPECT_THROW(BuildTrayTags(t.Ctx, lines), EVxException);
}

TEST(TrayTags, TheIteratorOpensWithItsMarkerAndStartsAgainAfterDone) {
    FixtureSort sort("periodicals-pallets");
    ASSERT_EQ(sort.Result, 1);
    const std::vector<std::string> lines = FixtureSort::Pass([&] { return sort.Engine.GetSackLabelLine(); });
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[0], "[Sack Labels]");
    int schemaLines = 0;
    // Starts at 1 to pass over the opening marker; no later line may be one.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NE(lines[i][0], '[');
        // Adds 1 for each line that names a schema; a total of 1 means that the pass held a single
        // document header.
        schemaLines += lines[i].find("xsi:noNamespaceSchemaLocation") != std::string::npos;
    }
    EXPECT_EQ(schemaLines, 1);
    EXPECT_EQ(lines.back(), "</im-tray-tags>");
    // A second pass on the same engine must repeat the first in full, opening marker included.
    EXPECT_EQ(FixtureSort::Pass([&] { return sort.Engine.GetSackLabelLine(); }), lines);
}

}  // namespace
