// Postal labels: break markers, the printed lines, and the four records of
// the label files, byte for byte.
#include "printengine/core/tests/ZintDump.h"
#include "printengine/jobs/PostalLabel.h"

#include <gtest/gtest.h>

namespace {
// Reads back the label's current lines and composes nothing itself, so composeLines has to run
// first for the result to reflect the fields that were set.
std::vector<std::string> lines(const PostalLabel& label)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < label.lineCount(); ++i)
        out.push_back(label.getLine(i));
    return out;
}

// Only text closed by a line end counts as a line: "a\nb" gives just "a". The size checks below
// therefore count line ends, and an unfinished last line would show up as one line too few.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// The base label has a five-digit ZIP only, with no plus4, dp, break, package or tracking code.
// Each test adds just the fields it is about, so a change here shifts the expected records of
// several tests.
PostalLabel addressed()
{
    PostalLabel label;
    label.setSubscriber("1001");
    label.setName("JANE DOE");
    label.setAddress("12 MAIN ST");
    label.setCity("SPRINGFIELD");
    label.setState("IL");
    label.setZip5("62701");
    return label;
}
}  // namespace

TEST(PostalLabel, BreakMarkersByLevel)
{
    // The first character of the text decides the level at which it is shown as written: # at 0, *
    // at 1, @ at 2. Levels below that get a mask of the same length, # at level 0 and * at level
    // 1, so "@x" gives "##", "**", "@x". Levels above it get nothing.
    struct Case {
        const char* text;
        const char* level0;
        const char* level1;
        const char* level2;
    };
    const Case cases[] = {
        {"", "#", "", ""},  // an empty break element
        {"#", "#", "", ""},
        {"*ab", "###", "*ab", ""},
        {"@x", "##", "**", "@x"},
    };
    for (const Case& c : cases) {
        PostalLabel label;
        label.setBreak(c.text, false, false);
        EXPECT_EQ(label.breakMarker(0), c.level0) << c.text;
        EXPECT_EQ(label.breakMarker(1), c.level1) << c.text;
        EXPECT_EQ(label.breakMarker(2), c.level2) << c.text;
    }
    // A label on which setBreak was never called has no marker at all, unlike one given an empty
    // text, which still marks level 0 with a single #.
    EXPECT_EQ(PostalLabel().breakMarker(0), "");
}

TEST(PostalLabel, FitTextPadsCutsAndKeepsALongTailAlone)
{
    // The tail keeps its full width and the head gets what remains: 10 - 4 = 6 columns here, so
    // NAME is padded by two blanks.
    EXPECT_EQ(fitText("NAME", "C001", 10), "NAME  C001");
    // With width 8 only 8 - 4 = 4 columns remain for the head, which is cut to ABCD.
    EXPECT_EQ(fitText("ABCDEFGHIJ", "C001", 8), "ABCDC001");
    // A tail of 11 characters exceeds the width of 5. It is neither cut nor preceded by any of the
    // head, so the result can be wider than asked for.
    EXPECT_EQ(fitText("NAME", "TAIL-LONGER", 5), "TAIL-LONGER");
}

