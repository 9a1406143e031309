#include "online/tasks/utSecureComm.h"

#include "online/dialogs/TPdgChooseBackup.h"
#include "online/tasks/utMessages.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/crypto/Md5.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "session/list/VxProgramVersion.h"

#include <cstdio>
#include <fstream>

const char* const kFirewallHint =
    "This is usually the result of your firewall blocking Roriravidev from accessing the Internet, especially if "
    "you have just installed Roriravidev for the first time or have recently installed a Roriravidev program "
    "update.";

std::vector<std::string> InfoLogWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char ch : text + " ") {
        if (ch == ' ' || IsShellControlCharacter(ch)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    return words;
}

std::string FileMD5Digits(const std::string& fileName)
{
    vxcrypto::TMd5 md5;
    std::ifstream in(fileName, std::ios::binary);
    char block[4096];
    while (in) {
        in.read(block, sizeof block);
        if (in.gcount() > 0)
            md5.Update(block, static_cast<std::size_t>(in.gcount()));
    }
    return md5.HexDigest();
}

TutSecureComm::TutSecureComm() : TVxThreadRunner(false)
{
    OnException = [this](TVxThreadRunner&) { LogError("Thread Runner Exception: " + ExceptionMessage()); };
    // The channels are freed by the destructor once the thread has ended:
    // freeing them inside this handler would wait for the shell's idle
    // worker while it waits for the main thread.
    OnTerminate = [this](TVxThreadRunner&) {
        if (Logger)
            Logger->Debug("utSecureComm: Thread Runner Terminated.");
    };
}

TutSecureComm::~TutSecureComm()
{
    Terminate();
    WaitFor();
    FreeChannels();
}

void TutSecureComm::SetCloseListHandler(TCloseListHandler handler)
{
    std::lock_guard<std::mutex> guard(StateLock);
    CloseListHandler = std::move(handler);
}

void TutSecureComm::SetOpenListHandler(TOpenListHandler handler)
{
    std::lock_guard<std::mutex> guard(StateLock);
    OpenListHandler = std::move(handler);
}

void TutSecureComm::SetMessages(TPutMessages* queue)
{
    std::lock_guard<std::mutex> guard(StateLock);
    Messages = queue;
}

void TutSecureComm::SetStatusDialog(TPVxStatusDialog* dialog)
{
    std::lock_guard<std::mutex> guard(DialogLock);
    StatusDialog = dialog;
}

TPVxStatusDialog* TutSecureComm::GetStatusDialog() const
{
    std::lock_guard<std::mutex> guard(DialogLock);
    return StatusDialog;
}

void TutSecureComm::SetArgument(const std::string& text)
{
    std::lock_guard<std::mutex> guard(StateLock);
    Argument = text;
}

std::string TutSecureComm::GetArgument() const
{
    std::lock_guard<std::mutex> guard(StateLock);
    return Argument;
}

void TutSecureComm::SetForceReconnect(bool flag)
{
    std::lock_guard<std::mutex> guard(StateLock);
    ForceReconnect = flag;
}

void TutSecureComm::SetHideStatusWhenDone(bool flag)
{
    std::lock_guard<std::mutex> guard(StateLock);
    HideStatusWhenDone = flag;
}

void TutSecureComm::SetKeepStatusOpen(bool flag)
{
    std::lock_guard<std::mutex> guard(StateLock);
    KeepStatusOpen = flag;
}

void TutSecureComm::SetRestoreChoice(bool flag)
{
    std::lock_guard<std::mutex> guard(StateLock);
    RestoreChoice = flag;
}

void TutSecureComm::SetRestoreBackupName(const std::string& text)
{
    std::lock_guard<std::mutex> guard(StateLock);
    RestoreBackupName = text;
}

void TutSecureComm::SetTargetSiteID(int number)
{
    std::lock_guard<std::mutex> guard(StateLock);
    TargetSiteID = number;
}

void TutSecureComm::SetSendLocalFile(const std::string& file)
{
    std::lock_guard<std::mutex> guard(StateLock);
    SendLocalFile = file;
}

void TutSecureComm::SetLogger(TvxLogger* logger)
{
    std::lock_guard<std::mutex> guard(StateLock);
    Logger = logger;
}

void TutSecureComm::SetSchemaCheckHandler(TSchemaCheckHandler handler)
{
    std::lock_guard<std::mutex> guard(StateLock);
    SchemaCheckHandler = std::move(handler);
}

void TutSecureComm::SetServiceWorkers(TServiceWorker exportList, TServiceWorker updateList, TServiceWorker webData)
{
    std::lock_guard<std::mutex> guard(StateLock);
    ExportServiceList = std::move(exportList);
    UpdateServiceList = std::move(updateList);
    ProcessWebData = std::move(webData);
}

bool TutSecureComm::GetSucceeded() const
{
    std::lock_guard<std::mutex> guard(StateLock);
    return Succeeded;
}

bool TutSecureComm::IsCancelled() const
{
    TPVxStatusDialog* dialog = GetStatusDialog();
    return (dialog && dialog->GetIsCancelled()) || Failed.GetValue();
}

void TutSecureComm::CancelTask()
{
    std::lock_guard<std::mutex> guard(StateLock);
    if (TPVxStatusDialog* dialog = GetStatusDialog())
        vxui::RunOnMainThreadAndWait([dialog] { dialog->actCancelExecute(); });
}

// ---- logging: only the main thread writes, and nothing without a logger ----

void TutSecureComm::LogDebug(const std::string& text)
{
    OnMain([this, text] {
        if (Logger)
            Logger->Debug("utSecureComm: " + text);
    });
}

void TutSecureComm::LogError(const std::string& text)
{
    OnMain([this, text] {
        if (Logger)
            Logger->Error("utSecureComm: " + text);
    });
}

void TutSecureComm::LogInfo(const std::string& text)
{
    OnMain([this, text] {
        if (Logger)
            Logger->Info("utSecureComm: " + text);
    });
}

void TutSecureComm::OnMain(const std::function<void()>& work)
{
    vxui::RunOnMainThreadAndWait(work);
}

void TutSecureComm::OnMainRaising(const std::function<void()>& work)
{
    std::string failure;
    bool failed = false;
    OnMain([&] {
        try {
            work();
        } catch (const std::exception& error) {
            failed = true;
            failure = error.what();
        }
    });
    if (failed)
        throw std::runtime_error(failure);
}

bool TutSecureComm::DebugOrTest() const
{
    return TPVxUserData().IsDebugOrTest();
}

// ---- the dialog steps ----

void TutSecureComm::ShowStatusDialogStep()
{
    OnMain([this] {
        TPVxStatusDialog* dialog = GetStatusDialog();
        if (!dialog)
            return;
        dialog->SetIsCancelled(false);
        dialog->SetEnableCancel(true);
        // The cancel handler: every wait for an answer or a transfer ends at
        // its next check.
        dialog->SetOnCancel([this](TPVxStatusDialog* sender) {
            if (Shell)
                Shell->Cancel.SetValue(true);
            if (Transfer)
                Transfer->Cancel.SetValue(true);
            sender->SetIsCancelled(true);
        });
        dialog->show();
    });
}

bool TutSecureComm::DialogVisible()
{
    bool visible = false;
    OnMain([this, &visible] {
        TPVxStatusDialog* dialog = GetStatusDialog();
        visible = dialog && dialog->isVisible();
    });
    return visible;
}

void TutSecureComm::CloseListStep()
{
    OnMain([this] {
        TCloseListHandler handler;
        {
            std::lock_guard<std::mutex> guard(StateLock);
            handler = CloseListHandler;
        }
        TPVxStatusDialog* dialog = GetStatusDialog();
        if (handler)
            handler(false);
        else if (dialog)
            dialog->SetIsCancelled(true);
        if (dialog)
            TPVxStatusDialog::BringFormToFront(dialog);
    });
}

void TutSecureComm::OpenListStep()
{
    OnMain([this] {
        TOpenListHandler handler;
        {
            std::lock_guard<std::mutex> guard(StateLock);
            handler = OpenListHandler;
        }
        TPVxStatusDialog* dialog = GetStatusDialog();
        if (handler)
            handler(OpenListPath.GetValue(), true, dialog ? dialog->parentWidget() : nullptr, true, false, false);
        else if (dialog)
            dialog->SetIsCancelled(true);
        if (dialog)
            TPVxStatusDialog::BringFormToFront(dialog);
    });
}

void TutSecureComm::ShowDeleteFailure()
{
    const std::string text = DeleteFailTask.GetValue() + "\r\n\nUnable to delete old file:\r\r\n" + DeleteFailFile.GetValue();
    LogError(text);
    vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbCancel);
}

