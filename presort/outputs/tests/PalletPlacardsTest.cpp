// Pallet placards and container tags: which groups get an element, the
// pallet word, the entry and origin texts, the counts, the weight, the
// readable container barcode and the detail lines.
#include <gtest/gtest.h>

#include "presort/outputs/tests/FixtureSort.h"
#include "presort/outputs/tests/TagTestTable.h"

namespace {

// A pallet record of pallet `pallet` holding container `container`.
TVxPostalSortTableRec& OnPallet(TagTestTable& t, int pallet, int container, int pieces = 2, int bundle = 1) {
    // The container number is passed twice, as number and as label, so a record made here has a
    // positive label unless the test changes it.
    TVxPostalSortTableRec& r = t.Put(container, container, 1, pieces, bundle);
    r.PalletNumber = pallet;
    r.PalletDestination = "CHICAGO IL NDC";
    r.PalletZip = "606";
    r.PalletContent = "PER FLTS NDC";
    // The barcode is 21 characters: 2 digits, the letter M, then 18 digits that hold the mailer id
    // and a serial number. Where those 18 divide depends on the length of MailerId, not on this
    // text.
    r.PalletBarcode = "99M123456789000000001";
    return r;
}

TEST(PalletPlacards, APresortedMailingGivesDoneAtOnce) {
    TagTestTable t;
    t.End();
    t.Flags().PresortedInput = true;
    // The very first call gives the end mark; no section line comes before it.
    EXPECT_EQ(std::string(t.Engine.GetPalletPlacardLine()), "[Done]");
}

TEST(PalletPlacards, AMailerIdOfBlanksGivesPlacards) {
    TagTestTable t;
    // Blanks count as no mailer id. That matters because the id decides which of two documents the
    // same call hands out.
    t.Flags().MailerId = "   ";
    t.Flags().MakePalletPlacards = true;
    OnPallet(t, 1, 1);
    t.End();
    const std::vector<std::string> lines = FixtureSort::Pass([&] { return t.Engine.GetPalletPlacardLine(); });
    // One section line, four lines of XML head, seven of the placard and the closing tag: 1 + 4 +
    // 7 + 1 = 13.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0], "[Pallet Placards]");
    EXPECT_EQ(lines[1], "<?xml version=\"1.0\"?>");
    EXPECT_EQ(lines[2], "<?xml-stylesheet href=\"palletplacards.xsl\" type=\"text/xsl\" ?>");
    EXPECT_EQ(lines[3], "<palletplacards xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    EXPECT_EQ(lines[4], "xsi:noNamespaceSchemaLocation=\"reports/palletplacards.xsd\">");
    const std::vector<std::string> placard = {"<palletplacard>", "<palletid>Pallet 1</palletid>",
                                              "<dest>CHICAGO IL NDC</dest>", "<destzip>606</destzip>",
                                              "<content>PER FLTS NDC</content>", "<poe>SPRINGFIELD IL " +
                                                  t.Flags().EntryZip.Str() + "</poe>",
                                              "</palletplacard>"};
    // Indexes 5 to 11 are the one placard, compared in order, so an extra element such as an
    // origin line would fail here.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 12), placard);
    EXPECT_EQ(lines[12], "</palletplacards>");

    // The pass above has run to its end, so the next call starts a new one. With a mailer id it
    // opens with the same section line but goes on with container tags instead of placards.
    t.Flags().MailerId = "123456";
    EXPECT_EQ(std::string(t.Engine.GetPalletPlacardLine()), "[Pallet Placards]");
    EXPECT_EQ(std::string(t.Engine.GetPalletPlacardLine()), "<?xml version=\"1.0\"?><!DOCTYPE im-container-tags []>");
}

TEST(PalletPlacards, WhichGroupsGetAPlacard) {
    TagTestTable t;  // not palletized: pallet containers with a positive label
    // Type 1 is no pallet, so this container gets no placard although its label is positive.
    t.Put(1, 1, 1);
    // Container 2 carries label 4, and the placard shows the label, not the container number.
    t.Put(2, 4, 5).LabelDestination = "PALLET FOUR";
    // This one is a pallet by its type, but its negative label keeps it out.
    t.Put(3, -5, 5);
    EXPECT_EQ(Starting(t.Placards(), "<palletid>"), std::vector<std::string>{"<palletid>Pallet 4</palletid>"});

    TagTestTable p;  // palletized: every positive pallet number once
    p.Flags().MakePalletPlacards = true;
    // Changes the word before the number from "Pallet" to "APC"; which pallets get a placard stays
    // the same.
    p.Flags().ApcPlacards = true;
    OnPallet(p, 3, 1);
    OnPallet(p, 3, 2);
    // Pallet number 0 means on no pallet, so this record starts no placard, while the two records
    // of pallet 3 above share one.
    OnPallet(p, 0, 3);
    OnPallet(p, 4, 4);
    const std::vector<std::string> ids = Starting(p.Placards(), "<palletid>");
    EXPECT_EQ(ids, (std::vector<std::string>{"<palletid>APC 3</palletid>", "<palletid>APC 4</palletid>"}));
}

TEST(PalletPlacards, AnOriginPlacardAndTheOnesAfterIt) {
    TagTestTable t;
    t.Flags().MakePalletPlacards = true;
    TVxEPOSWeights& origin = t.Entry(5);
    // The "&" has to come out as "&amp;" to keep the XML well formed, and the mixed case tests
    // that the text is put in capitals.
    origin.PoeCityState = "Smith & Sons NY";
    origin.PoeZip = "12345";
    // With a drop shipment the entry line names the drop shipment's office, and the entry's own
    // office moves to the origin line.
    origin.CreateDropShipmentForm = true;
    origin.DropShipmentCityState = "Oak Park IL";
    origin.DropShipmentZip = "60301";
    origin.DropShipmentPlus4 = "0001";
    TVxEPOSWeights& own = t.Entry(6);
    own.UseDefaultPoe = true;
    // Set for the whole mailing, yet only the placard of entry 6 shows it; the one of entry 0 ends
    // with the ZIP.
    t.Flags().EntryPlus4 = "4321";
    OnPallet(t, 1, 1).EntryRecordNumber = 5;
    // Entry number 0 refers to no entry record, so the placard falls back to the office of the
    // sorting flags.
    OnPallet(t, 2, 2).EntryRecordNumber = 0;
    OnPallet(t, 3, 3).EntryRecordNumber = 6;
    const std::vector<std::string> lines = t.Placards();
    const std::string zip = t.Flags().EntryZip.Str();
    // The spacing differs by source: one blank before the ZIP for entry 0, two for the texts that
    // come through an entry record.
    EXPECT_EQ(Starting(lines, "<poe>"), (std::vector<std::string>{"<poe>OAK PARK IL  60301 - 0001</poe>",
                                                                  "<poe>SPRINGFIELD IL " + zip + "</poe>",
                                                                  "<poe>SPRINGFIELD IL  " + zip + " - 4321</poe>"}));
    // Three placards but one origin line: the origin of pallet 1 must not carry over to pallets 2
    // and 3.
    EXPECT_EQ(Starting(lines, "<opoe>"),
              std::vector<std::string>{"<opoe>ORIGIN: SMITH &amp; SONS NY  12345</opoe>"});
    // The origin comes straight after the entry office, with nothing between them.
    EXPECT_EQ(IndexOf(lines, "<opoe>ORIGIN: SMITH &amp; SONS NY  12345</opoe>"),
              IndexOf(lines, "<poe>OAK PARK IL  60301 - 0001</poe>") + 1);
}

TEST(PalletPlacards, CountsAndWeights) {
    struct Case {
        std::int64_t value;
        // Separators are set up to nine digits. The ten-digit value is expected without any, so
        // the last two cases mark the limit.
        const char* count;
    } counts[] = {{0, "0"}, {123, "123"}, {1234, "1,234"}, {1234567, "1,234,567"}, {123456789, "123,456,789"},
                  {1234567890, "1234567890"}};
    for (const Case& c : counts) EXPECT_EQ(GroupedCount(c.value), c.count);
    // Weights have four decimals. The values are exact in binary, so no rounding can blur the
    // comparison.
    EXPECT_EQ(GroupedWeight(0), "0.0000");
    EXPECT_EQ(GroupedWeight(1234.5), "1,234.5000");
    EXPECT_EQ(GroupedWeight(1234567.25), "1,234,567.2500");
}

TEST(ContainerTags, TheTagOfAPalletWithItsDetailLines) {
    TagTestTable t;
    t.Flags().MailerId = "123456789";
    t.Flags().MakePalletPlacards = true;
    t.Flags().UnnamedSwitch470 = true;  // details
    t.Flags().UnnamedSwitch472 = true;  // contact
    // The weight of the flags applies because these records name no entry with a weight of its
    // own: 1,234 pieces * 0.5 = 617.
    t.Flags().PieceWeight = 0.5;
    // Only the first record of the pallet has a ContainerId, and that is the job id the tag
    // prints.
    OnPallet(t, 2, 1, 600, 1).ContainerId = "JOB1";
    OnPallet(t, 2, 2, 634, 2);
    // If it counted, the pallet would show 1,239 pieces instead of 600 + 634 = 1,234. The bundle
    // count is 2 either way, as it repeats bundle number 2.
    OnPallet(t, 2, 3, 5, 2).ContainerLabelNumber = -1;  // not counted
    const std::vector<std::string> lines = t.ContainerTags();
    const std::string zip = t.Flags().EntryZip.Str();
    const std::vector<std::string> expected = {
        "<im-container-tag>",
        "<mailer-area>Pallet 2</mailer-area>",
        "<destination>CHICAGO IL NDC</destination>",
        "<zip3or5>606</zip3or5>",
        "<cin-description>PER FLTS NDC</cin-description>",
        "<container-bc-128b>99M123456789000000001</container-bc-128b>",
        "<container-bc-readable>99 M 123456789 000000001</container-bc-readable>",
        "<mailer-city-state>SPRINGFIELD IL  " + zip + "</mailer-city-state>",
        "<mailer-area> </mailer-area>",
        "<mailer-area> </mailer-area>",
        "<mailer-area>Postage Statement Contact: PAT DOE - Phone: 555-0100</mailer-area>",
        "<mailer-area> </mailer-area>",
        "<mailer-area>WEEKLY NEWS</mailer-area>",
        "<mailer-area> </mailer-area>",
        "<mailer-area> Issue Date: 07/09/2026</mailer-area>",
        "<mailer-area> </mailer-area>",
        "<mailer-area>Job ID: JOB1</mailer-area>",
        "<mailer-area> </mailer-area>",
        "<mailer-area>Pallet Stats: Pieces: 1,234 - -  Bundles: 2 - - Weight: 617.0000</mailer-area>",
        "<mailer-area> </mailer-area>",
        "<mailer-area> ENTRY POST OFFICE: SPRINGFIELD IL  " + zip + "</mailer-area>",
        "<mailer-area> </mailer-area>",
        "<mailer-area> </mailer-area>",
        "<mailer-area>List Section: L 1</mailer-area>",
        "</im-container-tag>",
        "</im-container-tags>",
    };
    // Four head lines come before the tag. The list these tests get starts at the XML line,
    // without the section line the engine gives first.
    ASSERT_EQ(lines.size(), 4 + expected.size());
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\"?><!DOCTYPE im-container-tags []>");
    EXPECT_EQ(lines[3], "xsi:noNamespaceSchemaLocation=\"reports/im-container-tag.xsd\">");
    // The rest is compared as one sequence, so the blank mailer-area elements between the texts
    // have to be in place too.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), expected);
}

