// Converting a definition of the older product into definition file lines
// (see ReportDefinitionConverter.h).
#include "reports/engine/definitions/ReportDefinitionConverter.h"

#include "base/VxException.h"
#include "reports/engine/symbols/ReportSymbols.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

// Writes a report definition held in the older binary layout out as XML lines. ConvertLegacyReport
// first copies the program area into the global ReportImage, because the Add functions read their
// data there. From the select items on, each function starts at the byte position the one before
// returned, since tokens, template lines and field records follow one another without an index.
// The extra attributes are inserted once the other lines exist. ReportTokenName and
// ReportTokenWidth decode single tokens and also serve the verifier.
TLegacyReportImage LegacyReportImage {};

// The place in this table is the index given to ValueOf: 0 to 6 are the categories, 7 to 16 the
// ten entries of Values. Moving or adding a row needs the same change in the built-in rows.
const std::array<ExtraReportAttribute, kExtraReportAttributes> ExtraReportAttributes {{
    {"Category01", "No"}, {"Category02", "No"}, {"Category03", "No"}, {"Category04", "No"},
    {"Category05", "No"}, {"Category06", "No"}, {"Category07", "No"}, {"AdvanceSort", "No"},
    {"AdvanceSelect", "No"}, {"CallingRoutine", ""}, {"CRSubDivision", "0"}, {"PrintArchive", "0"},
    {"ArchiveFileName", ""}, {"SecondReportID", ""}, {"OutPutReportEngine", ""}, {"CurrentReportAFN", ""},
    {"CurrentReportID", ""},
}};

