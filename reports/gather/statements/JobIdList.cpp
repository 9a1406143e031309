#include "reports/gather/statements/JobIdList.h"

#include "foundation/text/VxDateTime.h"
#include "presort/core/VxPSCommon.h"
#include "reports/gather/run/GatherState.h"
#include "reports/gather/run/GatherSettings.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string_view>

namespace {

std::string Slice(const std::string& line, std::size_t from, std::size_t length)
{
    return from - 1 < line.size() ? line.substr(from - 1, length) : std::string();
}

int Compare(const std::string& a, const std::string& b) { return a < b ? -1 : a > b ? 1 : 0; }

// The base-36 time stamp of the working now (MMDDYYHHNNSS).
std::string TimestampId()
{
    const std::string us = DateTimeToStrUS(WorkingNow());  // mm/dd/yyyy hh:nn:ss
    return Base36Encode(us.substr(0, 2) + us.substr(3, 2) + us.substr(8, 2) + us.substr(11, 2) + us.substr(14, 2) +
                        us.substr(17, 2));
}

// Sorts the lines with a comparison of indexes, as a string list's custom sort.
void SortByIndexes(TVxLines& lines, int (*compare)(const TVxLines&, int, int))
{
    std::vector<int> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(lines, a, b) < 0; });
    TVxLines sorted;
    sorted.reserve(lines.size());
    for (int i : order)
        sorted.push_back(std::move(lines[static_cast<std::size_t>(i)]));
    lines = std::move(sorted);
}

}  // namespace

std::string FourDigits(long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04lld", value);
    const std::string digits = text;
    return digits.substr(digits.size() - 4);
}

std::string MakeJobId(const std::string& listDigits, const std::string& listId, const std::string& siteId)
{
    std::string digits = listDigits;
    std::replace(digits.begin(), digits.end(), ' ', '0');
    return TimestampId() + Base36Encode(listId + siteId + digits) + std::string(9, ' ');
}

int CompareSortTableLines(const TVxLines& list, int a, int b)
{
    return CompareSortTableLines(list[static_cast<std::size_t>(a)], list[static_cast<std::size_t>(b)]);
}

int CompareSortTableLines(const std::string& x, const std::string& y)
{
    // Views, not copies: the sort compares tens of thousands of lines.
    const auto slice = [](const std::string& line, std::size_t from) {
        return from - 1 < line.size() ? std::string_view(line).substr(from - 1, 6) : std::string_view();
    };
    for (std::size_t from : {10, 3, 17, 40, 475})
        if (const int c = slice(x, from).compare(slice(y, from)))
            return c < 0 ? -1 : 1;
    return 0;
}

int CompareJobIdEntries(const TVxLines& list, int a, int b)
{
    return Compare(list[static_cast<std::size_t>(a)].substr(0, 4), list[static_cast<std::size_t>(b)].substr(0, 4));
}

void SortSortTableLines(TVxLines& lines)
{
    std::vector<std::size_t> table;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] == '?')
            table.push_back(i);
    if (table.empty())
        return;
    std::vector<std::size_t> order = table;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return CompareSortTableLines(lines[a], lines[b]) < 0; });
    // The sorted lines go from the first one's place on. Lines in one run
    // are moved; a table with other lines between keeps its later places'
    // lines as they were, so those are copied.
    const std::size_t first = table.front();
    const bool oneRun = table.back() - first + 1 == table.size();
    TVxLines sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order)
        sorted.push_back(oneRun ? std::move(lines[i]) : lines[i]);
    std::move(sorted.begin(), sorted.end(), lines.begin() + static_cast<std::ptrdiff_t>(first));
}

void SortJobIdList(TReportSort& state)
{
    if (state.JobIdLines)
        SortByIndexes(*state.JobIdLines, CompareJobIdEntries);
}

void BuildJobIdList(TReportSort& state, TVxLines& lines)
{
    state.JobIdLines = std::make_unique<TVxLines>();
    WriteGatherTraceFile("bfjidsrt.txt", lines);
    SortSortTableLines(lines);
    const std::string listId = FourDigits(ConfigInt("List.ID"));
    const std::string siteId = FourDigits(ConfigInt("User.SiteID"));

    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return !line.empty() && line[0] == '?'; });
    if (first == lines.end())
        return;
    std::size_t i = static_cast<std::size_t>(first - lines.begin());
    int current = StrToIntSafe(Trim(Slice(lines[i], 5, 4)));
    std::string group = Slice(lines[i], 704, 5);
    std::string jobId = MakeJobId(Slice(lines[i], 5, 4), listId, siteId);
    int lastEntry = 0;
    for (; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line[0] == '?' && current != lastEntry && StrToIntSafe(Trim(Slice(line, 3, 6))) < 999999) {
            if (Slice(line, 704, 5) != group) {
                jobId = MakeJobId(Slice(line, 5, 4), listId, siteId);
                group = Slice(line, 704, 5);
            }
            state.JobIdLines->push_back(Slice(line, 5, 4) + " " + jobId + " ");
            lastEntry = current;
        }
        if (Slice(lines[i + 1], 3, 6) < "999000")
            current = StrToIntSafe(Trim(Slice(lines[i + 1], 5, 4)));
    }
    SortJobIdList(state);
}
