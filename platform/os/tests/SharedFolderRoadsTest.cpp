// The roads check of folders other users write: every place in the product
// sources that follows a link by hand, opens a name that may already stand
// there for writing or making it (where another user's link or pipe may
// wait), or waits for a lock, goes through the shared folders' rule
// (vxos::LinkTarget, OpenRegularFile, WaitForLock: SharedFolders.h) or is
// named below with its reason. A road added past it fails here with its
// file, line and call.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds the raw calls the scan may find without failing. ScanProduct collects the roads that Shape
// and PythonShape name, then JudgeRoads weighs them against this list: a road with no entry is a
// bypass, an entry with no road is stale, and the first test fails on either. The calls are
// written as their files spell them, so renaming a variable inside such a call means changing its
// entry too. One file may have several entries, as StagedOutput.cpp does, where its calls have
// different reasons.
const std::vector<vxtest::TAllowedGroup> kExceptions = {
    // The mechanism.
    {"platform/os/Links.cpp", "reads a link the rule lets this user follow", {"readlink(path.c_str(), buffer, sizeof buffer)"}},
    {"platform/os/SharedFolders.cpp", "the rule's own open and lock wait",
     {"::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600)",
      "::flock(copy, LOCK_EX)"}},
    {"platform/os/SideFiles.cpp", "a run's log or mark: another's link refused first, no link followed where the "
     "folder is shared (NoFollowWhereShared), the file checked through its descriptor",
     {"::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | NoFollowWhereShared(file) | flags, 0666)"}},
    {"platform/os/StagedOutput.cpp", "a pipe or device the output's target let through (FindOutputTarget keeps the rule)",
     {"::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)"}},
    {"platform/os/StagedOutput.cpp", "the staged file it has just made, mode 0600: only this user's sweep holds it, to remove it",
     {"::flock(fd_, LOCK_EX)"}},
    // The kernel's own links of a process: where its program is.
    {"platform/os/Paths.cpp", "this program's folder", {"readlink(\"/proc/self/exe\", buffer, sizeof buffer - 1)"}},
    {"platform/os/Processes.cpp", "a process's program", {"readlink((pidDir + \"/exe\").c_str(), buffer, sizeof buffer - 1)"}},
    {"shell/start/VxCommandLine.cpp", "this program's folder", {"::readlink(\"/proc/self/exe\", path, sizeof path - 1)"}},
    {"platform/fb/VxFBEngine.cpp", "this program's folder", {"std::filesystem::read_symlink(\"/proc/self/exe\", ec)"}},
    {"online/http/TPdgDownload.cpp", "this program's file", {"fs::read_symlink(\"/proc/self/exe\", error)"}},
    {"presort/core/VxPostalTables.cpp", "this program's folder", {"fs::read_symlink(\"/proc/self/exe\", ec)"}},
    {"foundation/system/VxOsUtil.cpp", "the programs of the running processes, compared with this one",
     {"std::filesystem::read_symlink(\"/proc/\" + std::to_string(process.pid) + \"/exe\", unreadable)",
      "std::filesystem::weakly_canonical(programFile, error)"}},
    // One spelling of a name, nothing opened through it.
    {"platform/os/OutputTarget.cpp", "tells whether a name is this process's descriptor folder",
     {"fs::canonical(name.parent_path(), ec)"}},
    {"presort/core/VxPostalTables.cpp", "a folder's key in the postal tables' cache",
     {"fs::weakly_canonical(fs::path(folder.empty() ? \".\" : folder), ec)"}},
    {"session/backup/TPdmBackup.cpp", "the spelling a held file is matched by",
     {"fs::weakly_canonical(fs::absolute(file, ec), ec)"}},
    {"shell/window/TPfmMainSupport.cpp", "the java program the PATH finds, shown as its real file",
     {"canonicalFilePath()"}},
    {"session/backup/VxListBackups.cpp", "the place a list's backups are known by",
     {"fs::weakly_canonical(fs::absolute(ListFileNamed(database), ec), ec)"}},
    {"session/list/TListHold.cpp", "the name of a list's hold note; the note is opened by the rule (HoldNote)",
     {"std::filesystem::weakly_canonical(file, ec)"}},
    // Private places no other user writes.
    {"platform/fb/TVxFBServiceRunner.cpp", "the backup pipe in a folder of its own it has just made (mkdtemp)",
     {"::open(path_.c_str(), O_WRONLY | O_NONBLOCK)"}},
    {"platform/fb/VxFBEngine.cpp", "the program database's copy in the user's private copy folder",
     {"::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)"}},
    {"session/backup/TPdmBackupServed.cpp", "the work file it has just made in the program's private folder "
     "(UniqueWorkFile), never through a link",
     {"::open(work.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC)"}},
    {"platform/registry/HiveFile.cpp", "a hive's lock file, in the user's private folder or the installation's",
     {"open((path + \".lock\").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode)"}},
    {"platform/os/StandardOutput.cpp", "/dev/null for a standard descriptor the run was started without",
     {"::open(\"/dev/null\", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY)"}},
    {"platform/os/Processes.cpp", "/dev/null for a started program's errors", {"::open(\"/dev/null\", O_WRONLY | O_CLOEXEC)"}},
};

