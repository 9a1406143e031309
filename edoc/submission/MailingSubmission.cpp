// Send to USPS...: the submission of a closed issue's mailing to PostalOne!
// (see TPrintReportsPostalOne.h).
#include "edoc/submission/TPrintReportsPostalOne.h"

#include "edoc/session/EDocText.h"
#include "edoc/session/MXEPIdentifiers.h"
#include "edoc/setup/MXEPSetupRts.h"
#include "edoc/submission/EDocReports.h"
#include "edoc/submission/MailingRecords.h"
#include "foundation/system/VxUserData.h"
#include "foundation/system/utCrypto.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "presort/core/VxPostalSort.h"
#include "presort/outputs/VxPostalSortSteps.h"
#include "printing/reports/TPdgPrintReports.h"
#include "reports/engine/run/TextReportRun.h"
#include "session/list/TMailingSendHold.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxCommitPoint.h"

#include <QApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

using namespace edoc;

namespace {

// Submits one closed mailing to PostalOne! and records the outcome in its archive row.
// SubmitMailing takes the hold, cleans and sorts statistics and labels and builds ListSummaries;
// SendPreparedMailing then opens the session, withdraws groups left by an interrupted send and has
// SendGroups submit a group per entry-point key. The dialog object d_ is the shared state:
// settings, lines and callbacks go in, ids and failure flags come out. Group ids are stored in
// REPORT_DATA around each opening so that a broken-off send can be cancelled, and PRINTED_DATE is
// set here once all groups were accepted.
constexpr int kLogInfo = 1, kLogError = 3;
// List numbers index the per-group flag tables directly.
constexpr int kListFlags = 10000;

bool IsPiece(const std::string& line) { return !line.empty() && line[0] == '?'; }

std::string Text(const std::string& key) { return Trim(GetConfigString(key)); }

// Pads with blanks on the left, so 12 becomes five blanks and "12". A blank sorts before a digit,
// which makes the byte-wise label sort agree with numeric order up to 9999999; a larger index
// would outgrow the seven-character key.
std::string SevenDigitPosition(std::size_t index)
{
    char text[16];
    std::snprintf(text, sizeof text, "%7u", static_cast<unsigned>(index));
    return text;
}

// "s" unless one.
std::string Counted(long value, const char* unit)
{
    return std::to_string(value) + " " + unit + (value == 1 ? "" : "s");
}

// Every step failure the eDoc dialog can report.
bool AnyFailure(const TpdgMXEP& d)
{
    // CloseFailed and ConnectionLost are not tested here; CancelSentGroups looks at them after a
    // cancel.
    return d.OpenFailed || d.QualificationFailed || d.ContainerBundleFailed || d.BundleFailed || d.MailPieceFailed ||
           d.StatementFailed || d.NoTrackingID || d.TimedOut || d.NotConnected;
}

// The label lines of the close's address-label row ("04" or "03").
TEDocLines ReadLabelLines(TPdmList& list, TDateTime closeDate, const std::string& reportID)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where CLOSE_DATE = :CLOSE_DATE and "
             "ALPHA_REPORT_ID = :REPORT_ID order by POSTAL_REP_ARCHIVE_ID");
    q.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
    q.ParamByName("REPORT_ID").SetAsString(reportID);
    q.ExecQuery();
    TEDocLines labels;
    // Reads the first row by id alone. A missing row or null data gives an empty list, which
    // MailingRefusal later turns into a refusal.
    if (!q.Eof() && !q.FieldByName("REPORT_DATA").IsNull()) labels = LinesOfText(q.FieldByName("REPORT_DATA").AsString());
    q.Close();
    return labels;
}

// The customer group ids the mailings of a close recorded: a new id is none
// of these. Another mailing of the close begins its ids with the same Job
// ID when both were sorted within one second.
std::set<std::string> CustomerGroupsOfClose(TPdmList& list, TDateTime closeDate)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    // Not limited to one mailing: ids recorded by earlier sends of the same mailing count as taken
    // too.
    q.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where CLOSE_DATE = :CLOSE_DATE and "
             "ALPHA_REPORT_ID in ('ZX', 'ZY')");
    q.ParamByName("CLOSE_DATE").SetAsDateTime(closeDate);
    std::set<std::string> ids;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        if (q.FieldByName("REPORT_DATA").IsNull()) continue;
        for (const std::string& line : LinesOfText(q.FieldByName("REPORT_DATA").AsString()))
            if (NamesMailingGroup(line)) ids.insert(ReadMailXMLLine(line).CustomerGroupID);
    }
    q.Close();
    return ids;
}

// The statistics again through the presort engine: restored line by line,
// the print order numbered (which writes the Job IDs), read back.
TEDocLines RefreshedStatistics(const TEDocLines& lines)
{
    TVxPostalSort engine;
    for (const std::string& line : lines) engine.LoadStatsLine(line.c_str());
    // The same marker ends the input here and the output in the loop below, where it is not kept
    // as a line. An exception from the engine passes to SubmitMailing, which reports it before
    // anything is stored.
    engine.LoadStatsLine("[Done]");
    engine.NumberPrintOrder(PostalSortSteps());
    TEDocLines refreshed;
    for (std::string line = engine.GetStatsFileLine(); line != "[Done]"; line = engine.GetStatsFileLine())
        refreshed.push_back(line);
    return refreshed;
}

