// Cancel Sending...: the withdrawal of a submitted mailing from PostalOne!
// (see TPrintReportsPostalOne.h). Every mailing group of the mailing's
// "MAILXML" lines is closed; a group PostalOne! refuses to close stays at
// USPS, so its line and the mailing's PRINTED_DATE are kept for the next
// try. A mailing whose send was interrupted holds the groups that send
// opened: they are closed the same way.
#include "edoc/submission/TPrintReportsPostalOne.h"

#include "edoc/session/EDocText.h"
#include "foundation/system/VxUserData.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "printing/reports/TPdgPrintReports.h"
#include "reports/engine/run/TextReportRun.h"
#include "session/list/TMailingSendHold.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxCommitPoint.h"

#include <QAction>
#include <QApplication>

#include <algorithm>

using namespace edoc;

namespace {

constexpr int kLogInfo = 1, kLogError = 3;

bool IsResultLine(const std::string& line) { return line.rfind("MAILXML", 0) == 0; }

}  // namespace

bool TPrintReportsPostalOne::actCancelPostalOneExecute()
{
    const int mode = TPVxUserData().GetRunMode();
    if (dialog_.actUseAdvanced->isChecked() && mode >= TPVxUserData::rmOn) return ManualCancel();
    // 1.
    const TMailingDataRecord mailing = GetSelectedMailing();
    if (!CheckPostalOneAccount(mailing)) return false;
    // 2.
    dialog_.CloseArchivedReports();
    dialog_.DisableActions();
    dialog_.setEnabled(false);
    // 3.
    bool cancelled = false;
    try {
        cancelled = CancelMailing(mailing.ArchiveID);
    } catch (const std::exception& e) {
        Report(kLogError, std::string("Cancelling the eDoc stopped with an error: ") + e.what(), true);
    }
    if (cancelled) {
        const std::string text = "Successfully cancelled the " + mailing.Description + " eDoc for " +
                                 mailing.CloseDate + " that was submitted on " + mailing.SubmittedOn + ".";
        Log(kLogInfo, text);
        if (!Quiet()) vxui::MessageDlg(text, vxui::MsgDlgType::mtInformation, vxui::mbOK, &dialog_);
    }
    // 4.
    AfterAction();
    return cancelled;
}

bool TPrintReportsPostalOne::ManualCancel()
{
    std::string jobID, mailingGroupID;
    if (!AskManualCancel || !AskManualCancel(jobID, mailingGroupID)) return false;
    d_.MailClass = 'P';
    d_.PeriodicalPending = 'N';
    LoadPostalOneSettings(" ");
    d_.LogFolder = LogFolder;
    d_.CloseFailed = false;
    d_.show();
    StartSessionLog("zCancelJavaCommand.log", "zCancelPasCommands.log");
    if (d_.NotConnected) {
        Report(kLogError, "Java Program did not Start.\r\n\nCancel Request Denied.", true);
        d_.hide();
        return false;
    }
    d_.MailingGroupID = Trim(mailingGroupID);
    d_.CustomerGroupID = Trim(jobID);
    d_.CancelPeriodicals();
    const bool accepted = !d_.NotConnected && !d_.CloseFailed;
    if (d_.NotConnected)
        Report(kLogError, "Java Program did not Start.\r\n\nSession Cancelled.", true);
    else if (d_.CloseFailed)
        Report(kLogError, "Close Mailing Group Message was REJECTED.\r\n\nPostal Information was not Cancelled.", true);
    else
        Report(kLogInfo, "Close Mailing Group Message was ACCEPTED.\r\n\nPostal Information was Cancelled.", false);
    d_.hide();
    d_.CanClose = true;
    d_.SaveLogAndShutdown();
    return accepted;
}

