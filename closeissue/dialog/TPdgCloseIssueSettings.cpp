// The close's settings snapshot, the run's datasets, the draw-adjustment
// edits and the two row builders of the address close on the address data
// module's current row (see TPdgCloseIssue.h).
#include "closeissue/dialog/TPdgCloseIssue.h"

#include "closeissue/run/CloseNoticeRows.h"
#include "closeissue/sortinput/TRunKeyWriter.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <QLineEdit>

#include <cstdlib>

using namespace closeissue;

namespace {

// The run's datasets of the list, in the order they are opened.
constexpr const char* kRunDataSets[] = {
    "ridsAddress",       "ridsPayments",        "ridsMemos",         "ridsIncomeTran",   "ridsIncomeTranII",
    "ridsRates",         "ridsRacks",           "ridsRackStats",     "ridsAgents",       "ridsAgentStats",
    "ridsDelRts",        "ridsDelRtStats",      "ridsContractor",    "ridsContractorStats", "ridsPostalSortFiles",
    "ridsPSTLExcptData", "ridsSatSmplBndl",     "ridsSmartSampling", "ridsMssg",         "ridsLciTbl",
    "ridsSHOPPERCvrg",   "ridsForm3526Stats",   "ridsAuditStats",
};

// Keys copied into their rollback keys when a close starts.
constexpr const char* kRollbackKeys[][2] = {
    {"List.PostalSort.Periodical.MailDate", "List.PostalSort.Periodical.Rollback.MailDate"},
    {"List.PostalSort.Periodical.IssueDate", "List.PostalSort.Periodical.Rollback.IssueDate"},
    {"List.PostalSort.Standard.MailingDate", "List.PostalSort.Standard.Rollback.MailingDate"},
    {"List.Publication.Edition", "List.Publication.Rollback.Edition"},
    {"List.LastCloseIssueDate", "List.Rollback.LastCloseIssueDate"},
    {"List.Renewal.LastProcessRenewalsDate", "List.Renewal.Rollback.LastProcessRenewalsDate"},
    {"List.Contractor.Billing.LastBillDate", "List.Contractor.Billing.Rollback.LastBillDate"},
    {"List.Renewal.LastProcessNewSubsDate", "List.Renewal.Rollback.LastProcessNewSubsDate"},
};

constexpr const char* kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

TDateTime DateKey(const std::string& key)
{
    return StrToDateLenient(GetConfigString(key));
}

TCachedDate CachedDateKey(const std::string& key)
{
    const TDateTime date = DateKey(key);
    return {date, date};
}

// The one-time conversion of the older pallet flags of one class.
void ConvertPalletFlags(TRunKeyWriter* keys, const std::string& prefix, bool periodical)
{
    if (GetConfigBool(prefix + "Pallet.FlagsConverted")) return;
    auto write = [&](const std::string& key, bool value) {
        if (keys)
            keys->WriteBool(prefix + key, value);
        else
            SetConfigBool(prefix + key, value);
    };
    if (GetConfigBool(prefix + "Pallet.Enabled")) {
        write("Pallet.PutSackorTraysonPallets", false);
        write("Pallet.PutBundlesonPallets", true);
        if (periodical) write("Pallet.EnableSpecialPallets", true);
    } else if (GetConfigBool(prefix + "Pallet.PutSackorTraysonPallets")) {
        write("Pallet.Enabled", true);
        write("Pallet.PutSackorTraysonPallets", true);
        write("Pallet.PutBundlesonPallets", false);
        if (periodical) write("Pallet.EnableSpecialPallets", false);
    } else {
        write("Pallet.PutSackorTraysonPallets", false);
        write("Pallet.PutBundlesonPallets", false);
        if (periodical) write("Pallet.EnableSpecialPallets", true);
    }
    write("Pallet.FlagsConverted", true);
}

}  // namespace

TRunKeyWriter& TPdgCloseIssue::RunKeys()
{
    if (!runKeys_) runKeys_ = std::make_unique<TRunKeyWriter>(List->dbcList, List->ibtList);
    return *runKeys_;
}