// Step 4: records without a rate group, not mailable or foreign go.
void CleanPieceRecords(TEDocLines& lines)
{
    TEDocLines kept;
    kept.reserve(lines.size());
    for (std::string& line : lines) {
        if (IsPiece(line)) {
            const std::string list = Cols(line, 3, 6), group = Cols(line, 24, 4);
            // Gives these records 999999 as their combined-list key as well, so
            // RenumberCombinedLists groups them by that value and not by whatever stood in column
            // 983.
            if (list == "999999") SetCols(line, 983, "999999");
            // The "----" test spares list 999999, while "N/A" and "FRGN" apply to every list: a
            // 999999 record with "----" stays, one with "FRGN" goes.
            if ((group == "----" && list != "999999") || Cols(line, 433, 3) == "N/A" || group == "FRGN") continue;
        }
        kept.push_back(std::move(line));
    }
    lines = std::move(kept);
    // BuildListSummaries does not read the last line, so the text must end in a line that is no
    // "?" record; otherwise the last piece could lose its summary. Testing the start of the line
    // avoids adding a second end line.
    if (lines.empty() || lines.back().rfind("XMLMAIL", 0) != 0) lines.push_back("XMLMAIL");
}

// Step 8: a run of records of one combined-list key goes under its first list number.
void RenumberCombinedLists(TEDocLines& lines, TEDocLines& labels)
{
    std::string key, number;
    for (std::string& line : lines) {
        if (!IsPiece(line)) continue;
        // A run starts where the key changes; the empty number makes the first record start one
        // even if its key is blank. Lists 000004 and 000007 standing together under one key both
        // become 000004. Records with equal keys that are not adjacent form separate runs.
        if (Cols(line, 983, 6) != key || number.empty()) {
            key = Cols(line, 983, 6);
            number = Cols(line, 3, 6);
        }
        SetCols(line, 3, number);
    }
    key.clear();
    number.clear();
    for (std::string& label : labels) {
        // Labels carry the same information in three-character fields, key in column 424 and list
        // number in column 69, so they are renumbered by their own runs and not looked up from the
        // statistics.
        if (Cols(label, 424, 3) != key || number.empty()) {
            key = Cols(label, 424, 3);
            number = Cols(label, 69, 3);
        }
        SetCols(label, 69, number);
    }
}

std::string TrackingSuffixOf(const std::string& options)
{
    // A blank field gives "000". Otherwise blanks in the first two positions become zeros, so two
    // blanks and "7" give "007"; the third position is left as it is.
    std::string suffix = Cols(options, 561, 3);
    if (Trim(suffix).empty()) return "000";
    suffix.resize(3, ' ');
    for (int i = 0; i < 2; ++i)
        if (suffix[static_cast<std::size_t>(i)] == ' ') suffix[static_cast<std::size_t>(i)] = '0';
    return suffix;
}

}  // namespace

// ------------------------------------------------------------------ helpers

std::string MailingRefusal(const TEDocLines& statistics, const TEDocLines& labels)
{
    for (const std::string& line : statistics) {
        if (!IsPiece(line)) continue;
        for (int column : {3, 10}) {
            const std::string number = Cols(line, column, 6);
            // Both the list number in column 3 and the one in column 10 may index the flag tables
            // in SendGroups. 009999 passes and 010000 is refused; 999999 is exempt because the
            // range checks there keep it out of the tables.
            if (number != "999999" && ColInt(line, column, 6) >= kListFlags)
                return "List number " + Trim(number) +
                       " of this mailing is 10,000 or more: its eDoc cannot be prepared. Nothing was sent.";
        }
    }
    // SubmitMailing takes the length of the first label right after this check, so an empty list
    // must not get past it.
    if (labels.empty())
        return "This mailing has no address labels in the report archive: its eDoc cannot be prepared. Nothing was "
               "sent.";
    return {};
}

namespace {

// With an empty mailing group id the line marks a group that was asked for but not yet answered.
// The callbacks in SendPreparedMailing find that line again by its exact text, so it has to be
// built here both times.
std::string MailXMLIdsLine(const std::string& customerGroupID, const std::string& mailingGroupID)
{
    return "MAILXML " + RightJustify(customerGroupID, kMailXMLIdWidth) + " " +
           RightJustify(mailingGroupID, kMailXMLIdWidth);
}

}  // namespace

std::string MailXMLLine(const std::string& customerGroupID, const std::string& mailingGroupID, const TpdgMXEP& d)
{
    std::string line = MailXMLIdsLine(customerGroupID, mailingGroupID);
    // StatementKeys sets the number of statements. A shorter companion list yields blank fields in
    // place of an out-of-range read, and the columns after it keep their places. With values that
    // fit, a statement adds 6+16+16+31 = 69 characters.
    const auto at = [](const TEDocLines& values, std::size_t i) { return i < values.size() ? values[i] : std::string(); };
    for (std::size_t i = 0; i < d.StatementKeys.size(); ++i)
        line += " " + RightJustify(d.StatementKeys[i], 5) + " " + RightJustify(at(d.StatementIDs, i), 15) + " " +
                RightJustify(at(d.StatementPostage, i), 15) + " " + RightJustify(at(d.StatementNumbers, i), 30);
    return line;
}

std::string TimeoutText(TDateTime start, TDateTime end)
{
    // The difference of two TDateTime values is in days, so this is minutes. 1.5 gives 1 minute,
    // and the remaining 0.5 times 60 gives "over 1 minute and 30 seconds".
    const double elapsed = (end - start) * 24 * 60;
    const long minutes = static_cast<long>(std::floor(elapsed));
    const long seconds = static_cast<long>(std::floor((elapsed - static_cast<double>(minutes)) * 60));
    if (minutes > 0) return "over " + Counted(minutes, "minute") + " and " + Counted(seconds, "second");
    if (seconds > 0) return "over " + Counted(seconds, "second");
    // Reached when less than one whole second lies between the times, as when both are equal.
    return "an unknown amount of time";
}

