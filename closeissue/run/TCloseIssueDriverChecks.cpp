// The Close Issue action: the checks of the list, the dates and the
// entries and the questions, then the hold on the list, the servicing, the
// "close-issue" backup and the run (see TCloseIssueDriver.h). A check
// either stops (the user may try again) or cancels (run state 2).
#include "closeissue/run/TCloseIssueDriver.h"
#include "closeissue/run/TCloseBackup.h"

#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/os/System.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "presort/core/VxPostalSort.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TListHold.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

using namespace closeissue;
using vxui::ToQt;

namespace {

// Takes one press of Close Issue from the user's choices to a finished or stopped run. CloseIssue
// calls the checks in a fixed order, because they share state: TakeEntries settles the
// process-wide close and mailing dates, where an empty date means that kind does not close, and
// CheckEntries puts the weights it accepts back into the text members. The later checks read both,
// and some switch off cached settings that the run then uses. Once the list is held,
// BackUpAndClose makes or starts the backup and runs the steps. The outcome is kept in the run
// state, not in the return values.
const TDateTime kIMbRequired = EncodeDate(2013, 1, 28);

}  // namespace

// Writes to the local log first, so the line is there whatever becomes of the sending. True also
// covers the case where nothing was sent, with no online service or a close without servicing. The
// calls in this file ignore the result, so a cancelled sending does not stop the close here.
bool TCloseIssueDriver::LogAndSend(const std::string& text)
{
    if (run_.Logger) run_.Logger(TVxLogLevel::Info, text);
    // A close without servicing does not need the online service.
    IOnlineService* online = NeighbourServices().online;
    if (!online || !ServiceList) return true;
    return online->SendInfoLog(text);
}

// True means that this attempt is over, not that the issue closed: cancelled checks return true as
// well, so a caller reads the run state for the outcome. False is kept for the stops after which
// the same dialog can be used again.
bool TCloseIssueDriver::CloseIssue()
{
    TPdmList* List = run_.List;
    listPath_ = List->GetListPath();
    // Drops work left pending in the list transaction, so that the close does not commit it along
    // with its own rows. The retaining form leaves the transaction open for the queries that
    // follow.
    if (List->ibtList.InTransaction()) List->ibtList.RollbackRetaining();
    try {
        // Compares the date stored in the list with the one in the run's cache. If they differ,
        // the issue dates on offer rest on an outdated close, so trying again with them cannot
        // help and the run is cancelled.
        if (StrToDateLenient(GetConfigString("List.LastCloseIssueDate")) != run_.Cache().lastCloseDate) {
            ShowBox("The Last Close Issue Date has changed. This means that the issue you are attempting to close for has "
                    "already been closed - either in another window or on another workstation - and the Close Issue "
                    "dialog needs to be closed.",
                    int(vxui::MsgDlgType::mtWarning), vxui::mbOK);
            Cancel();
            return true;
        }
        // Another program on the list: the close does not begin.
        if (OtherUsersConnected()) return false;
        if (ServiceList && !ServicingNamesSendable()) return false;
        // The order matters, and the first failure skips the rest. TakeEntries must come first
        // because it sets the dates that the other checks test for empty, and CheckEntries must
        // precede the checks that read the weight texts.
        if (!TakeEntries() || !CheckPostalTableDates() || !CheckEntries() || !CheckMailerIDs() || !CheckSaturation() ||
            !CheckEDoc())
            return true;
        if (!AskHeavyFlats()) return false;
        // Both dates can still be empty here: for frequency "O" TakeEntries clears them and fills
        // in the ticked kinds, and the checks in between pass when nothing closes. Without this
        // stop an empty close would go on to the backup.
        if (NewspaperCloseDate.empty() && ShopperCloseDate.empty()) {
            ShowBox(ShopperChecked ? "Neither Newspaper nor Shopper checked.\r\n\nClose Issue Canceled"
                                   : "Newspaper not checked.\r\n\nClose Issue Canceled",
                    int(vxui::MsgDlgType::mtError), vxui::mbOK);
            run_.SetRunState(2);
            return true;
        }
        if (!ReadyToClose(true, false)) return true;
        // The questions are answered: the close holds the list to itself
        // from here to its commit (the hold ends as this returns), and no
        // one was let in while they waited. A program that opens the list
        // from now on is refused; one that opened it before is counted
        // again under the hold, and the hold goes before the user is told.
        TListHold hold(List->dbcList, {"Close Issue", UserName(), vxos::HostName(), Now()});
        // This program's own connection is counted too, so 2 is the first number that means
        // someone else. The count must follow the hold: counted before it, a program could still
        // connect between the count and the hold.
        if (List->GetConnectedUserCount() >= 2) {
            hold.Release();
            TellOtherUsersConnected();
            return false;
        }
        if (hold.WithoutNote())
            run_.LogWarning("No note of the close could be made beside " + listPath_ +
                            ": another program on this computer is refused the list without being told why.");
        if (ServiceList && !PrepareServicing()) return true;
        // The result is not needed here, since the run state already tells how the close ended.
        // When an exception leaves this call, the next line is skipped and the "Close Issue" mark
        // is not cleared here.
        BackUpAndClose();
        SetConfigString("List.Batch Name", "");
        return true;
    } catch (...) {
        // The hold has already ended when this runs, because it is a local of the try block. The
        // exception goes on to the caller, so the log line is an addition to its handling and does
        // not replace it.
        LogAndSend("Close Issue for " + listPath_ + " failed.");
        throw;
    }
}

