#include "reports/gather/homedelivery/HomeDeliveryKeys.h"

#include "base/VxException.h"
#include "closeissue/counts/InsertsPerRoute.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

using TInt = std::optional<std::int64_t>;
using TText = std::optional<std::string>;

// The columns of one scanned address.
struct TDeliveryRow {
    std::int64_t Id = 0;
    TText Addr1, Addr2, AltAddr1, AltAddr2, Stop, Extend;
    TInt NpStatus, NpBy, NpCarrier, NpSeq, AltNpBy, AltNpCarrier, AltNpSeq;
    TInt ShStatus, ShBy, ShCarrier, ShSeq, AltShBy, AltShCarrier, AltShSeq;
    TInt ExtendType, Rate;
};

// What the answers and settings of a run chose.
struct TDeliveryChoice {
    char Kind = '3';          // '1', '2' street of that line, '3' sequence
    bool Alternates = false;  // answer 4
    int Carrier = 0;          // answer 3, 0 for all
    int VacationRoute = 0;
    int StatusBelow = 2;      // S: newspaper status codes below it
};

bool Below(const TInt& value, int limit) { return value && *value < limit; }
bool Is(const TInt& value, int wanted) { return value && *value == wanted; }
bool IsT(const TText& flag) { return flag && *flag == "T"; }

TText TextOf(TVxFBQuery& rows, const char* column)
{
    const TVxFBField field = rows.FieldByName(column);
    return field.IsNull() ? TText {} : TText {field.AsString()};
}

TInt IntOf(TVxFBQuery& rows, const char* column)
{
    const TVxFBField field = rows.FieldByName(column);
    return field.IsNull() ? TInt {} : TInt {field.AsInt64()};
}

TDeliveryRow ReadRow(TVxFBQuery& rows)
{
    TDeliveryRow r;
    r.Id = rows.FieldByName("ADDRESS_ID").AsInt64();
    r.Addr1 = TextOf(rows, "ADDR1");
    r.Addr2 = TextOf(rows, "ADDR2");
    r.AltAddr1 = TextOf(rows, "ALT_ADDR1");
    r.AltAddr2 = TextOf(rows, "ALT_ADDR2");
    r.Stop = TextOf(rows, "STOP_FLAG");
    r.Extend = TextOf(rows, "EXTEND");
    r.NpStatus = IntOf(rows, "NP_STATUS_ID");
    r.NpBy = IntOf(rows, "NP_DELIVERED_BY_ID");
    r.NpCarrier = IntOf(rows, "NP_CARRIER_ID");
    r.NpSeq = IntOf(rows, "NP_CARRIER_SEQ");
    r.AltNpBy = IntOf(rows, "ALT_NP_DELIVERED_BY_ID");
    r.AltNpCarrier = IntOf(rows, "ALT_NP_CARRIER_ID");
    r.AltNpSeq = IntOf(rows, "ALT_NP_CARRIER_SEQ");
    r.ShStatus = IntOf(rows, "SHOPPER_STATUS_ID");
    r.ShBy = IntOf(rows, "SHOPPER_DELIVERED_BY_ID");
    r.ShCarrier = IntOf(rows, "SHOPPER_CARRIER_ID");
    r.ShSeq = IntOf(rows, "SHOPPER_CARRIER_SEQ");
    r.AltShBy = IntOf(rows, "ALT_SHOPPER_DELIVERED_BY_ID");
    r.AltShCarrier = IntOf(rows, "ALT_SHOPPER_CARRIER_ID");
    r.AltShSeq = IntOf(rows, "ALT_SHOPPER_CARRIER_SEQ");
    r.ExtendType = IntOf(rows, "EXTEND_TYPE_ID");
    r.Rate = IntOf(rows, "RATE_ID");
    return r;
}

// Keys one row by the rules of a variant, given the run's choices.
class TKeyRules {
public:
    explicit TKeyRules(const TDeliveryChoice& choice) : c_(choice) {}