TPhoneParts SplitContactPhone(const std::string& phone)
{
    // Punctuation is dropped before counting. Ten digits split 3-3-4 and seven leave the area code
    // empty; any other count, such as eleven with a leading 1, gives no parts at all.
    const std::string digits = DigitsOnly(phone);
    if (digits.size() == 10) return {digits.substr(0, 3), digits.substr(3, 3), digits.substr(6, 4)};
    if (digits.size() == 7) return {"", digits.substr(0, 3), digits.substr(3, 4)};
    return {};
}

std::string TPrintReportsPostalOne::FindJobID(const TEDocLines& statistics, int listNumber)
{
    char wanted[16];
    // Columns 5-8 are the last four of the six-character list number and are compared as text, so
    // the number is padded with blanks: 12 is looked for as two blanks and "12". The first
    // matching record supplies the Job ID, and no match gives an empty string.
    std::snprintf(wanted, sizeof wanted, "%4u", static_cast<unsigned>(listNumber));
    for (const std::string& line : statistics)
        if (IsPiece(line) && Upper(Cols(line, 5, 4)) == wanted) return ColsTrim(line, 1002, 25);
    return {};
}

// ------------------------------------------------------------------ settings

void TPrintReportsPostalOne::LoadPostalOneSettings(const std::string& customerGroupID)
{
    // Called once before the session starts and again for each group. MailClass must already be
    // set, because it selects nearly every key below; anything other than 'S' is handled as a
    // periodical. The setup routines go first so that the values assigned afterwards are the ones
    // that stand.
    RunSetupRoutines(d_);
    const bool periodical = d_.MailClass != 'S';
    d_.SendByForWithSameCRIDs = GetConfigBool(periodical ? "List.MailXML.Periodical.SendByForWithSameCRIDs"
                                                         : "List.MailXML.Standard.SendByForWithSameCRIDs");
    d_.CRID = Text(periodical ? "List.Publication.Publisher.USPSCustomerNumber"
                              : "List.PostalSort.Standard.PermitHolder.USPSCustomerNumber");
    d_.MailingFacility = d_.CRID;
    const std::string mailerID = Text(periodical ? "List.PostalSort.Periodical.IntelligentMail.MailerID"
                                                 : "List.PostalSort.Standard.IntelligentMail.MailerID");
    // The length decides which field gets the id: up to six characters go to MailerID6, longer
    // ones to MailerID9. The other is emptied so that no value from an earlier load remains.
    d_.MailerID6 = mailerID.size() <= 6 ? mailerID : std::string();
    d_.MailerID9 = mailerID.size() <= 6 ? std::string() : mailerID;
    // An empty user name or password setting leaves the value already in d_ untouched.
    if (const std::string user = Text("List.PostalOne.UserName"); !user.empty()) d_.UserID = user;
    if (const std::string cipher = Text("List.PostalOne.UserPassword"); !cipher.empty())
        d_.UserPassword = Trim(TvxCrypto().DecryptString(cipher));
    if (periodical) {
        // One switch picks both the ZIP and the locale key, so the two describe the same post
        // office.
        const bool alternate = GetConfigBool("List.MailXML.Periodical.AlternatePOE.Use");
        d_.PeriodicalPostOfficeZip = Text(alternate ? "List.MailXML.Periodical.AlternatePOE.ZIP" : "List.PostalSort.POE.ZIP");
        d_.PeriodicalPostOfficeLocaleKey =
            Text(alternate ? "List.MailXML.Periodical.AlternatePOE.LocaleKey" : "List.PostalSort.POE.LocaleKey");
        d_.PublicationNumber = DigitsOnly(Text("List.Publication.Number"));
        // The permit fields are filled just for a pending periodical. d_ is reused, so without
        // clearing them a regular periodical could carry the permit of an earlier load.
        d_.PermitNumber.clear();
        d_.PermitType.clear();
        d_.PermitZip4.clear();
        if (GetConfigBool("List.PostalSort.Periodical.Pending.Enabled")) {
            d_.PermitNumber = Text("List.PostalSort.Periodical.Pending.PermitNumber");
            d_.PermitType = "PP";
            d_.PermitZip4 = DigitsOnly(Text("List.PostalSort.Periodical.Pending.PermitZipPlus4"));
        }
        d_.PublisherName = Text("List.Publication.Publisher.Name");
        d_.AgentCRID = Text("List.Publication.MailerOrPrinter.Number");
        d_.AgentName = Text("List.Publication.MailerOrPrinter.Name");
        d_.OwnerCRID.clear();
        d_.ContactName = Text("List.Publication.PostageStatementContact.Name");
        d_.CustomerDescription = Text("List.Publication.Name");
    } else {
        const std::string permitZip = Text("List.PostalSort.Standard.PermitZipPlus4");
        // The permit's first five digits name the post office. Without a permit ZIP both the ZIP
        // and the locale key fall back to the POE settings; the two conditions must stay alike or
        // they would name different offices.
        d_.PostOfficeZip = permitZip.empty() ? Text("List.PostalSort.POE.ZIP") : permitZip.substr(0, 5);
        d_.PostOfficeLocaleKey =
            Text(permitZip.empty() ? "List.PostalSort.POE.LocaleKey" : "List.PostalSort.Standard.PermitLocaleKey");
        d_.PermitNumber = DigitsOnly(Text("List.PostalSort.Standard.PermitNumber"));
        d_.PermitType = "PI";
        d_.PermitZip4 = DigitsOnly(permitZip);
        d_.PublisherName = Text("List.PostalSort.Standard.PermitHolder.Line1");
        d_.AgentCRID = Text("List.PostalSort.Standard.MailingAgent.USPSCustomerNumber");
        d_.AgentName = Text("List.PostalSort.Standard.MailingAgent.Line1");
        d_.OwnerCRID = Text("List.PostalSort.Standard.ListOwner.USPSCustomerNumber");
        d_.ContactName = Text("List.PostalSort.Standard.SignedBy.Name");
        d_.CustomerDescription = Text("List.PostalSort.Standard.PublicationTitle");
    }
    const TPhoneParts phone = SplitContactPhone(
        Text(periodical ? "List.Publication.PostageStatementContact.Phone" : "List.PostalSort.Standard.SignedBy.Phone"));
    d_.PhoneAreaCode = phone.AreaCode;
    d_.PhonePrefix = phone.Prefix;
    d_.PhoneLast4 = phone.Last4;
    // The list's own name stands in when the publication name or title is blank.
    if (d_.CustomerDescription.empty()) d_.CustomerDescription = Text("List.Name");
    d_.PresentationCategory = "P";
    d_.CustomerGroupID = customerGroupID;
}

