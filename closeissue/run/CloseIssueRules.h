// The close of issue's rules that need no dialog and no database: the
// service age picture, the search for the next issue, the entry checks of
// weights and tray counts, the order of closes, the Mailer ID, the bundle
// route saturation minimum, the audit and PS Form 3526 line keys, the
// readiness lines and the new income month. The dialog and the run call
// these; tests check them as tables.
#pragma once

#include "base/VxCalendar.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace closeissue {

// Weekday names, index 1 "Mon" ... 7 "Sun" (index 0 unused).
extern const std::array<const char*, 8> kWeekdayNames;
// 1 (Monday) to 7 (Sunday).
int IsoWeekday(TDateTime date);

// ---- service age -----------------------------------------------------------

struct TServiceAge {
    bool shown = false;  // false: never serviced, no picture and no tip
    std::string picture;  // file in the program folder
    std::string tip;
};
// `lastSuccess` is the time stamp of the last servicing (0 never), `now` the clock.
TServiceAge ServiceAgeOf(TDateTime lastSuccess, TDateTime now);

// ---- next issue --------------------------------------------------------------

// Monday first.
using TWeekdayFlags = std::array<bool, 7>;

struct TNextIssue {
    std::string newspaperDate;  // "mm/dd/yyyy" or empty
    std::string shopperDate;
    std::string weekdayName;
};
// The next publication day after `base` (the wrap counter of two passages
// from Sunday to Monday bounds the search).
TNextIssue FindNextIssue(TDateTime base, int newspaperType, const TWeekdayFlags& newspaperDays, bool shopperEnabled,
                         const TWeekdayFlags& shopperDays);
// "Newspaper + Shopper", "Shopper" or "Newspaper".
std::string PublicationType(const TNextIssue& issue);

// The last scheduled publication day on or before `date` (Monday counts
// as scheduled when no day is).
TDateTime LastPublicationDay(TDateTime date, const TWeekdayFlags& days);

// ---- entries -------------------------------------------------------------------

// A single-copy weight strictly between the limits, the text as written
// back (".5" gives "0.5"); empty when refused.
std::optional<std::string> CheckWeight(const std::string& text, double low, double high);
// A two-foot tray count of 11 to 9998, written back with four digits at
// least ("12" gives "0012"); empty when refused.
std::optional<std::string> CheckTrayCount(const std::string& text);

// The texts of a failed order check (one per kind whose close is not
// after its last close); empty when the order is right. Dates as given.
std::vector<std::string> OrderCheckTexts(bool otherSchedule, TDateTime newspaperClose, TDateTime lastNewspaperClose,
                                         TDateTime shopperClose, TDateTime lastShopperClose);

// 9 characters beginning with "9", or 6 characters not beginning with "9".
bool IsValidMailerID(const std::string& mailerID);
// The question of a class claiming automation without a valid Mailer ID.
std::string MailerIDQuestion(bool periodicalFails, bool marketingFails);
extern const char* const kBusinessGatewayAddress;

// Deliveries a bundle route needs to count as saturated.
int SaturationMinimum(int total, int residential, bool residentialOnly);

// ---- run lines ---------------------------------------------------------------

// Index of the audit line whose first 11 characters are the key's; a new
// line with the count 0 is appended when there is none.
int FindAuditLine(std::vector<std::string>& lines, std::string key);
// The same for PS Form 3526 lines on their first 6 characters.
int FindForm3526Line(std::vector<std::string>& lines, const std::string& key);

// Characters `from` to `to` (counting from 1) of a line, trimmed.
std::string Columns(const std::string& line, std::size_t from, std::size_t to);

// ---- readiness -----------------------------------------------------------------

struct TReadinessFacts {
    int newspaperType = 0;
    bool shopperEnabled = false;
    bool anyCloseDate = false;
    std::string poeZip;
    int addressCount = 0;
    bool pendingEnabled = false;
    std::string pendingPermitNumber;
    std::string pendingZipPlus4;
    // Names of the mail entry points that make an 8125 form without an entry ZIP Code.
    std::vector<std::string> dropShipmentsWithoutZip;
    bool checkService = false;
    bool serviceSucceeded = true;
};
// The error lines, groups separated by an empty line; empty when ready.
std::vector<std::string> ReadinessLines(const TReadinessFacts& facts);

// True when `today` is in a later month than `lastIncome`.
bool IsLaterMonth(TDateTime lastIncome, TDateTime today);

// A first Intelligent Mail serial as the run keeps it: -1 when the class
// does not use it or the serial routine gave no number ("_BAD_").
std::int64_t FirstSerialNumber(const std::string& result, bool used);

// "mm/dd/yyyy", whatever the machine's locale; empty for the date 0.
std::string UsDate(TDateTime date);

}  // namespace closeissue
