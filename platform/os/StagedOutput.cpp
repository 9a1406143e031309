// A file written beside its target and put in its place whole (see
// StagedOutput.h).
#include "platform/os/StagedOutput.h"

#include "base/VxException.h"
#include "platform/os/Files.h"
#include "platform/os/OutputGate.h"
#include "platform/os/OutputTarget.h"
#include "platform/os/Paths.h"
#include "platform/os/SharedFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace vxos {

// A buffer over the output's descriptor that writes every byte or keeps
// the reason it could not.
class StagedOutput::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd), data_(1 << 16) { Reset(); }

    int Error() const { return error_; }
    // Writes after the output was dropped fail: its descriptor is closed.
    void Detach() { fd_ = -1; }

    bool Drain()
    {
        WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        Reset();
        return error_ == 0;
    }

protected:
    int_type overflow(int_type ch) override
    {
        if (!Drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }

    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        if (count <= epptr() - pptr()) {
            std::memcpy(pptr(), data, static_cast<std::size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        if (!Drain())
            return 0;
        WriteAll(data, static_cast<std::size_t>(count));
        return error_ == 0 ? count : 0;
    }

    int sync() override { return Drain() ? 0 : -1; }

private:
    void Reset() { setp(data_.data(), data_.data() + data_.size()); }

    void WriteAll(const char* data, std::size_t count)
    {
        if (fd_ < 0 && count > 0)
            error_ = EBADF;
        while (count > 0 && error_ == 0) {
            const ssize_t written = ::write(fd_, data, count);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                error_ = written < 0 ? errno : EIO;
                break;
            }
            data += written;
            count -= static_cast<std::size_t>(written);
        }
    }

    int fd_;
    int error_ = 0;
    std::vector<char> data_;
};