TEST(ContainerTags, ReadableBarcodeSixDigitMailerIdAndNoCountedRecord) {
    TagTestTable t('F');
    t.Flags().MailerId = "123456";
    // Six digits here against nine in the test before, with the barcode unchanged: the readable
    // form breaks after 123456 and leaves 12 digits for the last group.
    t.Flags().MakePalletPlacards = true;
    t.Flags().UnnamedSwitch470 = true;
    t.Flags().UnnamedSwitch472 = true;
    // Neither label 0 nor a negative one counts. The pallet still gets its tag, because that
    // depends on the pallet number, and its figures are all 0.
    OnPallet(t, 1, 1).ContainerLabelNumber = 0;
    OnPallet(t, 1, 2).ContainerLabelNumber = -4;
    const std::vector<std::string> lines = t.ContainerTags();
    EXPECT_TRUE(Holds(lines, "<container-bc-readable>99 M 123456 789000000001</container-bc-readable>"));
    EXPECT_TRUE(Holds(lines, "<mailer-area>Pallet Stats: Pieces: 0 - -  Bundles: 0 - - Weight: 0.0000</mailer-area>"));
    // First-Class: the title, but no contact and no date line.
    EXPECT_TRUE(Holds(lines, "<mailer-area>WEEKLY NEWS</mailer-area>"));
    // The contact switch is on, so it is the mail class that leaves this line out.
    EXPECT_TRUE(Starting(lines, "<mailer-area>Postage Statement Contact:").empty());
    EXPECT_TRUE(Starting(lines, "<mailer-area> Mail Date:").empty());
}

