// The print-job XML writers (see PrintJobXml.h).
#include "reports/engine/output/PrintJobXml.h"

#include "base/VxWindows1252.h"

#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/state/TvxPrintChoices.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"

#include "foundation/text/VxDateTime.h"

#include <cstdio>

namespace {

using namespace ReportImageOffsets;

TReportExecute& X() { return ReportExecute; }

std::string Trimmed(const std::string& text) { return TrimBlanks(text); }

bool HasAnswer(int n) { return !AnswerText(n).empty(); }

std::string Element(const std::string& tag, const std::string& text)
{
    return "<" + tag + ">" + CDataSection(text) + "</" + tag + ">";
}

std::string OpeningElement(const std::string& name)
{
    TReportExecute& x = X();
    return "<" + name + " date=\"" + XmlAttributeValue(DateToStrUS(WorkingNow())) + "\" list=\"" +
           XmlAttributeValue(x.ListFileName) + "\" report=\"" + XmlAttributeValue(Trimmed(x.ReportTitleLine)) +
           "\" site=\"" + XmlAttributeValue(x.SiteText) + "\"";
}

const char* const kZeroMargins = "<pagemargins top=\"0\" bottom = \"0\" left = \"0\" right = \"0\"/>";
const char* const kQuarterMargins =
    "<pagemargins top=\"0.25\" bottom = \"0.25\" left = \"0.25\" right = \"0.25\"/>";
const char* const kOneColumn = "<columns count=\"1\" gutter=\"0.0\"/>";

void LabelSheetSettings(TVxLines& lines, const ReportCtrlFlds& entry)
{
    const int across = ReportImage[NumberOfLabelsAcross];
    const double width = static_cast<double>(entry.CharactersPerLine) / entry.CharactersPerInch;
    if (ReportImage[LabelsAcrossSwitch] == 0 || across < 2) {
        lines.push_back("<duplicate count=\"1\"/>");
        lines.push_back("<print direction=\"east\" span=\"no\"/>");
    } else if (ReportImage[EachLableDiffernt] == 1) {
        lines.push_back("<duplicate count=\"1\"/>");
        lines.push_back("<print direction=\"south\" span=\"yes\"/>");
    } else if (across <= 5) {
        lines.push_back("<duplicate count=\"" + std::to_string(across) + "\"/>");
        lines.push_back("<print direction=\"east\" span=\"yes\"/>");
    }
    const bool device = IsLabelDeviceDriver();
    lines.push_back("<pagesize height=\"11.0\" width=\"" + InchesText(across * width + (device ? 0 : 0.5)) + "\"/>");
    lines.push_back(device ? kZeroMargins : kQuarterMargins);
    lines.push_back("<labelspacing width=\"" + InchesText(width) + "\" height=\"1\"/>");
    lines.push_back("<labelsize width=\"" + InchesText(width - 0.0625) + "\" height=\"0.9375\"/>");
}

void SackTraySettings(TVxLines& lines, int kind)
{
    lines.push_back("<pagesize height=\"11.0\" width=\"8.5\"/>");
    if (kind == ortSackLabel) {
        lines.push_back("<pagemargins top=\"0.34375\" bottom = \"0.34375\" left = \"0.875\" right = \"0.875\"/>");
        lines.push_back("<labelspacing width=\"3.375\" height=\".9375\"/>");
        lines.push_back("<labelsize width=\"3.375\" height=\"0.9375\"/>");
    } else {
        lines.push_back("<pagemargins top=\"0.65625\" bottom = \"0.65625\" left = \"0.96875\" right = \"0.96875\"/>");
        lines.push_back("<labelspacing width=\"3.28125\" height=\"1.9375\"/>");
        lines.push_back("<labelsize width=\"3.28125\" height=\"1.9375\"/>");
    }
}

void GeneralPageSettings(TVxLines& lines, const ReportCtrlFlds& entry, int kind)
{
    std::string height = entry.LinesPerInch > 0 ? std::to_string(entry.LinesPerPage / entry.LinesPerInch) : "0";
    std::string width = entry.WidePage ? "11" : "8.5";
    if (kind == ortPostcard)
        height = "4", width = "6";
    lines.push_back("<pagesize height=\"" + height + "\" width=\"" + width + "\"/>");
    const int cpi = entry.CharactersPerInch;
    int characters = entry.WidePage ? (cpi == 12 ? 120 : cpi == 15 ? 150 : 100) : (cpi == 12 ? 96 : cpi == 15 ? 133 : 80);
    if (kind == ortPostcard && cpi == 15)
        characters = 80;
    if (!entry.LeftMarginOverride.empty() && entry.CharactersPerLine > 96 && entry.CharactersPerLine < characters)
        characters = entry.CharactersPerLine;
    const std::string& engine = entry.OutPutReportEngine;
    if ((IsReportDeviceDriver() && (engine == "PAGE" || engine == "FORMSTAMPER")) ||
        (IsRenewalDeviceDriver() && engine == "RENEWAL")) {
        lines.push_back(kZeroMargins);
    } else {
        const std::string left = entry.LeftMarginOverride.empty() ? "0.25" : XmlAttributeValue(entry.LeftMarginOverride);
        lines.push_back("<pagemargins top=\"0.25\" bottom = \"0.25\" left = \"" + left + "\" right = \"0.25\"/>");
    }
    lines.push_back(kOneColumn);
    lines.push_back("<fixed rows=\"" + std::to_string(entry.LinesPerPage) + "\" characters=\"" +
                    std::to_string(characters) + "\"/>");
}

void FixedPageSettings(TVxLines& lines, const std::string& id)
{
    const char* const landscape = "<pagesize height=\"8.5\" width=\"11\" orientation=\"landscape\"/>";
    const char* const margins11 = "<pagemargins top=\"0.25\" bottom = \"0.25\" left = \"0.50\" right = \"0\"/>";
    if (id == "0I") {
        const bool seven = HasAnswer(6);
        lines.push_back(seven ? "<pagesize height=\"7\" width=\"8.5\" />" : "<pagesize height=\"11\" width=\"8.5\" />");
        lines.push_back(kZeroMargins);
        lines.push_back(kOneColumn);
        const int places = X().DealerDecimalPlaces;
        const std::string rows = seven ? "42" : "66";
        if (places == 2)
            lines.push_back("<fixed rows=\"" + rows + "\" characters=\"96\"/>");
        else if (places > 2)
            lines.push_back("<fixed rows=\"" + rows + "\" characters=\"127\"/>");
    } else if (id == "11") {
        lines.push_back("<pagesize height=\"11\" width=\"8.5\"/>");
        lines.push_back(margins11);
        lines.push_back(kOneColumn);
        lines.push_back("<fixed rows=\"66\" characters=\"125\"/>");
    } else if (id == "1A") {
        lines.push_back(landscape);
        lines.push_back(margins11);
        lines.push_back(kOneColumn);
        lines.push_back("<fixed rows=\"66\" characters=\"172\"/>");
    } else if (id == "2A") {
        lines.push_back(landscape);
        lines.push_back(kQuarterMargins);
        lines.push_back(kOneColumn);
        lines.push_back("<fixed rows=\"68\" characters=\"172\"/>");
    } else if (id == "2B") {
        lines.push_back("<pagesize height=\"11\" width=\"8.5\" orientation=\"portrait\"/>");
        lines.push_back(kQuarterMargins);
        lines.push_back(kOneColumn);
        lines.push_back("<fixed rows=\"88\" characters=\"120\"/>");
    }
}

std::string IdText()
{
    const std::int32_t id = ReadInt32(ControlField(ReportControlBlock::RecordID));
    return id < 1 ? std::string() : std::to_string(id);
}

void LineElement(const std::string& text) { X().PrintJobLines.push_back("<line>" + CDataSection(text) + "</line>"); }

void TextLabelLine(const std::string& text)
{
    TReportExecute& x = X();
    TVxLines& lines = x.PrintJobLines;
    ++x.LabelCounter;
    if (RunReportID() == "01" && HasAnswer(3)) {
        if (x.LabelCounter == 1)
            lines.push_back("<textlabel >");
        LineElement(text);
        if (x.LabelCounter == static_cast<std::uint16_t>(ReadInt16(ControlField(ReportControlBlock::PageLength)))) {
            lines.push_back("</textlabel>");
            x.LabelCounter = 0;
        }
        return;
    }
    if (x.EightLineLabels && x.LabelCounter == 9)
        x.LabelCounter = 1;
    if (x.LabelCounter < 8 || x.EightLineLabels) {
        if (x.LabelCounter == 1) {
            const std::string id = IdText();
            if (!id.empty()) {
                lines.push_back("<marker ID=\"" + XmlAttributeValue(id) + "\" />");
                lines.push_back("<textlabel ID=\"" + XmlAttributeValue(id) + "\">");
            } else {
                lines.push_back("<textlabel >");
            }
        }
        LineElement(text);
        if (x.LabelCounter == 8)
            lines.push_back("</textlabel>");
        return;
    }
    lines.push_back("</textlabel>");
    x.LabelCounter = 0;
}

std::string AddressText(const char* column) { return ReadAreaText(AddressField(column)); }

std::string BreakMark()
{
    const std::string mark = Trimmed(ReadAreaText(ControlField(75)));
    std::string text = "##";
    if (HasAnswer(15)) {
        if (mark == "*")
            text = "**";
        else if (mark == "@")
            text = "@@";
        if (X().ReplaceBreakWithBundleNumber)
            text = std::to_string(ReadInt16(MemoryFieldAddress(64, 20, 84)));
    }
    return text;
}

void PostalLabelBody(TVxLines& lines, const std::string& id)
{
    TReportExecute& x = X();
    const std::string section = std::to_string(ReadInt16(MemoryFieldAddress(64, 20, 83)));
    const std::string package = std::to_string(ReadInt16(MemoryFieldAddress(64, 20, 84)));
    const std::string sack = std::to_string(ReadInt16(MemoryFieldAddress(64, 20, 87)));
    const int sequencing = ReadInt16(MemoryFieldAddress(64, 20, 82));
    if (HasAnswer(5) && !Trimmed(ReadAreaText(ControlField(75))).empty()) {
        lines.push_back((HasAnswer(7) ? "<break wide=\"right\">" : "<break>") + BreakMark() + "</break>");
        if (x.ReplaceBreakWithBundleNumber)
            lines.push_back("<replace_break_with_bundle_number_in_csv_file>true</replace_break_with_bundle_number_in_csv_file>");
    }
    const std::string listID = XmlAttributeValue(std::to_string(x.ListID));
    if (HasAnswer(12) && HasAnswer(13))
        lines.push_back("<list ID=\"" + listID + "\" section=\"" + XmlAttributeValue(section) + "\"/>");
    else if (HasAnswer(12))
        lines.push_back("<list ID=\"" + listID + "\"/>");
    else if (HasAnswer(13))
        lines.push_back("<list section=\"" + XmlAttributeValue(section) + "\"/>");
    lines.push_back(Element("section", section));
    lines.push_back(Element("oel", ReadAreaText(ControlField(51)).substr(0, 40)));
    lines.push_back(Element("key", Trimmed(x.PostalKey)));
    lines.push_back("<rotate>" + EscapeXmlText(ReadAreaText(MemoryFieldAddress(63, 18, 41)).substr(0, 40)) + "</rotate>");
    lines.push_back(Element("subscriber", id));
    lines.push_back(Element("expires", FormatReportFieldValue(fmtDateMDY, AddressField("RENEWAL_DATE"), WidthDecimals(10, 0))));
    if (sequencing == 1) {
        const int sequence = static_cast<std::uint16_t>(ReadInt16(AddressField("CARRT_SEQ")));
        lines.push_back(Element("sequence", sequence == 0 ? std::string() : std::to_string(sequence) + "W"));
    }
    if (sequencing == 2 || x.AlwaysIncludeLineOfTravel) {
        const std::uint8_t* lot = AddressField("LOT_NO");
        std::string travel = (ReadAreaText(lot) + ReadAreaText(AddressField("LOT_CODE"))).substr(0, 5);
        travel = (travel + AddressText("DP_CODE").substr(0, 2)).substr(0, 8);
        lines.push_back(Element("travel", travel));
    }
    lines.push_back(Element("package", package));
    lines.push_back(Element("sack", sack));
    std::string route = Trimmed(ReadAreaText(ControlField(52)));
    if (x.CsvTextLabelDriver &&
        ReadListText([] { return ConfigTree->User.LabelOutputChoice.GetAsString(); }) == "2") {
        route = Trimmed(AddressText("CARRT"));
        if (!route.empty())
            route = "**" + route;
    }
    if (!route.empty())
        lines.push_back(Element("carrt", route));
    lines.push_back("<requested>" +
                    std::string(x.IncludeDataInRequestedColumn ? (AddressField("NP_PAY_TYPE_ID")[0] == 1 ? "Y" : "N") : "") +
                    "</requested>");
    std::string name = AddressText("Af3");
    for (const char mark : {'\x10', '\x11', '\xF9'})
        if (const std::size_t at = name.find(mark); at != std::string::npos)
            name[at] = ' ';
    std::uint8_t* name2 = AddressField("NAME2");
    for (int i = 1; i <= name2[0]; ++i)
        if (name2[i] < 32 || name2[i] > 126)
            name2[i] = ' ';
    const std::pair<const char*, std::string> fields[] = {
        {"name", name}, {"name2", ReadAreaText(name2)}, {"address", AddressText("ADDR1")},
        {"address2", AddressText("ADDR2")}, {"city", AddressText("CITY")}, {"state", AddressText("STATE")}};
    for (const auto& [tag, value] : fields)
        if (!Trimmed(value).empty())
            lines.push_back(Element(tag, Trimmed(value)));
    const std::string zip = AddressText("ZIP");
    if (!Trimmed(zip).empty()) {
        lines.push_back(Element("zip5", zip.substr(0, 5)));
        if (zip.size() > 5 && !Trimmed(zip.substr(5)).empty())
            lines.push_back(Element("plus4", zip.size() > 6 ? zip.substr(6) : std::string()));
    }
    if (!Trimmed(AddressText("DP_CODE")).empty())
        lines.push_back(Element("dp", Trimmed(AddressText("DP_CODE"))));
    lines.push_back(Element("incounty", AddressField("INCOUNTY_FLAG")[0] ? "T" : "F"));
    const std::int32_t county = ReadInt32(AddressField("COUNTY_CODE"));
    if (county > 0)
        lines.push_back(Element("countycode", FormatIntFixedWidth(county, 3)));
    if (!Trimmed(AddressText("COUNTRY")).empty())
        lines.push_back(Element("country", Trimmed(AddressText("COUNTRY"))));
    if (x.ImbBarcodeEnabled && x.AddressAutomation) {
        const std::string code = x.TrackingCode + std::string(20, ' ');
        std::string barcodeID, serviceType, mailerID, serial;
        if (!x.TrackingCode.empty()) {
            barcodeID = code.substr(0, 2), serviceType = code.substr(2, 3);
            if (code[5] != '9')
                mailerID = code.substr(5, 6), serial = code.substr(11, 9);
            else
                mailerID = code.substr(5, 9), serial = code.substr(14, 6);
        }
        const std::string oel = ReadAreaText(ControlField(51));
        if ((barcodeID == "10" || oel.find("CAR-RT") != std::string::npos || oel.find("ECR ") != std::string::npos) &&
            !x.BarcodeEcrPieces)
            x.AddressAutomation = false;
        if (x.AddressAutomation && !x.TrackingCode.empty()) {
            lines.push_back("<imbcid>" + EscapeXmlText(barcodeID) + "</imbcid>");
            lines.push_back("<imstid>" + EscapeXmlText(serviceType) + "</imstid>");
            lines.push_back("<immid>" + EscapeXmlText(mailerID) + "</immid>");
            lines.push_back("<imsn>" + EscapeXmlText(serial) + "</imsn>");
            lines.push_back(Element("postnet", Trimmed(ReadAreaText(ControlField(64)))));
        }
    }
    if (CurrentReport && CurrentReport->Report1G)
        for (int line = 1; line <= 5; ++line)
            lines.push_back("<permit line=\"" + std::to_string(line) + "\">\"" + EscapeXmlText(Trimmed(AnswerText(line + 3))) +
                            "\"</permit>");
    lines.push_back("</postallabel>");
}

void WritePostalLabel()
{
    TReportExecute& x = X();
    TVxLines& lines = x.PrintJobLines;
    if (x.HashLabel) {
        x.PostalKey.clear();
        lines.push_back("<postallabel> ");
        lines.push_back(Element("name", Trimmed(x.PostalName)));
        lines.push_back(Element("address", Trimmed(x.PostalAddress)));
        lines.push_back(Element("address2", Trimmed(x.PostalAddress2)));
    }
    if (Trimmed(x.PostalKey).empty()) {
        if (!x.HashLabel)
            lines.push_back("<postallabel>");
        lines.push_back("</postallabel>");
        return;
    }
    if (x.LabelCountLabel) {
        lines.push_back("<postallabel automation=\"false\" > ");
        lines.push_back("</postallabel>");
        lines.push_back("<postallabel automation=\"false\" > ");
        lines.push_back(Element("key", Trimmed(x.PostalKey)));
        lines.push_back("</postallabel>");
        return;
    }
    const std::string id = IdText();
    const bool automation = x.AddressAutomation && !Trimmed(ReadAreaText(ControlField(64))).empty();
    lines.push_back(std::string(automation ? "<postallabel automation=\"true\"   ID=\"" : "<postallabel automation=\"false\"  ID=\"") +
                    XmlAttributeValue(id) + "\"> ");
    PostalLabelBody(lines, id);
}

void PostalLabelLine(std::string text)
{
    TReportExecute& x = X();
    ++x.LabelCounter;
    if (CurrentReport && CurrentReport->Report1G)
        text = text.substr(0, 44);
    if (x.LabelCounter >= 8) {
        x.LabelCounter = 0;
        return;
    }
    const int n = x.LabelCounter;
    if (n == 2)
        x.HashLabel = text.find("########") != std::string::npos || text.find("++++++++") != std::string::npos;
    if (x.HashLabel && (n == 2 || n == 4 || n == 6))
        (n == 2 ? x.PostalName : n == 4 ? x.PostalAddress : x.PostalAddress2) = text;
    if (n == 3) {
        for (const char c : {'\r', '\n'})
            if (const std::size_t at = text.find(c); at != std::string::npos)
                text[at] = ' ';
        x.PostalKey = Trimmed(text);
    }
    if (n == 4) {
        x.LabelCountLabel = text.find("Label Count") != std::string::npos;
        if (x.LabelCountLabel)
            x.PostalKey = Trimmed(text);
    }
    if (n == 7)
        WritePostalLabel();
}

// The text between a line's first "(" and its first ")", trimmed.
std::string ValueOf(const std::string& line)
{
    const std::size_t open = line.find('('), close = line.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    return Trimmed(line.substr(open + 1, close - open - 1));
}

// From the sixth character after the first "(" to the sixth before the first ")".
std::string LabelTitle(const std::string& line)
{
    const std::size_t open = line.find('('), close = line.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open + 12)
        return std::string();
    return line.substr(open + 6, close - 6 - (open + 6) + 1);
}

}  // namespace

