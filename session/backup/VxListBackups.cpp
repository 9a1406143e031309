// The program's own list backups and their owners (see VxListBackups.h).
#include "session/backup/VxListBackups.h"

#include "base/VxException.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/VxListFileReplace.h"
#include "platform/os/Files.h"
#include "platform/os/Paths.h"
#include "platform/os/StagedOutput.h"
#include "session/backup/Bzip2File.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Name of the note inside a stamp's folder. Its whole text is the place, compared byte for byte,
// so it is written without a line end.
const char* const kPlaceNote = "place";

// Taking the characters as unsigned char keeps std::tolower defined for bytes above 127, which
// UTF-8 names contain.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
// Appended to the backup's full name: "a1.zcb" gets the note "a1.zcb.restoring". Such a name no
// longer ends in ".zcb", so the search for backups passes over it.
const char* const kRestoreNoteExtension = ".restoring";

// Makes `folder` for the owner alone when missing; its making reaches the
// disk with the folder above it.
void MakePrivateFolder(const std::string& folder)
{
    // Trying mkdir first and then looking at EEXIST leaves no gap between a check and the making.
    // A folder already there is taken as it stands, its mode unchanged.
    if (::mkdir(folder.c_str(), 0700) != 0) {
        if (errno != EEXIST)
            throw EVxException("Unable to make the folder " + folder + ": " + std::strerror(errno));
        // EEXIST is also given for a plain file of that name, so the type has to be checked; stat
        // follows links, so a link to a folder passes.
        struct stat info {};
        if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            throw EVxException("Unable to make the folder " + folder + ": it is no folder");
        return;
    }
    const std::string above = fs::path(folder).parent_path().string();
    // A new folder is an entry in its parent, so it is the parent that gets synced. When the
    // parent cannot be opened the folder still counts as made.
    const int fd = ::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A small note put in place whole and synced (file and folder).
void WriteNote(const std::string& file, const std::string& text)
{
    vxos::StagedOutput note(file, vxos::StagedOutput::Access::Private);
    note.Write(text);
    note.Commit();
}

// A missing or unreadable note gives empty text and raises nothing. Callers rely on this: empty
// text matches no real place, and a restore note without a database line is skipped.
std::string ReadNote(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool EndsWithBackupExtension(const std::string& lowerName)
{
    // Expects a name already in lower case. The length test comes first because size() - 4 would
    // wrap round for shorter names.
    return lowerName.size() >= 4 && lowerName.compare(lowerName.size() - 4, 4, ".zcb") == 0;
}

bool SameFolder(const fs::path& a, const std::string& b)
{
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so a path through a link still matches.
    // An error, such as a missing folder, counts as not the same.
    return !b.empty() && fs::equivalent(a, b, ec);
}

// The stamp's folder, without making anything; empty when the lasting
// folder cannot be made.
std::string StampFolder(const std::string& stamp)
{
    // Turning the exception into an empty name lets the searches go on to the former folder
    // instead of failing.
    try {
        return ListBackupsFolder() + "/" + stamp;
    } catch (const EVxException&) {
        return {};
    }
}

bool RecordedAtOwnPlace(const TListBackupOwner& owner, const std::string& file)
{
    const std::string recorded = DatabaseRecordedIn(file);
    if (recorded.empty())
        return false;
    // The recorded name is compared as it stands with every place first. After that it is resolved
    // through ListPlace, so a name recorded through a link still matches the list's canonical
    // place in front.
    return std::find(owner.Places.begin(), owner.Places.end(), recorded) != owner.Places.end() ||
           (!owner.Places.empty() && ListPlace(recorded) == owner.Places.front());
}

}  // namespace

std::string ListBackupsFolder()
{
    const std::string data = vxos::DataHome();
    if (data.empty())
        throw EVxException("Unable to find the user's data folder for the list backups.");
    std::error_code ec;
    // The error is not looked at here: if the data folder is still missing, MakePrivateFolder
    // fails on the first part below it and raises with the reason.
    fs::create_directories(data, ec);
    std::string folder = data;
    // mkdir makes one level at a time, so the path is built up part by part, and each level that
    // is made gets the private mode.
    for (const char* part : {"Vextorial", "Roriravidev", "Backups"}) {
        folder += std::string("/") + part;
        MakePrivateFolder(folder);
    }
    return folder;
}

std::string ListBackupsSubfolder(const std::string& name)
{
    const std::string folder = ListBackupsFolder() + "/" + name;
    MakePrivateFolder(folder);
    return folder;
}

std::string NewFetchedBackupFile()
{
    const std::string folder = ListBackupsSubfolder("Fetched");
    const std::string file = vxos::CreateUniqueFile(folder, "fetched-", ".zcb");
    if (file.empty())
        throw EVxException("Unable to make a file in " + folder + " for the fetched backup: " + std::strerror(errno));
    return file;
}

std::string FormerListBackupsFolder()
{
    return GetProgramTempDir();
}

std::string ListPlace(const std::string& database)
{
    if (database.empty() || TVxFBDatabase::IsRemoteName(database))
        return database;
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so a list
    // whose file is missing still has a place.
    const fs::path full = fs::weakly_canonical(fs::absolute(ListFileNamed(database), ec), ec);
    return ec ? database : full.string();
}

bool StampBelongsAt(const std::string& stamp, const std::string& place)
{
    // The stamp becomes a single folder name under the backups folder; a slash, "." or ".." would
    // lead to some other folder.
    if (stamp.empty() || stamp.find('/') != std::string::npos || stamp == "." || stamp == "..")
        return false;
    const std::string folder = StampFolder(stamp);
    if (folder.empty())
        return false;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return true;
    // A folder without its note reads as empty text, so it does not belong to any named place.
    return ReadNote(folder + "/" + kPlaceNote) == place;
}

std::string OwnBackupsFolder(const TListBackupOwner& owner)
{
    if (owner.Stamp.empty() || owner.Places.empty())
        throw EVxException("The list has no identity for its backups.");
    const std::string folder = ListBackupsFolder() + "/" + owner.Stamp;
    MakePrivateFolder(folder);
    const std::string note = folder + "/" + kPlaceNote;
    std::error_code ec;
    // The first list to use a stamp claims the folder, and the note is not rewritten afterwards.
    // Since the note is written before the folder's name is returned, a caller cannot put a backup
    // there ahead of it.
    if (!fs::exists(note, ec))
        WriteNote(note, owner.Places.front());
    else if (ReadNote(note) != owner.Places.front())
        throw EVxException("The backups of " + owner.Places.front() + " cannot be kept: their folder " + folder +
                           " belongs to another list.");
    return folder;
}

std::string FreeBackupName(const std::string& folder, const std::string& base)
{
    for (int n = 1;; ++n) {
        const std::string name = folder + "/" + base + std::to_string(n) + ".zcb";
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also counts as taken. Gaps are
        // filled: with 1 and 3 present the result is 2, so the highest number need not be the
        // newest backup. Nothing is created here; the name stays free until the caller makes the
        // file.
        if (!fs::exists(fs::symlink_status(name, ec)))
            return name;
    }
}

std::string LatestOwnBackup(const TListBackupOwner& owner, const std::string& prefix)
{
    const std::string lowerPrefix = Lower(prefix);
    std::vector<std::string> folders;
    if (!owner.Stamp.empty() && !owner.Places.empty() && StampBelongsAt(owner.Stamp, owner.Places.front()))
        folders.push_back(StampFolder(owner.Stamp));
    // The former folder must stay last: the loop knows it by its position, also when it is the
    // sole entry because the owner has no usable stamp.
    folders.push_back(FormerListBackupsFolder());
    std::string best;
    fs::file_time_type bestTime {};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const bool former = i + 1 == folders.size();
        if (folders[i].empty())
            continue;
        std::error_code ec;
        for (fs::directory_iterator it(folders[i], ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = Lower(it->path().filename().string());
            if (name.rfind(lowerPrefix, 0) != 0 || !EndsWithBackupExtension(name))
                continue;
            std::error_code typeError, timeError;
            if (!it->is_regular_file(typeError))
                continue;
            const auto time = it->last_write_time(timeError);
            // Only a strictly newer file replaces the best one, so on equal times the owner's own
            // folder, searched first, wins over the former one. While best is empty, bestTime
            // means nothing and is not compared.
            if (timeError || (!best.empty() && time <= bestTime))
                continue;
            const std::string file = folders[i] + "/" + it->path().filename().string();
            // Checked last because it unpacks the head of the file; files that could not win are
            // never opened. A file refused here leaves best and bestTime alone.
            if (former && !RecordedAtOwnPlace(owner, file))
                continue;
            best = file;
            bestTime = time;
        }
    }
    return best;
}

bool IsOwnBackup(const TListBackupOwner& owner, const std::string& file)
{
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec))
        return false;
    const fs::path folder = fs::path(file).parent_path();
    // Lying in the owner's own folder is proof enough, so the file is not opened. In the former
    // folder, shared by all lists, the recorded database has to decide.
    if (!owner.Stamp.empty() && !owner.Places.empty() && StampBelongsAt(owner.Stamp, owner.Places.front()) &&
        SameFolder(folder, StampFolder(owner.Stamp)))
        return true;
    return SameFolder(folder, FormerListBackupsFolder()) && RecordedAtOwnPlace(owner, file);
}

