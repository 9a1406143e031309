// The close's settings snapshot, the run's datasets and the two row
// builders of the address close on the address data module's current row
// (see TCloseIssueDriver.h).
#include "closeissue/run/TCloseIssueDriver.h"

#include "closeissue/run/CloseNoticeRows.h"
#include "closeissue/sortinput/TRunKeyWriter.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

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

void TCloseIssueDriver::ClearRollbackKeys()
{
    for (const auto& pair : kRollbackKeys) run_.RunKeys().WriteString(pair[1], "");
}

void TCloseIssueDriver::LoadCloseSettings(bool copyToRollback)
{
    TPdmList* List = run_.List;
    if (copyToRollback && List && List->IsListOpen()) {
        if (!List->ibtList.InTransaction()) List->ibtList.StartTransaction();
        for (const auto& pair : kRollbackKeys) run_.RunKeys().WriteString(pair[1], GetConfigString(pair[0]));
    }
    if (!run_.Cache().loaded) {
        LoadIssueDates();
        CurrentIssueDate = PreviousCloseDate = run_.Cache().lastCloseDate;
        run_.Cache().lastProcessNewSubsDate = CachedDateKey("List.Renewal.LastProcessNewSubsDate");
        run_.Cache().lastProcessRenewalsDate = CachedDateKey("List.Renewal.LastProcessRenewalsDate");
        run_.Cache().periodicalIssueDate = CachedDateKey("List.PostalSort.Periodical.IssueDate");
        run_.Cache().periodicalMailDate = CachedDateKey("List.PostalSort.Periodical.MailDate");
        run_.Cache().marketingMailingDate = CachedDateKey("List.PostalSort.Standard.MailingDate");
        run_.Cache().edition.value = run_.Cache().edition.loaded = GetConfigString("List.Publication.Edition");

        const std::string pp = "List.PostalSort.Periodical.";
        const std::string pm = "List.PostalSort.Standard.";
        run_.Cache().poeZip = GetConfigString("List.PostalSort.POE.ZIP");
        run_.Cache().pendingEnabled = GetConfigBool(pp + "Pending.Enabled");
        run_.Cache().pendingPermitNumber = GetConfigString(pp + "Pending.PermitNumber");
        run_.Cache().pendingZipPlus4 = GetConfigString(pp + "Pending.PermitZipPlus4");
        run_.Cache().periodicalMachinableFlats = GetConfigBool(pp + "Flats.Machinable");
        run_.Cache().periodicalEDoc = GetConfigBool("List.MailXML.Periodical.Production");
        run_.Cache().marketingEDoc = GetConfigBool("List.MailXML.Standard.Production");
        run_.Cache().useBundleRouteTable = GetConfigBool(pm + "UseBundleRouteTable");
        run_.Cache().residentialOnlySaturation = GetConfigBool("List.Shopper.BundleRoutes.NonLabeled.IncludeResidentialOnly");
        run_.Cache().periodicalAutomation = GetConfigBool(pp + "UseAutomation") && periodicalAutomationAllowed_;
        run_.Cache().marketingAutomation = GetConfigBool(pm + "UseAutomation") && marketingAutomationAllowed_;
        run_.Cache().marketingSortType = GetConfigInt(pm + "SortType");
        run_.Cache().moveUpdateMethod = run_.Cache().moveUpdateMethodLoaded = GetConfigInt(pm + "MoveUpdateMethod");
        run_.Cache().periodicalMailerID = Trim(GetConfigString(pp + "IntelligentMail.MailerID"));
        run_.Cache().marketingMailerID = Trim(GetConfigString(pm + "IntelligentMail.MailerID"));
        run_.Cache().newspaperMailingOffset = GetConfigInt("List.Newspaper.Schedule.MailingOffset");
        run_.Cache().shopperMailingOffset = GetConfigInt("List.Shopper.Schedule.MailingOffset");
        run_.Cache().shopperType = GetConfigInt("List.Shopper.Type");
        run_.Cache().notifyFrequency = GetConfigInt("List.Renewal.NotifyFrequency");
        run_.Cache().useAutomaticExpiration = GetConfigBool("List.Renewal.UseAutomaticExpiration");
        run_.Cache().expirePaidDate = DateKey("List.Expire.Manual.Paid.Date");
        run_.Cache().currentSubOldDate = DateKey("List.Renewal.CurrentSubOldDate");
        run_.Cache().expireNewDate = DateKey("List.Expire.Manual.New.Date");
        run_.Cache().newSubOldDate = DateKey("List.Renewal.NewSubOldDate");
        run_.Cache().expireSampleDate = DateKey("List.Expire.Manual.Sample.Date");
        run_.Cache().expireCompDate = DateKey("List.Expire.Manual.Comp.Date");
        run_.Cache().expireRequesterDate = DateKey("List.Expire.Manual.Requester.Date");
        run_.Cache().earnedIncomeEnabled = GetConfigBool("List.Accounting.EarnedIncome.Enabled");
        run_.Cache().earnedIncomeAutoCalculation = GetConfigBool("List.Accounting.EarnedIncome.AutoCalculation");
        run_.Cache().corrections2017 = GetConfigBool("List.Accounting.EarnedIncome.Corrections.May2017");
        run_.Cache().lastCalculatedDate = GetConfigString("List.Accounting.EarnedIncome.LastCalculatedDate");
        run_.Cache().lastIncomeDate = GetConfigString("List.Accounting.EarnedIncome.LastIncomeDate");
        run_.Cache().mailXmlPeriodicalLastClose = GetConfigString("List.MailXML.Periodical.LastCloseIssueDate");
        run_.Cache().mailXmlStandardLastClose = GetConfigString("List.MailXML.Standard.LastCloseIssueDate");

        // Within a run the conversion is part of its transaction; otherwise stored at once.
        TRunKeyWriter* keys = copyToRollback && List && List->IsListOpen() ? &run_.RunKeys() : nullptr;
        ConvertPalletFlags(keys, pp, true);
        ConvertPalletFlags(keys, pm, false);
        auto flag = [&](const std::string& key) {
            if (keys) {
                const std::string text = keys->ReadString(key);
                if (!text.empty()) return text == "True";
            }
            return GetConfigBool(key);
        };
        run_.Cache().periodicalPalletsEnabled = flag(pp + "Pallet.Enabled");
        run_.Cache().periodicalBundlesOnPallets = flag(pp + "Pallet.PutBundlesonPallets") && run_.Cache().periodicalPalletsEnabled;
        run_.Cache().periodicalSacksOnPallets = flag(pp + "Pallet.PutSackorTraysonPallets") && run_.Cache().periodicalPalletsEnabled &&
                                          !run_.Cache().periodicalBundlesOnPallets;
        run_.Cache().marketingBundlesOnPallets = flag(pm + "Pallet.PutBundlesonPallets");
        run_.Cache().marketingSacksOnPallets = flag(pm + "Pallet.PutSackorTraysonPallets");
        run_.Cache().loaded = true;
    }
    if (List && List->IsListOpen())
        for (const char* name : kRunDataSets)
            if (!List->DataSet(name).Active()) List->DataSet(name).Open();
}

