// The accessors of a key object: its tree's lock (read side for reads,
// write side for writes), then one call of the configuration service.
#include "foundation/config/TConfigType.h"

#include <mutex>
#include <shared_mutex>

#include "foundation/config/TvxConfig.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/config/utConfig.h"

namespace {

// Implements the typed accessors of a key object on top of one service call each, made under the
// lock of the key's tree. TConfigKeyAccess does the locking through a stored function, and
// TConfigType supplies this one, which looks ConfigTree up on each call. Time stamps go through
// the string accessors and need no locking of their own.
std::shared_mutex& ProgramTreeLock()
{
    TutConfigRootNode* root = ConfigTree;
    if (!root) throw EVxException("The configuration tree is not available.");
    return root->TreeLock();
}

}  // namespace

TvxConfig& TConfigKeyAccess::Service() const
{
    // Called with the lock already held, so a missing tree is reported before a missing service.
    if (!config_) throw EVxException("No configuration service for " + key_ + ".");
    return *config_;
}

bool TConfigKeyAccess::GetAsBoolean() const
{
    std::shared_lock<std::shared_mutex> read(lock_());
    return Service().GetConfigValue(key_).AsBoolean();
}

void TConfigKeyAccess::SetAsBoolean(bool value) const
{
    // The lock is not recursive, so a thread holding either side of it must not call a setter.
    std::unique_lock<std::shared_mutex> write(lock_());
    Service().SetConfigValue(key_, TVxVariant(value));
}

std::int32_t TConfigKeyAccess::GetAsInt32() const
{
    std::shared_lock<std::shared_mutex> read(lock_());
    return Service().GetConfigValue(key_).AsInt32();
}

void TConfigKeyAccess::SetAsInt32(std::int32_t value) const
{
    std::unique_lock<std::shared_mutex> write(lock_());
    Service().SetConfigValue(key_, TVxVariant(value));
}

std::string TConfigKeyAccess::GetAsString() const
{
    std::shared_lock<std::shared_mutex> read(lock_());
    return Service().GetConfigValue(key_).AsString();
}

void TConfigKeyAccess::SetAsString(const std::string& value) const
{
    std::unique_lock<std::shared_mutex> write(lock_());
    Service().SetConfigValue(key_, TVxVariant(value));
}

// Passes the function and not the lock itself, so a key object can be built while ConfigTree is
// still null.
TConfigType::TConfigType(TvxConfig* config, std::string key)
    : TConfigKeyAccess(config, std::move(key), ProgramTreeLock)
{
}

// The conversion runs after GetAsString has given the lock back.
TDateTime TConfigType::GetAsTimeStamp() const { return ISOToDateTime(GetAsString()); }

// The text is made before the write lock is taken.
void TConfigType::SetAsTimeStamp(TDateTime value) const { SetAsString(DateTimeToISO(value)); }
