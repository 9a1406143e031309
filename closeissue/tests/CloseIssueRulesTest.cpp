// The close of issue's plain rules as tables: service age, the next issue,
// entries, the order of closes, Mailer IDs, saturation and the line keys.
#include "closeissue/run/CloseIssueRules.h"

#include "foundation/text/VxDateTime.h"

#include <gtest/gtest.h>

using namespace closeissue;

namespace {

TWeekdayFlags Days(std::initializer_list<int> isoDays)
{
    TWeekdayFlags flags {};
    for (int day : isoDays) flags[static_cast<std::size_t>(day - 1)] = true;
    return flags;
}

}  // namespace

TEST(ServiceAge, PictureAndTipFollowTheDaysSinceServicing)
{
    const TDateTime now = EncodeDateTime(2026, 7, 10, 15, 0, 0, 0);
    struct Case {
        double daysAgo;
        const char* picture;
        const char* tip;
    } cases[] = {
        {20, "CASSgood.bmp", "This list has been serviced within the last 20 days."},
        {60, "CASSnoECR.bmp", "It has been over 20 days since this list was serviced."},
        {61, "CASSbad.bmp", "It has been over 60 days since this list was serviced."},
        {81, "CASSbad.bmp", "With over 80 days since this list was serviced you risk having your mail rejected."},
        {40000, "CASSbad.bmp", "With over 80 days since this list was serviced you risk having your mail rejected."},
    };
    for (const auto& c : cases) {
        const TServiceAge age = ServiceAgeOf(now - c.daysAgo, now);
        EXPECT_TRUE(age.shown) << c.daysAgo;
        EXPECT_EQ(age.picture, c.picture) << c.daysAgo;
        EXPECT_EQ(age.tip, c.tip) << c.daysAgo;
    }
    const TServiceAge never = ServiceAgeOf(0, now);
    EXPECT_FALSE(never.shown);
    EXPECT_TRUE(never.picture.empty());
    EXPECT_TRUE(never.tip.empty());
}

TEST(NextIssue, FoundFromTheSchedulesAfterTheLastClose)
{
    struct Case {
        const char* name;
        TDateTime base;
        int newspaperType;
        TWeekdayFlags newspaper;
        bool shopperEnabled;
        TWeekdayFlags shopper;
        const char* newspaperDate;
        const char* shopperDate;
        const char* type;
    } cases[] = {
        {"Mon+Thu after a Monday", EncodeDate(2024, 1, 8), 1, Days({1, 4}), false, {}, "01/11/2024", "", "Newspaper"},
        {"Wednesday shopper comes first", EncodeDate(2024, 1, 8), 1, Days({1, 4}), true, Days({3}), "", "01/10/2024", "Shopper"},
        {"Sunday only after a Sunday", EncodeDate(2024, 1, 7), 1, Days({7}), false, {}, "01/14/2024", "", "Newspaper"},
        {"same weekday", EncodeDate(2024, 1, 8), 1, Days({5}), true, Days({5}), "01/12/2024", "01/12/2024", "Newspaper + Shopper"},
        {"no weekday at all", EncodeDate(2024, 1, 8), 1, {}, true, {}, "", "", "Newspaper"},
        {"no newspaper ignores its days", EncodeDate(2024, 1, 8), 0, Days({2}), false, {}, "", "", "Newspaper"},
        {"weekly on Wednesday", EncodeDate(2026, 7, 1), 1, Days({3}), false, {}, "07/08/2026", "", "Newspaper"},
    };
    for (const auto& c : cases) {
        const TNextIssue next = FindNextIssue(c.base, c.newspaperType, c.newspaper, c.shopperEnabled, c.shopper);
        EXPECT_EQ(next.newspaperDate, c.newspaperDate) << c.name;
        EXPECT_EQ(next.shopperDate, c.shopperDate) << c.name;
        EXPECT_EQ(PublicationType(next), c.type) << c.name;
    }
}

TEST(NextIssue, LastPublicationDayStepsBackToAScheduledDay)
{
    // Saturday 2024-01-13 with a Wednesday schedule: Wednesday 2024-01-10.
    EXPECT_EQ(LastPublicationDay(EncodeDate(2024, 1, 13), Days({3})), EncodeDate(2024, 1, 10));
    EXPECT_EQ(LastPublicationDay(EncodeDate(2024, 1, 10), Days({3})), EncodeDate(2024, 1, 10));
    // No day scheduled: Monday counts.
    EXPECT_EQ(LastPublicationDay(EncodeDate(2024, 1, 10), {}), EncodeDate(2024, 1, 8));
}

TEST(Entries, WeightsAndTrayCounts)
{
    struct Weight {
        const char* text;
        double high;
        const char* written;  // nullptr: refused
    } weights[] = {
        {".5", 4.4, "0.5"},   {" 1.25 ", 4.4, "1.25"}, {"0.0003", 4.4, nullptr}, {"4.4", 4.4, nullptr},
        {"4.39", 4.4, "4.39"}, {"abc", 4.4, nullptr},   {"", 4.4, nullptr},       {"0.9999", 0.9999, nullptr},
        {"0.2", 0.9999, "0.2"},
    };
    for (const auto& w : weights) {
        const auto result = CheckWeight(w.text, 0.0003, w.high);
        if (w.written)
            EXPECT_EQ(result.value_or("<refused>"), w.written) << w.text;
        else
            EXPECT_FALSE(result.has_value()) << w.text;
    }
    struct Tray {
        const char* text;
        const char* written;
    } trays[] = {
        {"12", "0012"}, {"0010", nullptr}, {"0011", "0011"}, {"9998", "9998"}, {"9999", nullptr},
        {"12345", nullptr}, {"00ab", nullptr}, {"", nullptr}, {"10", nullptr},
    };
    for (const auto& t : trays) {
        const auto result = CheckTrayCount(t.text);
        if (t.written)
            EXPECT_EQ(result.value_or("<refused>"), t.written) << t.text;
        else
            EXPECT_FALSE(result.has_value()) << t.text;
    }
}

