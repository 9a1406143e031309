// RenewalNoticeRun: what the code that starts a renewal notice run hands
// the renewal gatherer: the notice date windows (in the run record's
// NoticeWindows, by kind and window) and the message number of a
// scheduled run.
#pragma once

#include "base/VxCalendar.h"
#include "reports/engine/state/TReportExecute.h"

#include <string>

// The kinds of NoticeWindows: three windows each (message 1, message 2,
// expire message); gifts have the first only.
enum TNoticeKind { nkRenewals = 0, nkSamples = 1, nkRequesters = 2, nkNewSubscribers = 3, nkGifts = 4 };

// The message number of a scheduled notice run (1 to 6).
extern int ScheduledMessageNumber;

// Every window empty: from 01/02/1900 to 01/01/1900, which selects nothing.
void ClearNoticeWindows(TReportExecute& exec);
// The dates a close planned for its renewal reports ("SR_RT", ordinary
// mode): its renewal, requester (second series), new-subscriber and gift
// windows become the run's notice windows (the expire messages take the
// expiration date, on or before; the samples stay empty), and its
// expiration thresholds the cut-offs of the expiration list.
void TakeCloseRenewalDates(TReportExecute& exec);
// The windows of a scheduled run: for each kind asked (renewals, new
// subscribers, samples, requesters) message 1 or 4 sets its first window,
// 2 or 5 the second, 3 or 6 the third. Gives the notice code: a blank, the
// letter (R, N, S, Q) of the last kind set and the message digit; empty
// when no window was set.
std::string SetNoticeWindows(TReportExecute& exec, const bool kinds[4], int message, TDateTime from, TDateTime to);
