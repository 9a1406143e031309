// The qualification report's reader, its dispatch by class and shape and
// the page frame of the First-Class Mail and Marketing Mail bodies.
#include "presort/outputs/VxQualificationReport.h"

#include <cstdio>

#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxLevelTrays.h"
#include "presort/containers/VxPrintOrder.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"

// Builds the qualification report when its first line is asked for, then hands it out one line per
// call. GetQualificationReportLine sorts the table for the report, takes pointers to its records
// through QualificationTable and lets BuildQualificationBody pick the body by mail class and
// shape. The bodies receive one TVxQualificationBuild, whose LineNo counts the lines of the
// current page and whose TitleLength places the footer text. The small functions format the cells,
// keys and page frames of the report.
void AddQualPageFooter(TVxQualificationBuild& b) {
    if (b.LineNo <= 0 || b.LineNo >= QualPageLines) return;
    const long blanks = static_cast<long>(b.TitleLength) - static_cast<long>(b.VersionText.size()) - 5;
    const std::string footer = std::string(blanks > 0 ? static_cast<std::size_t>(blanks) : 0, ' ') + b.VersionText;
    while (b.LineNo < QualPageLines) b.Add(b.LineNo == 85 ? footer : " ");
}

void AddListNotice(TVxQualificationBuild& b, std::int32_t listNumber, std::string_view classLine) {
    b.LineNo = 0;
    for (int i = 0; i < 5; ++i) b.Add(" ");
    char list[40];
    std::snprintf(list, sizeof list, "                List: %5u", static_cast<unsigned>(listNumber));
    b.Add(list);
    b.Add("                does not have enough addresses");
    b.Add(std::string(classLine));
    AddQualPageFooter(b);
}

