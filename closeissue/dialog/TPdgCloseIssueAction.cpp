// The Close Issue action: the checks of the list, the dates and the
// entries, the servicing question, the "close-issue" backup and the run
// (see TPdgCloseIssue.h). A check either stops (the dialog stays open) or
// cancels (run state 2, the dialog closes).
#include "closeissue/dialog/TPdgCloseIssue.h"

#include "closeissue/dialog/TPdgSaturationErrors.h"
#include "foundation/forms/TPVxCalendar.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "presort/core/VxPostalSort.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

using namespace closeissue;
using vxui::FromQt;
using vxui::ToQt;

namespace {

const TDateTime kIMbRequired = EncodeDate(2013, 1, 28);

}  // namespace

bool TPdgCloseIssue::LogAndSend(const std::string& text)
{
    if (Logger) Logger(TVxLogLevel::Info, text);
    // A close without servicing does not need the online service.
    IOnlineService* online = NeighbourServices().online;
    if (!online || !actServiceList->isChecked()) return true;
    return online->SendInfoLog(text);
}

void TPdgCloseIssue::actCloseIssueExecute()
{
    actCloseIssue->setEnabled(false);
    listPath_ = List->GetListPath();
    if (List->ibtList.InTransaction()) List->ibtList.RollbackRetaining();
    try {
        if (StrToDateLenient(GetConfigString("List.LastCloseIssueDate")) != run_.Cache().lastCloseDate) {
            ShowBox("The Last Close Issue Date has changed. This means that the issue you are attempting to close for has "
                    "already been closed - either in another window or on another workstation - and the Close Issue "
                    "dialog needs to be closed.",
                    int(vxui::MsgDlgType::mtWarning), vxui::mbOK);
            actCancelExecute();
            return;
        }
        if (List->GetConnectedUserCount() >= 2) {
            ShowBox("Other users are connected to the list. Close Issue requires no other connections. The Close Issue "
                    "dialog will remain open so you can try again later, but Vextorial recommends running Close Issue in "
                    "Single User Mode.",
                    int(vxui::MsgDlgType::mtWarning), vxui::mbOK);
            actCloseIssue->setEnabled(true);
            return;
        }
        if (!TakeEntries() || !CheckPostalTableDates() || !CheckEntries() || !CheckMailerIDs() || !CheckSaturation() ||
            !CheckEDoc() || !AskHeavyFlats())
            return;
        if (NewspaperCloseDate.empty() && ShopperCloseDate.empty()) {
            ShowBox(cbShopper->isChecked() ? "Neither Newspaper nor Shopper checked.\r\n\nClose Issue Canceled"
                                           : "Newspaper not checked.\r\n\nClose Issue Canceled",
                    int(vxui::MsgDlgType::mtError), vxui::mbOK);
            run_.SetRunState(2);
            if (isVisible()) done(2);
            return;
        }
        if (!ReadyToClose(true, false)) return;
        if (actServiceList->isChecked() && !PrepareServicing()) return;
        BackUpAndClose();
        SetConfigString("List.Batch Name", "");
    } catch (...) {
        LogAndSend("Close Issue for " + listPath_ + " failed.");
        throw;
    }
}