    bool Sequence() const { return c_.Kind == '3'; }
    const TText& Line(const TDeliveryRow& r) const { return c_.Kind == '1' ? r.Addr1 : r.Addr2; }
    const TText& AltLine(const TDeliveryRow& r) const { return c_.Kind == '1' ? r.AltAddr1 : r.AltAddr2; }
    static bool HasAltLines(const TDeliveryRow& r) { return r.AltAddr1 || r.AltAddr2; }
    bool CarrierChosen(const TInt& carrier) const { return c_.Carrier == 0 || Is(carrier, c_.Carrier); }

    // The key of a carrier with the street of a line (blank when null) or
    // with a sequence (0 when null).
    std::string Key(std::int64_t carrier, const TText& line, const TInt& sequence, const char* mark) const
    {
        const std::string middle = Sequence() ? HomeDeliverySequencePart(static_cast<unsigned>(sequence.value_or(0)))
                                              : HomeDeliveryStreetPart(line ? &*line : nullptr);
        return HomeDeliveryCarrierPart(static_cast<unsigned>(carrier)) + middle + mark;
    }
    std::string Fallback(const char* mark) const
    {
        return (Sequence() ? std::string(12, ' ') + "0" : std::string(53, ' ')) + mark;
    }
    bool VacationHold(const TDeliveryRow& r) const
    {
        return c_.VacationRoute != 0 && Below(r.NpStatus, 3) && IsT(r.Stop) && !IsT(r.Extend) &&
               Is(r.ExtendType, 1);
    }
    std::string VacationKey(const TDeliveryRow& r, const char* mark) const
    {
        return Key(c_.VacationRoute, Line(r), TInt {r.Id}, mark);
    }
    bool Alternates() const { return c_.Alternates; }

private:
    const TDeliveryChoice& c_;
};

using TKey = std::optional<std::string>;

TKey CombinedKey(const TKeyRules& k, const TDeliveryRow& r)
{
    TKey key;
    const bool seq = k.Sequence();
    if (Below(r.ShStatus, 2) && Is(r.ShBy, 2) && (seq ? r.ShSeq.has_value() : k.Line(r).has_value()) &&
        r.ShCarrier && k.CarrierChosen(r.ShCarrier))
        key = k.Key(*r.ShCarrier, k.Line(r), r.ShSeq, "*S");
    if (k.Alternates() && Below(r.ShStatus, 2) && Is(r.AltShBy, 2) &&
        (seq ? k.HasAltLines(r) && r.AltShSeq.has_value() : k.AltLine(r).has_value()) && r.AltShCarrier &&
        k.CarrierChosen(r.AltShCarrier))
        key = k.Key(*r.AltShCarrier, k.AltLine(r), r.AltShSeq, "AS");
    if (Below(r.NpStatus, 3) && !IsT(r.Stop) && Is(r.NpBy, 2)) {
        if (r.NpCarrier && k.CarrierChosen(r.NpCarrier))
            key = k.Key(*r.NpCarrier, k.Line(r), r.NpSeq, "*N");
        else if (!key)
            key = k.Fallback("*N");
    }
    if (k.Alternates() && Below(r.NpStatus, 3) && !IsT(r.Stop) && Is(r.AltNpBy, 2) && (!seq || k.HasAltLines(r))) {
        if (r.AltNpCarrier && k.CarrierChosen(r.AltNpCarrier))
            key = k.Key(*r.AltNpCarrier, k.AltLine(r), r.AltNpSeq, "AN");
        else if (!key)
            key = k.Fallback("AN");
    }
    if (k.VacationHold(r))
        key = k.VacationKey(r, "*N");
    return key;
}