// A count of 1 is this program alone. CloseIssue calls this before the questions, to spare the
// user answering them in vain, and repeats the count itself under the hold.
bool TCloseIssueDriver::OtherUsersConnected()
{
    if (run_.List->GetConnectedUserCount() < 2) return false;
    TellOtherUsersConnected();
    return true;
}

void TCloseIssueDriver::TellOtherUsersConnected()
{
    ShowBox("Other users are connected to the list. Close Issue requires no other connections. The Close Issue dialog "
            "will remain open so you can try again later, but Vextorial recommends running Close Issue in Single User "
            "Mode.",
            int(vxui::MsgDlgType::mtWarning), vxui::mbOK);
}

// Works in three stages: it refuses a list with incomplete subscribers, turns the choices into
// close and mailing dates, and then tests these dates against the last closes. A failure in the
// first or last stage cancels the run after its message.
bool TCloseIssueDriver::TakeEntries()
{
    // Subscribers without a renewal pay type or a print delivery type.
    std::vector<std::string> lines;
    TPdmList* List = run_.List;
    TVxFBQuery q(List->dbcList, List->ibtList);
    q.SetSQL("select address_id, np_delivered_by_id, np_pay_type_id from TBL_ADDRESS "
             "where np_delivered_by_id = 0 or np_pay_type_id = 0 order by address_id");
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        // The fields are read by their position in the select: 0 is the subscriber, 1 the delivery
        // type, 2 the pay type. With both ids 0, subscriber 12 gives "Subscriber #12 is missing a
        // Renewal Pay Type and a Print Delivery Type."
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
        // The clipboard needs a GUI application. In a headless run the instance is a plain
        // QCoreApplication or null, the cast gives null, and the clipboard is not touched.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::clipboard())
            QGuiApplication::clipboard()->setText(ToQt(joined));
        ShowBox("One or more subscribers are missing a Renewal Pay Type or a Newspaper Print Delivery Type, which may "
                "keep you from being able to close issue successfully. Please correct these subscriber errors and try "
                "again later: \r\n\n" + joined + "\n" + "The preceding list has been copied to the Windows clipboard " +
                    "in case you want to paste it somewhere.",
                int(vxui::MsgDlgType::mtWarning), vxui::mbOK);
        Cancel();
        return false;
    }
    // Frequency "O" has no schedule to give the dates, so they come from the pickers. Both strings
    // are cleared first, or a kind ticked in an earlier attempt and unticked since would still
    // close. When both kinds are ticked they share one close date and one mailing date.
    if (run_.Cache().frequency == "O") {
        const TDateTime picked = DateOf(PickedCloseDate);
        const TDateTime mailing = DateOf(PickedMailingDate);
        NewspaperCloseDate.clear();
        ShopperCloseDate.clear();
        if (CloseNewspaper) {
            NewspaperCloseDate = UsDate(picked);
            run_.SetCloseDate(picked);
            // The mailing date is also written into the cache, in the field of the mail class the
            // newspaper goes by: the marketing one for newspaperType 2, otherwise the periodical
            // one.
            MailingDate = UsDate(mailing);
            (run_.Cache().newspaperType != 2 ? run_.Cache().periodicalMailDate : run_.Cache().marketingMailingDate).value = mailing;
        }
        if (CloseShopper) {
            ShopperCloseDate = UsDate(picked);
            run_.SetCloseDate(picked);
            MailingDate = UsDate(mailing);
            run_.Cache().marketingMailingDate.value = mailing;
        }
        run_.SetIssueWeekdayName(kWeekdayNames[static_cast<std::size_t>(IsoWeekday(picked))]);
    } else if (!NewspaperCloseDate.empty() || !ShopperCloseDate.empty()) {
        // The offset is a number of days added to the close date: a close on 03/05/2024 with an
        // offset of 1 is mailed on 03/06/2024. When both kinds close, MailingDate follows the
        // newspaper, and CheckPostalTableDates works out the shopper's date from its own offset.
        if (!NewspaperCloseDate.empty())
            MailingDate = UsDate(StrToDateTimeUS(NewspaperCloseDate) + run_.Cache().newspaperMailingOffset);
        else
            MailingDate = UsDate(StrToDateTimeUS(ShopperCloseDate) + run_.Cache().shopperMailingOffset);
    }

    // From here 0 stands for a kind that does not close.
    const TDateTime newspaperClose = NewspaperCloseDate.empty() ? 0 : StrToDateTimeUS(NewspaperCloseDate);
    const TDateTime shopperClose = ShopperCloseDate.empty() ? 0 : StrToDateTimeUS(ShopperCloseDate);
    const auto failures = OrderCheckTexts(run_.Cache().frequency == "O", newspaperClose, run_.Cache().lastNewspaperCloseDate,
                                          shopperClose, run_.Cache().lastShopperCloseDate);
    if (!failures.empty()) {
        // Each failure gets its own box before the single Cancel, so the user sees all that is
        // wrong with the dates at once.
        for (const std::string& text : failures) ShowBox(text, int(vxui::MsgDlgType::mtError), vxui::mbCancel);
        Cancel();
        return false;
    }
    return true;
}

