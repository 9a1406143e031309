// A raw output file put in place whole.
#include "tools/print-job/StagedOutput.h"

#include "platform/os/Files.h"
#include "platform/os/Signals.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the signal handler removes: the staged file, in a fixed buffer so
// the handler needs nothing but unlink.
char stagedPath[4096];
volatile std::sig_atomic_t armed = 0;

void RemoveStagedAndStop(int signal)
{
    if (armed)
        unlink(stagedPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Arm(const std::string& path)
{
    std::snprintf(stagedPath, sizeof stagedPath, "%s", path.c_str());
    armed = path.size() < sizeof stagedPath;
    struct sigaction action {};
    action.sa_handler = RemoveStagedAndStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// The mode the file would have been made with: the previous file's, or
// that of a new file under the process's umask.
mode_t ModeFor(const std::string& target)
{
    struct stat previous {};
    if (::stat(target.c_str(), &previous) == 0)
        return previous.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool IsStagedFileOf(const std::string& name, const std::string& target)
{
    const std::string prefix = "." + target + ".part-";
    return name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0;
}

// Staged files of earlier runs on the same target that were killed
// outright (SIGKILL) before they could remove them: no live run holds
// their lock. The caller holds the folder's lock, so no run is between
// making its file and locking it.
void ClearLeftovers(const fs::path& folder, const std::string& target)
{
    std::error_code ec;
    std::vector<fs::path> leftovers;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (IsStagedFileOf(entry.path().filename().string(), target))
            leftovers.push_back(entry.path());
    for (const fs::path& file : leftovers) {
        const int lock = vxos::LockPath(file.string(), false);
        if (lock < 0)
            continue;
        ::unlink(file.c_str());
        ::close(lock);
    }
}

}  // namespace

StagedOutput::StagedOutput(const std::string& target) : target_(target), path_(target)
{
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status))
        return;
    if (fs::is_symlink(fs::symlink_status(target, ec)) && fs::exists(status))
        target_ = fs::canonical(target, ec).string();
    const fs::path where = fs::absolute(target_, ec);
    const std::string folder = where.parent_path().string(), name = where.filename().string();
    const int folderLock = vxos::LockPath(folder, true);
    ClearLeftovers(folder, name);
    // An end signal waits while the file is made and armed.
    const vxos::THeldEndSignals held;
    path_ = vxos::CreateUniqueFile(folder, "." + name + ".part-", "");
    const int madeErrno = errno;
    if (!path_.empty())
        lock_ = vxos::LockPath(path_, true);
    if (folderLock >= 0)
        ::close(folderLock);
    if (path_.empty())
        throw std::runtime_error("cannot make a file beside " + target + ": " + std::strerror(madeErrno));
    ::chmod(path_.c_str(), ModeFor(target_));
    staged_ = true;
    Arm(path_);
}

StagedOutput::~StagedOutput()
{
    armed = 0;
    if (staged_)
        ::unlink(path_.c_str());
    if (lock_ >= 0)
        ::close(lock_);
}

bool StagedOutput::Commit(std::string& error)
{
    if (!staged_)
        return true;
    armed = 0;
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
        error = "cannot put the output in the place of " + target_ + ": " + std::strerror(errno);
        return false;
    }
    staged_ = false;
    return true;
}
