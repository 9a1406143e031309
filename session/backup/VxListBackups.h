// The program's own list backups: where they live, and which are a list's.
// Automatic backups (close-issue, roll-back, send-list ...), the safety
// backup a served restore takes before it replaces a list, and backups
// fetched for a restore live in a lasting folder of the user's, never in
// the temporary folder a reboot empties:
//
//   <data home>/Vextorial/Roriravidev/Backups/        owner only (0700)
//       <stamp>/       one list's automatic backups; its note "place"
//                      names where that list stands
//       Restores/      the lists' own backups a served restore takes
//                      first, and a note of each restore under way
//       Fetched/       backups fetched for a restore
//
// A list's backups are found by its identity, never by a file name: a
// stamp kept in the list (given when the program opens the list for work,
// else at its first backup; every backup of the list carries it, so a
// restored or rolled-back list keeps it) and the place where the stamp was
// first used (noted in the stamp's folder). A copy of a list file standing
// elsewhere carries the stamp too, but it is another list from the copy
// on: it gets a stamp of its own the same way and takes none of the
// other's. A list moved elsewhere starts afresh the same way; its earlier
// backups stay in their folder. Backups that older versions left in the
// temporary folder carry no stamp: one of them is the list's when the
// database the engine recorded in its head is the list's own place.
//
// Every road that searches for, or takes, "the latest backup" of a list
// goes through LatestOwnBackup or IsOwnBackup.
#pragma once

#include <string>
#include <vector>

// Which list a backup belongs to.
struct TListBackupOwner {
    std::string Stamp;                // empty: the list has no backups here yet
    std::vector<std::string> Places;  // where the list stands: its place first, then the name it was opened by
};

// The lasting folder, made (owner only) when missing. Raises EVxException
// with the reason when it cannot be made.
std::string ListBackupsFolder();
// A folder inside it ("Restores", "Fetched"), made when missing; raises.
std::string ListBackupsSubfolder(const std::string& name);
// A new empty private file in "Fetched", for a backup fetched for a
// restore; raises EVxException.
std::string NewFetchedBackupFile();
// Where older versions kept them: the program's temporary folder.
std::string FormerListBackupsFolder();

// The place of a list: the file a local list's name leads to, as an
// absolute path without links; a served list's "host:path" as given.
std::string ListPlace(const std::string& database);

// Whether `stamp` may stand for the list at `place`: its folder notes that
// place, or there is no folder of it yet.
bool StampBelongsAt(const std::string& stamp, const std::string& place);
// The folder of the owner's backups, made with its note of the place when
// missing (synced, so a backup in it is never found without its owner).
// Raises EVxException.
std::string OwnBackupsFolder(const TListBackupOwner& owner);

// The first free name "<folder>/<base><n>.zcb", n from 1.
std::string FreeBackupName(const std::string& folder, const std::string& base);

// The newest of the owner's backups whose file name begins with `prefix`
// (letter case aside) and ends with ".zcb": in the owner's folder, and in
// the former folder those whose recorded database is one of the owner's
// places. The earliest found wins a tie; empty when there is none.
std::string LatestOwnBackup(const TListBackupOwner& owner, const std::string& prefix);
// Whether `file` is one of the owner's backups (as LatestOwnBackup judges).
bool IsOwnBackup(const TListBackupOwner& owner, const std::string& file);

// The database a list backup was made from, as the engine recorded it in
// the head of the backup; empty when it cannot be read.
std::string DatabaseRecordedIn(const std::string& backupFile);

// ---- restores under way onto a served list ----

// What a restore that did not end left of a served list.
struct TUnfinishedRestore {
    std::string Database;  // the list, as the restore named it
    std::string Backup;    // the list's own backup from before the restore
    std::string Note;      // the note itself
    std::string Began;     // when the restore began, "mm/dd/yyyy hh:nn:ss"
};

// Notes, synced, that a restore is about to replace `database`, whose own
// backup is `backup`; raises EVxException when the note cannot be made.
// The note's file name.
std::string NoteRestoreUnderWay(const std::string& database, const std::string& backup);
// Whether a note of a restore under way names `backup` (which then stays).
bool RestoreUnderWayWith(const std::string& backup);
// The note goes once the list is whole again.
void ForgetRestoreUnderWay(const std::string& note);
// The restore of `database` (by any spelling of its place) a run left
// unfinished, when there is one. Its backup may be missing: the run ended
// before the backup was whole, and so before the list was replaced.
bool FindUnfinishedRestore(const std::string& database, TUnfinishedRestore& found);
// What the next opening of such a list tells of it.
std::string UnfinishedRestoreText(const TUnfinishedRestore& restore);
