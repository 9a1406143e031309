// The report archive's readers as tables: identifiers, kept lines, counts,
// the report element and the Postage Info serial numbers.
#include "closeissue/sortinput/SortArchive.h"
#include "closeissue/sortinput/TPostalSortThread.h"

#include "base/VxException.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

using namespace closeissue;

TEST(SortArchive, TheTwelveReadersIdentifiers)
{
    struct Case {
        TSortOutput output;
        const char* periodical[2];  // tag style off, on
        const char* marketing[2];
    } cases[] = {
        {TSortOutput::Stats, {"07", "07"}, {"08", "08"}},
        {TSortOutput::Qual, {"23", "23"}, {"24", "24"}},
        {TSortOutput::AddressLabels, {"04", "04"}, {"03", "03"}},
        {TSortOutput::SackTags, {"2O", "37"}, {"2N", "39"}},
        {TSortOutput::PalletPlacards, {"32", "38"}, {"1C", "1B"}},
        {TSortOutput::PostageInfo, {"ZX", "ZX"}, {"ZY", "ZY"}},
    };
    for (const auto& c : cases)
        for (int style = 0; style < 2; ++style) {
            EXPECT_EQ(ArchiveReportID(true, c.output, style == 1), c.periodical[style]);
            EXPECT_EQ(ArchiveReportID(false, c.output, style == 1), c.marketing[style]);
        }
}

TEST(SortArchive, KeptLines)
{
    EXPECT_TRUE(KeepArchiveLine("[LANDSCAPE]", true, TSortOutput::Qual));
    EXPECT_TRUE(KeepArchiveLine("[PORTRAIT]", true, TSortOutput::Qual));
    EXPECT_FALSE(KeepArchiveLine("[LANDSCAPE]", false, TSortOutput::Qual));
    EXPECT_FALSE(KeepArchiveLine("[LANDSCAPE]", true, TSortOutput::Stats));
    EXPECT_FALSE(KeepArchiveLine("[Header]", true, TSortOutput::AddressLabels));
    EXPECT_TRUE(KeepArchiveLine(" [not first]", true, TSortOutput::AddressLabels));
}

namespace {

// A line source of `total` fetches, the last one "[Done]".
std::function<std::string()> Lines(int total, std::vector<std::string> start = {})
{
    auto fetched = std::make_shared<int>(0);
    return [=] {
        const int n = (*fetched)++;
        if (n == total - 1) return std::string("[Done]");
        return n < static_cast<int>(start.size()) ? start[static_cast<std::size_t>(n)] : "line " + std::to_string(n);
    };
}

TArchiveLines Read(const std::function<std::string()>& next, std::vector<int>* progress = nullptr)
{
    return ReadArchiveLines(
        next, [](const std::string& line) { return KeepArchiveLine(line, true, TSortOutput::Stats); },
        [progress](int count) {
            if (progress) progress->push_back(count);
        },
        nullptr);
}

}  // namespace

TEST(SortArchive, CountsEmptyLinesAndFailures)
{
    std::vector<int> progress;
    const TArchiveLines hundred = Read(Lines(100), &progress);
    EXPECT_EQ(hundred.count, 100);
    EXPECT_EQ(hundred.kept.size(), 99u);
    EXPECT_EQ(progress, std::vector<int> {100});

    const TArchiveLines blank = Read(Lines(4, {"first", "", "[skipped]"}));
    EXPECT_EQ(blank.kept, (std::vector<std::string> {"first", " "}));
    EXPECT_EQ(blank.count, 4);

    EXPECT_EQ(Read(Lines(3, {"[a]", "[b]"})).count, -1);  // nothing kept
    int n = 0;
    const TArchiveLines failed = Read([&n]() -> std::string {
        if (++n == 3) throw EVxException("engine gone");
        return "kept";
    });
    EXPECT_EQ(failed.count, -1);
    EXPECT_EQ(failed.kept.size(), 2u);
}

TEST(SortArchive, TheReportElementFollowsTheRootTagAndStaysWellFormed)
{
    const std::vector<std::string> document {"<?xml version=\"1.0\"?>",
                                             "<tags xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                             "xsi:noNamespaceSchemaLocation=\"tags.xsd\">",
                                             "<tag>1</tag>", "</tags>", "[Done]"};
    std::size_t at = 0;
    const std::string element = ArchiveReportElement("07/08/2026", "News&Views \"2\".zcl", "Sack Tags <2in>   ", 42);
    const TArchiveLines lines = ReadArchiveLines(
        [&] { return document[at++]; }, [](const std::string& line) { return line[0] != '['; }, nullptr,
        [&](const std::string& line, std::vector<std::string>& kept) {
            if (line.find("xsi:noNamespaceSchemaLocation") != std::string::npos) kept.push_back(element);
        });
    ASSERT_EQ(lines.kept.size(), 5u);
    EXPECT_EQ(lines.kept[2], "<report date=\"07/08/2026\" list=\"News&amp;Views &quot;2&quot;.zcl\" "
                             "report=\"Sack Tags &lt;2in>\" site=\"42\" />");
    std::string text;
    for (const std::string& line : lines.kept) text += line + "\n";
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "tags.xml", nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    xmlFreeDoc(doc);
}

TEST(SortArchive, PostageInfoGivesTheSerialNumbersAndFlags)
{
    std::string line(500, ' ');
    line[0] = '0';
    line.replace(399, 12, "000000000042");
    line.replace(412, 8, "00000007");
    line.replace(421, 9, "000001234");
    line[457] = 'y';
    line[488] = 'N';
    TPostageInfoState state;
    ReadPostageInfoLine("1 another record", state);
    EXPECT_FALSE(state.seen);
    ReadPostageInfoLine(line, state);
    EXPECT_TRUE(state.seen);
    EXPECT_EQ(state.palletSerial, 42);
    EXPECT_EQ(state.traySerial, 7);
    EXPECT_EQ(state.pieceSerial, 1234);
    EXPECT_TRUE(state.fullService);
    EXPECT_FALSE(state.periodicalPending);
    line.replace(412, 8, "0000000x");
    EXPECT_THROW(ReadPostageInfoLine(line, state), EConvertError);
}

#include "closeissue/tests/CloseIssueFixture.h"

using closeissuetest::CloseIssueFixture;

TEST_F(CloseIssueFixture, TheArchiveRowNameComesFromTheReportTableOnly)
{
    Sql({"delete from TBL_REPORT", "insert into TBL_REPORT (REPORT_ID, REPORT_NAME, ALPHA_REPORT_ID) values (1, 'Statistics', '07')",
         "insert into TBL_REPORT (REPORT_ID, REPORT_NAME, ALPHA_REPORT_ID) values (2, 'Postage', 'ZX')"});
    EXPECT_EQ(ArchiveReportName(list.dbcList, list.ibtList, "07"), "Statistics" + std::string(21, ' '));
    EXPECT_EQ(ArchiveReportName(list.dbcList, list.ibtList, "04"), "");  // not another report's name
    EXPECT_EQ(ArchiveReportName(list.dbcList, list.ibtList, "ZX"), "");
}
