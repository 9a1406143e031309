// VxDateTime: fixed US and ISO date texts, the lenient reader, month
// arithmetic, the working date and the system up-time.
//
// The US settings are fixed, not taken from the machine: date separator "/",
// time separator ":", "." before milliseconds, date format "mm/dd/yyyy",
// time format "hh:nn:ss", English month and day names, "AM"/"PM", and a
// two-digit year placed in the 100 years that begin 50 years before now.
#include "foundation/text/VxDateTime.h"

#include "foundation/text/VxStrUtil.h"
#include "base/VxException.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Also what the formatter expands for "c" and for five or more "d", so a change here alters those
// patterns as well as DateToStrUS.
constexpr std::string_view UsDateFormat = "mm/dd/yyyy";
constexpr std::string_view UsTimeFormat = "hh:nn:ss";
constexpr char DateSeparator = '/';
constexpr char TimeSeparator = ':';
constexpr char DecimalSeparator = '.';
// In 2024 the window begins at 1974: "74" is read as 1974 and "73" as 2073.
constexpr int TwoDigitYearCenturyWindow = 50;
constexpr const char* TimeAMString = "AM";
constexpr const char* TimePMString = "PM";

constexpr const char* ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
constexpr const char* ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// A separate flag, because every TDateTime value, 0 included, is itself a date. workingDate means
// nothing while this is false.
bool workingDateSet = false;
TDateTime workingDate = 0;

// Day of the week, 1 = Sunday; day 0 (1899-12-30) was a Saturday.
int DayOfWeek(TDateTime date)
{
    // Days before 1899-12-30 are negative and C++ keeps the sign in a remainder, hence the second
    // "+ 7) % 7". Day 0 gives 6 + 1 = 7, Saturday; day -8 gives -2, then 5, then 6, Friday.
    const long long day = static_cast<long long>(DateOf(date));
    return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

TDateTime JoinDateTime(TDateTime date, TDateTime time)
{
    // In a TDateTime the fraction counts away from zero, also before day 0: six in the morning of
    // day -1 is -1.25, not -0.75. So the time is subtracted from a negative date.
    return date >= 0 ? date + time : date - time;
}

char Upper(char ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view word)
{
    // A text too short for the word is no match, which also keeps the loop inside the text. What
    // follows the word is not looked at.
    if (at + word.size() > text.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Upper(text[at + i]) != Upper(word[i])) return false;
    }
    return true;
}

