// The carrier statistics of the issue: one row per active dealer, per
// active rack and per home delivery route, with the draw adjusted as the
// close was asked, charges in Currency, the dealers' running balance and
// the draws added to the audit lines (see CloseAddressSteps.h).
#include "closeissue/run/CloseAddressRules.h"
#include "closeissue/run/CloseAddressSteps.h"
#include "closeissue/run/CloseFieldValues.h"
#include "closeissue/run/TCloseRunSteps.h"
#include "closeissue/run/TCloseRun.h"
#include "session/seams/VxStatusProgress.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace closeissue {

namespace {

constexpr const char* kWeekdaySuffixes[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

// The issue's weekday column suffix ("_WED"); empty when the name is none of the seven.
std::string WeekdaySuffix(const std::string& name)
{
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    for (const char* day : kWeekdaySuffixes)
        if (upper == day) return std::string("_") + day;
    return {};
}

// Reads the weekday's value of a carrier row; null when there is no weekday.
class TWeekdayColumns {
public:
    explicit TWeekdayColumns(const TCloseRun& run) : suffix_(WeekdaySuffix(run.NextIssueWeekdayName())) {}
    std::optional<int> Int(TVxFBQuery& q, const std::string& prefix) const
    {
        return suffix_.empty() ? std::nullopt : OptionalInt(q.FieldByName(prefix + suffix_));
    }
    std::optional<Currency> Money(TVxFBQuery& q, const std::string& prefix) const
    {
        if (suffix_.empty() || q.FieldByName(prefix + suffix_).IsNull()) return std::nullopt;
        return q.FieldByName(prefix + suffix_).AsCurrency();
    }

private:
    std::string suffix_;
};

TVxFBValue IntValue(const std::optional<int>& v) { return v ? TVxFBValue::FromInt(*v) : TVxFBValue::Null(); }
TVxFBValue MoneyValue(const std::optional<Currency>& v) { return v ? TVxFBValue::FromCurrency(*v) : TVxFBValue::Null(); }

void AddInformation(TCloseRun& run, const std::string& text)
{
    if (run.RunProgress()) run.RunProgress()->AddInformation(text);
}

int DrawAfterAdjustment(const TCloseRun& run, int draw)
{
    return AdjustDraw(draw, run.DrawDirection, run.DrawPercent, run.DrawPieces);
}

// The audit category of a TBL_AUDIT_OTHER row by its description, if any.
std::optional<int> AuditOtherCategory(TPdmList& list, const std::string& description)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select CATEGORY_ID from TBL_AUDIT_OTHER where upper(DESCRIPTION) = :description order by AUDIT_OTHER_ID");
    q.ParamByName("description").SetAsString(description);
    q.ExecQuery();
    std::optional<int> category;
    if (!q.Eof()) category = IntOrZero(q.Fields(0));
    q.Close();
    return category;
}

// A carrier's draw goes to the audit line of its zone and category; the
// returns line of the zone is made ready beside it.
void AddCarrierAudit(TCloseRun& run, int zone, int category, int draw, std::optional<int> returnsCategory, bool add)
{
    if (add) AddToAuditLine(run.AuditLines(), run.FindAuditLine(AuditKey(zone, category, true)), draw);
    if (returnsCategory) run.FindAuditLine(AuditKey(zone, *returnsCategory, true));
}

bool NewspaperClosed() { return !NewspaperCloseDate.empty(); }
bool ShopperClosed() { return !ShopperCloseDate.empty(); }

// The newest balance of every dealer's statistics (null: 0).
std::map<int, Currency> LastDealerBalances(TPdmList& list)
{
    std::map<int, Currency> balances;
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select AGENT_ID, BALANCE from TBL_AGENT_STATS where AGENT_ID is not null "
             "order by AGENT_ID, CLOSE_ISSUE_DATE desc, AGENT_STATS_ID desc");
    q.ExecQuery();
    for (; !q.Eof(); q.Next())
        balances.emplace(q.Fields(0).AsInteger(), q.Fields(1).IsNull() ? Currency() : q.Fields(1).AsCurrency());
    q.Close();
    return balances;
}

