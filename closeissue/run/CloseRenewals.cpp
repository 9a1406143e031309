// The close's renewal step: the notice windows of this close, the renewal
// report set, the threshold rows and the expirations, a few statements over
// the expiring subscribers (see CloseRenewalRules.h for the rules and
// CloseSubscriberSteps.h for the step).
#include "closeissue/run/CloseRenewalRules.h"
#include "closeissue/run/CloseReportSteps.h"
#include "closeissue/run/CloseSubscriberSteps.h"
#include "closeissue/run/TCloseRunSteps.h"
#include "closeissue/run/TCloseRun.h"
#include "session/seams/VxStatusProgress.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <utility>
#include <vector>

namespace closeissue {

namespace {

TRenewalSettings ReadRenewalSettings(TCloseRun& run)
{
    const TCloseIssueCache& cache = run.Cache();
    TRenewalSettings s;
    s.frequency = cache.notifyFrequency;
    s.notifyReport = GetConfigInt("List.Renewal.NotifyReport");
    s.automaticExpiration = cache.useAutomaticExpiration;
    s.currentExpireDays = GetConfigInt("List.Renewal.CurrentSubExpireDays");
    s.newExpireDays = GetConfigInt("List.Renewal.NewSubExpireDays");
    s.applyExpireDaysMonthly = GetConfigBool("List.Renewal.ApplyExpireDaysToMonthlyRenewals");
    s.lastRenewals = cache.lastProcessRenewalsDate.value;
    s.lastNewSubs = cache.lastProcessNewSubsDate.value;
    s.closeDate = run.CloseDate();
    for (std::size_t i = 0; i < s.boxes.size(); ++i)
        if (run.Expirations[i].checked) s.boxes[i] = {true, DateOf(run.Expirations[i].through)};
    return s;
}

std::vector<TMessageRow> ReadMessages(TPdmList& list)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select MSG_TYPE_ID, MSG_NO, MSG from TBL_MSG order by MSG_ID");
    q.ExecQuery();
    std::vector<TMessageRow> rows;
    for (; !q.Eof(); q.Next())
        rows.push_back({q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger(), q.Fields(1).IsNull() ? 0 : q.Fields(1).AsInteger(),
                        q.Fields(2).IsNull() ? std::string() : q.Fields(2).AsString()});
    q.Close();
    return rows;
}

void InsertPayment(TCloseRun& run, int addressId, int code, const std::string& description, TDateTime setDate)
{
    TVxFBQuery q(run.List->dbcList, run.List->ibtList);
    q.SetSQL("insert into TBL_PAYMENT (ADDRESS_ID, DATE_FILED, TRANSACTION_DATE, PAYMENT_CODE_ID, DESCRIPTION, SET_DATE) "
             "values (:address_id, :date_filed, :transaction_date, :code, :description, :set_date)");
    q.ParamByName("address_id").SetAsInteger(addressId);
    q.ParamByName("date_filed").SetAsDate(WorkingToday());
    q.ParamByName("transaction_date").SetAsDate(DateOf(run.Cache().issueBaseDate));
    q.ParamByName("code").SetAsInteger(code);
    q.ParamByName("description").SetAsString(description);
    if (setDate != 0) q.ParamByName("set_date").SetAsDate(setDate);
    else q.ParamByName("set_date").Clear();
    q.ExecQuery();
    q.Close();
}

// The expirations other than the new subscribers': the threshold's parameter and pay type.
constexpr struct {
    TExpirationKind kind;
    const char* param;
    int payType;
} kExpiringKinds[] = {{kExpireCurrent, "current_date", 1}, {kExpireComp, "comp_date", 3}, {kExpireSample, "sample_date", 4},
                      {kExpireRequester, "requester_date", 5}};

// The threshold rows hang on the list's newest subscriber.
void WriteThresholdRows(TCloseRun& run, const TRenewalPlan& plan)
{
    TVxFBQuery q(run.List->dbcList, run.List->ibtList);
    q.SetSQL("select max(ADDRESS_ID) from TBL_ADDRESS");
    q.ExecQuery();
    const bool none = q.Eof() || q.Fields(0).IsNull();
    const int addressId = none ? 0 : q.Fields(0).AsInteger();
    q.Close();
    if (none) return;
    InsertPayment(run, addressId, 46, "RN Exp Dt", plan.currentRowDate);
    InsertPayment(run, addressId, 50, "New Exp Dt", plan.newRowDate);
}

// The subscribers the thresholds expire; a threshold of 0 selects nobody of
// its kind. A missing flag counts as "F": such a subscriber is neither
// stopped with an extension nor on autopay. Empty when nobody can expire.
std::string ExpiringCondition(const std::array<TDateTime, 5>& thresholds)
{
    std::string alternatives;
    auto add = [&](const std::string& condition) {
        alternatives += (alternatives.empty() ? "" : " or ") + condition;
    };
    if (thresholds[kExpireNew] != 0)
        add("(NOTICE_TYPE_ID = 2 and INITIAL_START_DATE is not null and INITIAL_START_DATE <= :new_date "
            "and NP_STATUS_ID = 1 and NP_PAY_TYPE_ID = 1)");
    for (const auto& o : kExpiringKinds)
        if (thresholds[o.kind] != 0)
            add(std::string("(NOTICE_TYPE_ID <> 2 and RENEWAL_DATE <= :") + o.param +
                " and NP_STATUS_ID = 1 and NP_PAY_TYPE_ID = " + std::to_string(o.payType) + ")");
    if (alternatives.empty()) return {};
    return "(coalesce(STOP_FLAG, 'F') <> 'T' or coalesce(EXTEND, 'F') <> 'T') and coalesce(AUTOPAY, 'F') <> 'T' and (" +
           alternatives + ")";
}

void BindThresholds(TVxFBQuery& q, const std::array<TDateTime, 5>& thresholds)
{
    if (thresholds[kExpireNew] != 0) q.ParamByName("new_date").SetAsDate(thresholds[kExpireNew]);
    for (const auto& o : kExpiringKinds)
        if (thresholds[o.kind] != 0) q.ParamByName(o.param).SetAsDate(thresholds[o.kind]);
}

// The notice and pay types among the expiring.
std::vector<std::pair<int, int>> ExpiringKinds(TPdmList& list, const std::string& condition,
                                               const std::array<TDateTime, 5>& thresholds)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select distinct coalesce(NOTICE_TYPE_ID, 0), coalesce(NP_PAY_TYPE_ID, 0) from TBL_ADDRESS where " + condition);
    BindThresholds(q, thresholds);
    std::vector<std::pair<int, int>> kinds;
    for (q.ExecQuery(); !q.Eof(); q.Next()) kinds.emplace_back(q.Fields(0).AsInteger(), q.Fields(1).AsInteger());
    q.Close();
    return kinds;
}

