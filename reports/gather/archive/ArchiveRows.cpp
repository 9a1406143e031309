#include "reports/gather/archive/ArchiveRows.h"

#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"

namespace {

TArchiveRow LastRow(const std::string& column, TDateTime closeDate, const std::string& value)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, PRINTED_DATE from TBL_POSTAL_REP_ARCHIVE where " + column +
             " = :VALUE and CLOSE_DATE = :CLOSE_DATE order by POSTAL_REP_ARCHIVE_ID desc");
    q.ParamByName("VALUE").SetAsString(value);
    q.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
    q.ExecQuery();
    TArchiveRow row;
    if (!q.Eof()) {
        row.Id = q.Fields(0).AsInt64();
        row.CloseDate = q.Fields(1).AsDateTime();
        row.Printed = !q.Fields(2).IsNull();
    }
    q.Close();
    return row;
}

}  // namespace

TArchiveRow FindArchiveRow(TDateTime closeDate, const std::string& reportType)
{
    return LastRow("REPORT_TYPE", closeDate, reportType);
}

TArchiveRow FindArchiveRowByReportID(TDateTime closeDate, const std::string& alphaReportID)
{
    return LastRow("ALPHA_REPORT_ID", closeDate, alphaReportID);
}

TDateTime NewestArchiveCloseDate(const std::string& firstID, const std::string& secondID)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select max(CLOSE_DATE) from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID in (:FIRST, :SECOND)");
    q.ParamByName("FIRST").SetAsString(firstID);
    q.ParamByName("SECOND").SetAsString(secondID);
    q.ExecQuery();
    const TDateTime newest = q.Eof() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsDateTime();
    q.Close();
    return newest;
}

std::int64_t CountArchiveRows()
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select count(*) from TBL_POSTAL_REP_ARCHIVE");
    q.ExecQuery();
    const std::int64_t count = q.Fields(0).AsInt64();
    q.Close();
    return count;
}

TVxLines ReadArchiveLines(std::int64_t id)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :ID");
    q.ParamByName("ID").SetAsInt64(id);
    q.ExecQuery();
    // The blob's text is split where it lies, not copied first.
    TVxLines lines = q.Eof() || q.Fields(0).IsNull() ? TVxLines() : LinesOfText(q.Fields(0).Value().Bytes());
    q.Close();
    return lines;
}

void WriteArchiveLines(std::int64_t id, const TVxLines& lines)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :REPORT_DATA where POSTAL_REP_ARCHIVE_ID = :ID");
    q.ParamByName("REPORT_DATA").SetAsBlob(TextOfLines(lines));
    q.ParamByName("ID").SetAsInt64(id);
    q.ExecQuery();
    q.Close();
}
