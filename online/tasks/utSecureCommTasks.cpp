// The tasks of the secure-communication runner: each runs in the runner's
// thread, talks to the service through the shell (commands answered with
// marker words) and moves files with the transfer component.
#include "online/tasks/utSecureComm.h"

#include "online/tasks/utMessages.h"

#include "foundation/config/utConfig.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxStrUtil.h"
#include "foundation/text/VxDateTime.h"
#include "online/dialogs/TPdgChooseBackup.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/VxListFileReplace.h"
#include "platform/ui/MainThread.h"
#include "session/backup/TPdmBackup.h"
#include "session/backup/VxListBackups.h"
#include "session/backup/VxSafeFiles.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/TVxStatusDialogProgress.h"
#include "session/seams/VxCommitPoint.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Case-sensitive and matched anywhere in the text, so a marker word counts inside a longer line:
// "SEND" is also found in "SEND PTM FILE".
bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

std::string FileNameOf(const std::string& path)
{
    return RemoteBaseName(path);
}

// Only the last extension is replaced, and a name without one gets it appended: "a/my.list.zcl"
// with ".zcb" gives "a/my.list.zcb", and "list" gives "list.zcb". An empty path gives just ".zcb".
std::string WithExtension(const std::string& path, const std::string& extension)
{
    return fs::path(path).replace_extension(extension).string();
}

std::string NowStamp()
{
    return DateTimeToISO(WorkingNow());
}

// The MD5 check of an answer: failed when it names a sum other than ours
// (an answer that must name one is checked for it first).
bool Md5Matches(const std::string& answer, const std::string& digits)
{
    // An answer with no sum line passes here. The digits are looked for anywhere in the answer and
    // case-sensitively, so a sum reported in upper case counts as a different one.
    return !Contains(answer, "The MD5 sum is:") || answer.find(digits) != std::string::npos;
}

// The list a fetch replaces: the one that was opened, named by its path
// wherever it lies; a bare name is a list of the data folder.
std::string FetchedListPath(const std::string& argument, const std::string& dataDir)
{
    // With "/data" as the data folder, "/home/lists/Smith.zcl" stays as it is, while "Smith.zcl"
    // becomes "/data/Smith.zcl".
    if (fs::path(argument).is_absolute())
        return argument;
    return dataDir + "/" + FileNameOf(argument);
}

// An empty answer is an error before any word is tried, because a command that did its work is
// expected to say something. Otherwise one of the words anywhere in the answer is enough.
bool RemoteError(const std::string& answer, std::initializer_list<const char*> words)
{
    if (answer.empty())
        return true;
    for (const char* word : words)
        if (Contains(answer, word))
            return true;
    return false;
}

}  // namespace

// For "Smith.zcl" this gives "Smith.txt", "Smith-results.txt", "Smith.zcl" and "Smith.zcb".
// FastListService builds its remote names by the same rules, so a change to a name there has to be
// made here too, or a name would be sent that was not checked.
std::vector<std::string> TutSecureComm::ListServiceNames(const std::string& listFile)
{
    const std::string serviceFile = WithExtension(listFile, ".txt");
    // Cutting four characters takes off the ".txt" that the line above has just put on, so the
    // name is long enough for the cut.
    return {serviceFile, serviceFile.substr(0, serviceFile.size() - 4) + "-results.txt", listFile,
            SentListName(listFile)};
}

// The stem is kept: "Smith.zcl" is sent as "Smith.zcb". SendList, the check before servicing and
// the module summary all take the name from here, so they agree on it.
std::string TutSecureComm::SentListName(const std::string& listFile)
{
    return WithExtension(listFile, ".zcb");
}

// 1. Withdraw a list sent for support.
void TutSecureComm::ListCancel()
{
    // Both names are read before the task closes the list: the flags are written by path while it
    // is closed, and the end step needs the path to open it again.
    std::string fileName, listPath;
    OnMain([&] {
        fileName = dmList ? dmList->GetListFileName() : std::string();
        listPath = dmList ? dmList->GetListPath() : std::string();
    });
    SetForceReconnect(false);
    RunTask(
        [&] {
            CheckRemoteNames({WithExtension(fileName, ".zcb")});
            CommonStart("ListCancel", "Connecting...", true);
            if (!Active())
                return;
            CloseListStep();
            SetTask("Canceling support request...");
            AddProgress("Sending cancellation request...");
            SetTask("Asking Vextorial to cancel " + fileName + "...");
            const std::string answer = RunCommand("cancel_support", WithExtension(fileName, ".zcb"));
            // The local lock is cleared after the service has confirmed the cancellation. With
            // another answer neither flag is written, so the list stays locked as it was.
            if (Contains(answer, "CANCELED")) {
                SetListConfig(listPath, "List.Support.Locked", "", false);
                SetListConfig(listPath, "List.Support.WhenCancelled", NowStamp(), false);
                Success("Support for " + fileName + " has been canceled at Vextorial.");
            } else {
                Problem("There was a problem canceling support for " + fileName + " at Vextorial.");
            }
        },
        [&] {
            // Runs after a failure or an early return as well as after success. Nothing is opened
            // when no list path was known at the start or when the list is open already.
            if (!ListIsOpen() && !listPath.empty())
                ReopenList(listPath);
            HideAfterFailure.SetValue(false);
        },
        "");
}

