// Typed registry values over platform/registry.
#include "foundation/system/VxRegistry.h"

#include "foundation/text/VxDateTime.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using vxreg::DataType;
using vxreg::ERegistryException;
using vxreg::Registry;

TVxRegistry::TVxRegistry(vxreg::RootKey rootKey, bool readOnly, TVxRegDefault defaultValue,
                         std::string valueName, std::string keyPath)
    : default_(std::move(defaultValue)),
      registry_(rootKey),
      keyPath_(std::move(keyPath)),
      readOnly_(readOnly),
      valueName_(std::move(valueName))
{
}

// Open builds its key from keyPath_ each time, so a new path takes effect at the next Open. No
// value is moved or read here.
void TVxRegistry::SetKeyPath(const std::string& path)
{
    std::lock_guard lock(mutex_);
    if (path != keyPath_)
        keyPath_ = path;
}

bool TVxRegistry::Open(bool forWriting)
{
    // keyPath_ is kept without the leading backslash, which is added here.
    const std::string absolute = "\\" + keyPath_;
    // The one case that can answer false: a read-only object whose key cannot be opened for
    // reading. The value readers then need a default.
    if (readOnly_ && !forWriting)
        return registry_.OpenKeyReadOnly(absolute);
    // A write through a read-only object is refused before the registry is touched.
    if (readOnly_)
        throw ERegistryException("Failed to set data for '" + valueName_ + "'");
    // Reads through a writable object come this way too, so for them a key that cannot be opened
    // raises instead of answering false.
    if (!registry_.OpenKey(absolute, true))
        throw ERegistryException("Failed to create key " + keyPath_);
    return true;
}

std::string TVxRegistry::DefaultAsText() const
{
    // One overload for each kind of default, chosen by std::visit; a default that was never set
    // becomes an empty text.
    struct {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(int32_t n) const { return std::to_string(n); }
        std::string operator()(double d) const
        {
            char buffer[32];
            // Fifteen significant digits hide binary rounding, so 0.1 gives "0.1", and fit easily
            // into the buffer.
            std::snprintf(buffer, sizeof buffer, "%.15g", d);
            return buffer;
        }
        std::string operator()(const std::string& s) const { return s; }
    } toText;
    return std::visit(toText, default_);
}

bool TVxRegistry::DefaultAsBoolean() const
{
    if (const bool* b = std::get_if<bool>(&default_)) return *b;
    if (const int32_t* n = std::get_if<int32_t>(&default_)) return *n != 0;
    if (const double* d = std::get_if<double>(&default_)) return *d != 0;
    // A text default is not interpreted: even "True" ends here as false.
    return false;
}

TDateTime TVxRegistry::DefaultAsDateTime() const
{
    if (const double* d = std::get_if<double>(&default_)) return *d;
    // A whole number is used directly as the date value, just as a double is, while a text is
    // parsed as an ISO date. A Boolean or unset default falls through to 0.
    if (const int32_t* n = std::get_if<int32_t>(&default_)) return *n;
    if (const std::string* s = std::get_if<std::string>(&default_)) return ISOToDateTime(*s);
    return 0;
}

bool TVxRegBoolean::GetValue()
{
    return WithKey(false, [&](const Registry* reg) {
        // A null `reg` and a missing value both lead to the default; the null test must come
        // first.
        return reg != nullptr && reg->ValueExists(GetValueName()) ? reg->ReadBool(GetValueName())
                                                                  : DefaultAsBoolean();
    });
}

void TVxRegBoolean::SetValue(const bool& value)
{
    WithKey(true, [&](Registry* reg) { reg->WriteBool(GetValueName(), value); });
}

TDateTime TVxRegDateTime::GetValue()
{
    return WithKey(false, [&](const Registry* reg) -> TDateTime {
        const std::string& name = GetValueName();
        if (reg == nullptr || !reg->ValueExists(name))
            return DefaultAsDateTime();
        // A date stored as text is accepted as well and parsed as ISO; SetValue itself writes only
        // the binary form.
        if (reg->GetDataType(name) != DataType::Binary)
            return ISOToDateTime(reg->ReadString(name));
        const std::vector<uint8_t> bytes = reg->ReadBinaryData(name);
        // The size must match exactly before the copy, or memcpy could read past the end of the
        // stored bytes.
        if (bytes.size() != sizeof(TDateTime))
            throw ERegistryException("Invalid data type for '" + name + "'");
        TDateTime value = 0;
        std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    });
}

void TVxRegDateTime::SetValue(const TDateTime& value)
{
    std::vector<uint8_t> bytes(sizeof value);
    // Stores the value's bytes as they lie in memory, which GetValue copies back unchanged, so no
    // precision is lost through text.
    std::memcpy(bytes.data(), &value, sizeof value);
    WithKey(true, [&](Registry* reg) { reg->WriteBinaryData(GetValueName(), bytes); });
}

std::string TVxRegString::GetValue()
{
    return WithKey(false, [&](const Registry* reg) {
        // The default is turned into text whatever its kind, so a Boolean default of true reads as
        // "True".
        return reg != nullptr && reg->ValueExists(GetValueName()) ? reg->ReadString(GetValueName())
                                                                  : DefaultAsText();
    });
}

void TVxRegString::SetValue(const std::string& value)
{
    WithKey(true, [&](Registry* reg) { reg->WriteString(GetValueName(), value); });
}