TKey NewspaperKey(const TKeyRules& k, const TDeliveryRow& r)
{
    TKey key;
    const bool hold = k.VacationHold(r);
    if (Below(r.NpStatus, 3) && !hold && Is(r.NpBy, 2))
        key = r.NpCarrier ? k.Key(*r.NpCarrier, k.Line(r), r.NpSeq, "*") : k.Fallback("*");
    if (k.Alternates() && Below(r.NpStatus, 3) && !hold && Is(r.AltNpBy, 2) && (!k.Sequence() || k.HasAltLines(r)))
        key = r.AltNpCarrier ? k.Key(*r.AltNpCarrier, k.AltLine(r), r.AltNpSeq, "A") : k.Fallback("A");
    if (hold)
        key = k.VacationKey(r, "*");
    return key;
}

TKey ShopperKey(const TKeyRules& k, const TDeliveryRow& r)
{
    TKey key;
    const bool seq = k.Sequence();
    if (Below(r.ShStatus, 2) && Is(r.ShBy, 2)) {
        const bool placed = (seq ? r.ShSeq.has_value() : k.Line(r).has_value()) && r.ShCarrier;
        key = placed ? k.Key(*r.ShCarrier, k.Line(r), r.ShSeq, "*") : k.Fallback("*");
    }
    if (k.Alternates() && Below(r.ShStatus, 2) && Is(r.AltShBy, 2) && !(seq && !k.HasAltLines(r))) {
        const bool placed = (seq ? r.AltShSeq.has_value() : k.AltLine(r).has_value()) && r.AltShCarrier;
        key = placed ? k.Key(*r.AltShCarrier, k.AltLine(r), r.AltShSeq, "A") : k.Fallback("A");
    }
    return key;
}

// The conditions of the report query, S and the carrier written in.
std::string NewspaperMain(const TDeliveryChoice& c, bool chosen)
{
    return "((NP_STATUS_ID < " + std::to_string(c.StatusBelow) + ") and (NP_DELIVERED_BY_ID = 2) and " +
           (chosen ? "(NP_CARRIER_ID = :CARRIER)" : "(NP_CARRIER_ID <> 0)") + " and (Report_sort is not null))";
}
std::string NewspaperAlt(const TDeliveryChoice& c, bool chosen)
{
    return "((NP_STATUS_ID < " + std::to_string(c.StatusBelow) + ") and (ALT_NP_DELIVERED_BY_ID = 2) and " +
           (chosen ? "(ALT_NP_CARRIER_ID = :CARRIER)" : "(ALT_NP_CARRIER_ID <> 0)") + " and (Report_sort is not null))";
}
std::string VacationHolds(const TDeliveryChoice& c)
{
    return "((NP_STATUS_ID < " + std::to_string(c.StatusBelow) +
           ") and (STOP_FLAG = 'T') and (EXTEND <> 'T') and (EXTEND_TYPE_ID = 1) and (Report_sort is not null))";
}
std::string ShopperMain(bool chosen)
{
    return std::string("((SHOPPER_STATUS_ID < 2) and (SHOPPER_DELIVERED_BY_ID = 2) and ") +
           (chosen ? "(SHOPPER_CARRIER_ID = :CARRIER))" : "(SHOPPER_CARRIER_ID <> 0))");
}
std::string ShopperAlt(bool chosen)
{
    return std::string("((SHOPPER_STATUS_ID < 2) and (ALT_SHOPPER_DELIVERED_BY_ID = 2) and ") +
           (chosen ? "(ALT_SHOPPER_CARRIER_ID = :CARRIER))" : "(ALT_SHOPPER_CARRIER_ID <> 0))");
}

std::string Any(const TVxLines& terms)
{
    std::string text = "Where (";
    for (std::size_t i = 0; i < terms.size(); ++i)
        text += (i ? " or " : "") + terms[i];
    return text + ") ";
}

enum class TVariant { Both, Newspaper, Shopper };