// 2. Bring a serviced list back. The service keeps its copy until the
// fetched one has replaced the list and the list opens: a copy that fails
// on the way leaves the list, and what the service holds, as they were.
void TutSecureComm::ListFetch()
{
    const std::string argument = GetArgument();
    // A list opened multi-user is named "host:path"; a local path keeps any
    // colons it holds.
    const bool serverPath = TVxFBDatabase::IsRemoteName(argument);
    // Without a user module the program's temporary folder stands in for the data folder. It
    // matters for a bare list name; a server name or an absolute path does not use it.
    std::string dataDir;
    OnMain([&] { dataDir = dmUser ? dmUser->GetDataDir() : GetProgramTempDir(); });
    const std::string listPath = serverPath ? argument : FetchedListPath(argument, dataDir);
    // The service holds the list as a backup, so "Smith.zcl" is asked for as "Smith.zcb", while
    // the messages go on showing the list's own name.
    const std::string backupName = WithExtension(FileNameOf(argument), ".zcb");
    const std::string name = FileNameOf(argument);
    // Stays empty until the task has passed the name check and the start, so the end step can tell
    // whether there is a temporary file to remove.
    std::string tempFile;
    RunTask(
        [&] {
            CheckRemoteNames({backupName});
            CommonStart("ListFetch", "Connecting... ", true);
            tempFile = NewFetchedBackupFile();
            if (Active()) {
                CloseListStep();
                SetTask("Requesting " + name + " from Vextorial...");
                AddProgress("Sending request...");
                SetTask("Asking Vextorial for " + name + "...");
                if (Contains(RunCommand("pre_fetch_support", backupName), "FETCH"))
                    Success("Requsted " + name + " from Vextorial.");
                else
                    Problem("There was a problem with requesting " + name + " from Vextorial.");
            }
            if (Active()) {
                SetTask("Receiving file " + backupName + "...");
                CloseListStep();
                FileStep(true, backupName, tempFile);
            }
            if (!Active())
                return;
            // Raises when the copy cannot be restored, opened or unlocked, which skips the
            // reopening and the acknowledgement below and goes straight to the end step.
            RestoreFetchedList(name, listPath, tempFile, !serverPath);
            ReopenList(listPath);
            // Leaving here means post_fetch_support is not sent, and so the service is not told
            // that its copy is no longer needed.
            if (!ListIsOpen()) {
                Problem("Unable to open " + name + " after fetching from Vextorial.");
                return;
            }
            SetTask("Acknowledging that " + name + " was fetched...");
            AddProgress("Sending acknowledgement...");
            if (Contains(RunCommand("post_fetch_support", backupName), "ACKNOWLEDGED"))
                Success("Acknowledged that " + name + " was fetched.");
            else
                Problem("There was a problem acknowledging " + name + " from Vextorial.");
        },
        [&] {
            std::error_code ignored;
            if (!tempFile.empty())
                fs::remove(tempFile, ignored);
            // After a cancel the list is not opened again here. Otherwise this covers the roads
            // that left the list closed; on the successful road ReopenList has already run and the
            // test fails.
            if (!IsCancelled() && !ListIsOpen())
                ReopenList(listPath);
            HideAfterFailure.SetValue(false);
        },
        "");
}

// The fetched copy is restored beside a local list and takes its place only
// once it opened as a list and took the unlock: the list file is replaced
// whole, by one rename, or not at all. A server's list is restored in place.
void TutSecureComm::RestoreFetchedList(const std::string& name, const std::string& listPath,
                                       const std::string& tempFile, bool localList)
{
    SetTask("Unpacking file " + name + "...");
    SetMax(1392);
    // The temporary copy lies beside the list because a rename works within one file system. For a
    // server's list there is no such copy: restorePath is then the list itself, which the failure
    // road below has to respect.
    const std::string restorePath = localList ? TemporaryBeside(listPath, ".zcl") : listPath;
    std::error_code ignored;
    bool restored = false;
    std::string failure;
    // The exceptions are caught inside the main thread's work and carried out as a flag and a
    // text, so that none escapes into that thread's loop. The worker waits for the step, which is
    // why the locals can be captured by reference.
    OnMain([&] {
        try {
            std::string intermediate;
            TPVxStatusDialog* dialog = GetStatusDialog();
            std::unique_ptr<TVxStatusDialogProgress> progress;
            if (dialog)
                progress = std::make_unique<TVxStatusDialogProgress>(*dialog);
            // A missing backup module gives false with no text in failure, and the general message
            // is used then. Without a dialog the restore gets a null progress.
            restored = dmBackup && dmBackup->RestoreListFrom(tempFile, restorePath, intermediate, progress.get());
            if (restored)
                UnlockFetchedList(restorePath);
            if (restored && localList)
                ReplaceListFile(restorePath, listPath);
        } catch (const std::exception& e) {
            // The flag may already be true here: the unpacking can succeed and the unlock or the
            // replacement raise afterwards. Without the reset such a copy would be reported as
            // fetched.
            restored = false;
            failure = e.what();
        }
    });
    if (!restored) {
        // Removes the temporary copy and nothing else. For a server's list restorePath equals
        // listPath, so removing it without this test would delete the list itself.
        if (localList)
            fs::remove(restorePath, ignored);
        const std::string unable = "Unable to restore " + name + " after fetching from Vextorial.";
        AddProgress(unable);
        LogError(unable);
        // Ends the body of ListFetch. The text of the first cause is passed on when there is one,
        // otherwise the general message.
        throw std::runtime_error(failure.empty() ? unable : failure);
    }
    TSchemaCheckHandler check;
    {
        std::lock_guard<std::mutex> guard(StateLock);
        // Copied under the lock and called after it is released. The check runs on the main thread
        // while this thread waits for it; with StateLock still held, a check that asked the runner
        // for guarded state would wait for ever.
        check = SchemaCheckHandler;
    }
    // By now the fetched copy has taken the list's place, so an exception from the check does not
    // bring the old list back. It does stop ListFetch before the acknowledgement.
    if (check)
        OnMainRaising([&] { check(listPath); });
    Success(name + " has been fetched from Vextorial.");
}