TEST(PostalLabel, ComposedLines)
{
    struct Case {
        const char* what;
        std::function<void(PostalLabel&)> fill;
        bool topBarCode;
        std::vector<std::string> expected;
    };
    // Ten characters, so the expected padding can be counted: 10 + 20 blanks + 4 for C001 makes 34
    // columns. The address below is also ten long and needs 24 blanks to reach column 34, after
    // which the break text starts.
    const std::string name10 = "ABCDEFGHIJ";
    const std::string address = "12 MAIN ST";
    // An empty city line still prints as two blanks, the separators between city, state and ZIP,
    // which is why every expected list contains "  ". A sixth line appears only for a POSTNET at
    // the top, or for a country or tracking code at the end.
    const Case cases[] = {
        {"carrier route on the name line",
         [&](PostalLabel& l) { l.setName(name10); l.setCarrt("C001"); }, false,
         {"", "", name10 + std::string(20, ' ') + "C001", "", "  "}},
        {"a long name is cut before the route",
         [&](PostalLabel& l) { l.setName(std::string(40, 'N')); l.setCarrt("C001"); }, false,
         {"", "", std::string(30, 'N') + "C001", "", "  "}},
        {"plain break after the address padded to 34",
         [&](PostalLabel& l) { l.setAddress(address); l.setBreak("#", false, false); }, false,
         {"", "", "", address + std::string(24, ' ') + "#", "  "}},
        {"list id and section, wide by the id",
         [&](PostalLabel& l) { l.setAddress(address); l.setListId("AB"); l.setListSection("3"); l.setBreak("#", false, false); },
         false, {"", "", "", address + std::string(24, ' ') + "AB.3 #", "  "}},
        {"section alone: the break text cut to 3",
         [&](PostalLabel& l) { l.setAddress(address); l.setListSection("3"); l.setBreak("#####", false, false); },
         false, {"", "", "", address + std::string(24, ' ') + "###3", "  "}},
        {"no automation: country printed, no bars",
         [&](PostalLabel& l) { l.setPlanet("12345678901"); l.setPostnet("62701"); l.setCountry("CANADA"); }, true,
         {"", "", "", "", "  ", "CANADA"}},
        {"POSTNET at the top only with the top flag",
         [&](PostalLabel& l) { l.setAutomation(true); l.setPostnet("627011234"); }, true,
         {"627011234", "", "", "", "", "  "}},
        {"no POSTNET without the top flag",
         [&](PostalLabel& l) { l.setAutomation(true); l.setPostnet("627011234"); }, false,
         {"", "", "", "", "  "}},
        {"tracking code: only the Intelligent Mail line, no country",
         [&](PostalLabel& l) {
             // The four parts are joined without separators: 2 + 3 + 6 + 9 digits give the
             // 20-digit last line. The PLANET code and the country are set as well, to show that
             // neither is printed beside it.
             l.setAutomation(true); l.setPlanet("12345678901"); l.setTrackingParts("00", "270", "123456", "200800001");
             l.setCountry("USA"); l.setZip5("62701"); l.setPlus4("1234");
         },
         true, {"", "", "", "", "  62701-1234", "00270123456200800001"}},
    };
    for (const Case& c : cases) {
        // A fresh label for each case, so fields set by one case cannot leak into the next.
        PostalLabel label;
        c.fill(label);
        label.composeLines(c.topBarCode);
        EXPECT_EQ(lines(label), c.expected) << c.what;
    }
    // This label has a tracking code but neither ZIP nor POSTNET. The Intelligent Mail line is
    // still composed, while its bars come out empty.
    PostalLabel imb;
    imb.setAutomation(true);
    imb.setTrackingParts("00", "270", "123456", "200800001");
    imb.composeLines(false);
    EXPECT_TRUE(imb.isIMbLine(imb.lineCount() - 1));
    EXPECT_EQ(imb.intelligentMailBars(), "") << "no routing code, no bars";
}

TEST(PostalLabel, HasBarcodeNeedsAFullZip)
{
    PostalLabel label = addressed();
    label.setAutomation(true);
    label.setTrackingParts("00", "270", "123456", "200800001");
    label.setPostnet("62701123401");
    label.composeLines(false);
    EXPECT_FALSE(label.hasBarcode());
    // composeLines is not called again after these two setters, so hasBarcode has to look at the
    // ZIP fields as they are now: 5 + 4 + 2 = 11 digits.
    label.setPlus4("1234");
    label.setDp("01");
    EXPECT_TRUE(label.hasBarcode());
}

TEST(PostalLabel, Lb2RecordCompactsLinesAndCarriesTheBars)
{
    PostalLabel label = addressed();
    label.setSection("7");
    label.setPlus4("1234");
    label.setPackage("12");
    label.setBreak("*", false, false);
    label.setTrackingParts("00", "270", "123456", "200800001");
    label.setPostnet("62701123401");
    const std::vector<std::string> l = splitLines(label.lb2Record(7));
    ASSERT_EQ(l.size(), 16u);
    EXPECT_EQ(l[0], "000007");
    EXPECT_EQ(l[1], "00000      ");
    EXPECT_EQ(l[2], "1");
    EXPECT_EQ(l[3], "0000");
    // Ten text lines, each exactly 45 columns wide even when blank, as l[9] is.
    for (int i = 4; i < 14; ++i)
        EXPECT_EQ(l[i].size(), 45u) << "line " << i + 1;
    // A single blank as the tail makes fitText pad to 44 columns and end with the blank, 45 in
    // all.
    EXPECT_EQ(l[5], fitText("1001 n/a  P12 ### ###", " ", 45));
    EXPECT_EQ(l[6], fitText("JANE DOE", " ", 45));
    EXPECT_EQ(l[7].substr(0, 37), fitText("12 MAIN ST", " ", 37)) << "the address moved up";
    EXPECT_EQ(l[7].substr(37, 1), "7") << "the section from column 38";
    EXPECT_EQ(l[8], fitText("SPRINGFIELD IL 62701-1234", " ", 45));
    EXPECT_EQ(l[9], std::string(45, ' '));
    // The bars are made from the 20 tracking digits and the 11 digits given to setPostnet, which
    // serve as the routing code.
    EXPECT_EQ(l[14], zintIntelligentMailLetters("00270123456200800001", "62701123401"));
    EXPECT_EQ(l[15], std::string(20, ' '));
    // The lb2x record must be an exact prefix of the lb2 record: the same first 14 lines, without
    // the bars and the blank line that end the 16.
    EXPECT_EQ(label.lb2xRecord(7), label.lb2Record(7).substr(0, label.lb2xRecord(7).size()));
    EXPECT_EQ(splitLines(label.lb2xRecord(7)).size(), 14u);

    // Record numbers wider than the field are written whole.
    EXPECT_EQ(splitLines(label.lb2Record(1234567))[0], "1234567");
}