TEST(Entries, OrderOfCloses)
{
    const TDateTime close = EncodeDate(2026, 7, 8);
    const auto same = OrderCheckTexts(true, close, close, 0, 0);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0],
              "Newspaper Close Issue Date must be > the last Newspaper close issue date.\n\r\n\rNewspaper Last close "
              "issue date was: 07/08/2026\n\r\n\rCurrent date trying to be closed for is: 07/08/2026\n\r\n\rClose Issue "
              "is canceled.");
    EXPECT_TRUE(OrderCheckTexts(true, close, close - 7, 0, 0).empty());
    // A fixed schedule checks the shopper only.
    EXPECT_TRUE(OrderCheckTexts(false, close, close, 0, 0).empty());
    const auto shopper = OrderCheckTexts(false, 0, 0, close, close + 1);
    ASSERT_EQ(shopper.size(), 1u);
    EXPECT_EQ(shopper[0].rfind("Shopper Close Issue Date must be > the last Shopper close issue date.", 0), 0u);
}

TEST(Entries, MailerIDs)
{
    for (const char* valid : {"912345678", "123456"}) EXPECT_TRUE(IsValidMailerID(valid)) << valid;
    for (const char* invalid : {"912345", "12345678", "812345678", ""}) EXPECT_FALSE(IsValidMailerID(invalid)) << invalid;
    const std::string question = MailerIDQuestion(true, false);
    EXPECT_NE(question.find("Periodical Mail"), std::string::npos);
    EXPECT_EQ(question.find("Marketing  Mail"), std::string::npos);
    EXPECT_NE(question.find(std::string("Business Customer Gateway at ") + kBusinessGatewayAddress + "."), std::string::npos);
}

TEST(Saturation, MinimumOfARoute)
{
    EXPECT_EQ(SaturationMinimum(200, 150, false), 150);
    EXPECT_EQ(SaturationMinimum(200, 150, true), 135);
    EXPECT_EQ(SaturationMinimum(0, 0, false), 0);
    EXPECT_EQ(SaturationMinimum(3, 3, false), 2);  // 2.25 rounds to 2
    EXPECT_EQ(SaturationMinimum(2, 2, false), 2);  // 1.5 rounds up
}

TEST(RunLines, AuditAndForm3526LinesAreFoundOrAdded)
{
    std::vector<std::string> audit;
    EXPECT_EQ(FindAuditLine(audit, "001 00002 T 0000000"), 0);
    EXPECT_EQ(audit[0], "001 00002 T 0000000");
    audit[0] = "001 00002 T 0000007";
    EXPECT_EQ(FindAuditLine(audit, "001 00002 T"), 0);
    EXPECT_EQ(FindAuditLine(audit, "001 00002 F"), 1);
    EXPECT_EQ(Columns(audit[0], 13, 19), "0000007");
    std::vector<std::string> form;
    EXPECT_EQ(FindForm3526Line(form, "0001 P"), 0);
    EXPECT_EQ(FindForm3526Line(form, "0001 C"), 1);
    EXPECT_EQ(FindForm3526Line(form, "0001 P"), 0);
    EXPECT_EQ(form[1], "0001 C 0000000");
}

TEST(Readiness, LinesTellWhatToConfigure)
{
    TReadinessFacts ready;
    ready.newspaperType = 1;
    ready.anyCloseDate = true;
    ready.poeZip = "12345";
    ready.addressCount = 3;
    EXPECT_TRUE(ReadinessLines(ready).empty());
    for (const char* zip : {"abc", "00000", ""}) {
        TReadinessFacts bad = ready;
        bad.poeZip = zip;
        const auto lines = ReadinessLines(bad);
        ASSERT_EQ(lines.size(), 2u) << zip;
        EXPECT_EQ(lines[0], "You have not specified a 5-digit Post Office of Entry") << zip;
    }
    TReadinessFacts few = ready;
    few.addressCount = 2;
    EXPECT_EQ(ReadinessLines(few), std::vector<std::string> {"You must have at least 3 addresses in your list."});
    TReadinessFacts twoGroups = few;
    twoGroups.anyCloseDate = false;
    EXPECT_EQ(ReadinessLines(twoGroups).size(), 5u);  // three lines, a blank, one line
    TReadinessFacts drops = ready;
    drops.dropShipmentsWithoutZip = {"Annex", "Dock  "};
    const auto lines = ReadinessLines(drops);
    ASSERT_EQ(lines.size(), 7u);  // three lines per point, a blank between
    EXPECT_EQ(lines[0], "The mail entry point \"Annex\" creates an 8125 PVDS form but has no entry");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "The mail entry point \"Dock\" creates an 8125 PVDS form but has no entry");
}

TEST(IncomeMonth, LaterMonthOrYear)
{
    EXPECT_TRUE(IsLaterMonth(EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 1)));
    EXPECT_TRUE(IsLaterMonth(EncodeDate(2023, 12, 31), EncodeDate(2024, 1, 1)));
    EXPECT_FALSE(IsLaterMonth(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)));
    EXPECT_FALSE(IsLaterMonth(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 29)));
}
