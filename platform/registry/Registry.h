// The registry of this system on Linux: one INI-style file per hive.
//
//   user hive     $XDG_CONFIG_HOME/Vextorial/user-hive.ini   (~/.config when unset)
//   machine hive  $VX_MACHINE_DIR/machine-hive.ini           (default: <program folder>/machine)
//
// Every user of an installation shares its machine hive. A user who cannot
// write that folder (a program installed by another user) keeps the machine
// settings in $XDG_CONFIG_HOME/Vextorial/machine instead, starting from a
// copy of the shared hive; the warning handler hears of it once a process.
//
// Keys keep their backslash paths ("Software\Vextorial"), compared without
// regard to case as Windows does; each key is one [section], each value one
// line "name=type:data" with the types sz (text), int (32-bit integer) and
// bin (hexadecimal bytes).
//
// A Registry object works like the run-time library's registry class: open a
// key, read or write its values, close it. Reads come from the hive as it was
// when the key was opened. Every write re-reads the file under an exclusive
// lock (flock on "<hive>.lock"), applies the one change, writes a temporary
// file and renames it over the hive, so two processes writing at once lose
// nothing and a reader never sees half a file.
//
// A missing hive file is an empty hive. A damaged one (lines that do not
// parse) is read without its damaged lines and reported through the warning
// handler; the next write keeps a copy of it as "<hive>.damaged.<n>" (the
// first free number, so every damaged copy stays) before writing the hive
// again from the lines that could be read.
#pragma once

#include "base/VxException.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vxreg {

enum class RootKey { CurrentUser, LocalMachine };

enum class DataType { None, String, Integer, Binary };

// Failures of the registry itself: a value missing or of another type where
// one is required, a hive that cannot be written.
class ERegistryException : public EVxException {
public:
    using EVxException::EVxException;
};

// The file that holds a hive (read from the environment on every call).
std::string HiveFilePath(RootKey root);

// Receives warnings such as a damaged hive file. The default writes them to
// stderr and keeps them for the next handler set; the program's logger
// installs its own handler once it exists and so also hears what came before
// it. An empty handler restores the default.
using WarningHandler = std::function<void(const std::string& message)>;
void SetWarningHandler(WarningHandler handler);

struct RegValue {
    DataType type = DataType::None;
    std::string text;             // String
    int32_t number = 0;           // Integer
    std::vector<uint8_t> bytes;   // Binary
};

// Case-insensitive (ASCII) ordering for key paths and value names.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct RegKey {
    std::map<std::string, RegValue, CaseLess> values;
};

// A whole hive: key path (no leading or trailing '\') to key.
using HiveData = std::map<std::string, RegKey, CaseLess>;

class Registry {
public:
    explicit Registry(RootKey root = RootKey::CurrentUser);

    RootKey GetRootKey() const { return root_; }

    // Opens `key`: absolute when it begins with '\' or no key is open, else
    // below the open key. With `canCreate` a missing key is created (and
    // written to the hive). False when the key is missing (and not created)
    // or cannot be written.
    bool OpenKey(const std::string& key, bool canCreate);
    // Opens an existing key for reading only; writes then raise.
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    // Path of the open key without leading '\'; empty when none is open.
    const std::string& CurrentPath() const { return currentPath_; }

    // Looks at the hive file afresh; `key` as for OpenKey.
    bool KeyExists(const std::string& key);
    bool DeleteKey(const std::string& key);

    // Values of the open key.
    bool ValueExists(const std::string& name) const;
    DataType GetDataType(const std::string& name) const;
    std::vector<std::string> GetValueNames() const;
    // Names of the direct subkeys of the open key.
    std::vector<std::string> GetKeyNames() const;

    // ReadString gives "" for a missing value; the other reads raise
    // ERegistryException for a missing value. All raise for another type.
    std::string ReadString(const std::string& name) const;
    int32_t ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const;   // a stored integer, non-zero is true
    std::vector<uint8_t> ReadBinaryData(const std::string& name) const;

    // Writes raise ERegistryException when no key is open for writing or the
    // hive cannot be written.
    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteBool(const std::string& name, bool value);
    void WriteBinaryData(const std::string& name, const std::vector<uint8_t>& value);
    bool DeleteValue(const std::string& name);

private:
    std::string Resolve(const std::string& key) const;
    const RegValue* Find(const std::string& name) const;
    const RegValue& Require(const std::string& name, DataType type) const;
    void Write(const std::string& name, RegValue value);
    void Reload();

    RootKey root_;
    HiveData hive_;
    std::string currentPath_;
    bool keyOpen_ = false;
    bool readOnly_ = false;
};

// The file form of a hive, for tools and tests.
std::string FormatHive(const HiveData& hive);
// Every line that parses goes into `hive`. False when some line does not
// (a value line below a key line that does not parse counts as well); those
// are left out and `badLine` holds the 1-based number of the first of them.
bool ParseHive(const std::string& text, HiveData& hive, int& badLine);

}  // namespace vxreg