std::string CDataSection(const std::string& text)
{
    std::string out = "<![CDATA[";
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("]]>", from)) != std::string::npos; from = at + 2)
        out += text.substr(from, at + 2 - from) + "]]><![CDATA[";
    return out + text.substr(from) + "]]>";
}

std::string XmlAttributeValue(const std::string& text) { return EscapeXmlAttribute(EscapeXmlText(text)); }

std::string InchesText(double inches)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%8.4f", inches);
    return buffer;
}

std::string PrintJobStartLine() { return "<printjob>"; }

std::string OpeningElementLine(const std::string& name) { return OpeningElement(name) + ">"; }

int ReportOutputKind() { return CurrentReport ? static_cast<int>(CurrentReport->OutputReportType) : 0; }

void WriteReportSettingsXml(TVxLines& lines)
{
    TReportExecute& x = X();
    static const ReportCtrlFlds none;
    const ReportCtrlFlds& entry = CurrentReport ? *CurrentReport : none;
    const int kind = ReportOutputKind();
    const bool labels = kind >= ortTextLabel && kind <= ortTrayLabel;
    const std::string opening = OpeningElement(labels ? "labels" : "report");
    lines.push_back(opening + ">");
    if (!labels)
        x.ReportInfoElement = opening + " />";
    lines.push_back("<settings>");
    if (entry.Format == "LABELS") {
        LabelSheetSettings(lines, entry);
    } else if (kind == ortSackLabel || kind == ortTrayLabel) {
        SackTraySettings(lines, kind);
    } else {
        const std::string& id = entry.AlphaReportID;
        if (id != "2A" && id != "2B" && id != "11" && id != "0I" && id != "1A")
            GeneralPageSettings(lines, entry, kind);
        FixedPageSettings(lines, id);
    }
    lines.push_back("</settings>");
}

