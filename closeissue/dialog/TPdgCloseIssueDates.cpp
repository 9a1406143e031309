// The issue the dialog closes: its dates from the schedule, the dialog's
// date, weight and expiration controls, and the two ends of the run's list
// transaction (see TPdgCloseIssue.h).
#include "closeissue/dialog/TPdgCloseIssue.h"

#include "closeissue/sortinput/TRunKeyWriter.h"
#include "foundation/forms/TPVxCalendar.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <sstream>

using namespace closeissue;
using vxui::ToQt;

void TPdgCloseIssue::ShowIssueDates(std::string& newspaperDate, std::string& shopperDate, TDateTime baseDate)
{
    newspaperDate.clear();
    shopperDate.clear();
    if (run_.Cache().frequency == "O") {
        lblCloseIssueDate->hide();
        lblMailingDate->hide();
        edCloseIssueDate->show();
        edMailingDate->show();
        edCloseIssueDate->setDate(DateTimeToQDate(WorkingNow()));
        edMailingDate->setDate(DateTimeToQDate(WorkingNow()));
        return;
    }
    lblCloseIssueDate->show();
    lblMailingDate->show();
    edCloseIssueDate->hide();
    edMailingDate->hide();
    const TNextIssue next =
        FindNextIssue(baseDate, run_.Cache().newspaperType, run_.Cache().newspaperDays, run_.Cache().shopperEnabled, run_.Cache().shopperDays);
    run_.SetNextIssueWeekdayName(next.weekdayName);
    newspaperDate = next.newspaperDate;
    shopperDate = next.shopperDate;
}