void TPrintReportsPostalOne::SetClassFromStatistics(const TEDocLines& lines)
{
    // Relies on position: the options record is the second line and the statement record the
    // third. In a shorter text the absent ones are treated as empty strings.
    const std::string options = lines.size() > 1 ? lines[1] : std::string();
    const std::string statement = lines.size() > 2 ? lines[2] : std::string();
    d_.MailClass = ColChar(statement, 1) == '9' ? 'S' : 'P';
    // RateType is left as it was for a periodical.
    if (d_.MailClass == 'S') d_.RateType = ColChar(statement, 7) == 'N' ? 'N' : 'R';
    d_.PeriodicalPending = ColChar(options, 489) == 'Y' ? 'Y' : 'N';
    d_.TrackingSuffix = TrackingSuffixOf(options);
}

void TPrintReportsPostalOne::StartSessionLog(const std::string& javaLog, const std::string& commandLog)
{
    d_.CommandLogFileName = commandLog;
    // The Java log gets its folder from LogFolder here, so LogFolder has to be set before this
    // call; the command log is handed over as a bare name.
    d_.SetCommunicatorLogFile(d_.LogFolder + javaLog);
}

// ------------------------------------------------------------------ the action

bool TPrintReportsPostalOne::actSendPostalOneExecute()
{
    const TMailingDataRecord mailing = GetSelectedMailing();
    // Both checks come before the dialog is touched, so leaving here needs no AfterAction.
    if (!CheckPostalOneAccount(mailing) || !CheckStatementPrinted()) return false;
    dialog_.CloseArchivedReports();
    dialog_.DisableActions();
    // SubmitMailing processes window events while it runs; a dialog left enabled would let the
    // user start another action in the middle of a send.
    dialog_.setEnabled(false);
    bool sent = false;
    try {
        sent = SubmitMailing(mailing.ArchiveID);
    } catch (const std::exception& e) {
        // What the send recorded of its groups stays for Cancel Sending...
        Report(kLogError, std::string("Sending the eDoc stopped with an error: ") + e.what(), true);
    }
    if (sent) {
        const std::string text = "Successfully sent the " + mailing.Description + " eDoc for " + mailing.CloseDate +
                                 " to PostalOne! via Mail.XML.";
        Log(kLogInfo, text);
        if (!Quiet()) vxui::MessageDlg(text, vxui::MsgDlgType::mtInformation, vxui::mbOK, &dialog_);
    }
    // Runs after success, refusal and a caught exception alike; it is what enables the dialog
    // again.
    AfterAction();
    return sent;
}

void TPrintReportsPostalOne::AfterAction()
{
    dialog_.setEnabled(true);
    dialog_.raise();
    dialog_.RefreshPages();
}

// ------------------------------------------------------------------ the submission

