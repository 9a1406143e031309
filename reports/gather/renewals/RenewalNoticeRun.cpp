// The notice windows of a renewal notice run, a close's or a scheduled one (see RenewalNoticeRun.h).
#include "reports/gather/renewals/RenewalNoticeRun.h"

#include "closeissue/run/CloseIssueValues.h"
#include "closeissue/run/CloseRenewalRules.h"
#include "reports/gather/run/GatherState.h"

int ScheduledMessageNumber = 0;

void ClearNoticeWindows(TReportExecute& exec)
{
    for (auto& kind : exec.NoticeWindows)
        for (auto& window : kind)
            window = {EncodeDate(1900, 1, 2), EncodeDate(1900, 1, 1)};
}

namespace {

// A series' three windows: first notice, second notice, and the expiration
// date, which the ordinary selection reads as "on or before".
void SetSeries(std::array<TReportExecute::TNoticeWindow, 3>& kind, const closeissue::TSeriesWindows& series)
{
    kind[0] = {series.first.start, series.first.end};
    kind[1] = {series.second.start, series.second.end};
    kind[2] = {series.expiration, EncodeDate(1900, 1, 1)};
}

}  // namespace

void TakeCloseRenewalDates(TReportExecute& exec)
{
    using namespace closeissue;
    ClearNoticeWindows(exec);
    SetSeries(exec.NoticeWindows[nkRenewals], RenewalWindows.renewal);
    SetSeries(exec.NoticeWindows[nkRequesters], RenewalWindows.secondSeries);
    SetSeries(exec.NoticeWindows[nkNewSubscribers], RenewalWindows.newSubscribers);
    exec.NoticeWindows[nkGifts][0] = {RenewalWindows.type3.start, RenewalWindows.type3.end};
    GatherRun.InitialStartCutoff = ExpirationDates[kExpireNew];
    GatherRun.RenewalCutoffs = {ExpirationDates[kExpireCurrent], ExpirationDates[kExpireComp],
                                ExpirationDates[kExpireSample], ExpirationDates[kExpireRequester]};
}

std::string SetNoticeWindows(TReportExecute& exec, const bool kinds[4], int message, TDateTime from, TDateTime to)
{
    ClearNoticeWindows(exec);
    if (message < 1 || message > 6)
        return {};
    static const TNoticeKind kKinds[4] = {nkRenewals, nkNewSubscribers, nkSamples, nkRequesters};
    static const char kLetters[4] = {'R', 'N', 'S', 'Q'};
    char letter = 0;
    for (int k = 0; k < 4; ++k) {
        if (!kinds[k])
            continue;
        exec.NoticeWindows[kKinds[k]][(message - 1) % 3] = {from, to};
        letter = kLetters[k];
    }
    return letter ? std::string(" ") + letter + std::to_string(message) : std::string();
}
