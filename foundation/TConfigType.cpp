// The accessors of a key object: the tree lock of ConfigTree (read side for
// reads, write side for writes), then one call of the configuration service.
#include "foundation/TConfigType.h"

#include <mutex>
#include <shared_mutex>

#include "foundation/TvxConfig.h"
#include "foundation/VxDateTime.h"
#include "foundation/utConfig.h"

namespace {

// Reads and writes single configuration values under the lock of the program's tree. Each accessor
// first gets the lock from TreeLock, then checks the service, then makes one service call, so a
// missing tree is reported before a missing service. The guards give the lock back when an
// exception leaves the accessor.
std::shared_mutex& TreeLock()
{
    TutConfigRootNode* root = ConfigTree;
    if (!root) throw EVxException("The configuration tree is not available.");
    return root->TreeLock();
}

// Turns a null service into an exception that names the key, so the accessors can use the result
// without a check.
TvxConfig& Service(TvxConfig* config, const std::string& key)
{
    if (!config) throw EVxException("No configuration service for " + key + ".");
    return *config;
}

}  // namespace

bool TConfigType::GetAsBoolean() const
{
    std::shared_lock<std::shared_mutex> read(TreeLock());
    return Service(config_, key_).GetConfigValue(key_).AsBoolean();
}

void TConfigType::SetAsBoolean(bool value) const
{
    // std::shared_mutex is not recursive: a thread that already holds either side of this lock
    // must not call a setter.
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
    // The text is converted while the read lock is still held.
    return ISOToDateTime(Service(config_, key_).GetConfigValue(key_).AsString());
}

void TConfigType::SetAsTimeStamp(TDateTime value) const
{
    std::unique_lock<std::shared_mutex> write(TreeLock());
    // Time stamps are stored as ISO text, the form GetAsTimeStamp parses.
    Service(config_, key_).SetConfigValue(key_, TVxVariant(DateTimeToISO(value)));
}