namespace {

// The process's umask, read without changing it (umask() would change it
// for every thread for a moment).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

// The mode the file would have been made with: the previous file's, or
// that of a new file under the process's umask.
mode_t ModeFor(const std::string& target)
{
    struct stat previous {};
    if (::stat(target.c_str(), &previous) == 0)
        return previous.st_mode & 07777;
    return 0666 & ~CurrentUmask();
}

// ".<name>.part-", the target's name cut short where the staged name
// would pass the longest name the folder takes.
std::string StagedPrefix(const std::string& folder, const std::string& name)
{
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t room = (longest > 0 ? static_cast<std::size_t>(longest) : 255) - 13;
    return "." + name.substr(0, room) + ".part-";
}

bool IsStagedFileOf(const std::string& entry, const std::string& prefix)
{
    return entry.size() == prefix.size() + 6 && entry.rfind(prefix, 0) == 0;
}

// Removes the staged file at `path` when no live run holds it: a regular
// file of this user, opened without a wait (a pipe named like one is
// another user's and stays).
bool RemoveWhenUnheld(const fs::path& path)
{
    const int lock = OpenRegularFile(path.string(), O_RDONLY, TFileOwner::ThisUser);
    if (lock < 0)
        return false;
    struct stat held {}, named {};
    const bool unheld = ::flock(lock, LOCK_EX | LOCK_NB) == 0 && ::fstat(lock, &held) == 0 &&
                        ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                        held.st_ino == named.st_ino;
    if (unheld)
        ::unlink(path.c_str());
    ::close(lock);
    return unheld;
}

// Staged files of earlier runs on the same target that were killed
// outright (SIGKILL, a power cut) before they could remove them: no live
// run holds their lock. The caller holds the folder's lock, so no run is
// between making its file and locking it.
void ClearLeftoversOf(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    std::vector<fs::path> leftovers;
    const std::string prefix = StagedPrefix(folder, name);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (IsStagedFileOf(entry.path().filename().string(), prefix))
            leftovers.push_back(entry.path());
    for (const fs::path& file : leftovers)
        RemoveWhenUnheld(file);
}

// The folder a file is in: "." for a bare name.
std::string FolderOf(const std::string& file)
{
    const std::string folder = fs::path(file).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Whether a failed sync means no more than that the node has nothing to
// sync (a pipe, a terminal, a device without a cache).
bool NothingToSync(int error) { return error == EINVAL || error == EROFS || error == ENOTSUP || error == ENOTTY; }

// Of the stale files an earlier run may have left, those that stand as
// files now (their folders are locked); raises EVxException when one may
// not be removed.
std::vector<std::string> StaleFilesNow(const std::vector<std::string>& stale)
{
    std::vector<std::string> present;
    for (const std::string& file : stale) {
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (const std::string why = WhyNoOutputReplaces(file); !why.empty())
            throw EVxException("Unable to remove " + file + ": " + why);
        present.push_back(file);
    }
    return present;
}

// A folder is known by its device and inode, whatever name it is given
// ("out", "/home/ann/out", a link to it).
using FolderId = std::pair<dev_t, ino_t>;

// The folders whose lock this thread holds: a folder named twice (a run's
// new files by their absolute names, its stale ones as the caller gave them)
// is locked once, and a thread never waits for a lock it holds itself.
thread_local std::set<FolderId> foldersHeld;

// The folder's identity; none when it cannot be read.
std::optional<FolderId> FolderIdOf(const std::string& folder)
{
    struct stat status {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return FolderId {status.st_dev, status.st_ino};
}

// The locks of several folders, each folder once, taken in the order of
// their identities: two runs that lock the same folders never wait for each
// other crosswise.
class FolderLocks {
public:
    explicit FolderLocks(const std::vector<std::string>& folders)
    {
        std::map<FolderId, std::string> byId;
        for (const std::string& folder : folders)
            if (const std::optional<FolderId> id = FolderIdOf(folder))
                byId.emplace(*id, folder);
        for (const auto& [id, folder] : byId)
            held_.push_back(std::make_unique<TOutputFolderLock>(folder));
    }

private:
    std::vector<std::unique_ptr<TOutputFolderLock>> held_;
};

}  // namespace

TOutputFolderLock::TOutputFolderLock(const std::string& folder)
{
    const std::optional<FolderId> id = FolderIdOf(folder);
    const std::string own = id ? PrivateTempFolder() : std::string();
    if (!id || foldersHeld.count(*id) || own.empty())
        return;
    char name[64];
    std::snprintf(name, sizeof name, "/.folder-%llx-%llx.lock", static_cast<unsigned long long>(id->first),
                  static_cast<unsigned long long>(id->second));
    const std::string path = own + name;
    // Its last holder removes the lock file: one taken on a removed file is
    // taken again on the file the name has now.
    for (;;) {
        const int fd = OpenRegularFile(path, O_RDWR | O_CREAT, TFileOwner::ThisUser);
        if (fd < 0)
            return;
        if (const std::string why = WaitForLock(fd); !why.empty()) {
            ::close(fd);
            throw EVxException("Unable to write into " + folder + ": " + why);
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            fd_ = fd;
            path_ = path;
            break;
        }
        ::close(fd);
    }
    id_ = std::make_pair(id->first, id->second);
    foldersHeld.insert(*id);
}

TOutputFolderLock::~TOutputFolderLock()
{
    if (fd_ < 0)
        return;
    foldersHeld.erase(FolderId {id_.first, id_.second});
    ::unlink(path_.c_str());
    ::close(fd_);
}

StagedOutput::StagedOutput(const std::string& target, Access access) : target_(target), path_(target)
{
    const TOutputTarget place = FindOutputTarget(target);
    if (place.Kind != TOutputTarget::File) {
        inPlace_ = true;
        fd_ = place.Kind == TOutputTarget::Node ? ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)
                                                : ::fcntl(place.Fd, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0)
            throw EVxException("Unable to write " + target + ": " + std::strerror(errno));
        open_ = true;
        return;
    }
    target_ = place.Path;
    std::error_code ec;
    const fs::path where = fs::absolute(target_, ec);
    const std::string name = where.filename().string();
    folder_ = where.parent_path().string();
    if (name.empty())
        throw EVxException("Unable to write " + target + ": it names no file.");
    int madeErrno = 0;
    {
        const TOutputFolderLock held(folder_);
        ClearLeftoversOf(folder_, name);
        MakeStaged(folder_, [&] {
            std::string pattern = folder_ + "/" + StagedPrefix(folder_, name) + "XXXXXX";
            fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd_ < 0) {
                madeErrno = errno;
                return std::string();
            }
            // Held while the file lives: a live run's file is never taken for a leftover.
            ::flock(fd_, LOCK_EX);
            path_ = pattern;
            return path_;
        });
    }
    if (fd_ < 0)
        throw EVxException("Unable to make a file beside " + target + ": " + std::strerror(madeErrno));
    ::fchmod(fd_, access == Access::Private ? 0600 : ModeFor(target_));
    open_ = true;
}