TEST(ContainerTags, AnOtherEntryOfficeGivesItsFacilityWeightAndOrigin) {
    TagTestTable t('S');
    t.Flags().MailerId = "123456789";
    t.Flags().MakePalletPlacards = true;
    t.Flags().UnnamedSwitch470 = true;
    t.Flags().ListName = "LIST NAME";
    // The cast relies on the record type asked for: the record kept under otUsps3602 is this
    // statement type.
    static_cast<TVxUSPS3602Data*>(t.Ctx.OptionsList->Current(otUsps3602))->UnnamedText751 = "  ";
    TVxEPOSWeights& a = t.Entry(3);
    a.PoeCityState = "Smith & Sons NY";
    a.PoeZip = "12345";
    a.FacilityName = "Plant";
    a.FacilityAddress = "Dock 4";
    // An entry with values of its own brings its own piece weight: 4 * 0.25 = 1.
    a.PieceWeight = 0.25;
    OnPallet(t, 1, 1, 4).EntryRecordNumber = 3;
    TVxEPOSWeights& b = t.Entry(4);
    b.PoeCityState = "Elgin IL";
    b.PoeZip = "60120";
    // This entry takes the default values, so its weight comes from the flags: 4 * 0.5 = 2.
    b.UseDefaultValues = true;
    b.CreateDropShipmentForm = true;
    b.DropShipmentCityState = "Oak Park IL";
    // No plus-4 is given, so the text ends with the ZIP and no " - " follows.
    b.DropShipmentZip = "60301";
    t.Flags().PieceWeight = 0.5;
    OnPallet(t, 2, 2, 4).EntryRecordNumber = 4;
    const std::vector<std::string> lines = t.ContainerTags();
    EXPECT_EQ(Starting(lines, "<mailer-city-state>"),
              (std::vector<std::string>{"<mailer-city-state>SMITH &amp; SONS NY  12345</mailer-city-state>",
                                        "<mailer-city-state>OAK PARK IL  60301</mailer-city-state>"}));
    // Only entry 4 makes a drop shipment, so only its tag has an origin line.
    EXPECT_EQ(Starting(lines, "<omailer-city-state>"),
              std::vector<std::string>{"<omailer-city-state>ORIGIN: ELGIN IL  60120</omailer-city-state>"});
    // The facility and its address come before the city, and here the city keeps its own case,
    // while the mailer-city-state element shows it in capitals.
    EXPECT_TRUE(Holds(lines, "<mailer-area> ENTRY POST OFFICE: Plant, Dock 4 Smith &amp; Sons NY  12345</mailer-area>"));
    EXPECT_TRUE(Holds(lines, "<mailer-area> ENTRY POST OFFICE: OAK PARK IL  60301</mailer-area>"));
    EXPECT_TRUE(Holds(lines, "<mailer-area>Pallet Stats: Pieces: 4 - -  Bundles: 1 - - Weight: 1.0000</mailer-area>"));
    EXPECT_TRUE(Holds(lines, "<mailer-area>Pallet Stats: Pieces: 4 - -  Bundles: 1 - - Weight: 2.0000</mailer-area>"));
    EXPECT_EQ(Starting(lines, "<mailer-area>LIST NAME</mailer-area>").size(), 2u);  // a blank title gives the list name
    // This class prints "Mail Date" where the tag of the first container tag test has "Issue
    // Date".
    EXPECT_EQ(Starting(lines, "<mailer-area> Mail Date: 07/09/2026</mailer-area>").size(), 2u);
}

TEST(ContainerTags, TheJobIdChangesWithTheEntryZip) {
    TagTestTable t;
    t.Flags().MailerId = "123456789";
    t.Flags().MakePalletPlacards = true;
    t.Flags().UnnamedSwitch470 = true;
    OnPallet(t, 1, 1).ContainerId = "FIRST";
    // This id is not printed: pallet 2 has the same entry ZIP as pallet 1, so the tag keeps FIRST.
    OnPallet(t, 2, 2).ContainerId = "SECOND";
    TVxPostalSortTableRec& other = OnPallet(t, 3, 3);
    other.ContainerId = "THIRD";
    // Another entry ZIP makes the tag look up the job id again, which gives THIRD.
    other.ListEntryZip = "99999";
    EXPECT_EQ(Starting(t.ContainerTags(), "<mailer-area>Job ID: "),
              (std::vector<std::string>{"<mailer-area>Job ID: FIRST</mailer-area>",
                                        "<mailer-area>Job ID: FIRST</mailer-area>",
                                        "<mailer-area>Job ID: THIRD</mailer-area>"}));
}

}  // namespace