void TutSecureComm::SetTask(const std::string& text)
{
    OnMain([this, text] {
        if (TPVxStatusDialog* dialog = GetStatusDialog())
            dialog->SetTask(text);
    });
}

void TutSecureComm::AddProgress(const std::string& text)
{
    OnMain([this, text] {
        if (TPVxStatusDialog* dialog = GetStatusDialog())
            dialog->AddProgress(text);
    });
}

void TutSecureComm::AddInformation(const std::string& text)
{
    OnMain([this, text] {
        if (TPVxStatusDialog* dialog = GetStatusDialog())
            dialog->AddInformation(text);
    });
}

void TutSecureComm::SetMax(int value)
{
    OnMain([this, value] {
        if (TPVxStatusDialog* dialog = GetStatusDialog())
            dialog->SetMax(value);
    });
}

void TutSecureComm::Problem(const std::string& text)
{
    AddProgress(text);
    LogError(text);
    Failed.SetValue(true);
}

void TutSecureComm::Success(const std::string& text)
{
    AddProgress(text);
    LogDebug(text);
}

// ---- connecting ----

bool TutSecureComm::Connect()
{
    Failed.SetValue(false);
    bool force;
    {
        std::lock_guard<std::mutex> guard(StateLock);
        force = ForceReconnect;
    }
    try {
        if (Shell && (force || Shell->GetErrorCode() != 0)) {
            LogDebug("Disconnecting from Vextorial.");
            OnMain([this] {
                if (TPVxStatusDialog* dialog = GetStatusDialog())
                    dialog->SetMax(dialog->GetMax() + 2);
            });
            AddProgress("Disconnecting...");
            FreeChannels();
            AddProgress("Disconnected");
        }
    } catch (const EVxSimpleSCException& e) {
        ReportError(e, "Unable to disconnect from Vextorial: ");
        throw;
    }
    if (!Shell) {
        LogDebug("Creating a new VxSimpleSSH object.");
        Shell = std::make_unique<TVxSimpleSSH>();
        Shell->Cancel.SetValue(false);
        Shell->Logger = Logger;
        Shell->OnProgress = [this](TVxSimpleSC*, bool& cancel, const std::string& line, int64_t position,
                                   int64_t maximum) { ForwardProgress(cancel, line, position, maximum); };
        Shell->SetArguments({});
        Shell->SetKeepConnected(KeepConnected.GetValue());
    }
    if (!Transfer) {
        LogDebug("Creating a new VxSimpleSFTP object.");
        Transfer = std::make_unique<TVxSimpleSFTP>();
        Transfer->Cancel.SetValue(false);
        Transfer->Logger = Logger;
        Transfer->OnProgress = Shell->OnProgress;
        Transfer->SetKeepConnected(false);
    }
    if (!IsCancelled()) {
        std::string machine, version;
        OnMain([&] {
            machine = dmProgram ? dmProgram->GetMachineID() : std::string();
            version = ProgramFileVersion();
        });
        for (TVxSimpleSC* component : {static_cast<TVxSimpleSC*>(Shell.get()), static_cast<TVxSimpleSC*>(Transfer.get())}) {
            component->StoreErrorCodeResult();
            component->Cancel.SetValue(false);
            component->SetSiteID(std::to_string(GetConfigInt("User.SiteID")));
            component->SetSecret(GetConfigString("User.Secret"));
            component->SetProductID("roriravidev");
            component->SetMachineGUID(machine);
            component->SetProgramVersion(version);
        }
        Shell->SetIdleHandler({});
        LogDebug("Setting up to connect to Vextorial.");
        Shell->SetIdleHandler([this] { KeepAlive(); });
        try {
            AddProgress("Checking for messages.");
            LogDebug("Checking for messages.");
            const std::string answer = RunCommand("get_messages", "");
            if (answer.find("NO MESSAGES") != std::string::npos) {
                AddProgress("There were no messages.");
            } else {
                TPutMessages* queue;
                {
                    std::lock_guard<std::mutex> guard(StateLock);
                    queue = Messages;
                }
                if (queue)
                    queue->AddLines(answer);
                AddProgress("Message(s) received:");
            }
        } catch (const EVxSimpleSCException& e) {
            ReportError(e, "Unable to connect to Vextorial: ");
            throw;
        }
    }
    const bool result = !Error() && Shell->GetErrorCode() == 0 && !IsCancelled();
    if (result) {
        Transfer->SetHost(Shell->GetHostAddress());
        HasConnected.SetValue(true);
    }
    Failed.SetValue(!result);
    return result;
}