bool TPrintReportsPostalOne::SubmitMailing(std::int32_t archiveID)
{
    // 1.
    d_.UseEInduction = false;
    d_.GroupKeyColumn = 3;
    d_.StatementListColumn = 3;
    // Everything below reads and stores the mailing under its hold.
    const std::unique_ptr<TMailingSendHold> hold = HoldMailing(archiveID, TMailingHolder::Send);
    if (!hold) return false;
    TVxFBTransaction& tr = list_.ibtList;
    if (!tr.InTransaction()) tr.StartTransaction();
    const TRollbackOnExit step {tr};
    TVxFBQuery row(list_.dbcList, tr);
    if (!ReadMailingRow(row, archiveID)) return false;
    // A filled PRINTED_DATE means the mailing was already sent, as SendPreparedMailing sets it on
    // success. It is read from the row under the hold, not from the selection on screen, which may
    // be older.
    if (!row.FieldByName("PRINTED_DATE").IsNull()) {
        row.Close();
        return false;
    }
    const TDateTime closeDate = row.FieldByName("CLOSE_DATE").AsDateTime();
    // Decides just which label report is read, "04" or "03". The mail class used for sending comes
    // later from the statement record.
    const bool periodicalRow = row.FieldByName("ALPHA_REPORT_ID").AsString() != "ZY";
    TEDocLines lines = LinesOfText(row.FieldByName("REPORT_DATA").AsString());
    row.Close();
    // 2. Statistics saved before the print order was numbered lack the Job IDs.
    const auto firstPiece = std::find_if(lines.begin(), lines.end(), IsPiece);
    // Refreshes when there is no "?" record, when the first one is too short to reach the Job ID
    // at column 1002, or when that field is blank. The first record is taken to speak for the
    // rest.
    if (firstPiece == lines.end() || firstPiece->size() <= 1000 || ColsTrim(*firstPiece, 1002, 25).empty()) {
        try {
            lines = RefreshedStatistics(lines);
        } catch (const std::exception& e) {
            Report(kLogError, std::string("The mailing's statistics could not be refreshed: ") + e.what(), true);
            return false;
        }
        // Stored before the cleaning and sorting below, so the row keeps the full refreshed
        // statistics and a later attempt finds the Job IDs in place.
        StoreReportData(archiveID, lines);
    }
    // 3.
    const std::string options = lines.size() > 1 ? lines[1] : std::string();
    // Accepts 'y' as well as 'Y'. The cast is needed because toupper is undefined for negative
    // char values.
    const bool combined = std::toupper(static_cast<unsigned char>(ColChar(options, 513))) == 'Y';
    const bool secondList = std::toupper(static_cast<unsigned char>(ColChar(options, 324))) == 'Y';
    d_.UseEInduction = ColChar(options, 536) == 'Y';
    // 4.
    CleanPieceRecords(lines);
    // 5.
    TEDocLines labels = ReadLabelLines(list_, closeDate, periodicalRow ? "04" : "03");
    d_.SamplesPresent = false;
    TEDocLines domestic;
    for (std::string& label : labels) {
        const bool foreign = Upper(Cols(label, 89, 3)) == "FRN";
        // A foreign sample does not count, since foreign labels are dropped here just as "FRGN"
        // records were dropped from the statistics.
        if (Cols(label, 396, 4) == "SMPL" && !foreign) d_.SamplesPresent = true;
        if (!foreign) domestic.push_back(std::move(label));
    }
    labels = std::move(domestic);
    // Checked after the cleaning: list numbers of dropped records no longer matter, and a mailing
    // with foreign labels alone counts as having none.
    if (const std::string refusal = MailingRefusal(lines, labels); !refusal.empty()) {
        Report(kLogError, refusal, true);
        return false;
    }
    // One column serves for all labels, so they must have equal length. A 415-character label
    // gives 416, which LongLabels accepts; a 414-character one gives 415, which it does not.
    const int labelKeyPosition = static_cast<int>(labels.front().size()) + 1;
    // Numbers the labels in archive order before the first sort, so that order settles ties in
    // this sort and the later one.
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i] += SevenDigitPosition(i);
    SortLabelLines(labels, labelKeyPosition);
    // 6.
    d_.ReportLines.clear();
    if (d_.UseEInduction) {
        for (const std::string& line : lines) {
            // Entry records are collected up to the first "?" record; any after it would not be
            // found by the check below.
            if (IsPiece(line)) break;
            if (IsEntryLine(line)) d_.ReportLines.push_back(line);
        }
        // A value that ordinary column text does not equal, so the first container is checked even
        // when its number is blank.
        std::string previousContainer = "\x01";
        for (auto it = std::find_if(lines.begin(), lines.end(), IsPiece);
             it != lines.end() && IsPiece(*it) && d_.UseEInduction; ++it) {
            // Checks the first record of each run with the same container and skips the rest of
            // that run.
            if (Cols(*it, 17, 6) == previousContainer) continue;
            previousContainer = Cols(*it, 17, 6);
            for (int column : {600, 612}) {
                // FindReportLine leaves its hit in FoundReportLine, so the line must be used
                // before the next search. A key that is zero or has no entry record is passed
                // over.
                if (ColInt(*it, column, 5) <= 0 || !d_.FindReportLine(" " + Cols(*it, column, 5))) continue;
                const std::string& entry = d_.FoundReportLine;
                // One entry marked 'Y' in column 267 with a blank in either required field turns
                // UseEInduction off for the whole mailing, and the loop condition then ends the
                // scan.
                if (ColChar(entry, 267) == 'Y' && (Trim(Cols(entry, 362, 5)).empty() || Trim(Cols(entry, 373, 6)).empty()))
                    d_.UseEInduction = false;
            }
        }
    }
    // 7.
    SetClassFromStatistics(lines);
    // 8.
    if (combined) RenumberCombinedLists(lines, labels);
    // 9.
    SortPieceRecordsForSubmission(lines, labelKeyPosition);
    // Sorted again because renumbering may have changed column 69, which is one of the label sort
    // keys.
    SortLabelLines(labels, labelKeyPosition);
    // BuildListSummaries appends, so summaries of an earlier mailing must go first. Afterwards it
    // leaves the records in submission order, the order in which SendGroups copies them.
    ListSummaries.clear();
    BuildListSummaries(lines, ListSummaries, secondList, labelKeyPosition);
    // 10.
    d_.PostageLines.clear();
    d_.LabelLines.clear();
    // MailXMLLine writes whatever these lists hold, so results of an earlier mailing must not be
    // left in them.
    for (TEDocLines* results : {&d_.StatementKeys, &d_.StatementIDs, &d_.StatementPostage, &d_.StatementNumbers,
                                &d_.StatementLists})
        results->clear();
    d_.GroupKeyColumn = 3;
    d_.StatementListColumn = 3;
    d_.show();
    // Lets the dialog paint itself before the long send begins.
    QApplication::processEvents();
    // 14. The session ends however the send ends.
    bool sent = false;
    try {
        // The taken ids are read before SendPreparedMailing starts. That matters because
        // withdrawing interrupted groups removes their lines from the row, and their ids must
        // still not be used again.
        sent = SendPreparedMailing(archiveID, lines, labels, secondList, CustomerGroupsOfClose(list_, closeDate));
    } catch (...) {
        try {
            EndSubmissionSession();
        } catch (const std::exception&) {
            // The send's own failure is the one to report.
        }
        // The inner handler has finished by now, so this rethrows the exception of the send
        // itself, which actSendPostalOneExecute reports.
        throw;
    }
    EndSubmissionSession();
    // A successful send has already committed, hence the test.
    if (tr.InTransaction()) tr.Commit();
    return sent;
}