namespace {

using namespace ReportImageOffsets;

constexpr TSymbolCode Section(int number) { return SymbolCode(kKindSection, number); }

std::string Attribute(const char* name, const std::string& value)
{
    // InsertExtraReportAttributes and ApplyBuiltInReportAttributes search for lines by these four
    // blanks and the name, so the layout must agree with them. The value goes in unchanged;
    // escaping is up to the caller.
    return std::string("    ") + name + "=\"" + value + "\"";
}

std::string Number(int value) { return std::to_string(value); }

std::string TokenName(std::size_t offset) { return ReportTokenName(ReportImage, offset); }
std::size_t TokenWidth(std::size_t offset) { return ReportTokenWidth(ReportImage, offset); }

// Reads the token at `position` and moves past it.
std::string NextToken(std::size_t& position)
{
    // Name and width are both taken at the old position. A zero code has an empty name but still
    // moves two bytes on, so a walk cannot stand still.
    std::string name = TokenName(position);
    position += TokenWidth(position);
    return name;
}

void AddSelectItem(TVxLines& lines, std::size_t& position)
{
    const std::string field1 = Trim(NextToken(position));
    const std::string condition = Trim(NextToken(position));
    const std::string field2 = Trim(NextToken(position));
    const std::string continuation = Trim(NextToken(position));
    lines.push_back("    <Item");
    lines.push_back("      Field1=\"" + EscapeXmlText(field1) + "\"");
    lines.push_back("      Condition=\"" + EscapeXmlText(condition) + "\"");
    lines.push_back("      Field2=\"" + EscapeXmlText(field2) + "\"");
    lines.push_back("      Continuation=\"" + continuation + "\"");
    lines.push_back("    />");
}

void AddHeader(TVxLines& lines, const TLegacyReportImage& legacy)
{
    lines.push_back("<?xml version=\"1.0\"?>");
    lines.push_back("  <Report");
    lines.push_back(Attribute("Name", EscapeXmlAttribute(EscapeXmlText(LegacyReportName(legacy)))));
    lines.push_back(Attribute("AlphaReportID", LegacyReportID(legacy)));
    lines.push_back(Attribute("File", ""));
    const std::uint8_t format = ReportImage[Format];
    // Other codes have no name in the file, so the attribute is left out. The compiler sets 0 for
    // a text it does not know.
    if (format == 2 || format == 1)
        lines.push_back(Attribute("Format", format == 2 ? "List" : "Labels"));
    const std::uint8_t cpi = ReportImage[CharactersPerInch];
    if (cpi >= 1 && cpi <= 3)
        lines.push_back(Attribute("CharactersPerInch", cpi == 1 ? "10" : cpi == 2 ? "12" : "Cond"));
    const std::uint8_t lpi = ReportImage[LinesPerInch];
    if (lpi == 1 || lpi == 2)
        lines.push_back(Attribute("LinesPerInch", lpi == 1 ? "6" : "8"));
    lines.push_back(Attribute("CharactersPerLine", Number(ReportImage[CharactersPerLine])));
    lines.push_back(Attribute("LinesPerPage", Number(ReportImage[LinesPerPage])));
    lines.push_back(Attribute("BottomLine", Number(ReportImage[BottomLine])));
    lines.push_back(Attribute("BlankLabelsPerPackage", Number(ReportImage[BlankLabelsPerPackage])));
    lines.push_back(Attribute("NumberOfLabelsAcross", Number(ReportImage[NumberOfLabelsAcross])));
    lines.push_back(Attribute("EachLableDiffernt", ReportImage[EachLableDiffernt] != 0 ? "Yes" : "No"));
    lines.push_back(Attribute("ReportCategories", ""));
    lines.push_back(Attribute("UseWithAll", ""));
    lines.push_back(Attribute("ReportType", ""));
    const bool northSouth = ReadShortText(ReportImage, NorthSouthMarker) == "nslabels";
    lines.push_back(Attribute("NorthSouthLabels", northSouth ? "Yes" : "No"));
    // The blank at the end belongs to the line: InsertExtraReportAttributes looks for exactly this
    // text when there is no NorthSouthLabels line.
    lines.push_back("  > ");
}

void AddQuestions(TVxLines& lines)
{
    lines.push_back("  <Questions Format=\"QPv2\">");
    for (int n = 1; n <= kQuestions; ++n) {
        // Unused slots are skipped but numbers are kept: with slots 1 and 3 in use, the elements
        // carry Number 1 and 3.
        const std::string text = Trim(ReadShortText(ReportImage, QuestionString(n)));
        if (text.empty())
            continue;
        lines.push_back("   <Question");
        lines.push_back("     Number=\"" + Number(n) + "\"");
        lines.push_back("     QuestionString=\"" + EscapeXmlText(text) + "\"");
        lines.push_back("     AnswerType=\"" + AnswerTypeName(ReportImage[AnswerType(n)]) + "\"");
        lines.push_back("     LengthOfAnswer=\"" + Number(ReportImage[LengthOfAnswer(n)]) + "\"");
        lines.push_back("     DefaultAnswer=\"" + EscapeXmlText(DefaultAnswerText(ReportImage, n)) + "\"");
        lines.push_back("   />");
    }
    lines.push_back("  </Questions>");
}

void AddSortAndUserSelect(TVxLines& lines)
{
    lines.push_back("  <Sort Format=\"QPv2\">");
    // The first field is written even when its code is 0, with an empty name, while later empty
    // slots are skipped. Slots 1 and 3 in use give two Field elements, which the compiler puts in
    // slots 1 and 2.
    for (int n = 1; n <= kSortFields; ++n)
        if (n == 1 || ReadCode(ReportImage, SortField(n)) != 0)
            lines.push_back("    <Field Name=\"" + Trim(TokenName(SortField(n))) + "\"/>");
    lines.push_back("  </Sort>");
    lines.push_back("  <UserSelect Format=\"QPv2\">");
    std::size_t position = UserSelect;
    // No marker is looked for here: the list ends at a zero code, after eight items or at the end
    // of its area.
    for (int i = 0; i < 8 && position + 1 < UserSelect + UserSelectSize && ReadCode(ReportImage, position) != 0; ++i)
        AddSelectItem(lines, position);
    lines.push_back("  </UserSelect>");
}

// The select items of the token stream; gives the position after the
// Print_line_sect marker.
std::size_t AddSelect(TVxLines& lines)
{
    lines.push_back("  <Select Format=\"QPv2\">");
    std::size_t position = TokenStream;
    for (int i = 0; i < 16 && ReadCode(ReportImage, position) != Section(4); ++i)
        AddSelectItem(lines, position);
    lines.push_back("  </Select>");
    // Passes over items beyond the sixteenth. Moving by whole tokens keeps the bytes of a
    // literal's text from being taken for the marker.
    while (position + 1 <= LastByte && ReadCode(ReportImage, position) != Section(4))
        position += TokenWidth(position);
    return position + 2;
}

std::size_t AddTemplate(TVxLines& lines, std::size_t position)
{
    lines.push_back("  <Template Format=\"QPv2\">");
    for (int i = 1; i <= kTemplateLines; ++i) {
        // A line is stored as a length byte and its text, so an empty line still moves the
        // position by one byte.
        const std::string line = ReadShortText(ReportImage, position);
        position += 1 + line.size();
        std::string number = Number(i);
        number.insert(0, 3 - std::min<std::size_t>(3, number.size()), ' ');
        lines.push_back("    <Item  Number=\"" + number + "\"  String=\"" + EscapeXmlAttribute(EscapeXmlText(line)) +
                        "\" />");
    }
    lines.push_back("  </Template>");
    return position;
}

std::size_t AddFields(TVxLines& lines, std::size_t position)
{
    lines.push_back("  <Fields Format=\"QPv2\">");
    position += 2;  // Print_line_flds
    const int count = ReportImage[position] | (ReportImage[position + 1] << 8);
    position += 2;
    // The count comes from the file, so each record is also checked against the end of the image.
    for (int i = 0; i < count && position + kPrintFieldRecordSize <= LastByte; ++i, position += kPrintFieldRecordSize) {
        const std::uint8_t* record = ReportImage.data() + position;
        std::string index;
        // With the small-number kind in the high byte, the low byte is the value itself and is
        // written as digits. Otherwise the two bytes are a code to be named, and a high byte of 0
        // leaves the text empty.
        if (record[5] == kKindSmallNumber)
            index = Number(record[4]);
        else if (record[5] != 0)
            index = Trim(TokenName(position + 4));
        lines.push_back("    <Item");
        lines.push_back("      Line=\"" + Number(record[0]) + "\"");
        lines.push_back("      Column=\"" + Number(record[1]) + "\"");
        lines.push_back("      Field=\"" + Trim(TokenName(position + 2)) + "\"");
        lines.push_back("      IndexFieldOrValue=\"" + index + "\"");
        lines.push_back("      IndexValue=\"" + Number(record[6]) + "\"");
        lines.push_back("      MaxLength=\"" + Number(record[7]) + "\"");
        lines.push_back("      Decimals=\"" + Number(record[8]) + "\"");
        lines.push_back("      EditMask=\"" + EscapeXmlText(Trim(ReadShortText(ReportImage, position + 9))) + "\"");
        lines.push_back("    />");
    }
    lines.push_back("  </Fields>");
    return position;
}

void AddLogic(TVxLines& lines, std::size_t position)
{
    position += 2;  // Command_sect
    lines.push_back("  <Logic Format=\"QPv2\">");
    std::string text;
    int statements = 0;
    while (position + 1 <= LastByte && ReadCode(ReportImage, position) != Section(7) && statements < 600) {
        const std::string name = NextToken(position);
        // A full stop is attached to the word before it, the form the compiler splits again: the
        // tokens A, B and full stop become "A B.".
        text += (text.empty() || name == ".") ? name : " " + name;
        if (name == ".") {
            lines.push_back("    <Command Line=\"" + EscapeXmlText(text) + "\"/>");
            text.clear();
            ++statements;
        }
    }
    // Words after the last full stop still belong to the program.
    if (!text.empty() && statements < 600)
        lines.push_back("    <Command Line=\"" + EscapeXmlText(text) + "\"/>");
    lines.push_back("  </Logic>");
    lines.push_back("</Report>");
}

}  // namespace