// The payment description of each notice and pay type among the expiring,
// as SQL over a subscriber row, with its texts bound.
struct TDescriptionCase {
    std::string sql;
    std::vector<std::string> texts;
};

TDescriptionCase DescriptionCase(const std::vector<std::pair<int, int>>& kinds, bool vacationStop)
{
    TDescriptionCase c;
    c.sql = "case";
    for (const auto& [notice, payType] : kinds) {
        c.sql += " when coalesce(NOTICE_TYPE_ID, 0) = " + std::to_string(notice) + " and coalesce(NP_PAY_TYPE_ID, 0) = " +
                 std::to_string(payType) + " then cast(:text_" + std::to_string(c.texts.size()) + " as varchar(40))";
        c.texts.push_back(ExpireDescription(notice, payType, vacationStop));
    }
    c.sql += " end";
    return c;
}

// Every expiring subscriber gets an expiration row (37), then every one a
// vacation stop row (39), and becomes inactive; the rows are chosen before
// any status changes. The expired subscribers.
int Expire(TCloseRun& run, const std::array<TDateTime, 5>& thresholds)
{
    TPdmList& list = *run.List;
    const std::string condition = ExpiringCondition(thresholds);
    if (condition.empty()) return 0;
    const std::vector<std::pair<int, int>> kinds = ExpiringKinds(list, condition, thresholds);
    if (kinds.empty()) return 0;
    for (const auto& [code, vacationStop] : {std::pair {37, false}, std::pair {39, true}}) {
        const TDescriptionCase description = DescriptionCase(kinds, vacationStop);
        TVxFBQuery q(list.dbcList, list.ibtList);
        q.SetSQL("insert into TBL_PAYMENT (ADDRESS_ID, DATE_FILED, TRANSACTION_DATE, PAYMENT_CODE_ID, DESCRIPTION, SET_DATE) "
                 "select ADDRESS_ID, cast(:date_filed as date), cast(:transaction_date as date), " + std::to_string(code) +
                 ", " + description.sql + ", null from TBL_ADDRESS where " + condition + " order by ADDRESS_ID");
        q.ParamByName("date_filed").SetAsDate(WorkingToday());
        q.ParamByName("transaction_date").SetAsDate(DateOf(run.Cache().issueBaseDate));
        for (std::size_t i = 0; i < description.texts.size(); ++i)
            q.ParamByName("text_" + std::to_string(i)).SetAsString(description.texts[i]);
        BindThresholds(q, thresholds);
        q.ExecQuery();
        q.Close();
    }
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("update TBL_ADDRESS set NP_STATUS_ID = 2 where " + condition);
    BindThresholds(q, thresholds);
    q.ExecQuery();
    const int expired = static_cast<int>(q.RowsAffected());
    q.Close();
    return expired;
}

