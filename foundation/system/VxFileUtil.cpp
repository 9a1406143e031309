// File searches, file-name checks, links, network names, the Java runtime
// and the program's temporary files.
#include "foundation/system/VxFileUtil.h"

#include "foundation/text/VxStrUtil.h"
#include "platform/os/Files.h"
#include "platform/os/Links.h"
#include "platform/os/Mounts.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows masks: "*.*" means every file.
bool MatchesMask(const std::string& name, const std::string& mask)
{
    // Has to come before fnmatch, which would ask for a real dot in "*.*" and so miss a file named
    // "README".
    if (mask == "*.*" || mask == "*")
        return true;
    // Without FNM_PERIOD a leading dot is matched like any other character, so hidden entries pass
    // here and SearchFiles drops them by their attribute.
    return fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

TDateTime LocalTimeOf(time_t t)
{
    tm parts {};
    localtime_r(&t, &parts);
    TDateTime value = 0;
    // tm_year counts from 1900 and tm_mon from 0, so parts of 124 and 0 encode January 2024.
    TryEncodeDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, value);
    TDateTime time = 0;
    // tm_sec may be 60 in a leap second, so it is capped at 59 to keep the time encodable.
    TryEncodeTime(parts.tm_hour, parts.tm_min, std::min(parts.tm_sec, 59), 0, time);
    return value + time;
}

// For a link that resolves, `st` describes the target, so size, time and the other attributes are
// the target's and only faSymLink tells of the link. A dangling link brings its own record; being
// neither folder nor regular file, it gets faSysFile, and SearchFiles leaves it out.
TSearchRec RecordOf(const std::string& name, const struct stat& st, bool isLink)
{
    TSearchRec rec;
    rec.Name = name;
    rec.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    rec.Time = LocalTimeOf(st.st_mtime);
    if (S_ISDIR(st.st_mode)) rec.Attr |= faDirectory;
    // Looks at the owner's write bit alone, not at whether this process may write the file.
    if ((st.st_mode & S_IWUSR) == 0) rec.Attr |= faReadOnly;
    if (!name.empty() && name[0] == '.') rec.Attr |= faHidden;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) rec.Attr |= faSysFile;
    if (isLink) rec.Attr |= faSymLink;
    return rec;
}

// Calls `visit` for each entry of `folder` matching `mask`, in directory
// order, until it answers false.
template <class Visit>
void ForEachMatch(const std::string& folder, const std::string& mask, Visit visit)
{
    // An empty folder means the current one, which lets GetFileSize64 take a bare file name. It
    // also keeps `base` non-empty, as base.back() below requires.
    const std::string base = folder.empty() ? std::string(".") : folder;
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchesMask(name, mask))
            continue;
        const std::string path = base + (base.back() == '/' ? "" : "/") + name;
        struct stat st {};
        struct stat lst {};
        // An entry removed between readdir and lstat is skipped, and the walk goes on.
        if (lstat(path.c_str(), &lst) != 0)
            continue;
        const bool isLink = S_ISLNK(lst.st_mode);
        // Three cases: a resolving link keeps what stat wrote into `st`, a dangling one falls back
        // to the link's own data, and a plain entry takes the lstat result without a second call.
        if (isLink && stat(path.c_str(), &st) != 0)
            st = lst;   // a dangling link is still a match
        else if (!isLink)
            st = lst;
        // Leaves the loop with break, not return, so that closedir still runs.
        if (!visit(RecordOf(name, st, isLink)))
            break;
    }
    closedir(dir);
}

// Keeps the closing slash: "data/a.fdb" gives "data/" and "a.fdb" gives an empty text. The length
// of the result is therefore where the name part starts.
std::string FolderPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A blank entry parts two messages, so two calls on an empty list leave three entries.
void AddMessage(std::vector<std::string>& messages, const std::string& text)
{
    if (!messages.empty())
        messages.emplace_back();
    messages.push_back(text);
}

// Lowers only A to Z, by adding 32 ('A' 65 becomes 'a' 97); the bytes of other characters are
// compared as they are.
bool ContainsText(const std::string& text, const std::string& part)
{
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

}  // namespace

int64_t GetFileSize64(const std::string& path)
{
    const std::string folder = FolderPart(path);
    int64_t size = 0;
    ForEachMatch(folder, path.substr(folder.size()), [&](const TSearchRec& rec) {
        size = rec.Size;
        return false;
    });
    return size;
}

void SearchFiles(const std::string& folder, const std::string& mask, const TVxSearchProgress* progress,
                 TVxFileSearchResults& results)
{
    results.clear();
    ForEachMatch(folder, mask, [&](const TSearchRec& rec) {
        // Answering true skips this entry and continues the search.
        if ((rec.Attr & (faDirectory | faHidden | faSysFile)) != 0)
            return true;
        results.push_back(rec);
        if (progress == nullptr)
            return true;
        if (progress->AddInformation)
            progress->AddInformation(folder + "/" + rec.Name);
        // Asked after the file was stored and reported, so a cancelled search keeps what it had
        // found. Either callback may be unset, and without IsCancelled the search runs to its end.
        return !(progress->IsCancelled && progress->IsCancelled());
    });
}