std::string Padded(int value, int digits)
{
    std::string text = std::to_string(value);
    // Only fills up, never cuts: 5 in two digits is "05", 123 stays "123".
    if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

// The run-time library's date formatting over the fixed US settings.
class DateFormatter {
public:
    explicit DateFormatter(TDateTime value) : value_(value) { DecodeDateTime(value, date_, time_); }

    // Walks the pattern once and adds to out_. The branches for letter runs, quotes and am/pm
    // markers move i past what they use. The patterns behind "c", "t" and "ddddd" go through this
    // same method one level down, into the same out_.
    void Append(std::string_view format, int level = 0)
    {
        if (level > 1) return;  // the US formats never nest deeper
        char lastToken = ' ';
        bool use12HourClock = false;
        std::size_t i = 0;
        while (i < format.size()) {
            const char starter = format[i++];
            char token = Upper(starter);
            if (token >= 'A' && token <= 'Z') {
                // Only letters change lastToken, so the ":" in "hh:mm" does not break the link to
                // the hour. The token becomes N here, so in "hh:mm mm" the second "mm" is the
                // month again.
                if (token == 'M' && lastToken == 'H') token = 'N';  // "hh:mm" means minutes
                lastToken = token;
            }
            switch (token) {
            case 'Y': {
                const int count = CountRun(format, i, starter);
                // One or two letters give two digits, 2005 as "05"; three or more give "2005".
                out_ += count <= 2 ? Padded(date_.year % 100, 2) : Padded(date_.year, 4);
                break;
            }
            case 'M': {
                const int count = CountRun(format, i, starter);
                // The run length is the width: March is "3" for "m" and "03" for "mm".
                if (count <= 2) out_ += Padded(date_.month, count);
                else if (count == 3) out_ += ShortMonthNames[date_.month - 1];
                else out_ += LongMonthNames[date_.month - 1];
                break;
            }
            case 'D': {
                const int count = CountRun(format, i, starter);
                if (count <= 2) out_ += Padded(date_.day, count);
                else if (count == 3) out_ += ShortDayNames[DayOfWeek(value_) - 1];
                else if (count == 4) out_ += LongDayNames[DayOfWeek(value_) - 1];
                else Append(UsDateFormat, level + 1);
                break;
            }
            case 'H': {
                // The whole run is consumed, but the width stops at two, so "hhh" prints like
                // "hh".
                const int count = std::min(CountRun(format, i, starter), 2);
                // The marker usually stands after the hour, so it has to be looked for ahead. Once
                // set, the flag holds for the later hours of this pattern too.
                if (AmPmFollows(format, i)) use12HourClock = true;
                int hour = time_.hour;
                // Midnight (0) and noon (12) both show as 12, and 15 shows as 3.
                if (use12HourClock) hour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
                out_ += Padded(hour, count);
                break;
            }
            // The run is counted by the letter really read, so this works for an "m" turned into a
            // minute as well as for "n".
            case 'N': out_ += Padded(time_.minute, std::min(CountRun(format, i, starter), 2)); break;
            case 'S': out_ += Padded(time_.second, std::min(CountRun(format, i, starter), 2)); break;
            // Padded like any number: 7 milliseconds are "7" for "z" and "007" for "zzz".
            case 'Z': out_ += Padded(time_.msec, std::min(CountRun(format, i, starter), 3)); break;
            case 'T':
                // Called only to move past the run; "t" and "tt" print the same.
                CountRun(format, i, starter);
                Append(UsTimeFormat, level + 1);
                break;
            case 'C':
                CountRun(format, i, starter);
                Append(UsDateFormat, level + 1);
                // At midnight "c" writes the date alone. Milliseconds are not asked, so half a
                // second after midnight also prints without a time.
                if (time_.hour != 0 || time_.minute != 0 || time_.second != 0) {
                    out_ += ' ';
                    Append(UsTimeFormat, level + 1);
                }
                break;
            case 'A': AppendAmPm(format, i, starter, use12HourClock); break;
            case '/': out_ += DateSeparator; break;
            case ':': out_ += TimeSeparator; break;
            case '\'':
            case '"': {
                // Quoted text is copied as it stands, without its quotes. If the closing quote is
                // absent, the rest of the pattern is taken as text.
                const std::size_t close = format.find(starter, i);
                const std::size_t end = close == std::string_view::npos ? format.size() : close;
                out_.append(format.substr(i, end - i));
                i = close == std::string_view::npos ? end : end + 1;
                break;
            }
            default: out_ += starter; break;
            }
        }
    }

    const std::string& Text() const { return out_; }

private:
    // The letter just read and the same letters after it; i moves past them.
    static int CountRun(std::string_view format, std::size_t& i, char starter)
    {
        // Starts at one because the caller has already stepped past the first letter. The
        // comparison is by exact case, so "Mm" is two runs of one.
        int count = 1;
        while (i < format.size() && format[i] == starter) ++i, ++count;
        return count;
    }

    // An hour is on the 12-hour clock when an am/pm marker follows it before
    // the next hour or the next "a" outside quotes.
    static bool AmPmFollows(std::string_view format, std::size_t i)
    {
        bool quoted = false;
        for (; i < format.size(); ++i) {
            const char ch = format[i];
            if (ch == '\'' || ch == '"') quoted = !quoted;
            else if (!quoted && (ch == 'H' || ch == 'h')) return false;
            else if (!quoted && (ch == 'A' || ch == 'a')) {
                return StartsWithNoCase(format, i, "AM/PM") || StartsWithNoCase(format, i, "A/P") ||
                       StartsWithNoCase(format, i, "AMPM");
            }
        }
        return false;
    }

    void AppendAmPm(std::string_view format, std::size_t& i, char starter, bool& use12HourClock)
    {
        // i is already past the "a", so the marker begins one position back. The branches below
        // set i from this start. "AAAA" has to be tried before "AAA", which would match its first
        // three letters.
        const std::size_t at = i - 1;
        const bool pm = time_.hour >= 12;
        if (StartsWithNoCase(format, at, "AM/PM")) {
            // In "am/pm" the "am" is at offset 0 and the "pm" at offset 3.
            out_.append(format.substr(at + (pm ? 3 : 0), 2));  // keeps the pattern's letter case
            i = at + 5;
            use12HourClock = true;
        } else if (StartsWithNoCase(format, at, "A/P")) {
            out_ += format[at + (pm ? 2 : 0)];
            i = at + 3;
            use12HourClock = true;
        } else if (StartsWithNoCase(format, at, "AMPM")) {
            // This marker has no separate halves to copy, so the fixed upper-case texts are used
            // whatever the pattern's case.
            out_ += pm ? TimePMString : TimeAMString;
            i = at + 4;
            use12HourClock = true;
        } else if (StartsWithNoCase(format, at, "AAAA")) {
            out_ += LongDayNames[DayOfWeek(value_) - 1];
            i = at + 4;
        } else if (StartsWithNoCase(format, at, "AAA")) {
            out_ += ShortDayNames[DayOfWeek(value_) - 1];
            i = at + 3;
        } else {
            // An "a" that begins no marker is ordinary text; i already stands after it.
            out_ += starter;
        }
    }

    TDateTime value_;
    VxDateParts date_;
    VxTimeParts time_;
    std::string out_;
};

// The run-time library's date and time scanner over the US settings: numbers, separators
// and blanks, read from a moving position.
class DateScanner {
public:
    // Keeps a view, not a copy: the text must outlive the scanner. The callers hold it in a local
    // variable for that reason.
    explicit DateScanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }

    // Month, day and optional year; a trailing "/" and blanks are taken too.
    bool ScanDate(TDateTime& result)
    {
        int month = 0, day = 0, year = 0, length = 0;
        // The position is not put back on failure, so a scanner that returned false is not to be
        // read further.
        if (!ScanNumber(month, length) || !ScanChar(DateSeparator) || !ScanNumber(day, length)) return false;
        // After a second "/" a year must follow: "1/2" takes this year, but "1/2/" is refused.
        if (ScanChar(DateSeparator)) {
            if (!ScanNumber(year, length)) return false;
            // The number of digits typed decides, not the value: "05" is placed in the window,
            // "0005" stays year 5.
            if (length <= 2) year = PlaceTwoDigitYear(year);
        } else {
            year = ThisYear();
        }
        ScanChar(DateSeparator);
        ScanBlanks();
        return TryEncodeDate(year, month, day, result);
    }

    // "hh", "hh:nn" or "hh:nn:ss" with optional "." and milliseconds, and an
    // optional AM or PM before or after.
    bool ScanTime(TDateTime& result)
    {
        // -1 means no marker so far, 0 is AM and 12 is PM, which is also the number of hours to
        // add.
        int baseHour = ScanAmPm();
        if (baseHour >= 0) ScanBlanks();
        int hour = 0, minute = 0, second = 0, msec = 0, length = 0;
        if (!ScanNumber(hour, length)) return false;
        if (ScanChar(TimeSeparator)) {
            if (!ScanNumber(minute, length)) return false;
            if (ScanChar(TimeSeparator)) {
                if (!ScanNumber(second, length)) return false;
                // The digits are a count of milliseconds, not a decimal fraction: ".250" is 250
                // and ".5" is 5. A "." without digits is refused.
                if (ScanChar(DecimalSeparator) && !ScanNumber(msec, length)) return false;
            }
        }
        if (baseHour < 0) baseHour = ScanAmPm();
        if (baseHour >= 0) {
            // With a marker the hour must be 1 to 12, so "15:00 PM" fails. 12 counts as 0 before
            // the base is added: "12 AM" is 0, "12 PM" is 12 and "5 PM" is 17.
            if (hour == 0 || hour > 12) return false;
            hour = (hour == 12 ? 0 : hour) + baseHour;
        }
        ScanBlanks();
        return TryEncodeTime(hour, minute, second, msec, result);
    }

private:
    static int PlaceTwoDigitYear(int year)
    {
        // In 2024 the window starts at 1974 and its century is 1900. 80 becomes 1980 and stays; 30
        // becomes 1930, lies before the window and moves to 2030.
        const int windowStart = ThisYear() - TwoDigitYearCenturyWindow;
        year += windowStart / 100 * 100;
        return year < windowStart ? year + 100 : year;
    }

    void ScanBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    }

    bool ScanNumber(int& value, int& length)
    {
        ScanBlanks();
        std::size_t i = pos_;
        int number = 0;
        // Stops once the number reaches 1000, so it cannot overflow: "20051" gives 2005 and leaves
        // the "1" for the next step. Leading zeros do not use up this limit, but they count in
        // length.
        while (i < text_.size() && text_[i] >= '0' && text_[i] <= '9' && number < 1000) {
            number = number * 10 + (text_[i] - '0');
            ++i;
        }
        // Without a digit, value and length keep what they had.
        if (i == pos_) return false;
        length = static_cast<int>(i - pos_);
        value = number;
        pos_ = i;
        return true;
    }

    bool ScanChar(char ch)
    {
        // Blanks are skipped even if the character then does not match, so "1 / 2 / 2005" reads
        // like "1/2/2005".
        ScanBlanks();
        if (pos_ < text_.size() && text_[pos_] == ch) {
            ++pos_;
            return true;
        }
        return false;
    }

    // 0 after AM, 12 after PM, -1 when neither follows.
    int ScanAmPm()
    {
        ScanBlanks();
        if (StartsWithNoCase(text_, pos_, TimeAMString)) {
            pos_ += 2;
            return 0;
        }
        if (StartsWithNoCase(text_, pos_, TimePMString)) {
            pos_ += 2;
            return 12;
        }
        return -1;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Copy as the system counts: 1-based, out-of-range parts give the empty text.
std::string Copy(const std::string& text, std::size_t index, std::size_t count)
{
    // substr throws when it starts beyond the end; this check makes short texts give empty parts
    // instead.
    if (index < 1 || index > text.size()) return std::string();
    return text.substr(index - 1, count);
}

// Runs a cleanup step when the scope ends, also when a step raised.
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    ~ScopeExit() { f_(); }
    // A copy would run the cleanup a second time.
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};

}  // namespace