// Files and folders of the tree that are no part of the product.
const std::vector<std::string> kPassedBy = {"bench", "build", "cmake", "db", "docs", "scripts", "testdata", "testsupport"};

using vxtest::BaseName;

// Flags of open(): a name that may already stand there, opened for writing
// or made (not O_EXCL: that makes a new one or fails), or flags the code
// does not spell out.
bool MeetsWhatStandsThere(const std::string& flags)
{
    // Capitals, digits, underscores, bars and spaces only: "O_RDWR | O_CREAT" matches, while a
    // variable such as "flags", a function call or a ?: choice does not. Empty text does not match
    // either.
    static const std::regex known(R"(^[A-Z0-9_|\s]+$)");
    static const std::regex writing(R"(\bO_(CREAT|WRONLY|RDWR|TRUNC|APPEND)\b)");
    static const std::regex fresh(R"(\bO_(EXCL|TMPFILE)\b)");
    // Flags that cannot be read from the text count as a road, so that a doubtful open has to be
    // named with its reason instead of slipping by.
    if (!std::regex_match(flags, known))
        return true;
    // "O_WRONLY | O_CREAT" is a road, "O_WRONLY | O_CREAT | O_EXCL" is not, and "O_RDONLY |
    // O_CLOEXEC" is not, having no writing flag.
    return std::regex_search(flags, writing) && !std::regex_search(flags, fresh);
}

