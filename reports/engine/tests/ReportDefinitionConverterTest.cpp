// The converter from the older product's ".rpt" definitions, its built-in
// attribute table and the verifier: a definition converted, saved and read
// back compiles to the same image, and Verify finds what differs.
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportDefinitionConverter.h"
#include "reports/engine/definitions/ReportDefinitionVerifier.h"
#include "reports/engine/definitions/StoredReportDefinitions.h"
#include "reports/engine/tests/LegacyReportFiles.h"
#include "testsupport/VxTestErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace ReportImageOffsets;

// Every section, with the values that need escaping or conversion.
const char* const kSections = R"(
<Questions>
  <Question Number="1" QuestionString="Starting date" AnswerType="Date" LengthOfAnswer="10" DefaultAnswer="07/01/2026"/>
  <Question Number="2" QuestionString="Carrier &amp; route" AnswerType="String" LengthOfAnswer="20" DefaultAnswer="A&lt;B"/>
  <Question Number="3" QuestionString="Print totals" AnswerType="YesNo" LengthOfAnswer="3" DefaultAnswer="Yes"/>
  <Question Number="4" QuestionString="By ZIP" AnswerType="RadioButton" LengthOfAnswer="3" DefaultAnswer="No"/>
  <Question Number="7" QuestionString="Copies" AnswerType="Numeric" LengthOfAnswer="5" DefaultAnswer="3"/>
</Questions>
<Sort><Field Name="Af61"/><Field Name="Af60"/></Sort>
<Select>
  <Item Field1="Af7" Condition="=" Field2="{Boston &amp; Co}" Continuation=""/>
</Select>
<Template>
  <Item String="   Route &lt;list&gt; &amp; &quot;bundles&quot;      Page     "/>
  <Item String=""/>
  <Item String="Total:                  "/>
</Template>
<Fields>
  <Item Line="1" Column="40" Field="Rmf56" IndexFieldOrValue="" IndexValue="0" MaxLength="4" Decimals="0" EditMask=""/>
  <Item Line="3" Column="8" Field="Rmf2" IndexFieldOrValue="1" IndexValue="0" MaxLength="7" Decimals="2" EditMask="###.##"/>
</Fields>
<Logic>
  <Command Line="Print 1."/>
  <Command Line="Move {0} To Rmf2 1."/>
  <Command Line="Repeat. Get Address. Increment Rmf2 1. Until Rmf12 1."/>
  <Command Line="Print 3."/>
</Logic>
)";

// Works on a temporary reports folder. Legacy files, converted definitions and error files are all
// found there by report ID, so each test writes its files first and then names only the ID.
class ReportDefinitionConverterTest : public ::testing::Test {
protected:
    void SetUp() override { SetReportsFolder(reports_.Path()); }
    // The folder setting and DefinitionText live outside the fixture, so they are reset here, also
    // when a failed ASSERT ended the test before the definition was saved.
    void TearDown() override
    {
        SetReportsFolder("");
        DefinitionText.reset();
    }

    TReportImage WriteLegacyReport(const std::string& id, const std::string& name, const std::string& sections)
    {
        return reporttest::WriteLegacyReport(reports_, id, name, sections);
    }

    // Converts the ".rpt" file as the editor does and saves the ".xml" file.
    void ConvertAndSave(const std::string& id)
    {
        // The three steps hand over through shared state and must keep this order: reading fills
        // LegacyReportImage, writing takes no argument, and saving stores the result under the ID.
        ReadLegacyReportFile(reports_.File("qprprt" + id + ".rpt"), LegacyReportImage);
        WriteReportDefinition();
        SaveReportDefinition(exec_, "XML", id);
    }

    VxTempFolder reports_;
    TReportExecute exec_;
};