// Main thread: the restored copy opens as a list (its procedures there)
// and is marked fetched; a copy that does not open raises.
void TutSecureComm::UnlockFetchedList(const std::string& restorePath)
{
    if (!dmList)
        throw std::runtime_error("No list module to open the fetched list.");
    // Uses the program's one list module for the copy, so the user's list must be closed by then;
    // ListFetch sees to that with CloseListStep.
    dmList->OpenList(restorePath);
    try {
        SetConfigBool("List.Support.Locked", false);
        SetConfigString("List.Support.WhenFetched", NowStamp());
    } catch (...) {
        // Closes the copy before passing the exception on, so that the file is no longer held open
        // when the caller removes it.
        dmList->CloseList();
        throw;
    }
    // The copy has to be closed before the caller renames it over the list, and the module has to
    // be free for the reopening that follows.
    dmList->CloseList();
}

// 3. Submit a Print-to-Mail file.
void TutSecureComm::PrintToMail()
{
    {
        // Cleared first, so that the result of an earlier task is not read as this one's when the
        // task stops on the way.
        std::lock_guard<std::mutex> guard(StateLock);
        Succeeded = false;
    }
    const std::string argument = GetArgument();
    const std::string file = FileNameOf(argument);
    // No visible dialog means the task stands alone and runs through RunTask with its own dialog.
    // A visible one belongs to another task, and this one then runs inside it.
    const bool showDialog = !DialogVisible();
    auto body = [&] {
        CheckRemoteNames({file, std::to_string(ArchiveReportID.GetValue())});
        CommonStart("PrintToMail", "Connecting...", showDialog);
        // Built after CommonStart because the folder comes from the shell. With the remote folder
        // "/in" the file "a.pdf" becomes "/in/a.pdf"; without a shell the bare name is used. All
        // three steps below must name the same path.
        const std::string remotePath = Shell ? Shell->GetRemoteDir() + "/" + file : file;
        if (Active()) {
            SetTask("Notifying Vextorial that " + file + " is being sent...");
            AddProgress("Sending Print to Mail fie notification...");
            if (Contains(RunCommand("pre_send_ptm", remotePath), "SEND PTM FILE"))
                Success("Print to Mail file notification sent.");
            else
                Problem("Problem sending Print to Mail file notification for " + file + " to Vextorial.");
        }
        if (Active()) {
            SetTask("Sending Print to Mail file " + file + "...");
            FileStep(false, remotePath, argument);
        }
        if (Active()) {
            SetTask("Processing Print To Mail file " + file + "...");
            AddProgress("Sending Print to Mail processing command");
            // Success is judged by this last command. A file that was announced and transferred
            // but not reported as processed leaves Succeeded false.
            if (Contains(RunCommand("process_ptm", remotePath, {std::to_string(ArchiveReportID.GetValue())}),
                         "PTM FILE PROCESSED:")) {
                Success("Print To Mail file " + file + " has been processed.");
                std::lock_guard<std::mutex> guard(StateLock);
                Succeeded = true;
            } else {
                Problem("Error processing Print To Mail file " + file + ".");
            }
        }
    };
    auto atEnd = [&] {
        SetSendLocalFile("");
        if (showDialog)
            HideAfterFailure.SetValue(false);
    };
    if (showDialog) {
        RunTask(body, atEnd, "");
        return;
    }
    // Inside another task's dialog: only the channels are tidied.
    try {
        body();
    } catch (const EVxSimpleSCException& e) {
        // The error is reported here and raised again for the surrounding task. ReportError tells
        // an error that passes through several handlers once, so the outer report does not repeat
        // it.
        ReportError(e, "");
        atEnd();
        throw;
    }
    atEnd();
    // A surrounding task that still has something to send sets KeepConnected beforehand; otherwise
    // the channels are gone when this call returns.
    if (!KeepConnected.GetValue())
        FreeChannels();
}

// 4. Restore an automatic backup kept by the service.
void TutSecureComm::ListRestore()
{
    // A task that ends before the restore begins (a failed fetch, an end
    // signal) says the list it names was not touched.
    std::string untouched;
    RunTask([this, &untouched] { RunListRestore(untouched); },
            [this, &untouched] {
                HideAfterFailure.SetValue(false);
                // Filled when a list was named for the restore and the restore has not begun, so
                // the line also appears after a cancel or a refused name. On the chooser's road no
                // list is named and nothing is said.
                if (!untouched.empty())
                    AddProgress("The list " + untouched + " is unchanged.");
            },
            "");
}

