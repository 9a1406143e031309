// Hive files: the INI-style text form, loading with damage detection, and
// writes made safe against other processes (flock + temporary file + rename).
#include "platform/registry/HiveFile.h"

#include "platform/os/Paths.h"
#include "platform/os/SharedFolders.h"
#include "platform/os/System.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vxreg {

namespace {

constexpr const char* kHeader = "; Registry hive of Roriravidev. Keys are [sections]; values name=sz:|int:|bin:data.\n";
constexpr const char* kHex = "0123456789ABCDEF";

std::mutex gWarnMutex;
WarningHandler gWarningHandler;
// Warnings given while no handler was set (before the program's log
// exists), handed to the next handler that is set.
std::vector<std::string> gUnheard;
constexpr size_t kMaxUnheard = 100;
std::set<std::string> gDamagedFiles;   // hive files already reported as damaged

// Records (or forgets) a damaged hive file; true when that changed the record.
bool NoteDamaged(const std::string& path, bool damaged)
{
    std::lock_guard lock(gWarnMutex);
    return damaged ? gDamagedFiles.insert(path).second : gDamagedFiles.erase(path) > 0;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Percent-escapes '%', control characters and the characters in `special`;
// `edges` also escapes a leading or trailing blank (value names).
std::string Escape(const std::string& text, const char* special, bool edges)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool blankAtEdge = edges && c == ' ' && (i == 0 || i + 1 == text.size());
        if (c == '%' || c < 0x20 || c == 0x7F || std::strchr(special, c) != nullptr || blankAtEdge) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::string FormatValue(const RegValue& value)
{
    switch (value.type) {
    case DataType::String:
        return "sz:" + Escape(value.text, "", false);
    case DataType::Integer:
        return "int:" + std::to_string(value.number);
    case DataType::Binary: {
        std::string hex = "bin:";
        for (uint8_t b : value.bytes) {
            hex += kHex[b >> 4];
            hex += kHex[b & 15];
        }
        return hex;
    }
    case DataType::None:
        break;
    }
    return {};
}

bool ParseValue(const std::string& data, RegValue& value)
{
    if (data.starts_with("sz:")) {
        value.type = DataType::String;
        return Unescape(data.substr(3), value.text);
    }
    if (data.starts_with("int:")) {
        const std::string digits = data.substr(4);
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX)
            return false;
        value.type = DataType::Integer;
        value.number = static_cast<int32_t>(n);
        return true;
    }
    if (data.starts_with("bin:")) {
        const std::string hex = data.substr(4);
        if (hex.size() % 2 != 0)
            return false;
        value.type = DataType::Binary;
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            value.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        return true;
    }
    return false;
}

std::string ReadWholeFile(const std::string& path, bool& exists)
{
    std::ifstream file(path, std::ios::binary);
    exists = static_cast<bool>(file);
    return exists ? std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>())
                  : std::string();
}