std::string ReportTokenName(const TReportImage& image, std::size_t offset)
{
    const TSymbolCode code = ReadCode(image, offset);
    if (code == 0)
        return "";
    if (code == kCodeBrace || code == kCodeBracket)
        return ReadShortText(image, offset + 2);
    ReportSymbolInfo info;
    GetReportSymbolByCode(code, static_cast<std::uint16_t>(offset), info, false);
    return info.Name;
}

std::size_t ReportTokenWidth(const TReportImage& image, std::size_t offset)
{
    const TSymbolCode code = ReadCode(image, offset);
    // A literal is two bytes of code, a length byte and its text, so {AB} with four characters
    // takes 3 + 4 = 7 bytes.
    return code == kCodeBrace || code == kCodeBracket ? 3u + image[offset + 2] : 2u;
}

void ReadLegacyReportFile(const std::string& fileName, TLegacyReportImage& image)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EVxException("Cannot read the report file " + fileName);
    // Cleared after the file has been opened, so a missing file leaves the image as it was, and a
    // short file leaves zeros behind its last byte.
    image.fill(0);
    in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // A file shorter than the image sets eofbit and failbit, which is accepted; badbit stands for
    // a read that went wrong.
    if (in.bad())
        throw EVxException("Cannot read the report file " + fileName);
}

