// TCloseIssueCache: the close's snapshot of the list's settings, read once
// per close (TCloseIssueDriver::LoadCloseSettings) and read by every
// step of the run. TCachedString keeps a text beside its value as loaded,
// so the close writes back only what changed.
#pragma once

#include "base/VxCalendar.h"
#include "closeissue/run/CloseIssueRules.h"

#include <string>

struct TCachedString {
    std::string value;
    std::string loaded;
    bool Changed() const { return value != loaded; }
};

// A date kept beside its value as loaded.
struct TCachedDate {
    TDateTime value = 0;
    TDateTime loaded = 0;
    bool Changed() const { return value != loaded; }
};

struct TCloseIssueCache {
    bool loaded = false;

    // ---- issue state ----
    TDateTime lastCloseDate = 0;  // List.LastCloseIssueDate
    TDateTime issueBaseDate = 0;  // the last close until the run closes the next issue
    TDateTime lastNewspaperCloseDate = 0;
    TDateTime lastShopperCloseDate = 0;
    int newspaperType = 0;        // 0 none, 1 Periodicals, 2 Marketing Mail
    std::string frequency;        // List.Newspaper.Schedule.Frequency; "O" has no fixed weekdays
    closeissue::TWeekdayFlags newspaperDays {};
    closeissue::TWeekdayFlags shopperDays {};
    bool shopperEnabled = false;
    int shopperType = 0;
    int newspaperMailingOffset = 0;
    int shopperMailingOffset = 0;
    int addressCount = 0;

    // ---- cached pairs ----
    TCachedDate lastProcessNewSubsDate;
    TCachedDate lastProcessRenewalsDate;
    TCachedDate periodicalIssueDate;
    TCachedDate periodicalMailDate;
    TCachedDate marketingMailingDate;
    TCachedString edition;
    int moveUpdateMethod = 0;
    int moveUpdateMethodLoaded = 0;

    // ---- checks ----
    std::string poeZip;
    bool pendingEnabled = false;
    std::string pendingPermitNumber;
    std::string pendingZipPlus4;
    bool periodicalMachinableFlats = false;
    bool periodicalEDoc = false;
    bool marketingEDoc = false;
    bool useBundleRouteTable = false;
    bool residentialOnlySaturation = false;
    bool periodicalAutomation = false;
    bool marketingAutomation = false;
    int marketingSortType = 0;  // 1 flats, 2 letters in trays
    bool zipSequenceOnly = false;
    std::string periodicalMailerID;
    std::string marketingMailerID;

    // ---- renewals and expirations ----
    int notifyFrequency = 0;
    bool useAutomaticExpiration = false;
    TDateTime expirePaidDate = 0, currentSubOldDate = 0, expireNewDate = 0, newSubOldDate = 0;
    TDateTime expireSampleDate = 0, expireCompDate = 0, expireRequesterDate = 0;

    // ---- income ----
    bool earnedIncomeEnabled = false;
    bool earnedIncomeAutoCalculation = false;
    bool corrections2017 = false;
    std::string lastCalculatedDate;  // texts as loaded
    std::string lastIncomeDate;
    std::string mailXmlPeriodicalLastClose;
    std::string mailXmlStandardLastClose;

    // ---- pallets (after the one-time flag conversion) ----
    bool periodicalPalletsEnabled = false;
    bool periodicalBundlesOnPallets = false;
    bool periodicalSacksOnPallets = false;
    bool marketingBundlesOnPallets = false;
    bool marketingSacksOnPallets = false;
};