// Derives a period of use from the newest date in the postal tables and warns of mailing dates
// outside it. It is a warning and not a bar: unreadable tables, a run without prompts, or an
// answer other than Yes let the close go on.
bool TCloseIssueDriver::CheckPostalTableDates()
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
    // The period starts a month before the newest table date and ends the day before three months
    // have passed. A newest date of 03/01/2024 gives 02/01/2024 to 04/30/2024. The clamping
    // matters at month ends: 03/31/2024 starts the period on 02/29/2024.
    const TDateTime beginning = AddMonthsClamped(-1, latest);
    const TDateTime expiration = AddMonthsClamped(3, beginning) - 1;
    std::string additions;
    auto check = [&](TDateTime mailing, const char* kind) {
        // A date of 0 is a kind that does not close. Both ends of the period are still allowed, as
        // the comparisons are strict.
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
    if (run_.SkipPrompts) return true;
    // The question is whether to cancel, so Yes is the answer that stops the close.
    if (Ask(text + "\r\n\n" + "Would you like to cancel " + "this close issue so you may correct your mailing date or " +
                "install a newer version of Roriravidev?",
            int(vxui::MsgDlgType::mtWarning), vxui::mbYesNo) == vxui::mrYes) {
        Cancel();
        return false;
    }
    return true;
}

// Validates just the weights this close will use: the periodical one for a newspaper of type 1,
// the marketing one for a shopper or a newspaper of type 2. Errors are collected so that one
// message names them all. An accepted entry is replaced by the text the check returns, and the
// later steps read that text instead of what was typed.
bool TCloseIssueDriver::CheckEntries()
{
    std::string errors;
    if (!NewspaperCloseDate.empty() && run_.Cache().newspaperType == 1) {
        if (auto weight = CheckWeight(PeriodicalWeightText, 0.0003, 4.4))
            PeriodicalWeightText = *weight;
        else
            errors += "Periodical mail sort weight must be between 0.0003 and 4.4 lbs.\r\n";
    }
    if (!ShopperCloseDate.empty() || (!NewspaperCloseDate.empty() && run_.Cache().newspaperType == 2)) {
        // With trays chosen, the same text member holds a tray count, so the limits in pounds do
        // not apply to it.
        if (MarketingTrays) {
            if (auto trays = CheckTrayCount(MarketingWeightText))
                MarketingWeightText = *trays;
            else
                errors += "Bad tray count for the marketing mail sort.\r\n";
        } else if (auto weight = CheckWeight(MarketingWeightText, 0.0003, 0.9999)) {
            MarketingWeightText = *weight;
        } else {
            errors += "Marketing mail sort weight must be between 0.0003 and 0.9999 lbs.\r\n";
        }
    }
    if (errors.empty()) return true;
    const std::string text = "There is an error in some of the data that you entered for this Close Issue. You need to "
                             "run Close Issue again and correct the following:\r\n\n" + errors;
    run_.LogError(text);
    if (!run_.SkipPrompts) vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbCancel, run_.Owner);
    Cancel();
    return false;
}