// Three uses share this road. With RestoreChoice the service's listing is saved to the file named
// by Argument and nothing is restored. With RestoreBackupName the backup in Argument is restored
// over that list, without asking for a listing. With neither, the listing is fetched and the user
// chooses, unless Argument already names a backup.
void TutSecureComm::RunListRestore(std::string& untouched)
{
    std::string chosen, restoreTo;
    bool choiceOnly;
    int site;
    {
        // The request is taken and cleared under one lock, so that a later restore does not start
        // with this one's names. The site number is not cleared and stays for the tasks after it.
        std::lock_guard<std::mutex> guard(StateLock);
        chosen = Argument;
        restoreTo = RestoreBackupName;
        choiceOnly = RestoreChoice;
        site = TargetSiteID;
        Argument.clear();
        RestoreBackupName.clear();
        RestoreChoice = false;
    }
    if (!choiceOnly)
        untouched = restoreTo;
    const std::string listingFile = chosen;
    // With choiceOnly the argument is a local file for the listing and does not go to the service,
    // so it is not held to the rules for remote names.
    if (!choiceOnly && !chosen.empty())
        CheckRemoteNames({chosen});
    CommonStart("ListRestore", "Connecting...", true);
    if (!Active())
        return;
    SetTask("Requesting auto-restore list...");
    AddProgress("Getting auto-restore list...");
    ActForSite(site);
    int entries = 0;
    TPdgChooseBackup* chooser = nullptr;
    if (restoreTo.empty() && Active()) {
        const std::string answer = RunCommand("list_auto_backups", "");
        // An answer with "No such file" counts as an empty listing, not as a failure: the count
        // becomes zero and the user is told that no backups are available.
        const std::string listing = Contains(answer, "No such file") ? std::string() : answer;
        std::string listName;
        OnMain([&] {
            listName = dmList && dmList->IsListOpen() ? WithExtension(dmList->GetListFileName(), ".zcb") : "";
            chooser = Chooser();
            chooser->SetBackupText(listing);
            chooser->SetListName(listName);
            entries = chooser->GetCount();
        });
    }
    if (choiceOnly) {
        OnMain([&] {
            if (chooser)
                chooser->SaveBackupList(listingFile);
        });
        OnMain([this] {
            if (TPVxStatusDialog* dialog = GetStatusDialog())
                dialog->SetIsCancelled(true);
        });
        return;
    }
    std::string siteBackup;
    if (!restoreTo.empty() || entries > 0) {
        // Runs when Argument named no backup. Closing the chooser without accepting leaves chosen
        // empty, which the test further down takes as the decision not to restore. With restoreTo
        // set there is no chooser, so the backup must come from Argument.
        if (chosen.empty() && chooser) {
            OnMain([&] {
                TPVxStatusDialog::BringFormToFront(chooser);
                if (chooser->exec() == QDialog::Accepted)
                    chosen = chooser->GetListName();
            });
        }
        // A slash marks a backup of another site. "123/Smith.zcb" is cut at the first slash and
        // gives the siteBackup "Smith.zcb"; "Smith.zcb" alone leaves siteBackup empty, and the
        // empty value selects the ordinary command below.
        if (const std::size_t slash = chosen.find('/'); slash != std::string::npos)
            siteBackup = chosen.substr(slash + 1);
    }
    if (restoreTo.empty() && entries == 0) {
        Problem("No auto-backups are available.");
        return;
    }
    if (chosen.empty()) {
        AddProgress("You chose not to auto-restore.");
        OnMain([this] {
            if (TPVxStatusDialog* dialog = GetStatusDialog())
                dialog->SetIsCancelled(true);
        });
        return;
    }
    // The name given for the restore goes first, then the backup's name without its site, then the
    // chosen name, each with the list's extension: "123/Smith.zcb" with no restoreTo becomes
    // "Smith.zcl".
    const std::string localName =
        WithExtension(!restoreTo.empty() ? restoreTo : (!siteBackup.empty() ? siteBackup : chosen), ".zcl");
    AddProgress("You chose to auto-restore " + chosen);
    SetTask("Requesting auto-restore...");
    AddProgress("Doing auto-restore...");
    std::string answer;
    if (!siteBackup.empty()) {
        // For "123/Smith.zcb" the two values are "123/Smith.zcb" and "./Smith.zcb". The second is
        // the name that the transfer and the acknowledgement use afterwards.
        const std::vector<std::string> names = {chosen, "./" + RemoteBaseName(siteBackup)};
        if (DebugOrTest())
            AddInformation(TVxSimpleSSH::CommandLine("pre_restore_site_backup", "", names));
        answer = RunCommand("pre_restore_site_backup", "", names);
    } else {
        answer = RunCommand("pre_restore_backup", chosen);
    }
    if (Contains(answer, "RESTORE"))
        Success("Auto-restore ready.");
    else
        Problem("There was an auto-restore problem.");
    const std::string fetchName = siteBackup.empty() ? chosen : siteBackup;
    const std::string tempFile = NewFetchedBackupFile();
    if (Active()) {
        SetTask("Receiving file " + chosen + "...");
        CloseListStep();
        FileStep(true, fetchName, tempFile);
    }
    if (Active()) {
        SetTask("Acknowledging auto-restore...");
        AddProgress("Acknowledge auto-restore...");
        // This acknowledges the transfer and not the restore: it is sent before the file is
        // unpacked, unlike in ListFetch, where the list has to open first.
        if (Contains(RunCommand("post_restore_backup", fetchName), "ACKNOWLEDGED"))
            Success("Auto-restore acknowledged.");
        else
            Problem("There was an acknowledgement problem.");
    }
    // The service's part is over, so the shell goes back to its own site before the local work. It
    // stands outside the Active tests, so a refused step or a cancel does not leave the shell
    // acting for the other site.
    RestoreOwnSite(site);
    if (Active()) {
        SetTask("Unpacking file " + localName + "...");
        SetMax(1392);
        untouched.clear();  // the restore's own road tells what it did
        RestoreChosenBackupStep(tempFile, restoreTo, localName);
    }
    std::error_code ignored;
    fs::remove(tempFile, ignored);
}

void TutSecureComm::RestoreChosenBackupStep(const std::string& tempFile, const std::string& restoreTo,
                                            const std::string& localName)
{
    OnMain([&] {
        TOpenListHandler handler;
        {
            // Copied out so that the lock is not held while the list is restored and opened, which
            // may take long and may call back into the runner.
            std::lock_guard<std::mutex> guard(StateLock);
            handler = OpenListHandler;
        }
        TPVxStatusDialog* dialog = GetStatusDialog();
        // With nothing to open the list afterwards, or no list module, nothing is restored at all,
        // and the dialog is marked as cancelled.
        if (!handler || !dmList) {
            if (dialog)
                dialog->SetIsCancelled(true);
            return;
        }
        std::unique_ptr<TVxStatusDialogProgress> progress;
        if (dialog)
            progress = std::make_unique<TVxStatusDialogProgress>(*dialog);
        const bool unattended = TPVxUserData().IsUnattendedOrBurnTest();
        std::string path;
        // A list named for the restore is passed both as the target and as the name. Otherwise the
        // target is the data folder, or the temporary folder without a user module, and localName
        // is the name offered for the list.
        if (!restoreTo.empty())
            path = dmList->RestoreList(tempFile, restoreTo, progress.get(), restoreTo, true, unattended);
        else
            path = dmList->RestoreList(tempFile, dmUser ? dmUser->GetDataDir() : GetProgramTempDir(), progress.get(),
                                       localName, false, unattended);
        // The path that came back is opened, not localName, since the restore decides where the
        // list ended up. The flags ask for a service open, not quiet, with the daily backup and
        // with updates made without asking. An empty path means there is nothing to open, and the
        // task has failed.
        if (!path.empty())
            handler(path, true, dialog ? dialog->parentWidget() : nullptr, false, true, true);
        else
            Failed.SetValue(true);
    });
}

