// Label lines of the presort as the record source of label reports, and
// the derived memory fields.
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/records/LabelLines.h"
#include "reports/engine/records/ReportGet.h"
#include "reports/engine/values/ReportFields.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A label line with the texts at their columns (from 1).
std::string LabelLine(const std::map<std::size_t, std::string>& texts, std::size_t length = 420)
{
    std::string line(length, ' ');
    for (const auto& [column, text] : texts)
        line.replace(column - 1, text.size(), text);
    return line;
}

std::string Record(int number, const std::string& mark = "")
{
    char id[8];
    std::snprintf(id, sizeof id, "%6d", number);
    return LabelLine({{1, id}, {95, "Ann Lee"}, {157, "1 Main St"}, {219, "Springfield"}, {240, "IL"},
                      {243, "62701"}, {249, "1234"}, {396, mark}});
}

std::int32_t RecordID() { return ReadInt32(ControlField(ReportControlBlock::RecordID)); }
std::string AddressText(int entry) { return ReadAreaText(KindField(7, entry)); }

class LabelLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReportExecute = TReportExecute();
        ReportExecute.Quiet = true;
        ReportImage.fill(0);
        entry_.AlphaReportID = "3A";
        CurrentReport = &entry_;
        GatheredRecordKind = 36;
        ClearEndOfFile();
    }
    void TearDown() override
    {
        CurrentReport = nullptr;
        GatheredRecordKind = 0;
    }

    void Lines(const TVxLines& lines)
    {
        ReportExecute.PrintTextLines = lines;
        ReportExecute.PrintTextLineIndex = -1;
    }

    ReportCtrlFlds entry_;
};

TEST_F(LabelLinesTest, SamplePiecesAndEmptyAlternatesArePassedOver)
{
    const std::string emptyAlternate = LabelLine({{1, "     9"}, {396, "ALTA"}});
    Lines({Record(1), Record(2), Record(3, "SMPL"), Record(4, "SMPL"), Record(5), emptyAlternate, Record(7, "ALTA"),
           Record(8, "SMPL")});
    ReadLabelLine();
    ReadLabelLine();
    EXPECT_EQ(RecordID(), 2);
    ReadLabelLine();
    EXPECT_EQ(RecordID(), 5);
    EXPECT_EQ(ReportExecute.PrintTextLineIndex, 4);
    ReadLabelLine();
    EXPECT_EQ(RecordID(), 7);  // an alternate with an address is read
    EXPECT_FALSE(EndOfFile(5));
    ReadLabelLine();  // only a sample piece is left
    EXPECT_EQ(ReadAreaText(MemoryElement(63, 38, 41)), "N");
    EXPECT_TRUE(EndOfFile(5));
}

TEST_F(LabelLinesTest, ColumnsSpreadOverTheAddressAndMemoryFields)
{
    // Short form with a removable column 279: the columns after it are
    // read one place further left.
    Lines({LabelLine({{1, "    42"}, {7, "R"}, {10, "  12"}, {22, "CAR-RT LOT**C001  "}, {53, "W"}, {63, "11"},
                      {66, " 3"}, {95, "  Ann Lee  "}, {157, "1 Main St"}, {219, "Springfield"}, {240, "IL"},
                      {243, "62701"}, {249, "1234"}, {270, "0012"}, {275, "0034"}, {279, "4"}, {281, "D"},
                      {283, "12"}, {286, "2/3/2014"}, {297, "C001"}, {302, "S"}, {306, "T"}, {308, "abc"},
                      {354, "y"}, {356, " Keyline "}})});
    ReadLabelLine();
    EXPECT_EQ(RecordID(), 42);
    EXPECT_EQ(ReadAreaText(MemoryElement(63, 41, 41)), "R");
    EXPECT_EQ(ReadInt16(SymbolField("Rmf4", 87)), 12);
    EXPECT_EQ(ReadInt16(SymbolField("Rmf4", 82)), 1);
    EXPECT_EQ(ReadInt16(SymbolField("Rmf4", 88)), 11);
    EXPECT_EQ(ReadInt16(SymbolField("Rmf4", 81)), 3);
    EXPECT_EQ(SymbolText("Rmf64"), "CAR-RT LOT**C001");
    EXPECT_EQ(AddressText(2), "Ann Lee");
    EXPECT_EQ(AddressText(8), "62701-1234");
    EXPECT_EQ(ReadInt16(KindField(7, 12)), 12);
    EXPECT_EQ(AddressText(56), "0034");
    EXPECT_EQ(KindField(7, 57)[0], 'D');
    EXPECT_EQ(AddressText(55), "12");
    EXPECT_EQ(ReadInt32(KindField(7, 27)), 1031235);
    EXPECT_EQ(AddressText(11), "C001");
    EXPECT_EQ(KindField(7, 16)[0], 1);
    EXPECT_EQ(KindField(7, 13)[0], 1);
    EXPECT_EQ(ReadInt32(KindField(7, 66)), 0);
    EXPECT_EQ(ReadAreaText(MemoryElement(63, 8, 41)), "Y");
    EXPECT_EQ(ReadAreaText(MemoryElement(63, 7, 41)), "Keyline");
    EXPECT_EQ(ReadAreaText(MemoryElement(63, 11, 41)), "627011234   ");
}