// Gives the words for the kind of road a C++ call is, or an empty string when it is none. The
// words go into the failure message, and the first branch that fits decides.
std::string Shape(const vxtest::TCall& call)
{
    // The name without its qualifiers, so ::open and open, or fs::canonical and
    // std::filesystem::canonical, meet the same tests below.
    const std::string base = BaseName(call.Name);
    const std::size_t args = call.Arguments.size();
    // Member calls and constructions are settled here and never reach the system call names below.
    // Without this a stream's file.open(name, mode) would be taken for open(2).
    if (call.Construction || !call.Receiver.empty()) {
        if (base == "symLinkTarget" || base == "canonicalFilePath" || base == "canonicalPath" || base == "readSymLink")
            return "a link followed by hand";
        // Making a QLockFile is enough to be named, whichever way it is locked later.
        return base == "QLockFile" ? "a lock waited for" : "";
    }
    if (base == "readlink" || base == "readlinkat" || base == "read_symlink" || base == "canonical" ||
        base == "weakly_canonical" || base == "realpath" || base == "canonicalize_file_name")
        return "a link followed by hand";
    // Only a flock that can block counts: LOCK_EX or LOCK_SH alone does, LOCK_EX | LOCK_NB returns
    // at once and LOCK_UN lets go. An operation held in a variable shows neither word, so it
    // counts as a wait. The size test must stay first, as it guards the index.
    if (base == "flock" && args > 1 && call.Arguments[1].find("LOCK_NB") == std::string::npos &&
        call.Arguments[1].find("LOCK_UN") == std::string::npos)
        return "a lock waited for";
    // The three commands ruled out try, release or test without waiting, which leaves F_LOCK or a
    // command the text does not show.
    if (base == "lockf" && args > 1 && call.Arguments[1].find("F_TLOCK") == std::string::npos &&
        call.Arguments[1].find("F_ULOCK") == std::string::npos && call.Arguments[1].find("F_TEST") == std::string::npos)
        return "a lock waited for";
    // The piece "SETLKW" catches both F_SETLKW and F_OFD_SETLKW; F_SETLK lacks the W and does not
    // wait.
    if (base == "fcntl" && args > 1 && call.Arguments[1].find("SETLKW") != std::string::npos)
        return "a lock waited for";
    // creat has no flags to look at: it always opens for writing, and makes the file or empties
    // the one that stands there.
    if (base == "creat")
        return "a name opened that may stand there";
    if (base == "open" && args > 1 && vxtest::HasUnknownPiece(call.ArgumentValues[1]) && MeetsWhatStandsThere(call.Arguments[1]))
        return "a name opened that may stand there";
    // The flags come third here, after the folder's descriptor and the name.
    if (base == "openat" && args > 2 && MeetsWhatStandsThere(call.Arguments[2]))
        return "a name opened that may stand there";
    return "";
}

// Does for Python what Shape does for C++, but goes by the receiver, since the module in front
// tells which function is meant. The flags and lock operations are not looked at, so each os.open,
// fcntl.flock and fcntl.lockf is named.
std::string PythonShape(const vxtest::TCall& call)
{
    if (call.Receiver == "os" && (call.Name == "readlink" || call.Name == "open"))
        return call.Name == "open" ? "a name opened that may stand there" : "a link followed by hand";
    if (call.Receiver == "os.path" && call.Name == "realpath")
        return "a link followed by hand";
    if (call.Receiver == "fcntl" && (call.Name == "flock" || call.Name == "lockf"))
        return "a lock waited for";
    // Any receiver will do, because a pathlib path can be held under any name. os.readlink has
    // already been answered above.
    if (!call.Receiver.empty() && (call.Name == "resolve" || call.Name == "readlink"))
        return "a link followed by hand";
    return "";
}

// The mechanism's own names: a road through it.
const char* const kThroughTheRule[] = {"LinkTarget",       "OpenRegularFile",     "WaitForLock",
                                       "WhyLinkNotFollowed", "WhyNodeNotOpened",   "WhyNotWrittenThere",
                                       "NoFollowWhereShared", "TOutputFolderLock"};

struct TScan {
    std::vector<vxtest::TRoad> roads;
    vxtest::TRoadsVerdict verdict;
    // Calls to the names in kThroughTheRule; the first test uses it to tell a working scan from
    // one that recognises nothing.
    int throughTheRule = 0;
    int files = 0;
};

// Takes the root as a parameter so that the same scan runs over the real sources and over the
// changed copy of the second test.
TScan ScanProduct(const fs::path& root)
{
    TScan scan;
    for (const std::string& file : vxtest::ProductSources(root, kPassedBy)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        // SQL files are left before the count, so they do not help to reach the number of files
        // the first test asks for.
        if (source.Sql())
            continue;
        ++scan.files;
        for (const vxtest::TCall& call : source.Calls()) {
            const std::string name = BaseName(call.Name);
            for (const char* word : kThroughTheRule)
                scan.throughTheRule += name == word ? 1 : 0;
            const std::string shape = source.Python() ? PythonShape(call) : Shape(call);
            if (!shape.empty())
                scan.roads.push_back({file, call.Line, call.Text, shape + " past the shared folders' rule"});
        }
    }
    // Judged once after all files are read, since only then is it known which exceptions found no
    // call.
    scan.verdict = vxtest::JudgeRoads(scan.roads, vxtest::AllowedCalls(kExceptions));
    return scan;
}

}  // namespace