// 5. Send a support file.
void TutSecureComm::FileSend()
{
    const bool showDialog = !DialogVisible();
    auto atEnd = [&] {
        // SendLocalFile takes precedence over Argument in RunFileSend, so one left behind would
        // make the next FileSend send the wrong file.
        SetSendLocalFile("");
        if (showDialog)
            HideAfterFailure.SetValue(false);
    };
    if (showDialog) {
        RunTask([this] { RunFileSend(true); }, atEnd, "");
        return;
    }
    try {
        RunFileSend(true);
    } catch (const EVxSimpleSCException& e) {
        ReportError(e, "");
        atEnd();
        throw;
    }
    atEnd();
    if (!KeepConnected.GetValue())
        FreeChannels();
}

// With start the names are checked and the connection is made here. SendList passes false because
// it has done both already and has a dialog of its own.
bool TutSecureComm::RunFileSend(bool start)
{
    std::string argument, localFile;
    {
        std::lock_guard<std::mutex> guard(StateLock);
        argument = Argument;
        // Argument is the name the service hears and SendLocalFile the file that is read. FileSend
        // alone usually needs one name for both, so an empty SendLocalFile falls back to Argument.
        localFile = SendLocalFile.empty() ? Argument : SendLocalFile;
    }
    const std::string file = localFile;
    if (start) {
        CheckRemoteNames({argument});
        CommonStart("FileSend", "Connecting...", !DialogVisible());
    }
    if (Active()) {
        SetTask("Notifying Vextorial that " + file + " is being sent...");
        AddProgress("Sending notification...");
        if (Contains(RunCommand("pre_send_support", argument), "SEND"))
            Success("Notification sent.");
        else
            Problem("There was a problem with sending " + file + " to Vextorial.");
    }
    if (Active()) {
        SetTask("Sending file " + file + "...");
        // The two commands name the file by the whole argument, while the transfer stores it under
        // the base name: "/tmp/trace.log" arrives as "trace.log".
        FileStep(false, RemoteBaseName(argument), localFile);
    }
    if (Active()) {
        SetTask("Acknowledging that " + file + " was sent...");
        AddProgress("Sending acknowledgement");
        if (Contains(RunCommand("post_send_support", argument), "ACKNOWLEDGED"))
            Success(file + " has been sent to Vextorial.");
        else
            Problem("Unable to acknowledge sending " + file + " to Vextorial.");
    }
    return !IsCancelled();
}

// 6. Send the open list for support and lock it locally.
void TutSecureComm::SendList()
{
    // Read while the list is still open, since the task closes it. The path is needed later to
    // write the lock into the closed list.
    std::string database, listPath;
    OnMain([&] {
        database = dmList ? dmList->GetListFileName() : std::string();
        listPath = dmList ? dmList->GetListPath() : std::string();
    });
    RunTask(
        [&] {
            CheckRemoteNames({SentListName(database)});
            CommonStart("FileSend", "Connecting...", true);
            if (!Active())
                return;
            CloseListStep();
            {
                std::lock_guard<std::mutex> guard(StateLock);
                // The order matters: Argument holds the local file and has to be saved before it
                // is overwritten with the service's name. Both change under one lock, so no reader
                // sees the new name paired with the old file.
                SendLocalFile = Argument;
                Argument = SentListName(database);
            }
            RunFileSend(false);
            SetSendLocalFile("");
            // A cancelled send leaves the list unlocked. This task does not open the list again
            // after CloseListStep.
            if (!IsCancelled()) {
                SetListConfig(listPath, "List.Support.Locked", "", true);
                SetListConfig(listPath, "List.Support.WhenSent", NowStamp(), false);
                AddInformation(database + " has been locked.");
            }
        },
        [this] { HideAfterFailure.SetValue(false); }, "");
}

// 7. Keep a backup of the list on the service.
void TutSecureComm::SendAutoBackup()
{
    const bool showDialog = !DialogVisible();
    int site;
    {
        std::lock_guard<std::mutex> guard(StateLock);
        site = TargetSiteID;
    }
    RunTask(
        [&] {
            // Built before the connect, since the name it will send has to be checked first.
            // AutoBackupSend asks the main thread for the open list's name.
            const TVerifiedSend send = AutoBackupSend();
            CheckRemoteNames({send.remoteName, std::to_string(site)});
            // A connection that is still up from an earlier task is used as it is, and then just
            // the status log is started.
            if (!Shell || !Shell->IsConnected())
                CommonStart("SendAutoBackup", "Connecting...", showDialog);
            else
                StartStatusLog("SendAutoBackup");
            SendVerifiedFile(send, site);
            RestoreOwnSite(site);
        },
        nullptr, "");
}

TutSecureComm::TVerifiedSend TutSecureComm::AutoBackupSend()
{
    const std::string argument = GetArgument();
    std::string remoteName;
    // The backup is stored under the list's name and not under its own file name, so
    // "/tmp/b0001.zcb" made from "Smith.zcl" arrives as "Smith.zcb". Without a list module the
    // backup's own name is used.
    OnMain([&] { remoteName = WithExtension(dmList ? dmList->GetListFileName() : FileNameOf(argument), ".zcb"); });
    return {argument,
            remoteName,
            argument,
            "pre_send_backup",
            "post_send_backup",
            "Storing auto-backup...",
            "BACKED UP",
            true,
            "There was an auto-backup problem.",
            "The server did not report an MD5 sum for the auto-backup",
            "The local MD5 sum does not match the auto-backup.",
            "Auto-backup completed."};
}

