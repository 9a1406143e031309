// The eDoc Job ID and contingency reports (see EDocReports.h).
#include "edoc/submission/EDocReports.h"

#include "base/Currency.h"
#include "edoc/session/EDocText.h"
#include "edoc/submission/MailingRecords.h"
#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <cstdio>

namespace edoc {

namespace {

std::string Two(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

std::string Element(const std::string& name, const std::string& text)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

std::string ReportLine(const TEDocReportHeading& h, const std::string& report)
{
    return "<report date=\"" + h.Date + "\" list=\"" + EscapeXmlText(h.ListFile) + report + "\" site=\"" +
           h.SiteID + "\" />";
}

// The value of a "NAME:value" item when its name (any case) is `name`.
std::string ItemValue(const std::string& item, const std::string& name)
{
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos || Upper(Trim(item.substr(0, colon))) != name) return {};
    return Trim(item.substr(colon + 1));
}

const std::string* FindSummary(const TEDocLines& summaries, int list)
{
    const auto found = std::find_if(summaries.begin(), summaries.end(),
                                    [list](const std::string& s) { return SummaryListNumber(s) == list; });
    return found == summaries.end() ? nullptr : &*found;
}

Currency Amount(const std::string& text) { return Currency::FromStringDef(Trim(text), Currency()); }

// The first statement record ("8" Periodicals, "9" Marketing Mail).
std::string StatementRecord(const TEDocLines& lines)
{
    for (const std::string& line : lines)
        if (ColChar(line, 1) == '8' || ColChar(line, 1) == '9') return line;
    return {};
}

std::string OptionsRecord(const TEDocLines& lines)
{
    for (const std::string& line : lines)
        if (ColChar(line, 1) == '0') return line;
    return {};
}

}  // namespace

TStatementResults StatementResultsOf(const TpdgMXEP& d)
{
    return {d.StatementKeys, d.StatementIDs, d.StatementPostage, d.StatementNumbers, d.StatementLists};
}

TPostageDue ReadPostageDue(const TEDocLines& lines, bool pendingPermit)
{
    TPostageDue due;
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return Upper(l.substr(0, 10)) == "POSTAGEDUE"; });
    if (line == lines.end()) return due;
    // A list's items run from its piece count to the next one. A 3541
    // statement hands back two totals per list (in-county and outside-county
    // postage, with the copy count between them): the list's postage is their sum.
    const std::string totalName = pendingPermit ? "TOTALPPPOSTAGE" : "TOTALPOSTAGE";
    std::vector<std::vector<std::string>> totals;
    for (const std::string& item : SplitString(Trim(line->substr(10)), false, ",")) {
        const std::size_t colon = item.find(':');
        const std::string name = Upper(Trim(item.substr(0, colon)));
        if (name == "PIECECOUNT" || due.Pieces.empty()) {
            due.Pieces.push_back(ItemValue(item, "PIECECOUNT"));
            totals.emplace_back();
        }
        const std::string total = ItemValue(item, totalName);
        if (!total.empty()) totals.back().push_back(total);
    }
    for (const std::vector<std::string>& parts : totals) {
        if (parts.size() < 2) {
            due.Totals.push_back(parts.empty() ? std::string() : parts[0]);
            continue;
        }
        Currency sum;
        for (const std::string& part : parts) sum += Amount(part);
        due.Totals.push_back(sum.ToFixed(2));
    }
    return due;
}

int StatementListNumber(const std::string& key) { return key.size() > 2 ? StrToIntSafe(Trim(key.substr(2))) : 0; }