// Reads the hive file into `text` and parses it; `damaged` tells a file
// that exists but has lines that do not parse (the good ones are kept).
HiveData ReadHiveFile(const std::string& path, std::string& text, bool& damaged)
{
    damaged = false;
    bool exists = false;
    text = ReadWholeFile(path, exists);
    HiveData hive;
    int badLine = 0;
    if (exists && !ParseHive(text, hive, badLine)) {
        damaged = true;
        // Once per damaged file, not on every read of it.
        if (NoteDamaged(path, true))
            Warn("The registry file " + path + " is damaged (line " + std::to_string(badLine) +
                 "); the lines that cannot be read are left out.");
    }
    return hive;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes `text` to a temporary file beside `path` and renames it over `path`.
bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode)
{
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    const bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    if (close(fd) != 0 || !ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// The lock of a hive's writers. The user's hive lies in a private folder;
// the machine hive's lock file every user of the installation may open, so
// any of them can hold it: that wait ends after `limit` with the reason.
// An end signal ends either wait.
class HiveLock {
public:
    HiveLock(const std::string& path, mode_t mode, std::chrono::seconds limit)
    {
        fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
        if (fd_ < 0) {
            why_ = vxos::ErrorText(errno);
            return;
        }
        why_ = vxos::WaitForLock(fd_, limit);
        if (!why_.empty()) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~HiveLock()
    {
        if (fd_ >= 0)
            close(fd_);   // closing releases the lock
    }
    bool Held() const { return fd_ >= 0; }
    const std::string& Why() const { return why_; }

private:
    int fd_ = -1;
    std::string why_;
};

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Keeps a damaged hive's text as "<hive>.damaged.<n>", n the first number
// not taken, so an earlier copy is never overwritten. The copy's name, or
// empty when none could be written.
std::string KeepDamagedCopy(const std::string& path, const std::string& text, mode_t mode)
{
    for (int n = 1; n < 10000; ++n) {
        const std::string copy = path + ".damaged." + std::to_string(n);
        const int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        const bool ok = WriteAll(fd, text);
        if (close(fd) != 0 || !ok) {
            unlink(copy.c_str());
            return {};
        }
        return copy;
    }
    return {};
}

}  // namespace

bool CaseLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = Lower(a[i]), y = Lower(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

void SetWarningHandler(WarningHandler handler)
{
    std::vector<std::string> unheard;
    {
        std::lock_guard lock(gWarnMutex);
        gWarningHandler = handler;
        if (handler)
            unheard.swap(gUnheard);
    }
    for (const std::string& message : unheard)
        handler(message);
}

void Warn(const std::string& message)
{
    WarningHandler handler;
    {
        std::lock_guard lock(gWarnMutex);
        handler = gWarningHandler;
    }
    // Called outside the lock: a handler may itself use the registry.
    if (handler) {
        handler(message);
        return;
    }
    std::cerr << "Warning: " << message << std::endl;
    std::lock_guard lock(gWarnMutex);
    if (gUnheard.size() < kMaxUnheard)
        gUnheard.push_back(message);
}

namespace {

// Whether this user can keep a hive in `folder`: the folder (or, when it
// is missing, the nearest one above it, where it would be made) takes new
// files, and a hive and lock file already there can be written.
bool CanKeepHiveIn(const std::string& folder)
{
    for (const char* name : {"/machine-hive.ini", "/machine-hive.ini.lock"}) {
        const std::string file = folder + name;
        if (::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), W_OK) != 0)
            return false;
    }
    std::string existing = folder;
    struct stat info {};
    while (::stat(existing.c_str(), &info) != 0) {
        const auto slash = existing.rfind('/');
        if (errno != ENOENT || slash == std::string::npos || existing == "/")
            return false;
        existing = slash == 0 ? "/" : existing.substr(0, slash);
    }
    return S_ISDIR(info.st_mode) && ::access(existing.c_str(), W_OK | X_OK) == 0;
}

std::mutex gFallbackMutex;
std::set<std::string> gFallbacksTold;  // shared folders already told of

// The first time in the process a shared folder is passed over: the user's
// own folder starts with a copy of what the shared hive holds, and the log
// says where the machine settings went.
void TellFallback(const std::string& shared, const std::string& own)
{
    {
        std::lock_guard lock(gFallbackMutex);
        if (!gFallbacksTold.insert(shared).second)
            return;
    }
    bool exists = false;
    const std::string ownHive = own + "/machine-hive.ini";
    ReadWholeFile(ownHive, exists);
    if (!exists) {
        bool sharedExists = false;
        const std::string text = ReadWholeFile(shared + "/machine-hive.ini", sharedExists);
        if (sharedExists && vxos::MakeDirs(own))
            ReplaceFile(ownHive, text, 0644);
    }
    // Outside the lock: the log may itself read the registry.
    Warn("The machine settings folder " + shared + " cannot be written by this user; this user's machine settings " +
         "are kept in " + own + ".");
}

// The machine hive's folder: $VX_MACHINE_DIR, else the program folder's
// machine/, where every user of the installation shares it. A user who
// cannot write there (a program installed by another user, read-only)
// keeps the machine settings in a folder of the user's own instead.
std::string MachineHiveFolder()
{
    const char* machineDir = std::getenv("VX_MACHINE_DIR");
    std::string shared = (machineDir != nullptr && *machineDir != '\0') ? std::string(machineDir)
                                                                         : vxos::ProgramDir() + "/machine";
    while (shared.size() > 1 && shared.back() == '/')
        shared.pop_back();
    if (CanKeepHiveIn(shared))
        return shared;
    const std::string own = vxos::ConfigHome() + "/Vextorial/machine";
    TellFallback(shared, own);
    return own;
}

}  // namespace

std::string HiveFilePath(RootKey root)
{
    if (root == RootKey::CurrentUser)
        return vxos::ConfigHome() + "/Vextorial/user-hive.ini";
    return MachineHiveFolder() + "/machine-hive.ini";
}

std::string NormalizeKeyPath(const std::string& path)
{
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start) {
            if (!out.empty())
                out += '\\';
            out.append(path, start, end - start);
        }
        start = end + 1;
    }
    return out;
}

