// Registry keys and values over the hive files.
#include "platform/registry/Registry.h"

#include "platform/registry/HiveFile.h"

namespace vxreg {

namespace {

bool IsBelowKey(const std::string& candidate, const std::string& path)
{
    if (path.empty())
        return true;
    if (candidate.size() <= path.size() + 1 || candidate[path.size()] != '\\')
        return false;
    const std::string head = candidate.substr(0, path.size());
    return !CaseLess{}(head, path) && !CaseLess{}(path, head);
}

bool HasKey(const HiveData& hive, const std::string& path)
{
    if (path.empty() || hive.count(path) != 0)
        return true;
    // A key also exists when only its subkeys were written; those sort
    // right after "path\".
    const auto below = hive.lower_bound(path + "\\");
    return below != hive.end() && IsBelowKey(below->first, path);
}

}  // namespace

Registry::Registry(RootKey root) : root_(root) {}

std::string Registry::Resolve(const std::string& key) const
{
    if (!key.empty() && key.front() == '\\')
        return NormalizeKeyPath(key);
    if (!keyOpen_ || currentPath_.empty())
        return NormalizeKeyPath(key);
    return NormalizeKeyPath(currentPath_ + "\\" + key);
}

void Registry::Reload() { hive_ = LoadHive(root_); }

bool Registry::OpenKey(const std::string& key, bool canCreate)
{
    const std::string path = Resolve(key);
    Reload();
    if (!HasKey(hive_, path)) {
        if (!canCreate)
            return false;
        try {
            hive_ = ModifyHive(root_, [&](HiveData& hive) {
                if (HasKey(hive, path))
                    return false;
                hive[path];
                return true;
            });
        } catch (const ERegistryException& e) {
            Warn(e.what());
            return false;
        }
    }
    currentPath_ = path;
    keyOpen_ = true;
    readOnly_ = false;
    return true;
}

bool Registry::OpenKeyReadOnly(const std::string& key)
{
    if (!OpenKey(key, false))
        return false;
    readOnly_ = true;
    return true;
}

void Registry::CloseKey()
{
    keyOpen_ = false;
    readOnly_ = false;
    currentPath_.clear();
    hive_.clear();
}

bool Registry::KeyExists(const std::string& key)
{
    const std::string path = Resolve(key);
    return HasKey(LoadHive(root_), path);
}

bool Registry::DeleteKey(const std::string& key)
{
    const std::string path = Resolve(key);
    if (path.empty())
        return false;
    bool deleted = false;
    HiveData after = ModifyHive(root_, [&](HiveData& hive) {
        for (auto it = hive.begin(); it != hive.end();) {
            const bool match = !CaseLess{}(it->first, path) && !CaseLess{}(path, it->first);
            if (match || IsBelowKey(it->first, path)) {
                it = hive.erase(it);
                deleted = true;
            } else {
                ++it;
            }
        }
        return deleted;
    });
    if (keyOpen_)
        hive_ = std::move(after);
    return deleted;
}

const RegValue* Registry::Find(const std::string& name) const
{
    if (!keyOpen_)
        return nullptr;
    const auto key = hive_.find(currentPath_);
    if (key == hive_.end())
        return nullptr;
    const auto value = key->second.values.find(name);
    return value == key->second.values.end() ? nullptr : &value->second;
}

bool Registry::ValueExists(const std::string& name) const { return Find(name) != nullptr; }

DataType Registry::GetDataType(const std::string& name) const
{
    const RegValue* value = Find(name);
    return value == nullptr ? DataType::None : value->type;
}

std::vector<std::string> Registry::GetValueNames() const
{
    std::vector<std::string> names;
    if (const auto key = hive_.find(currentPath_); keyOpen_ && key != hive_.end()) {
        for (const auto& entry : key->second.values)
            names.push_back(entry.first);
    }
    return names;
}

std::vector<std::string> Registry::GetKeyNames() const
{
    std::vector<std::string> names;
    if (!keyOpen_)
        return names;
    const size_t skip = currentPath_.empty() ? 0 : currentPath_.size() + 1;
    for (const auto& entry : hive_) {
        if (!IsBelowKey(entry.first, currentPath_))
            continue;
        const std::string child = entry.first.substr(skip, entry.first.find('\\', skip) - skip);
        if (names.empty() || CaseLess{}(names.back(), child) || CaseLess{}(child, names.back()))
            names.push_back(child);
    }
    return names;
}

const RegValue& Registry::Require(const std::string& name, DataType type) const
{
    const RegValue* value = Find(name);
    if (value == nullptr)
        throw ERegistryException("Failed to get data for '" + name + "'");
    if (value->type != type)
        throw ERegistryException("Invalid data type for '" + name + "'");
    return *value;
}

std::string Registry::ReadString(const std::string& name) const
{
    return Find(name) == nullptr ? std::string() : Require(name, DataType::String).text;
}

int32_t Registry::ReadInteger(const std::string& name) const { return Require(name, DataType::Integer).number; }

bool Registry::ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }

std::vector<uint8_t> Registry::ReadBinaryData(const std::string& name) const
{
    return Require(name, DataType::Binary).bytes;
}

void Registry::Write(const std::string& name, RegValue value)
{
    if (!keyOpen_ || readOnly_)
        throw ERegistryException("Failed to set data for '" + name + "'");
    try {
        hive_ = ModifyHive(root_, [&](HiveData& hive) {
            hive[currentPath_].values[name] = value;
            return true;
        });
    } catch (const ERegistryException& e) {
        throw ERegistryException("Failed to set data for '" + name + "': " + e.what());
    }
}

void Registry::WriteString(const std::string& name, const std::string& value)
{
    Write(name, {DataType::String, value, 0, {}});
}

void Registry::WriteInteger(const std::string& name, int32_t value)
{
    Write(name, {DataType::Integer, {}, value, {}});
}

void Registry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void Registry::WriteBinaryData(const std::string& name, const std::vector<uint8_t>& value)
{
    Write(name, {DataType::Binary, {}, 0, value});
}

bool Registry::DeleteValue(const std::string& name)
{
    if (!keyOpen_ || readOnly_)
        return false;
    bool deleted = false;
    hive_ = ModifyHive(root_, [&](HiveData& hive) {
        const auto key = hive.find(currentPath_);
        deleted = key != hive.end() && key->second.values.erase(name) > 0;
        return deleted;
    });
    return deleted;
}

}  // namespace vxreg