void TPdgCloseIssue::LoadCloseSettings(bool copyToRollback)
{
    if (copyToRollback && List && List->IsListOpen()) {
        if (!List->ibtList.InTransaction()) List->ibtList.StartTransaction();
        for (const auto& pair : kRollbackKeys) RunKeys().WriteString(pair[1], GetConfigString(pair[0]));
    }
    if (!cache_.loaded) {
        LoadIssueDates();
        CurrentIssueDate = PreviousCloseDate = cache_.lastCloseDate;
        cache_.lastProcessNewSubsDate = CachedDateKey("List.Renewal.LastProcessNewSubsDate");
        cache_.lastProcessRenewalsDate = CachedDateKey("List.Renewal.LastProcessRenewalsDate");
        cache_.periodicalIssueDate = CachedDateKey("List.PostalSort.Periodical.IssueDate");
        cache_.periodicalMailDate = CachedDateKey("List.PostalSort.Periodical.MailDate");
        cache_.marketingMailingDate = CachedDateKey("List.PostalSort.Standard.MailingDate");
        cache_.edition.value = cache_.edition.loaded = GetConfigString("List.Publication.Edition");

        const std::string pp = "List.PostalSort.Periodical.";
        const std::string pm = "List.PostalSort.Standard.";
        cache_.poeZip = GetConfigString("List.PostalSort.POE.ZIP");
        cache_.pendingEnabled = GetConfigBool(pp + "Pending.Enabled");
        cache_.pendingPermitNumber = GetConfigString(pp + "Pending.PermitNumber");
        cache_.pendingZipPlus4 = GetConfigString(pp + "Pending.PermitZipPlus4");
        cache_.periodicalMachinableFlats = GetConfigBool(pp + "Flats.Machinable");
        cache_.periodicalEDoc = GetConfigBool("List.MailXML.Periodical.Production");
        cache_.marketingEDoc = GetConfigBool("List.MailXML.Standard.Production");
        cache_.useBundleRouteTable = GetConfigBool(pm + "UseBundleRouteTable");
        cache_.residentialOnlySaturation = GetConfigBool("List.Shopper.BundleRoutes.NonLabeled.IncludeResidentialOnly");
        cache_.periodicalAutomation = GetConfigBool(pp + "UseAutomation") && periodicalAutomationAllowed_;
        cache_.marketingAutomation = GetConfigBool(pm + "UseAutomation") && marketingAutomationAllowed_;
        cache_.marketingSortType = GetConfigInt(pm + "SortType");
        cache_.moveUpdateMethod = cache_.moveUpdateMethodLoaded = GetConfigInt(pm + "MoveUpdateMethod");
        cache_.periodicalMailerID = Trim(GetConfigString(pp + "IntelligentMail.MailerID"));
        cache_.marketingMailerID = Trim(GetConfigString(pm + "IntelligentMail.MailerID"));
        cache_.newspaperMailingOffset = GetConfigInt("List.Newspaper.Schedule.MailingOffset");
        cache_.shopperMailingOffset = GetConfigInt("List.Shopper.Schedule.MailingOffset");
        cache_.shopperType = GetConfigInt("List.Shopper.Type");
        cache_.notifyFrequency = GetConfigInt("List.Renewal.NotifyFrequency");
        cache_.useAutomaticExpiration = GetConfigBool("List.Renewal.UseAutomaticExpiration");
        cache_.expirePaidDate = DateKey("List.Expire.Manual.Paid.Date");
        cache_.currentSubOldDate = DateKey("List.Renewal.CurrentSubOldDate");
        cache_.expireNewDate = DateKey("List.Expire.Manual.New.Date");
        cache_.newSubOldDate = DateKey("List.Renewal.NewSubOldDate");
        cache_.expireSampleDate = DateKey("List.Expire.Manual.Sample.Date");
        cache_.expireCompDate = DateKey("List.Expire.Manual.Comp.Date");
        cache_.expireRequesterDate = DateKey("List.Expire.Manual.Requester.Date");
        cache_.earnedIncomeEnabled = GetConfigBool("List.Accounting.EarnedIncome.Enabled");
        cache_.earnedIncomeAutoCalculation = GetConfigBool("List.Accounting.EarnedIncome.AutoCalculation");
        cache_.corrections2017 = GetConfigBool("List.Accounting.EarnedIncome.Corrections.May2017");
        cache_.lastCalculatedDate = GetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate");
        cache_.lastIncomeDate = GetConfigString("List.Accounting.EarnedIncome.LastIncomeDate");
        cache_.mailXmlPeriodicalLastClose = GetConfigString("List.MailXML.Periodical.LastCloseIssueDate");
        cache_.mailXmlStandardLastClose = GetConfigString("List.MailXML.Standard.LastCloseIssueDate");

        // Within a run the conversion is part of its transaction; otherwise stored at once.
        TRunKeyWriter* keys = copyToRollback && List && List->IsListOpen() ? &RunKeys() : nullptr;
        ConvertPalletFlags(keys, pp, true);
        ConvertPalletFlags(keys, pm, false);
        auto flag = [&](const std::string& key) {
            if (keys) {
                const std::string text = keys->ReadString(key);
                if (!text.empty()) return text == "True";
            }
            return GetConfigBool(key);
        };
        cache_.periodicalPalletsEnabled = flag(pp + "Pallet.Enabled");
        cache_.periodicalBundlesOnPallets = flag(pp + "Pallet.PutBundlesonPallets") && cache_.periodicalPalletsEnabled;
        cache_.periodicalSacksOnPallets = flag(pp + "Pallet.PutSackorTraysonPallets") && cache_.periodicalPalletsEnabled &&
                                          !cache_.periodicalBundlesOnPallets;
        cache_.marketingBundlesOnPallets = flag(pm + "Pallet.PutBundlesonPallets");
        cache_.marketingSacksOnPallets = flag(pm + "Pallet.PutSackorTraysonPallets");
        cache_.loaded = true;
    }
    if (List && List->IsListOpen())
        for (const char* name : kRunDataSets)
            if (!List->DataSet(name).Active()) List->DataSet(name).Open();
}

