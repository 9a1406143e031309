// The issue counts after the address close: every active newspaper
// subscriber who gets the issue adds its copies to its route's statistics
// row of the close date, to the audit lines and (other delivery types than
// mail and carrier) to the PS Form 3526 lines; a list-type shopper adds
// its copies to the routes' shopper bulk. The pay type, rate, delivery
// type and audit category lookups are read once per pass, the route rows
// are counted in memory and written back at the end of the pass. The ends
// of stops are two statements before the pass; the pass streams the active
// subscribers.
#include "closeissue/run/CloseAddressRules.h"
#include "closeissue/run/CloseAddressSteps.h"
#include "closeissue/run/CloseFieldValues.h"
#include "closeissue/counts/InsertsPerRoute.h"
#include "closeissue/run/TCloseRun.h"
#include "session/seams/VxStatusProgress.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <map>
#include <utility>
#include <vector>

namespace closeissue {

namespace {

// The one-row lookups of the counts, loaded once.
struct TCountLookups {
    std::map<int, std::string> payTypePaid;  // "T", "F" or as stored
    std::map<int, std::string> ratePaid;
    std::map<int, bool> pressRun;
    std::map<std::pair<int, int>, int> category;  // (delivery type, pay type)

    std::string PayTypePaid(int id) const { return Find(payTypePaid, id, std::string()); }
    std::string RatePaid(int id) const { return Find(ratePaid, id, std::string()); }
    bool PressRun(int id) const { return Find(pressRun, id, false); }
    int Category(int deliveryType, int payType) const { return Find(category, {deliveryType, payType}, 0); }

    template <class K, class V>
    static V Find(const std::map<K, V>& map, const K& key, V none)
    {
        const auto at = map.find(key);
        return at == map.end() ? none : at->second;
    }
};

template <class Row>
void ReadRows(TPdmList& list, const std::string& select, Row row)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(select);
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) row(q);
    q.Close();
}

TCountLookups LoadCountLookups(TPdmList& list)
{
    TCountLookups l;
    ReadRows(list, "select PAY_TYPE_ID, PAID from TBL_PAY_TYPE",
             [&l](TVxFBQuery& q) { l.payTypePaid[q.Fields(0).AsInteger()] = q.Fields(1).AsString(); });
    ReadRows(list, "select RATE_ID, PAID from TBL_RATE",
             [&l](TVxFBQuery& q) { l.ratePaid[q.Fields(0).AsInteger()] = q.Fields(1).AsString(); });
    ReadRows(list, "select DELIVERY_TYPE_ID, PRESS_RUN from TBL_DELIVERY_TYPE",
             [&l](TVxFBQuery& q) { l.pressRun[q.Fields(0).AsInteger()] = q.Fields(1).AsString() == "T"; });
    // The first row of a pair is the one a lookup would meet.
    ReadRows(list,
             "select DELIVERY_TYPE_ID, PAY_TYPE_ID, CATEGORY_ID from TBL_AUDIT_DETAIL "
             "where DELIVERY_TYPE_ID is not null and PAY_TYPE_ID is not null order by AUDIT_DETAIL_ID",
             [&l](TVxFBQuery& q) {
                 l.category.emplace(std::make_pair(q.Fields(0).AsInteger(), q.Fields(1).AsInteger()), IntOrZero(q.Fields(2)));
             });
    return l;
}

// The route statistics rows of the close date with their route's zone.
struct TRouteCounts {
    int statsId = 0;
    int zone = 0;
    int carrierCollect = 0, officePay = 0, comp = 0, free = 0, shopperBulk = 0;
    bool changed = false;
};

class TRouteStatsRows {
public:
    TRouteStatsRows(TPdmList& list, TDateTime closeDate) : list_(list)
    {
        TVxFBQuery q(list.dbcList, list.ibtList);
        q.SetSQL("select s.DELIVERY_ROUTE_STATS_ID, s.DELIVERY_ROUTE_ID, r.ABC_ZONE_CODE, s.NP_CARRIER_COLLECT, "
                 "s.NP_OFFICE_PAY, s.NP_COMP, s.NP_FREE, s.SHOPPER_BULK from TBL_DELIVERY_ROUTE_STATS s "
                 "join TBL_DELIVERY_ROUTE r on s.DELIVERY_ROUTE_ID = r.DELIVERY_ROUTE_ID "
                 "where s.CLOSE_ISSUE_DATE = :close_date order by s.DELIVERY_ROUTE_ID, s.DELIVERY_ROUTE_STATS_ID");
        q.ParamByName("close_date").SetAsDate(DateOf(closeDate));
        q.ExecQuery();
        for (; !q.Eof(); q.Next()) {
            TRouteCounts row {q.Fields(0).AsInteger(), IntOrZero(q.Fields(2)), IntOrZero(q.Fields(3)), IntOrZero(q.Fields(4)),
                              IntOrZero(q.Fields(5)),  IntOrZero(q.Fields(6)), IntOrZero(q.Fields(7))};
            rows_.emplace(q.Fields(1).AsInteger(), row);  // the first row of a route counts
        }
        q.Close();
    }