TEST_F(ReportDefinitionConverterTest, ConvertedDefinitionCompilesBackToTheSameImageAndVerifiesClean)
{
    const TReportImage original = WriteLegacyReport("0D", "Route Load & <Listing>", kSections);
    ConvertAndSave("0D");
    // Saving leaves no DefinitionText behind, so a second conversion starts without the first
    // one's text.
    EXPECT_FALSE(DefinitionText);

    auto back = std::make_unique<TReportImage>();
    CompileReportDefinition(ReportDefinitionFile("0D"), *back);
    // ASSERT stops at the first differing byte; with EXPECT, one shifted section would report
    // thousands.
    for (std::size_t i = 0; i < kReportImageSize; ++i)
        ASSERT_EQ(original[i], (*back)[i]) << "byte " << i;

    // An empty list means no difference was found, and in that case no error file is created
    // either.
    EXPECT_EQ(VerifyReportFile(ReportsFolder(), "0D"), TVxLines {});
    EXPECT_FALSE(std::filesystem::exists(reports_.File("qprprt0D.err")));
}

TEST_F(ReportDefinitionConverterTest, LinesCarryTheExtraAttributesTemplateNumbersAndTheBuiltInRow)
{
    WriteLegacyReport("0D", "Route Load Listing", kSections);
    // Converts without saving, so the lines can be checked by index before any file is written.
    ReadLegacyReportFile(reports_.File("qprprt0D.rpt"), LegacyReportImage);
    const TVxLines lines = ConvertLegacyReport(LegacyReportImage);

    // Guards the fixed indexes below, the highest of which is 35.
    ASSERT_GT(lines.size(), 35u);
    // The report's own attributes end at index 17. The seventeen extra ones take 18 to 34, which
    // puts the closing line at 35. Extra attribute i is therefore at 18 + i: Category05 is i = 4,
    // index 22.
    EXPECT_EQ(lines[17], "    NorthSouthLabels=\"No\"");
    EXPECT_EQ(lines[18], "    Category01=\"Yes\"");
    EXPECT_EQ(lines[20], "    Category03=\"Yes\"");
    EXPECT_EQ(lines[22], "    Category05=\"No\"");
    EXPECT_EQ(lines[27], "    CallingRoutine=\"CI_RT\"");
    EXPECT_EQ(lines[28], "    CRSubDivision=\"8,J,K,L,M\"");
    EXPECT_EQ(lines[29], "    PrintArchive=\"0\"");
    EXPECT_EQ(lines[32], "    OutPutReportEngine=\"Page\"");
    EXPECT_EQ(lines[34], "    CurrentReportID=\"\"");
    EXPECT_EQ(lines[35], "  > ");

    // The template rows are addressed relative to their opening tag, since the number of lines
    // before it depends on the other sections.
    const auto first = std::find(lines.begin(), lines.end(), "  <Template Format=\"QPv2\">");
    ASSERT_NE(first, lines.end());
    // On output the less-than sign, ampersand and quote are escaped, but the greater-than sign
    // stays plain. The row number is padded to three characters.
    EXPECT_EQ(*(first + 1), "    <Item  Number=\"  1\"  String=\"   Route &lt;list> &amp; &quot;bundles&quot;      Page     \" />");
    EXPECT_EQ(*(first + 2), "    <Item  Number=\"  2\"  String=\"\" />");
    // All 150 template rows are written although the definition gives only three; the closing tag
    // at first + 151 confirms the count.
    EXPECT_EQ(*(first + 150), "    <Item  Number=\"150\"  String=\"\" />");
    EXPECT_EQ(*(first + 151), "  </Template>");
    // The source line held several commands; each comes back as its own Command element, split
    // after the command's period.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    <Command Line=\"Repeat.\"/>"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "    <Command Line=\"Move {0} To Rmf2 1.\"/>"), lines.end());
}