int CompareByZipAndRoute(const TVxPostalSortTableRec& a, const TVxPostalSortTableRec& b) {
    int c = a.Zip.View().compare(b.Zip.View());
    if (c == 0) c = a.CarrierRoute.View().compare(b.CarrierRoute.View());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool ListQualifies(const TVxPresortContext& ctx, std::int32_t listNumber) {
    const auto& items = ctx.SectionList->Items;
    // A list the sections were never evaluated for has nothing that says it falls short.
    if (listNumber < 0 || static_cast<std::size_t>(listNumber) >= items.size() || !items[listNumber]) return true;
    return items[listNumber]->ListOK;
}

// The comparison goes byte by byte, so "99999" itself is still ordinary mail, while a Zip that
// starts with a letter, such as "LASTZ", counts as pseudo.
bool IsPseudoRecord(const TVxPostalSortTableRec& r) { return r.Zip.View() > std::string_view("99999"); }

std::string Right(std::int64_t value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string U9(std::int64_t value) {
    char text[32];
    // The cast keeps the low 32 bits, so -1 prints as 4294967295, ten characters in a
    // nine-character field.
    std::snprintf(text, sizeof text, "%9u", static_cast<unsigned>(value));
    return text;
}

std::string CountCell(std::int64_t value, std::size_t width) {
    return value == 0 ? std::string(width, ' ') : Right(value, width);
}

std::string RouteKey(const TVxPostalSortTableRec& r) {
    // With a five-character ZIP the route starts at index 6, as in "12345 C001", which is where
    // RouteLineText cuts it out again.
    std::string key = (r.Zip.Str() + " " + r.CarrierRoute.Str()).substr(0, 10);
    key.resize(10, ' ');
    return key;
}

std::string RouteLineText(std::string_view routeKey, std::int64_t mailed, std::int64_t deliveries,
                          const std::string& description) {
    std::string ratio(7, ' ');
    if (deliveries >= 1) {
        // Rounded to four places before it is printed: 2 copies over 3 deliveries give 6666.67,
        // then 6667, then " 0.6667".
        const double share = static_cast<double>(RoundToInteger(static_cast<double>(mailed) / static_cast<double>(deliveries) * 10000.0)) / 10000.0;
        char text[32];
        std::snprintf(text, sizeof text, "%7.4f", share);
        ratio = text;
    }
    const std::string blanks9(9, ' ');
    return "  " + std::string(routeKey.substr(0, 5)) + blanks9 + std::string(routeKey.substr(6, 4)) + blanks9 +
           CountCell(mailed, 8) + std::string(13, ' ') + CountCell(deliveries, 8) + std::string(6, ' ') + ratio + blanks9 +
           description;
}

// The list only borrows its pointers from the sort table, so it must not outlive the records or be
// kept across a new sort.
TVxQualTable QualificationTable(TVxPresortContext& ctx) {
    TVxQualTable table;
    const auto& records = ctx.SortTable->Records;
    table.reserve(records.size() + 1);
    for (const auto& r : records) table.push_back(r.get());
    if (table.empty()) return table;
    // Pseudo-ZIP records that trail the end record's place stay behind a
    // second reference to it, so every walk stops before them.
    TVxPostalSortTableRec* end = table.back();
    // Moves down from the end record past each Zip above "ZZZZA". With 12345, 67890, ZZZZB, LASTZ
    // it stops at index 2, and the list becomes 12345, 67890, LASTZ, ZZZZB, LASTZ. Without such
    // records it stays at the last index and nothing is inserted.
    std::size_t first = table.size() - 1;
    while (first > 0 && table[first - 1]->Zip.View() > std::string_view("ZZZZA")) --first;
    if (first < table.size() - 1) table.insert(table.begin() + static_cast<std::ptrdiff_t>(first), end);
    return table;
}

void BuildQualificationBody(TVxQualificationBuild& b) {
    // A table without its end record has nothing to report.
    if (b.Table.empty() || !IsEndMarker(*b.Table.back())) return;
    const TVxPostalSortRules& rules = *b.Ctx.SortRules;
    // A class and shape without a branch here adds no lines, which leaves the report with its
    // heading alone.
    switch (rules.MailClass) {
        case 0:
            if (rules.Shape <= 1) BuildFirstClassReport(b, rules.Shape == 1);
            break;
        case 1: BuildPeriodicalsReport(b); break;
        case 2:
            if (rules.Shape == 0) BuildMarketingFlatsReport(b);
            else if (rules.Shape == 1) BuildMarketingLettersReport(b);
            break;
        default: break;
    }
}

const char* TVxPostalSort::GetQualificationReportLine() {
    TVxPresortContext& ctx = *ctx_;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    const TVxSortFlags* flags = ctx.OptionsList->CurrentSortFlags();
    if (flags && flags->PresortedInput) {
        common.QualReportLineIndex = 0;
        return Output("[Done]");
    }
    // Index 0 means that no report is under way, so the lines are built now. The heading is handed
    // out in the same call and moves the index to 1, which keeps later calls from building again.
    if (common.QualReportLineIndex == 0) {
        TVxPostalSortRules& rules = *ctx.SortRules;
        rules.ReportSortOrder = true;
        if (flags && flags->CombineLists) rules.PrintKeyCombinedList = true;
        rules.PrintKeyAepnops = flags && flags->AepnopsSections;
        // ReportSortOrder and PrintKeyCombinedList hold for this sort alone. It must run before
        // QualificationTable, which copies the order the records have at that moment.
        SortByPrintOrder(ctx);
        rules.ReportSortOrder = false;
        rules.PrintKeyCombinedList = false;
        common.QualReportLines = {"[Qualification Report]"};
        const TVxQualTable table = QualificationTable(ctx);
        TVxQualificationBuild build{ctx, common.QualReportLines, table, EngineVersion, TablesStamp};
        BuildQualificationBody(build);
    }
    if (static_cast<std::size_t>(common.QualReportLineIndex) < common.QualReportLines.size())
        return Output(common.QualReportLines[common.QualReportLineIndex++]);
    // Resetting the index makes the call after "[Done]" start a fresh report.
    common.QualReportLineIndex = 0;
    common.QualReportLines.clear();
    return Output("[Done]");
}
