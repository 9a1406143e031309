// Print-line composition and line output (see PrintLines.h).
#include "reports/engine/output/PrintLines.h"

#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/program/ReportOperands.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"

#include <array>
#include <cstring>

namespace {

using namespace ReportImageOffsets;

TReportExecute& X() { return ReportExecute; }

// The block letters: A-Z, 0-9, "-", "+", "*", blank; seven rows of five.
const char* const kGlyphs[40][7] = {
    {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"},
    {"XXXX.", "X...X", "X...X", "XXXX.", "X...X", "X...X", "XXXX."},
    {".XXX.", "X...X", "X....", "X....", "X....", "X...X", ".XXX."},
    {"XXX..", "X..X.", "X...X", "X...X", "X...X", "X..X.", "XXX.."},
    {"XXXXX", "X....", "X....", "XXX..", "X....", "X....", "XXXXX"},
    {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "X...."},
    {".XXXX", "X....", "X....", "X.XXX", "X...X", "X...X", "XXXXX"},
    {"X...X", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"},
    {".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."},
    {"....X", "....X", "....X", "....X", "....X", "X...X", ".XXX."},
    {"X....", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"},
    {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"},
    {"X...X", "XX.XX", "X.X.X", "X...X", "X...X", "X...X", "X...X"},
    {"X...X", "X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X"},
    {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."},
    {"XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."},
    {".XXX.", "X...X", "X...X", "X...X", "X.X.X", "X..X.", ".XX.X"},
    {"XXXX.", "X...X", "X...X", "XXXX.", "XX...", "X.X..", "X..X."},
    {".XXXX", "X....", "X....", ".XXX.", "....X", "....X", "XXXX."},
    {"XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.."},
    {"X...X", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."},
    {"X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."},
    {"X...X", "X...X", "X...X", "X...X", "X.X.X", "XX.XX", "X...X"},
    {"X...X", "X...X", ".X.X.", "..X..", ".X.X.", "X...X", "X...X"},
    {"X...X", "X...X", "X...X", ".X.X.", "..X..", "..X..", "..X.."},
    {"XXXXX", "X....", ".X...", "..X..", "...X.", "....X", "XXXXX"},
    {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."},
    {"...X.", "..XX.", ".X.X.", "...X.", "...X.", "...X.", "..XXX"},
    {".XXX.", "X...X", "....X", "...X.", "..X..", ".X...", "XXXXX"},
    {".XXX.", "X...X", "....X", ".XXX.", "....X", "X...X", ".XXX."},
    {"...XX", "..X.X", ".X..X", "XXXXX", "....X", "....X", "....X"},
    {".XXXX", "X....", "X....", ".XXXX", "....X", "....X", "XXXX."},
    {".XXX.", "X....", "X....", "XXXX.", "X...X", "X...X", ".XXX."},
    {".XXXX", "X...X", "....X", "...X.", "...X.", "...X.", "...X."},
    {".XXX.", "X...X", "X...X", ".XXX.", "X...X", "X...X", ".XXX."},
    {".XXX.", "X...X", "X...X", ".XXXX", "....X", "....X", "..XX."},
    {".....", ".....", ".....", "XXXXX", ".....", ".....", "....."},
    {".....", "..X..", "..X..", "XXXXX", "..+..", "..X..", "....."},
    {".....", "X.X.X", ".XXX.", "XXXXX", ".XXX.", "X.X.X", "....."},
    {".....", ".....", ".....", ".....", ".....", ".....", "....."},
};

int GlyphIndex(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= '0' && c <= '9')
        return 26 + (c - '0');
    switch (c) {
    case '-': return 36;
    case '+': return 37;
    case '*': return 38;
    case ' ': return 39;
    default: return -1;
    }
}

std::string GlyphRow(int glyph, int row)
{
    std::string text = kGlyphs[glyph][row];
    for (char& c : text)
        if (c == '.')
            c = ' ';
    return text;
}

std::uint8_t* FieldRecord(int i)
{
    return ReportImage.data() + X().PrintFieldsOffset + kPrintFieldRecordSize * static_cast<std::size_t>(i);
}

std::string Fit(const std::string& text, std::size_t width)
{
    std::string fitted = text.substr(0, width);
    return fitted + std::string(width - fitted.size(), ' ');
}

void BlankFirstMarks(std::string& text)
{
    for (const char mark : {'\x10', '\x11', '\xF9'})
        if (const std::size_t at = text.find(mark); at != std::string::npos)
            text[at] = ' ';
}


void ReportSetUp(int& line)
{
    TReportExecute& x = X();
    if (RunReportID() == "2C") {
        WriteInt16(MemoryFieldAddress(64, 20, 2), static_cast<std::int16_t>(6 * (x.NoticeMessageType - 1) + x.NoticeNumber));
        if (x.NoticeTypeID == 1 || x.NoticeTypeID == 2) {
            StoreDefaultAnswer(8, x.NoticeTypeID == 1 ? "Yes" : "");
            StoreDefaultAnswer(9, x.NoticeTypeID == 2 ? "Yes" : "");
        }
    }
    if (CurrentReport && CurrentReport->ArchiveFileName == "SRPF") {
        StoreDefaultAnswer(10, std::to_string(x.NoticeNumber));
        AddressField("NOTICE_TYPE_ID")[0] = static_cast<std::uint8_t>(x.NoticeMessageType);
        if (line == 1 && ReadListFlag([] { return ConfigTree->List.PrintToMail.UseHeaderAA.GetAsBoolean(); }))
            line = 51;
    }
}

// The large-print bundle tops print an XML document, so their texts go in
// escaped: when titled by their ID, and when the close runs them under the
// subdivision of their set.
bool XmlDocumentReport()
{
    const std::string outputID = X().OutputReportID.substr(0, 2);
    const std::string id = CurrentReport ? CurrentReport->AlphaReportID : std::string();
    return outputID == "2T" || outputID == "3C" || id == "2T" || id == "3C";
}

// The text of a text field as the composition prints it.
std::string TextValue(int kind, int number, const std::uint8_t* address, const std::uint8_t* record, unsigned options,
                      std::uint16_t width, bool wholeLine)
{
    // The literals have no descriptor; every other field was just resolved.
    const FieldDescriptor* field = kind == kKindVariable ? nullptr : SelectedField(number);
    std::string text = field && field->Type == rftText ? ReadFieldText(address, field->Width) : ReadAreaText(address);
    if (XmlDocumentReport())
        text = EscapeXmlText(text);
    const std::size_t maxLength = record[7];
    if (kind == 7 && (number == 60 || number == 61) && AddressField("NAME_TYPE_ID")[0] != 2) {
        std::string prefix, first, last, suffix;
        SplitFieldText(ReadAreaText(AddressField("Af3")), prefix, first, last, suffix);
        while (!first.empty() && first.back() == ' ')
            first.pop_back();
        return Fit(number == 61 ? last : first, maxLength);
    }
    if (kind == 7 && number == FieldNumberByColumn(7, "ZIP") && maxLength == 9 && record[8] == 0) {
        const std::string zip = Fit(text, 10);
        return zip.substr(0, 5) + zip.substr(6, 4);
    }
    if (options & fmtText) {
        std::uint8_t stored[256];
        stored[0] = static_cast<std::uint8_t>(text.size());
        std::memcpy(stored + 1, text.data(), text.size());
        return FormatReportFieldValue(options, stored, width);
    }
    return wholeLine ? text : Fit(text, maxLength);
}

std::string ValueText(int kind, int number, const std::uint8_t* record, int type, const std::uint8_t* address,
                      bool wholeLine)
{
    const int maxLength = record[7];
    std::uint16_t width = static_cast<std::uint16_t>(maxLength);
    unsigned options = 0;
    if (type == 4 || type == 5 || (type >= 7 && type <= 12)) {
        width = static_cast<std::uint16_t>(record[8] * 32 + maxLength);
        options = EditMaskOptions(std::string(reinterpret_cast<const char*>(record + 10), std::min<int>(record[9], 7)), type);
    }
    switch (type) {
    case 1: {
        const std::string text = FormatReportFieldValue(fmtByte, address, WidthDecimals(3, 0));
        return maxLength == 2 || maxLength == 1 ? text.substr(text.size() - static_cast<std::size_t>(maxLength)) : text;
    }
    case 3: return address[0] ? "Yes" : "No ";
    case 4: return TextValue(kind, number, address, record, options, width, wholeLine);
    case 5: return FormatReportFieldValue(options, address, width);
    case 6: return FormatReportFieldValue(fmtDateMDY, address, width);
    case 7: return FormatReportFieldValue(fmtPhone | options, address, width);
    case 8: return FormatReportFieldValue(fmtReal6 | options, address, width);
    case 9: return FormatReportFieldValue(fmtDouble | options, address, width);
    case 10: return FormatReportFieldValue(fmtByte | options, address, width);
    case 11: return FormatReportFieldValue(fmtLongInt | options, address, width);
    case 12: return FormatReportFieldValue(fmtWord | options, address, width);
    case 21: {
        const FieldDescriptor* field = SelectedField(number);
        const std::string text(reinterpret_cast<const char*>(address), field ? field->ElementSize : 0);
        return text >= " " && text <= "~" ? text : " ";
    }
    default: return std::string();
    }
}

// Resolves one print field: its type and the address of its value.
bool ResolveField(const std::uint8_t* record, int& kind, int& number, int& type, std::uint8_t*& address)
{
    TReportExecute& x = X();
    kind = record[3];
    number = record[2];
    if (RunReportID() == "0P" && kind == 7 && number == 42) {
        const std::string key = x.SortKey + std::string(16, ' ');
        WriteInt16(ControlField(42), static_cast<std::int16_t>((LenientNumber(key.substr(14, 1)) - 1) * 6 +
                                                                LenientNumber(key.substr(15, 1))));
        kind = kMemoryControlBlock;
    }
    if (kind == 25 && x.FilesUsed[26] == 'x')
        kind = 27;
    if (kind == kKindVariable) {
        if (number < 1 || number > x.StringLiteralCount)
            return false;
        address = MemoryFieldAddress(kKindVariable, 34, number);
        for (int i = 1; i <= address[0]; ++i)
            if (address[i] == '|')
                address[i] = ' ';
        type = 4;
        return true;
    }
    if (kind == kKindRelation) {
        type = number;
        return false;
    }
    const bool file = kind >= 1 && kind <= 50;
    const bool memory = kind >= 61 && kind <= 80 && kind != 71 && kind != 73;
    if (!file && !memory)
        return false;
    if (!SelectFieldArea(kind))
        return false;
    const FieldDescriptor* field = SelectedField(number);
    if (!field)
        return false;
    int subscript = 1;
    if (field->Parent) {
        if (record[5] == kKindSmallNumber) {
            subscript = record[4];
        } else {
            const FieldDescriptor* index = SelectedField(record[4]);
            if (!index)
                return false;
            subscript = ReadInt16(FieldAddress(record[4], index->Parent ? record[6] : 1));
        }
        if (const int message = SelectNoticeMessage(kind, *field); message > 0)
            subscript = message;
    }
    address = FieldAddress(number, subscript);
    type = field->Type;
    return true;
}

void Place(std::string& composed, std::string& commaText, const std::string& value, int column, bool wholeLine)
{
    TReportExecute& x = X();
    if (wholeLine) {
        composed = value;
    } else if (!x.CommaDelimited || x.QuotedLine) {
        if (column < 1)
            column = 1;
        for (std::size_t i = 0; i < value.size() && static_cast<std::size_t>(column - 1) + i < composed.size(); ++i)
            composed[static_cast<std::size_t>(column - 1) + i] = value[i];
    } else {
        std::string trimmed = TrimBlanks(value);
        if (trimmed.empty())
            trimmed = value.substr(0, 1);
        commaText += "\"" + trimmed + "\",";
        if (commaText.size() > kReportLineLength)
            ReportRunLimit("a comma-delimited line longer than 255 characters");
    }
}

void CopyIntoRow(std::string& row, std::size_t from, const std::string& text)
{
    if (from < 1 || from - 1 + text.size() > kReportLineLength)
        ReportRunLimit("a label text past position 255");
    if (row.size() < from - 1 + text.size())
        row.resize(from - 1 + text.size(), ' ');
    row.replace(from - 1, text.size(), text);
}

void FinishComposition(std::string composed, const std::string& commaText)
{
    TReportExecute& x = X();
    if (ReportImage[NumberOfLabelsAcross] < 2) {
        if (!x.CommaDelimited || x.QuotedLine) {
            if (x.UpperCase)
                composed = Upper(composed);
            x.CurrentLine = composed;
        } else {
            x.CurrentLine = commaText;
        }
        x.LinePosition = static_cast<int>(composed.size());
        return;
    }
    if (composed.empty())
        return;
    if (x.LabelRow < 1 || x.LabelRow > kLabelRowCount)
        ReportRunLimit("label row " + std::to_string(x.LabelRow) + " is outside 1 to 26");
    std::string& row = x.LabelRows[static_cast<std::size_t>(x.LabelRow - 1)];
    const bool escape = composed.find('\x1B') != std::string::npos || row.find('\x1B') != std::string::npos;
    if (!escape) {
        if (x.UpperCase)
            composed = Upper(composed);
        CopyIntoRow(row, static_cast<std::size_t>(x.LinePosition + x.LabelStartColumn), composed);
        x.LinePosition += static_cast<int>(composed.size());
        return;
    }
    if (x.LabelStartColumn == 0)
        x.RowPosition = 1;
    else if (row.find('\x1B') == std::string::npos)
        x.RowPosition = x.LabelStartColumn + 1;
    CopyIntoRow(row, static_cast<std::size_t>(x.RowPosition), composed);
    x.RowPosition += composed.find('\x1B') != std::string::npos ? static_cast<int>(composed.size())
                                                                 : ReportImage[CharactersPerLine];
}

}  // namespace

unsigned EditMaskOptions(const std::string& mask, int type)
{
    unsigned options = 0;
    if (mask.find_first_of("Bb") != std::string::npos)
        options |= fmtBlankZero;
    if (type == 7)
        return options;
    if (mask.find("$$") != std::string::npos)
        options |= fmtFloatingDollar;
    else if (mask.find('$') != std::string::npos)
        options |= fmtFixedDollar;
    if (mask.find(',') != std::string::npos)
        options |= fmtCommas;
    if (mask.find('*') != std::string::npos)
        options |= fmtAsteriskFill;
    if (mask.find('-') != std::string::npos)
        options |= fmtTrailingSign;
    else if (mask.find('C') != std::string::npos)
        options |= fmtCredit;
    if (mask.find('R') != std::string::npos)
        options |= fmtText;
    if (mask.find('0') != std::string::npos)
        options |= fmtZeroFill;
    return options;
}

void ComposePrintLine()
{
    TReportExecute& x = X();
    int line = x.Subscript;
    if (line < 1 || line > kTemplateLines)
        ReportRunLimit("print line " + std::to_string(line) + " is outside 1 to 150");
    ReportSetUp(line);
    const std::size_t at = x.TemplateOffsets[static_cast<std::size_t>(line)];
    std::string composed = at ? ReadShortText(ReportImage, at) : std::string();
    std::string commaText;
    for (int i = 0; i < x.PrintFieldCount; ++i) {
        const std::uint8_t* record = FieldRecord(i);
        if (record[0] != line)
            continue;
        int kind = 0, number = 0, type = 0;
        std::uint8_t* address = nullptr;
        const bool wholeLine = record[3] == kMemoryControlBlock && record[2] == 64;
        if (!ResolveField(record, kind, number, type, address))
            continue;
        std::string value = ValueText(kind, number, record, type, address, wholeLine);
        if (type == 4 && !wholeLine)
            BlankFirstMarks(value);
        Place(composed, commaText, value, record[1], wholeLine);
    }
    FinishComposition(composed, commaText);
}

void FlushPrintLine()
{
    TReportExecute& x = X();
    std::string& line = x.CurrentLine;
    const bool recordMarker = line.find("****RSIDN****") != std::string::npos;
    if (x.LineComplete) {
        if (line.empty())
            line = " ";
        const std::size_t last = line.find_last_not_of(' ');
        line.erase(last == std::string::npos ? 1 : last + 1);
    }
    if (x.LargeLetters)
        PrintLargeLetters();
    if (line == "\f") {
        WriteLabelXml();
        return;
    }
    if (!line.empty()) {
        if (x.CommaDelimited) {
            if (x.LineComplete)
                line.pop_back();
            if (x.QuotedLine)
                line = "\"" + line + "\",";
        }
        WriteLabelXml();
    }
    if (x.LineComplete) {
        line = x.FormFeed ? "\r\f" : "";
        if (!line.empty())
            WriteLabelXml();
    }
    std::uint8_t* lineNumber = ControlField(ReportControlBlock::LineNumber);
    if (!recordMarker)
        WriteInt16(lineNumber, static_cast<std::int16_t>(ReadInt16(lineNumber) + 1));
    const int number = ReadInt16(lineNumber);
    const int length = static_cast<std::uint16_t>(ReadInt16(ControlField(ReportControlBlock::PageLength)));
    const bool labelPages = RunReportID() == "01" && !AnswerText(3).empty();
    if (number > (labelPages ? length : ReportImage[BottomLine]))
        ControlField(ReportControlBlock::PageFull)[0] = 1;
    if (number == length + 1 && ControlField(ReportControlBlock::NoPageRestart)[0] == 0) {
        ControlField(ReportControlBlock::PageFull)[0] = 0;
        WriteInt16(lineNumber, 1);
        std::uint8_t* page = ControlField(ReportControlBlock::PageNumber);
        WriteInt16(page, static_cast<std::int16_t>(ReadInt16(page) + 1));
    }
    x.LinePosition = 1;
    x.CurrentLine.assign(kReportLineLength, ' ');
}

void PrintLargeLetters()
{
    TReportExecute& x = X();
    const std::string source = x.CurrentLine;
    for (int row = 0; row < 7; ++row) {
        std::string built;
        bool bracketed = false;
        for (const char c : source) {
            if (c == '<')
                bracketed = true;
            if (bracketed) {
                built += row == 3 && c != '<' && c != '>' ? c : ' ';
                if (c == '>')
                    bracketed = false;
                continue;
            }
            if (c == '|') {
                built += ' ';
            } else if (const int glyph = GlyphIndex(c); glyph >= 0) {
                built += GlyphRow(glyph, row) + "  ";
            }
        }
        if (built.size() > kReportLineLength)
            ReportRunLimit("a large-letter line longer than 255 characters");
        x.CurrentLine = built;
        if (row < 6) {
            WriteLabelXml();
            std::uint8_t* lineNumber = ControlField(ReportControlBlock::LineNumber);
            WriteInt16(lineNumber, static_cast<std::int16_t>(ReadInt16(lineNumber) + 1));
        }
    }
}