TEST(SharedFolderRoads, EveryLinkOpenAndLockWaitKeepsTheSharedFoldersRule)
{
    const TScan scan = ScanProduct(VX_SOURCE_DIR);
    // A wrong root would give no roads and so no bypasses. The test stops here instead of passing
    // on an empty scan.
    ASSERT_GT(scan.files, 500) << "the product sources were not found under " << VX_SOURCE_DIR;
    std::cout << "Shared folder roads: " << scan.files << " product files; " << scan.throughTheRule
              << " calls through the rule; " << scan.roads.size() << " raw link, open or lock calls: "
              << scan.verdict.Allowed << " named by the exceptions, " << scan.verdict.Bypasses.size() << " outside"
              << std::endl;
    EXPECT_GT(scan.throughTheRule, 10) << "the scan found no call through the rule: it checks nothing";
    EXPECT_EQ(vxtest::Joined(scan.verdict.Bypasses), "")
        << "Follow links with vxos::LinkTarget, open notes and leftovers with vxos::OpenRegularFile and wait for "
           "locks with vxos::WaitForLock (platform/os/SharedFolders.h), or name the call among the exceptions "
           "with its reason.";
    // A leftover exception would let the same call come back later without anyone giving a reason
    // for it.
    EXPECT_EQ(vxtest::Joined(scan.verdict.Stale), "") << "Exceptions that no longer match anything: take them off.";
}

// Shows that the scan can fail: it plants known bypasses in a copy of the product sources and
// expects each to be named.
TEST(SharedFolderRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    // The lines cover different branches: A makes a file without O_EXCL, B writes without making,
    // C hides its flags in a variable, and H waits through fcntl. A new branch in Shape or
    // PythonShape deserves a line here.
    const vxtest::TBypassLine bypasses[] = {
        {"session/backup/Bypass.cpp", "int A(const std::string& note) { return ::open(note.c_str(), O_RDWR | O_CREAT, 0600); }"},
        {"session/backup/Bypass.cpp", "int B(const char* pipe) { return open(pipe, O_WRONLY); }"},
        {"session/backup/Bypass.cpp", "int C(const char* name, int flags) { return ::open(name, flags); }"},
        {"session/backup/Bypass.cpp", "void D(int fd) { ::flock(fd, LOCK_EX); }"},
        {"session/backup/Bypass.cpp", "auto E(const fs::path& link) { return fs::read_symlink(link); }"},
        {"session/backup/Bypass.cpp", "auto F(const fs::path& name) { return std::filesystem::canonical(name); }"},
        {"session/backup/Bypass.cpp", "char* G(const char* name) { return realpath(name, nullptr); }"},
        {"session/backup/Bypass.cpp", "int H(int fd, flock* lock) { return fcntl(fd, F_OFD_SETLKW, lock); }"},
        // A second lock wait in the mechanism's own file: its entry allows one.
        {"platform/os/SharedFolders.cpp", "void Again(int copy) { ::flock(copy, LOCK_EX); }"},
        {"runtime/lib/bypass.py", "fcntl.flock(note, fcntl.LOCK_EX)"},
        {"runtime/lib/bypass.py", "target = os.path.realpath(name)"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanProduct(scratch.Path());
    // The sets must be equal, so a planted line that was missed fails the test, and so does a
    // report on a place where nothing was planted.
    EXPECT_EQ(vxtest::NamedPlaces(scan.verdict), expected) << vxtest::Joined(scan.verdict.Bypasses);
    // The copy still has to hold every excepted call, and the planted lines must not use up or
    // displace an entry.
    EXPECT_EQ(vxtest::Joined(scan.verdict.Stale), "");
}