void InsertRouteRow(TVxFBQuery& insert, int route, TDateTime closeDate, const TVxFBValue& contractor)
{
    insert.ParamByName("route").SetAsInteger(route);
    insert.ParamByName("close_date").SetAsDate(closeDate);
    insert.ParamByName("contractor").SetValue(contractor);
}

constexpr const char* kRouteInsert =
    "insert into TBL_DELIVERY_ROUTE_STATS (DELIVERY_ROUTE_ID, CLOSE_ISSUE_DATE, CONTRACTOR_ID, NP_EXTRAS, NP_CHARGE, "
    "NP_CREDIT, NP_FREE, SHOPPER_BULK, SHOPPER_CREDIT, NP_CARRIER_COLLECT, NP_COMP, NP_OFFICE_PAY) values (:route, "
    ":close_date, :contractor, :extras, :charge, :credit, :free, :shopper_bulk, :shopper_credit, 0, 0, 0)";

// The zero rows of the special routes (995 and above) or of every route.
void WriteZeroRouteRows(TCloseRun& run, int fromRoute)
{
    TPdmList& list = *run.List;
    TVxFBQuery routes(list.dbcList, list.ibtList);
    routes.SetSQL("select DELIVERY_ROUTE_ID, CONTRACTOR_ID from TBL_DELIVERY_ROUTE where DELIVERY_ROUTE_ID >= :from "
                  "order by DELIVERY_ROUTE_ID");
    routes.ParamByName("from").SetAsInteger(fromRoute);
    routes.ExecQuery();
    TVxFBQuery insert(list.dbcList, list.ibtList);
    insert.SetSQL(kRouteInsert);
    for (; !routes.Eof(); routes.Next()) {
        InsertRouteRow(insert, routes.Fields(0).AsInteger(), DateOf(run.CloseDate()), routes.Fields(1).Value());
        for (const char* name : {"extras", "charge", "credit", "shopper_bulk", "shopper_credit"})
            insert.ParamByName(name).Clear();
        insert.ParamByName("free").SetAsInteger(0);
        insert.ExecQuery();
        insert.Close();
    }
    routes.Close();
}

}  // namespace

