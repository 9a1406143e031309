// USPS form print jobs (see FormPrintJob.h).
#include "reports/engine/runner/FormPrintJob.h"

#include "foundation/system/VxOsUtil.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/output/PrintJobXml.h"
#include "reports/engine/runner/ReportPrinting.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/engine/values/ReportText.h"

namespace {

struct TFormKind {
    const char* Marker;
    const char* Code;
    const char* Layout;  // a version follows when it ends in "_"
    const char* Font;
};

const TFormKind kForms[] = {
    {"3600", "FC", "USPS_3600_", ""},
    {"3541", "P", "USPS_3541_", "<font face=\"Courier\" size=\"8\"/>"},
    {"3602R", "S1", "USPS_3602r_", "<font face=\"Courier\" size=\"5.5\"/>"},
    {"3602N", "S2", "USPS_3602n_", "<font face=\"Courier\" size=\"5.5\"/>"},
    {"3526", "SO", "USPS_3526a", "<font face=\"Courier\" size=\"8.75\"/>"},
    {"Cass", "CS", "USPS_CASS", ""},
    {"Pave", "PV", "USPS_PAVE", ""},
    {"8125", "PVS", "USPS_8125_", ""},
};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The printed text of a `line` element: after its first 15 characters,
// without its last 10, at most 490 characters.
std::string LineText(const std::string& line)
{
    if (line.size() <= 25)
        return {};
    return line.substr(15, line.size() - 25).substr(0, 490);
}

// "~~~~" in the element text stands for a line break; a break followed by
// blanks alone is dropped.
void ExpandLineBreaks(std::string& line)
{
    const std::size_t open = line.find("\">");
    const std::size_t close = line.find("</");
    if (open == std::string::npos || close == std::string::npos || close < open + 2)
        return;
    std::string text = line.substr(open + 2, close - open - 2);
    const std::size_t last = text.rfind("~~~~");
    const bool trailing = last != std::string::npos && TrimBlanks(text.substr(last + 4)).empty();
    std::string expanded;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find("~~~~", at);
        if (next == std::string::npos) {
            expanded += text.substr(at);
            break;
        }
        expanded += text.substr(at, next - at);
        if (!(trailing && next == last))
            expanded += "\r\n";
        at = next + 4;
    }
    line = line.substr(0, open + 2) + expanded + line.substr(close);
}

int ListNumberAt(const std::string& line, std::size_t from)
{
    std::string text = line.size() > from ? line.substr(from, 10) : std::string();
    text = text.substr(0, text.find('"'));
    return StrToIntSafe(TrimBlanks(text));
}

void MarkListNumbers(TReportExecute& exec, const TVxLines& lines)
{
    exec.FormListNumbers.fill(false);
    for (const std::string& line : lines) {
        int number = 0;
        if (Contains(line, "p1lstno"))
            number = ListNumberAt(line, 25);
        else if (Contains(line, "P1listnum"))
            number = ListNumberAt(line, 26);
        else
            continue;
        if (number >= 1 && number <= 10000)
            exec.FormListNumbers[static_cast<std::size_t>(number)] = true;
    }
}

const TFormKind* FormOfMarker(const std::string& marker, const TFormKind* previous)
{
    const TFormKind* found = previous;
    for (const TFormKind& form : kForms)
        if (Contains(marker, form.Marker))
            found = &form;
    return found;
}

std::string FormFile(const std::string& name) { return GetProgramDir() + "/forms/" + name; }

}  // namespace

void WriteFormPrintJobXml(TReportExecute& exec, TVxLines& lines, bool fromArchive)
{
    TVxLines printed;
    for (const std::string& line : lines) {
        if (!fromArchive && line.rfind("<line", 0) != 0)
            continue;
        printed.push_back(fromArchive ? line : LineText(line));
    }
    for (std::string& line : printed)
        if (Contains(line, "~~~~"))
            ExpandLineBreaks(line);
    MarkListNumbers(exec, printed);

    TVxLines job {OpeningElementLine("printjob")};
    TVxLines data;
    const TFormKind* form = nullptr;
    int formNumber = 0;
    const auto saveData = [&](int number) {
        if (!data.empty())
            SaveLinesToFile(data, ReportWorkFolder() + "formdata" + std::to_string(number) + ".txt");
        data.clear();
    };
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const std::string& line = printed[i];
        if (line.rfind("<", 0) == 0) {
            data.push_back(line);
            continue;
        }
        form = FormOfMarker(line, form);
        if (!form)
            continue;
        saveData(formNumber);
        ++formNumber;
        const std::string marker = TrimBlanks(line);
        std::string layout = form->Layout;
        if (layout.back() == '_')
            layout += marker.size() >= 6 ? marker.substr(marker.size() - 6) : marker;
        std::string layoutLine = "<layout src=\"" + EscapeXmlText(FormFile(layout + ".zcf")) + "\"/>";
        if (std::string(form->Code) == "S1" || std::string(form->Code) == "S2") {
            const bool forget = i + 1 < printed.size() && Contains(Upper(printed[i + 1]), "FORGET TOTALS");
            layoutLine += forget ? "   <!-- No -->" : "   <!-- Yes -->";
        }
        job.push_back(OpeningElementLine("form"));
        job.push_back("<settings>");
        job.push_back("<pagesize height=\"11\" width=\"8.5\"/>");
        job.push_back("<pagemargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\"/>");
        if (*form->Font)
            job.push_back(form->Font);
        job.push_back("</settings>");
        job.push_back(layoutLine);
        job.push_back("<data src=\"" +
                      EscapeXmlText(ReportWorkFolder() + "formdata" + std::to_string(formNumber) + ".txt") + "\"/>");
        job.push_back("</form>");
    }
    saveData(formNumber);
    job.push_back("</printjob>");
    lines = std::move(job);
}
