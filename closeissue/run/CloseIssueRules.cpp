// The close of issue's plain rules (see CloseIssueRules.h).
#include "closeissue/run/CloseIssueRules.h"

#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace closeissue {

const std::array<const char*, 8> kWeekdayNames = {"", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

const char* const kBusinessGatewayAddress = "https://gateway.usps.com";

int IsoWeekday(TDateTime date)
{
    // Day 0 (1899-12-30) was a Saturday.
    const long days = static_cast<long>(std::floor(date));
    const long sinceMonday = ((days + 5) % 7 + 7) % 7;
    return static_cast<int>(sinceMonday) + 1;
}

std::string UsDate(TDateTime date)
{
    return date > 0 ? FormatDateTimeUS("mm/dd/yyyy", date) : std::string();
}

TServiceAge ServiceAgeOf(TDateTime lastSuccess, TDateTime now)
{
    TServiceAge age;
    if (lastSuccess <= 0) return age;
    const double span = std::floor(now - lastSuccess);
    const int days = span > 32767 ? 32767 : static_cast<int>(span);
    age.shown = true;
    if (days <= 20) {
        age.picture = "CASSgood.bmp";
        age.tip = "This list has been serviced within the last 20 days.";
    } else if (days <= 60) {
        age.picture = "CASSnoECR.bmp";
        age.tip = "It has been over 20 days since this list was serviced.";
    } else {
        age.picture = "CASSbad.bmp";
        age.tip = days > 80 ? "With over 80 days since this list was serviced you risk having your mail rejected."
                            : "It has been over 60 days since this list was serviced.";
    }
    return age;
}

TNextIssue FindNextIssue(TDateTime base, int newspaperType, const TWeekdayFlags& newspaperDays, bool shopperEnabled,
                         const TWeekdayFlags& shopperDays)
{
    TWeekdayFlags newspaper {};
    TWeekdayFlags shopper {};
    if (newspaperType > 0) newspaper = newspaperDays;
    if (shopperEnabled) shopper = shopperDays;
    auto set = [](const TWeekdayFlags& row, int day) { return row[static_cast<std::size_t>(day - 1)]; };

    int day = IsoWeekday(base) + 1;
    if (day == 8) day = 1;
    int offset = 1;
    int wraps = 2;
    while (!set(newspaper, day) && !(shopperEnabled && set(shopper, day)) && wraps > 0) {
        if (++day > 7) {
            day = 1;
            --wraps;
        }
        ++offset;
    }
    TNextIssue issue;
    issue.weekdayName = kWeekdayNames[static_cast<std::size_t>(day)];
    const std::string date = UsDate(DateOf(base) + offset);
    if (set(newspaper, day)) issue.newspaperDate = date;
    if (shopperEnabled && set(shopper, day)) issue.shopperDate = date;
    return issue;
}

std::string PublicationType(const TNextIssue& issue)
{
    if (!issue.newspaperDate.empty() && !issue.shopperDate.empty()) return "Newspaper + Shopper";
    if (issue.newspaperDate.empty() && !issue.shopperDate.empty()) return "Shopper";
    return "Newspaper";
}

TDateTime LastPublicationDay(TDateTime date, const TWeekdayFlags& days)
{
    TWeekdayFlags scheduled = days;
    if (std::none_of(scheduled.begin(), scheduled.end(), [](bool b) { return b; })) scheduled[0] = true;
    int day = IsoWeekday(date);
    int stepped = 0;
    while (!scheduled[static_cast<std::size_t>(day - 1)] && stepped < 7) {
        day = day == 1 ? 7 : day - 1;
        ++stepped;
    }
    return date - stepped;
}

std::optional<std::string> CheckWeight(const std::string& text, double low, double high)
{
    std::string value = Trim(text);
    if (!value.empty() && value[0] == '.') value = "0" + value;
    if (value.empty()) return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || *end != '\0') return std::nullopt;
    if (!(number > low && number < high)) return std::nullopt;
    return value;
}