void TutSecureComm::KeepAlive()
{
    // Taken once: the runner's thread may let go of the shell meanwhile; the
    // object itself lives until this idle call has returned.
    TVxSimpleSSH* shell = Shell.get();
    if (!KeepConnected.GetValue() || !shell || !shell->IsConnected())
        return;
    KeepAliveCount.SetValue(KeepAliveCount.GetValue() + 1);
    if (KeepAliveCount.GetValue() < kKeepAliveTicks)
        return;
    KeepAliveCount.SetValue(0);
    // Not through the task's command settings and result, which the runner's
    // thread may be filling or reading; skipped while a command holds the
    // channel (that is traffic enough).
    shell->SendIdleCommand("echo KeepAlive");
}

void TutSecureComm::ForwardProgress(bool& /*cancel*/, const std::string& line, int64_t position, int64_t maximum)
{
    {
        std::lock_guard<std::mutex> guard(ProgressLock);
        ProgressLine = line;
        ProgressPosition = int32_t(position);
        ProgressMaximum = int32_t(maximum);
    }
    OnMain([this] {
        TPVxStatusDialog* dialog = GetStatusDialog();
        if (!dialog)
            return;
        std::string line;
        int32_t position, maximum;
        {
            std::lock_guard<std::mutex> guard(ProgressLock);
            line = ProgressLine;
            position = ProgressPosition;
            maximum = ProgressMaximum;
        }
        if (line.rfind("*", 0) == 0) {
            const bool threaded = dialog->GetThreadedCall();
            dialog->SetThreadedCall(Threaded());
            dialog->AddProgress(line);
            dialog->SetThreadedCall(threaded);
        } else if (DebugOrTest()) {
            dialog->AddInformation(line);
        }
        if (maximum > 0 && position >= 0) {
            dialog->SetMax(maximum);
            dialog->SetProgress(position);
        }
    });
}

