// The reports data module (see TPdmReports.h).
#include "printing/reports/TPdmReports.h"

#include "session/list/TPdmList.h"

#include <string>

TPdmReports* PdmReports = nullptr;

namespace {

const char* const kReportColumns =
    "REPORT_ID, REPORT_NAME, ALPHA_REPORT_ID, NORTH_SOUTH_LABELS, USER_SELECT_ALLOWED, WINDOWS_PRINTER_NAME, "
    "USE_DOT_MATRIX_PRINTER, DOT_MATRIX_PRINTER_NAME, DOT_MATRIX_PRINTER_PORT, DISK_FILE_SPEC, DATA, USE_WITH_ALL, "
    "REPORT_TYPE, REPORT_CATEGORIES";
const char* const kArchiveColumns =
    "POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, REPORT_TYPE, REPORT_NAME, ALPHA_REPORT_ID, DISPLAY_REPORT_NAME, "
    "DISPLAY_ALPHA_REPORT_ID, PRINTED_DATE, MAIL_CLASS, REPORT_DATA, PRINTER_TYPE";

}  // namespace

TPdmReports::TPdmReports(TPdmList& list)
    : ibtReports(list.dbcList),
      fdsReports(list.dbcList, list.ibtList),
      fdsOneReport(list.dbcList, list.ibtList),
      fdsArchiveByReport(list.dbcList, ibtReports),
      fdsArchiveByRecord(list.dbcList, ibtReports),
      fdsUnprintedPTM(list.dbcList, ibtReports)
{
    const std::string reports = kReportColumns, archive = kArchiveColumns;
    fdsReports.SelectSQL = "select " + reports + " from TBL_REPORT";
    fdsReports.InsertSQL =
        "insert into TBL_REPORT (" + reports +
        ") values (:REPORT_ID, :REPORT_NAME, :ALPHA_REPORT_ID, :NORTH_SOUTH_LABELS, :USER_SELECT_ALLOWED, "
        ":WINDOWS_PRINTER_NAME, :USE_DOT_MATRIX_PRINTER, :DOT_MATRIX_PRINTER_NAME, :DOT_MATRIX_PRINTER_PORT, "
        ":DISK_FILE_SPEC, :DATA, :USE_WITH_ALL, :REPORT_TYPE, :REPORT_CATEGORIES)";
    fdsReports.UpdateSQL =
        "update TBL_REPORT set REPORT_ID = :REPORT_ID, REPORT_NAME = :REPORT_NAME, ALPHA_REPORT_ID = :ALPHA_REPORT_ID, "
        "NORTH_SOUTH_LABELS = :NORTH_SOUTH_LABELS, USER_SELECT_ALLOWED = :USER_SELECT_ALLOWED, "
        "WINDOWS_PRINTER_NAME = :WINDOWS_PRINTER_NAME, USE_DOT_MATRIX_PRINTER = :USE_DOT_MATRIX_PRINTER, "
        "DOT_MATRIX_PRINTER_NAME = :DOT_MATRIX_PRINTER_NAME, DOT_MATRIX_PRINTER_PORT = :DOT_MATRIX_PRINTER_PORT, "
        "DISK_FILE_SPEC = :DISK_FILE_SPEC, DATA = :DATA, USE_WITH_ALL = :USE_WITH_ALL, REPORT_TYPE = :REPORT_TYPE, "
        "REPORT_CATEGORIES = :REPORT_CATEGORIES where REPORT_ID = :OLD_REPORT_ID";
    fdsReports.DeleteSQL = "delete from TBL_REPORT where REPORT_ID = :OLD_REPORT_ID";
    fdsOneReport.SelectSQL = "select " + reports + " from TBL_REPORT where ALPHA_REPORT_ID = :REPORT";
    fdsArchiveByReport.SelectSQL = "select " + archive +
                                   " from TBL_POSTAL_REP_ARCHIVE where CLOSE_DATE is not null and "
                                   "DISPLAY_REPORT_NAME is not null and DISPLAY_ALPHA_REPORT_ID = :PARAM1 "
                                   "order by CLOSE_DATE desc, POSTAL_REP_ARCHIVE_ID desc";
    fdsArchiveByRecord.SelectSQL =
        "select " + archive + " from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :PARAM1";
    fdsUnprintedPTM.SelectSQL =
        "select POSTAL_REP_ARCHIVE_ID, PROCESS, IGNORE, CLOSE_DATE, DISPLAY_REPORT_NAME, PRINTED_DATE, REPORT_DATA "
        "from TBL_POSTAL_REP_ARCHIVE where CLOSE_DATE is not null and DISPLAY_REPORT_NAME is not null and "
        "REPORT_TYPE = 'SRPF' and (IGNORE is null or IGNORE = 'F' or IGNORE = :IGNORED) and "
        "(PRINTED_DATE is null or PRINTED_DATE = '1900-01-01') order by CLOSE_DATE";
    fdsUnprintedPTM.UpdateSQL =
        "update TBL_POSTAL_REP_ARCHIVE set PROCESS = :PROCESS, IGNORE = :IGNORE, CLOSE_DATE = :CLOSE_DATE, "
        "DISPLAY_REPORT_NAME = :DISPLAY_REPORT_NAME, PRINTED_DATE = :PRINTED_DATE, REPORT_DATA = :REPORT_DATA "
        "where POSTAL_REP_ARCHIVE_ID = :OLD_POSTAL_REP_ARCHIVE_ID";
}