// Working date ---------------------------------------------------------------

void SetWorkingDate(bool set, TDateTime date)
{
    workingDateSet = set;
    workingDate = date;
}

bool IsWorkingDateSet()
{
    return workingDateSet;
}

TDateTime WorkingToday()
{
    return workingDateSet ? DateOf(workingDate) : Date();
}

TDateTime WorkingNow()
{
    const TDateTime now = Now();
    // Only the day is replaced: with the working date 01/02/2005 and the clock at 14:30 the result
    // is 01/02/2005 14:30.
    return workingDateSet ? JoinDateTime(DateOf(workingDate), TimeOf(now)) : now;
}

int ThisYear()
{
    // Two-digit years and dates typed without a year depend on this, so a working date does not
    // change how they are read.
    return DecodeDate(Now()).year;
}

// Writing --------------------------------------------------------------------

std::string DateToStrUS(TDateTime date)
{
    return FormatDateTimeUS(std::string(UsDateFormat), date);
}

std::string DateTimeToStrUS(TDateTime date)
{
    // Writes the time at midnight too, unlike the pattern "c".
    return FormatDateTimeUS(std::string(UsDateFormat) + " " + std::string(UsTimeFormat), date);
}

std::string FormatDateTimeUS(const std::string& pattern, TDateTime date)
{
    DateFormatter formatter(date);
    // An empty pattern means "c": the date, and the time unless it is midnight.
    formatter.Append(pattern.empty() ? std::string_view("c") : std::string_view(pattern));
    return formatter.Text();
}