void TutSecureComm::CompleteTask()
{
    bool hideWhenDone, keepOpen;
    {
        std::lock_guard<std::mutex> guard(StateLock);
        hideWhenDone = HideStatusWhenDone;
        keepOpen = KeepStatusOpen;
    }
    OnMain([&] {
        TPVxStatusDialog* dialog = GetStatusDialog();
        if (!dialog || !dialog->isVisible())
            return;
        const bool failed = Failed.GetValue();
        if (((!failed || HideAfterFailure.GetValue()) && !keepOpen) || hideWhenDone) {
            dialog->hide();
        } else {
            dialog->SetStatusLine2Visible(true);
            dialog->SetStatusLine3Visible(true);
            dialog->FinishAndWait();
            dialog->SetStatusLine2Visible(false);
            dialog->SetStatusLine3Visible(false);
            if (Error() || failed)
                SetErrorWasDisplayed(true);
        }
        dialog->SetOnCancel({});
        dialog->SetEnableCancel(true);
    });
    if (!KeepConnected.GetValue())
        FreeChannels();
}

void TutSecureComm::FreeChannels()
{
    if (Shell) {
        Shell->SetIdleHandler({});
        Shell->Disconnect();
        Shell.reset();
    }
    if (Transfer) {
        Transfer->Disconnect();
        Transfer.reset();
    }
}

void TutSecureComm::ReportError(const std::exception& e, const std::string& prefix)
{
    {
        std::lock_guard<std::mutex> guard(StateLock);
        const std::exception_ptr current = std::current_exception();
        if (current && current == ReportedError)
            return;
        ReportedError = current;
    }
    std::string message = e.what();
    // A missing argument's message is its bare name ("Secret"): say what it means.
    if (dynamic_cast<const EVxSSCMissingArgumentException*>(&e))
        message = "the connection's " + message + " is not set up.";
    if (message.find("(-1)") != std::string::npos || message.find("96260") != std::string::npos) {
        LogError(message);
        AddInformation(message);
        message = kFirewallHint;
    }
    LogError(prefix + message);
    // An error line: a verb's brief log keeps it.
    OnMain([this, text = prefix + message] {
        if (TPVxStatusDialog* dialog = GetStatusDialog())
            dialog->AddLine(text, slError);
    });
    Failed.SetValue(true);
}