TEST(PostalLabel, EmptyLabelsGiveEmptyRecordsExceptCsv)
{
    PostalLabel label;
    label.setAutomation(true);
    EXPECT_EQ(label.lb2Record(1), "");
    EXPECT_EQ(label.lb2xRecord(1), "");
    EXPECT_EQ(label.js2Record(), "");
    std::string expected;
    // Builds 37 quoted fields, with a comma before each one but the first. Only two have content:
    // field 13, the city line with its two separating blanks, and field 24 with Y.
    for (int i = 1; i <= 37; ++i)
        expected += std::string(i > 1 ? "," : "") + (i == 24 ? "\"Y\"" : i == 13 ? "\"  \"" : "\"\"");
    EXPECT_EQ(label.csvRecord(), expected);
}

TEST(PostalLabel, Js2RecordControlTextAndFields)
{
    PostalLabel label = addressed();
    label.setBreak("#", false, false);
    label.setExpires("2027-01");
    label.setSack("4");
    label.setSubscriber(std::string(40, 'S'));
    // js2Record takes no number as lb2Record does. It uses the one stored in the label, padded to
    // ten digits.
    label.setRecordNumber(7);
    const std::string record = label.js2Record();
    // The control text adds up to 1 + 10 + 10 + 7 + 12 = 40 characters. "\x1E" stays a literal of
    // its own because a hex escape takes in every hex digit that follows, so the zeros of the
    // record number would become part of it.
    const std::string control = std::string("\x1E") + "0000000007" + std::string(10, ' ') + "1000010" + std::string(12, ' ');
    ASSERT_EQ(control.size(), 40u);
    EXPECT_EQ(record.substr(0, 41), control + "\x1D");
    std::vector<std::string> fields;
    // Position 40 holds the GS after the control text, so the first field begins at 41.
    size_t start = 41;
    for (size_t end; (end = record.find('\x1D', start)) != std::string::npos; start = end + 1)
        fields.push_back(record.substr(start, end - start));
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(start, record.size()) << "every field ends with GS, no line end";
    EXPECT_EQ(fields[0], "") << "no bars without a tracking code";
    EXPECT_EQ(fields[2], std::string(40, 'S')) << "the key line cut to 40";
    EXPECT_EQ(fields[3], "JANE DOE");
    EXPECT_EQ(fields[7], "SPRINGFIELD IL 62701");
}

TEST(PostalLabel, CsvRecordQuotesAndBundleBreak)
{
    PostalLabel label = addressed();
    label.setName("DOE, \"JJ\"");
    label.setPackage("42");
    // With the third flag set, the package number 42 stands in the break field instead of the #,
    // just before the city line.
    label.setBreak("#", false, true);
    label.setInCounty(false);
    const std::string record = label.csvRecord();
    EXPECT_NE(record.find("\"DOE, \"\"JJ\"\"\""), std::string::npos);
    EXPECT_NE(record.find("\"62701\",\"\",\"\",\"42\",\"SPRINGFIELD IL 62701\""), std::string::npos)
        << "BREAK carries the bundle";
    // The quotes are part of the search, so the F inside SPRINGFIELD cannot satisfy it.
    EXPECT_NE(record.find("\"F\""), std::string::npos);
}