void TCloseIssueDriver::LoadIssueDates()
{
    run_.Cache().lastCloseDate = DateKey("List.LastCloseIssueDate");
    run_.Cache().issueBaseDate = run_.Cache().lastCloseDate;
    const std::string newspaper = GetConfigString("List.LastNPCloseIssueDate");
    if (!newspaper.empty()) {
        try {
            run_.Cache().lastNewspaperCloseDate = newspaper.find('/') != std::string::npos ? StrToDateTimeUS(newspaper)
                                                                                   : StrToDateLenient(newspaper);
        } catch (const std::exception&) {
            run_.Cache().lastNewspaperCloseDate = 0;
        }
    } else if (closedNewspaper_) {
        run_.Cache().lastNewspaperCloseDate = run_.Cache().lastCloseDate;
    }
    const std::string shopper = GetConfigString("List.LastShopperCloseIssueDate");
    if (!shopper.empty())
        run_.Cache().lastShopperCloseDate = StrToDateLenient(shopper);
    else if (closedShopper_)
        run_.Cache().lastShopperCloseDate = run_.Cache().lastCloseDate;
    run_.Cache().newspaperType = GetConfigInt("List.Newspaper.Type");
    run_.Cache().frequency = Trim(GetConfigString("List.Newspaper.Schedule.Frequency"));
    for (std::size_t i = 0; i < 7; ++i) {
        run_.Cache().shopperDays[i] = GetConfigBool(std::string("List.Shopper.Schedule.Days.") + kDayNames[i]);
        run_.Cache().newspaperDays[i] = GetConfigBool(std::string("List.Newspaper.Schedule.Days.") + kDayNames[i]);
    }
    run_.Cache().shopperEnabled = GetConfigBool("List.Shopper.Enabled");
}

void TCloseIssueDriver::CloseRunDatasets()
{
    TPdmList* List = run_.List;
    if (!List || !List->IsListOpen()) return;
    for (const char* name : kRunDataSets)
        if (List->DataSet(name).Active()) List->DataSet(name).Close();
}

void TCloseIssueDriver::PostStopRestartPayment()
{
    TPdmList* List = run_.List;
    TVxFBDataSet& address = List->DataSet("ridsAddress");
    const auto renewal = TCloseNoticeRows(run_).PostStopRestartPayment(FieldsOf(address));
    if (renewal) SetDataSetField(address, "RENEWAL_DATE", TVxFBValue::FromDate(*renewal));
}

void TCloseIssueDriver::AddStartStopMemo(const std::string& memoText, int recordPart, int route, bool useAltAddress,
                                         bool useIssueDate)
{
    TPdmList* List = run_.List;
    TCloseNoticeRows(run_).AddStartStopMemo(FieldsOf(List->DataSet("ridsAddress")), memoText, recordPart, route,
                                            useAltAddress, useIssueDate);
}