bool TPdgCloseIssue::TakeEntries()
{
    // Subscribers without a renewal pay type or a print delivery type.
    std::vector<std::string> lines;
    TVxFBQuery q(List->dbcList, List->ibtList);
    q.SetSQL("select address_id, np_delivered_by_id, np_pay_type_id from TBL_ADDRESS "
             "where np_delivered_by_id = 0 or np_pay_type_id = 0 order by address_id");
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        const bool noPayType = q.Fields(2).AsInteger() == 0;
        const bool noDelivery = q.Fields(1).AsInteger() == 0;
        std::string line = "Subscriber #" + q.Fields(0).AsString() + " is missing";
        if (noPayType) line += " a Renewal Pay Type";
        if (noPayType && noDelivery) line += " and";
        if (noDelivery) line += " a Print Delivery Type";
        lines.push_back(line + ".");
        run_.LogWarning(lines.back());
    }
    q.Close();
    if (!lines.empty()) {
        std::string joined;
        for (const std::string& line : lines) joined += line + "\r\n";
        if (QApplication::clipboard()) QApplication::clipboard()->setText(ToQt(joined));
        ShowBox("One or more subscribers are missing a Renewal Pay Type or a Newspaper Print Delivery Type, which may "
                "keep you from being able to close issue successfully. Please correct these subscriber errors and try "
                "again later: \r\n\n" + joined + "\n" + "The preceding list has been copied to the Windows clipboard " +
                    "in case you want to paste it somewhere.",
                int(vxui::MsgDlgType::mtWarning), vxui::mbOK);
        actCancelExecute();
        return false;
    }
    run_.Cache().moveUpdateMethod = DBLookupComboBox1->currentIndex() < 0 ? run_.Cache().moveUpdateMethod : DBLookupComboBox1->currentData().toInt();
    ReadDrawAdjustment();

    if (run_.Cache().frequency == "O") {
        const TDateTime picked = DateOf(QDateToDateTime(edCloseIssueDate->date()));
        const TDateTime mailing = DateOf(QDateToDateTime(edMailingDate->date()));
        NewspaperCloseDate.clear();
        ShopperCloseDate.clear();
        if (cbNewspaper->isVisible() || (!cbNewspaper->isHidden() && cbNewspaper->isChecked())) {
            if (cbNewspaper->isChecked()) {
                NewspaperCloseDate = UsDate(picked);
                run_.SetCloseDate(picked);
                MailingDate = UsDate(mailing);
                (run_.Cache().newspaperType != 2 ? run_.Cache().periodicalMailDate : run_.Cache().marketingMailingDate).value = mailing;
            }
        }
        if (!cbShopper->isHidden() && cbShopper->isChecked()) {
            ShopperCloseDate = UsDate(picked);
            run_.SetCloseDate(picked);
            MailingDate = UsDate(mailing);
            run_.Cache().marketingMailingDate.value = mailing;
        }
        run_.SetIssueWeekdayName(kWeekdayNames[static_cast<std::size_t>(IsoWeekday(picked))]);
    } else if (!NewspaperCloseDate.empty() || !ShopperCloseDate.empty()) {
        if (!NewspaperCloseDate.empty())
            MailingDate = UsDate(StrToDateTimeUS(NewspaperCloseDate) + run_.Cache().newspaperMailingOffset);
        else
            MailingDate = UsDate(StrToDateTimeUS(ShopperCloseDate) + run_.Cache().shopperMailingOffset);
    }

    const TDateTime newspaperClose = NewspaperCloseDate.empty() ? 0 : StrToDateTimeUS(NewspaperCloseDate);
    const TDateTime shopperClose = ShopperCloseDate.empty() ? 0 : StrToDateTimeUS(ShopperCloseDate);
    const auto failures = OrderCheckTexts(run_.Cache().frequency == "O", newspaperClose, run_.Cache().lastNewspaperCloseDate,
                                          shopperClose, run_.Cache().lastShopperCloseDate);
    if (!failures.empty()) {
        for (const std::string& text : failures) ShowBox(text, int(vxui::MsgDlgType::mtError), vxui::mbCancel);
        actCancelExecute();
        return false;
    }
    run_.Cache().edition.value = FromQt(teEdition->text());
    return true;
}

