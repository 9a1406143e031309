// Postage statement totals (see StatementTotals.h).
#include "reports/engine/runner/StatementTotals.h"

#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/values/ReportText.h"
#include "session/list/TPdmList.h"

#include <algorithm>
#include <sstream>

namespace {

// A comma at the very end yields no extra item, so "a,b," gives two items, while an empty stretch
// between two commas stays as an empty one. Empty text gives no items.
std::vector<std::string> Items(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ','))
        items.push_back(item);
    return items;
}

// The range is clipped at the end of the list, so a last group that is short comes back short.
std::string Joined(const std::vector<std::string>& items, std::size_t from, std::size_t count)
{
    std::string text;
    for (std::size_t i = from; i < from + count && i < items.size(); ++i)
        text += (text.empty() ? "" : ",") + items[i];
    return text;
}

// The line in upper case with "/" for every "\\": form paths of either
// separator compare alike.
std::string NormalisedUpper(const std::string& line)
{
    std::string text = Upper(line);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The first form line of the job ("FORMS/USPS"); empty when none.
std::string FirstFormLine(const TVxLines& job)
{
    for (const std::string& line : job)
        if (NormalisedUpper(line).find("FORMS/USPS") != std::string::npos)
            return line;
    return {};
}

// Groups of `size` items from the first PIECECOUNT on; the lines of the
// form (holding `formLine`, upper case) count one group each from the
// last backwards; a line holding "-- NO --" drops its group.
std::string DropGroups(std::string values, const TVxLines& job, std::size_t size, const std::string& formLine)
{
    if (!values.empty() && values.back() == ',')
        values.pop_back();
    // The position found in the upper-case copy is used on the original text, which works because
    // both have the same length. Whatever stands before the first PIECECOUNT is left out of the
    // groups; values without one come back ungrouped.
    const std::size_t start = Upper(values).find("PIECECOUNT");
    if (start == std::string::npos)
        return values;
    const std::vector<std::string> items = Items(values.substr(start));
    std::vector<std::string> groups;
    for (std::size_t i = 0; i < items.size(); i += size)
        groups.push_back(Joined(items, i, size));
    std::vector<bool> keep(groups.size(), true);
    // Groups and form lines are paired from the end. Surplus form lines higher up are therefore
    // ignored, and groups left without a line are kept. With size 2,
    // "PieceCount:5,TotalPostage:2,PieceCount:7,TotalPostage:3" makes two groups; if the last form
    // line is marked as unused, only "PieceCount:5,TotalPostage:2" remains. The job's first line
    // is not looked at.
    std::ptrdiff_t group = static_cast<std::ptrdiff_t>(groups.size()) - 1;
    for (std::size_t i = job.size(); i-- > 1 && group >= 0;) {
        if (NormalisedUpper(job[i]).find(formLine) == std::string::npos)
            continue;
        // The form writer marks an unused form "<!-- No -->".
        if (Upper(job[i]).find("-- NO --") != std::string::npos)
            keep[static_cast<std::size_t>(group)] = false;
        // A used form takes up its group too, otherwise the next line up would be matched with the
        // wrong one.
        --group;
    }
    std::string result;
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (keep[g])
            result += (result.empty() ? "" : ",") + groups[g];
    return result;
}

// The search resumes behind the inserted text, so a replacement is not searched again. The text to
// find must not be empty.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}


}  // namespace

std::string DropUnusedFormTotals(const std::string& returnValues, const TVxLines& job)
{
    std::string values = returnValues;
    // An empty total given twice in a row is cut to one before any grouping, since the surplus
    // item would shift every later group by one.
    const std::size_t pair = values.find("TotalPostage:,TotalPostage:");
    if (pair != std::string::npos)
        values.erase(pair, std::string("TotalPostage:,").size());
    const std::string form = FirstFormLine(job);
    if (form.find("3602") != std::string::npos)
        return DropGroups(values, job, 2, "FORMS/USPS_3602");
    if (form.find("3541") != std::string::npos)
        return DropGroups(values, job, 4, "/FORMS/USPS_3541_");
    return values;
}

