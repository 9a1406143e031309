// The output folder of one run, put in place whole.
#include "tools/presort-run/WholeOutputFolder.h"

#include "platform/os/Files.h"
#include "platform/os/Signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the signal handler removes: the working folder's files, each with
// the ".partial" file it is written through, then the folder. Fixed
// buffers, so the handler needs nothing but unlink and rmdir.
constexpr int MaxPaths = 64;
constexpr std::size_t MaxPathLength = 4096;
char workingPath[MaxPathLength];
char filePaths[MaxPaths][MaxPathLength];
volatile std::sig_atomic_t filePathCount = 0;
volatile std::sig_atomic_t armed = 0;

void RemoveWorkingFolderAndStop(int signal) {
    if (armed) {
        for (int i = 0; i < filePathCount; ++i) unlink(filePaths[i]);
        rmdir(workingPath);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Arm(const std::string& working) {
    std::snprintf(workingPath, sizeof workingPath, "%s", working.c_str());
    filePathCount = 0;
    armed = 1;
    struct sigaction action {};
    action.sa_handler = RemoveWorkingFolderAndStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

void Remember(const std::string& path) {
    if (filePathCount >= MaxPaths || path.size() >= MaxPathLength) return;
    std::memcpy(filePaths[filePathCount], path.c_str(), path.size() + 1);
    filePathCount = filePathCount + 1;
}

const std::array<const char*, 11> RunOutputs = {
    "sorttable.txt",     "bundles.txt",  "containers.txt", "labels.txt",   "address-labels.txt", "stats.txt",
    "qualification.txt", "mailroom.txt", "traytags.xml",   "placards.xml", "statement.txt"};

// Refuses a target that is no folder.
void CheckTarget(const fs::path& target) {
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (fs::exists(status) && !fs::is_directory(status)) throw std::runtime_error(target.string() + " is not a folder");
}

// Puts the files moved into the working folder back into the target.
void PutBack(const std::vector<fs::path>& moved, const fs::path& target, const fs::path& working) {
    std::error_code ignored;
    for (const fs::path& name : moved) fs::rename(working / name, target / name, ignored);
}

// Moves what the target holds beside a run's files (a log the caller
// writes there, say) into the working folder, so it stays with the folder;
// `moved` names them. A move that fails puts the others back: the working
// folder, removed after a failure, never takes them with it.
bool MoveOtherFiles(const fs::path& target, const fs::path& working, std::vector<fs::path>& moved, std::string& error) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(target, ec)) {
        const fs::path name = entry.path().filename();
        if (WholeOutputFolder::IsRunOutput(name.string())) continue;
        fs::rename(entry.path(), working / name, ec);
        if (ec) {
            error = "cannot keep " + entry.path().string() + " with the output: " + ec.message();
            break;
        }
        moved.push_back(name);
    }
    if (ec && error.empty()) error = "cannot keep the other files of " + target.string() + ": " + ec.message();
    if (ec) PutBack(moved, target, working);
    return !ec;
}

bool IsWorkingFolderOf(const std::string& name, const std::string& target) {
    const std::string prefix = target + ".partial-";
    return name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0;
}

// Working folders of earlier runs on the same target that were killed
// (SIGKILL, a power cut) before they could clean up: no live run holds
// their lock. A previous output that a killed run had just stepped aside
// (".previous") goes back into the target's place when that is empty.
// The caller holds the parent folder's lock, so no run is between making
// its working folder and locking it.
void ClearLeftovers(const fs::path& parent, const fs::path& target) {
    const std::string name = target.filename().string();
    std::error_code ec;
    std::vector<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(parent, ec)) entries.push_back(entry.path());
    for (const fs::path& entry : entries) {
        const std::string entryName = entry.filename().string();
        const bool previous = entryName.ends_with(".previous");
        const std::string working = previous ? entryName.substr(0, entryName.size() - 9) : entryName;
        if (!IsWorkingFolderOf(working, name)) continue;
        const int lock = vxos::LockPath((parent / working).string(), false);
        const bool alive = lock < 0 && fs::exists(parent / working, ec);
        if (lock >= 0) ::close(lock);
        if (alive) continue;
        if (previous && !fs::exists(target, ec)) fs::rename(entry, target, ec);
        else fs::remove_all(entry, ec);
    }
}

}  // namespace

bool WholeOutputFolder::IsRunOutput(const std::string& name) {
    for (const char* output : RunOutputs)
        if (name == output || name == std::string(output) + ".partial") return true;
    return false;
}

WholeOutputFolder::WholeOutputFolder(const std::string& target) : target_(target) {
    fs::path path(target);
    if (path.filename().empty()) path = path.parent_path();  // "out/" names the folder "out"
    if (path.empty()) throw std::runtime_error("no output folder given");
    target_ = path.string();
    CheckTarget(path);
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(parent, ec);
    const int parentLock = vxos::LockPath(parent.string(), true);
    ClearLeftovers(parent, path);
    std::string pattern = (parent / (path.filename().string() + ".partial-XXXXXX")).string();
    // An end signal waits while the folder is made and armed.
    const vxos::THeldEndSignals held;
    const bool made = mkdtemp(pattern.data()) != nullptr;
    const int madeErrno = errno;
    if (made) lock_ = vxos::LockPath(pattern, true);
    if (parentLock >= 0) ::close(parentLock);
    if (!made)
        throw std::runtime_error("cannot make a working folder beside " + target_ + ": " + std::strerror(madeErrno));
    working_ = pattern;
    Arm(working_);
}

WholeOutputFolder::~WholeOutputFolder() {
    armed = 0;
    if (!committed_) {
        std::error_code ignored;
        fs::remove_all(working_, ignored);
    }
    if (lock_ >= 0) ::close(lock_);
}

std::string WholeOutputFolder::File(const std::string& name) {
    const std::string path = (fs::path(working_) / name).string();
    Remember(path);
    Remember(path + ".partial");
    return path;
}

bool WholeOutputFolder::Commit(std::string& error) {
    std::error_code ec;
    const bool replacing = fs::exists(target_, ec);
    // From here the working folder may stand in the target's place: the
    // handler must leave it.
    armed = 0;
    std::vector<fs::path> moved;
    if (!replacing) {
        fs::rename(working_, target_, ec);
    } else if (!MoveOtherFiles(target_, working_, moved, error)) {
        return false;
    } else if (renameat2(AT_FDCWD, working_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
        // The working folder's name now holds the previous run.
        committed_ = true;
        fs::remove_all(working_, ec);
        return true;
    } else {
        // A file system without the exchange: the previous folder steps
        // aside first, for the moment between the two renames.
        const std::string previous = working_ + ".previous";
        fs::rename(target_, previous, ec);
        if (!ec) fs::rename(working_, target_, ec);
        if (ec) {
            std::error_code ignored;
            fs::rename(previous, target_, ignored);
            PutBack(moved, target_, working_);
        } else {
            fs::remove_all(previous, ec);
            ec.clear();
        }
    }
    if (ec) {
        error = "cannot put " + working_ + " in the place of " + target_ + ": " + ec.message();
        return false;
    }
    committed_ = true;
    return true;
}