bool IsStagedFileName(const std::string& name)
{
    const std::size_t part = name.rfind(".part-");
    return name.size() > 8 && name[0] == '.' && part != std::string::npos && part > 1 && part + 12 == name.size();
}

int ClearStagedLeftoversIn(const std::string& folder)
{
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (IsStagedFileName(entry.path().filename().string()))
            leftovers.push_back(entry.path());
    int removed = 0;
    if (leftovers.empty())
        return removed;
    try {
        const TOutputFolderLock held(folder);
        for (const fs::path& file : leftovers)
            removed += RemoveWhenUnheld(file) ? 1 : 0;
    } catch (const EVxException&) {
        // Ended by a signal before the folder's lock: the next run clears them.
    }
    return removed;
}

void ClearStagedLeftovers(const std::string& target)
{
    std::error_code ec;
    const fs::path where = fs::absolute(target, ec);
    const std::string folder = where.parent_path().string();
    const TOutputFolderLock held(folder);
    ClearLeftoversOf(folder, where.filename().string());
}

StagedOutput::StagedOutput(Unnamed) : unnamed_(true)
{
    folder_ = TempDir();
    target_ = path_ = "a temporary file in " + folder_;
    fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // A file system without unnamed files: a named one, unnamed at once.
        std::string pattern = folder_ + "/vx-private-XXXXXX";
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0)
            ::unlink(pattern.c_str());
    }
    if (fd_ < 0)
        throw EVxException("Unable to make a temporary file in " + folder_ + ": " + std::strerror(errno));
    open_ = true;
}

StagedOutput::~StagedOutput() { Abandon(); }

