// The address close's, issue counts' and carrier statistics' plain rules
// (see CloseAddressRules.h).
#include "closeissue/run/CloseAddressRules.h"

#include "base/Currency.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace closeissue {

namespace {

void AppendAddressLine(std::string& text, const std::optional<std::string>& line)
{
    if (!line) return;
    for (unsigned char c : *line)
        if (!std::isspace(c)) text += static_cast<char>(std::toupper(c));
}

bool Before(const std::optional<TDateTime>& date, TDateTime limit) { return date && DateOf(*date) <= DateOf(limit); }
bool After(const std::optional<TDateTime>& date, TDateTime limit) { return date && DateOf(*date) > DateOf(limit); }

std::string Digits(int value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*u", width, static_cast<unsigned>(value));
    return text;
}

// The stop notice of part 2 (12) and the stop at the previous carrier of
// part 3 (13) share their considered case and texts.
bool StopConsidered(const TClassChange& c)
{
    const bool active = c.status == 1;
    return (c.stopFlag == "T" && c.lastStopFlag == "F") || (!active && c.lastStatus == 1) ||
           (active && c.carrier != c.lastCarrier) || (active && c.addressChanged) ||
           (c.delivery != 2 && c.lastDelivery == 2);
}

bool StartConsidered(const TClassChange& c, bool history)
{
    const bool active = c.status == 1;
    return (c.stopFlag == "F" && c.lastStopFlag == "T") || (active && c.lastStatus != 1) ||
           (active && c.carrier != c.lastCarrier) || (active && c.addressChanged) ||
           (c.delivery == 2 && c.lastDelivery != 2) || (c.lastAddressNull && history);
}

// The stop notice's text and route; the text is empty when none is due.
TCarrierNotice StopNotice(const TClassChange& c, int part)
{
    TCarrierNotice notice {"", part, c.carrier.value_or(0), c.altAddressChanged};
    const bool active = c.status == 1;
    if (c.stopFlag == "T" && c.lastStopFlag == "F" && active && c.delivery == 2) notice.text = "STOP this customer TS";
    if (!active && c.lastStatus == 1) notice.text = "STOP this customer";
    if (c.delivery != 2 && c.lastDelivery == 2 && active) {
        notice.text = "STOP this customer";
        notice.route = c.lastCarrier.value_or(0);
    }
    return notice;
}

// The first start text both classes share: a non-carrier subscriber new
// to the last-close addresses, then the end of a stop.
std::string FirstStartText(const TClassChange& c)
{
    const bool active = c.status == 1;
    std::string text;
    if (active && c.delivery != 2 && c.lastAddressNull && c.stopFlag != "T") text = "START this customer";
    if (c.stopFlag == "F" && c.lastStopFlag == "T" && active && c.delivery == 2) text = "RESTART this customer";
    return text;
}

}  // namespace

std::string AddressText(const std::optional<std::string>& addr1, const std::optional<std::string>& addr2)
{
    std::string text;
    AppendAddressLine(text, addr1);
    AppendAddressLine(text, addr2);
    return text;
}

std::string IssueStopFlag(std::optional<TDateTime> stopDate, std::optional<TDateTime> startDate,
                          std::optional<TDateTime> initialStartDate, TDateTime closeDate)
{
    const bool stopped = Before(stopDate, closeDate) && (!startDate || After(startDate, closeDate));
    return stopped || After(initialStartDate, closeDate) ? "T" : "F";
}

std::vector<TCarrierNotice> NewspaperNotices(const TClassChange& c, bool history)
{
    std::vector<TCarrierNotice> notices;
    const bool active = c.status == 1;
    const bool moved = c.carrier != c.lastCarrier || c.addressChanged;
    if (active && c.delivery == 2 && c.payType != c.lastPayType) {
        std::string text;
        if (c.payType == 2) text = "Now Carrrier Collect";
        if (c.lastPayType == 2) text = "Now Office Pay";
        if (!text.empty()) notices.push_back({text, 0, c.carrier.value_or(0), false});
    }
    if (StartConsidered(c, history)) {
        std::string text = FirstStartText(c);
        if ((active && c.lastStatus != 1) || (c.delivery == 2 && c.lastDelivery != 2 && active))
            text = "START this customer";
        if (text.empty() && active && moved && c.delivery == 2) text = "Change of address Start";
        if (!text.empty()) notices.push_back({text, 1, c.carrier.value_or(0), false});
    }
    if (StopConsidered(c)) {
        const TCarrierNotice stop = StopNotice(c, 2);
        if (!stop.text.empty()) notices.push_back(stop);
        if (moved && c.delivery == 2 && c.lastStatus == 1 && c.lastCarrier)
            notices.push_back({"STOP this customer", 3, *c.lastCarrier, false});
    }
    return notices;
}