void SearchFilesByMasks(const std::string& folder, const std::vector<std::string>& masks, size_t firstIndex,
                        const TVxSearchProgress* progress, TVxFileSearchResults& results)
{
    results.clear();
    TVxFileSearchResults found;
    for (size_t i = firstIndex; i < masks.size(); ++i) {
        if (progress != nullptr && progress->IsCancelled && progress->IsCancelled())
            break;
        // SearchFiles empties `found` on each pass, which is why the results are gathered in a
        // second list. A file matching two masks is listed twice, and a mask cut short by
        // cancelling still adds its files.
        SearchFiles(folder, masks[i], progress, found);
        results.insert(results.end(), found.begin(), found.end());
    }
}

bool FindModuleFolder(const std::vector<std::string>& folders, const std::string& baseFolder,
                      std::string& result, const std::string& moduleName)
{
    result.clear();
    for (const std::string& entry : folders) {
        std::string folder;
        if (entry.empty() || entry == ".")
            folder = baseFolder;
        else if (entry.front() == '/')
            folder = entry;
        else
            folder = baseFolder + "/" + entry;
        // Entries are joined as text and ".." is not resolved: base "/opt/x" with "../lib" gives
        // "/opt/x/../lib".
        const std::string module = folder + "/" + moduleName;
        if (access((module + ".py").c_str(), F_OK) == 0 || access((module + ".pyc").c_str(), F_OK) == 0) {
            result = folder;
            return true;
        }
    }
    return false;
}

bool ValidateFileName(const std::string& fileName, const std::string& description,
                      std::vector<std::string>& messages)
{
    const std::string name = Trim(fileName);
    const std::string folder = FolderPart(name);
    struct stat st {};
    // A bare name has no folder part and skips this check, since it lies in the current folder.
    if (!folder.empty() && (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        AddMessage(messages, "The " + description + " file name path is invalid or not accessible.");
        return false;
    }
    if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return true;
    // O_EXCL makes the call fail when anything already has this name, such as a folder or device,
    // so nothing existing is opened for writing. An empty name goes straight to the failure below.
    const int fd = name.empty() ? -1 : open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        AddMessage(messages, "The " + description + " file name is invalid or not accessible.");
        return false;
    }
    close(fd);
    return true;
}

std::string NormalizeFileName(const std::string& path)
{
    const std::string network = vxos::NetworkNameOf(path, vxos::ReadMountTable());
    return network.empty() ? path : network;
}

std::string GetLongPathForm(const std::string& path)
{
    // Linux allows * and ? in real names, but such a file is refused here as well.
    if (path.empty() || path.find_first_of("*?") != std::string::npos)
        return {};
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? path : std::string();
}

bool IsJunction(const std::string& path) { return vxos::IsSymlinkToDirectory(path); }

bool IsSymbolicLink(const std::string& path) { return vxos::IsSymlink(path); }

bool GetReparseTarget(const std::string& path, std::string& target)
{
    target = vxos::LinkTarget(path);
    return !target.empty();
}

std::string FindJavaRuntime(const std::string& programFileName)
{
    const char* pathVariable = std::getenv("PATH");
    const TVxLines folders = SplitString(pathVariable != nullptr ? pathVariable : "", false, ":");
    // The hints form the outer loop, so their order outranks that of PATH: with
    // "/usr/jdk/bin:/opt/Java/bin" the second folder wins, because "Java" is tried before "jdk".
    for (const char* hint : {"AdoptOpenJDK", "Java", "jre", "jdk"}) {
        for (std::string folder : folders) {
            if (!ContainsText(folder, hint))
                continue;
            // With a trailing slash the system follows a link by itself, which would hide it from
            // the link tests below. The size check keeps the root "/" intact.
            while (folder.size() > 1 && folder.back() == '/')
                folder.pop_back();
            if (IsJunction(folder))
                return vxos::LinkTarget(folder) + "/" + programFileName;
            const std::string program = folder + "/" + programFileName;
            return IsSymbolicLink(program) ? vxos::LinkTarget(program) : program;
        }
    }
    return {};
}

std::string GetProgramTempDir() { return vxos::PrivateTempFolder(); }

std::string GetUniqueTempFileName(const std::string& extension)
{
    const std::string dir = GetProgramTempDir();
    // Stops here so that no file is made outside the program's own folder.
    if (dir.empty())
        return {};
    return vxos::CreateUniqueFile(dir, "~", extension.empty() ? ".tmp" : extension);
}

bool SyncToDisk(const std::string& file)
{
    const std::size_t slash = file.find_last_of('/');
    // The three cases: "a.txt" gives ".", "/a.txt" gives "/", and "/d/a.txt" gives "/d".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    // The file's contents come first, then its folder: a new name is stored in the folder, and
    // syncing the file alone need not save it.
    for (const std::string& path : {file, folder}) {
        // Opening read-only is enough for fsync and is the only way a folder can be opened.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!synced) return false;
    }
    return true;
}
