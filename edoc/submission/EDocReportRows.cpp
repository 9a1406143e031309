// The Job ID and contingency reports of a submission into the report
// archive (see TPrintReportsPostalOne.h; the documents in EDocReports.h).
#include "edoc/submission/TPrintReportsPostalOne.h"

#include "edoc/session/EDocText.h"
#include "edoc/submission/EDocReports.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "printing/reports/TPdgPrintReports.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/run/TextReportRun.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

using namespace edoc;

namespace {

TEDocReportHeading Heading(TPdmList& list, bool periodical)
{
    TEDocReportHeading heading;
    heading.Date = DateToStrUS(WorkingToday());
    heading.ListFile = list.GetListFileName();
    heading.SiteID = GetConfigString("User.SiteID");
    heading.Periodical = periodical;
    return heading;
}

bool PendingPermit(const TEDocLines& lines) { return lines.size() > 1 && ColChar(lines[1], 489) == 'Y'; }

}  // namespace

// A new archive row named after the list's report of that id (the report
// catalog's name when the list's report table lacks it).
void TPrintReportsPostalOne::InsertReportRow(const std::string& reportID, TDateTime closeDate, const TEDocLines& lines)
{
    TVxFBTransaction& tr = list_.ibtList;
    std::string type, name;
    {
        TVxFBQuery report(list_.dbcList, tr);
        report.SetSQL("select REPORT_TYPE, REPORT_NAME from TBL_REPORT where ALPHA_REPORT_ID = :ID");
        report.ParamByName("ID").SetAsString(reportID);
        report.ExecQuery();
        if (!report.Eof()) {
            type = report.FieldByName("REPORT_TYPE").AsString();
            name = report.FieldByName("REPORT_NAME").AsString();
        }
        report.Close();
    }
    if (name.empty())
        if (const ReportCtrlFlds* entry = FindReportByID(reportID)) name = entry->Name.substr(0, 30);
    TVxFBQuery insert(list_.dbcList, tr);
    insert.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (CLOSE_DATE, REPORT_TYPE, REPORT_NAME, ALPHA_REPORT_ID, "
                  "DISPLAY_REPORT_NAME, DISPLAY_ALPHA_REPORT_ID, REPORT_DATA) values (:CLOSE_DATE, :REPORT_TYPE, "
                  ":REPORT_NAME, :REPORT_ID, :REPORT_NAME, :REPORT_ID, :REPORT_DATA)");
    insert.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
    insert.ParamByName("REPORT_TYPE").SetAsString(type);
    insert.ParamByName("REPORT_NAME").SetAsString(name);
    insert.ParamByName("REPORT_ID").SetAsString(reportID);
    insert.ParamByName("REPORT_DATA").SetAsBlob(TextOfLines(lines));
    insert.ExecQuery();
}

void TPrintReportsPostalOne::WriteJobIDReport(std::int32_t archiveID)
{
    // 1.
    TVxFBTransaction& tr = list_.ibtList;
    if (!tr.InTransaction()) tr.StartTransaction();
    const TRollbackOnExit step {tr};
    TVxFBQuery row(list_.dbcList, tr);
    if (!ReadMailingRow(row, archiveID)) return;
    if (row.FieldByName("PRINTED_DATE").IsNull()) {
        row.Close();
        tr.Commit();
        return;
    }
    const bool periodical = row.FieldByName("ALPHA_REPORT_ID").AsString() != "ZY";
    const TDateTime closeDate = row.FieldByName("CLOSE_DATE").AsDateTime();
    // 2.
    const TEDocLines lines = LinesOfText(row.FieldByName("REPORT_DATA").AsString());
    row.Close();
    const TPostageDue due = ReadPostageDue(lines, PendingPermit(lines));
    // 3.-4.
    const bool burnTest = TPVxUserData().IsBurnTest();
    const TEDocLines report = JobIDReportLines(
        Heading(list_, periodical), ListSummaries, StatementResultsOf(d_), due, d_.CustomerDescription,
        [&](const std::string& text) {
            if (!burnTest) vxui::MessageDlg(text, vxui::MsgDlgType::mtInformation, vxui::mbOK, &dialog_);
        });
    // 5.
    InsertReportRow(periodical ? "35" : "36", closeDate, report);
    tr.Commit();
}

void TPrintReportsPostalOne::WriteContingencyReport(std::int32_t archiveID)
{
    // 1.
    TVxFBTransaction& tr = list_.ibtList;
    if (!tr.InTransaction()) tr.StartTransaction();
    const TRollbackOnExit step {tr};
    TVxFBQuery row(list_.dbcList, tr);
    if (!ReadMailingRow(row, archiveID)) return;
    const bool periodical = row.FieldByName("ALPHA_REPORT_ID").AsString() != "ZY";
    const TDateTime closeDate = row.FieldByName("CLOSE_DATE").AsDateTime();
    const TEDocLines lines = LinesOfText(row.FieldByName("REPORT_DATA").AsString());
    row.Close();
    // 5. An earlier contingency report of the close stays as it is.
    const std::string reportID = periodical ? "1D" : "1E";
    TVxFBQuery existing(list_.dbcList, tr);
    existing.SetSQL("select POSTAL_REP_ARCHIVE_ID from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = :ID and "
                    "CLOSE_DATE = :CLOSE_DATE");
    existing.ParamByName("ID").SetAsString(reportID);
    existing.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
    existing.ExecQuery();
    const bool present = !existing.Eof();
    existing.Close();
    // 2.-4. (the summaries keep their order: the builder sorts a copy)
    if (!present)
        InsertReportRow(reportID, closeDate,
                        ContingencyReportLines(Heading(list_, periodical), lines, ListSummaries, d_.StatementKeys,
                                               ReadPostageDue(lines, PendingPermit(lines)), d_.UseEInduction));
    // 6.
    tr.Commit();
}
