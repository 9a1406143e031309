// The renewal step's rules: message presence, notice windows, when notices
// are due, thresholds and reports, expiration texts; and the amount of an
// automatic payment.
#include "closeissue/run/CloseRenewalRules.h"
#include "closeissue/run/CloseSubscriberSteps.h"
#include "foundation/text/VxDateTime.h"

#include <gtest/gtest.h>

using namespace closeissue;

namespace {

TDateTime D(const char* us) { return StrToDateTimeUS(us); }
TDateWindow W(const char* from, const char* to) { return {D(from), D(to)}; }

TRenewalMessages Messages(const std::vector<TMessageRow>& rows) { return ReadMessagePresence(rows); }

TRenewalSettings Weekly(const char* close = "07/08/2026")
{
    TRenewalSettings s;
    s.frequency = kNotifyWeekly;
    s.closeDate = D(close);
    s.lastRenewals = D("07/01/2026");
    s.lastNewSubs = D("07/01/2026");
    return s;
}

}  // namespace

TEST(RenewalMessages, PresenceIgnoresControlCharactersAndASecondNoticeClearsTheFirstReadBeforeIt)
{
    EXPECT_FALSE(MessageHasText(" \t\r\n\x01 "));
    EXPECT_TRUE(MessageHasText("  Renew now "));
    const TRenewalMessages both = Messages({{1, 1, "First"}, {1, 2, "Second"}, {6, 2, "Again"}, {6, 1, "Later first"}});
    EXPECT_FALSE(both.renewal.first);
    EXPECT_TRUE(both.renewal.second);
    // A first notice read after the second stays.
    EXPECT_TRUE(both.secondSeries.first);
    EXPECT_TRUE(both.secondSeries.second);
    const TRenewalMessages blank = Messages({{1, 1, "First"}, {1, 2, " \t "}, {2, 1, "New"}, {3, 1, "Card"}});
    EXPECT_TRUE(blank.renewal.first);
    EXPECT_TRUE(blank.newSubscribers.first);
    EXPECT_TRUE(blank.type3);
}

TEST(RenewalWindows, MondaysCountFromTheDayAfterOrBefore)
{
    // 07/08/2026 is a Wednesday; 07/13/2026 a Monday.
    EXPECT_EQ(NthMondayAfter(D("07/08/2026"), 1), D("07/13/2026"));
    EXPECT_EQ(NthMondayAfter(D("07/13/2026"), 1), D("07/20/2026"));
    EXPECT_EQ(NthMondayBefore(D("07/13/2026"), 1), D("07/06/2026"));
    EXPECT_EQ(MondayOnOrBefore(D("07/13/2026")), D("07/13/2026"));
    EXPECT_EQ(MondayOnOrBefore(D("07/12/2026")), D("07/06/2026"));
    EXPECT_EQ(EndOfPreviousMonth(D("03/15/2024")), D("02/29/2024"));
}

TEST(RenewalWindows, EachFrequencyAndMessageSet)
{
    struct Case {
        int frequency;
        std::vector<TMessageRow> rows;
        TDateWindow first, second;
    };
    const TDateWindow none = EmptyWindow();
    const Case cases[] = {
        {kNotifyWeekly, {{1, 1, "x"}}, W("07/27/2026", "08/02/2026"), none},
        {kNotifyWeekly, {{1, 1, "x"}, {1, 2, "y"}}, W("08/17/2026", "08/23/2026"), W("07/20/2026", "07/26/2026")},
        {kNotifyWeekly, {}, none, none},
        {kNotifyBiweekly, {{1, 1, "x"}}, W("08/03/2026", "08/16/2026"), none},
        {kNotifyBiweekly, {{1, 2, "y"}}, W("08/17/2026", "08/30/2026"), W("07/20/2026", "08/02/2026")},
        {kNotifyMonthly, {{1, 1, "x"}}, W("08/01/2026", "08/31/2026"), none},
        {kNotifyMonthly, {{1, 2, "y"}}, W("08/01/2026", "08/31/2026"), W("07/01/2026", "07/31/2026")},
    };
    for (const Case& c : cases) {
        TRenewalSettings s = Weekly();
        s.frequency = c.frequency;
        const TSeriesWindows w = SeriesWindows(s, Messages(c.rows).renewal);
        EXPECT_EQ(w.first, c.first) << c.frequency << " " << c.rows.size();
        EXPECT_EQ(w.second, c.second) << c.frequency << " " << c.rows.size();
    }
    // New subscribers look back: 3rd Monday before alone, else 2nd and 4th.
    const TSeriesWindows alone = NewSubscriberWindows(Weekly(), Messages({{2, 1, "x"}}).newSubscribers);
    EXPECT_EQ(alone.first, W("06/22/2026", "06/28/2026"));
    const TSeriesWindows both = NewSubscriberWindows(Weekly(), Messages({{2, 1, "x"}, {2, 2, "y"}}).newSubscribers);
    EXPECT_EQ(both.first, W("06/29/2026", "07/05/2026"));
    EXPECT_EQ(both.second, W("06/15/2026", "06/21/2026"));
}