// Steps 10 to 13 with the eDoc dialog shown: true when every group was
// accepted and the outcome stored.
bool TPrintReportsPostalOne::SendPreparedMailing(std::int32_t archiveID, TEDocLines& lines, TEDocLines& labels,
                                                 bool secondList, std::set<std::string> taken)
{
    TVxFBTransaction& tr = list_.ibtList;
    d_.LogFolder = LogFolder;
    const std::string statement = lines.size() > 2 ? lines[2] : std::string();
    // The same columns ListSummaryLine uses for the mailing date: 87 for class 'S', 85 for a
    // periodical.
    const std::string mailingDate = d_.MailClass == 'S' ? Cols(statement, 87, 10) : Cols(statement, 85, 10);
    // "0" stands in until SendGroups loads the settings again with the real customer group id of
    // each group.
    LoadPostalOneSettings("0");
    // A mailing dated on the configured first date already uses the current version.
    d_.UseCurrentVersion =
        StrToDateLenient(GetConfigString("List.MailXML.VersionFirstMailingDate")) <= StrToDateLenient(mailingDate);
    const bool marketing = d_.MailClass == 'S';
    StartSessionLog(marketing ? "zStdJavaCommand.log" : "zPerJavaCommand.log",
                    marketing ? "zStdPasCommands.log" : "zPerPasCommands.log");
    // 11.
    TEDocLines stored = StoredReportData(archiveID);
    // Tested before the withdrawal, because cancelling old groups needs the connection as much as
    // sending does.
    if (d_.NotConnected) {
        Report(kLogError, "Java Program did not Start.\r\n\nSend Request Denied.", true);
        return false;
    }
    // On success `stored` no longer contains group lines. The recording below depends on that, as
    // it writes `stored` followed by the groups opened in this send.
    if (!WithdrawInterruptedGroups(archiveID, stored)) {
        Report(kLogError,
               "An earlier send of this mailing was interrupted, and PostalOne! did not close the mailing groups it "
               "had opened. Nothing was sent.\r\n\nCancel the mailing groups at PostalOne! before sending again.",
               true);
        return false;
    }
    // 12. Each group is recorded, by its customer group id, before
    // PostalOne! is asked to open it, and by its mailing group id once
    // PostalOne! gave it: a send cut off at any point leaves every group it
    // may have opened to cancel. A record that cannot be stored stops the
    // request unsent.
    TEDocLines opened;
    // Rewrites the complete data each time instead of appending, so a line that was replaced or
    // erased in `opened` disappears from the row too.
    const auto record = [&] {
        TEDocLines recorded = stored;
        recorded.insert(recorded.end(), opened.begin(), opened.end());
        StoreReportData(archiveID, recorded);
    };
    d_.OnMailingGroupOpening = [&] {
        const std::string asked = MailXMLIdsLine(d_.CustomerGroupID, "");
        // Asking again under the same id while the first request is unanswered adds no second
        // line.
        if (std::find(opened.begin(), opened.end(), asked) != opened.end()) return;
        opened.push_back(asked);
        record();
    };
    d_.OnMailingGroupOpened = [&] {
        // Looks for the line without a mailing group id. Once an answer has replaced or erased it,
        // a repeated call finds nothing and changes nothing.
        const auto asked = std::find(opened.begin(), opened.end(), MailXMLIdsLine(d_.CustomerGroupID, ""));
        if (asked == opened.end()) return;
        if (!d_.MailingGroupID.empty())
            *asked = MailXMLIdsLine(d_.CustomerGroupID, d_.MailingGroupID);
        else if (d_.OpenFailed && !d_.TimedOut && !d_.NoTrackingID)
            opened.erase(asked);  // refused: PostalOne! holds nothing under it
        else
            return;  // no whole answer: the group may be open
        record();
    };
    TEDocLines results;
    const bool failed = !SendGroups(lines, labels, secondList, taken, results);
    // The callbacks refer to local variables of this method and must not outlive it. Clearing them
    // here also keeps the cancels below from recording anything.
    d_.OnMailingGroupOpening = nullptr;
    d_.OnMailingGroupOpened = nullptr;
    // 13.
    if (failed) {
        // The cancels reset the dialog's failure flags: word the failure first.
        const std::string failure = FailureText();
        // What PostalOne! would not close stays recorded for a later cancel.
        const TEDocLines stillOpen = d_.NotConnected ? opened : CancelSentGroups(opened);
        // Without a connection nothing could be cancelled and every recorded group is kept.
        // PRINTED_DATE stays empty, so the mailing can be sent again, and
        // WithdrawInterruptedGroups then starts with these lines.
        stored.insert(stored.end(), stillOpen.begin(), stillOpen.end());
        StoreReportData(archiveID, stored);
        Report(kLogError, failure, true);
        WriteContingencyReport(archiveID);
        return false;
    }
    while (!stored.empty() && stored.back().rfind("XMLMAIL", 0) == 0) stored.pop_back();
    // `stored` never received the short lines written during the send, so the full result lines
    // with their statement data take their place and no group appears twice.
    stored.insert(stored.end(), results.begin(), results.end());
    TVxFBQuery store(list_.dbcList, tr);
    // Result lines and date go into one statement, so the row cannot show a sent mailing without
    // its group ids.
    store.SetSQL("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :DATA, PRINTED_DATE = :PRINTED "
                 "where POSTAL_REP_ARCHIVE_ID = :ID");
    store.ParamByName("DATA").SetAsBlob(TextOfLines(stored));
    store.ParamByName("PRINTED").SetAsDateTime(WorkingNow());
    store.ParamByName("ID").SetAsInteger(archiveID);
    store.ExecQuery();
    tr.Commit();
    ReachCommitPoint(TCommitPoint::MailingSent);
    // Written after the commit, so trouble with the report cannot undo the record that the mailing
    // was sent.
    WriteJobIDReport(archiveID);
    return true;
}

void TPrintReportsPostalOne::EndSubmissionSession()
{
    // Needed again for a send that ended in an exception: the locals the callbacks refer to are
    // gone by now, so they must be cleared before the shutdown below can do anything with d_.
    d_.OnMailingGroupOpening = nullptr;
    d_.OnMailingGroupOpened = nullptr;
    d_.ReportLines.clear();
    d_.CanClose = true;
    d_.SaveLogAndShutdown();
    d_.hide();
}