TutSecureComm::TVerifiedSend TutSecureComm::ServiceFileSend(const std::string& serviceFile,
                                                            const std::string& remoteName)
{
    // The host need not report a sum for this file, so the message for a missing sum is empty and
    // is not shown. A sum that is reported still has to match.
    return {serviceFile,
            remoteName,
            remoteName,
            "pre_send_service_file",
            "post_send_service_file",
            "Verifying file transfer...",
            "CONFIRMED",
            false,
            "Unable to confirm sending " + remoteName + " to Vextorial.",
            "",
            "The host MD5 sum does not match the local file.",
            "Confirmed sending " + remoteName + " to Vextorial."};
}

bool TutSecureComm::SendVerifiedFile(const TVerifiedSend& send, int site)
{
    bool retry = true;
    // Two passes at most. The second runs after a missing required sum or a wrong one; a refused
    // notification or an unconfirmed file leaves retry false and ends the loop after the first.
    for (int pass = 0; pass < 2 && retry && Shell && !IsDialogCancelled(); ++pass) {
        retry = false;
        // Each pass starts with the failure mark cleared, so that a wrong sum in the first does
        // not decide the outcome of the second.
        Failed.SetValue(false);
        SetTask("Notifying Vextorial that " + send.shownName + " is being sent...");
        AddProgress("Sending notification...");
        ActForSite(site);
        // Taken again on each pass and before the transfer, so a file that changed between the
        // passes is compared with the content being sent now.
        const std::string digits = FileMD5Digits(send.localFile);
        if (Contains(RunCommand(send.notifyCommand, send.remoteName), "SEND"))
            Success("Notification sent.");
        else
            Problem("There was a notification problem.");
        if (Active()) {
            SetTask("Sending file " + send.localFile + "...");
            LogDebug("Sending file " + send.localFile + "...");
            // The server's copy phase counts the file sent in megabytes.
            std::error_code ignored;
            const auto size = fs::file_size(send.localFile, ignored);
            // A file of 3,500,000 bytes gives 3 + 1 = 4. The added one keeps the maximum above
            // zero for a file under a megabyte and for one whose size cannot be read.
            Shell->SetProgressMax(int32_t((ignored ? 0 : size) / 1000000 + 1));
            FileStep(false, send.remoteName, send.localFile);
        }
        if (Active()) {
            SetTask(send.confirmTask);
            SetMax(2);
            const std::string answer = RunCommand(send.confirmCommand, send.remoteName);
            // The tests go from the general to the particular: first whether the service confirms
            // at all, then whether it names a required sum, and last whether the sum is ours.
            if (!Contains(answer, send.confirmedWord)) {
                Problem(send.unconfirmed);
            } else if (send.sumRequired && !Contains(answer, "The MD5 sum is:")) {
                Problem(send.noSum);
                retry = true;
            } else if (!Md5Matches(answer, digits)) {
                Problem(send.wrongSum);
                retry = true;
            } else {
                Success(send.confirmed);
            }
        }
    }
    return !IsCancelled();
}

TPdgChooseBackup* TutSecureComm::Chooser()
{
    if (dgChooseBackup)
        return dgChooseBackup;
    // Made on first use and kept for later restores. It is a Qt dialog, so this has to run on the
    // main thread, as RunListRestore does through OnMain.
    if (!OwnChooser) {
        TPVxStatusDialog* dialog = GetStatusDialog();
        OwnChooser = std::make_unique<TPdgChooseBackup>(dialog ? dialog->parentWidget() : nullptr);
    }
    return OwnChooser.get();
}

bool TutSecureComm::IsDialogCancelled() const
{
    // No dialog counts as not cancelled, so a send without one still gets its passes.
    TPVxStatusDialog* dialog = GetStatusDialog();
    return dialog && dialog->GetIsCancelled();
}

// 12. Send a line to the service's information log.
void TutSecureComm::InfoLog()
{
    RunTask(
        [this] {
            StartStatusLog("InfoLog");
            ShowStatusDialogStep();
            SetTask("Sending Information Log Message");
            SetMax(4);
            // "two", a line break and "words" become the two values "two" and "words". Control
            // characters are taken for blanks here, so the check below does not refuse a text for
            // its line breaks.
            const std::vector<std::string> words = InfoLogWords(InfoLogText.GetValue());
            CheckRemoteNames(words);
            AddProgress("Connecting...");
            if (Connect())
                RunCommand("info_log", "", words);
            else
                AddProgress("Cancelled.");
        },
        [this] { HideAfterFailure.SetValue(false); }, "");
}