TEST_F(ReportDefinitionConverterTest, AnIDWithoutARowKeepsTheSeventeenDefaults)
{
    // Eighteen lines fill indexes 0 to 17, as in a converted report, followed by the closing line.
    // Inserting seventeen attributes gives 18 + 17 + 1 = 36.
    TVxLines lines(18, "x");
    lines[17] = "    NorthSouthLabels=\"No\"";
    lines.push_back("  > ");
    // Insertion comes first because it creates the lines with their defaults, which the built-in
    // row then changes. "0Z" has no row, so the defaults must survive.
    InsertExtraReportAttributes(lines);
    ApplyBuiltInReportAttributes(lines, "0Z");
    ASSERT_EQ(lines.size(), 36u);
    for (int i = 0; i < kExtraReportAttributes; ++i) {
        const ExtraReportAttribute& attribute = ExtraReportAttributes[static_cast<std::size_t>(i)];
        EXPECT_EQ(lines[static_cast<std::size_t>(18 + i)],
                  std::string("    ") + attribute.Name + "=\"" + attribute.Default + "\"");
    }
    EXPECT_EQ(lines[35], "  > ");
}

TEST_F(ReportDefinitionConverterTest, BuiltInTableHoldsSixtyNineDistinctRows)
{
    std::set<std::string> ids;
    // The set drops repeated IDs, so the count below is of different IDs.
    for (const BuiltInReportAttributes& row : BuiltInReportAttributeRows())
        ids.insert(row.AlphaReportID);
    EXPECT_EQ(ids.size(), 69u);
    const BuiltInReportAttributes* row = FindBuiltInReportAttributes("0K");
    ASSERT_NE(row, nullptr);
    // ValueOf counts from 0, so its index is one less than the category number.
    EXPECT_STREQ(row->ValueOf(4), "Yes");   // Category05
    // A null value means the row says nothing about this attribute and the default stands.
    EXPECT_EQ(row->ValueOf(6), nullptr);     // Category07 keeps "No"
    EXPECT_STREQ(row->ValueOf(14), "FormStamper");
    EXPECT_STREQ(row->ValueOf(16), "ZX");
    // The lookup is case-sensitive: "0K" has a row, "0k" has none. An ID without a row gives null,
    // which callers must check before using the row.
    EXPECT_EQ(FindBuiltInReportAttributes("0k"), nullptr);
    EXPECT_EQ(FindBuiltInReportAttributes("3V"), nullptr);
}

TEST_F(ReportDefinitionConverterTest, VerifyNamesEachDifferenceInTheErrorFile)
{
    WriteLegacyReport("0E", "Carrier List", kSections);
    std::string changed = kSections;
    // The replacement is padded to the same six characters, so the rest of the template row keeps
    // its columns.
    changed.replace(changed.find("Total:"), 6, "Sum:  ");
    changed.replace(changed.find("Print 3."), 8, "Print 1.");
    changed.replace(changed.find("Name=\"Af60\""), 11, "Name=\"Af9\"");
    reporttest::WriteDefinition(reports_, "0E", {{"Name", "Carrier Lists"}}, changed);

    // Differences are listed in this order, one line for each section however much of it differs.
    // The trailing blanks belong to the messages. Questions, Select and Fields are unchanged and
    // add no line.
    const TVxLines expected = {"Report Name error", "Sort error  ", "Report Template Section error  ",
                               "Logic Section error  "};
    EXPECT_EQ(VerifyReportFile(ReportsFolder(), "0E"), expected);
    std::ifstream err(reports_.File("qprprt0E.err"));
    std::string line;
    std::getline(err, line);
    // getline removes only the line feed, so the remaining carriage return shows that the file's
    // lines end in CR LF.
    EXPECT_EQ(line, "Report Name error\r");
}

TEST_F(ReportDefinitionConverterTest, VerifyOfAnUnreadableDefinitionWritesNoErrorFile)
{
    WriteLegacyReport("0F", "Carrier List", kSections);
    // The start tag is never closed, so parsing fails although the legacy file is present and
    // readable.
    reports_.Write("qprprt0F.xml", "<Report Name=\"broken\"");
    EXPECT_ANY_THROW(VerifyReportFile(ReportsFolder(), "0F"));
    EXPECT_FALSE(std::filesystem::exists(reports_.File("qprprt0F.err")));
    // Neither file exists for "0G"; the message names the missing legacy file.
    EXPECT_EQ(ErrorOf([] { VerifyReportFile(ReportsFolder(), "0G"); }),
              "Report 0G has no qprprt0G.rpt to verify against");
}

}  // namespace