TEST_F(LabelLinesTest, ARestartPrintsFromItsLabelAndOneLabelOnlyItsOwn)
{
    TReportExecute& x = ReportExecute;
    Lines({Record(1200), Record(1234), Record(1100)});
    x.PartialRun = x.RestartRun = true;
    x.RestartAt = 1234;
    std::vector<bool> printed;
    for (int i = 0; i < 3; ++i) {
        ReadLabelLine();
        DeriveMemoryFields(5);
        printed.push_back(!x.PartialRun);
    }
    EXPECT_EQ(printed, (std::vector<bool> {false, true, true}));

    x.RestartRun = false;
    x.PartialRun = false;
    x.OneLabelRun = true;
    x.SubscriberID = 77;
    Lines({Record(77), Record(78), Record(77)});
    printed.clear();
    ClearEndOfFile();
    for (int i = 0; i < 3; ++i) {
        ReadLabelLine();
        DeriveMemoryFields(5);
        printed.push_back(!x.PartialRun);
    }
    EXPECT_EQ(printed, (std::vector<bool> {true, false, true}));
}

TEST_F(LabelLinesTest, DerivedFields)
{
    TReportExecute& x = ReportExecute;
    x.UsesRmf77 = x.UsesRmf68 = true;
    GatheredRecordKind = 3;
    struct TBarcode {
        int Count;
        const char* Zip;
        const char* Digits;
    } barcodes[] = {{5, "62701-1234", "62701"}, {9, "62701-1234", "627011234"}, {11, "62701-1234", "62701123412"},
                    {11, "", "12"}};
    for (const TBarcode& b : barcodes) {
        WriteAreaText(KindField(7, 8), b.Zip, 10);
        WriteAreaText(KindField(7, 55), "12", 3);
        SetSymbolNumber("Rmf4", b.Count, 88);
        DeriveMemoryFields(0);
        EXPECT_EQ(SymbolText("Rmf77"), b.Digits) << b.Count << " " << b.Zip;
    }
    struct TFirms {
        int Count;
        const char* Text;
    } firms[] = {{-3, "(003)"}, {1, ""}, {45, "(045)"}, {1234, "(1234"}};
    for (const TFirms& f : firms) {
        WriteInt16(KindField(7, 31), static_cast<std::int16_t>(f.Count));
        DeriveMemoryFields(0);
        EXPECT_EQ(SymbolText("Rmf68"), f.Text) << f.Count;
    }
    SetSymbolText("Rmf64", "CAR-RT LOT");
    ReportImage[ReportImageOffsets::CharactersPerLine] = 30;
    PadEndorsementLine();
    EXPECT_EQ(SymbolText("Rmf64"), std::string(17, '*') + "CAR-RT LOT");
}

}  // namespace
