// The archived reports data module (see TPdmArchivedReports.h).
#include "reports/engine/runner/TPdmArchivedReports.h"

#include "session/list/TPdmList.h"

#include <algorithm>
#include <sstream>

// Null until the program assigns the module it has made.
TPdmArchivedReports* PdmArchivedReports = nullptr;

namespace {

// Shared by the select and the refresh statement, so a refreshed row has the same fields as a
// selected one. The TBL prefix needs the table alias that both statements give.
const char* const kColumns =
    "TBL.POSTAL_REP_ARCHIVE_ID, TBL.CLOSE_DATE, TBL.REPORT_TYPE, TBL.REPORT_NAME, TBL.ALPHA_REPORT_ID, "
    "TBL.DISPLAY_REPORT_NAME, TBL.DISPLAY_ALPHA_REPORT_ID, TBL.PRINTED_DATE, TBL.MAIL_CLASS, TBL.REPORT_DATA, "
    "TBL.PRINTER_TYPE, TBL.FULL_SERVICE, TBL.PERIODICAL_PENDING";
// The Postage Info rows carry an empty name: they are the close's data, not reports to print.
const char* const kListed =
    "NOT TBL.CLOSE_DATE IS NULL AND NOT TBL.DISPLAY_REPORT_NAME IS NULL AND TBL.DISPLAY_REPORT_NAME <> ''";

// The caller has to set :oldest_close_date before opening. Within one close date the descending ID
// puts ZY ahead of ZX.
const char* const kMailings = "select\n  postal_rep_archive_id,\n  close_date,\n  alpha_report_id,\n  printed_date,\n"
                              "  full_service,\n  periodical_pending\nfrom\n  tbl_postal_rep_archive\nwhere\n"
                              "  alpha_report_id in ('ZX', 'ZY')\n  and close_date >= :oldest_close_date\norder by\n"
                              "  close_date ascending,\n  alpha_report_id descending";
// The line breaks matter here, because ReportIDsOfSelect reads this text line by line: the list
// must begin on the line after "alpha_report_id in", and "order by" must stand on a later line of
// its own. An ID added to the list reaches PerReportIDs without further changes.
const char* const kPerReports = "select\n  postal_rep_archive_id,\n  close_date,\n  alpha_report_id,\n  report_name,\n"
                                "  printed_date,\n  full_service,\n  periodical_pending\nfrom\n"
                                "  tbl_postal_rep_archive\nwhere\n  close_date = :close_date\n  and alpha_report_id in\n"
                                "  ('04', '07', '0K', '0L', '23', '2O', '2P',\n   '32', '35', '37', '38', '1D')\n"
                                "order by\n  report_name descending";
// Bound to the same line layout as kPerReports. The blanks after some commas do no harm, as they
// are removed when the IDs are collected.
const char* const kStdReports = "select\n  postal_rep_archive_id,\n  close_date,\n  alpha_report_id,\n  report_name,\n"
                                "  printed_date,\n  full_service\nfrom\n  tbl_postal_rep_archive\nwhere\n"
                                "  close_date = :close_date\n  and alpha_report_id in\n"
                                "  ('03','08','0U','1B','1C','1G','1J','24','26','28','2N','2Q','36', '39', '1E')\n"
                                "order by\n  report_name descending";
// Sorted newest first, so the first row holds the date of the latest mailing.
const char* const kLastMailing = "select\n  close_date\nfrom\n  tbl_postal_rep_archive\nwhere\n"
                                 "  alpha_report_id in ('ZX', 'ZY')\norder by\n  close_date descending";

// Control characters count as blanks. The cast keeps characters above 127 from turning negative
// and being cut as well. For a line of blanks the two ends cross, which gives an empty text.
std::string Stripped(const std::string& line)
{
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    const auto first = std::find_if_not(line.begin(), line.end(), blank);
    const auto last = std::find_if_not(line.rbegin(), line.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

}  // namespace

// The lines between the two markers are joined and then freed of brackets, quotes and blanks. For
// kPerReports, the lines ending in '2P', and starting with '32' join at the comma, giving
// "04,07,0K,0L,23,2O,2P,32,35,37,38,1D" and so twelve IDs. IDs on the marker line itself would not
// be read.
TVxLines ReportIDsOfSelect(const std::string& selectText)
{
    std::string collected;
    bool marked = false;
    std::istringstream in(selectText);
    for (std::string line; std::getline(in, line);) {
        if (line.find("alpha_report_id in") != std::string::npos)
            marked = true;
        else if (line.find("order by") != std::string::npos)
            break;
        else if (marked)
            collected += Stripped(line);
    }
    std::string ids;
    for (char c : collected)
        if (c != '(' && c != ')' && c != '\'' && c != ' ')
            ids += c;
    // A select without the marker, or with an empty list, gives no IDs at all.
    return ids.empty() ? TVxLines {} : SplitString(ids, false, ",");
}

// The browsing dataset works in a transaction of its own, so its edits are committed apart from
// the list's; the other four share the list's transaction. The transaction member must stay
// declared before the dataset that is built on it.
TPdmArchivedReports::TPdmArchivedReports(TPdmList& list)
    : ibtArchivedReports(list.dbcList),
      fdsArchivedReports(list.dbcList, ibtArchivedReports),
      fdsMailings(list.dbcList, list.ibtList),
      fdsPerReports(list.dbcList, list.ibtList),
      fdsStdReports(list.dbcList, list.ibtList),
      fdsLastMailing(list.dbcList, list.ibtList)
{
    const std::string columns = kColumns, listed = kListed;
    fdsArchivedReports.SelectSQL = "select " + columns + " from TBL_POSTAL_REP_ARCHIVE TBL where " + listed +
                                   " order by TBL.CLOSE_DATE desc, TBL.DISPLAY_REPORT_NAME, "
                                   "TBL.POSTAL_REP_ARCHIVE_ID desc";
    // Repeats the listing condition, so a row that has lost its close date or display name is no
    // longer returned on refresh.
    fdsArchivedReports.RefreshSQL = "select " + columns + " from TBL_POSTAL_REP_ARCHIVE TBL where " + listed +
                                    " and TBL.POSTAL_REP_ARCHIVE_ID = :OLD_POSTAL_REP_ARCHIVE_ID";
    // The row ID is a parameter like the rest, so it has to be filled in before the insert.
    fdsArchivedReports.InsertSQL =
        "insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, REPORT_TYPE, REPORT_NAME, "
        "ALPHA_REPORT_ID, DISPLAY_REPORT_NAME, DISPLAY_ALPHA_REPORT_ID, PRINTED_DATE, MAIL_CLASS, REPORT_DATA, "
        "PRINTER_TYPE, FULL_SERVICE, PERIODICAL_PENDING) values (:POSTAL_REP_ARCHIVE_ID, :CLOSE_DATE, :REPORT_TYPE, "
        ":REPORT_NAME, :ALPHA_REPORT_ID, :DISPLAY_REPORT_NAME, :DISPLAY_ALPHA_REPORT_ID, :PRINTED_DATE, :MAIL_CLASS, "
        ":REPORT_DATA, :PRINTER_TYPE, :FULL_SERVICE, :PERIODICAL_PENDING)";
    // The row is found by its ID as loaded (the OLD_ parameter), and the ID itself is not among
    // the columns written.
    fdsArchivedReports.UpdateSQL =
        "update TBL_POSTAL_REP_ARCHIVE set CLOSE_DATE = :CLOSE_DATE, REPORT_TYPE = :REPORT_TYPE, "
        "REPORT_NAME = :REPORT_NAME, ALPHA_REPORT_ID = :ALPHA_REPORT_ID, DISPLAY_REPORT_NAME = :DISPLAY_REPORT_NAME, "
        "DISPLAY_ALPHA_REPORT_ID = :DISPLAY_ALPHA_REPORT_ID, PRINTED_DATE = :PRINTED_DATE, MAIL_CLASS = :MAIL_CLASS, "
        "REPORT_DATA = :REPORT_DATA, PRINTER_TYPE = :PRINTER_TYPE, FULL_SERVICE = :FULL_SERVICE, "
        "PERIODICAL_PENDING = :PERIODICAL_PENDING where POSTAL_REP_ARCHIVE_ID = :OLD_POSTAL_REP_ARCHIVE_ID";
    fdsArchivedReports.DeleteSQL =
        "delete from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :OLD_POSTAL_REP_ARCHIVE_ID";
    fdsMailings.SelectSQL = kMailings;
    fdsPerReports.SelectSQL = kPerReports;
    fdsStdReports.SelectSQL = kStdReports;
    fdsLastMailing.SelectSQL = kLastMailing;
}

// Needs the select texts the constructor sets; until it has run, both ID lists are empty.
void TPdmArchivedReports::DataModuleCreate()
{
    PerReportIDs = ReportIDsOfSelect(fdsPerReports.SelectSQL);
    StdReportIDs = ReportIDsOfSelect(fdsStdReports.SelectSQL);
}