std::string DateTimeToFileStamp(TDateTime date)
{
    std::string text = FormatDateTimeUS("yyyy-mm-dd hh.nn.ss", date);
    // A "T" in the pattern would be taken as the time token, so a blank is formatted and then
    // replaced. The pattern's only blank is this one, so find always succeeds. Result:
    // "2005-01-02T14.07.09".
    text[text.find(' ')] = 'T';
    return text;
}

std::string DateToISO(TDateTime date)
{
    return FormatDateTimeUS("yyyy-mm-dd", date);
}

std::string DateTimeToISO(TDateTime date)
{
    std::string text = FormatDateTimeUS("yyyy-mm-dd hh:nn:ss.zzz", date);
    text[text.find(' ')] = 'T';
    return text;
}

// Reading --------------------------------------------------------------------

std::string ExpandDateDigits(const std::string& text)
{
    const std::string t = Trim(text);
    if (!t.empty() && IsAllDigits(t)) {
        // Plain digits are read month first: "0102" gets this year, "010205" becomes "01/02/05"
        // and "01022005" becomes "01/02/2005". Other lengths go back unchanged and then fail in
        // ScanDate, which needs a "/".
        switch (t.size()) {
        case 4: return t.substr(0, 2) + "/" + t.substr(2, 2) + "/" + std::to_string(ThisYear());
        case 6: return t.substr(0, 2) + "/" + t.substr(2, 2) + "/" + t.substr(4, 2);
        case 8: return t.substr(0, 2) + "/" + t.substr(2, 2) + "/" + t.substr(4, 4);
        default: return t;
        }
    }
    // An ISO date, perhaps with a time after it: the time is dropped.
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-') return t.substr(5, 2) + "/" + t.substr(8, 2) + "/" + t.substr(0, 4);
    return ReplaceAnyChar(t, ".-", "/");
}