int WriteAgentStats(TCloseRun& run)
{
    TPdmList& list = *run.List;
    const TDateTime closeDate = DateOf(run.CloseDate());
    const TWeekdayColumns weekday(run);
    const bool newspaper = NewspaperClosed();
    const bool zeroDrawRows = GetConfigBool("List.Shopper.CreateStatsForZeroDraw");
    const std::map<int, Currency> balances = LastDealerBalances(list);
    const std::optional<int> returns = AuditOtherCategory(list, "DEALER RETURNS");

    TVxFBQuery insert(list.dbcList, list.ibtList);
    insert.SetSQL("insert into TBL_AGENT_STATS (AGENT_ID, CLOSE_ISSUE_DATE, SHOPPER_DRAW, NP_DRAW, UNIT_COST, NP_RETURNS, "
                  "PAYMENT, TOTAL_CHARGE, BALANCE) values (:agent, :close_date, :shopper_draw, :np_draw, :unit_cost, 0, 0, "
                  ":total_charge, :balance)");
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select * from TBL_AGENT order by AGENT_ID");
    q.ExecQuery();
    int count = 0;
    for (; !q.Eof() && run.RunState() != 2; q.Next()) {
        if (++count % 10 == 0) AddInformation(run, "Agents - count: " + std::to_string(count));
        if (q.FieldByName("ACTIVE_FLAG").AsString() != "T") continue;
        const int shopperDraw = ShopperClosed() ? weekday.Int(q, "SHOPPER_DRAW").value_or(0) : 0;
        int draw = 0;
        Currency unitCost;
        const auto weekdayDraw = weekday.Int(q, "NP_DRAW");
        const auto weekdayCost = weekday.Money(q, "NP_UNIT_COST");
        if (newspaper && weekdayDraw && weekdayCost) {
            draw = *weekdayDraw;
            unitCost = *weekdayCost;
        }
        if (!newspaper && !(zeroDrawRows || shopperDraw != 0)) continue;
        draw = DrawAfterAdjustment(run, draw);
        const Currency charge = unitCost * draw;
        const int agent = q.FieldByName("AGENT_ID").AsInteger();
        const auto last = balances.find(agent);
        const Currency previous = last == balances.end() ? Currency() : last->second;
        insert.ParamByName("agent").SetAsInteger(agent);
        insert.ParamByName("close_date").SetAsDate(closeDate);
        insert.ParamByName("shopper_draw").SetAsInteger(shopperDraw);
        insert.ParamByName("np_draw").SetAsInteger(draw);
        insert.ParamByName("unit_cost").SetAsCurrency(unitCost);
        insert.ParamByName("total_charge").SetAsCurrency(charge);
        insert.ParamByName("balance").SetAsCurrency(newspaper ? previous + charge : previous);
        const int zone = IntOrZero(q.FieldByName("ABC_ZONE_CODE"));
        AddCarrierAudit(run, zone, IntOrZero(q.FieldByName("ABC_CATEGORY")), draw, returns, true);
        insert.ExecQuery();
        insert.Close();
    }
    const bool cancelled = run.RunState() == 2;
    q.Close();
    return cancelled ? -1 : count;
}

int WriteRackStats(TCloseRun& run)
{
    if (!NewspaperClosed()) return 0;
    TPdmList& list = *run.List;
    const TDateTime closeDate = DateOf(run.CloseDate());
    const TWeekdayColumns weekday(run);
    const bool precalculate = GetConfigBool("List.Rack.Pilferage.Precalculate");
    const std::optional<int> returns = AuditOtherCategory(list, "RACK RETURNS");

    TVxFBQuery insert(list.dbcList, list.ibtList);
    insert.SetSQL("insert into TBL_RACK_STATS (RACK_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_UNIT_COST, NP_RETURNS, NP_PAYMENT, "
                  "NP_PILFERAGE, NP_SHORTFALL, NP_CHARGE) values (:rack, :close_date, :np_draw, :unit_cost, 0, 0, "
                  ":pilferage, :shortfall, :charge)");
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select * from TBL_RACK order by RACK_ID");
    q.ExecQuery();
    int count = 0;
    for (; !q.Eof() && run.RunState() != 2; q.Next()) {
        if (++count % 100 == 0) AddInformation(run, "Racks - count: " + std::to_string(count));
        if (q.FieldByName("ACTIVE_FLAG").AsString() != "T") continue;
        const auto weekdayDraw = weekday.Int(q, "NP_DRAW");
        const auto unitCost = weekday.Money(q, "NP_UNIT_COST");
        const int draw = weekdayDraw ? DrawAfterAdjustment(run, *weekdayDraw) : 0;
        const Currency charge = unitCost.value_or(Currency()) * draw;
        insert.ParamByName("rack").SetAsInteger(q.FieldByName("RACK_ID").AsInteger());
        insert.ParamByName("close_date").SetAsDate(closeDate);
        insert.ParamByName("np_draw").SetAsInteger(draw);
        insert.ParamByName("unit_cost").SetValue(MoneyValue(unitCost));
        insert.ParamByName("charge").SetAsCurrency(charge);
        insert.ParamByName("pilferage").SetAsInteger(precalculate ? draw : 0);
        insert.ParamByName("shortfall").SetAsCurrency(precalculate ? charge : Currency());
        AddCarrierAudit(run, IntOrZero(q.FieldByName("ABC_ZONE_CODE")), IntOrZero(q.FieldByName("ABC_CATEGORY")), draw,
                        returns, draw > 0);
        insert.ExecQuery();
        insert.Close();
    }
    const bool cancelled = run.RunState() == 2;
    q.Close();
    return cancelled ? -1 : count;
}

