// The plain rules of the address close, the issue counts and the carrier
// statistics, as tables.
#include "closeissue/run/CloseAddressRules.h"

#include <gtest/gtest.h>

using namespace closeissue;

TEST(CloseAddressRules, AddressTextTreatsEveryRunOfBlanksAlike)
{
    EXPECT_EQ(AddressText(std::string("12  MAIN ST"), std::nullopt), AddressText(std::string("12 MAIN ST"), std::nullopt));
    EXPECT_EQ(AddressText(std::string(" 12 main st "), std::string("Apt\t4")), "12MAINSTAPT4");
    EXPECT_NE(AddressText(std::string("12 MAIN ST"), std::nullopt), AddressText(std::string("14 MAIN ST"), std::nullopt));
    EXPECT_EQ(AddressText(std::nullopt, std::nullopt), "");
}

TEST(CloseAddressRules, IssueStopFlag)
{
    const TDateTime close = EncodeDate(2026, 7, 8);
    struct Case {
        std::optional<TDateTime> stop, start, initialStart;
        const char* flag;
    } cases[] = {
        {close, close + 1, std::nullopt, "T"},          // restart still to come
        {close, close, std::nullopt, "F"},              // restarts with this issue
        {close - 3, std::nullopt, std::nullopt, "T"},   // stopped, no restart
        {close + 1, std::nullopt, std::nullopt, "F"},   // stop still to come
        {std::nullopt, std::nullopt, close + 7, "T"},   // first start after the issue
        {std::nullopt, std::nullopt, close, "F"},
    };
    for (const auto& c : cases) EXPECT_EQ(IssueStopFlag(c.stop, c.start, c.initialStart, close), c.flag);
}

namespace {

TClassChange ActiveCarrier()
{
    TClassChange c;
    c.status = c.lastStatus = 1;
    c.delivery = c.lastDelivery = 2;
    c.carrier = c.lastCarrier = 4;
    c.stopFlag = c.lastStopFlag = "F";
    c.payType = c.lastPayType = 1;
    return c;
}

}  // namespace

TEST(CloseAddressRules, NewspaperNotices)
{
    struct Case {
        const char* what;
        TClassChange change;
        std::vector<TCarrierNotice> notices;
    };
    std::vector<Case> cases;
    TClassChange c = ActiveCarrier();
    cases.push_back({"nothing changed", c, {}});
    c.stopFlag = "F";
    c.lastStopFlag = "T";
    c.carrier = 5;
    cases.push_back({"stop ended and carrier changed", c,
                     {{"RESTART this customer", 1, 5, false}, {"STOP this customer", 3, 4, false}}});
    c = ActiveCarrier();
    c.delivery = 1;
    cases.push_back({"carrier to mail", c, {{"STOP this customer", 2, 4, false}}});
    c = ActiveCarrier();
    c.payType = 1;
    c.lastPayType = 2;
    cases.push_back({"carrier collect to office pay", c, {{"Now Office Pay", 0, 4, false}}});
    c.payType = 2;
    c.lastPayType = 1;
    cases.push_back({"office pay to carrier collect", c, {{"Now Carrrier Collect", 0, 4, false}}});
    c = ActiveCarrier();
    c.stopFlag = "T";
    c.altAddressChanged = true;
    cases.push_back({"temporary stop", c, {{"STOP this customer TS", 2, 4, true}}});
    c = ActiveCarrier();
    c.addressChanged = true;
    cases.push_back({"moved on the same route", c,
                     {{"Change of address Start", 1, 4, false}, {"STOP this customer", 3, 4, false}}});
    c = ActiveCarrier();
    c.lastStatus = 2;
    cases.push_back({"started", c, {{"START this customer", 1, 4, false}}});
    c = ActiveCarrier();
    c.status = 2;
    cases.push_back({"expired", c, {{"STOP this customer", 2, 4, false}}});
    c = ActiveCarrier();
    c.delivery = c.lastDelivery = 1;
    c.lastAddressNull = true;
    cases.push_back({"mail subscriber first seen", c, {{"START this customer", 1, 4, false}}});
    for (const auto& k : cases) EXPECT_EQ(NewspaperNotices(k.change, true), k.notices) << k.what;
    // Before any close recorded last-close addresses, a missing one is no reason.
    EXPECT_TRUE(NewspaperNotices(cases.back().change, false).empty());
}