TEDocLines JobIDReportLines(const TEDocReportHeading& heading, const TEDocLines& summaries,
                            const TStatementResults& results, const TPostageDue& due,
                            const std::string& customerDescription,
                            const std::function<void(const std::string&)>& differenceBox)
{
    TEDocLines out = {"FO", "<?xml version=\"1.0\"?><!DOCTYPE JobIDs []>",
                      "<?xml-stylesheet href=\"JobIDHD.xsl\" type=\"text/xsl\" ?>",
                      "<JobIDpgs xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                      "xsi:noNamespaceSchemaLocation=\"reports/JobIDHD.xsd\">",
                      ReportLine(heading, heading.Periodical ? "\" report= \"Periodical eDoc Job ID Report - New"
                                                             : "\" report= \"Marketing eDoc Job ID Report - New")};
    const auto at = [](const std::vector<std::string>& values, std::size_t i) {
        return i < values.size() ? values[i] : std::string();
    };
    const std::string none;
    std::string pageKey;
    int slot = 0;
    bool pageOpen = false;
    for (std::size_t i = 0; i < results.Keys.size(); ++i) {
        const int list = StatementListNumber(results.Keys[i]);
        const std::string* found = FindSummary(summaries, list);
        const std::string& summary = found ? *found : none;
        if (!pageOpen || SummaryEntryKey(summary) != pageKey || slot == 7) {
            if (pageOpen) out.push_back("</JobIDpg>");
            pageOpen = true;
            slot = 0;
            pageKey = SummaryEntryKey(summary);
            const std::string published = ColsTrim(summary, 53, 10);
            out.push_back("<JobIDpg>");
            out.push_back(Element("mln01", "Mailer Group ID: " + EscapeXmlText(SummaryMailingGroup(summary))));
            out.push_back(Element("mln02", "POE: " + EscapeXmlText(ColsTrim(summary, 127, 46))));
            out.push_back(Element("mln03", "Mailing Date: " + ColsTrim(summary, 64, 10)));
            out.push_back(Element("mln04", published.empty() ? "  " : "Publication Date: " + published));
            out.push_back(Element("mln05", "Publication Number: " + EscapeXmlText(ColsTrim(summary, 37, 15))));
            out.push_back(Element("mln06", "Job ID: " + EscapeXmlText(ColsTrim(summary, 75, 30))));
            out.push_back(Element("mln07", "List Name: " + EscapeXmlText(Trim(customerDescription.substr(0, 30)))));
        }
        const int b = 8 + 5 * slot++;
        const std::size_t index = list > 0 ? static_cast<std::size_t>(list - 1) : due.Totals.size();
        const std::string total = due.TotalOf(index), pieces = due.PiecesOf(index);
        const std::string postage = at(results.Postage, i), key = "L " + std::to_string(list);
        out.push_back(Element("mln" + Two(b), "USPS Postage Statement Number: " + EscapeXmlText(at(results.IDs, i))));
        out.push_back(Element("mln" + Two(b + 1), "PostalOne! Postage Due: " + EscapeXmlText(postage)));
        out.push_back(Element("mln" + Two(b + 2), total.empty() ? "  " : "Vextorial Postage Due: " + total));
        if (!total.empty() && !pieces.empty())
            out.push_back(Element("mln" + Two(b + 3), "Vextorial Piece Count: " + pieces));
        out.push_back(Element("mln" + Two(b + 4), "Vextorial List Number: " + key));
        out.push_back(Element("mln" + Two(b + 4) + "a", "Weight of 1 piece: " + EscapeXmlText(at(results.Lists, i))));
        out.push_back(Element("dtln7" + Two(b), EscapeXmlText(at(results.Numbers, i))));
        out.push_back(Element("dtln7" + Two(b + 1), EscapeXmlText(at(results.Numbers, i))));
        if (!total.empty() && differenceBox) {
            const Currency p = Amount(postage), t = Amount(total), dollar = Currency::FromInt(1);
            if (p > t + dollar || t > p + dollar)
                differenceBox("There is more than a dollar difference between the PostalOne! postage and "
                              "Vextorial's postage.\n\rVextorial List Number: " +
                              std::to_string(list) + "\n\rPostalOne! Postage Due: " + postage +
                              "\n\rVextorial Postage Due: " + total + "\n\r");
        }
    }
    if (pageOpen) out.push_back("</JobIDpg>");
    out.push_back("</JobIDpgs>");
    return out;
}

