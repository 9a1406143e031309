// The windows of a scheduled renewal notice run (see RenewalNoticeRun.h).
#include "reports/gather/renewals/RenewalNoticeRun.h"

int ScheduledMessageNumber = 0;

void ClearNoticeWindows(TReportExecute& exec)
{
    for (auto& kind : exec.NoticeWindows)
        for (auto& window : kind)
            window = {EncodeDate(1900, 1, 2), EncodeDate(1900, 1, 1)};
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
