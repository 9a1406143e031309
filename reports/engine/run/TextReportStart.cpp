// The start state of a text report run (see TextReportStart.h).
#include "reports/engine/run/TextReportStart.h"

#include "foundation/text/VxDateTime.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"

#include <algorithm>

namespace {

using namespace ReportImageOffsets;

void ClearArea(int kind, std::size_t bytes = 0)
{
    const auto area = ReportArea(kind);
    std::fill_n(area.begin(), bytes ? std::min(bytes, area.size()) : area.size(), 0);
}

void SetText(int entry, const std::string& text) { WriteAreaText(ControlField(entry), text, MemoryDictionary()[static_cast<std::size_t>(entry)].Width); }

TPackedDate PackedUSDate(const std::string& text)
{
    if (text.size() < 10)
        return 0;
    return PackDate(std::stoi(text.substr(6, 4)), std::stoi(text.substr(0, 2)), std::stoi(text.substr(3, 2)));
}

void FillControlBlock(TReportExecute& exec)
{
    ClearArea(kMemoryControlBlock);
    WriteInt32(ControlField(54), exec.IssueDatePacked);
    WriteInt32(ControlField(53), exec.LastIssueDatePacked);
    WriteInt16(ControlField(57), ReportImage[BlankLabelsPerPackage]);
    WriteInt16(ControlField(ReportControlBlock::PageLength), ReportImage[LinesPerPage]);
    SetText(45, exec.ReportTitleLine.substr(0, 30));
    SetText(44, ReadAreaText(FieldByColumn(3, "List_Name")).substr(0, 30));
    SetText(70, "qp2win");
    SetText(71, RunReportID());
    try {
        WriteInt32(ControlField(82), PackedUSDate(exec.NewspaperIssueDate));
    } catch (const std::exception&) {
        WriteInt32(ControlField(82), 0);
    }
    exec.Cancelled = exec.CancelRequest = exec.Halted = false;
}

void ClearMemoryArrays()
{
    ClearArea(62);
    ClearArea(64);
    ClearArea(63, 50 * 41);
    ClearArea(72, 50);
    ClearArea(65);
    for (int kind = 66; kind <= 70; ++kind)
        ClearArea(kind);
}

void PublisherAddress()
{
    std::vector<std::string> lines;
    for (const char* column : {"PUBLICATION_NAME", "ADDR1", "ADDR2"})
        lines.push_back(ReadAreaText(FieldByColumn(3, column)));
    const std::string city = ReadAreaText(FieldByColumn(3, "CITY"));
    const std::string state = ReadAreaText(FieldByColumn(3, "STATE"));
    const std::string zip = ReadAreaText(FieldByColumn(3, "ZIP"));
    if (!city.empty() || !state.empty() || !zip.empty()) {
        std::string line = city.substr(0, 21);
        line = (line + " ").substr(0, 22);
        line = (line + state).substr(0, 23);
        line = (line + " ").substr(0, 24);
        lines.push_back((line + zip).substr(0, 34));
    }
    int element = 1;
    for (const std::string& line : lines)
        if (!line.empty())
            WriteAreaText(MemoryFieldAddress(68, 28, element++), line, 80);
}

void StartDates()
{
    const TDateTime today = WorkingToday();
    const std::string us = DateToStrUS(today);  // mm/dd/yyyy
    const TPackedDate packed = PackedUSDate(us);
    const std::string short_ = FormatReportFieldValue(fmtDateMDY, &packed, WidthDecimals(8, 0));
    SetText(39, short_);
    const int month = std::clamp(std::stoi(us.substr(0, 2)), 0, 12);
    SetText(46, std::string(MonthAbbreviations[month]) + short_.substr(2, 6));
    SetText(47, "Page ");
    WriteInt16(ControlField(ReportControlBlock::PageNumber), 1);
    WriteInt16(ControlField(ReportControlBlock::LineNumber), 1);
    ControlField(ReportControlBlock::PageFull)[0] = 0;
}

void ResetInterpreter(TReportExecute& exec)
{
    exec.RepeatStack.Depth = exec.WhileStack.Depth = exec.LinkStack.Depth = 0;
    WriteInt16(ControlField(ReportControlBlock::Subscript1), ReportImage[NumberOfLabelsAcross]);
    exec.Position = 0;
    exec.CurrentLine.assign(kReportLineLength, ' ');
    exec.LinePosition = 1;
    exec.UpperCase = exec.LargeLetters = exec.Continuation = exec.ContinuationClosing = false;
    exec.CommaDelimited = exec.QuotedLine = exec.FormFeed = false;
    exec.LineComplete = true;
    exec.GetCount = 0;
    ControlField(77)[0] = 0;
    ControlField(79)[0] = 0;
    WriteInt16(ControlField(62), ReportImage[CharactersPerLine]);
    exec.LabelCounter = 0;
    exec.InsideSackTrayLabel = false;
    exec.PendingText.clear();
    exec.HashLabel = exec.LabelCountLabel = false;
    ClearArea(72, 50);
}

void StartSettings(TReportExecute& exec)
{
    exec.VacationPackRoute = ReadListNumber([] { return ConfigTree->List.Newspaper.VacationPackRoute.GetAsInt32(); });
    exec.UseTaxDistricts = ReadListFlag([] { return ConfigTree->List.Tax.UseDistricts.GetAsBoolean(); });
    exec.PrintEndorsementLine = ReadListFlag([] { return ConfigTree->List.PostalSort.Standard.PrintOEL.GetAsBoolean(); });
    const std::string please = TrimBlanks(ReadListText([] { return ConfigTree->List.Renewal.PleaseReturnLine.GetAsString(); }));
    if (!please.empty()) {
        WriteAreaText(MemoryFieldAddress(63, 18, 33), please.substr(0, 30), 40);
        if (please.size() > 30)
            WriteAreaText(MemoryFieldAddress(63, 18, 34), please.substr(30, 30), 40);
    }
}

}  // namespace