// A mail class that claims automation needs a valid mailer ID. Where it is missing, the close can
// go on with automation switched off for that class; declining cancels. A run without prompts
// takes the first way and logs it.
bool TCloseIssueDriver::CheckMailerIDs()
{
    const TDateTime newspaperClose = NewspaperCloseDate.empty() ? 0 : StrToDateTimeUS(NewspaperCloseDate);
    const TDateTime shopperClose = ShopperCloseDate.empty() ? 0 : StrToDateTimeUS(ShopperCloseDate);
    const TDateTime periodicalClose = run_.Cache().newspaperType == 1 ? newspaperClose : 0;
    // With newspaperType 1 the shopper alone is marketing mail. Otherwise the newspaper is
    // marketing mail too, and its date is used before the shopper's when both close.
    const TDateTime marketingClose = run_.Cache().newspaperType == 1 ? shopperClose : (newspaperClose > 0 ? newspaperClose : shopperClose);
    // The ID is demanded from the limit date onwards, that day included: a close on 01/27/2013
    // passes without one, a close on 01/28/2013 does not. The first test keeps out a class that
    // does not close, whose date is 0.
    auto claims = [](TDateTime close, bool automation) { return close > 0 && automation && close >= kIMbRequired; };
    const bool periodicalFails =
        claims(periodicalClose, run_.Cache().periodicalAutomation) && !IsValidMailerID(run_.Cache().periodicalMailerID);
    const bool marketingFails =
        claims(marketingClose, run_.Cache().marketingAutomation) && !IsValidMailerID(run_.Cache().marketingMailerID);
    if (!periodicalFails && !marketingFails) return true;
    if (!run_.SkipPrompts &&
        Ask(MailerIDQuestion(periodicalFails, marketingFails), int(vxui::MsgDlgType::mtWarning), vxui::mbYes | vxui::mbCancel) !=
            vxui::mrYes) {
        Cancel();
        return false;
    }
    if (periodicalFails) {
        // Cleared both in the driver and in the run's cache, and not in the list's stored
        // settings, so it holds for this close.
        periodicalAutomationAllowed_ = run_.Cache().periodicalAutomation = false;
        run_.LogInfo("Disabled Periodical Mail Automation for this Close Issue");
    }
    if (marketingFails) {
        marketingAutomationAllowed_ = run_.Cache().marketingAutomation = false;
        run_.LogInfo("Disabled Marketing Mail Automation for this Close Issue");
    }
    if (periodicalClose > 0 && run_.Cache().periodicalMachinableFlats && !run_.SkipPrompts &&
        std::atof(PeriodicalWeightText.c_str()) > 1.25) {
        const std::string text = "The maximum piece weight for machinable Periodical Flat piece rates is 1.25 lbs (20 "
                                 "ounces). Do you wish to Close Issue with non-machinable piece rates?";
        run_.LogError(text);
        if (Ask(text, int(vxui::MsgDlgType::mtWarning), vxui::mbYesNo) != vxui::mrYes) {
            Cancel();
            return false;
        }
    }
    return true;
}

