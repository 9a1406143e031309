// The rules of the address close, the issue counts and the carrier
// statistics that need no dialog and no database: the address text that
// tells a moved subscriber, the stop flag of an issue, the carrier notices
// a change since the last close raises, firm counts, the special routes of
// mail copies, the draw adjustment and the adding to audit and PS Form
// 3526 lines. The passes call these; tests check them as tables.
#pragma once

#include "base/VxCalendar.h"

#include <optional>
#include <string>
#include <vector>

namespace closeissue {

// ---- address close ---------------------------------------------------------

// The upper-cased address lines with every blank removed, so that two ways
// of spacing one address compare equal (a null line adds nothing).
std::string AddressText(const std::optional<std::string>& addr1, const std::optional<std::string>& addr2);

// "T" when the subscriber is stopped for the issue of `closeDate`: a stop
// that has begun and no restart yet, or a first start still to come.
std::string IssueStopFlag(std::optional<TDateTime> stopDate, std::optional<TDateTime> startDate,
                          std::optional<TDateTime> initialStartDate, TDateTime closeDate);

// One class (newspaper or shopper) of a subscriber, now and at the last close.
struct TClassChange {
    int status = 0, lastStatus = 0;
    int delivery = 0, lastDelivery = 0;
    std::optional<int> carrier, lastCarrier;
    std::string stopFlag, lastStopFlag;
    bool addressChanged = false;
    bool lastAddressNull = false;  // both last-close address lines null
    int payType = 0, lastPayType = 0;
    bool altAddressChanged = false;  // PA_FLAG_ID differs from its last-close value
};

// A memo to a carrier (record parts: 0 pay type, 1/11 start, 2/12 stop,
// 3/13 stop at the previous carrier).
struct TCarrierNotice {
    std::string text;
    int part = 0;
    int route = 0;
    bool useAltAddress = false;
    bool operator==(const TCarrierNotice&) const = default;
};

// The notices of a newer issue, in the order they are written. `history`:
// earlier closes recorded last-close addresses.
std::vector<TCarrierNotice> NewspaperNotices(const TClassChange& c, bool history);
std::vector<TCarrierNotice> ShopperNotices(const TClassChange& c, bool history);

// CITY + two blanks + STATE + three blanks + ZIP (a null part is empty).
std::string CityStateZipText(const std::string& city, const std::string& state, const std::string& zip);

// ---- issue counts ------------------------------------------------------------

// Own copies (the subscriber's column or category) and extra copies (the other).
struct TFirmCopies {
    int own = 1;
    int extra = 0;
};
TFirmCopies StandardFirmCopies(int firmCount);
TFirmCopies FreeFirmCopies(int firmCount);

// Routes 995-999 stand for the mail copies of zones 1-5; 0 for another zone.
int SpecialRoute(int zone);

// The audit key: zone, a blank, category and the press-run mark (" T " / " F ").
std::string AuditKey(int zone, int category, bool pressRun);
// The Form 3526 key: delivery type, a blank, "P" or "C".
std::string Form3526Key(int deliveryType, bool paid);
// Adds copies to the line at `index` (audit: count in characters 13-19;
// Form 3526: 8-14), rewriting the count as seven digits.
void AddToAuditLine(std::vector<std::string>& lines, int index, int copies);
void AddToForm3526Line(std::vector<std::string>& lines, int index, int copies);

// Paid and free Form 3526 copies of one subscriber, adjusted by its firm count.
struct TForm3526Copies {
    int paid = 0;
    int free = 0;
};
TForm3526Copies Form3526Copies(bool paid, int firmCount);

// ---- carrier statistics ------------------------------------------------------

// The newspaper draw after the close's adjustment: `direction` 1 increase,
// -1 decrease, 0 unchanged; the amount is draw x percent / 100 rounded to
// four decimals, then halves up to whole copies, at least `minimum` when
// that is above 0; a decrease stops at 0.
int AdjustDraw(int draw, int direction, int percent, int minimum);

}  // namespace closeissue