// With 2 and 3 marked, the pairs 5/2 and 7/3 become a zero pair for number 1, then 5/2, then 7/3.
// The loop ends when the pairs run out, so no zero pairs follow the last real one. Index 0 of the
// marks is not used, and each pair written ends with a comma.
std::string SpreadOverListNumbers(const std::string& returnValues, const std::array<bool, 10001>& marked)
{
    const std::vector<std::string> items = Items(returnValues);
    std::string result;
    std::size_t next = 0;
    for (std::size_t number = 1; number <= 10000 && next < items.size(); ++number) {
        if (marked[number]) {
            result += Joined(items, next, 2) + ",";
            next += 2;
        } else {
            result += "PieceCount:0,TotalPostage:0,";
        }
    }
    return result;
}

void PutPostageDueLine(TVxLines& lines, const std::string& returnValues)
{
    const std::string due = "POSTAGEDUE     " + returnValues;
    // Searching runs from the bottom, and whichever comes first decides: a POSTAGEDUE line is
    // overwritten, a line starting with "?" gets the new line right below it. The first line is
    // not examined, and without either kind the lines stay as they are.
    for (std::size_t i = lines.size(); i-- > 1;) {
        if (Upper(lines[i].substr(0, 10)) == "POSTAGEDUE") {
            lines[i] = due;
            return;
        }
        if (lines[i].rfind("?", 0) == 0) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, due);
            return;
        }
    }
}

// The order matters: unused forms are dropped first, then labels are adjusted, then a 3602
// statement is spread over its list numbers, and only the finished text is stored.
void StoreStatementTotals(TReportExecute& exec, TvxPrintChoices& choices)
{
    std::string values = DropUnusedFormTotals(choices.ReturnValues, exec.PrintJobLines);
    const bool statement3602 = FirstFormLine(exec.PrintJobLines).find("3602") != std::string::npos;
    // Set before the early returns, so the caller has the trimmed totals even when there is no
    // archived row to update.
    choices.ReturnValues = values;
    if (exec.ArchivedStatisticsID < 1 || !dmList)
        return;
    TVxFBQuery read(dmList->dbcList, dmList->ibtList);
    read.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :ARCHIVE_ID");
    read.ParamByName("ARCHIVE_ID").SetAsInteger(exec.ArchivedStatisticsID);
    read.ExecQuery();
    if (read.Eof())
        return;
    TVxLines lines = LinesOfText(read.FieldByName("REPORT_DATA").AsString());
    read.Close();
    // The flag is the 489th character of the second statistics line; the size tests keep shorter
    // data from being indexed past its end. When it is set, the odd occurrences of the total label
    // are renamed: "TotalPostage:1,TotalPostage:2" becomes "TotalPPPostage:1,TotalPostage:2".
    if (lines.size() > 1 && lines[1].size() >= 489 && lines[1][488] == 'Y') {
        std::string marked;
        int occurrence = 0;
        for (std::size_t at = 0;;) {
            const std::size_t next = values.find("TotalPostage:", at);
            marked += values.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if (next == std::string::npos)
                break;
            marked += ++occurrence % 2 == 1 ? "TotalPPPostage:" : "TotalPostage:";
            at = next + std::string("TotalPostage:").size();
        }
        values = marked;
    } else {
        // Only totals without a figure match, because in "TotalPostage:12," digits stand before
        // the comma.
        ReplaceAll(values, "TotalPostage:,", "");
    }
    if (statement3602)
        values = SpreadOverListNumbers(values, exec.FormListNumbers);
    choices.ReturnValues = values;
    PutPostageDueLine(lines, values);
    const std::string data = TextOfLines(lines);
    TVxFBQuery write(dmList->dbcList, dmList->ibtList);
    write.SetSQL("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :REPORT_DATA where POSTAL_REP_ARCHIVE_ID = :ARCHIVE_ID");
    write.ParamByName("REPORT_DATA").SetAsBlob(data);
    write.ParamByName("ARCHIVE_ID").SetAsInteger(exec.ArchivedStatisticsID);
    write.ExecQuery();
    write.Close();
    // Makes the update permanent but keeps the list's transaction open for the other datasets that
    // work in it.
    dmList->ibtList.CommitRetaining();
}