bool TPdgCloseIssue::CheckPostalTableDates()
{
    const TDateTime newspaperMailing = !NewspaperCloseDate.empty() ? StrToDateTimeUS(MailingDate) : 0;
    const TDateTime shopperMailing =
        !ShopperCloseDate.empty() ? StrToDateTimeUS(ShopperCloseDate) + run_.Cache().shopperMailingOffset : 0;
    TDateTime latest = 0;
    try {
        TVxPostalSort sort;
        for (const std::string& text : {sort.GetCityStateDate(), sort.GetModelTablesDate(), sort.GetTablesVersion()})
            latest = std::max(latest, StrToDateLenient(text));
    } catch (const std::exception& e) {
        run_.LogWarning(std::string("The postal tables could not be read: ") + e.what());
        return true;
    }
    const TDateTime beginning = AddMonthsClamped(-1, latest);
    const TDateTime expiration = AddMonthsClamped(3, beginning) - 1;
    std::string additions;
    auto check = [&](TDateTime mailing, const char* kind) {
        if (mailing <= 0) return;
        if (mailing < beginning) additions += std::string("\r\n\nYour ") + kind + " mailing date is before the beginning use date.";
        if (mailing > expiration) additions += std::string("\r\n\nYour ") + kind + " mailing date is after the expiration date.";
    };
    check(newspaperMailing, "newspaper");
    check(shopperMailing, "shopper");
    if (additions.empty()) return true;
    const std::string text = "The beginning use date for the postal tables included in this version of Roriravidev is " +
                             UsDate(beginning) + " and the " + "expiration date is " + UsDate(expiration) + "." + additions;
    run_.LogWarning(text);
    if (SkipPrompts) return true;
    if (Ask(text + "\r\n\n" + "Would you like to cancel " + "this close issue so you may correct your mailing date or " +
                "install a newer version of Roriravidev?",
            int(vxui::MsgDlgType::mtWarning), vxui::mbYesNo) == vxui::mrYes) {
        actCancelExecute();
        return false;
    }
    return true;
}

bool TPdgCloseIssue::CheckEntries()
{
    std::string errors;
    if (!NewspaperCloseDate.empty() && run_.Cache().newspaperType == 1) {
        if (auto weight = CheckWeight(FromQt(Edit7->text()), 0.0003, 4.4))
            Edit7->setText(ToQt(*weight));
        else
            errors += "Periodical mail sort weight must be between 0.0003 and 4.4 lbs.\r\n";
    }
    if (!ShopperCloseDate.empty() || (!NewspaperCloseDate.empty() && run_.Cache().newspaperType == 2)) {
        if (FromQt(Label8->text()).rfind("2", 0) == 0) {
            if (auto trays = CheckTrayCount(FromQt(Edit5->text())))
                Edit5->setText(ToQt(*trays));
            else
                errors += "Bad tray count for the marketing mail sort.\r\n";
        } else if (auto weight = CheckWeight(FromQt(Edit5->text()), 0.0003, 0.9999)) {
            Edit5->setText(ToQt(*weight));
        } else {
            errors += "Marketing mail sort weight must be between 0.0003 and 0.9999 lbs.\r\n";
        }
    }
    if (errors.empty()) return true;
    const std::string text = "There is an error in some of the data that you entered for this Close Issue. You need to "
                             "run Close Issue again and correct the following:\r\n\n" + errors;
    run_.LogError(text);
    if (!SkipPrompts) vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
    actCancelExecute();
    return false;
}