void TPdgCloseIssue::LoadIssueDates()
{
    cache_.lastCloseDate = DateKey("List.LastCloseIssueDate");
    cache_.issueBaseDate = cache_.lastCloseDate;
    const std::string newspaper = GetConfigString("List.LastNPCloseIssueDate");
    if (!newspaper.empty()) {
        try {
            cache_.lastNewspaperCloseDate = newspaper.find('/') != std::string::npos ? StrToDateTimeUS(newspaper)
                                                                                   : StrToDateLenient(newspaper);
        } catch (const std::exception&) {
            cache_.lastNewspaperCloseDate = 0;
        }
    } else if (closedNewspaper_) {
        cache_.lastNewspaperCloseDate = cache_.lastCloseDate;
    }
    const std::string shopper = GetConfigString("List.LastShopperCloseIssueDate");
    if (!shopper.empty())
        cache_.lastShopperCloseDate = StrToDateLenient(shopper);
    else if (closedShopper_)
        cache_.lastShopperCloseDate = cache_.lastCloseDate;
    cache_.newspaperType = GetConfigInt("List.Newspaper.Type");
    cache_.frequency = Trim(GetConfigString("List.Newspaper.Schedule.Frequency"));
    for (std::size_t i = 0; i < 7; ++i) {
        cache_.shopperDays[i] = GetConfigBool(std::string("List.Shopper.Schedule.Days.") + kDayNames[i]);
        cache_.newspaperDays[i] = GetConfigBool(std::string("List.Newspaper.Schedule.Days.") + kDayNames[i]);
    }
    cache_.shopperEnabled = GetConfigBool("List.Shopper.Enabled");
}

void TPdgCloseIssue::CloseRunDatasets()
{
    if (!List || !List->IsListOpen()) return;
    for (const char* name : kRunDataSets)
        if (List->DataSet(name).Active()) List->DataSet(name).Close();
}

namespace {

// The draw-adjustment edits keep to 0-100; text that is no number counts as -1.
void ClampPercentEdit(QLineEdit* edit)
{
    const std::string text = Trim(vxui::FromQt(edit->text()));
    char* end = nullptr;
    long value = text.empty() ? -1 : std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && *end != '\0') value = -1;
    if (value < 0)
        edit->setText("0");
    else if (value > 100)
        edit->setText("100");
}

}  // namespace

void TPdgCloseIssue::PVxDBTextEdit1Exit()
{
    ClampPercentEdit(PVxDBTextEdit1);
}

void TPdgCloseIssue::PVxDBTextEdit2Exit()
{
    ClampPercentEdit(PVxDBTextEdit2);
}

void TPdgCloseIssue::PostStopRestartPayment()
{
    TVxFBDataSet& address = List->DataSet("ridsAddress");
    const auto renewal = TCloseNoticeRows(*this).PostStopRestartPayment(FieldsOf(address));
    if (renewal) SetDataSetField(address, "RENEWAL_DATE", TVxFBValue::FromDate(*renewal));
}

void TPdgCloseIssue::AddStartStopMemo(const std::string& memoText, int recordPart, int route, bool useAltAddress,
                                      bool useIssueDate)
{
    TCloseNoticeRows(*this).AddStartStopMemo(FieldsOf(List->DataSet("ridsAddress")), memoText, recordPart, route,
                                             useAltAddress, useIssueDate);
}