void TPdgCloseIssue::SetUpIssue()
{
    NewspaperCloseDate.clear();
    ShopperCloseDate.clear();
    for (QWidget* w : std::initializer_list<QWidget*> {cbCSExp, cbNSExp, cbRqstrSExp, ed_csed, ed_nssd, ed_RqstrSED})
        w->setEnabled(false);

    TDateTime base = WorkingToday();
    if (run_.Cache().issueBaseDate > 100) base = run_.Cache().issueBaseDate;
    previousIssueDates_[0] = previousIssueDates_[1] = base;
    ShowIssueDates(NewspaperCloseDate, ShopperCloseDate, base);

    const bool newspaper = !NewspaperCloseDate.empty();
    const bool shopper = run_.Cache().shopperEnabled && !ShopperCloseDate.empty();
    MailingDate.clear();
    if (newspaper) {
        run_.SetCloseDate(StrToDateTimeUS(NewspaperCloseDate));
        MailingDate = UsDate(run_.CloseDate() + run_.Cache().newspaperMailingOffset);
    } else if (shopper) {
        run_.SetCloseDate(StrToDateTimeUS(ShopperCloseDate));
        MailingDate = UsDate(run_.CloseDate() + run_.Cache().shopperMailingOffset);
    }
    lblCloseIssueDate->setText(ToQt(newspaper ? NewspaperCloseDate : ShopperCloseDate));
    lblMailingDate->setText(ToQt(MailingDate));
    lblPublicationType->setText(ToQt(PublicationType({NewspaperCloseDate, ShopperCloseDate, {}})));

    Edit7->setText("0.2");
    EnableControlTree(gbPM, newspaper && run_.Cache().newspaperType == 1);
    const bool trays = run_.Cache().marketingSortType == 2 && !ShopperCloseDate.empty();
    Label8->setText(trays ? "2ft Tray Count:" : "Weight of Single Copy:");
    Label6->setVisible(!trays);
    Edit5->setText(trays ? "200" : "0.2");
    const bool marketing = !ShopperCloseDate.empty() || (newspaper && run_.Cache().newspaperType == 2);
    EnableControlTree(gbSM, marketing);
    if (marketing) DBLookupComboBox1->setEnabled(true);

    run_.Cache().addressCount = 0;
    if (List && List->IsListOpen()) {
        TVxFBTransaction tr(List->dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(List->dbcList, tr);
        q.SetSQL("select count(*) as c from TBL_ADDRESS");
        q.ExecQuery();
        run_.Cache().addressCount = q.FieldByName("C").AsInteger();
        q.Close();
        tr.Commit();
    }
    LoadLastCopyWeights(true, true);

    for (QCheckBox* box : {cbCSExp, cbNSExp, cbSSExp, cbCmpSExp, cbRqstrSExp}) box->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*> {cbCSExp, cbNSExp, cbRqstrSExp, ed_csed, ed_nssd, ed_RqstrSED})
        w->setEnabled(false);
    expirationProblem_ = false;
    const bool other = run_.Cache().frequency == "O";
    const bool manualExpiration = (run_.Cache().notifyFrequency == 1 || !run_.Cache().useAutomaticExpiration) && (newspaper || other);
    if (manualExpiration) {
        for (QWidget* w : std::initializer_list<QWidget*> {cbCSExp, cbNSExp, cbRqstrSExp, ed_csed, ed_nssd, ed_RqstrSED})
            w->setEnabled(true);
        ExpirationDates[0] = SetUpExpirationPicker(ed_csed, run_.Cache().frequency, expirationProblem_, run_.CloseDate(),
                                                   run_.Cache().currentSubOldDate, run_.Cache().expirePaidDate);
        ExpirationDates[1] = SetUpExpirationPicker(ed_nssd, run_.Cache().frequency, expirationProblem_, run_.CloseDate(),
                                                   run_.Cache().newSubOldDate, run_.Cache().expireNewDate);
        ExpirationDates[4] = SetUpExpirationPicker(ed_RqstrSED, run_.Cache().frequency, expirationProblem_, run_.CloseDate(), 0,
                                                   run_.Cache().expireRequesterDate);
    }
    if (newspaper || other) {
        for (QWidget* w : std::initializer_list<QWidget*> {ed_SSED, cbSSExp, ed_CmpSED, cbCmpSExp, ed_RqstrSED, cbRqstrSExp})
            w->setEnabled(true);
        ExpirationDates[2] = SetUpExpirationPicker(ed_SSED, run_.Cache().frequency, expirationProblem_, run_.CloseDate(), 0,
                                                   run_.Cache().expireSampleDate);
        ExpirationDates[3] = SetUpExpirationPicker(ed_CmpSED, run_.Cache().frequency, expirationProblem_, run_.CloseDate(), 0,
                                                   run_.Cache().expireCompDate);
        // The requester box is offered here too: its picker gets the
        // requesters' own date, not the picker's empty default (01/01/2000).
        if (!manualExpiration)
            ExpirationDates[4] = SetUpExpirationPicker(ed_RqstrSED, run_.Cache().frequency, expirationProblem_, run_.CloseDate(), 0,
                                                       run_.Cache().expireRequesterDate);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*> {ed_SSED, cbSSExp, ed_CmpSED, cbCmpSExp}) w->setEnabled(false);
        ExpirationDates[2] = ExpirationDates[3] = 0;
    }
    if (expirationProblem_) {
        const std::string text = "Vextorial Roriravidev has detected a possible problem with respect to your last close issue date (" +
                                 UsDate(run_.Cache().lastCloseDate) + "). You may want to call Vextorial at " +
                                 (dmProgram ? dmProgram->GetVextorialPhone() : TPdmProgram().GetVextorialPhone()) +
                                 " before you close issue.";
        if (Logger) Logger(TVxLogLevel::Warning, text);
        if (!SkipPrompts) vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    }
}