TEST(CloseAddressRules, ShopperNotices)
{
    TClassChange c = ActiveCarrier();
    c.carrier = 6;
    EXPECT_EQ(ShopperNotices(c, true),
              (std::vector<TCarrierNotice> {{"START this customer", 11, 6, false}, {"STOP this customer", 13, 4, false}}));
    c = ActiveCarrier();
    c.stopFlag = "F";
    c.lastStopFlag = "T";
    c.payType = 2;  // no pay-type notice for the shopper
    EXPECT_EQ(ShopperNotices(c, true), (std::vector<TCarrierNotice> {{"RESTART this customer", 11, 4, false}}));
}

TEST(CloseAddressRules, FirmCountsAndForm3526Copies)
{
    struct Case {
        int firmCount;
        int standardOwn, standardExtra, freeOwn, freeExtra;
    } cases[] = {{0, 1, 0, 1, 0}, {3, 1, 2, 3, 0}, {-3, 3, 0, 1, 2}, {1, 1, 0, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(StandardFirmCopies(c.firmCount).own, c.standardOwn) << c.firmCount;
        EXPECT_EQ(StandardFirmCopies(c.firmCount).extra, c.standardExtra) << c.firmCount;
        EXPECT_EQ(FreeFirmCopies(c.firmCount).own, c.freeOwn) << c.firmCount;
        EXPECT_EQ(FreeFirmCopies(c.firmCount).extra, c.freeExtra) << c.firmCount;
    }
    struct FormCase {
        bool paid;
        int firmCount, paidCopies, freeCopies;
    } forms[] = {{true, 0, 1, 0}, {false, 0, 0, 1}, {true, -3, 3, 0}, {false, -3, 2, 1}, {false, 3, 1, 2}};
    for (const auto& f : forms) {
        const TForm3526Copies copies = Form3526Copies(f.paid, f.firmCount);
        EXPECT_EQ(copies.paid, f.paidCopies) << f.paid << " " << f.firmCount;
        EXPECT_EQ(copies.free, f.freeCopies) << f.paid << " " << f.firmCount;
    }
}

TEST(CloseAddressRules, SpecialRoutesAndLines)
{
    EXPECT_EQ(SpecialRoute(1), 995);
    EXPECT_EQ(SpecialRoute(3), 997);
    EXPECT_EQ(SpecialRoute(5), 999);
    EXPECT_EQ(SpecialRoute(6), 0);
    EXPECT_EQ(SpecialRoute(0), 0);
    std::vector<std::string> lines {"002 00007 T 0000005"};
    AddToAuditLine(lines, 0, 12);
    EXPECT_EQ(lines[0], "002 00007 T 0000017");
    EXPECT_EQ(AuditKey(2, 7, false), "002 00007 F ");
    std::vector<std::string> form {"0003 P 0000001"};
    AddToForm3526Line(form, 0, 2);
    EXPECT_EQ(form[0], "0003 P 0000003");
    EXPECT_EQ(Form3526Key(3, false), "0003 C");
}

TEST(CloseAddressRules, DrawAdjustment)
{
    struct Case {
        int draw, direction, percent, minimum, adjusted;
    } cases[] = {
        {37, 1, 10, 0, 41},  // 3.7 rounds to 4
        {37, 1, 10, 5, 42},  // the minimum of 5
        {25, 1, 10, 0, 28},  // 2.5 rounds up
        {3, -1, 10, 5, 0},   // a decrease stops at 0
        {37, 0, 10, 5, 37},  // unchanged
        {40, -1, 25, 0, 30},
        {0, 1, 10, 5, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustDraw(c.draw, c.direction, c.percent, c.minimum), c.adjusted) << c.draw << " " << c.percent;
}
