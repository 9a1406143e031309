// The rows of TBL_POSTAL_REP_ARCHIVE the postal gatherers read and rewrite,
// found and written with bound statements.
#pragma once

#include "base/VxCalendar.h"
#include "foundation/text/VxStrUtil.h"

#include <cstdint>
#include <functional>
#include <string>

struct TArchiveRow {
    std::int64_t Id = 0;  // 0: no row
    TDateTime CloseDate = 0;
    bool Printed = false;
};

// The last row (by id) of the close date and report type.
TArchiveRow FindArchiveRow(TDateTime closeDate, const std::string& reportType);
// The last row (by id) of the close date and AlphaReportID.
TArchiveRow FindArchiveRowByReportID(TDateTime closeDate, const std::string& alphaReportID);
// The newest close date of rows with one of the AlphaReportIDs (0: none).
TDateTime NewestArchiveCloseDate(const std::string& firstID, const std::string& secondID);
std::int64_t CountArchiveRows();
TVxLines ReadArchiveLines(std::int64_t id);
// Writes the lines, CR LF after each, as the row's text; `lastLine`, when
// given, is asked once the lines are written (it may reorder them) and a
// non-empty answer is written as one more line.
void WriteArchiveLines(std::int64_t id, const TVxLines& lines, const std::function<std::string()>& lastLine = {});