    TRouteCounts* Find(int route)
    {
        const auto at = rows_.find(route);
        return route == 0 || at == rows_.end() ? nullptr : &at->second;
    }

    void Save()
    {
        TVxFBQuery q(list_.dbcList, list_.ibtList);
        q.SetSQL("update TBL_DELIVERY_ROUTE_STATS set NP_CARRIER_COLLECT = :carrier_collect, NP_OFFICE_PAY = :office_pay, "
                 "NP_COMP = :comp, NP_FREE = :free, SHOPPER_BULK = :shopper_bulk where DELIVERY_ROUTE_STATS_ID = :id");
        for (const auto& [route, row] : rows_) {
            if (!row.changed) continue;
            q.ParamByName("carrier_collect").SetAsInteger(row.carrierCollect);
            q.ParamByName("office_pay").SetAsInteger(row.officePay);
            q.ParamByName("comp").SetAsInteger(row.comp);
            q.ParamByName("free").SetAsInteger(row.free);
            q.ParamByName("shopper_bulk").SetAsInteger(row.shopperBulk);
            q.ParamByName("id").SetAsInteger(row.statsId);
            q.ExecQuery();
            q.Close();
        }
    }

private:
    TPdmList& list_;
    std::map<int, TRouteCounts> rows_;
};

// One active newspaper subscriber of the counting pass.
struct TCountedSubscriber {
    int addressId = 0;
    int deliveredBy = 0;
    int zone = 0;
    int payType = 0;
    int rate = 0;
    int firmCount = 0;
};

// The subscriber's copies on its route row, audit lines and Form 3526 lines.
void CountCopies(TCloseRun& run, TRouteCounts& row, const TCountedSubscriber& s, const TCountLookups& l)
{
    const int zone = s.deliveredBy == 2 ? row.zone : s.zone;
    const std::string payPaid = l.PayTypePaid(s.payType);
    const bool pressRun = l.PressRun(s.deliveredBy);
    const TFirmCopies copies = payPaid == "F" ? FreeFirmCopies(s.firmCount) : StandardFirmCopies(s.firmCount);
    std::vector<std::string>& audit = run.AuditLines();
    AddToAuditLine(audit, run.FindAuditLine(AuditKey(zone, l.Category(s.deliveredBy, s.payType), pressRun)), copies.own);
    AddToAuditLine(audit, run.FindAuditLine(AuditKey(zone, l.Category(s.deliveredBy, payPaid == "F" ? 2 : 3), pressRun)),
                   copies.extra);
    if (s.deliveredBy > 2) {
        const TForm3526Copies form = Form3526Copies(payPaid == "T" && l.RatePaid(s.rate) == "T", s.firmCount);
        std::vector<std::string>& lines = run.Form3526Lines();
        AddToForm3526Line(lines, run.FindForm3526Line(Form3526Key(s.deliveredBy, true)), form.paid);
        AddToForm3526Line(lines, run.FindForm3526Line(Form3526Key(s.deliveredBy, false)), form.free);
    }
    // Own copies in the pay type's counter, extra copies in the other one.
    const bool freeKind = s.payType == 3 || (s.payType > 4 && payPaid == "F");
    const TFirmCopies route = freeKind ? FreeFirmCopies(s.firmCount) : StandardFirmCopies(s.firmCount);
    int* own = nullptr;
    int* extra = &row.comp;
    if (s.payType == 2) own = &row.carrierCollect;
    if (s.payType == 1 || (s.payType > 4 && !freeKind)) own = &row.officePay;
    if (s.payType == 4) own = &row.free;
    if (freeKind) {
        own = &row.comp;
        extra = &row.officePay;
    }
    if (!own) return;
    *own += route.own;
    *extra += route.extra;
    row.changed = true;
}

void ReportMissingRate(TCloseRun& run, int addressId)
{
    const std::string text = "Subscriber " + std::to_string(addressId) + " has an invalid rate and\r\n" +
                             "in not getting a paper delivered to this subscriber.\r\n\nPlease correct this as soon as possible.";
    run.SetLastClosingMessage(text);
    run.LogWarning(text);
    if (!run.SkipPrompts) vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK, run.Owner);
}

void AddInformation(TCloseRun& run, const std::string& text)
{
    if (run.RunProgress()) run.RunProgress()->AddInformation(text);
}

// The address data module is read afresh after the passes changed its
// rows: left closed, it is opened where it is read next.
void CloseAddressRows(TPdmList& list)
{
    TVxFBDataSet& a = list.DataSet("ridsAddress");
    if (a.Active()) a.Close();
}

// Before the active subscribers are counted: a restart before its stop is
// dropped, and a restart that has come ends the stop.
void EndStops(TPdmList& list, TDateTime closeDate)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("update TBL_ADDRESS set START_DATE = null where NP_STATUS_ID = 1 and START_DATE < STOP_DATE");
    q.ExecQuery();
    q.SetSQL("update TBL_ADDRESS set START_DATE = null, STOP_DATE = null, EXTEND = 'F' "
             "where NP_STATUS_ID = 1 and START_DATE <= :close_date");
    q.ParamByName("close_date").SetAsDate(closeDate);
    q.ExecQuery();
    q.Close();
}

}  // namespace