TDateTime StrToDateLenient(const std::string& text)
{
    const std::string expanded = ExpandDateDigits(text);
    DateScanner scanner(expanded);
    TDateTime date = 0;
    // Text after the date is ignored here: "1/2/2005 abc" still gives the date, while
    // IsValidDateText refuses it.
    return scanner.ScanDate(date) ? date : 0;
}

bool IsValidDateText(const std::string& text)
{
    const std::string expanded = ExpandDateDigits(text);
    DateScanner scanner(expanded);
    TDateTime date = 0;
    // The whole text must be used up. What follows an ISO date was already dropped by
    // ExpandDateDigits and does not count as left over.
    return scanner.ScanDate(date) && scanner.AtEnd();
}

TDateTime StrToDateTimeUS(const std::string& text)
{
    const std::string trimmed = Trim(text);
    // An empty text is no date rather than an error.
    if (trimmed.empty()) return 0;
    DateScanner scanner(trimmed);
    TDateTime date = 0, time = 0;
    // The time is optional, but anything after the date must be a time that reaches the end.
    // ExpandDateDigits is not applied, so "01022005" and "01-02-2005" throw here.
    if (!scanner.ScanDate(date) || (!scanner.AtEnd() && (!scanner.ScanTime(time) || !scanner.AtEnd()))) {
        throw EConvertError("'" + text + "' is not a valid date and time");
    }
    return JoinDateTime(date, time);
}

TDateTime ISOToDateTime(const std::string& text)
{
    // Rearranged by position: "2024-03-05T14:07:09.250" becomes "03/05/2024 14:07:09.250". The
    // character between date and time is skipped unseen. With a date alone the last part is empty
    // and the blank left at the end is trimmed by the reader.
    const std::string us = Copy(text, 6, 2) + "/" + Copy(text, 9, 2) + "/" + Copy(text, 1, 4) + " " +
                           Copy(text, 12, std::string::npos);
    try {
        return StrToDateTimeUS(us);
    } catch (const EConvertError&) {
        return 0;
    }
}

// Arithmetic -----------------------------------------------------------------

TDateTime AddMonthsClamped(int months, TDateTime date)
{
    const VxDateParts parts = DecodeDate(date);
    // Added in 64 bits, so a very large count of months cannot overflow.
    long long month = parts.month + static_cast<long long>(months);
    long long year = parts.year;
    // Whole years first, then the month into 1..12.
    year += month / 12;
    month %= 12;
    // The remainder can be 0 or negative. December plus 0 gives one year too many and month 0, put
    // right here. March 2005 less 15 months is -12: year 2004, month 0, so December 2003.
    if (month <= 0) {
        month += 12;
        --year;
    }
    if (year < 1 || year > 9999) return 0;  // no such date
    const int y = static_cast<int>(year), m = static_cast<int>(month);
    // The day is held to the new month's length: January 31 plus one month is February 28, or 29
    // in a leap year. Going back a month then gives January 28 or 29, not 31. The time of day is
    // dropped.
    return EncodeDate(y, m, std::min(parts.day, DaysInMonth(y, m)));
}