// Applies when marketing mail closes with the shopper and its bundle route table in use. The list
// configuration service looks at the routes first and may cancel; then each bundled route's count
// is compared with the minimum worked out from the postal tables.
bool TCloseIssueDriver::CheckSaturation()
{
    const bool marketingCloses = run_.Cache().newspaperType == 1 ? !ShopperCloseDate.empty()
                                                          : !NewspaperCloseDate.empty() || !ShopperCloseDate.empty();
    if (!marketingCloses || !run_.Cache().shopperEnabled || !run_.Cache().useBundleRouteTable) return true;
    std::vector<std::string> lines;
    try {
        if (IListConfigService* listConfig = NeighbourServices().listConfig) {
            const bool cancel = listConfig->CheckBundleRoutes(
                "You have the option to cancel closing issue to correct your Shopper Bundle Routes.",
                [this](const std::string& text) { run_.LogWarning(text); }, run_.Owner);
            if (cancel) {
                Cancel();
                return false;
            }
        }
        TVxPostalSort tables;
        TVxFBQuery q(run_.List->dbcList, run_.List->ibtList);
        q.SetSQL("select ZIP_5DIGIT, CARRT, SATURATION_COUNT from TBL_SAT_SAMP_BUNDLE where BUNDLE_FLAG = 'T'");
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            const std::string zip = q.Fields(0).AsString();
            const std::string route = q.Fields(1).AsString();
            // The tables are looked up by a nine-character key, five of ZIP Code and four of
            // route, as in "62704C001". Rows that cannot form such a key are passed over.
            if (zip.size() != 5 || route.size() != 4) continue;
            const std::string key = zip + route;
            const int minimum = SaturationMinimum(tables.GetDelStatLine(key.c_str(), false),
                                                  tables.GetDelStatLine(key.c_str(), true), run_.Cache().residentialOnlySaturation);
            const int count = q.Fields(2).IsNull() ? 0 : q.Fields(2).AsInteger();
            // A count that is zero or null is not reported. The number in brackets is the minimum
            // required, not the count found: a route with 310 where 400 are needed reads "62704
            // C001 (400)".
            if (count != 0 && count < minimum) lines.push_back(zip + " " + route + " (" + std::to_string(minimum) + ")");
        }
        q.Close();
    } catch (const EVxException&) {
        // Must stand before the std::exception handler. The program's own exceptions fail the
        // close, while others are taken as unreadable postal tables and let it go on, dropping the
        // routes gathered so far.
        throw;
    } catch (const std::exception& e) {
        run_.LogWarning(std::string("The postal tables could not be read: ") + e.what());
        return true;
    }
    if (lines.empty()) return true;
    // With no one to ask, the unsaturated routes are logged as a warning and do not hold up the
    // close.
    if (run_.SkipPrompts || !AskSaturation) {
        std::string text = "The following shopper routes aren't saturated:\r\n\n";
        for (const std::string& line : lines) text += line + "\r\n";
        run_.LogWarning(text);
        return true;
    }
    if (!AskSaturation(lines, GetConfigBool("List.Shopper.BundleRoutes.NonLabeled.AllowSaturationOverride"))) {
        Cancel();
        return false;
    }
    return true;
}

// Asks the eDoc service to validate the list's configuration for the mail classes that close with
// eDoc on. Where the service is absent, the check is skipped with a warning.
bool TCloseIssueDriver::CheckEDoc()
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
    // The mode tells the service what to validate: 0 for both classes, 1 for periodicals, 2 for
    // marketing mail.
    const int mode = periodical && marketing ? 0 : periodical ? 1 : 2;
    // The validation stands first in the condition so that it also runs without prompts, though
    // its result then does not stop the close.
    if (eDoc->ValidateListConfiguration(mode, !run_.SkipPrompts) || run_.SkipPrompts) return true;
    const std::string text = "Close Issue will be cancelled due to eDoc configuration errors.\r\n\nEither correct the "
                             "repported errors or disable eDoc before running Close Issue again.";
    run_.LogError(text);
    vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK, run_.Owner);
    Cancel();
    return false;
}