bool TPrintReportsPostalOne::CancelMailing(std::int32_t archiveID)
{
    // 1. Everything below reads and stores the mailing under its hold.
    const std::unique_ptr<TMailingSendHold> hold = HoldMailing(archiveID, TMailingHolder::Cancel);
    if (!hold) return false;
    TVxFBTransaction& tr = list_.ibtList;
    if (!tr.InTransaction()) tr.StartTransaction();
    const TRollbackOnExit step {tr};
    TVxFBQuery row(list_.dbcList, tr);
    if (!ReadMailingRow(row, archiveID)) return false;
    const bool submitted = !row.FieldByName("PRINTED_DATE").IsNull();
    TEDocLines lines = LinesOfText(row.FieldByName("REPORT_DATA").AsString());
    row.Close();
    // A send that never ended left its open groups recorded: they are
    // withdrawn like a submission's.
    if (!submitted && std::none_of(lines.begin(), lines.end(), NamesMailingGroup)) {
        Report(kLogError, "This mailing was not sent to PostalOne!: there is nothing to cancel.", false);
        return false;
    }
    // 2.
    SetClassFromStatistics(lines);
    LoadPostalOneSettings("");
    d_.LogFolder = LogFolder;
    d_.OpenFailed = false;
    d_.show();
    QApplication::processEvents();
    // 3.
    const bool marketing = d_.MailClass == 'S';
    StartSessionLog(marketing ? "zStdCancelJavaCommand.log" : "zPerCancelJavaCommand.log",
                    marketing ? "zStdCancelPasCommands.log" : "zPerCancelPasCommands.log");
    // 4.
    if (d_.NotConnected) {
        const std::string text = "Java Program did not Start.\r\n\nCancel Request Denied.";
        Log(kLogError, text);
        vxui::MessageDlg(text, vxui::MsgDlgType::mtInformation, vxui::mbOK, &dialog_);
        d_.hide();
        d_.CanClose = true;
        return false;
    }
    // 5.
    bool cancelRan = false, rejected = false;
    TEDocLines kept;
    for (std::string& line : lines) {
        if (!IsResultLine(line)) {
            kept.push_back(std::move(line));
            continue;
        }
        CloseRecordedGroup(ReadMailXMLLine(line));
        cancelRan = true;
        if (d_.CloseFailed) {
            rejected = true;
            Log(kLogError, "Close Mailing Group Message rejected [" + d_.CustomerGroupID + "]");
            // The group is still at USPS: its line stays for the next cancel.
            kept.push_back(std::move(line));
        }
    }
    // 6.
    bool result = false;
    if (d_.NotConnected)
        Report(kLogError, "Java Program did not Start. Session Cancelled.", false);
    else if (rejected)
        Report(kLogError,
               "One or more postage statements (eDoc) for this mailing could not be cancelled. This usually happens "
               "because the status on the postage statement(s) has been changed to something that cannot be "
               "cancelled, such as FIN (finalized). Contact the USPS to request the status be reverted to something "
               "that can be cancelled, then try cancelling again from the Business Customer Gateway.",
               false);
    else if (!cancelRan)
        Report(kLogError, "Unable to cancel Postal Information (reason unknown).", false);
    else
        result = true;
    // 7. A mailing with a group still at USPS stays submitted.
    d_.hide();
    if (!d_.NotConnected) {
        if (!rejected) kept.push_back("MAILXML ");
        TVxFBQuery store(list_.dbcList, tr);
        store.SetSQL(rejected ? "update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :DATA where POSTAL_REP_ARCHIVE_ID = :ID"
                              : "update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :DATA, PRINTED_DATE = null "
                                "where POSTAL_REP_ARCHIVE_ID = :ID");
        store.ParamByName("DATA").SetAsBlob(TextOfLines(kept));
        store.ParamByName("ID").SetAsInteger(archiveID);
        store.ExecQuery();
        tr.Commit();
        if (result)
            ReachCommitPoint(TCommitPoint::MailingWithdrawn);
    }
    // 8.
    d_.CanClose = true;
    d_.SaveLogAndShutdown();
    if (tr.InTransaction()) tr.Commit();
    if (result) DeleteJobIDReport(archiveID);
    return result;
}

void TPrintReportsPostalOne::DeleteJobIDReport(std::int32_t archiveID)
{
    TVxFBTransaction& tr = list_.ibtList;
    if (!tr.InTransaction()) tr.StartTransaction();
    TVxFBQuery row(list_.dbcList, tr);
    if (ReadMailingRow(row, archiveID)) {
        const std::string id = row.FieldByName("ALPHA_REPORT_ID").AsString();
        const TDateTime closeDate = row.FieldByName("CLOSE_DATE").AsDateTime();
        row.Close();
        if (id == "ZX" || id == "ZY") {
            TVxFBQuery remove(list_.dbcList, tr);
            remove.SetSQL("delete from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = :ID and CLOSE_DATE = :CLOSE_DATE");
            remove.ParamByName("ID").SetAsString(id == "ZX" ? "35" : "36");
            remove.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
            remove.ExecQuery();
        }
    }
    tr.Commit();
}