bool WithinMonths(int months, TDateTime a, TDateTime b)
{
    // Compares calendar months and ignores the days: January 31 and February 1 are one month
    // apart, and so are January 1 and February 28. A negative count matches nothing.
    const long long ma = MonthNumber(a), mb = MonthNumber(b);
    return ma >= mb - months && ma <= mb + months;
}

int MonthNumber(TDateTime date)
{
    const VxDateParts parts = DecodeDate(date);
    // Neighbouring months differ by exactly one, also over the new year: December 2004 is 24060
    // and January 2005 is 24061.
    return parts.year * 12 + parts.month;
}

// Up-time --------------------------------------------------------------------

double GetSystemUpTime(const VxInfoLog& logInfo, const std::string& uptimeFile)
{
    const auto log = [&logInfo](const std::string& text) {
        if (logInfo) logInfo(text);
    };
    constexpr std::size_t DefaultSize = 4096;
    constexpr std::size_t MaxSize = 40960;

    log("Allocate a buffer using the default size: " + std::to_string(DefaultSize));
    std::vector<char> buffer(DefaultSize);
    int fd = -1;
    // Declared before the file is opened, so each return below passes through it. It holds
    // references to log, buffer and fd, which must therefore be declared above it to be still
    // alive when it runs.
    const ScopeExit cleanup([&] {
        log("Close the performance data registry hive");
        if (fd >= 0) ::close(fd);
        log("Free the allocated buffer.");
        // Swapping with an empty vector gives the memory back at this point; clear() would keep
        // the capacity.
        std::vector<char>().swap(buffer);
    });

    log("Query the performance data value");
    int error = 0;
    std::size_t used = 0;
    fd = ::open(uptimeFile.c_str(), O_RDONLY | O_CLOEXEC);
    // Saved at once, since later calls such as logging may change errno.
    if (fd < 0) error = errno;
    while (fd >= 0) {
        const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            break;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
        // A short read is not the end; only a read of 0 bytes is.
        if (used < buffer.size()) continue;
        // At the limit the reading stops without an error, because only the first figure is
        // needed. Below it the buffer must grow before the next read: with no room left, read
        // would return 0 and look like the end of the file.
        if (buffer.size() >= MaxSize) break;
        buffer.resize(buffer.size() + DefaultSize);
    }
    if (buffer.size() > DefaultSize) log("Re-allocated the buffer to be larger: " + std::to_string(buffer.size()));
    if (error != 0) {
        log("Performance data value query failed with error code " + std::to_string(error) + ": " +
            std::strerror(error));
        return 0;
    }

    // The first figure is the seconds since the system started.
    const char* first = buffer.data();
    // The buffer has no closing zero, so the end is given by the bytes read. An empty file makes
    // an empty range, which fails to parse and gives 0.
    const char* last = buffer.data() + used;
    while (first < last && (*first == ' ' || *first == '\t' || *first == '\n')) ++first;
    double seconds = 0;
    // from_chars ignores the locale and stops at the first character outside the number, so later
    // figures do not matter. It does not skip blanks itself, and it accepts "inf" and "nan", hence
    // the isfinite check.
    const auto parsed = std::from_chars(first, last, seconds);
    if (parsed.ec != std::errc() || !std::isfinite(seconds) || seconds < 0) return 0;
    return seconds / 86400.0;
}

std::string PadDateText(const std::string& text)
{
    // Positions count from 1, and one beyond the end gives a zero character, so short texts need
    // no check of their own.
    const auto at = [&](std::size_t position) { return position <= text.size() ? text[position - 1] : '\0'; };
    const auto separator = [](char c) { return c == '/' || c == '.' || c == '-'; };
    if (at(5) == '-' && at(8) == '-')
        return text;
    std::string padded = text;
    // The month goes first because the day's check relies on a two-digit month: "1/2/2005" becomes
    // "01/2/2005", and only then is the separator after the day at index 4.
    if (padded.size() >= 2 && separator(padded[1]))
        padded.insert(0, "0");
    // The day is padded only if a separator follows it, so "1/2" becomes "01/2".
    if (padded.size() >= 5 && separator(padded[4]))
        padded.insert(3, "0");
    return padded;
}