// The engine's backup begins with its own attributes, then the database's:
// each a code byte, a length byte and the value. The first value of the
// database's attributes (code 1 after the record code 2) is the name of the
// database it was made from, also given before among the backup's own
// (code 7). Older and newer heads alike are read by that code.
std::string DatabaseRecordedIn(const std::string& backupFile)
{
    std::string head(4096, '\0');
    std::size_t got = 0;
    try {
        Bzip2Reader reader(backupFile);
        // A read may return fewer bytes than asked for, so it is repeated until the head is full
        // or the data ends.
        while (got < head.size()) {
            const std::size_t n = reader.Read(head.data() + got, head.size() - got);
            if (n == 0)
                break;
            got += n;
        }
    } catch (const std::exception&) {
        // Damage further on does not matter if some bytes were unpacked before it: the name may
        // already be among them.
        if (got == 0)
            return {};
    }
    // Cuts off the unused zero bytes, so that the bounds checks below measure what was really
    // read.
    head.resize(got);
    // The backup's attributes: code, length, value, up to the end code 0.
    std::size_t at = 1;
    // Starts past the record code at index 0. An attribute at 1 with length 4 has its value at 3
    // to 6, and the next one starts at 1 + 2 + 4 = 7. Both the code and the length byte must lie
    // within the head.
    while (at + 1 < head.size() && head[at] != 0) {
        const unsigned char code = static_cast<unsigned char>(head[at]);
        const std::size_t length = static_cast<unsigned char>(head[at + 1]);
        // A value running past the bytes read gives an empty result rather than a shortened name,
        // which could be taken for another database.
        if (at + 2 + length > head.size())
            return {};
        if (code == 7)
            return head.substr(at + 2, length);
        at += 2 + length;
    }
    return {};
}