void BeginTextReportRun(TReportExecute& exec)
{
    FillControlBlock(exec);
    exec.SiteText = std::to_string(ReadListNumber([] { return ConfigTree->User.SiteID.GetAsInt32(); }));
    exec.DealerDecimalPlaces = ConfigTree ? ReadListNumber([] { return ConfigTree->List.Dealer.Edit.DecimalPlaces.GetAsInt32(); }) : 2;
    WriteReportSettingsXml(exec.PrintJobLines);
    ReportImage[NumberOfLabelsAcross] = 1;
    if (!(CurrentReport && CurrentReport->NorthSouthLabels))
        ReportImage[EachLableDiffernt] = 1;
    ClearMemoryArrays();
    if (RunReportID() == "0C")
        WriteInt16(MemoryFieldAddress(64, 20, 7),
                   ReadListText([] { return ConfigTree->List.Renewal.RateStyle.GetAsString(); }) == "LCNI" ? 1 : 0);
    PublisherAddress();
    StartDates();
    const std::size_t rowLength = static_cast<std::size_t>(ReportImage[NumberOfLabelsAcross]) * ReportImage[CharactersPerLine];
    for (std::string& row : exec.LabelRows)
        row.assign(rowLength, ' ');
    exec.LabelRow = 1;
    exec.LabelStartColumn = 0;
    exec.RowPosition = 1;
    ResetInterpreter(exec);
    StartSettings(exec);
}

void RunReportProgram(TReportExecute& exec)
{
    exec.EightLineLabels =
        ReportOutputKind() == 1 && CurrentReport && CurrentReport->ArchiveFileName == "SRLABELS" &&
        ReadListText([] { return ConfigTree->User.RenewalLabelLines.GetAsString(); }) == "8";
    if (RunReportID() == "0P")
        ReportImage[AnswerSlot(14)] = exec.EightLineLabels ? 1 : 0;
    ExecuteReportBlock();
}

void EndTextReportRun(TReportExecute& exec)
{
    const int kind = ReportOutputKind();
    exec.PrintJobLines.push_back(kind >= 1 && kind <= 4 ? "</labels>" : "</report>");
    exec.PrintJobLines.push_back("</printjob>");
}