bool TPdgCloseIssue::CheckMailerIDs()
{
    const TDateTime newspaperClose = NewspaperCloseDate.empty() ? 0 : StrToDateTimeUS(NewspaperCloseDate);
    const TDateTime shopperClose = ShopperCloseDate.empty() ? 0 : StrToDateTimeUS(ShopperCloseDate);
    const TDateTime periodicalClose = run_.Cache().newspaperType == 1 ? newspaperClose : 0;
    const TDateTime marketingClose = run_.Cache().newspaperType == 1 ? shopperClose : (newspaperClose > 0 ? newspaperClose : shopperClose);
    auto claims = [](TDateTime close, bool automation) { return close > 0 && automation && close >= kIMbRequired; };
    const bool periodicalFails =
        claims(periodicalClose, run_.Cache().periodicalAutomation) && !IsValidMailerID(run_.Cache().periodicalMailerID);
    const bool marketingFails =
        claims(marketingClose, run_.Cache().marketingAutomation) && !IsValidMailerID(run_.Cache().marketingMailerID);
    if (!periodicalFails && !marketingFails) return true;
    if (!SkipPrompts &&
        Ask(MailerIDQuestion(periodicalFails, marketingFails), int(vxui::MsgDlgType::mtWarning), vxui::mbYes | vxui::mbCancel) !=
            vxui::mrYes) {
        actCancelExecute();
        return false;
    }
    if (periodicalFails) {
        periodicalAutomationAllowed_ = run_.Cache().periodicalAutomation = false;
        run_.LogInfo("Disabled Periodical Mail Automation for this Close Issue");
    }
    if (marketingFails) {
        marketingAutomationAllowed_ = run_.Cache().marketingAutomation = false;
        run_.LogInfo("Disabled Marketing Mail Automation for this Close Issue");
    }
    if (periodicalClose > 0 && run_.Cache().periodicalMachinableFlats && !SkipPrompts &&
        std::atof(FromQt(Edit7->text()).c_str()) > 1.25) {
        const std::string text = "The maximum piece weight for machinable Periodical Flat piece rates is 1.25 lbs (20 "
                                 "ounces). Do you wish to Close Issue with non-machinable piece rates?";
        run_.LogError(text);
        if (Ask(text, int(vxui::MsgDlgType::mtWarning), vxui::mbYesNo) != vxui::mrYes) {
            actCancelExecute();
            return false;
        }
    }
    return true;
}

bool TPdgCloseIssue::CheckSaturation()
{
    const bool marketingCloses = run_.Cache().newspaperType == 1 ? !ShopperCloseDate.empty()
                                                          : !NewspaperCloseDate.empty() || !ShopperCloseDate.empty();
    if (!marketingCloses || !run_.Cache().shopperEnabled || !run_.Cache().useBundleRouteTable) return true;
    std::vector<std::string> lines;
    try {
        if (IListConfigService* listConfig = NeighbourServices().listConfig) {
            const bool cancel = listConfig->CheckBundleRoutes(
                "You have the option to cancel closing issue to correct your Shopper Bundle Routes.",
                [this](const std::string& text) { run_.LogWarning(text); }, this);
            if (cancel) {
                actCancelExecute();
                return false;
            }
        }
        TVxPostalSort tables;
        TVxFBQuery q(List->dbcList, List->ibtList);
        q.SetSQL("select ZIP_5DIGIT, CARRT, SATURATION_COUNT from TBL_SAT_SAMP_BUNDLE where BUNDLE_FLAG = 'T'");
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            const std::string zip = q.Fields(0).AsString();
            const std::string route = q.Fields(1).AsString();
            if (zip.size() != 5 || route.size() != 4) continue;
            const std::string key = zip + route;
            const int minimum = SaturationMinimum(tables.GetDelStatLine(key.c_str(), false),
                                                  tables.GetDelStatLine(key.c_str(), true), run_.Cache().residentialOnlySaturation);
            const int count = q.Fields(2).IsNull() ? 0 : q.Fields(2).AsInteger();
            if (count != 0 && count < minimum) lines.push_back(zip + " " + route + " (" + std::to_string(minimum) + ")");
        }
        q.Close();
    } catch (const EVxException&) {
        throw;
    } catch (const std::exception& e) {
        run_.LogWarning(std::string("The postal tables could not be read: ") + e.what());
        return true;
    }
    if (lines.empty()) return true;
    if (SkipPrompts) {
        std::string text = "The following shopper routes aren't saturated:\r\n\n";
        for (const std::string& line : lines) text += line + "\r\n";
        run_.LogWarning(text);
        return true;
    }
    TPdgSaturationErrors errors(this);
    errors.RouteErrors = &lines;
    errors.AllowOverride = GetConfigBool("List.Shopper.BundleRoutes.NonLabeled.AllowSaturationOverride");
    if (errors.exec() != 1) {
        actCancelExecute();
        return false;
    }
    return true;
}

