// Temporary names beside a target and whole-file replacement (see
// VxSafeFiles.h).
#include "session/backup/VxSafeFiles.h"

#include "base/VxException.h"
#include "foundation/system/VxFileUtil.h"
#include "platform/fb/VxFBLocalName.h"
#include "platform/fb/VxListFileReplace.h"
#include "platform/os/Paths.h"
#include "platform/os/SharedFolders.h"
#include "platform/os/StagedOutput.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// "~<pid>-<16 hex digits>": the part every temporary name carries.
std::string ProcessTag()
{
    static std::mt19937_64 random {std::random_device {}()};
    char tag[48];
    std::snprintf(tag, sizeof tag, "~%ld-%016llx", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(random()));
    return tag;
}

bool ProcessRuns(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Work files "~<pid>-<tag>.zct", files beside a target
// ".<name>.~<pid>-<tag>.part" and backup pipes ".~<pid>-pipe-XXXXXX"; the
// process id, or 0 for any other name.
long TemporaryFileProcess(const std::string& name)
{
    const std::size_t tilde = name.rfind('~');
    if (tilde == std::string::npos)
        return 0;
    const std::string_view before(name.data(), tilde);
    const bool besideATarget = before.size() >= 2 && before.front() == '.' && before.back() == '.';
    if (!before.empty() && before != "." && !besideATarget)
        return 0;
    const std::size_t digits = tilde + 1;
    std::size_t dash = digits;
    while (dash < name.size() && std::isdigit(static_cast<unsigned char>(name[dash])))
        ++dash;
    if (dash == digits || dash >= name.size() || name[dash] != '-')
        return 0;
    const std::string_view tag(name.data() + dash + 1, name.size() - dash - 1);
    const auto lowerHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    const auto letterOrDigit = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    const bool workFile = tag.size() > 17 && tag[16] == '.' &&
                          std::all_of(tag.begin(), tag.begin() + 16, lowerHex) &&
                          std::all_of(tag.begin() + 17, tag.end(), letterOrDigit);
    const bool pipe = tag.size() == 11 && tag.substr(0, 5) == "pipe-";
    return workFile || pipe ? std::stol(name.substr(digits, dash - digits)) : 0;
}

bool HoldsTemporaryFiles(const std::string& folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (TemporaryFileProcess(it->path().filename().string()) != 0 ||
            vxos::IsStagedFileName(it->path().filename().string()))
            return true;
    return false;
}

// The note of folders with temporary files beside targets: one folder a
// line, read and written under an exclusive lock of the note itself. It
// lies in a private folder of the user's state, where no other user puts
// anything and it outlasts a restart as the files it points to do; not in
// the program's temporary folder, which holds nothing once an operation
// has ended.
class TFolderNote {
public:
    TFolderNote()
    {
        const std::string folder = vxos::StateHome() + "/Vextorial";
        if (!vxos::EnsurePrivateDir(folder))
            return;
        path_ = folder + "/temporary-folders.txt";
        // An empty note is removed under its lock: one taken on a removed
        // note is taken again on the new one.
        for (int attempt = 0; attempt < 5 && fd_ < 0; ++attempt) {
            fd_ = vxos::OpenRegularFile(path_, O_RDWR | O_CREAT, vxos::TFileOwner::ThisUser);
            struct stat opened {}, named {};
            if (fd_ >= 0 && vxos::WaitForLock(fd_).empty() && ::fstat(fd_, &opened) == 0 &&
                ::lstat(path_.c_str(), &named) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev)
                break;
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = -1;
        }
    }
    ~TFolderNote()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFolderNote(const TFolderNote&) = delete;
    TFolderNote& operator=(const TFolderNote&) = delete;

    std::vector<std::string> Folders() const
    {
        std::string text;
        if (fd_ < 0)
            return {};
        char buffer[4096];
        ::lseek(fd_, 0, SEEK_SET);
        for (ssize_t got; fd_ >= 0 && (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        std::vector<std::string> folders;
        for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                folders.push_back(text.substr(start, end - start));
        }
        return folders;
    }
    // An empty note goes.
    void Write(const std::vector<std::string>& folders) const
    {
        if (fd_ < 0)
            return;
        if (folders.empty())
            ::unlink(path_.c_str());
        std::string text;
        for (const std::string& folder : folders)
            text += folder + "\n";
        if (::ftruncate(fd_, 0) != 0)
            return;
        ::lseek(fd_, 0, SEEK_SET);
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t wrote = ::write(fd_, text.data() + done, text.size() - done);
            if (wrote <= 0)
                return;
            done += static_cast<std::size_t>(wrote);
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

void NoteFolder(const fs::path& folder)
{
    std::error_code ec;
    const std::string full = fs::absolute(folder, ec).lexically_normal().string();
    if (ec || full == fs::path(GetProgramTempDir()).lexically_normal().string())
        return;
    TFolderNote note;
    std::vector<std::string> folders = note.Folders();
    if (std::find(folders.begin(), folders.end(), full) != folders.end())
        return;
    folders.push_back(full);
    note.Write(folders);
}

}  // namespace

void NoteTemporaryFolder(const std::string& folder)
{
    NoteFolder(folder);
}

std::string TemporaryBeside(const std::string& path, const std::string& extension)
{
    // Beside the file a link names: that file is the one replaced.
    const fs::path named = ListFileNamed(path);
    // No colon, in the folder's name nor in the file's: the database engine
    // would take the name for "host:path".
    const fs::path target = fs::path(FolderAboveColon(named.parent_path().string())) / named.filename();
    std::string name = target.filename().string();
    std::replace(name.begin(), name.end(), ':', '_');
    // Nor a leading "..": the engine would take it for the parent folder.
    if (name.empty() || name.front() != '.')
        name.insert(0, ".");
    NoteFolder(target.parent_path());
    for (;;) {
        const fs::path candidate = target.parent_path() / (name + "." + ProcessTag() + extension);
        std::error_code ec;
        if (!fs::exists(candidate, ec))
            return candidate.string();
    }
}

std::string UniqueWorkFile(const std::string& extension)
{
    const std::string folder = GetProgramTempDir();
    if (folder.empty())
        return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "/" + ProcessTag() + extension;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

int RemoveLeftovers(const std::string& folder)
{
    // The staged outputs of runs killed outright, unlocked with their process.
    int removed = vxos::ClearStagedLeftoversIn(folder);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = TemporaryFileProcess(it->path().filename().string());
        if (pid == 0 || ProcessRuns(pid))
            continue;
        // Only this user's own: in a folder others write, a name like ours may be theirs.
        struct stat entry {};
        if (::lstat(it->path().c_str(), &entry) != 0 || entry.st_uid != ::geteuid())
            continue;
        std::error_code removeError;
        if (fs::remove_all(it->path(), removeError) > 0)
            ++removed;
    }
    return removed;
}

int RemoveLeftoversOfEndedRuns(const std::vector<std::string>& folders)
{
    int removed = RemoveLeftovers(GetProgramTempDir());
    for (const std::string& folder : folders)
        removed += RemoveLeftovers(folder);
    TFolderNote note;
    std::vector<std::string> stillHolding;
    for (const std::string& folder : note.Folders()) {
        removed += RemoveLeftovers(folder);
        if (HoldsTemporaryFiles(folder))
            stillHolding.push_back(folder);
    }
    note.Write(stillHolding);
    return removed;
}

void CopyFileOver(const std::string& source, const std::string& target)
{
    std::ifstream in(source, std::ios::binary);
    if (!in)
        throw EVxException("Unable to open " + source);
    vxos::StagedOutput copy(target, vxos::StagedOutput::Access::Private);
    std::vector<char> chunk(1 << 20);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        copy.Write(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        throw EVxException("Unable to read " + source);
    copy.Commit();
}