std::optional<std::string> CheckTrayCount(const std::string& text)
{
    std::string value = text;
    if (value.empty() || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    if (value.size() < 4) value.insert(0, 4 - value.size(), '0');
    // Four digits compare as text and as number alike; a longer text is no count of a tray.
    if (value.size() > 4 || value <= "0010" || value >= "9999") return std::nullopt;
    return value;
}

std::vector<std::string> OrderCheckTexts(bool otherSchedule, TDateTime newspaperClose, TDateTime lastNewspaperClose,
                                         TDateTime shopperClose, TDateTime lastShopperClose)
{
    const bool newspaperFails = newspaperClose > 0 && lastNewspaperClose >= newspaperClose;
    const bool shopperFails = shopperClose > 0 && lastShopperClose >= shopperClose;
    std::vector<std::string> texts;
    if (!((otherSchedule && newspaperFails) || shopperFails)) return texts;
    auto text = [](const std::string& kind, TDateTime last, TDateTime close) {
        return kind + " Close Issue Date must be > the last " + kind + " close issue date.\n\r\n\r" + kind +
               " Last close issue date was: " + UsDate(last) + "\n\r\n\r" +
               "Current date trying to be closed for is: " + UsDate(close) + "\n\r\n\r" + "Close Issue is canceled.";
    };
    if (newspaperFails) texts.push_back(text("Newspaper", lastNewspaperClose, newspaperClose));
    if (shopperFails) texts.push_back(text("Shopper", lastShopperClose, shopperClose));
    return texts;
}

bool IsValidMailerID(const std::string& mailerID)
{
    if (mailerID.size() == 9) return mailerID[0] == '9';
    if (mailerID.size() == 6) return mailerID[0] != '9';
    return false;
}

std::string MailerIDQuestion(bool periodicalFails, bool marketingFails)
{
    std::string text =
        "This mailing is claiming automation rates without being properly configured for the new Intelligent Mail "
        "barcode (IMb). The IMb is required to be present on pieces claimed at automation rates as of January 28, "
        "2013. Please note that the Post Office of entry does not need automation equipment for you to claim these "
        "rates.\r\n\n";
    if (periodicalFails)
        text += std::string("To enable IMb for Periodical Mail, click the Cancel  ") +
                "button below, then go to File | Configure List | Periodical Mail | " + "Contact Information | Publisher and enter your " +
                "6- or 9-digit Mailer ID (MID) in the \"Mailer ID\" field." + "\r\n\n";
    if (marketingFails)
        text += std::string("To enable IMb for Marketing  Mail, click the Cancel ") +
                "button below, then go to File | Configure List | Marketing Mail | " + "Contact Information | Permit Holder and enter your " +
                "6- or 9-digit Mailer ID (MID) in the \"MID\" field." + "\r\n\n";
    text += std::string("If you don't have a MID, you can request one free of ") +
            "charge from the USPS Business Customer Gateway at " + kBusinessGatewayAddress + "." + "\r\n\n";
    text += "Do you want to close this issue WITHOUT automation rates?";
    return text;
}

int SaturationMinimum(int total, int residential, bool residentialOnly)
{
    int minimum = static_cast<int>(std::trunc(total * 75.0 / 100.0 + 0.50000001));
    if (residentialOnly)
        minimum = std::min(minimum, static_cast<int>(std::trunc(residential * 90.0 / 100.0 + 0.50000001)));
    return minimum;
}

namespace {

int FindLine(std::vector<std::string>& lines, const std::string& key, std::size_t compared, std::size_t kept)
{
    const std::string head = key.substr(0, std::min(compared, key.size()));
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].substr(0, std::min(compared, lines[i].size())) == head) return static_cast<int>(i);
    lines.push_back(key.substr(0, std::min(kept, key.size())) + " 0000000");
    return static_cast<int>(lines.size() - 1);
}

}  // namespace

int FindAuditLine(std::vector<std::string>& lines, std::string key)
{
    if (key.size() >= 9 && key.compare(4, 5, "00000") == 0) key = Trim(key);
    return FindLine(lines, key, 11, 11);
}

int FindForm3526Line(std::vector<std::string>& lines, const std::string& key)
{
    return FindLine(lines, key, 6, 7);
}

std::string Columns(const std::string& line, std::size_t from, std::size_t to)
{
    if (line.size() < from) return {};
    return Trim(line.substr(from - 1, to - from + 1));
}

std::vector<std::string> ReadinessLines(const TReadinessFacts& facts)
{
    std::vector<std::string> lines;
    auto group = [&lines](std::initializer_list<const char*> texts) {
        if (!lines.empty()) lines.push_back("");
        for (const char* text : texts) lines.push_back(text);
    };
    if (facts.newspaperType < 1 && !facts.shopperEnabled)
        group({"Your publication must be configured for either", "periodical or marketing mail on the General tab",
               "under File | Configure List."});
    if (!facts.anyCloseDate)
        group({"You need to configure your publication's schedule", "using the Newspaper Schedule and/or Shopper schedule",
               "buttons on the General tab under File | Configure List."});
    const std::string zip = Trim(facts.poeZip);
    char* end = nullptr;
    const long zipNumber = zip.empty() ? 0 : std::strtol(zip.c_str(), &end, 10);
    if (zip.empty() || *end != '\0' || zipNumber < 1)
        group({"You have not specified a 5-digit Post Office of Entry", "ZIP on the General tab under File | Configure List."});
    if (facts.newspaperType > 0 && facts.addressCount <= 2) group({"You must have at least 3 addresses in your list."});
    if (facts.newspaperType == 1 && facts.pendingEnabled) {
        if (Trim(facts.pendingPermitNumber).empty())
            group({"Periodial Pending mailings require a Periodical Pending Permit Number on the Periodical Mail tab "
                   "under File | Configure List."});
        if (Trim(facts.pendingZipPlus4).empty())
            group({"Periodial Pending mailings require a Periodical Pending ZIP+4 on the Periodical Mail tab under "
                   "File | Configure List."});
    }
    // The drop shipment is sorted towards the entry facility: without its ZIP Code the sort fails.
    for (const std::string& name : facts.dropShipmentsWithoutZip) {
        if (!lines.empty()) lines.push_back("");
        lines.push_back("The mail entry point \"" + Trim(name) + "\" creates an 8125 PVDS form but has no entry");
        lines.push_back("facility ZIP Code. Enter it under Additional Mail Entry on the Periodical Mail or Marketing");
        lines.push_back("Mail tab under File | Configure List.");
    }
    if (facts.checkService && !facts.serviceSucceeded)
        group({"The attempt to service this list failed (your log files will be sent to Vextorial for diagnostic "
               "purposes after you close this dialog)."});
    return lines;
}

bool IsLaterMonth(TDateTime lastIncome, TDateTime today)
{
    const VxDateParts last = DecodeDate(lastIncome);
    const VxDateParts now = DecodeDate(today);
    return now.year > last.year || (now.year == last.year && now.month > last.month);
}

std::int64_t FirstSerialNumber(const std::string& result, bool used)
{
    if (!used || result.empty()) return -1;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(result.data(), result.data() + result.size(), value);
    return error == std::errc() && end == result.data() + result.size() && value >= 0 ? value : -1;
}

}  // namespace closeissue