TEDocLines ContingencyReportLines(const TEDocReportHeading& heading, const TEDocLines& lines,
                                  const TEDocLines& summaries, TEDocLines keys, const TPostageDue& due,
                                  bool useEInduction)
{
    const std::string statement = StatementRecord(lines), options = OptionsRecord(lines);
    const bool periodical = ColChar(statement, 1) != '9';
    const std::string holder = EscapeXmlText(periodical ? ColsTrim(statement, 260, 30) : ColsTrim(statement, 98, 35));
    const std::string permit = EscapeXmlText(ColsTrim(statement, 9, 15));
    const std::string mailingDate = periodical ? ColsTrim(statement, 85, 10) : ColsTrim(statement, 87, 10);
    if (keys.empty())
        for (const std::string& summary : summaries) keys.push_back("L " + std::to_string(SummaryListNumber(summary)));
    TEDocLines byEntry = summaries;
    SortSummariesByEntryPoint(byEntry);

    TEDocLines out = {"<?xml version=\"1.0\"?><!DOCTYPE ContingencyReport []>",
                      "<?xml-stylesheet href=\"POCHD.xsl\" type=\"text/xsl\" ?>",
                      "<CtgRptpgs xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"",
                      "xsi:noNamespaceSchemaLocation=\"reports/POCHD.xsd\">",
                      ReportLine(heading, periodical ? "\" report=\"Periodical Contingency Report - New"
                                                     : "\" report=\"Marketing Contingency Report - New")};
    const std::string titles = std::string("<mln07a>Permit Holder</mln07a> ") +
                               (periodical ? "<mln07e>Pub Number</mln07e>" : "<mln07e>Permit</mln07e>") +
                               " <mln07b>Total Pieces</mln07b> <mln07c>Total Postage</mln07c> <mln07d>Job "
                               "Id</mln07d> <mln07f>E Ind</mln07f> <mln07g> L # </mln07g>";
    bool pageOpen = false;
    std::string pageKey;
    int n = 9;
    for (const std::string& summary : byEntry) {
        const int list = SummaryListNumber(summary);
        const auto key = std::find(keys.begin(), keys.end(), "L " + std::to_string(list));
        if (key == keys.end()) continue;
        const std::size_t i = static_cast<std::size_t>(key - keys.begin());
        if (!pageOpen || SummaryEntryKey(summary) != pageKey || n > 57) {
            if (pageOpen) out.push_back("</CtgRptpg>");
            pageOpen = true;
            pageKey = SummaryEntryKey(summary);
            n = 9;
            out.push_back("<CtgRptpg>");
            out.push_back("<mln01a>Contingency Report</mln01a> " +
                          Element("mln01b", EscapeXmlText(ColsTrim(summary, 127, 10))) + " " +
                          Element("mln01c", EscapeXmlText(ColsTrim(summary, 138, 35))));
            out.push_back(Element("mln03a", EscapeXmlText(ColsTrim(options, 120, 30))) + " " +
                          Element("mln03c", "Mailing Date " + mailingDate));
            out.push_back("<mln05a>Reason:</mln05a> <mln05e>zxzxzx</mln05e> <mln05b>PostalOne! Ticket:</mln05b> "
                          "<mln05c>xyxyxy</mln05c>");
            out.push_back(titles);
        }
        const std::string m = "mln" + Two(n++);
        out.push_back(Element(m + "a", holder) + " " + Element(m + "e", permit) + " " +
                      Element(m + "b", due.PiecesOf(i)) + " " + Element(m + "c", due.TotalOf(i)) + " " +
                      Element(m + "d", EscapeXmlText(ColsTrim(summary, 75, 20))) + " " +
                      Element(m + "f", useEInduction ? " Y " : " N ") + " " + Element(m + "g", std::to_string(list)));
    }
    if (pageOpen) out.push_back("</CtgRptpg>");
    out.push_back("</CtgRptpgs>");
    return out;
}

}  // namespace edoc
