// Compiling definition files into the image: markers, sections, the
// answer conversions, the limits and the parser's errors.
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/tests/ReportTestFiles.h"
#include "testsupport/VxTestErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace ReportImageOffsets;
using reporttest::DefinitionXml;

// Writes the XML under one fixed name, replacing the previous call's file, and compiles it into a
// fresh image. It leaves the shared ReportImage alone, and a compile error passes through to the
// test.
TReportImage Compile(const VxTempFolder& folder, const std::string& xml)
{
    const std::string file = folder.Write("qprprt0Z.xml", xml);
    auto image = std::make_unique<TReportImage>();
    CompileReportDefinition(file, *image);
    return *image;
}

std::uint16_t CodeAt(const TReportImage& image, std::size_t offset) { return ReadCode(image, offset); }

// Expected token bytes, built by hand.
class Bytes {
public:
    // Appends a code low byte first: 0x5A04 becomes 04 5A. Like the other builders it returns the
    // object, so calls chain in stream order.
    Bytes& Code(TSymbolCode code)
    {
        bytes_.push_back(static_cast<std::uint8_t>(code & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(code >> 8));
        return *this;
    }
    // Appends one length byte and then the characters, with no terminator: "{Count}" becomes 7 and
    // seven characters. The text must not exceed 255 characters, or the length byte wraps.
    Bytes& Text(const std::string& text)
    {
        bytes_.push_back(static_cast<std::uint8_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    // Appends single bytes without a length; each int is cut to its low eight bits.
    Bytes& Raw(std::initializer_list<int> values)
    {
        for (int v : values)
            bytes_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // A zero byte is also the length of an empty text, so a run of zeros can stand for that many
    // empty template rows.
    Bytes& Zeros(std::size_t count)
    {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    const std::vector<std::uint8_t>& Get() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

TEST(ReportDefinitionFileTest, AnAllEmptyFilePutsEveryMarkerInItsPlace)
{
    VxTempFolder folder;
    const std::string sections = "<Questions Format=\"QPv2\"/><Sort Format=\"QPv2\"/><UserSelect Format=\"QPv2\"/>"
                                 "<Select Format=\"QPv2\"/><Template Format=\"QPv2\"/><Fields Format=\"QPv2\"/>"
                                 "<Logic Format=\"QPv2\"/>\n";
    const TReportImage image = Compile(folder, DefinitionXml({}, sections));
    // The markers enclose areas of fixed size. After the one at 2450, 15 bytes hold seven two-byte
    // sort codes and a gap byte; after the one at 2467, 424 bytes hold the user selection, which
    // puts the next marker at 2469 + 424 = 2893.
    EXPECT_EQ(CodeAt(image, 78), 0x5A01);
    EXPECT_EQ(CodeAt(image, 2450), 0x5A02);
    EXPECT_EQ(CodeAt(image, 2467), 0x5A03);
    EXPECT_EQ(CodeAt(image, 2893), 0x5A04);
    // These 150 bytes are the zero lengths of 150 empty template rows, which are stored even when
    // the definition has none.
    for (std::size_t i = 2895; i <= 3044; ++i)
        ASSERT_EQ(image[i], 0) << i;
    EXPECT_EQ(CodeAt(image, 3045), 0x5A05);
    // The two-byte number of print fields, here zero, so the next marker follows directly.
    EXPECT_EQ(CodeAt(image, 3047), 0);
    EXPECT_EQ(CodeAt(image, 3049), 0x5A06);
    EXPECT_EQ(CodeAt(image, 3051), 0x5A07);
    // Nothing may be written after the last marker, whose two bytes end at 3052.
    for (std::size_t i = 3053; i < kReportImageSize; ++i)
        ASSERT_EQ(image[i], 0) << i;
    // The header.
    EXPECT_EQ(ReadShortText(image, Name), "Test Report");
    EXPECT_EQ(image[Format], 2);
    EXPECT_EQ(image[CharactersPerInch], 2);
    EXPECT_EQ(image[LinesPerInch], 1);
    EXPECT_EQ(image[CharactersPerLine], 80);
    EXPECT_EQ(image[LinesPerPage], 66);
    EXPECT_EQ(image[BottomLine], 60);
    // Missing sections read the same as empty ones.
    EXPECT_EQ(Compile(folder, DefinitionXml({}, "")), image);
}

TEST(ReportDefinitionFileTest, HeaderAttributes)
{
    VxTempFolder folder;
    // Format ignores case and gives 0 for an unknown word, while "Cond" and "Yes" must match
    // exactly. Lines per page is kept in one byte, so 300 is stored as 300 - 256 = 44.
    struct Case {
        const char* Attribute;
        const char* Value;
        std::size_t Offset;
        int Expected;
    } cases[] = {
        {"Format", "list", Format, 2},           {"Format", "LABELS", Format, 1},
        {"Format", "Other", Format, 0},          {"CharactersPerInch", "10", CharactersPerInch, 1},
        {"CharactersPerInch", "Cond", CharactersPerInch, 3}, {"CharactersPerInch", "cond", CharactersPerInch, 0},
        {"LinesPerInch", "8", LinesPerInch, 2},   {"EachLableDiffernt", "Yes", EachLableDiffernt, 1},
        {"EachLableDiffernt", "YES", EachLableDiffernt, 0}, {"LinesPerPage", "300", LinesPerPage, 44},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compile(folder, DefinitionXml({{c.Attribute, c.Value}}, ""))[c.Offset], c.Expected)
            << c.Attribute << "=" << c.Value;
    // Names are cut to 30 characters, not refused.
    const std::string longName(40, 'N');
    EXPECT_EQ(ReadShortText(Compile(folder, DefinitionXml({{"Name", longName}}, "")), Name), longName.substr(0, 30));
}

TEST(ReportDefinitionFileTest, SortFieldsLeaveTheGapByte)
{
    VxTempFolder folder;
    const TReportImage one = Compile(folder, DefinitionXml({}, "<Sort><Field Name=\"Af9\"/></Sort>"));
    // The first sort code is at 2452, byte 2454 stays unused, and the other codes follow from 2455
    // in steps of two.
    EXPECT_EQ(CodeAt(one, 2452), 0x0708);
    EXPECT_EQ(one[2454], 0);
    EXPECT_EQ(CodeAt(one, 2455), 0);
    // Field names match without regard to case. An unknown name is stored as code 0 but still
    // takes its slot, so the fourth field lands at 2455 + 2 * 2 = 2459. Dropping it would move the
    // fields behind it.
    const TReportImage three = Compile(
        folder, DefinitionXml({}, "<Sort><Field Name=\"Af9\"/><Field Name=\"af5\"/><Field Name=\"Nothing\"/>"
                                  "<Field Name=\"Rmf61\"/></Sort>"));
    EXPECT_EQ(CodeAt(three, 2452), 0x0708);
    EXPECT_EQ(three[2454], 0);
    EXPECT_EQ(CodeAt(three, 2455), 0x0704);
    EXPECT_EQ(CodeAt(three, 2457), 0);
    EXPECT_EQ(CodeAt(three, 2459), 0x5030);
}

// A definition with each answer type, a braced select item, a template
// and three commands, against bytes written out by hand.
TEST(ReportDefinitionFileTest, ASmallDefinitionCompilesToKnownBytes)
{
    VxTempFolder folder;
    const std::string sections =
        "<Questions Format=\"QPv2\">\n"
        "<Question Number=\"1\" QuestionString=\"Title\" AnswerType=\"String\" LengthOfAnswer=\"20\" DefaultAnswer=\"Hello\"/>\n"
        "<Question Number=\"2\" QuestionString=\"Through\" AnswerType=\"Date\" LengthOfAnswer=\"10\" DefaultAnswer=\"12/31/2020\"/>\n"
        "<Question Number=\"3\" QuestionString=\"Fee\" AnswerType=\"Dollars\" LengthOfAnswer=\"8\" DefaultAnswer=\"12.50\"/>\n"
        "<Question Number=\"4\" QuestionString=\"Phone\" AnswerType=\"Phone\" LengthOfAnswer=\"12\" DefaultAnswer=\"(555) 123-4567\"/>\n"
        "<Question Number=\"5\" QuestionString=\"Copies\" AnswerType=\"Numeric\" LengthOfAnswer=\"5\" DefaultAnswer=\"2.5\"/>\n"
        "<Question Number=\"6\" QuestionString=\"Sorted?\" AnswerType=\"YesNo\" LengthOfAnswer=\"3\" DefaultAnswer=\"yes\"/>\n"
        "<Question Number=\"7\" QuestionString=\"Mail\" AnswerType=\"RadioButton\" LengthOfAnswer=\"1\" DefaultAnswer=\"TRUE\"/>\n"
        "<Question Number=\"30\" QuestionString=\"Last\" AnswerType=\"String\" LengthOfAnswer=\"40\" DefaultAnswer=\"" +
        std::string(45, 'x') + "\"/>\n"
        "</Questions>\n"
        "<Select Format=\"QPv2\"><Item Field1=\"{A&amp;lt;B &amp;amp; C}\" Condition=\"&amp;lt;=\" Field2=\"Af5\" Continuation=\"And\"/>"
        "<Item Field1=\"af9\" Condition=\"=\" Field2=\"12\" Continuation=\"\"/></Select>\n"
        "<Template Format=\"QPv2\"><Item Number=\"  1\" String=\"Name: &amp;quot;x&amp;quot; &amp;LT;\"/>"
        "<Item Number=\"  2\" String=\"\"/><Item Number=\"  3\" String=\"End\"/></Template>\n"
        "<Fields Format=\"QPv2\"><Item Line=\"1\" Column=\"7\" Field=\"Af5\" IndexFieldOrValue=\"\" IndexValue=\"0\" "
        "MaxLength=\"30\" Decimals=\"0\" EditMask=\"X\"/>"
        "<Item Line=\"3\" Column=\"1\" Field=\"Rmf2\" IndexFieldOrValue=\"4\" IndexValue=\"2\" MaxLength=\"10\" "
        "Decimals=\"2\" EditMask=\"#########\"/></Fields>\n"
        "<Logic Format=\"QPv2\"><Command Line=\"  Get   Address. \"/><Command Line=\"Move 12 To {Count}.\"/>"
        "<Command Line=\"[Top] Print.\"/></Logic>\n";
    const TReportImage image = Compile(folder, DefinitionXml({}, sections));

    // Questions and their answer slots.
    EXPECT_EQ(ReadShortText(image, QuestionString(1)), "Title");
    EXPECT_EQ(image[AnswerType(1)], atString);
    EXPECT_EQ(image[LengthOfAnswer(1)], 20);
    EXPECT_EQ(ReadShortText(image, AnswerSlot(1)), "Hello");
    // Answer slots are only byte offsets in the image, so memcpy reads the value without needing
    // alignment.
    std::int32_t date;
    std::memcpy(&date, &image[AnswerSlot(2)], 4);
    EXPECT_EQ(date, PackDate(2020, 12, 31));
    double fee;
    std::memcpy(&fee, &image[AnswerSlot(3)], 8);
    // Dollar answers are stored as an eight-byte double, while phone and numeric answers use the
    // Real6 form.
    EXPECT_EQ(fee, 12.5);
    // Only the digits of the phone number are kept; its brackets, blank and dash are dropped.
    EXPECT_EQ(Real6ToValue(&image[AnswerSlot(4)]), 5551234567.0L);
    EXPECT_EQ(Real6ToValue(&image[AnswerSlot(5)]), 2.5L);
    // "yes" and "TRUE" both become 1, so these answers are read without regard to case.
    EXPECT_EQ(image[AnswerSlot(6)], 1);
    EXPECT_EQ(image[AnswerSlot(7)], 1);
    // The default of 45 characters is cut to the question's answer length of 40.
    EXPECT_EQ(ReadShortText(image, AnswerSlot(30)), std::string(40, 'x'));
    EXPECT_EQ(CodeAt(image, 2450), 0x5A02);  // question 30's slot ends before the marker
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(ReadShortText(image, QuestionString(n)).empty(), false);

    Bytes expected;
    // The source is escaped twice: the XML parser turns &amp;lt; into &lt;, and the compiler turns
    // that into the plain sign. A braced text keeps its braces and follows code 0x360C.
    expected.Code(0x360C).Text("{A<B & C}").Code(0x3702).Code(0x0704).Code(0x3603);
    // A small whole number n is coded as 0x5B00 + n, so 12 gives 0x5B0C. The empty continuation is
    // stored as code 0.
    expected.Code(0x0708).Code(0x3704).Code(0x5B0C).Code(0);
    // Three rows are given, the second empty; 147 zero lengths fill the section up to its 150
    // rows. The upper-case entity &LT; is decoded as well.
    expected.Code(0x5A04).Text("Name: \"x\" <").Raw({0}).Text("End").Zeros(147);
    // The number of print fields, 2, low byte first.
    expected.Code(0x5A05).Raw({2, 0});
    // One field in stream order: line, column, field code, index code, index value, maximum
    // length, decimals and edit mask. An empty index is code 0. The mask always takes seven
    // characters, so "X" is padded with blanks.
    expected.Raw({1, 7}).Code(0x0704).Code(0).Raw({0, 30, 0}).Text("X      ");
    // The index 4 is coded as the number 0x5B04, and the mask of nine characters is cut to seven.
    expected.Raw({3, 1}).Code(0x3E10).Code(0x5B04).Raw({2, 10, 2}).Text("#######");
    expected.Code(0x5A06);
    // Repeated and outer blanks in a command line leave no trace in the codes. The closing period
    // has its own code, 0x3601.
    expected.Code(0x3506).Code(0x5C07).Code(0x3601);
    expected.Code(0x350A).Code(0x5B0C).Code(0x360A).Code(0x360C).Text("{Count}").Code(0x3601);
    // A bracketed label is kept as text with its brackets after code 0x360F; the command behind it
    // follows in the same stream.
    expected.Code(0x360F).Text("[Top]").Code(0x350D).Code(0x3601);
    expected.Code(0x5A07);
    const auto& bytes = expected.Get();
    // Comparing the whole run shows the order of the sections as well as their content; the loop
    // below then checks that nothing follows it.
    ASSERT_EQ(std::vector<std::uint8_t>(image.begin() + TokenStream, image.begin() + TokenStream + bytes.size()), bytes);
    for (std::size_t i = TokenStream + bytes.size(); i < kReportImageSize; ++i)
        ASSERT_EQ(image[i], 0) << i;

    // The answers read back as texts.
    EXPECT_EQ(DefaultAnswerText(image, 1), "Hello");
    // The text form is normalized and need not equal the definition's: the date comes back with
    // dashes, the amount is padded on the left to ten characters, and the phone number loses its
    // brackets.
    EXPECT_EQ(DefaultAnswerText(image, 2), "12-31-2020");
    EXPECT_EQ(DefaultAnswerText(image, 3), "     12.50");
    EXPECT_EQ(DefaultAnswerText(image, 4), "555-123-4567");
    EXPECT_EQ(DefaultAnswerText(image, 5), "2.5");
    EXPECT_EQ(DefaultAnswerText(image, 6), "Yes");
    // Question 8 is not defined, and its default reads as an empty text.
    EXPECT_EQ(DefaultAnswerText(image, 8), "");
}

// A value that is no number refuses the whole definition, naming the file,
// the section and the line of its element; the image stays as it was, so a
// report never runs on the part of its definition before the bad value.
TEST(ReportDefinitionFileTest, AValueThatIsNoNumberRefusesTheDefinitionWithItsSectionAndLine)
{
    VxTempFolder folder;
    // The root element, its twelve attributes on their own lines, ends its
    // start tag on line 13 (the line libxml2 gives it).
    const std::string questions =
        "<Questions>\n<Question Number=\"1\" QuestionString=\"A\" AnswerType=\"Numeric\" LengthOfAnswer=\"5\" "
        "DefaultAnswer=\"12\"/>\n<Question Number=\"2\" QuestionString=\"B\" AnswerType=\"Numeric\" LengthOfAnswer=\"5\" "
        "DefaultAnswer=\"many\"/>\n</Questions>\n";
    const std::string fields = "<Fields>\n<Item Line=\"x\" Column=\"1\" Field=\"Af5\" IndexFieldOrValue=\"\" IndexValue=\"0\" "
                               "MaxLength=\"3\" Decimals=\"0\" EditMask=\"\"/>\n</Fields>\n";
    const std::string logic = "<Logic><Command Line=\"Halt.\"/></Logic>\n";
    const struct {
        reporttest::TAttributes Root;
        std::string Sections, Refusal;
    } cases[] = {
        {{}, questions + logic, "section Questions, line 16: "},
        {{}, fields + logic, "section Fields, line 15: 'x' is not a valid integer value"},
        {{{"LinesPerPage", "sixty"}}, logic, "section Report, line 13: 'sixty' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        const std::string file = folder.Write("qprprt0Z.xml", DefinitionXml(c.Root, c.Sections));
        // The filler is not zero, so even a read that only cleared the image before failing would
        // be noticed.
        ReportImage.fill(0xA5);
        const std::string error = ErrorOf([&] { ReadReportDefinition(ReportXMLRts, file); });
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the file, the section and the line.
        EXPECT_EQ(error.rfind(file + ": " + c.Refusal, 0), 0u) << error;
        EXPECT_TRUE(std::all_of(ReportImage.begin(), ReportImage.end(), [](std::uint8_t b) { return b == 0xA5; }));
        // The parser is released on failure too; otherwise the next read would begin with the one
        // left by this file.
        EXPECT_EQ(ReportXMLRts.Parser, nullptr);
    }
}

TEST(ReportDefinitionFileTest, LimitsFailNamingTheFileAndLeaveTheImageAlone)
{
    VxTempFolder folder;
    std::string template151 = "<Template>";
    // One row more than the 150 the section holds; the sort list below likewise has eight fields
    // for seven places.
    for (int i = 0; i < 151; ++i)
        template151 += "<Item Number=\"1\" String=\"x\"/>";
    template151 += "</Template>";
    std::string sort8 = "<Sort>";
    for (int i = 0; i < 8; ++i)
        sort8 += "<Field Name=\"Af5\"/>";
    sort8 += "</Sort>";
    // Each section is within its own limits, but not the two together: 150 rows of 1 + 255 bytes
    // make 38,400, and 200 braced words of 2 + 1 + 202 bytes make 41,000, in all 79,400 bytes for
    // an image of 64,000.
    std::string oversized = "<Template>";
    for (int i = 0; i < 150; ++i)
        oversized += "<Item String=\"" + std::string(255, 'L') + "\"/>";
    oversized += "</Template><Logic><Command Line=\"";
    for (int i = 0; i < 200; ++i)
        oversized += "{" + std::string(200, 'w') + "} ";
    oversized += ".\"/></Logic>";
    struct Case {
        std::string Sections;
        std::string Limit;
    } cases[] = {
        {"<Questions><Question Number=\"31\" QuestionString=\"Q\" AnswerType=\"String\" LengthOfAnswer=\"1\" "
         "DefaultAnswer=\"\"/></Questions>",
         "question number 31 is outside 1 to 30"},
        {"<Questions><Question Number=\"0\" QuestionString=\"Q\" AnswerType=\"String\" LengthOfAnswer=\"1\" "
         "DefaultAnswer=\"\"/></Questions>",
         "question number 0 is outside 1 to 30"},
        {sort8, "more than 7 sort fields"},
        {template151, "more than 150 template lines"},
        {oversized, "does not fit in 64000 bytes"},
    };
    for (const Case& c : cases) {
        const std::string file = folder.Write("qprprt0Z.xml", DefinitionXml({}, c.Sections));
        ReportImage.fill(0xA5);
        const std::string error = ErrorOf([&] { ReadReportDefinition(ReportXMLRts, file); });
        // Each limit is checked with the image and the parser as well, so a refusal found late,
        // such as the size of the whole, must leave no partial result either.
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_NE(error.find(c.Limit), std::string::npos) << error;
        EXPECT_TRUE(std::all_of(ReportImage.begin(), ReportImage.end(), [](std::uint8_t b) { return b == 0xA5; }));
        EXPECT_EQ(ReportXMLRts.Parser, nullptr);
    }
}

TEST(ReportDefinitionFileTest, UnreadableFilesRaiseTheParsersThreeLines)
{
    VxTempFolder folder;
    const std::string broken = folder.Write("qprprt0Y.xml", "<Report Name=\"x\">\n<Questions>\n</Report>\n");
    // The constructor does the parsing, so a bad file fails before any section can be asked for.
    // Here Questions is still open when Report closes.
    const std::string error = ErrorOf([&] { TutReportParser parser(broken); });
    // The message has the parser's reason, the file and the line number on separate lines, each
    // ended by CR LF, the last one included.
    EXPECT_NE(error.find("\r\n" + broken + "\r\nLine "), std::string::npos) << error;
    EXPECT_EQ(error.substr(error.size() - 2), "\r\n");

    const std::string missing = folder.File("qprprt0X.xml");
    EXPECT_NE(ErrorOf([&] { TutReportParser parser(missing); }).find(missing), std::string::npos);

    // This file is well-formed XML, so it passes the parser and is refused for its root element
    // alone.
    const std::string other = folder.Write("qprprt0W.xml", "<Other/>\n");
    const std::string notReport = ErrorOf([&] { TutReportParser parser(other); });
    EXPECT_NE(notReport.find("No Report element"), std::string::npos) << notReport;
    EXPECT_NE(notReport.find(other), std::string::npos) << notReport;

    // A header number that is not one fails the read with the image unchanged.
    const std::string badNumber = folder.Write("qprprt0V.xml", DefinitionXml({{"LinesPerPage", "sixty"}}, ""));
    // A recognizable value, so that the check below can tell an untouched image from a cleared
    // one.
    ReportImage.fill(7);
    EXPECT_NE(ErrorOf([&] { ReadReportDefinition(ReportXMLRts, badNumber); }).find("sixty"), std::string::npos);
    EXPECT_EQ(ReportImage[0], 7);
}

TEST(ReportDefinitionFileTest, EntitiesAreNotSubstitutedAndNothingIsFetched)
{
    VxTempFolder folder;
    // The file really exists, so an entity that was loaded would have text to show; with a missing
    // file the search for "SECRET" would prove nothing.
    const std::string secret = folder.Write("secret.txt", "SECRET");
    const std::string file = folder.Write(
        "qprprt0Z.xml", "<!DOCTYPE Report [<!ENTITY s SYSTEM \"file://" + secret + "\">]>\n" +
                            DefinitionXml({{"Name", "&s;"}}, ""));
    // An external entity in an attribute is refused, and never read.
    ReportImage.fill(0);
    const std::string error = ErrorOf([&] { ReadReportDefinition(ReportXMLRts, file); });
    EXPECT_NE(error.find(file), std::string::npos) << error;
    // The refusal must not quote the content of the other file either.
    EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
    EXPECT_EQ(ReportImage[0], 0);
}

TEST(ReportDefinitionFileTest, TheUserSelectAreaTakesAt424Bytes)
{
    auto image = std::make_unique<TReportImage>();
    // Exactly full: the last byte lands at index 423 of the area, and the token stream directly
    // behind it must still be zero.
    WriteUserSelectItems(*image, std::string(424, '\1'));
    EXPECT_EQ((*image)[UserSelect + 423], 1);
    EXPECT_EQ((*image)[TokenStream], 0);
    // One byte too many, with a different value: the area still starting with 1 shows that the
    // length is checked before anything is copied.
    const std::string error = ErrorOf([&] { WriteUserSelectItems(*image, std::string(425, '\2')); });
    EXPECT_NE(error.find("at most 424"), std::string::npos) << error;
    EXPECT_EQ((*image)[UserSelect], 1);
}

}  // namespace

namespace {

TEST(ReportWorkFolderTest, IsTheProgramsTemporaryFolderWithItsSlash)
{
    // The slash at the end lets callers append a file name directly. A doubled slash would mean
    // that one was added to a path that already had it.
    const std::string& folder = ReportWorkFolder();
    // back() is undefined on an empty string, so the test must stop here if the folder is empty.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(folder.find("//"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
