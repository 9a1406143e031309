// VxSubscriptionStatus: the one coloured line that sums up a subscriber's
// newspaper and shopper state ("Newspaper Active and Shopper Active",
// "Newspaper On Hold: Extend", "Delayed Newspaper Start", ...). Plain C++:
// the status panel shows what this computes.
#pragma once

#include "base/VxCalendar.h"

#include <string>

enum class TStatusColour { White, Red, Green, Yellow, Black, Blue };

// What the line is computed from: the record's fields, their lookup texts
// and the list's settings.
struct TSubscriptionFacts {
    int NewspaperType = 0;          // List.Newspaper.Type
    int ShopperType = 0;            // List.Shopper.Type
    TDateTime LastNPCloseDate = 0;  // List.LastNPCloseIssueDate
    int NpStatusId = 0;
    std::string NpStatusText;       // the status's lookup text
    TDateTime InitialStartDate = 0; // 0 when not set
    bool StopFlag = false;
    bool Extend = false;
    std::string ExtendTypeText;
    bool LciNpStopFlag = false;
    bool LciShopperStopFlag = false;
    int ShopperDeliveredById = 0;
    int ShopperStatusId = 0;
    std::string ShopperStatusText;
};

struct TSubscriptionStatusLine {
    std::string Text;
    TStatusColour Panel = TStatusColour::White;
    TStatusColour Font = TStatusColour::Red;
    bool Visible = false;
};

TSubscriptionStatusLine SubscriptionStatusLine(const TSubscriptionFacts& facts);