void RunRenewalReport(TCloseRun& run, const TRenewalReport& report)
{
    if (run.RunProgress()) run.RunProgress()->AddInformation(report.line);
    RunReportSet(run, "SR_RT", {report.line, report.code, ""});
    if (run.ReloadSettings) run.ReloadSettings();
}

}  // namespace

int DoRenewals(TCloseRun& run)
{
    TRenewalSettings settings = ReadRenewalSettings(run);
    const TRenewalPlan plan = PlanRenewals(settings, ReadMessagePresence(ReadMessages(*run.List)));
    RenewalWindows = plan.windows;
    for (std::size_t i = 0; i < plan.thresholds.size(); ++i) ExpirationDates[i] = plan.thresholds[i];
    TCloseIssueCache& cache = run.Cache();
    if (plan.renewalsDone) cache.lastProcessRenewalsDate.value = DateOf(settings.closeDate);
    if (plan.newDone) cache.lastProcessNewSubsDate.value = DateOf(settings.closeDate);

    if (plan.runReports && run.RunProgress()) run.RunProgress()->AddProgress("Do Sub Renewal Reports");
    for (const TRenewalReport& report : plan.reports) RunRenewalReport(run, report);
    WriteThresholdRows(run, plan);
    if (plan.runExpirations) {
        const int expired = Expire(run, plan.thresholds);
        run.LogInfo("Subscribers expired: " + std::to_string(expired));
    }
    if (run.ReloadSettings) run.ReloadSettings();
    if (plan.renewalLog) RunRenewalReport(run, {"Renewal Log", "7"});
    return run.RunState() == 2 ? -1 : 1;
}

}  // namespace closeissue

namespace closeissue {

void RegisterCloseSubscriberSteps()
{
    TCloseRunSteps& steps = CloseRunSteps();
    steps.PostAutopayPayments = PostAutopayPayments;
    steps.DoRenewals = DoRenewals;
    steps.SetSmartSamples = SetSmartSamples;
    steps.SetShopperStatus = SetShopperStatus;
}

}  // namespace closeissue