bool WriteLabelXml()
{
    TReportExecute& x = X();
    std::string line = x.CurrentLine;
    bool marker = false;
    if (Upper(line).find("REPORTINFOGOESHERE") != std::string::npos)
        line = x.ReportInfoElement.substr(0, kReportLineLength);
    if (Upper(line).find("****RSIDN****") != std::string::npos) {
        line = "<marker ID=\"" + XmlAttributeValue(Trimmed(std::to_string(ReadInt32(ControlField(ReportControlBlock::RecordID))))) + "\" />";
        marker = true;
    }
    if (line.find("\r\n") != std::string::npos)
        return true;
    x.PendingText += line;
    if ((x.Continuation || x.ContinuationClosing) && !x.LineComplete)
        return true;
    std::string text;
    text.swap(x.PendingText);
    const int kind = ReportOutputKind();
    // Control characters become blanks. A page report keeps the letters of
    // the program's Windows-1252 text (its definition's "Abonnés", a name's
    // "Müller"): the print library reads the job as ISO-8859-1 and gives it
    // back as that text. Labels keep to ASCII.
    const bool letters = kind != ortTextLabel && kind != ortMailLabel && kind != ortSackLabel && kind != ortTrayLabel;
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t codePoint = Windows1252CodePoint(byte);
        if (byte < 32 || byte == 127 || (byte > 126 && (!letters || (codePoint >= 0x80 && codePoint < 0xA0))))
            c = ' ';
    }
    switch (kind) {
    case ortTextLabel: TextLabelLine(text); break;
    case ortMailLabel: PostalLabelLine(text); break;
    case ortSackLabel: case ortTrayLabel: WriteSackTrayLabelXml(x.PrintJobLines, text); break;
    default:
        if (marker)
            x.PrintJobLines.push_back(text);
        else
            LineElement(text);
        break;
    }
    return true;
}

