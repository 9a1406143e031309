// The plain rules of the close's renewal step: which renewal messages are
// present, the notice windows the renewal report set reads, whether notices
// are due at this close, the expiration thresholds and which reports run.
// No database here; DoRenewals (CloseRenewals.cpp) reads the inputs and
// acts on the plan.
#pragma once

#include "base/VxCalendar.h"

#include <array>
#include <string>
#include <vector>

namespace closeissue {

// A window of dates; the empty window starts after it ends (01/02/1900 to 01/01/1900).
struct TDateWindow {
    TDateTime start = 0;
    TDateTime end = 0;
    bool operator==(const TDateWindow&) const = default;
};
TDateWindow EmptyWindow();

// One series of notices: first and second notice windows and the expiration date.
struct TSeriesWindows {
    TDateWindow first = EmptyWindow();
    TDateWindow second = EmptyWindow();
    TDateTime expiration = EncodeDate(1900, 1, 2);
};

struct TRenewalWindows {
    TSeriesWindows renewal;
    TSeriesWindows secondSeries;
    TSeriesWindows newSubscribers;
    TDateWindow type3 = EmptyWindow();
};

// The windows of the running close, read by the renewal report set.
extern TRenewalWindows RenewalWindows;

// ---- renewal messages ----

struct TSeriesMessages {
    bool first = false;
    bool second = false;
    bool expiration = false;
};
struct TRenewalMessages {
    TSeriesMessages renewal;         // type 1
    TSeriesMessages newSubscribers;  // type 2
    TSeriesMessages secondSeries;    // type 6
    bool type3 = false;              // (3,1)
};
struct TMessageRow {
    int type = 0;
    int number = 0;
    std::string text;
};
// True when the text has a printable character (32 to 126) other than blanks.
bool MessageHasText(const std::string& text);
// Presence in the rows' order: a present second notice clears a first read before it.
TRenewalMessages ReadMessagePresence(const std::vector<TMessageRow>& rows);

// ---- dates ----

// The n-th Monday after (before) `date`, the date itself not counted.
TDateTime NthMondayAfter(TDateTime date, int n);
TDateTime NthMondayBefore(TDateTime date, int n);
TDateTime MondayOnOrBefore(TDateTime date);
// The last day of the month before the date's month.
TDateTime EndOfPreviousMonth(TDateTime date);

// ---- the plan of one close ----

enum TNotifyFrequency { kNotifyNone = 1, kNotifyWeekly = 2, kNotifyBiweekly = 3, kNotifyMonthly = 4 };

// An expiration box of the dialog and its picker.
struct TExpirationBox {
    bool checked = false;
    TDateTime date = 0;
};
// Threshold order, as closeissue::ExpirationDates keeps them.
enum TExpirationKind { kExpireCurrent, kExpireNew, kExpireSample, kExpireComp, kExpireRequester };

struct TRenewalSettings {
    int frequency = kNotifyNone;
    int notifyReport = 0;
    bool automaticExpiration = false;
    int currentExpireDays = 0;
    int newExpireDays = 0;
    bool applyExpireDaysMonthly = false;
    TDateTime lastRenewals = 0;  // 0: never
    TDateTime lastNewSubs = 0;
    TDateTime closeDate = 0;
    std::array<TExpirationBox, 5> boxes {};  // by TExpirationKind
};

// A report of the renewal set: its information line and sub-division code.
struct TRenewalReport {
    std::string line;
    std::string code;
    bool operator==(const TRenewalReport&) const = default;
};

struct TRenewalPlan {
    TRenewalWindows windows;
    bool renewalsDone = false;
    bool newDone = false;
    std::array<TDateTime, 5> thresholds {};  // 0: nobody of the kind expires
    bool runReports = false;                 // "Do Sub Renewal Reports"
    bool runExpirations = false;             // the expiration list and the expirations
    std::vector<TRenewalReport> reports;     // in their order, the renewal log not included
    bool renewalLog = false;
    // SET_DATE of the threshold rows 46 and 50 (0001-01-01 stands for a threshold 0).
    TDateTime currentRowDate = 0;
    TDateTime newRowDate = 0;
};

// The windows of one series (renewal or second series) for the frequency.
TSeriesWindows SeriesWindows(const TRenewalSettings& s, const TSeriesMessages& m);
TSeriesWindows NewSubscriberWindows(const TRenewalSettings& s, const TSeriesMessages& m);
TRenewalPlan PlanRenewals(const TRenewalSettings& s, const TRenewalMessages& m);

// The payment DESCRIPTION of an expired subscriber (code 37) or of its
// vacation stop row (code 39); empty when no rule matches.
std::string ExpireDescription(int noticeType, int payType, bool vacationStop);

}  // namespace closeissue