std::string FormatHive(const HiveData& hive)
{
    std::string text = kHeader;
    for (const auto& [path, key] : hive) {
        text += "\n[" + Escape(path, "[]", false) + "]\n";
        for (const auto& [name, value] : key.values)
            text += Escape(name, "=[];#", true) + "=" + FormatValue(value) + "\n";
    }
    return text;
}

bool ParseHive(const std::string& text, HiveData& hive, int& badLine)
{
    hive.clear();
    badLine = 0;
    std::istringstream lines(text);
    std::string line;
    RegKey* current = nullptr;
    int number = 0;
    // A line that cannot be read is left out; the values below a key line
    // that cannot be read have no key to go to and are left out too.
    auto skip = [&] {
        if (badLine == 0)
            badLine = number;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            std::string path;
            if (line.back() != ']' || !Unescape(line.substr(1, line.size() - 2), path)) {
                current = nullptr;
                skip();
                continue;
            }
            current = &hive[NormalizeKeyPath(path)];
            continue;
        }
        const size_t eq = line.find('=');
        std::string name;
        RegValue value;
        if (current == nullptr || eq == std::string::npos || !Unescape(line.substr(0, eq), name) ||
            !ParseValue(line.substr(eq + 1), value)) {
            skip();
            continue;
        }
        current->values[name] = std::move(value);
    }
    return badLine == 0;
}

HiveData LoadHive(RootKey root)
{
    std::string text;
    bool damaged = false;
    return ReadHiveFile(HiveFilePath(root), text, damaged);
}

HiveData ModifyHive(RootKey root, const std::function<bool(HiveData&)>& change)
{
    const std::string path = HiveFilePath(root);
    // The user's hive is private; the machine hive is read by every user.
    const mode_t mode = root == RootKey::CurrentUser ? 0600 : 0644;
    const std::string folder = FolderOf(path);
    const bool folderOk = root == RootKey::CurrentUser ? vxos::EnsurePrivateDir(folder) : vxos::MakeDirs(folder);
    if (!folderOk)
        throw ERegistryException("Unable to create the registry folder " + folder + ".");
    HiveLock lock(path, mode, root == RootKey::CurrentUser ? vxos::kNoLimit : std::chrono::seconds(60));
    if (!lock.Held())
        throw ERegistryException("Unable to lock the registry file " + path + ": " + lock.Why());
    std::string text;
    bool damaged = false;
    HiveData hive = ReadHiveFile(path, text, damaged);
    if (!change(hive))
        return hive;
    // A write of what the file already holds leaves it alone: no rewrite,
    // no sync (a start writes many settings back unchanged).
    const std::string formatted = FormatHive(hive);
    if (!damaged && formatted == text)
        return hive;
    if (damaged) {
        // Keep what was there for inspection rather than overwriting it.
        const std::string copy = KeepDamagedCopy(path, text, mode);
        if (copy.empty())
            throw ERegistryException("Unable to keep a copy of the damaged registry file " + path + ": " +
                                     vxos::ErrorText(errno));
        Warn("The damaged registry file was kept as " + copy + ".");
    }
    if (!ReplaceFile(path, formatted, mode))
        throw ERegistryException("Unable to write the registry file " + path + ": " + vxos::ErrorText(errno));
    NoteDamaged(path, false);
    return hive;
}

}  // namespace vxreg