TDateTime TPdgCloseIssue::SetUpExpirationPicker(QDateEdit* picker, const std::string& frequency, bool& problem,
                                                TDateTime nextIssueDate, TDateTime fallback, TDateTime stored)
{
    TDateTime date = stored > 0 ? stored : 0;
    if (date == 0 && fallback > 0) date = fallback;
    const TDateTime minimum = EncodeDate(1900, 1, 1);
    picker->setMinimumDate(DateTimeToQDate(minimum));
    if (frequency == "O") {
        picker->setMaximumDate(DateTimeToQDate(WorkingNow()));
        picker->setDate(DateTimeToQDate(WorkingNow() - 30));
        return date;
    }
    picker->setMaximumDate(DateTimeToQDate(nextIssueDate));
    if (date == 0)
        picker->setDate(DateTimeToQDate(nextIssueDate - 14));
    else if (date > nextIssueDate) {
        picker->setDate(DateTimeToQDate(nextIssueDate));
        problem = true;
    } else if (date < minimum)
        picker->setDate(DateTimeToQDate(minimum));
    else
        picker->setDate(DateTimeToQDate(date));
    return date;
}

void TPdgCloseIssue::LoadLastCopyWeights(bool periodical, bool marketing)
{
    if (!List || !List->IsListOpen() || !ArchiveReportType) return;
    auto lastPostageLine = [this](const std::string& id) -> std::string {
        const std::string type = Trim(ArchiveReportType(id));
        if (type.empty()) return {};
        TVxFBTransaction tr(List->dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(List->dbcList, tr);
        q.SetSQL("Select * From TBL_POSTAL_REP_ARCHIVE Where REPORT_TYPE = :report_type ORDER by CLOSE_DATE");
        q.ParamByName("report_type").SetAsString(type);
        q.ExecQuery();
        std::string data;
        for (; !q.Eof(); q.Next()) data = q.FieldByName("REPORT_DATA").IsNull() ? std::string() : q.FieldByName("REPORT_DATA").AsString();
        q.Close();
        tr.Commit();
        std::istringstream lines(data);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '0') return line;
        return {};
    };
    auto characters = [](const std::string& line, std::size_t from, std::size_t count) {
        return line.size() >= from ? line.substr(from - 1, count) : std::string();
    };
    if (periodical && Edit7->isEnabled()) {
        const std::string line = lastPostageLine("ZX");
        if (!line.empty()) Edit7->setText(ToQt(characters(line, 35, 6)));
    }
    if (marketing && Edit5->isEnabled()) {
        const std::string line = lastPostageLine("ZY");
        if (!line.empty()) {
            const bool trays = vxui::FromQt(Label8->text()).rfind("2", 0) == 0;
            Edit5->setText(ToQt(trays ? Trim(characters(line, 48, 5)) : characters(line, 35, 6)));
        }
    }
}