// Step 12: one mailing group per entry point, in summary order, each under a
// customer group id of its own (none of `taken`, which gains it). False when
// the eDoc dialog reports a failure; `results` holds the groups' lines.
bool TPrintReportsPostalOne::SendGroups(TEDocLines& lines, const TEDocLines& labels, bool secondList,
                                        std::set<std::string>& taken, TEDocLines& results)
{
    // inGroup marks the lists of the current entry point; selected marks the column 3 list numbers
    // of the records actually taken, which is what the labels are matched against.
    std::array<bool, kListFlags> inGroup {}, selected {};
    std::size_t first = 0;
    while (first < ListSummaries.size()) {
        // 12.1
        inGroup.fill(false);
        selected.fill(false);
        const std::string key = SummaryEntryKey(ListSummaries[first]);
        // Summaries before `first` are already marked, so the search can start there. Entry-point
        // keys need not be adjacent: keys A, B, A give one group of the first and third summaries,
        // then one of the second.
        for (std::size_t i = first; i < ListSummaries.size(); ++i) {
            std::string& summary = ListSummaries[i];
            if (SummaryEntryKey(summary) != key) continue;
            SetCols(summary, 5, "*");
            const int list = SummaryListNumber(summary);
            if (list >= 0 && list < kListFlags) inGroup[static_cast<std::size_t>(list)] = true;
        }
        // 12.2
        d_.PostageLines.clear();
        for (const std::string& line : lines) {
            if (IsPiece(line)) {
                // With second list matching, membership goes by the number in column 10 and
                // otherwise by column 3.
                const int list = ColInt(line, secondList ? 10 : 3, 6);
                const bool mine = list >= 0 && list < kListFlags && inGroup[static_cast<std::size_t>(list)];
                // A record with 999999 in column 10 goes into every group, as do the lines that
                // are not "?" records.
                if (Cols(line, 10, 6) != "999999" && !mine) continue;
                if (const int own = ColInt(line, 3, 6); own >= 0 && own < kListFlags) selected[static_cast<std::size_t>(own)] = true;
            }
            d_.PostageLines.push_back(line);
        }
        {
            // The inner block closes the file before the send goes on. Binary mode keeps the
            // written line ends as they are, and each group overwrites the file of the one before.
            std::ofstream out(d_.LogFolder + "bfr_pstltbl1_wrd.txt", std::ios::binary | std::ios::trunc);
            for (const std::string& line : d_.PostageLines) out << line << "\r\n";
        }
        // 12.3
        const auto firstWeight = std::find_if(d_.PostageLines.begin(), d_.PostageLines.end(), IsWeightLine);
        auto end = firstWeight;
        while (end != d_.PostageLines.end() && IsWeightLine(*end)) ++end;
        // Drops the weight lines of lists that have no "?" record in this group. The list number
        // is compared trimmed, so its padding does not matter.
        const auto weightEnd = std::remove_if(firstWeight, end, [this](const std::string& weight) {
            const std::string list = ColsTrim(weight, 12, 4);
            return std::none_of(d_.PostageLines.begin(), d_.PostageLines.end(), [&](const std::string& line) {
                return IsPiece(line) && ColsTrim(line, 5, 4) == list;
            });
        });
        // Erases up to the end of the weight block, not of the vector: the lines after the block
        // belong to the group and must stay.
        d_.PostageLines.erase(weightEnd, end);
        // 12.4
        d_.LabelLines.clear();
        for (const std::string& label : labels)
            if (const int list = ColInt(label, 69, 3); list >= 0 && list < kListFlags && selected[static_cast<std::size_t>(list)])
                d_.LabelLines.push_back(label);
        // 12.5 A cancel "by customer group" closes every group PostalOne!
        // opened under the id: the group's id is its own, made from the Job
        // ID of its first list.
        int smallest = 0;
        while (smallest < kListFlags && !inGroup[static_cast<std::size_t>(smallest)]) ++smallest;
        // If no list was flagged, `smallest` ends at 10000. FindJobID then looks for five
        // characters in a four-column slice and returns an empty Job ID.
        const std::string customerGroupID = NewCustomerGroupID(FindJobID(lines, smallest), taken);
        // `taken` is the caller's set, so the next group gets a different id even when both start
        // from the same Job ID.
        taken.insert(customerGroupID);
        LoadPostalOneSettings(customerGroupID);
        // The ids and failure flags read after the send must belong to this group alone.
        d_.ResetState();
        // 12.6
        d_.MailPieceSplit = GetConfigInt(d_.MailClass == 'S' ? "List.MailXML.Standard.MailPieceSplit"
                                                             : "List.MailXML.Periodical.MailPieceSplit");
        if (d_.MailClass == 'S')
            d_.SendMarketingMail();
        else
            d_.SendPeriodicals();
        // A group PostalOne! gave no id was never opened: nothing of the
        // mailing may count as sent.
        if (!d_.NotConnected && Trim(d_.MailingGroupID).empty()) d_.OpenFailed = true;
        // 12.7
        results.push_back(MailXMLLine(customerGroupID, d_.MailingGroupID, d_));
        // 12.8
        for (std::string& summary : ListSummaries) {
            // Marks of earlier groups remain, so the key is compared as well. Each key is handled
            // once per send, which keeps SetSummaryMailingGroup from shortening a summary twice.
            if (ColChar(summary, 5) != '*' || SummaryEntryKey(summary) != key) continue;
            SetSummaryMailingGroup(summary, d_.MailingGroupID);
        }
        // 12.9
        if (AnyFailure(d_)) return false;
        // Assumes that no group is left; the search below corrects this if it finds a summary
        // without a mark.
        first = ListSummaries.size();
        for (std::size_t i = 0; i < ListSummaries.size(); ++i)
            if (ColChar(ListSummaries[i], 5) != '*') {
                first = i;
                break;
            }
    }
    return true;
}

