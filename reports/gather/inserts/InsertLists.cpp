#include "reports/gather/inserts/InsertReports.h"

#include "closeissue/counts/InsertsPerRoute.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const kGroupBreak = "!@#$%^&*()_+";

std::string Fit(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

std::string Number(int value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*d", width, value);
    return text;
}

std::string ListHeading(int list)
{
    return list == 0 ? "Main List   " : "Sub List   -   " + Number(list, 3);
}

std::string GroupHeading(int list, int combination)
{
    if (list == 0)
        return "Main List   -   Insert list number: " + Number(combination, 2);
    return "Sub List   -   " + Number(list, 3) + "     Insert list number: " + Number(combination, 2);
}

// The ALL names up to the first empty one.
TVxLines AllNames(const inserts::TInsertAssignment& table)
{
    TVxLines names;
    for (const std::string& name : table.allRouteNames) {
        if (name.empty())
            break;
        names.push_back(name);
    }
    return names;
}

TVxLines GroupNames(const inserts::TInsertAssignment& table, const TInsertMask& mask)
{
    TVxLines names = AllNames(table);
    for (std::size_t k = 0; k < table.inserts.size(); ++k)
        if ((mask[k / 32] >> (k % 32)) & 1u)
            names.push_back(table.inserts[k].name);
    return names;
}

// The entries in insert list order, those without a number last.
std::vector<inserts::TInsertRouteEntry> OrderedEntries(const inserts::TInsertAssignment& table)
{
    std::vector<inserts::TInsertRouteEntry> entries;
    for (const inserts::TInsertRouteEntry& entry : table.routes) {
        if (Trim(entry.zip).empty())
            break;
        entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const int x = a.combination == 0 ? 1 << 30 : a.combination;
        const int y = b.combination == 0 ? 1 << 30 : b.combination;
        return x < y;
    });
    return entries;
}

void AddListLines(TVxLines& lines, int list)
{
    const inserts::TInsertAssignment& table = inserts::InsertAssignment();
    const TVxLines all = AllNames(table);
    if (!all.empty()) {
        lines.push_back(ListHeading(list));
        lines.push_back(" ");
        AddInsertNameLines(lines, all, false);
        lines.push_back(" ");
        lines.push_back("ALL");
    }
    std::string routeLine;
    int onLine = 0, step = 0, previous = -1;
    for (const inserts::TInsertRouteEntry& entry : OrderedEntries(table)) {
        if (entry.combination == 0)
            break;
        if (++step % 25 == 0)
            AddGatherProgress("Insert Sort " + std::to_string(step));
        if (entry.combination != previous) {
            if (previous != -1)
                lines.push_back(routeLine);
            lines.push_back(kGroupBreak);
            lines.push_back(GroupHeading(list, entry.combination));
            lines.push_back(" ");
            AddInsertNameLines(lines, GroupNames(table, entry.set), true);
            lines.push_back(" ");
            routeLine.clear();
            onLine = 0;
            previous = entry.combination;
        }
        routeLine += Fit(entry.zip + " " + entry.carrt, 15);
        if (++onLine == 6) {
            lines.push_back(routeLine);
            routeLine.clear();
            onLine = 0;
        }
    }
    if (onLine > 0)
        lines.push_back(routeLine);
}

std::vector<int> ActiveSublists()
{
    const char* filter = GatherRun.State->NewspaperInserts ? "Where ACTIVE_FLAG = 'T' " : "Where SHOPPER_FLAG = 'T' ";
    TVxFBQuery sublists(GatherList().dbcList, GatherList().ibtList);
    sublists.SetSQL(std::string("Select * From TBL_SUBLIST ") + filter +
                    "Order by SAMPLING_FLAG DESC, SMART_SAMPLE DESC, SUBLIST_ID ASC");
    std::vector<int> numbers;
    for (sublists.ExecQuery(); !sublists.Eof(); sublists.Next())
        numbers.push_back(sublists.FieldByName("SUBLIST_ID").AsInteger());
    sublists.Close();
    return numbers;
}

}  // namespace

void AddInsertNameLines(TVxLines& lines, const TVxLines& names, bool addLast)
{
    std::string line = "Insert:  ";
    int onLine = 0;
    for (const std::string& name : names) {
        line += Fit(name, 17);
        if (++onLine == 5) {
            lines.push_back(line);
            line = std::string(9, ' ');
            onLine = 0;
        }
    }
    if (addLast || onLine > 0)
        lines.push_back(line);
}

void GatherInsertLists(std::uint8_t& result)
{
    (void)result;  // the lists are written whatever they hold
    GatherRun.RecordSource = 25;
    TPdmList& list = GatherList();
    const bool newspaper = GatherRun.State->NewspaperInserts;
    const bool allLists = GetConfigBool("List.PostalSort.Standard.InsertsInAllLists");
    TVxLines lines;
    std::vector<int> numbers {0};
    for (int sublist : ActiveSublists())
        numbers.push_back(sublist);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            lines.push_back(kGroupBreak);
        inserts::AssignInsertsToRoutes(list.dbcList, list.ibtList, newspaper, numbers[i], allLists);
        AddListLines(lines, numbers[i]);
    }
    if (GatherRun.Engine)
        GatherRun.Engine->FormDataLines = std::move(lines);
}
