// The renewal step's plain rules (see CloseRenewalRules.h).
#include "closeissue/run/CloseRenewalRules.h"

#include "closeissue/run/CloseIssueRules.h"

namespace closeissue {

TRenewalWindows RenewalWindows;

namespace {

TDateWindow Days(TDateTime start, int length) { return {start, start + length - 1}; }

TDateWindow MonthOf(int year, int month)
{
    if (month > 12) {
        month = 1;
        ++year;
    }
    return {EncodeDate(year, month, 1), EncodeDate(year, month, DaysInMonth(year, month))};
}

bool AutomaticExpiration(const TRenewalSettings& s)
{
    return s.automaticExpiration && s.frequency != kNotifyNone;
}

bool AnyBox(const TRenewalSettings& s)
{
    for (const TExpirationBox& box : s.boxes)
        if (box.checked) return true;
    return false;
}

TDateTime Picker(const TRenewalSettings& s, TExpirationKind kind)
{
    const TExpirationBox& box = s.boxes[kind];
    return box.checked ? DateOf(box.date) : 0;
}

bool RenewalsDue(const TRenewalSettings& s, TDateTime last)
{
    switch (s.frequency) {
    case kNotifyWeekly:
        return MondayOnOrBefore(s.closeDate) > last;
    case kNotifyBiweekly:
        return MondayOnOrBefore(s.closeDate) - 7 > last;
    case kNotifyMonthly: {
        const VxDateParts close = DecodeDate(s.closeDate);
        return close.month != DecodeDate(last).month && close.day > 10;
    }
    default:
        return false;
    }
}

}  // namespace

TDateWindow EmptyWindow() { return {EncodeDate(1900, 1, 2), EncodeDate(1900, 1, 1)}; }

bool MessageHasText(const std::string& text)
{
    for (unsigned char c : text)
        if (c > 32 && c <= 126) return true;
    return false;
}

TRenewalMessages ReadMessagePresence(const std::vector<TMessageRow>& rows)
{
    TRenewalMessages m;
    for (const TMessageRow& row : rows) {
        if (!MessageHasText(row.text)) continue;
        TSeriesMessages* series = row.type == 1 ? &m.renewal : row.type == 2 ? &m.newSubscribers
                                                  : row.type == 6 ? &m.secondSeries : nullptr;
        if (row.type == 3 && row.number == 1) m.type3 = true;
        if (!series) continue;
        if (row.number == 1) series->first = true;
        if (row.number == 2) {
            series->second = true;
            series->first = false;
        }
        if (row.number == 3) series->expiration = true;
    }
    return m;
}

TDateTime NthMondayAfter(TDateTime date, int n)
{
    TDateTime day = DateOf(date);
    for (int met = 0; met < n;)
        if (IsoWeekday(++day) == 1) ++met;
    return day;
}

TDateTime NthMondayBefore(TDateTime date, int n)
{
    TDateTime day = DateOf(date);
    for (int met = 0; met < n;)
        if (IsoWeekday(--day) == 1) ++met;
    return day;
}

TDateTime MondayOnOrBefore(TDateTime date) { return DateOf(date) - (IsoWeekday(date) - 1); }

TDateTime EndOfPreviousMonth(TDateTime date)
{
    const VxDateParts d = DecodeDate(date);
    return EncodeDate(d.year, d.month, 1) - 1;
}

TSeriesWindows SeriesWindows(const TRenewalSettings& s, const TSeriesMessages& m)
{
    TSeriesWindows w;
    const TDateTime close = DateOf(s.closeDate);
    const VxDateParts d = DecodeDate(close);
    switch (s.frequency) {
    case kNotifyWeekly:
        if (m.second) w.second = Days(NthMondayAfter(close, 2), 7);
        if (m.second || m.first) w.first = Days(NthMondayAfter(close, m.second ? 6 : 3), 7);
        break;
    case kNotifyBiweekly:
        if (m.second) w.second = Days(NthMondayAfter(close, 2), 14);
        if (m.second || m.first) w.first = Days(NthMondayAfter(close, m.second ? 6 : 4), 14);
        break;
    case kNotifyMonthly:
        if (m.second) w.second = MonthOf(d.year, d.month);
        if (m.second || m.first) w.first = MonthOf(d.year, d.month + 1);
        break;
    default:
        return w;
    }
    const TExpirationBox& box = s.boxes[kExpireCurrent];
    if (m.expiration && (AutomaticExpiration(s) || box.checked)) {
        if (box.checked) w.expiration = DateOf(box.date);
        else if (s.frequency == kNotifyMonthly) w.expiration = EndOfPreviousMonth(close);
        else w.expiration = close - s.currentExpireDays;
    }
    return w;
}

TSeriesWindows NewSubscriberWindows(const TRenewalSettings& s, const TSeriesMessages& m)
{
    TSeriesWindows w;
    const TDateTime close = DateOf(s.closeDate);
    if (m.second) w.second = Days(NthMondayBefore(close, 4), 7);
    if (m.second || m.first) w.first = Days(NthMondayBefore(close, m.second ? 2 : 3), 7);
    const TExpirationBox& box = s.boxes[kExpireNew];
    if (m.expiration && (AutomaticExpiration(s) || box.checked))
        w.expiration = box.checked ? DateOf(box.date) : close - s.newExpireDays;
    return w;
}

TRenewalPlan PlanRenewals(const TRenewalSettings& s, const TRenewalMessages& m)
{
    TRenewalPlan p;
    const TDateTime close = DateOf(s.closeDate);
    const TDateTime never = EncodeDate(1980, 1, 1);
    const TDateTime lastRenewals = s.lastRenewals > 0 ? s.lastRenewals : never;
    const TDateTime lastNew = s.lastNewSubs > 0 ? s.lastNewSubs : never;
    const bool automatic = AutomaticExpiration(s);
    const bool monthly = s.frequency == kNotifyMonthly;
    const bool anyBox = AnyBox(s);

    p.renewalsDone = RenewalsDue(s, lastRenewals);
    if (p.renewalsDone) {
        p.windows.renewal = SeriesWindows(s, m.renewal);
        p.windows.secondSeries = SeriesWindows(s, m.secondSeries);
        if (m.type3) p.windows.type3 = m.renewal.second ? p.windows.renewal.second : p.windows.renewal.first;
    }
    p.newDone = s.frequency != kNotifyNone && MondayOnOrBefore(close) > lastNew;
    if (p.newDone) p.windows.newSubscribers = NewSubscriberWindows(s, m.newSubscribers);
    const bool done = p.renewalsDone || p.newDone;

    if (automatic) {
        const bool monthlyDays = monthly && s.applyExpireDaysMonthly;
        if (p.newDone || monthlyDays) p.thresholds[kExpireNew] = close - s.newExpireDays;
        if (p.renewalsDone || monthlyDays)
            p.thresholds[kExpireCurrent] = monthly && !s.applyExpireDaysMonthly ? EndOfPreviousMonth(close)
                                                                                 : close - s.currentExpireDays;
        for (TExpirationKind kind : {kExpireSample, kExpireComp, kExpireRequester}) p.thresholds[kind] = Picker(s, kind);
    } else if (anyBox) {
        for (int kind = kExpireCurrent; kind <= kExpireRequester; ++kind)
            p.thresholds[static_cast<std::size_t>(kind)] = Picker(s, static_cast<TExpirationKind>(kind));
    }

    p.runReports = (s.frequency != kNotifyNone && done) || (!automatic && anyBox);
    p.runExpirations = (automatic && done) || (!automatic && anyBox);
    if (p.runReports) {
        if (p.runExpirations) p.reports.push_back({"Expiration List", "0"});
        static const TRenewalReport kNotices[] = {{"Print to Mail", "6"}, {"Labels", "3"}, {"Post Card 1 Sided", "2"},
                                                  {"Invoice", "1"}, {"Mail Merge File", "5"}};
        if (done && s.notifyReport >= 1 && s.notifyReport <= 5) p.reports.push_back(kNotices[s.notifyReport - 1]);
    }
    p.renewalLog = s.frequency != kNotifyNone;

    const TDateTime none = EncodeDate(1, 1, 1);
    auto rowDate = [&](TExpirationKind kind, bool boxes) {
        if ((automatic && done) || (!automatic && boxes)) return p.thresholds[kind] == 0 ? none : p.thresholds[kind];
        return never;
    };
    p.currentRowDate = rowDate(kExpireCurrent, s.boxes[kExpireCurrent].checked || s.boxes[kExpireNew].checked);
    p.newRowDate = rowDate(kExpireNew, s.boxes[kExpireNew].checked);
    return p;
}

std::string ExpireDescription(int noticeType, int payType, bool vacationStop)
{
    static const char* const kExpire[] = {"Renewal Expire", "New Expire", "Comp Expire", "Sample Expire", "Requester Expire"};
    static const char* const kVacation[] = {"Renewal Vac Stop", "New Vac Stop", "Comp Vac Stop", "Sample Vac Stop",
                                            "Request Vac Stop"};
    const char* const* texts = vacationStop ? kVacation : kExpire;
    std::string text;
    if ((noticeType == 1 || noticeType == 3) && payType == 1) text = texts[0];
    if (noticeType == 2) text = texts[1];
    if (noticeType == 1 && payType == 3) text = texts[2];
    if (noticeType == 1 && payType == 4) text = texts[3];
    if (noticeType == 1 && payType == 5) text = texts[4];
    return text;
}

}  // namespace closeissue