// 8. Address correction of the whole list on the service.
void TutSecureComm::FastListService()
{
    {
        std::lock_guard<std::mutex> guard(StateLock);
        Succeeded = false;
    }
    // Argument names the automatic backup sent at the end; the export and the results borrow its
    // folder and stem. For "/tmp/b1.zcb" and the open list "Smith.zcl" the export is
    // "/tmp/b1.txt", the results "/tmp/b1-results.txt", and the service knows the export as
    // "Smith.txt".
    const std::string argument = GetArgument();
    int site;
    TServiceWorker exportList, updateList;
    {
        std::lock_guard<std::mutex> guard(StateLock);
        site = TargetSiteID;
        exportList = ExportServiceList;
        updateList = UpdateServiceList;
    }
    std::string listPath, listFile;
    OnMain([&] {
        listPath = dmList ? dmList->GetListPath() : std::string();
        listFile = dmList ? dmList->GetListFileName() : std::string();
    });
    const std::string serviceFile = WithExtension(argument, ".txt");
    const std::string remoteName = WithExtension(listFile, ".txt");
    const std::string resultsFile = serviceFile.substr(0, serviceFile.size() - 4) + "-results.txt";
    std::vector<std::string> sent = ListServiceNames(listFile);
    sent.push_back(std::to_string(site));
    RunTask(
        [&] {
            CheckRemoteNames(sent);
            StartStatusLog("FastListService");
            ShowStatusDialogStep();
            SetTask("Preparing to service...");
            AddProgress("Creating service list file for " + listPath);
            bool exported = false;
            // Exported before CloseListStep, while the list is still open. A missing worker counts
            // as a failed export, and an exception in the worker is raised again on this thread,
            // where RunTask can deal with it.
            OnMainRaising([&] { exported = exportList && exportList(serviceFile); });
            if (!exported)
                Problem("Unable to create the service list file " + serviceFile + ".");
            CloseListStep();
            if (IsCancelled())
                return;
            SetTask("Connecting...");
            AddProgress("Connecting to host...");
            Connect();
            if (!SendVerifiedFile(ServiceFileSend(serviceFile, remoteName), site) || !Active())
                return;
            SetTask("Processing service file " + remoteName + "...");
            SetMax(2900);
            const std::string answer = RunCommand("service_file", remoteName);
            // A program that breaks down at the service still sends back text, so the answer is
            // searched for the usual signs of a crash, a usage error or a killed process. The list
            // has not been changed at this point.
            if (RemoteError(answer, {"FILE NOT FOUND:", "Segmentation fault", "SyntaxError: invalid syntax",
                                     "usage: cass_process.py [options]", "Traceback (most recent call last):",
                                     "Killed"})) {
                Problem("Remote error while servicing list.");
                return;
            }
            if (!FetchServiceResults(resultsFile, remoteName, answer))
                return;
            SetTask("Updating list " + listFile + " from results file...");
            SetMax(1392);
            // OpenListStep takes no argument; the path is handed over through OpenListPath, so it
            // has to be set first. The update below needs the list open.
            OpenListPath.SetValue(listPath);
            OpenListStep();
            bool updated = false;
            OnMainRaising([&] {
                updated = updateList && updateList(resultsFile);
                if (updated)
                    ReachCommitPoint(TCommitPoint::ServiceResults);
            });
            {
                // Taken from the update alone, before the notification and the backup. The service
                // flag further down reads it again.
                std::lock_guard<std::mutex> guard(StateLock);
                Succeeded = updated;
            }
            if (updated && Active()) {
                SetTask("Notifying Vextorial that " + listFile + " list servicing completed successfully...");
                AddProgress("Sending notification...");
                // The time of the last success is written into the list after the service has
                // answered OK, so a refused notification leaves the earlier time in place.
                if (Contains(RunCommand("post_service_success", listFile), "OK")) {
                    Success("Successfully sent post_service_success notification.");
                    OnMain([] { ConfigTree->List.Service.LastSuccess.SetAsTimeStamp(WorkingNow()); });
                } else {
                    Problem("There was a post_service_success notification problem.");
                }
            }
            if (Active()) {
                // Stores the file named by Argument under the list's name. Its result is not
                // tested: the service flag is set from the update's outcome either way.
                SendVerifiedFile(AutoBackupSend(), site);
                OnMain([&] {
                    if (dmList)
                        dmList->SetServiceFlag(GetSucceeded());
                });
            }
            // The connection may have gone during the steps before, and both the summary and the
            // return to the own site need the shell.
            if (Shell && Shell->IsConnected()) {
                SetTask("Initiating a module summary...");
                AddProgress("Initiating a module summary...");
                RunCommand("start-module-summary", SentListName(listFile));
                RestoreOwnSite(site);
            }
        },
        [&] {
            // The list was closed for the transfer, and an early return or an exception leaves it
            // so. After the update it is normally open, and nothing is done.
            if (!ListIsOpen())
                ReopenList(listPath);
            // The export, the results and their logs exist for this
            // servicing only: they go however it ended, before anyone
            // hears the end.
            for (const std::string& file : {serviceFile, WithExtension(serviceFile, ".log"), resultsFile,
                                            WithExtension(resultsFile, ".log")}) {
                std::error_code ignored;
                // With an error code, a file that was not created is no error, so the loop goes
                // through all four names wherever the task stopped.
                fs::remove(file, ignored);
            }
            HideAfterFailure.SetValue(true);
        },
        "");
}

bool TutSecureComm::FetchServiceResults(const std::string& resultsFile, const std::string& remoteName,
                                        const std::string& serviceAnswer)
{
    // "Smith.txt" becomes "Smith-results.txt". The name must end in a four-character extension,
    // which the caller's WithExtension guarantees.
    const std::string remoteResults = remoteName.substr(0, remoteName.size() - 4) + "-results.txt";
    bool retry = true;
    for (int pass = 0; pass < 2 && retry && Shell && !IsDialogCancelled(); ++pass) {
        retry = false;
        Failed.SetValue(false);
        SetTask("Receiving file " + remoteName + "...");
        std::error_code error;
        // Results left from an earlier servicing have to go before the fetch, or they could be
        // taken for the new ones. When the file cannot be deleted the user is told which one it
        // is, and the task fails without a second pass.
        if (fs::exists(resultsFile) && !fs::remove(resultsFile, error)) {
            OnMain([&] { DeleteFailTask.SetValue(GetStatusDialog() ? GetStatusDialog()->GetTask() : ""); });
            DeleteFailFile.SetValue(resultsFile);
            ShowDeleteFailure();
            Failed.SetValue(true);
            break;
        }
        if (!FileStep(true, remoteResults, resultsFile))
            break;
        // The sum comes from the answer to service_file, so a damaged transfer is fetched once
        // more without having the list processed again. A transfer that fails outright is not
        // repeated.
        if (!Md5Matches(serviceAnswer, FileMD5Digits(resultsFile))) {
            Problem("The local MD5 sum does not match the host.");
            retry = true;
        }
    }
    return !IsCancelled();
}