std::string ReportCondition(TVariant variant, const TDeliveryChoice& c)
{
    const bool chosen = c.Carrier != 0;
    const bool alt = c.Alternates;
    switch (variant) {
    case TVariant::Both:
        if (chosen)
            return alt ? Any({NewspaperMain(c, true), NewspaperAlt(c, true), ShopperMain(true)})
                       : Any({NewspaperMain(c, true), ShopperMain(true)});
        return alt ? Any({NewspaperMain(c, false), NewspaperAlt(c, false), VacationHolds(c), ShopperMain(false)})
                   : Any({NewspaperMain(c, false), VacationHolds(c), ShopperMain(false)});
    case TVariant::Newspaper:
        if (chosen && c.Carrier == c.VacationRoute)
            return Any({VacationHolds(c)});
        if (chosen)
            return alt ? Any({NewspaperMain(c, true), NewspaperAlt(c, true)}) : Any({NewspaperMain(c, true)});
        return alt ? Any({NewspaperMain(c, false), NewspaperAlt(c, false), VacationHolds(c)})
                   : Any({NewspaperMain(c, false), VacationHolds(c)});
    case TVariant::Shopper:
        return alt ? Any({ShopperMain(chosen), ShopperAlt(chosen)}) : Any({ShopperMain(chosen)});
    }
    return "";
}

std::string ScanCondition(TVariant variant, const TDeliveryChoice& c)
{
    const std::string s = std::to_string(c.StatusBelow);
    const std::string newspaper = "((NP_STATUS_ID < " + s +
                                  ") and ((NP_DELIVERED_BY_ID = 2) or (ALT_NP_DELIVERED_BY_ID = 2))) or "
                                  "((NP_STATUS_ID < " +
                                  s + ") and (STOP_FLAG = 'T') and (EXTEND <> 'T') and (EXTEND_TYPE_ID = 1))";
    const std::string shopper =
        "((SHOPPER_STATUS_ID < 2) and ((SHOPPER_DELIVERED_BY_ID = 2) or (ALT_SHOPPER_DELIVERED_BY_ID = 2)))";
    switch (variant) {
    case TVariant::Both: return "Where " + newspaper + " or " + shopper + " ";
    case TVariant::Newspaper: return "Where " + newspaper + " ";
    case TVariant::Shopper: return "Where " + shopper + " ";
    }
    return "";
}

// The carrier of answer 3: empty or 0 for all; other text than a whole
// number raises.
int ChosenCarrier()
{
    const std::string text = Trim(ReportAnswer(3));
    if (text.empty())
        return 0;
    std::size_t used = 0;
    const long long number = std::stoll(text, &used);
    if (used != text.size())
        throw EVxException("The carrier number \"" + text + "\" is not a whole number");
    return static_cast<std::int16_t>(number);
}

TDeliveryChoice ReadChoice(TVariant variant)
{
    TDeliveryChoice c;
    if (variant != TVariant::Shopper)
        c.VacationRoute = GetConfigInt("List.Newspaper.VacationPackRoute");
    c.Carrier = ChosenCarrier();
    c.Alternates = !ReportAnswer(4).empty();
    if (Trim(ReportAnswer(5)).empty())
        SetReportAnswer(5, "3");
    const std::string kind = ReportAnswer(5);
    c.Kind = kind == "1" || kind == "2" || kind == "3" ? kind[0] : 0;
    c.StatusBelow = variant != TVariant::Shopper && !ReportAnswer(6).empty() ? 3 : 2;
    return c;
}

// The newspaper's delivery-day filter: on for a daily paper, the rates
// delivered on the weekday of the last close.
bool PrepareDayFilter()
{
    if (GetConfigString("List.Newspaper.Schedule.Frequency") != "D")
        return false;
    const TDateTime last = StrToDateLenient(GetConfigString("List.LastCloseIssueDate").substr(0, 50));
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const long day = static_cast<long>(std::floor(last));
    const int weekday = static_cast<int>(((day % 7) + 7) % 7);  // 0 Saturday, 1 Sunday ...
    const int sundayFirst = weekday == 0 ? 7 : weekday;         // Sunday 1 .. Saturday 7
    TPdmList& list = GatherList();
    inserts::LoadRateDeliveryDays(list.dbcList, list.ibtList, kDays[sundayFirst - 1]);
    return true;
}