// ---- restores under way ------------------------------------------------------

std::string NoteRestoreUnderWay(const std::string& database, const std::string& backup)
{
    const std::string note = backup + kRestoreNoteExtension;
    // FindUnfinishedRestore reads these three lines back in this order: database, backup, time
    // begun.
    WriteNote(note, database + "\n" + backup + "\n" + DateTimeToStrUS(WorkingNow()) + "\n");
    return note;
}

bool RestoreUnderWayWith(const std::string& backup)
{
    std::error_code ec;
    return fs::exists(backup + kRestoreNoteExtension, ec);
}

void ForgetRestoreUnderWay(const std::string& note)
{
    // An empty name is accepted, so a caller that made no note can call this as well. A failed
    // removal is not reported; a note left behind still counts as a restore under way.
    if (note.empty())
        return;
    std::error_code ignored;
    fs::remove(note, ignored);
}

bool FindUnfinishedRestore(const std::string& database, TUnfinishedRestore& found)
{
    std::string folder;
    try {
        // The path is put together by hand rather than through ListBackupsSubfolder, so that
        // looking does not make "Restores". If it is missing, the iterator starts with an error
        // and the answer is false.
        folder = ListBackupsFolder() + "/Restores";
    } catch (const EVxException&) {
        return false;
    }
    const std::string place = ListPlace(database);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != kRestoreNoteExtension)
            continue;
        std::istringstream lines(ReadNote(it->path().string()));
        TUnfinishedRestore restore;
        std::getline(lines, restore.Database);
        std::getline(lines, restore.Backup);
        std::getline(lines, restore.Began);
        restore.Note = it->path().string();
        if (restore.Database.empty())
            continue;
        // The plain comparison comes first and spares resolving the path. The first match in
        // directory order is taken, and `found` is left untouched when there is none.
        if (restore.Database == database || ListPlace(restore.Database) == place) {
            found = restore;
            return true;
        }
    }
    return false;
}

std::string UnfinishedRestoreText(const TUnfinishedRestore& restore)
{
    std::error_code ec;
    // Whether the backup exists is checked as the text is built, and that alone chooses between
    // the two messages.
    if (!fs::exists(restore.Backup, ec))
        return "The list " + restore.Database + " was left shut by a restore that did not end (begun " + restore.Began +
               "), before anything of it was replaced.";
    return "The list " + restore.Database + " was left shut or part replaced by a restore that did not end (begun " +
           restore.Began + "). Its backup from before that restore is " + restore.Backup + ".";
}
