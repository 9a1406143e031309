// The accessors of a key object: the tree lock of ConfigTree (read side for
// reads, write side for writes), then one call of the configuration service.
#include "foundation/TConfigType.h"

#include <cstdio>
#include <mutex>
#include <shared_mutex>

#include "foundation/TvxConfig.h"
#include "foundation/utConfig.h"

namespace {

std::shared_mutex& TreeLock()
{
    TutConfigRootNode* root = ConfigTree;
    if (!root) throw EVxException("The configuration tree is not available.");
    return root->TreeLock();
}

TvxConfig& Service(TvxConfig* config, const std::string& key)
{
    if (!config) throw EVxException("No configuration service for " + key + ".");
    return *config;
}

// The configuration's time stamp form: "yyyy-mm-ddThh:nn:ss.zzz".
std::string TimeStampText(TDateTime value)
{
    VxDateParts d;
    VxTimeParts t;
    DecodeDateTime(value, d, t);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year, d.month, d.day, t.hour, t.minute,
                  t.second, t.msec);
    return buf;
}

bool ReadNumber(const std::string& text, std::size_t pos, std::size_t len, int& out)
{
    if (pos + len > text.size()) return false;
    out = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// Reads what TimeStampText writes, the time (and its milliseconds) being
// optional; anything else reads as 0.
TDateTime TimeStampValue(const std::string& text)
{
    int year = 0, month = 0, day = 0;
    if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !ReadNumber(text, 0, 4, year) ||
        !ReadNumber(text, 5, 2, month) || !ReadNumber(text, 8, 2, day))
        return 0;
    TDateTime date = 0;
    if (!TryEncodeDate(year, month, day, date)) return 0;
    if (text.size() == 10) return date;
    if (text[10] != 'T' && text[10] != ' ') return 0;
    const std::string time = text.substr(11);
    int hour = 0, minute = 0, second = 0, msec = 0;
    if (!ReadNumber(time, 0, 2, hour) || time.size() < 5 || time[2] != ':' || !ReadNumber(time, 3, 2, minute))
        return 0;
    std::size_t pos = 5;
    if (pos < time.size()) {
        if (time[pos] != ':' || !ReadNumber(time, pos + 1, 2, second)) return 0;
        pos += 3;
    }
    if (pos < time.size()) {
        if (time[pos] != '.' || time.size() == pos + 1 || time.size() > pos + 4) return 0;
        const std::size_t digits = time.size() - pos - 1;
        if (!ReadNumber(time, pos + 1, digits, msec)) return 0;
        for (std::size_t i = digits; i < 3; ++i) msec *= 10;
    }
    TDateTime clock = 0;
    if (!TryEncodeTime(hour, minute, second, msec, clock)) return 0;
    return date + clock;
}

}  // namespace

bool TConfigType::GetAsBoolean() const
{
    std::shared_lock<std::shared_mutex> read(TreeLock());
    return Service(config_, key_).GetConfigValue(key_).AsBoolean();
}

void TConfigType::SetAsBoolean(bool value) const
{
    std::unique_lock<std::shared_mutex> write(TreeLock());
    Service(config_, key_).SetConfigValue(key_, TVxVariant(value));
}

std::int32_t TConfigType::GetAsInt32() const
{
    std::shared_lock<std::shared_mutex> read(TreeLock());
    return Service(config_, key_).GetConfigValue(key_).AsInt32();
}

void TConfigType::SetAsInt32(std::int32_t value) const
{
    std::unique_lock<std::shared_mutex> write(TreeLock());
    Service(config_, key_).SetConfigValue(key_, TVxVariant(value));
}

std::string TConfigType::GetAsString() const
{
    std::shared_lock<std::shared_mutex> read(TreeLock());
    return Service(config_, key_).GetConfigValue(key_).AsString();
}

void TConfigType::SetAsString(const std::string& value) const
{
    std::unique_lock<std::shared_mutex> write(TreeLock());
    Service(config_, key_).SetConfigValue(key_, TVxVariant(value));
}

TDateTime TConfigType::GetAsTimeStamp() const
{
    std::shared_lock<std::shared_mutex> read(TreeLock());
    return TimeStampValue(Service(config_, key_).GetConfigValue(key_).AsString());
}

void TConfigType::SetAsTimeStamp(TDateTime value) const
{
    std::unique_lock<std::shared_mutex> write(TreeLock());
    Service(config_, key_).SetConfigValue(key_, TVxVariant(TimeStampText(value)));
}