bool TPdgCloseIssue::CheckEDoc()
{
    const bool periodical = run_.Cache().newspaperType == 1 && !NewspaperCloseDate.empty() && run_.Cache().periodicalEDoc;
    const bool marketing = (!ShopperCloseDate.empty() || (run_.Cache().newspaperType == 2 && !NewspaperCloseDate.empty())) &&
                           run_.Cache().marketingEDoc;
    if (!periodical && !marketing) return true;
    IEDocService* eDoc = NeighbourServices().eDoc;
    if (!eDoc) {
        run_.LogWarning("The eDoc configuration check was skipped: electronic documentation is not part of this build of Roriravidev.");
        return true;
    }
    const int mode = periodical && marketing ? 0 : periodical ? 1 : 2;
    if (eDoc->ValidateListConfiguration(mode, !SkipPrompts) || SkipPrompts) return true;
    const std::string text = "Close Issue will be cancelled due to eDoc configuration errors.\r\n\nEither correct the "
                             "repported errors or disable eDoc before running Close Issue again.";
    run_.LogError(text);
    vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK, this);
    actCancelExecute();
    return false;
}

bool TPdgCloseIssue::AskHeavyFlats()
{
    if (Logger)
        Logger(TVxLogLevel::Info, "User " + UserName() + " chose to Close Issue " + (CheckBox1->isChecked() ? "with" : "without") +
                                      " List Servicing for list " + listPath_ + " on machine " + MachineID());
    if (Logger && !NewspaperCloseDate.empty()) Logger(TVxLogLevel::Info, "Newspaper Close Issue Date is " + NewspaperCloseDate);
    if (Logger && !ShopperCloseDate.empty()) Logger(TVxLogLevel::Info, "Shopper Close Issue Date is " + ShopperCloseDate);
    run_.Cache().zipSequenceOnly = false;
    const bool flats = run_.Cache().marketingSortType == 1;
    const bool marketing = (!NewspaperCloseDate.empty() && run_.Cache().newspaperType == 2 && flats) ||
                           (!ShopperCloseDate.empty() && flats);
    if (!marketing || FromQt(Edit5->text()) <= "1.0000") return true;
    const std::string text = "Marketing Mail Flats does not allow for weights over 1 lb.\r\n\nWhen you press OK the sort "
                             "will run and give you a Stats Report and Mail Labels in zip code sequence only.\r\n\nWhen "
                             "you press CANCEL the close issue will exit and you can set it up again.";
    run_.LogWarning(text);
    if (!SkipPrompts && Ask(text, int(vxui::MsgDlgType::mtWarning), vxui::mbOKCancel) != vxui::mrOk) {
        actCloseIssue->setEnabled(true);
        return false;
    }
    run_.Cache().zipSequenceOnly = true;
    return true;
}

bool TPdgCloseIssue::BackUpAndClose()
{
    LogAndSend("Backing up list " + listPath_ + " prior to Close Issue");
    // The backup is the way back from a close that committed before a task
    // plug-in, so it is made in the support run modes too.
    const int result = List->BackupList(lbkCloseIssue, "", true);
    if (result != 1) {
        LogAndSend("Backup of list " + listPath_ + " prior to Close Issue. Reason was: " + TPdmBackup::StatusText(result) + ".");
        if (result == 2)
            CancelByUser();
        else
            run_.SetRunState(2);
        if (isVisible()) done(2);
        return false;
    }
    if (actServiceList->isChecked() && !List->GetLastBackupFile().empty() &&
        List->WarnOtherUsersConnected("service list") && NeighbourServices().online) {
        ServiceBeforeClose();
        if (run_.RunState() == 2) {
            if (isVisible()) done(2);
            return false;
        }
        if (!ReadyToClose(true, true)) {
            actCancelExecute();
            return false;
        }
    }
    SetConfigString("List.Batch Name", "Close Issue");
    LoadCloseSettings(true);
    LogAndSend("Closing issue for " + listPath_ + ".");
    CloseIssueRun();
    LogAndSend("Close Issue for " + listPath_ + " completed.");
    if (run_.RunState() != 2) run_.SetRunState(1);
    if (isVisible()) done(run_.RunState());
    return run_.RunState() == 1;
}