std::string LegacyReportName(const TLegacyReportImage& image)
{
    // Byte 0 is the length and the text starts at byte 1. The limit of 30 keeps a larger length
    // from running on into the ID, whose own length is byte 31.
    return std::string(reinterpret_cast<const char*>(image.data() + 1), std::min<std::size_t>(image[0], 30));
}

std::string LegacyReportID(const TLegacyReportImage& image)
{
    return std::string(reinterpret_cast<const char*>(image.data() + 32), std::min<std::size_t>(image[31], 2));
}

TReportImage LegacyProgramArea(const TLegacyReportImage& image)
{
    TReportImage area {};
    std::memcpy(area.data(), image.data() + kLegacyProgramArea, area.size());
    return area;
}

TVxLines ConvertLegacyReport(const TLegacyReportImage& legacy)
{
    ReportImage = LegacyProgramArea(legacy);
    TVxLines lines;
    AddHeader(lines, legacy);
    AddQuestions(lines);
    AddSortAndUserSelect(lines);
    std::size_t position = AddSelect(lines);
    position = AddTemplate(lines, position);
    position = AddFields(lines, position);
    AddLogic(lines, position);
    // The built-in values are set by rewriting lines that exist, so the defaults have to be
    // inserted first.
    InsertExtraReportAttributes(lines);
    ApplyBuiltInReportAttributes(lines, LegacyReportID(legacy));
    return lines;
}

void WriteReportDefinition()
{
    TVxLines lines = ConvertLegacyReport(LegacyReportImage);
    if (!DefinitionText)
        DefinitionText = std::make_unique<TVxLines>();
    DefinitionText->insert(DefinitionText->end(), std::make_move_iterator(lines.begin()),
                           std::make_move_iterator(lines.end()));
}

void InsertExtraReportAttributes(TVxLines& lines)
{
    auto at = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("    NorthSouthLabels=", 0) == 0; });
    if (at != lines.end())
        ++at;
    else
        at = std::find(lines.begin(), lines.end(), std::string("  > "));
    TVxLines extra;
    for (const ExtraReportAttribute& attribute : ExtraReportAttributes)
        extra.push_back(Attribute(attribute.Name, attribute.Default));
    // One insert keeps the table's order and uses the iterator once, as an insert can invalidate
    // it. With neither line found above, the attributes go to the end.
    lines.insert(at, extra.begin(), extra.end());
}

void ApplyBuiltInReportAttributes(TVxLines& lines, const std::string& alphaReportID)
{
    const BuiltInReportAttributes* row = FindBuiltInReportAttributes(alphaReportID);
    if (row == nullptr)
        return;
    for (int i = 0; i < kExtraReportAttributes; ++i) {
        // Null keeps the default just inserted, whereas an empty string is a value and replaces
        // it.
        const char* value = row->ValueOf(i);
        if (value == nullptr)
            continue;
        // The equals sign and quotation mark are part of the match, so a longer name that begins
        // the same way is left alone. For a category set to Yes, Category01="No" becomes
        // Category01="Yes".
        const std::string prefix = std::string("    ") + ExtraReportAttributes[static_cast<std::size_t>(i)].Name + "=\"";
        for (std::string& line : lines)
            if (line.rfind(prefix, 0) == 0) {
                line = prefix + value + "\"";
                break;
            }
    }
}