bool StagedOutput::CanWrite(const std::string& target)
{
    // A pipe or a device is opened only for the real write: an open and a
    // close here would end a pipe's reader with nothing, and an open may
    // wait for one.
    try {
        const TOutputTarget place = FindOutputTarget(target);
        if (place.Kind == TOutputTarget::Node)
            return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
        if (place.Kind == TOutputTarget::File)
            StagedOutput probe(target);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void StagedOutput::Fail(const std::string& step, int error)
{
    Abandon();
    throw EVxException(step + " " + target_ + ": " + std::strerror(error));
}

void StagedOutput::Write(const void* data, std::size_t size)
{
    Stream();
    if (buffer_->sputn(static_cast<const char*>(data), static_cast<std::streamsize>(size)) !=
            static_cast<std::streamsize>(size) ||
        buffer_->Error() != 0)
        Fail("Unable to write", buffer_->Error() != 0 ? buffer_->Error() : EIO);
}

std::ostream& StagedOutput::Stream()
{
    if (!stream_) {
        buffer_ = std::make_unique<Buffer>(fd_);
        stream_ = std::make_unique<std::ostream>(buffer_.get());
    }
    return *stream_;
}

std::FILE* StagedOutput::File()
{
    if (!file_ && open_) {
        const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        file_ = copy >= 0 ? ::fdopen(copy, "wb") : nullptr;
        if (!file_) {
            const int error = errno;
            if (copy >= 0)
                ::close(copy);
            Fail("Unable to write", error);
        }
    }
    return file_;
}

void StagedOutput::FlushWriters()
{
    if (buffer_ && !buffer_->Drain())
        Fail("Unable to write", buffer_->Error());
    if (file_) {
        const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
        const int error = errno;
        const bool closed = std::fclose(file_) == 0;
        const int closeError = errno;
        file_ = nullptr;
        if (!written || !closed)
            Fail("Unable to write", !written ? (error ? error : EIO) : closeError);
    }
}

void StagedOutput::CloseChecked()
{
    const int fd = fd_;
    fd_ = -1;
    if (buffer_)
        buffer_->Detach();
    if (::close(fd) != 0)
        Fail("Unable to save", errno);
}

std::uint64_t StagedOutput::Size()
{
    FlushWriters();
    struct stat status {};
    if (::fstat(fd_, &status) != 0)
        Fail("Unable to write", errno);
    return static_cast<std::uint64_t>(status.st_size);
}

int StagedOutput::ReadBack()
{
    FlushWriters();
    if (inPlace_)
        Fail("Unable to read back", ESPIPE);
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        Fail("Unable to read back", errno);
    return fd_;
}

void StagedOutput::Finish()
{
    if (!open_ || unnamed_)
        throw EVxException("Unable to save " + target_ + ": the output was dropped.");
    if (finished_)
        return;
    FlushWriters();
    if (::fsync(fd_) != 0 && !(inPlace_ && NothingToSync(errno)))
        Fail("Unable to save", errno);
    finished_ = true;
    if (inPlace_) {
        CloseChecked();
        open_ = false;
    }
}

void StagedOutput::Commit() { PutTogether({this}); }

void StagedOutput::PutTogether(const std::vector<StagedOutput*>& outputs, const std::vector<std::string>& stale)
{
    std::vector<StagedOutput*> staged;
    try {
        for (StagedOutput* output : outputs) {
            output->Finish();
            if (output->open_)
                staged.push_back(output);
        }
    } catch (...) {
        for (StagedOutput* output : outputs)
            output->Abandon();
        throw;
    }
    std::vector<std::string> folders;
    for (StagedOutput* output : staged)
        folders.push_back(output->folder_);
    for (const std::string& file : stale)
        folders.push_back(FolderOf(file));
    try {
        // Other runs clear leftovers under the folder's lock: a staged file,
        // no longer locked once closed, is safe from them till it is in place.
        const FolderLocks held(folders);
        // Decided under the locks: what another run put there meanwhile
        // counts as much as what stood there when this one began.
        for (StagedOutput* output : staged)
            if (const std::string why = WhyNoOutputReplaces(output->target_); !why.empty())
                throw EVxException("Unable to write " + output->target_ + ": " + why);
        const std::vector<std::string> gone = StaleFilesNow(stale);
        for (StagedOutput* output : staged)
            output->CloseChecked();
        PutInPlace("The output " + (staged.empty() ? std::string("files") : staged.front()->target_), [&] {
            for (StagedOutput* output : staged)
                if (::rename(output->path_.c_str(), output->target_.c_str()) != 0)
                    throw EVxException("Unable to put the output in the place of " + output->target_ + ": " +
                                       std::strerror(errno));
            for (const std::string& file : gone)
                if (::unlink(file.c_str()) != 0 && errno != ENOENT)
                    throw EVxException("Unable to remove " + file + ": " + std::strerror(errno));
        });
    } catch (...) {
        for (StagedOutput* output : outputs)
            output->Abandon();
        throw;
    }
    for (StagedOutput* output : staged) {
        ForgetStaged(output->path_);
        output->open_ = false;
        TellPlaced(output->target_);
    }
    // The renames themselves reach the disk with their folders.
    std::set<FolderId> synced;
    for (const std::string& folder : folders) {
        const std::optional<FolderId> id = FolderIdOf(folder);
        if (!id || !synced.insert(*id).second)
            continue;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

void StagedOutput::Abandon()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (buffer_)
        buffer_->Detach();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (open_ && !inPlace_ && !unnamed_) {
        ::unlink(path_.c_str());
        ForgetStaged(path_);
    }
    open_ = false;
}

}  // namespace vxos
