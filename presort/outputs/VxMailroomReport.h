// The frame of the mailroom report (TVxPostalSort::GetStatsReportLine):
// pages of 88 lines, each opened by its header and filled to its length with
// the version text on line 86, and the order of the report's pages. The
// report is sorted in print order before it is built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "presort/core/VxPresortContext.h"

class TVxPostalSort;

// The working state of one build of the report.
struct TVxStatsReportBuild {
    TVxPresortContext& Ctx;
    std::vector<std::string>& Lines;
    std::string VersionText;
    std::uint32_t PageNumber = 0;
    int LineCount = 0;
    std::size_t TitleLength = 0;
    // The current list section: its list number, the insert id and list of
    // the record that opened it, its combined and alternative list numbers.
    std::int32_t ListNumber = 0, InsertId = 0, SubListNumber = 0, CombinedListNumber = 0, AltListNumber = 0;
    // The current pallet of the body, for the pages behind it.
    std::int32_t PalletNumber = 0;
    char SpecialList = 'S';  // "S", "T" or "P": the mixed list a page header titles

    void Add(std::string line);
    // Takes the current list section from the table's first record.
    void TakeSectionOfFirstRecord();
};

constexpr int ReportPageLines = 88;

void AddReportPageHeader(TVxStatsReportBuild& build);
// Pads a page holding 1 to 87 lines to 88, the footer on its 86th line.
void FillReportPage(TVxStatsReportBuild& build);
// Appends every line of the report to `lines`.
void BuildStatsReport(TVxPresortContext& ctx, const std::string& versionText, std::vector<std::string>& lines);