TEDocLines TPrintReportsPostalOne::CancelSentGroups(const TEDocLines& recorded)
{
    TEDocLines stillOpen;
    for (const std::string& line : recorded) {
        if (!NamesMailingGroup(line)) continue;
        const TMailXMLIds ids = ReadMailXMLLine(line);
        CloseRecordedGroup(ids);
        // Any of the three flags means the close is not confirmed, so the group stays on the list.
        // The loop still tries the remaining groups.
        if (d_.CloseFailed || d_.NotConnected || d_.ConnectionLost)
            stillOpen.push_back(MailXMLIdsLine(ids.CustomerGroupID, ids.MailingGroupID));
    }
    return stillOpen;
}

void TPrintReportsPostalOne::CloseRecordedGroup(const TMailXMLIds& ids)
{
    d_.MailingGroupID = ids.MailingGroupID;
    d_.CustomerGroupID = ids.CustomerGroupID;
    // Reset so that the caller's test reflects this cancel and not an earlier one.
    d_.CloseFailed = false;
    // Without a mailing group id the opening was never answered, and the customer group id is the
    // one handle on whatever may have been opened. Otherwise the cancel depends on MailClass,
    // which must be set by then.
    if (ids.MailingGroupID.empty() && !ids.CustomerGroupID.empty())
        d_.CancelByCustomerGroup();
    else if (d_.MailClass == 'S')
        d_.CancelMarketingMail();
    else
        d_.CancelPeriodicals();
}

bool TPrintReportsPostalOne::WithdrawInterruptedGroups(std::int32_t archiveID, TEDocLines& stored)
{
    TEDocLines interrupted, kept;
    // Splits the lines while keeping their order; `stored` then continues with just those that
    // name no group.
    for (std::string& line : stored) (NamesMailingGroup(line) ? interrupted : kept).push_back(std::move(line));
    stored = std::move(kept);
    if (interrupted.empty()) return true;
    Log(kLogInfo, "Closing the " + std::to_string(interrupted.size()) +
                      " mailing group(s) an interrupted send of this mailing left open.");
    const TEDocLines stillOpen = CancelSentGroups(interrupted);
    // Groups that were closed vanish from the row, the others stay recorded for the next attempt.
    // The caller's `stored` is left without either.
    TEDocLines recorded = stored;
    recorded.insert(recorded.end(), stillOpen.begin(), stillOpen.end());
    StoreReportData(archiveID, recorded);
    // Clears what the cancels left in d_ before the new send starts.
    d_.ResetState();
    return stillOpen.empty();
}

TEDocLines TPrintReportsPostalOne::StoredReportData(std::int32_t archiveID)
{
    // Reads the row afresh because the lines in SubmitMailing have been cleaned, renumbered and
    // sorted for the eDoc, and the archive must keep the data as it was.
    TVxFBQuery row(list_.dbcList, list_.ibtList);
    if (!ReadMailingRow(row, archiveID)) return {};
    TEDocLines lines = LinesOfText(row.FieldByName("REPORT_DATA").AsString());
    row.Close();
    return lines;
}

void TPrintReportsPostalOne::StoreReportData(std::int32_t archiveID, const TEDocLines& lines)
{
    TVxFBTransaction& tr = list_.ibtList;
    TVxFBQuery store(list_.dbcList, tr);
    store.SetSQL("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = :DATA where POSTAL_REP_ARCHIVE_ID = :ID");
    store.ParamByName("DATA").SetAsBlob(TextOfLines(lines));
    store.ParamByName("ID").SetAsInteger(archiveID);
    store.ExecQuery();
    // Commits at once but keeps the transaction usable, so a group recorded here survives a later
    // rollback or a program that stops in the middle of the send.
    tr.CommitRetaining();
}

std::string TPrintReportsPostalOne::FailureText() const
{
    const std::string cancelled = "\r\n\nSession Cancelled.";
    if (d_.NotConnected) return "Java Program did not Start." + cancelled;
    // Must come before the OpenFailed tests: SendGroups also sets OpenFailed when a group got no
    // id, which can be the result of a timeout.
    if (d_.TimedOut)
        return "USPS PostalOne! took " + TimeoutText(d_.FirstTimeoutStart, d_.FirstTimeoutEnd) +
               " to respond to a message.\r\n\nUnable to submit eDoc to PostalOne!";
    // The narrower case goes first, as the plain OpenFailed test below would also match it.
    if (d_.OpenFailed && d_.SoapFault) return "PostalOne! is not receiving data at this time.\r\n\n25 attempts were made";
    if (d_.OpenFailed)
        return "Open Mailing Group Message was rejected.\r\n\nUSPS PostalOne! did not accept any data for this issue.";
    const auto rejected = [&](const std::string& message, const std::string& report) {
        return message + " Message was rejected.\r\n\n" + report + " was not accepted by USPS PostalOne!" + cancelled;
    };
    if (d_.QualificationFailed) return rejected("Qualification Report", "Qualification Report");
    if (d_.ContainerBundleFailed) return rejected("Bundle Container Report", "Bundle Container Report");
    if (d_.BundleFailed) return rejected("Bundle Detail Report", "Bundle Detail Report");
    if (d_.MailPieceFailed) return rejected("Address Mail Piece", "Address Mail Piece Message");
    if (d_.StatementFailed) return rejected("Postage Statement", "Postage Statement");
    // NoTrackingID counts as a failure in AnyFailure but has no text of its own, so on its own it
    // ends up here.
    return "An unknown error occured during eDoc submission." + cancelled;
}