struct TVariantInfo {
    const char* Progress;
    TKey (*Rules)(const TKeyRules&, const TDeliveryRow&);
};

void GatherHomeDelivery(TVariant variant, std::uint8_t& result)
{
    static const TVariantInfo kInfo[] = {{"Home Delivery Key ", CombinedKey},
                                         {"Home Delivery NP Key ", NewspaperKey},
                                         {"Home Delivery Shppr Key ", ShopperKey}};
    const TVariantInfo& info = kInfo[static_cast<int>(variant)];
    TPdmList& list = GatherList();
    TVxFBDataSet& memos = list.DataSet("ridsMemos");
    memos.Close();
    memos.SelectSQL = JoinSelectLines({"Select * ", "From TBL_MEMO ", "Where (MEMO_TYPE = 2) ", "Order by MEMO_DATE DESC "});
    const TDeliveryChoice choice = ReadChoice(variant);
    const TKeyRules rules(choice);
    const bool dayFilter = variant == TVariant::Newspaper && PrepareDayFilter();

    TVxFBQuery scan(list.dbcList, list.ibtList);
    scan.SetSQL(JoinSelectLines({"Select * ", "From TBL_ADDRESS ", ScanCondition(variant, choice)}));
    TVxFBQuery update(list.dbcList, list.ibtList);
    update.SetSQL("update TBL_ADDRESS set REPORT_SORT = :REPORT_SORT where ADDRESS_ID = :ADDRESS_ID");
    for (scan.ExecQuery(); !scan.Eof(); scan.Next()) {
        const TDeliveryRow row = ReadRow(scan);
        TKey key;
        const bool dayMissed = dayFilter && !inserts::RateDeliveredOnDay(static_cast<int>(row.Rate.value_or(0)));
        if (choice.Kind != 0 && !dayMissed)
            key = info.Rules(rules, row);
        update.ParamByName("REPORT_SORT").SetValue(key ? TVxFBValue::FromString(*key) : TVxFBValue::Null());
        update.ParamByName("ADDRESS_ID").SetAsInt64(row.Id);
        update.ExecQuery();
        if (row.Id % 25 == 0)
            AddGatherProgress(info.Progress + std::to_string(row.Id));
        if (!CheckGatherCancel(result))
            break;
    }
    scan.Close();
    TVxFBQuery& records = SetSelectText(
        "ibq_RFile1", {"Select * ", "From TBL_ADDRESS ", ReportCondition(variant, choice), "Order by REPORT_SORT "});
    if (TVxFBParam* carrier = records.FindParam("CARRIER"))
        carrier->SetAsInteger(choice.Carrier);
    list.DataSet("ridsAddress").SelectSQL = "Select * From TBL_ADDRESS";
    if (result != kGatherCancelled && result != kGatherNothing)
        OpenAndCheckRecords(result, records);
}

}  // namespace

std::string HomeDeliveryCarrierPart(unsigned carrier)
{
    char text[16];
    std::snprintf(text, sizeof text, "%3u", carrier);
    return text;
}

std::string HomeDeliveryStreetPart(const std::string* line)
{
    std::string street = line ? ParseAddressLineForSort(line->substr(0, 50)).substr(0, 50) : std::string();
    street.resize(50, ' ');
    return street;
}

std::string HomeDeliverySequencePart(unsigned sequence)
{
    char text[16];
    std::snprintf(text, sizeof text, "%10u", sequence);
    return text;
}

void GatherHomeDeliveryKeys(std::uint8_t& result) { GatherHomeDelivery(TVariant::Both, result); }
void GatherHomeDeliveryNPKeys(std::uint8_t& result) { GatherHomeDelivery(TVariant::Newspaper, result); }
void GatherHomeDeliveryShopperKeys(std::uint8_t& result) { GatherHomeDelivery(TVariant::Shopper, result); }