// ---- steps the tasks share ----

bool TutSecureComm::Active() const
{
    return Shell && !IsCancelled();
}

std::string TutSecureComm::RunCommand(const std::string& command, const std::string& remoteFile,
                                      const std::vector<std::string>& values)
{
    Shell->SetCommand(command);
    Shell->SetRemoteFileName(remoteFile);
    Shell->SetArguments(values);
    KeepAliveCount.SetValue(0);
    Shell->SendCommand();
    const std::string answer = Shell->GetStringResult();
    LogDebug(answer);
    if (DebugOrTest())
        AddInformation(answer);
    return answer;
}

bool TutSecureComm::FileStep(bool fetch, const std::string& remoteFile, const std::string& localFile)
{
    Transfer->SetRemoteDir(Shell->GetRemoteDir());
    Transfer->SetHost(Shell->GetHostAddress());
    Transfer->SetRemoteFileName(remoteFile);
    Transfer->SetLocalFileName(localFile);
    if (fetch)
        Transfer->FetchFile();
    else
        Transfer->SendFile();
    const bool transferred = Transfer->GetBooleanResult();
    if (!transferred)
        Failed.SetValue(true);
    Transfer->Disconnect();
    return transferred;
}

void TutSecureComm::CheckRemoteNames(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        ShellQuoted(name);
}

void TutSecureComm::ActForSite(int site)
{
    if (site > 0 && Active())
        RunCommand(ExportLine("SITE_ID", std::to_string(site)), "");
}

void TutSecureComm::RestoreOwnSite(int site)
{
    if (site > 0 && Shell && Shell->IsConnected())
        RunCommand(ExportLine("SITE_ID", Trim(Shell->GetSiteID())), "");
}

void TutSecureComm::StartStatusLog(const std::string& task)
{
    StatusLogFile = GetProgramTempDir() + "/" + task + ".zsl";
    std::remove(StatusLogFile.c_str());
    OnMain([this] {
        TPVxStatusDialog* dialog = GetStatusDialog();
        if (dialog && dialog->GetLogFile().empty())
            dialog->SetLogFile(StatusLogFile);
    });
}

void TutSecureComm::EndStatusLog()
{
    OnMain([this] {
        TPVxStatusDialog* dialog = GetStatusDialog();
        if (dialog && dialog->GetLogFile() == StatusLogFile)
            dialog->SetLogFile({});
    });
}

void TutSecureComm::CommonStart(const std::string& task, const std::string& statusTask, bool showDialog)
{
    if (!task.empty())
        StartStatusLog(task);
    if (showDialog)
        ShowStatusDialogStep();
    SetTask(statusTask);
    AddProgress("Connecting to host...");
    Connect();
}

void TutSecureComm::RunTask(const std::function<void()>& body, const std::function<void()>& atEnd,
                            const std::string& prefix)
{
    try {
        body();
    } catch (const EVxSimpleSCException& e) {
        ReportError(e, prefix);
        if (atEnd)
            atEnd();
        EndStatusLog();
        CompleteTask();
        throw;
    } catch (...) {
        if (atEnd)
            atEnd();
        EndStatusLog();
        CompleteTask();
        throw;
    }
    if (atEnd)
        atEnd();
    EndStatusLog();
    CompleteTask();
}

bool TutSecureComm::ListIsOpen()
{
    bool open = false;
    OnMain([&open] { open = dmList && dmList->IsListOpen(); });
    return open;
}

void TutSecureComm::ReopenList(const std::string& path)
{
    OpenListPath.SetValue(path);
    OpenListStep();
}

void TutSecureComm::SetListConfig(const std::string& listPath, const std::string& key, const std::string& value,
                                  bool flag)
{
    OnMain([&] {
        if (!dmList)
            return;
        dmList->OpenList(listPath);
        if (value.empty())
            SetConfigBool(key, flag);
        else
            SetConfigString(key, value);
        dmList->CloseList();
    });
}