int CountNewspaperCopies(TCloseRun& run, bool stopsEnded)
{
    TPdmList& list = *run.List;
    const TDateTime closeDate = DateOf(run.CloseDate());
    const TCountLookups lookups = LoadCountLookups(list);
    TRouteStatsRows routes(list, closeDate);
    const bool daily = Trim(GetConfigString("List.Newspaper.Schedule.Frequency")) == "D";
    const int packRoute = GetConfigInt("List.Newspaper.VacationPackRoute");
    const bool packHeldAtOffice = GetConfigBool("List.Newspaper.VacationPackHeldAtOffice");

    if (!stopsEnded) EndStops(list, closeDate);
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select ADDRESS_ID, RATE_ID, NP_DELIVERED_BY_ID, NP_CARRIER_ID, ABC_ZONE_CODE, "
             "STOP_FLAG, NP_PAY_TYPE_ID, FIRM_COUNT, EXTEND, EXTEND_TYPE_ID from TBL_ADDRESS where NP_STATUS_ID = 1 "
             "order by NP_CARRIER_ID, ABC_ZONE_CODE");
    q.ExecQuery();
    int count = 0;
    for (; !q.Eof(); q.Next()) {
        if (++count % 1000 == 0) AddInformation(run, "Address NP record - count: " + std::to_string(count));
        TCountedSubscriber s;
        s.addressId = q.FieldByName("ADDRESS_ID").AsInteger();
        const std::string extend = q.FieldByName("EXTEND").AsString();
        const auto rate = OptionalInt(q.FieldByName("RATE_ID"));
        if (!rate) ReportMissingRate(run, s.addressId);
        s.rate = rate.value_or(0);
        if (daily && !inserts::RateDeliveredOnDay(s.rate)) continue;
        s.deliveredBy = IntOrZero(q.FieldByName("NP_DELIVERED_BY_ID"));
        s.zone = IntOrZero(q.FieldByName("ABC_ZONE_CODE"));
        s.payType = IntOrZero(q.FieldByName("NP_PAY_TYPE_ID"));
        s.firmCount = IntOrZero(q.FieldByName("FIRM_COUNT"));
        const auto carrier = OptionalInt(q.FieldByName("NP_CARRIER_ID"));
        const std::string stopFlag = q.FieldByName("STOP_FLAG").AsString();
        if (stopFlag == "F" && s.deliveredBy != 5) {
            const int route = s.deliveredBy != 2 ? SpecialRoute(s.zone) : carrier.value_or(0);
            if (TRouteCounts* row = routes.Find(route)) CountCopies(run, *row, s, lookups);
        }
        if (stopFlag == "T" && extend != "T" && IntOrZero(q.FieldByName("EXTEND_TYPE_ID")) == 1) {
            // Papers packed for a vacation stop go to the pack route (or stay on the carrier's).
            int route = packRoute;
            if (s.deliveredBy == 2 && carrier && !packHeldAtOffice) route = *carrier;
            TRouteCounts* row = routes.Find(route);
            if (!row) row = routes.Find(995);
            if (row) CountCopies(run, *row, s, lookups);
        }
    }
    q.Close();
    routes.Save();
    CloseAddressRows(list);
    return count;
}

int CountShopperCopies(TCloseRun& run)
{
    TPdmList& list = *run.List;
    TRouteStatsRows routes(list, DateOf(run.CloseDate()));
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select SHOPPER_DELIVERED_BY_ID, SHOPPER_CARRIER_ID, ABC_ZONE_CODE, STOP_FLAG, FIRM_COUNT "
             "from TBL_ADDRESS where SHOPPER_STATUS_ID = 1 order by SHOPPER_CARRIER_ID, ABC_ZONE_CODE");
    q.ExecQuery();
    int count = 0;
    for (; !q.Eof(); q.Next()) {
        if (++count % 1000 == 0) AddInformation(run, "Address Shppr record - count: " + std::to_string(count));
        const int deliveredBy = IntOrZero(q.Fields(0));
        const auto carrier = OptionalInt(q.Fields(1));
        int route = 0;
        if (deliveredBy == 1) route = SpecialRoute(IntOrZero(q.Fields(2)));
        if ((deliveredBy == 2 || deliveredBy == 3) && carrier) route = *carrier;
        if (q.Fields(3).AsString() != "F") continue;
        TRouteCounts* row = routes.Find(route);
        if (!row) continue;
        const int firmCount = IntOrZero(q.Fields(4));
        row->shopperBulk += 1 + (firmCount != 0 ? std::abs(firmCount) - 1 : 0);
        row->changed = true;
    }
    q.Close();
    routes.Save();
    CloseAddressRows(list);
    return count;
}

}  // namespace closeissue