std::vector<TCarrierNotice> ShopperNotices(const TClassChange& c, bool history)
{
    std::vector<TCarrierNotice> notices;
    const bool active = c.status == 1;
    const bool moved = c.carrier != c.lastCarrier || c.addressChanged;
    if (StartConsidered(c, history)) {
        std::string text = FirstStartText(c);
        if ((active && c.lastStatus != 1) || (active && moved && c.delivery == 2) ||
            (c.delivery == 2 && c.lastDelivery != 2 && active))
            text = "START this customer";
        if (!text.empty()) notices.push_back({text, 11, c.carrier.value_or(0), c.altAddressChanged});
    }
    if (StopConsidered(c)) {
        const TCarrierNotice stop = StopNotice(c, 12);
        if (!stop.text.empty()) notices.push_back(stop);
        if (active && moved && c.lastDelivery == 2)
            notices.push_back({"STOP this customer", 13, c.lastCarrier.value_or(0), false});
    }
    return notices;
}

std::string CityStateZipText(const std::string& city, const std::string& state, const std::string& zip)
{
    return city + "  " + state + "   " + zip;
}

TFirmCopies StandardFirmCopies(int firmCount)
{
    TFirmCopies copies;
    if (firmCount < 0) copies.own = -firmCount;
    if (firmCount >= 1) copies.extra = firmCount - 1;
    return copies;
}

TFirmCopies FreeFirmCopies(int firmCount)
{
    TFirmCopies copies;
    if (firmCount >= 1) copies.own = firmCount;
    if (firmCount < 0) copies.extra = -firmCount - 1;
    return copies;
}

int SpecialRoute(int zone) { return zone >= 1 && zone <= 5 ? 994 + zone : 0; }

std::string AuditKey(int zone, int category, bool pressRun)
{
    return Digits(zone, 3) + " " + Digits(category, 5) + (pressRun ? " T " : " F ");
}

std::string Form3526Key(int deliveryType, bool paid) { return Digits(deliveryType, 4) + (paid ? " P" : " C"); }

void AddToAuditLine(std::vector<std::string>& lines, int index, int copies)
{
    std::string& line = lines.at(static_cast<std::size_t>(index));
    const int count = std::atoi(line.substr(std::min<std::size_t>(12, line.size())).c_str());
    line = line.substr(0, 12) + Digits(count + copies, 7);
}

void AddToForm3526Line(std::vector<std::string>& lines, int index, int copies)
{
    std::string& line = lines.at(static_cast<std::size_t>(index));
    const int count = std::atoi(line.substr(std::min<std::size_t>(7, line.size())).c_str());
    line = line.substr(0, 7) + Digits(count + copies, 7);
}

TForm3526Copies Form3526Copies(bool paid, int firmCount)
{
    TForm3526Copies copies {paid ? 1 : 0, paid ? 0 : 1};
    if (firmCount < 0) {
        // A free subscriber keeps its own copy as free, so no copy is lost.
        copies.paid = -firmCount + copies.paid - 1;
    } else if (firmCount >= 1) {
        copies.paid = 1;
        copies.free = firmCount - 1;
    }
    return copies;
}

int AdjustDraw(int draw, int direction, int percent, int minimum)
{
    if (direction == 0) return draw;
    // Currency keeps the four decimals; halves go up to whole copies.
    const Currency exact = Currency::FromRaw(static_cast<std::int64_t>(draw) * percent * 100);
    int amount = static_cast<int>((exact.Raw() + 5000) / 10000);
    if (minimum > 0 && amount < minimum) amount = minimum;
    if (direction > 0) return draw + amount;
    return draw - amount < 0 ? 0 : draw - amount;
}

}  // namespace closeissue
