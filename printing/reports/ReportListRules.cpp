// Rules of the Reports dialog's report list (see ReportListRules.h).
#include "printing/reports/ReportListRules.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Decides which catalog reports a category of the Reports dialog shows, and builds and splits the
// fixed-width texts behind its lines. An entry text holds the name in positions 0 to 30, the ID in
// 31 and 32 and the kind digit in 33, and builders and readers must keep to these positions. The
// functions share no state, and a text too short for an ID, code or kind gives an empty string or
// 0.
bool IsOneOf(const std::string& id, std::initializer_list<const char*> ids)
{
    return std::any_of(ids.begin(), ids.end(), [&](const char* one) { return id == one; });
}

std::string PadOrCut31(const std::string& text)
{
    std::string out = text.substr(0, 31);
    out.resize(31, ' ');
    return out;
}

}  // namespace

bool ReportListedUnder(const ReportCtrlFlds& entry, const std::string& code, const TFullServiceState& service)
{
    if (code.size() != 2 || code[0] != '0' || code[1] < '1' || code[1] > '7')
        return false;
    if (!entry.Category(code[1] - '0') || (entry.SubDivided && !entry.FirstSubDivision))
        return false;
    const std::string& id = entry.AlphaReportID;
    if (IsOneOf(id, {"0G", "0H", "1I", "1J"}))
        return false;
    // "0L" stands in both branches, so it is hidden whatever the state; 2O shows only without
    // Periodical, 37 and 38 only with it.
    if (service.Periodical ? IsOneOf(id, {"0L", "2O"}) : IsOneOf(id, {"37", "38", "0L"}))
        return false;
    if (service.Standard ? IsOneOf(id, {"26", "2N"}) : IsOneOf(id, {"39", "26"}))
        return false;
    return entry.Listed;
}

std::string ReportListLine(const ReportCtrlFlds& entry, bool supportMode)
{
    return Trim(supportMode ? PadOrCut31(entry.Name) + entry.AlphaReportID : entry.Name.substr(0, 31));
}

std::string ReportEntryText(const ReportCtrlFlds& entry)
{
    return PadOrCut31(entry.Name) + entry.AlphaReportID + (entry.Format == "LABELS" ? "1" : "2");
}

std::string EntryReportID(const std::string& entryText)
{
    return entryText.size() > 31 ? entryText.substr(31, 2) : std::string();
}

std::string EntryReportName(const std::string& entryText)
{
    return Trim(entryText.substr(0, 31));
}

int EntryKind(const std::string& entryText)
{
    return entryText.size() > 33 && (entryText[33] == '1' || entryText[33] == '2') ? entryText[33] - '0' : 0;
}

std::string CategoryCaption(const std::string& categoryLine)
{
    return Trim(categoryLine.size() >= 2 ? categoryLine.substr(0, categoryLine.size() - 2) : std::string());
}

std::string CategoryCode(const std::string& categoryLine)
{
    // A 33-character line splits into 31 for the caption and 2 for the code.
    return categoryLine.size() > 31 ? categoryLine.substr(31, 2) : std::string();
}