// Logs who closes what, then settles zipSequenceOnly for the run. Cancel returns false without
// touching the run state, which is why CloseIssue can offer another try. Without prompts the run
// goes on as if OK had been pressed.
bool TCloseIssueDriver::AskHeavyFlats()
{
    const TVxLogSink& Logger = run_.Logger;
    if (Logger)
        Logger(TVxLogLevel::Info, "User " + UserName() + " chose to Close Issue " + (ServiceList ? "with" : "without") +
                                      " List Servicing for list " + listPath_ + " on machine " + MachineID());
    if (Logger && !NewspaperCloseDate.empty()) Logger(TVxLogLevel::Info, "Newspaper Close Issue Date is " + NewspaperCloseDate);
    if (Logger && !ShopperCloseDate.empty()) Logger(TVxLogLevel::Info, "Shopper Close Issue Date is " + ShopperCloseDate);
    // Reset on each attempt, or an OK given in an earlier one would still hold after the user has
    // changed the weight.
    run_.Cache().zipSequenceOnly = false;
    const bool flats = run_.Cache().marketingSortType == 1;
    const bool marketing = (!NewspaperCloseDate.empty() && run_.Cache().newspaperType == 2 && flats) ||
                           (!ShopperCloseDate.empty() && flats);
    if (!marketing || MarketingWeightText <= "1.0000") return true;
    const std::string text = "Marketing Mail Flats does not allow for weights over 1 lb.\r\n\nWhen you press OK the sort "
                             "will run and give you a Stats Report and Mail Labels in zip code sequence only.\r\n\nWhen "
                             "you press CANCEL the close issue will exit and you can set it up again.";
    run_.LogWarning(text);
    if (!run_.SkipPrompts && Ask(text, int(vxui::MsgDlgType::mtWarning), vxui::mbOKCancel) != vxui::mrOk) return false;
    run_.Cache().zipSequenceOnly = true;
    return true;
}

// Turns the backup's result into a run state: 1 is success, 2 is a cancel by the user, and other
// values are failures that set state 2 directly. BackUpAndClose then stops before it has marked
// the list or changed its settings.
bool TCloseIssueDriver::BackUpFirst()
{
    TPdmList* List = run_.List;
    const int result = List->BackupList(lbkCloseIssue, "", true);
    if (result == 1) return true;
    LogAndSend("Backup of list " + listPath_ + " prior to Close Issue. Reason was: " + TPdmBackup::StatusText(result) + ".");
    if (result == 2)
        CancelByUser();
    else
        run_.SetRunState(2);
    return false;
}

// Has two orders. A serviced close makes the backup, services it, checks the list again and then
// runs the steps; an unserviced one starts the backup and runs the steps while it is being made.
// True means that the run ended in state 1.
bool TCloseIssueDriver::BackUpAndClose()
{
    LogAndSend("Backing up list " + listPath_ + " prior to Close Issue");
    // The backup is the way back from a close that committed before a task
    // plug-in, so it is made in the support run modes too. A serviced close
    // services the backup before its steps, so it is made first; else it
    // is made beside the steps, which commit nothing before it is whole.
    TPdmList* List = run_.List;
    if (ServiceList) {
        if (!BackUpFirst()) return false;
        // The tests go from left to right, so the warning about other users comes up only when
        // there is a backup file to service. If one of them fails, the servicing is passed over
        // and the close continues.
        if (!List->GetLastBackupFile().empty() && List->WarnOtherUsersConnected("service list") &&
            NeighbourServices().online) {
            ServiceBeforeClose();
            // ServiceBeforeClose returns nothing, so a servicing that ends the close is seen by
            // its run state.
            if (run_.RunState() == 2) return false;
            // The list is checked a second time because the servicing came after CloseIssue's own
            // check; this time checkService is set as well.
            if (!ReadyToClose(true, true)) {
                Cancel();
                return false;
            }
        }
    }
    // The mark of the interrupted run is set before the backup begins, so
    // every close-issue backup holds it alike (the list's opening clears it).
    SetConfigString("List.Batch Name", "Close Issue");
    if (!ServiceList) backup_ = std::make_unique<closeissue::TCloseBackup>(List->GetListPath(), List->NewBackupFile(lbkCloseIssue, ""));
    try {
        // Passing true also copies the settings to the roll-back keys, from which the next opening
        // of the list restores them if the run leaves them behind. So it must come before the
        // steps that change these settings.
        LoadCloseSettings(true);
        LogAndSend("Closing issue for " + listPath_ + ".");
        CloseIssueRun();
    } catch (...) {
        backup_.reset();  // the backup is made all the same: it waits for it
        throw;
    }
    // Does nothing after a serviced close, which never creates this object.
    backup_.reset();
    LogAndSend("Close Issue for " + listPath_ + " completed.");
    // A state of 2 set during the steps is kept, so a cancelled or failed run is not turned into a
    // committed one.
    if (run_.RunState() != 2) run_.SetRunState(1);
    return run_.RunState() == 1;
}
