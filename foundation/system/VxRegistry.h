// VxRegistry: one registry value as a typed object. Every read or write opens
// the value's key (read only, or with creation), does its work and closes the
// key again, so each access sees the hive as it is now. A missing value reads
// as the object's default; failures of the registry itself (a hive that
// cannot be written) raise vxreg::ERegistryException.
#pragma once

#include "foundation/system/VxNoRefCount.h"
#include "base/VxCalendar.h"
#include "platform/registry/Registry.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <variant>

// The default value of a registry value: none, a Boolean, an integer, a
// floating-point number (dates among them) or a text.
using TVxRegDefault = std::variant<std::monostate, bool, int32_t, double, std::string>;

class TVxRegistry : public TVxNoRefCount {
public:
    // `rootKey` names the hive; `readOnly` opens the key for reading only
    // (then a missing key reads as the default) instead of with creation.
    TVxRegistry(vxreg::RootKey rootKey, bool readOnly, TVxRegDefault defaultValue,
                std::string valueName, std::string keyPath);

    void SetKeyPath(const std::string& path);
    const std::string& GetKeyPath() const { return keyPath_; }
    const std::string& GetValueName() const { return valueName_; }

protected:
    // Runs `access` with the key open and closes it after; `access` gets
    // null when a read-only key is missing. Raises ERegistryException when
    // the key cannot be opened with creation. One access at a time.
    template <class F>
    auto WithKey(bool forWriting, F access)
    {
        std::lock_guard lock(mutex_);
        struct Closer {
            vxreg::Registry& reg;
            ~Closer() { reg.CloseKey(); }
        } closer {registry_};
        return access(Open(forWriting) ? &registry_ : nullptr);
    }

    std::string DefaultAsText() const;
    bool DefaultAsBoolean() const;
    TDateTime DefaultAsDateTime() const;

private:
    bool Open(bool forWriting);

    TVxRegDefault default_;
    vxreg::Registry registry_;
    std::string keyPath_;
    bool readOnly_;
    std::string valueName_;
    std::mutex mutex_;
};

// The get and set of one registry value, as an interface of its own.
template <class T>
class IVxRegValue {
public:
    virtual ~IVxRegValue() = default;
    virtual T GetValue() = 0;
    virtual void SetValue(const T& value) = 0;
};

using IVxRegBoolean = IVxRegValue<bool>;
using IVxRegDateTime = IVxRegValue<TDateTime>;
using IVxRegString = IVxRegValue<std::string>;

// A stored number, non-zero is true; writes the number 1 or 0.
class TVxRegBoolean : public TVxRegistry, public IVxRegBoolean {
public:
    using TVxRegistry::TVxRegistry;
    bool GetValue() override;
    void SetValue(const bool& value) override;
};

// Reads 8 bytes of binary data as the date-time, or a stored text in the ISO
// form (ISOToDateTime); writes the 8 bytes.
class TVxRegDateTime : public TVxRegistry, public IVxRegDateTime {
public:
    using TVxRegistry::TVxRegistry;
    TDateTime GetValue() override;
    void SetValue(const TDateTime& value) override;
};

// A text; a missing value reads as the default converted to text.
class TVxRegString : public TVxRegistry, public IVxRegString {
public:
    using TVxRegistry::TVxRegistry;
    std::string GetValue() override;
    void SetValue(const std::string& value) override;
};