TEST(RenewalPlan, NoticesAreDueByFrequency)
{
    struct Case {
        int frequency;
        const char* last;
        const char* close;
        bool due;
    };
    const Case cases[] = {
        {kNotifyWeekly, "07/01/2026", "07/08/2026", true},
        {kNotifyWeekly, "07/06/2026", "07/08/2026", false},   // this week's Monday is not later
        {kNotifyBiweekly, "06/29/2026", "07/08/2026", false},  // the Monday of the week before
        {kNotifyBiweekly, "06/28/2026", "07/08/2026", true},
        {kNotifyMonthly, "06/15/2026", "07/10/2026", false},  // not after the 10th
        {kNotifyMonthly, "06/15/2026", "07/15/2026", true},
        {kNotifyMonthly, "07/15/2025", "07/20/2026", false},  // the same month a year later
        {kNotifyNone, "01/01/2020", "07/08/2026", false},
    };
    for (const Case& c : cases) {
        TRenewalSettings s = Weekly(c.close);
        s.frequency = c.frequency;
        s.lastRenewals = D(c.last);
        EXPECT_EQ(PlanRenewals(s, {}).renewalsDone, c.due) << c.frequency << " " << c.last << " " << c.close;
    }
    // Never processed counts from 01/01/1980.
    TRenewalSettings never = Weekly();
    never.lastRenewals = never.lastNewSubs = 0;
    const TRenewalPlan p = PlanRenewals(never, {});
    EXPECT_TRUE(p.renewalsDone);
    EXPECT_TRUE(p.newDone);
}

TEST(RenewalPlan, AutomaticThresholdsReportsAndRowDates)
{
    TRenewalSettings s = Weekly();
    s.automaticExpiration = true;
    s.currentExpireDays = 30;
    s.newExpireDays = 10;
    s.notifyReport = 2;
    s.boxes[kExpireSample] = {true, D("06/30/2026")};
    const TRenewalMessages m = Messages({{1, 1, "x"}, {1, 3, "z"}, {3, 1, "card"}});
    const TRenewalPlan p = PlanRenewals(s, m);
    EXPECT_EQ(p.thresholds[kExpireCurrent], D("06/08/2026"));
    EXPECT_EQ(p.thresholds[kExpireNew], D("06/28/2026"));
    EXPECT_EQ(p.thresholds[kExpireSample], D("06/30/2026"));
    EXPECT_EQ(p.thresholds[kExpireComp], 0);
    EXPECT_EQ(p.windows.renewal.expiration, D("06/08/2026"));
    EXPECT_EQ(p.windows.type3, p.windows.renewal.first);
    EXPECT_TRUE(p.runExpirations);
    EXPECT_EQ(p.reports, (std::vector<TRenewalReport> {{"Expiration List", "0"}, {"Labels", "3"}}));
    EXPECT_TRUE(p.renewalLog);
    EXPECT_EQ(p.currentRowDate, D("06/08/2026"));
    EXPECT_EQ(p.newRowDate, D("06/28/2026"));

    // Monthly without the day counts expires through the end of the month before.
    TRenewalSettings monthly = s;
    monthly.frequency = kNotifyMonthly;
    monthly.lastRenewals = D("06/15/2026");
    monthly.closeDate = D("07/15/2026");
    EXPECT_EQ(PlanRenewals(monthly, m).thresholds[kExpireCurrent], D("06/30/2026"));
}

TEST(RenewalPlan, FrequencyNoneExpiresOnlyThroughTheBoxes)
{
    TRenewalSettings s = Weekly();
    s.frequency = kNotifyNone;
    s.automaticExpiration = true;  // treated as off
    TRenewalPlan p = PlanRenewals(s, Messages({{1, 1, "x"}}));
    EXPECT_FALSE(p.runReports);
    EXPECT_FALSE(p.runExpirations);
    EXPECT_FALSE(p.renewalLog);
    EXPECT_EQ(p.currentRowDate, D("01/01/1980"));

    s.boxes[kExpireCurrent] = {true, D("06/01/2026")};
    p = PlanRenewals(s, {});
    EXPECT_TRUE(p.runExpirations);
    EXPECT_EQ(p.reports, (std::vector<TRenewalReport> {{"Expiration List", "0"}}));
    EXPECT_EQ(p.thresholds[kExpireCurrent], D("06/01/2026"));
    EXPECT_EQ(p.currentRowDate, D("06/01/2026"));
    // The new-subscriber row follows its own box: unchecked, 01/01/1980.
    EXPECT_EQ(p.newRowDate, D("01/01/1980"));
}

TEST(RenewalPlan, ExpirationTextsByNoticeAndPayType)
{
    struct Case {
        int notice, pay;
        const char* expire;
        const char* vacation;
    };
    const Case cases[] = {
        {1, 1, "Renewal Expire", "Renewal Vac Stop"}, {3, 1, "Renewal Expire", "Renewal Vac Stop"},
        {2, 1, "New Expire", "New Vac Stop"},         {1, 3, "Comp Expire", "Comp Vac Stop"},
        {1, 4, "Sample Expire", "Sample Vac Stop"},   {1, 5, "Requester Expire", "Request Vac Stop"},
        {3, 4, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpireDescription(c.notice, c.pay, false), c.expire);
        EXPECT_EQ(ExpireDescription(c.notice, c.pay, true), c.vacation);
    }
}

TEST(AutopayAmount, TaxByDistrictRoundsCentsHalvesAwayFromZero)
{
    const auto C = [](const char* text) { return Currency::FromString(text); };
    EXPECT_EQ(AutopayAmount(C("12.50"), true, C("0.07"), C("9")), C("13.38"));
    EXPECT_EQ(AutopayAmount(C("2.50"), true, C("0.05"), C("9")), C("2.63"));  // 0.125 -> 0.13
    EXPECT_EQ(AutopayAmount(C("12.50"), true, std::nullopt, C("9")), C("12.50"));
    EXPECT_EQ(AutopayAmount(C("12.50"), false, C("0.07"), C("0.75")), C("13.25"));
}