// 9. Ask the service whether web updates wait for this list.
void TutSecureComm::CheckWebUpdate()
{
    Failed.SetValue(false);
    RunTask(
        [this] {
            // The service tells the values apart by their position: the list first, then the last
            // Sub and the last Pay number. FetchWebUpdate begins with the same three.
            const std::vector<std::string> values = {std::to_string(WebListID.GetValue()),
                                                     std::to_string(LastNewSubID.GetValue()),
                                                     std::to_string(LastNewPayID.GetValue())};
            CheckRemoteNames(values);
            ShowStatusDialogStep();
            if (!Connect() || IsCancelled())
                return;
            AddProgress("Checking for web updates.");
            const std::string answer = RunCommand("check_web_updates", "", values);
            // The answer goes to the message queue unless the service missed the list ID. The lock
            // is held while adding because SetMessages may exchange the queue from another thread.
            if (!Contains(answer, "NO LIST ID PROVIDED")) {
                std::lock_guard<std::mutex> guard(StateLock);
                if (Messages)
                    Messages->AddLines(answer);
            }
            AddProgress(Contains(answer, "NO LIST ID PROVIDED") ? "The List ID was missing from the request."
                                                                 : "A response was received:");
        },
        nullptr, "Unable to connect to Vextorial: ");
}

// 10. Claim the web updates of this list for this machine.
void TutSecureComm::ClaimWebUpdate()
{
    Failed.SetValue(false);
    RunTask(
        [this] {
            const std::vector<std::string> values = {std::to_string(WebListID.GetValue())};
            CheckRemoteNames(values);
            ShowStatusDialogStep();
            Connect();
            if (!Active())
                return;
            AddProgress("Claiming web updates.");
            const std::string answer = RunCommand("claim_web_updates", "", values);
            // The missing ID is told apart first because it has its own message. Anything else
            // without "SUCCESS:", an empty answer included, counts as a remote error.
            if (Contains(answer, "NO LIST ID PROVIDED")) {
                AddProgress("The List ID was missing from the claim request.");
                LogDebug("The List ID was missing from the claim request.");
                Failed.SetValue(true);
            } else if (!Contains(answer, "SUCCESS:")) {
                Problem("Remote error while claiming web updates.");
            } else {
                AddProgress("You have successfully claimed web updates for this list on this machine.");
                LogInfo("You have successfully claimed web updates for this list on this machine.");
                {
                    std::lock_guard<std::mutex> guard(StateLock);
                    Succeeded = true;
                }
                // Each connect also fetches the service's waiting messages, so connecting once
                // more brings in those that stand there after the claim.
                Connect();
            }
        },
        nullptr, "Unable to connect to Vextorial: ");
}

// 11. Fetch the web updates of this list and post them.
void TutSecureComm::FetchWebUpdate()
{
    Failed.SetValue(false);
    std::string listFile, listPath;
    OnMain([&] {
        listFile = dmList ? dmList->GetListFileName() : std::string();
        listPath = dmList ? dmList->GetListPath() : std::string();
    });
    TServiceWorker webData;
    {
        std::lock_guard<std::mutex> guard(StateLock);
        webData = ProcessWebData;
    }
    const std::string id = std::to_string(WebListID.GetValue());
    // The file's name at the service depends on the list ID alone: 42 gives "Web42.txt". The local
    // copy is named after the list instead, so "Smith.zcl" gives "Smith-web.txt" in the temporary
    // folder.
    const std::string remoteName = "Web" + id + ".txt";
    const std::string localFile = GetProgramTempDir() + "/" + fs::path(listFile).stem().string() + "-web.txt";
    const std::vector<std::string> values = {id, std::to_string(LastNewSubID.GetValue()),
                                             std::to_string(LastNewPayID.GetValue()), "0.2.0"};
    // Tells the end step whether the list was opened again for posting; until then each early
    // return leaves it closed.
    bool reopened = false;
    RunTask(
        [&] {
            std::vector<std::string> sent = values;
            // The file name is sent by the transfer and not by a command, so it is not among the
            // values and has to be added for the check.
            sent.push_back(remoteName);
            CheckRemoteNames(sent);
            ShowStatusDialogStep();
            CloseListStep();
            if (!Connect() || IsCancelled())
                return;
            AddProgress("Checking for web updates.");
            const std::string answer = RunCommand("fetch_web_updates", "", values);
            if (Contains(answer, "NO LIST ID PROVIDED")) {
                AddProgress("The List ID was missing from the request.");
                return;
            }
            if (RemoteError(answer, {"FILE NOT FOUND:", "Segmentation fault", "SyntaxError: invalid syntax",
                                     "usage: fetch_web_updates.py", "Traceback (most recent call last):"})) {
                Problem("Remote error while fetching web updates.");
                return;
            }
            AddProgress("Data is ready to be downloaded.");
            SetTask("Receiving file " + remoteName + "...");
            std::error_code error;
            // An old file of the same name must not be posted as the new data, so a deletion that
            // fails ends the task before the fetch.
            if (fs::exists(localFile) && !fs::remove(localFile, error)) {
                DeleteFailTask.SetValue("Receiving file " + remoteName + "...");
                DeleteFailFile.SetValue(localFile);
                ShowDeleteFailure();
                Failed.SetValue(true);
                return;
            }
            if (!FileStep(true, remoteName, localFile))
                return;
            SetTask("Updating list " + listFile + " from results file...");
            SetMax(1392);
            OpenListPath.SetValue(listPath);
            OpenListStep();
            reopened = true;
            bool posted = false;
            // Runs after OpenListStep, since the updates are posted into the open list. A missing
            // worker counts as not posted, and an exception is raised again on this thread.
            OnMainRaising([&] { posted = webData && webData(localFile); });
            WorkerResult.SetValue(posted);
        },
        [&] {
            // After an exception during posting the list is already open and is left alone. Before
            // that point, or when the opening failed, it is opened here.
            if (!reopened || !ListIsOpen())
                ReopenList(listPath);
        },
        "Unable to connect to Vextorial: ");
}
