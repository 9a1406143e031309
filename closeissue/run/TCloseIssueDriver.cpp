// The close's driver: its preparation (the next issue, its dates, weights
// and expirations), the headless road, the readiness checks and the two
// ends of the run's list transaction (see TCloseIssueDriver.h).
#include "closeissue/run/TCloseIssueDriver.h"
#include "closeissue/run/TCloseBackup.h"

#include "closeissue/sortinput/TRunKeyWriter.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "presort/core/VxRuntime.h"
#include "presort/serials/VxIntelligentMailSerials.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxCommitPoint.h"
#include "session/seams/VxStatusProgress.h"
#include "session/seams/VxWindowSeams.h"

#include <sstream>

using namespace closeissue;

TCloseIssueDriver::TCloseIssueDriver()
{
    run_.ReloadSettings = [this] { LoadCloseSettings(false); };
}

TCloseIssueDriver::~TCloseIssueDriver() = default;

std::string TCloseIssueDriver::UserName() const
{
    return dmUser ? dmUser->GetUserName() : TPdmUser().GetUserName();
}

std::string TCloseIssueDriver::MachineID() const
{
    // Only for log lines: a machine hive that cannot be written must not stop a close.
    try {
        return dmProgram ? dmProgram->GetMachineID() : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

// A box only with a user in front of the run; headless the text is logged.
void TCloseIssueDriver::ShowBox(const std::string& text, int type, unsigned buttons)
{
    if (run_.SkipPrompts)
        run_.LogError(text);
    else
        vxui::MessageDlg(text, static_cast<vxui::MsgDlgType>(type), buttons, run_.Owner);
}

int TCloseIssueDriver::Ask(const std::string& text, int type, unsigned buttons)
{
    return vxui::MessageDlg(text, static_cast<vxui::MsgDlgType>(type), buttons, run_.Owner);
}

// The first serial of each kind and class, in the order of run_.NextSerialNumbers:
// Periodicals pallet placard, tray tag, mail piece; Marketing Mail mail
// piece, pallet placard, tray tag. A class that is not mailed keeps -1 when
// its Mailer ID gives no serial; the Mailer ID check stops a class that is.
void TCloseIssueDriver::LoadFirstSerials()
{
    struct Slot {
        TVxSerialKind kind;
        TVxPostalSortKind family;
    };
    static constexpr Slot kSlots[6] = {{vxPalletPlacard, vxPeriodicalPostalSort}, {vxTrayTag, vxPeriodicalPostalSort},
                                       {vxMailPiece, vxPeriodicalPostalSort},     {vxMailPiece, vxStandardPostalSort},
                                       {vxPalletPlacard, vxStandardPostalSort},   {vxTrayTag, vxStandardPostalSort}};
    TvxLogger* logger = MainWindowLogger();
    for (int index = 0; index < 6; ++index) {
        const Slot& slot = kSlots[index];
        const std::string result = GetFirstSerial({dmList->dbcList, dmList->ibtList}, slot.kind, slot.family, run_.CloseDate(), logger);
        const bool bad = result == "_BAD_";
        const bool used = slot.family == vxPeriodicalPostalSort ? !bad || run_.Cache().newspaperType == 1
                                                                : !bad || run_.Cache().newspaperType == 2 || run_.Cache().shopperType != 0;
        run_.NextSerialNumbers[index] = closeissue::FirstSerialNumber(result, used);
        if (bad && used) run_.LogWarning("No first " + SerialKindText(slot.kind) + " serial for " + SerialFamilyText(slot.family) + ": check its Mailer ID");
    }
}

// ---- the road ---------------------------------------------------------------

bool TCloseIssueDriver::NewspaperOffered() const
{
    return run_.Cache().frequency == "O" && run_.Cache().newspaperType > 0;
}

bool TCloseIssueDriver::ShopperOffered() const
{
    return run_.Cache().frequency == "O" && run_.Cache().shopperEnabled;
}

bool TCloseIssueDriver::ClosesEarly() const
{
    if (run_.Cache().newspaperType <= 0 || run_.Cache().frequency == "O") return false;
    const TDateTime lastDay = LastPublicationDay(previousIssueDates_[0], run_.Cache().newspaperDays);
    return !TPVxUserData().IsSupportMode() && (run_.Cache().frequency == "W" || run_.Cache().frequency == "M") &&
           !NewspaperCloseDate.empty() && WorkingToday() < lastDay;
}

void TCloseIssueDriver::Prepare()
{
    if (!run_.List) run_.List = dmList;
    run_.Cache().loaded = false;
    periodicalAutomationAllowed_ = marketingAutomationAllowed_ = true;
    serviceFailed_ = false;
    serviceSucceeded_ = false;
    issueClosed_ = false;
    run_.SetRunState(0);
    workFolder_ = GetProgramTempDir();
    if (workFolder_.empty() || workFolder_.back() != '/') workFolder_ += '/';
    NewspaperCloseDate.clear();
    ShopperCloseDate.clear();
    listPath_ = run_.List ? run_.List->GetListPath() : std::string();
    run_.SetLastClosingMessage({});
    run_.SetFailureReason({});
    committedBefore_.clear();

    LoadCloseSettings(false);
    SetUpIssue();

    // Frequency "O": a newspaper alone is closed unless the user chooses.
    CloseNewspaper = CloseShopper = ShopperChecked = false;
    if (run_.Cache().frequency == "O") {
        const std::string picked = UsDate(PickedCloseDate);
        if (NewspaperOffered()) NewspaperCloseDate = picked;
        if (ShopperOffered()) ShopperCloseDate = picked;
        run_.SetCloseDate(PickedCloseDate);
        CloseNewspaper = NewspaperOffered() && !ShopperOffered();
    } else if (run_.Cache().newspaperType > 0) {
        const TDateTime base = run_.Cache().issueBaseDate > 0 ? run_.Cache().issueBaseDate : WorkingToday();
        previousIssueDates_[0] = previousIssueDates_[1] = base;
    }

    CloseRunDatasets();
    userCancelled_ = runCancelled_ = false;
    LoadFirstSerials();

    // The choices no one changed: unchanged draws, the expirations unchecked
    // and the servicing offered.
    run_.DrawDirection = run_.DrawPercent = run_.DrawPieces = 0;
    for (std::size_t i = 0; i < run_.Expirations.size(); ++i) run_.Expirations[i] = {false, ExpirationOffers[i].shown};
    ServiceOffer = ServiceOfferOf(TPVxUserData().IsSupportMode());
    ServiceList = ServiceOffer.checked;
}

bool TCloseIssueDriver::RunCloseIssue()
{
    Prepare();
    if (SpecialFix) {
        run_.LogDebug("Running headless in special fix mode");
        SpecialFix = false;
        try {
            SpecialFixCheck();
            // The check ran to its end: the verb reports success.
            issueClosed_ = true;
            run_.SetRunState(1);
        } catch (const std::exception& e) {
            run_.LogError(e.what());
            run_.SetRunState(2);
        }
    } else {
        try {
            CloseIssue();
        } catch (const std::exception& e) {
            // Headless there is nobody to show it to: the log keeps it and the run counts as failed.
            run_.LogError(e.what());
            run_.SetRunState(2);
        }
        if (run_.RunState() == 2) run_.LogWarning(ClosingMessage());
    }
    Finish();
    return true;
}

void TCloseIssueDriver::Finish()
{
    if (run_.List && run_.List->ibtList.InTransaction()) run_.List->ibtList.Rollback();
    run_.DropRunKeys();
    run_.SkipPrompts = false;
    CurrentIssueDate = PreviousCloseDate = EncodeDate(1, 1, 1);
}

void TCloseIssueDriver::Cancel()
{
    if (run_.Logger)
        run_.Logger(TVxLogLevel::Info,
                    "User " + UserName() + " cancelled Close Issue for list " + listPath_ + " on machine " + MachineID());
    userCancelled_ = true;
    run_.SetRunState(2);
}

void TCloseIssueDriver::CancelByUser()
{
    run_.SetRunState(2);
    userCancelled_ = true;
    runCancelled_ = true;
}

// ---- readiness -------------------------------------------------------------

std::vector<std::string> TCloseIssueDriver::DropShipmentsWithoutZip() const
{
    TVxFBTransaction tr(run_.List->dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(run_.List->dbcList, tr);
    q.SetSQL("select NAME from TBL_MAIL_ENTRY where CREATE_FORM_8125 = 'T' and coalesce(trim(ZIP_8125), '') = '' "
             "order by MAIL_ENTRY_ID");
    std::vector<std::string> names;
    for (q.ExecQuery(); !q.Eof(); q.Next()) names.push_back(q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString());
    q.Close();
    tr.Commit();
    return names;
}

bool TCloseIssueDriver::ReadyToClose(bool show, bool checkService)
{
    TReadinessFacts facts;
    facts.newspaperType = run_.Cache().newspaperType;
    facts.shopperEnabled = run_.Cache().shopperEnabled;
    facts.anyCloseDate = !NewspaperCloseDate.empty() || !ShopperCloseDate.empty();
    facts.poeZip = run_.Cache().poeZip;
    facts.addressCount = run_.Cache().addressCount;
    facts.pendingEnabled = run_.Cache().pendingEnabled;
    facts.pendingPermitNumber = run_.Cache().pendingPermitNumber;
    facts.pendingZipPlus4 = run_.Cache().pendingZipPlus4;
    facts.dropShipmentsWithoutZip = DropShipmentsWithoutZip();
    facts.checkService = checkService;
    facts.serviceSucceeded = serviceSucceeded_ && run_.List && run_.List->IsListOpen();
    const std::vector<std::string> lines = ReadinessLines(facts);
    if (checkService && !facts.serviceSucceeded) serviceFailed_ = true;
    for (const std::string& line : lines)
        if (!line.empty()) run_.LogError(line);
    if (lines.empty()) return true;
    if (show && !run_.SkipPrompts) {
        std::string text = "Unable to close this issue.\r\n\n";
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
        vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbCancel, run_.Owner);
    }
    return false;
}

// ---- the issue -------------------------------------------------------------

namespace {

// The picker of an expiration: the date it shows and its bounds; the
// stored date (or the fallback) it starts from is the result.
TDateTime OfferExpiration(TExpirationOffer& offer, const std::string& frequency, bool& problem, TDateTime nextIssueDate,
                          TDateTime fallback, TDateTime stored)
{
    TDateTime date = stored > 0 ? stored : 0;
    if (date == 0 && fallback > 0) date = fallback;
    const TDateTime minimum = EncodeDate(1900, 1, 1);
    offer.minimum = minimum;
    if (frequency == "O") {
        offer.maximum = WorkingNow();
        offer.shown = WorkingNow() - 30;
        return date;
    }
    offer.maximum = nextIssueDate;
    if (date == 0)
        offer.shown = nextIssueDate - 14;
    else if (date > nextIssueDate) {
        offer.shown = nextIssueDate;
        problem = true;
    } else if (date < minimum)
        offer.shown = minimum;
    else
        offer.shown = date;
    return date;
}

}  // namespace

closeissue::TNextIssue TCloseIssueDriver::NextIssue(TDateTime base) const
{
    const TCloseIssueCache& cache = run_.Cache();
    if (cache.frequency == "O") return {};
    return FindNextIssue(base, cache.newspaperType, cache.newspaperDays, cache.shopperEnabled, cache.shopperDays);
}

void TCloseIssueDriver::SetUpIssue()
{
    TCloseIssueCache& cache = run_.Cache();
    NewspaperCloseDate.clear();
    ShopperCloseDate.clear();

    TDateTime base = WorkingToday();
    if (cache.issueBaseDate > 100) base = cache.issueBaseDate;
    previousIssueDates_[0] = previousIssueDates_[1] = base;
    const bool other = cache.frequency == "O";
    if (other) {
        PickedCloseDate = PickedMailingDate = DateOf(WorkingNow());
    } else {
        const TNextIssue next = NextIssue(base);
        run_.SetNextIssueWeekdayName(next.weekdayName);
        NewspaperCloseDate = next.newspaperDate;
        ShopperCloseDate = next.shopperDate;
    }

    const bool newspaper = !NewspaperCloseDate.empty();
    const bool shopper = cache.shopperEnabled && !ShopperCloseDate.empty();
    MailingDate.clear();
    if (newspaper) {
        run_.SetCloseDate(StrToDateTimeUS(NewspaperCloseDate));
        MailingDate = UsDate(run_.CloseDate() + cache.newspaperMailingOffset);
    } else if (shopper) {
        run_.SetCloseDate(StrToDateTimeUS(ShopperCloseDate));
        MailingDate = UsDate(run_.CloseDate() + cache.shopperMailingOffset);
    }

    // The weight groups the issue offers, and whether it is a newspaper alone.
    const bool marketing = !ShopperCloseDate.empty() || (newspaper && cache.newspaperType == 2);
    run_.PeriodicalGroupEnabled = newspaper && cache.newspaperType == 1;
    run_.MarketingGroupEnabled = marketing;
    IssuePublicationType = PublicationType({NewspaperCloseDate, ShopperCloseDate, {}});
    run_.NewspaperOnly = IssuePublicationType == "Newspaper";
    MarketingTrays = cache.marketingSortType == 2 && !ShopperCloseDate.empty();
    PeriodicalWeightText = "0.2";
    MarketingWeightText = MarketingTrays ? "200" : "0.2";
    cache.addressCount = 0;
    if (run_.List && run_.List->IsListOpen()) {
        TVxFBTransaction tr(run_.List->dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(run_.List->dbcList, tr);
        q.SetSQL("select count(*) as c from TBL_ADDRESS");
        q.ExecQuery();
        cache.addressCount = q.FieldByName("C").AsInteger();
        q.Close();
        tr.Commit();
    }
    // The weights of the last sort of each class the issue offers.
    if (run_.PeriodicalGroupEnabled)
        if (std::string weight = LastPeriodicalWeight(); !weight.empty()) PeriodicalWeightText = weight;
    if (marketing)
        if (std::string weight = LastMarketingWeight(MarketingTrays); !weight.empty()) MarketingWeightText = weight;

    for (TExpirationOffer& offer : ExpirationOffers) offer = {};
    expirationProblem_ = false;
    const bool manualExpiration = (cache.notifyFrequency == 1 || !cache.useAutomaticExpiration) && (newspaper || other);
    TExpirationOffer* offers = ExpirationOffers;
    if (manualExpiration) {
        offers[0].enabled = offers[1].enabled = offers[4].enabled = true;
        ExpirationDates[0] = OfferExpiration(offers[0], cache.frequency, expirationProblem_, run_.CloseDate(),
                                             cache.currentSubOldDate, cache.expirePaidDate);
        ExpirationDates[1] = OfferExpiration(offers[1], cache.frequency, expirationProblem_, run_.CloseDate(),
                                             cache.newSubOldDate, cache.expireNewDate);
        ExpirationDates[4] = OfferExpiration(offers[4], cache.frequency, expirationProblem_, run_.CloseDate(), 0,
                                             cache.expireRequesterDate);
    }
    if (newspaper || other) {
        offers[2].enabled = offers[3].enabled = offers[4].enabled = true;
        ExpirationDates[2] = OfferExpiration(offers[2], cache.frequency, expirationProblem_, run_.CloseDate(), 0,
                                             cache.expireSampleDate);
        ExpirationDates[3] = OfferExpiration(offers[3], cache.frequency, expirationProblem_, run_.CloseDate(), 0,
                                             cache.expireCompDate);
        // The requester box is offered here too: its picker gets the
        // requesters' own date, not the picker's empty default (01/01/2000).
        if (!manualExpiration)
            ExpirationDates[4] = OfferExpiration(offers[4], cache.frequency, expirationProblem_, run_.CloseDate(), 0,
                                                 cache.expireRequesterDate);
    } else {
        ExpirationDates[2] = ExpirationDates[3] = 0;
    }
    if (expirationProblem_) {
        const std::string text = "Vextorial Roriravidev has detected a possible problem with respect to your last close issue date (" +
                                 UsDate(cache.lastCloseDate) + "). You may want to call Vextorial at " +
                                 (dmProgram ? dmProgram->GetVextorialPhone() : TPdmProgram().GetVextorialPhone()) +
                                 " before you close issue.";
        if (run_.Logger) run_.Logger(TVxLogLevel::Warning, text);
        if (!run_.SkipPrompts) vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK, run_.Owner);
    }
}

std::string TCloseIssueDriver::LastPostageLine(const std::string& reportID)
{
    if (!run_.List || !run_.List->IsListOpen() || !ArchiveReportType) return {};
    const std::string type = Trim(ArchiveReportType(reportID));
    if (type.empty()) return {};
    TVxFBTransaction tr(run_.List->dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(run_.List->dbcList, tr);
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
}

namespace {

std::string Characters(const std::string& line, std::size_t from, std::size_t count)
{
    return line.size() >= from ? line.substr(from - 1, count) : std::string();
}

}  // namespace

std::string TCloseIssueDriver::LastPeriodicalWeight()
{
    const std::string line = LastPostageLine("ZX");
    return line.empty() ? std::string() : Characters(line, 35, 6);
}

std::string TCloseIssueDriver::LastMarketingWeight(bool trays)
{
    const std::string line = LastPostageLine("ZY");
    if (line.empty()) return {};
    return trays ? Trim(Characters(line, 48, 5)) : Characters(line, 35, 6);
}

void TCloseIssueDriver::SaveIssueDates()
{
    TRunKeyWriter& keys = run_.RunKeys();
    const char* expirationKeys[] = {"List.Expire.Manual.Paid.Date", "List.Expire.Manual.New.Date",
                                    "List.Expire.Manual.Sample.Date", "List.Expire.Manual.Comp.Date",
                                    "List.Expire.Manual.Requester.Date"};
    for (std::size_t i = 0; i < run_.Expirations.size(); ++i)
        if (run_.Expirations[i].checked) keys.WriteString(expirationKeys[i], DateToISO(DateOf(run_.Expirations[i].through)));
    ClearRollbackKeys();
    TCloseIssueCache& cache = run_.Cache();
    if (cache.issueBaseDate > cache.lastCloseDate) keys.WriteString("List.LastCloseIssueDate", DateToISO(cache.issueBaseDate));
    auto writeChanged = [&keys](const char* key, const TCachedDate& date) {
        if (date.Changed()) keys.WriteString(key, DateToISO(date.value));
    };
    writeChanged("List.Renewal.LastProcessNewSubsDate", cache.lastProcessNewSubsDate);
    writeChanged("List.Renewal.LastProcessRenewalsDate", cache.lastProcessRenewalsDate);
    writeChanged("List.PostalSort.Periodical.IssueDate", cache.periodicalIssueDate);
    writeChanged("List.PostalSort.Periodical.MailDate", cache.periodicalMailDate);
    writeChanged("List.PostalSort.Standard.MailingDate", cache.marketingMailingDate);
    if (cache.edition.Changed()) keys.WriteString("List.Publication.Edition", cache.edition.value);
    if (cache.moveUpdateMethod != cache.moveUpdateMethodLoaded)
        keys.WriteInt("List.PostalSort.Standard.MoveUpdateMethod", cache.moveUpdateMethod);
    keys.WriteString("List.Accounting.EarnedIncome.LastCalculatedDate", cache.lastCalculatedDate);
    keys.WriteString("List.Accounting.EarnedIncome.LastIncomeDate", cache.lastIncomeDate);
    keys.WriteBool("List.Accounting.EarnedIncome.Corrections.May2017", cache.corrections2017);
    auto isoOfUs = [](const std::string& us) { return us.substr(6, 4) + "-" + us.substr(0, 2) + "-" + us.substr(3, 2); };
    if (closedNewspaper_ && NewspaperCloseDate.size() == 10) keys.WriteString("List.LastNPCloseIssueDate", isoOfUs(NewspaperCloseDate));
    if (closedShopper_ && ShopperCloseDate.size() == 10) keys.WriteString("List.LastShopperCloseIssueDate", isoOfUs(ShopperCloseDate));
    auto serials = [&keys, this](const std::string& mailerID, const std::string& prefix, int piece, int tray, int pallet) {
        const bool six = mailerID.size() == 6;
        // A class without a counter (-1) keeps its stored serial numbers; the
        // others are stored whole (a pallet serial passes 32 bits).
        auto write = [&](const char* key, int index, int width) {
            if (run_.NextSerialNumbers[index] >= 0)
                keys.WriteString(prefix + key, vxrt::FormatU(run_.NextSerialNumbers[index], width, width));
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
    ReachCommitPoint(TCommitPoint::CloseOfIssue);
    run_.DropRunKeys();
    run_.List->ReregisterList();
    run_.SetRunState(1);
}

void TCloseIssueDriver::CancelRun()
{
    EndRunHold(false);
    run_.DropRunKeys();
    run_.SetRunState(2);
}