int WriteRouteStats(TCloseRun& run)
{
    TPdmList& list = *run.List;
    const TDateTime closeDate = DateOf(run.CloseDate());
    const TWeekdayColumns weekday(run);
    const bool newspaper = NewspaperClosed();
    const bool shopper = ShopperClosed();
    const bool bulk = shopper && GetConfigBool("List.Shopper.Enabled") && GetConfigInt("List.Shopper.Type") == 1;

    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select * from TBL_DELIVERY_ROUTE order by DELIVERY_ROUTE_ID");
    q.ExecQuery();
    if (!q.Eof() && q.FieldByName("DELIVERY_ROUTE_ID").AsInteger() > 994) {
        // Only the mail copies' routes: their rows start at zero.
        q.Close();
        WriteZeroRouteRows(run, 0);
        return 0;
    }
    int category = 0;
    {
        TVxFBQuery detail(list.dbcList, list.ibtList);
        detail.SetSQL("select CATEGORY_ID from TBL_AUDIT_DETAIL where DELIVERY_TYPE_ID = 2 and PAY_TYPE_ID = 10 "
                      "order by AUDIT_DETAIL_ID");
        detail.ExecQuery();
        if (!detail.Eof()) category = IntOrZero(detail.Fields(0));
        detail.Close();
    }
    TVxFBQuery insert(list.dbcList, list.ibtList);
    insert.SetSQL(kRouteInsert);
    int count = 0;
    for (; !q.Eof() && run.RunState() != 2; q.Next()) {
        if (++count % 100 == 0) AddInformation(run, "Home Delivery Route - count: " + std::to_string(count));
        InsertRouteRow(insert, q.FieldByName("DELIVERY_ROUTE_ID").AsInteger(), closeDate, q.FieldByName("CONTRACTOR_ID").Value());
        const TVxFBValue extras = newspaper ? IntValue(weekday.Int(q, "NP_DRAW")) : TVxFBValue::Null();
        insert.ParamByName("extras").SetValue(extras);
        insert.ParamByName("charge").SetValue(MoneyValue(newspaper ? weekday.Money(q, "NP_CHARGE") : std::nullopt));
        insert.ParamByName("credit").SetValue(MoneyValue(newspaper ? weekday.Money(q, "NP_CREDIT") : std::nullopt));
        insert.ParamByName("free").SetValue(newspaper ? TVxFBValue::FromInt(weekday.Int(q, "NP_FREE").value_or(0))
                                                      : TVxFBValue::Null());
        insert.ParamByName("shopper_bulk").SetValue(IntValue(bulk ? weekday.Int(q, "SHOPPER_DRAW") : std::nullopt));
        insert.ParamByName("shopper_credit").SetValue(MoneyValue(shopper ? weekday.Money(q, "SHOPPER_CREDIT") : std::nullopt));
        AddCarrierAudit(run, IntOrZero(q.FieldByName("ABC_ZONE_CODE")), category, extras.IsNull() ? 0 : extras.AsInteger(), std::nullopt, true);
        insert.ExecQuery();
        insert.Close();
    }
    const bool cancelled = run.RunState() == 2;
    q.Close();
    return cancelled ? -1 : count;
}

void WriteSpecialRouteStats(TCloseRun& run) { WriteZeroRouteRows(run, 995); }

void RegisterCloseAddressSteps()
{
    TCloseRunSteps& steps = CloseRunSteps();
    steps.WriteAgentStats = WriteAgentStats;
    steps.WriteRackStats = WriteRackStats;
    steps.WriteRouteStats = WriteRouteStats;
    steps.WriteSpecialRouteStats = WriteSpecialRouteStats;
    steps.CloseAddresses = CloseAddresses;
}

}  // namespace closeissue