void WriteSackTrayLabelXml(TVxLines& lines, const std::string& line)
{
    TReportExecute& x = X();
    const int kind = ReportOutputKind();
    if (!x.InsideSackTrayLabel) {
        if ((kind == ortSackLabel && line.rfind("/tzbcd 1", 0) == 0) || (kind == ortTrayLabel && line.rfind("/xzc ", 0) == 0)) {
            x.InsideSackTrayLabel = true;
            x.LabelCounter = 0;
        }
        return;
    }
    const int n = ++x.LabelCounter;
    if (n == 1) {
        if (line.find("showpage") != std::string::npos) {
            x.InsideSackTrayLabel = false;
            x.LabelCounter = 0;
            return;
        }
        x.SackTrayLines[1] = line;
        if (line.find("nxtblb") != std::string::npos) {
            lines.push_back("<sacklabel");
            lines.push_back("/>");
            x.LabelCounter = 0;
        }
        return;
    }
    if (n < 7) {
        x.SackTrayLines[static_cast<std::size_t>(n)] = line;
        return;
    }
    x.SackTrayLines[7] = line;
    x.LabelCounter = 0;
    const auto& saved = x.SackTrayLines;
    auto tail = [&] {
        lines.push_back("i2of5=\"" + XmlAttributeValue(ValueOf(saved[2])) + "\"");
        lines.push_back("destination=\"" + XmlAttributeValue(ValueOf(saved[3])) + "\"");
        lines.push_back("zip=\"" + XmlAttributeValue(ValueOf(saved[4])) + "\"");
        lines.push_back("sort=\"" + XmlAttributeValue(ValueOf(saved[5])) + "\"");
        lines.push_back("origin=\"" + XmlAttributeValue(ValueOf(saved[6])) + "\"");
        lines.push_back("/>");
    };
    if (line.find("sptoff") != std::string::npos) {
        lines.push_back("<sacklabel");
        lines.push_back("sack=\"(" + XmlAttributeValue(LabelTitle(saved[1])) + ")\"");
        tail();
    } else if (line.find("tptoff") != std::string::npos) {
        lines.push_back("<traylabel");
        lines.push_back(std::string("zebrastripe=\"") + (line.find("/zbcd 1") != std::string::npos ? "true" : "false") + "\"");
        lines.push_back("tray=\"(" + XmlAttributeValue(LabelTitle(saved[1])) + ")\"");
        tail();
    }
}