void TPdgCloseIssue::SaveIssueDates()
{
    TRunKeyWriter& keys = run_.RunKeys();
    const char* expirationKeys[] = {"List.Expire.Manual.Paid.Date", "List.Expire.Manual.New.Date",
                                    "List.Expire.Manual.Sample.Date", "List.Expire.Manual.Comp.Date",
                                    "List.Expire.Manual.Requester.Date"};
    QCheckBox* boxes[] = {cbCSExp, cbNSExp, cbSSExp, cbCmpSExp, cbRqstrSExp};
    QDateEdit* pickers[] = {ed_csed, ed_nssd, ed_SSED, ed_CmpSED, ed_RqstrSED};
    for (int i = 0; i < 5; ++i)
        if (boxes[i]->isChecked()) keys.WriteString(expirationKeys[i], DateToISO(QDateToDateTime(pickers[i]->date())));
    for (const char* key : {"List.Rollback.LastCloseIssueDate", "List.Contractor.Billing.Rollback.LastBillDate",
                            "List.Renewal.Rollback.LastProcessRenewalsDate", "List.Renewal.Rollback.LastProcessNewSubsDate",
                            "List.PostalSort.Periodical.Rollback.MailDate", "List.PostalSort.Periodical.Rollback.IssueDate",
                            "List.PostalSort.Standard.Rollback.MailingDate", "List.Publication.Rollback.Edition"})
        keys.WriteString(key, "");
    if (run_.Cache().issueBaseDate > run_.Cache().lastCloseDate) keys.WriteString("List.LastCloseIssueDate", DateToISO(run_.Cache().issueBaseDate));
    auto writeChanged = [&keys](const char* key, const TCachedDate& date) {
        if (date.Changed()) keys.WriteString(key, DateToISO(date.value));
    };
    writeChanged("List.Renewal.LastProcessNewSubsDate", run_.Cache().lastProcessNewSubsDate);
    writeChanged("List.Renewal.LastProcessRenewalsDate", run_.Cache().lastProcessRenewalsDate);
    writeChanged("List.PostalSort.Periodical.IssueDate", run_.Cache().periodicalIssueDate);
    writeChanged("List.PostalSort.Periodical.MailDate", run_.Cache().periodicalMailDate);
    writeChanged("List.PostalSort.Standard.MailingDate", run_.Cache().marketingMailingDate);
    if (run_.Cache().edition.Changed()) keys.WriteString("List.Publication.Edition", run_.Cache().edition.value);
    if (run_.Cache().moveUpdateMethod != run_.Cache().moveUpdateMethodLoaded)
        keys.WriteInt("List.PostalSort.Standard.MoveUpdateMethod", run_.Cache().moveUpdateMethod);
    keys.WriteString("List.Accounting.EarnedIncome.LastCalculatedDate", run_.Cache().lastCalculatedDate);
    keys.WriteString("List.Accounting.EarnedIncome.LastIncomeDate", run_.Cache().lastIncomeDate);
    keys.WriteBool("List.Accounting.EarnedIncome.Corrections.May2017", run_.Cache().corrections2017);
    auto isoOfUs = [](const std::string& us) { return us.substr(6, 4) + "-" + us.substr(0, 2) + "-" + us.substr(3, 2); };
    if (closedNewspaper_ && NewspaperCloseDate.size() == 10) keys.WriteString("List.LastNPCloseIssueDate", isoOfUs(NewspaperCloseDate));
    if (closedShopper_ && ShopperCloseDate.size() == 10) keys.WriteString("List.LastShopperCloseIssueDate", isoOfUs(ShopperCloseDate));
    auto serials = [&keys, this](const std::string& mailerID, const std::string& prefix, int piece, int tray, int pallet) {
        const bool six = mailerID.size() == 6;
        auto format = [](std::int64_t value, int width) {
            std::string digits = std::to_string(static_cast<std::uint32_t>(value));
            if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
            return digits;
        };
        // A class without a counter (-1) keeps its stored serial numbers.
        auto write = [&](const char* key, int index, int width) {
            if (run_.NextSerialNumbers[index] >= 0) keys.WriteString(prefix + key, format(run_.NextSerialNumbers[index], width));
        };
        write("SerialNumber.MailPiece", piece, six ? 9 : 6);
        write("SerialNumber.SackTray", tray, six ? 8 : 5);
        write("SerialNumber.Pallet", pallet, six ? 12 : 9);
        keys.WriteString(prefix + "LastCloseIssueDate", DateToISO(run_.Cache().issueBaseDate));
    };
    // Order of the counters: Periodicals pallet, tray, piece; Marketing Mail piece, pallet, tray.
    serials(Trim(GetConfigString("List.PostalSort.Periodical.IntelligentMail.MailerID")), "List.MailXML.Periodical.", 2, 1, 0);
    serials(Trim(GetConfigString("List.PostalSort.Standard.IntelligentMail.MailerID")), "List.MailXML.Standard.", 3, 5, 4);

    // The keys above are rows of this transaction: the run's work and its
    // dates are kept together, by the run's one commit, or not at all.
    EndRunHold(true);
    run_.DropRunKeys();
    List->ReregisterList();
    run_.SetRunState(1);
}

void TPdgCloseIssue::CancelRun()
{
    EndRunHold(false);
    run_.DropRunKeys();
    run_.SetRunState(2);
}
