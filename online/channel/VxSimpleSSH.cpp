#include "online/channel/VxSimpleSSH.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string RightTrimmed(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(0, end);
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The number after a progress line's tag: up to the line's end; -1 when no
// whole number.
int64_t TaggedNumber(const std::string& line, std::size_t from)
{
    std::string text = line.substr(from);
    text = text.substr(0, text.find_first_of("\r\n"));
    try {
        std::size_t used = 0;
        long long value = std::stoll(text, &used);
        return used == text.size() ? value : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

// Seconds rounded to hundredths, without trailing zeros.
std::string ShortSeconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::round(seconds * 100.0) / 100.0);
    std::string result = text;
    while (!result.empty() && result.back() == '0')
        result.pop_back();
    if (!result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

}  // namespace

void TVxAnswerProgress::Classify(const std::string& line, int32_t progressMax)
{
    if (StartsWith(line, "*")) {
        ++position;
        copySeen = inBlocks = false;
    } else if (StartsWith(line, "gbak:")) {
        if (copySeen) {
            ++position;
        } else {
            maximum = 3000;
            position = 0;
            copySeen = true;
            inBlocks = false;
        }
    } else if (StartsWith(line, "  /tmp/")) {
        maximum = progressMax;
        position = 0;
        inBlocks = true;
        copySeen = false;
    } else if (inBlocks && (StartsWith(line, "    [") || StartsWith(line, "    block "))) {
        ++position;
    } else if (inBlocks && (StartsWith(line, "done") || StartsWith(line, "    final "))) {
        position = maximum;
        inBlocks = false;
    } else if (StartsWith(line, "MAX: ")) {
        maximum = TaggedNumber(line, 5);
    } else if (StartsWith(line, "CUR: ")) {
        position = TaggedNumber(line, 5);
        copySeen = false;
    }
}

TVxSimpleSSH::TVxSimpleSSH() : IdleRunner(std::make_unique<TVxThreadRunner>(true))
{
    IdleRunner->OnIdle = [this](TVxThreadRunner&) {
        TVxMethod handler;
        {
            std::lock_guard<std::mutex> guard(IdleLock);
            if (IdleAttached)
                handler = IdleHandler;
        }
        if (handler)
            handler();
    };
    IdleRunner->Start();
}

TVxSimpleSSH::~TVxSimpleSSH()
{
    IdleRunner->Terminate();
    IdleRunner->WaitFor();
    std::lock_guard<std::mutex> channel(ChannelLock);
    CloseConnection();
}

void TVxSimpleSSH::SetIdleHandler(TVxMethod handler)
{
    std::lock_guard<std::mutex> guard(IdleLock);
    IdleHandler = std::move(handler);
}

TVxMethod TVxSimpleSSH::GetIdleHandler() const
{
    std::lock_guard<std::mutex> guard(IdleLock);
    return IdleHandler;
}

void TVxSimpleSSH::DetachIdle()
{
    std::lock_guard<std::mutex> guard(IdleLock);
    IdleAttached = false;
}

void TVxSimpleSSH::AttachIdle()
{
    std::lock_guard<std::mutex> guard(IdleLock);
    IdleAttached = true;
}

bool TVxSimpleSSH::IsConnected() const
{
    std::lock_guard<std::mutex> guard(SettingsLock);
    return Connected.GetValue();
}

std::string TVxSimpleSSH::GetHostAddress() const
{
    return Connected.GetValue() ? Host.GetValue() : std::string();
}

std::string TVxSimpleSSH::CommandLine(const std::string& command, const std::string& remoteFileName,
                                      const std::vector<std::string>& values)
{
    const auto refuse = [&command](char control) {
        return EVxSSCControlCharacterException("The command \"" + VisibleControlCharacters(Trim(command)) +
                                               "\" holds a control character (" + ControlCharacterName(control) +
                                               ") and cannot be sent to Vextorial.");
    };
    std::string line = Trim(command) + " ";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (const std::size_t at = FirstShellControlCharacter(values[i]); at != std::string::npos)
            throw refuse(values[i][at]);
        line += (i == 0 ? "" : " ") + ShellQuoted(values[i]);
    }
    if (!remoteFileName.empty())
        line += " " + ShellQuoted("./" + RemoteBaseName(remoteFileName));
    if (const std::size_t at = FirstShellControlCharacter(line); at != std::string::npos)
        throw refuse(line[at]);
    return line;
}

void TVxSimpleSSH::CreateClient()
{
    Settings = ClientSettings();
    if (!Client)
        Client = std::make_unique<vxssh::TSshSession>();
}

std::string TVxSimpleSSH::Connect(bool clearFolder)
{
    std::lock_guard<std::mutex> channel(ChannelLock);
    return ConnectShell(clearFolder);
}

bool TVxSimpleSSH::ShellReady() const
{
    return Client && Client->IsConnected() && ShellInStep;
}

void TVxSimpleSSH::SetSocketTimeout(int32_t ms)
{
    SocketTimeout = ms;
    Client->SetTimeout(ms);
}

std::string TVxSimpleSSH::ConnectShell(bool clearFolder)
{
    std::string transcript;
    CheckArguments();
    CreateClient();
    if (Cancel.GetValue() || Client->IsConnected())
        return transcript;
    ShellInStep = false;
    RemoteDir.SetValue("");
    SetSshError(0);
    Prompt.SetValue("");
    ConnectAttempt = 0;
    const Clock::time_point start = Clock::now();
    bool connected = false;
    while (!connected && !Cancel.GetValue() && ConnectAttempt < kRetryCount) {
        ++ConnectAttempt;
        LogDebug("Open SSH connection. Attempt " + std::to_string(ConnectAttempt) + ".");
        try {
            Settings.host = Host.GetValue();
            Settings.timeoutMs = ConnectTimeout;
            SocketTimeout = ConnectTimeout;
            Client->Open(Settings);
            Client->OpenShell();
            connected = true;
        } catch (const std::exception& e) {
            LogError(std::string("Exception opening SSH connection: ") + e.what());
            SessionLog.push_back("Connection closed. " + Client->DisconnectReason());
            Client->Close();
            NextHost();
            if (ConnectAttempt >= kRetryCount)
                throw EVxSSCSimpleSSHException(e.what());
        }
    }
    Connected.SetValue(connected);
    if (!connected)
        return transcript;
    const double connectSeconds = SecondsSince(start);
    bool setUp = false;
    struct SetUpLimit {
        bool& settingUp;
        ~SetUpLimit() { settingUp = false; }
    } setUpLimit {SettingUpShell};
    SettingUpShell = true;
    SetUpEnds = Clock::now() + std::chrono::milliseconds(FirstPromptTimeout);
    try {
        SetSocketTimeout(FirstPromptTimeout);
        if (!Cancel.GetValue()) {
            ReceiveUntilPrompt();
            transcript = SessionLogText();
        }
        if (ArgumentsPresent() && !Cancel.GetValue())
            setUp = SetUpShell(clearFolder, connectSeconds);
    } catch (const vxssh::ESshError& e) {
        LogError(std::string("Exception opening SSH connection: ") + e.what());
        CloseConnection();
        throw EVxSSCSimpleSSHException(e.what());
    } catch (...) {
        // No prompt, or a line that may not be typed: nothing is left open.
        CloseConnection();
        throw;
    }
    // A shell whose set-up did not finish has neither the prompt nor the
    // folder every later answer relies on: it is not kept.
    if (!setUp) {
        LogDebug("The SSH shell was not set up; closing the connection.");
        CloseConnection();
    }
    return transcript;
}

// The shell's folder from the answer to "pwd": the line naming the
// machine's folder. The answer may hold other lines (a service log tee
// cannot write says so first); a shell that did not get into the folder
// must not go on, or "rm *" would clear another one.
std::string TVxSimpleSSH::MachineFolderOf(const std::vector<std::string>& answer) const
{
    const std::string folder = "/" + Trim(GetSiteID()) + "/" + Trim(GetProductID()) + "/" + Trim(GetMachineGUID());
    for (const std::string& line : answer) {
        const std::string text = Trim(line);
        if (StartsWith(text, "/") && EndsWith(text, folder))
            return text;
    }
    std::string said;
    for (const std::string& line : answer)
        said += (said.empty() ? "" : " ") + Trim(line);
    throw vxssh::ESshError("The service's shell could not change to the folder of this machine: " + said);
}

// The ids are checked to be single folder names before any connection
// (CheckArguments): quoted, none of them can reach outside the spool.
std::string TVxSimpleSSH::MachineFolderWords() const
{
    return "\"$SPOOL\"/" + ShellQuoted(Trim(GetSiteID())) + "/" + ShellQuoted(Trim(GetProductID())) + "/" +
           ShellQuoted(Trim(GetMachineGUID()));
}

bool TVxSimpleSSH::SetUpShell(bool clearFolder, double connectSeconds)
{
    LogDebug("Configuring the SSH shell.");
    Prompt.SetValue(kShellPrompt);
    // In step from here while each line's answer ends in the new prompt.
    ShellInStep = true;
    const std::string folder = MachineFolderWords();
    // Each line in turn while the one before was answered in step and
    // nothing was cancelled.
    const bool typed = SendSetUpLine(std::string("PS1=\"") + kShellPrompt + "\"") && SendSetUpLine("stty -echo") &&
                       SendSetUpLine("date", true) && SendSetUpLine(ExportLine("SITE_ID", Trim(GetSiteID()))) &&
                       SendSetUpLine(ExportLine("PRODUCT_ID", Trim(GetProductID()))) &&
                       SendSetUpLine(ExportLine("PROGRAM_VERSION", Trim(GetProgramVersion()))) &&
                       SendSetUpLine(ExportLine("MACHINE_ID", Trim(GetMachineGUID()))) &&
                       // The secret goes as one quoted word and is never logged.
                       SendSetUpLine(ExportLine("SECRET", Trim(GetSecret()))) &&
                       SendSetUpLine("mkdir --parents -- " + folder) && SendSetUpLine("cd -- " + folder) &&
                       SendSetUpLine("pwd", true);
    if (!typed)
        return false;
    RemoteDir.SetValue(MachineFolderOf(SessionLog));
    if (!SendSetUpLine("echo Connection established in " + ShortSeconds(connectSeconds) + " seconds", true))
        return false;
    SettingUpShell = false;
    SetSocketTimeout(CommandTimeout);
    if (clearFolder)
        SendSetUpLine("rm *", true);
    return ShellInStep && !Cancel.GetValue();
}

bool TVxSimpleSSH::SendSetUpLine(const std::string& line, bool logged)
{
    if (Cancel.GetValue() || !ShellInStep)
        return false;
    SendLine(CommandLine(line) + (logged ? kLogSuffix : ""));
    return true;
}

std::string TVxSimpleSSH::SendLine(const std::string& line)
{
    // Without the prompt the answer's end could not be told: the last line
    // read (the command's own echo, say) would become the prompt.
    if (!Client || Prompt.GetValue().empty())
        throw EVxSSCNoShellPromptException("Did not receive a shell prompt.");
    // Out of step until the prompt is back: a cancel or a time-out leaves
    // the rest of the answer on its way, to be read as the next one's.
    const bool inStep = ShellInStep;
    ShellInStep = false;
    Client->WriteShell(line + "\n");
    if (Cancel.GetValue())
        return {};
    ShellInStep = ReceiveUntilPrompt() && inStep;
    return SessionLogText();
}

void TVxSimpleSSH::AddOutput(std::string& partial, const std::string& text, TVxAnswerProgress& progress)
{
    partial += text;
    std::size_t end;
    while ((end = partial.find('\n')) != std::string::npos) {
        std::string line = RightTrimmed(partial.substr(0, end));
        partial.erase(0, end + 1);
        SessionLog.push_back(line);
        if (OnProgress) {
            progress.Classify(line, ProgressMax.GetValue());
            bool cancel = Cancel.GetValue();
            OnProgress(this, cancel, line, progress.position, progress.maximum);
            // Only raised: a cancel that came meanwhile from another thread
            // (the dialog's, while the handler waited for the main thread)
            // must not be written over.
            if (cancel)
                Cancel.SetValue(true);
        }
    }
}

bool TVxSimpleSSH::ReceivePending(std::string& partial, TVxAnswerProgress& progress, bool& received)
{
    const std::string prompt = Prompt.GetValue();
    bool pending = true;
    while (pending && !Cancel.GetValue()) {
        const std::string errors = Client->ReadShell(true);
        if (!errors.empty())
            SessionLog.push_back("{{{stderr: " + errors + "}}}");
        const std::string output = Client->ReadShell(false);
        if (!output.empty() || !errors.empty())
            received = true;
        AddOutput(partial, output, progress);
        pending = Client->ShellPending(0);
        if (prompt.empty()) {
            if (received && !pending)
                return true;
        } else {
            std::string last = !partial.empty() ? partial : (SessionLog.empty() ? std::string() : SessionLog.back());
            if (EndsWith(Trim(last), prompt))
                return true;
        }
    }
    return false;
}

int TVxSimpleSSH::NextWait(Clock::time_point end)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left <= 0 ? -1 : int(std::min<long long>(left, kPollSliceMs));
}

// A command's limit counts polls of a millisecond each, restarted by any
// output: here it is milliseconds without output. The set-up (from the
// login banner on) has one limit for all its lines, whatever the shell
// prints. Waits go a slice at a time in the channel's poll (a cancel is
// seen at the slice's end; a shell the server closed ends the wait with
// ESshError).
bool TVxSimpleSSH::ReceiveUntilPrompt()
{
    SessionLog.clear();
    const Clock::time_point start = Clock::now();
    TVxAnswerProgress progress;
    const bool promptKnown = !Prompt.GetValue().empty();
    const bool setUp = SettingUpShell || !promptKnown;
    const int32_t limit = setUp ? FirstPromptTimeout : CommandTimeout;
    // The end of the wait: the set-up's, or the limit since the last output.
    const auto waitEnd = [&](Clock::time_point lastOutput) {
        if (limit <= 0)
            return Clock::time_point::max();
        return setUp ? SetUpEnds : lastOutput + std::chrono::milliseconds(limit);
    };
    struct RestoreSocketTimeout {
        TVxSimpleSSH& ssh;
        int32_t ms;
        ~RestoreSocketTimeout()
        {
            if (ssh.Client)
                ssh.SetSocketTimeout(ms);
        }
    } restore {*this, SocketTimeout};
    SetSocketTimeout(limit);
    std::string partial;
    bool received = false, seen = false;
    Clock::time_point lastOutput = start, lastReport = start;
    while (!seen && !Cancel.GetValue()) {
        const Clock::time_point end = waitEnd(lastOutput);
        const int wait = end == Clock::time_point::max() ? kPollSliceMs : NextWait(end);
        if (wait < 0)
            break;
        if (Client->ShellPending(wait)) {
            seen = ReceivePending(partial, progress, received);
            lastOutput = lastReport = Clock::now();
        } else if (SecondsSince(lastReport) >= kWaitReportSeconds) {
            LogDebug("Still waiting for the shell prompt \"" + Prompt.GetValue() + "\" after " +
                     std::to_string(std::lround(SecondsSince(lastOutput))) + " seconds without output.");
            lastReport = Clock::now();
        }
    }
    if (!partial.empty())
        AddOutput(partial, "\n", progress);
    if (!promptKnown) {
        std::string text = RightTrimmed(SessionLogText());
        std::size_t cut = text.find_last_of('\n');
        Prompt.SetValue(Trim(cut == std::string::npos ? text : text.substr(cut + 1)));
    } else if (!seen) {
        SetSshError(-1);
    }
    SessionLog.push_back("Elapsed time was " + std::to_string(std::lround(SecondsSince(start))) + " seconds.");
    if (Prompt.GetValue().empty())
        throw EVxSSCNoShellPromptException("Did not receive a shell prompt.");
    return promptKnown ? seen : true;
}

void TVxSimpleSSH::SendCommand()
{
    std::lock_guard<std::mutex> channel(ChannelLock);
    DetachIdle();
    struct Reattach {
        TVxSimpleSSH* self;
        ~Reattach() { self->AttachIdle(); }
    } reattach {this};
    std::string command, remote;
    std::vector<std::string> arguments;
    {
        std::lock_guard<std::mutex> guard(SettingsLock);
        command = Command.GetValue();
        remote = RemoteFileName.GetValue();
        arguments = Arguments;
    }
    const bool clearFolder =
        !(StartsWith(command, "post_") || StartsWith(command, "echo ") || StartsWith(command, "service_"));
    // Made before any attempt: a line that may not be sent is refused, not retried.
    const std::string line = CommandLine(command, remote, arguments);
    std::string answer;
    for (int attempt = 1; attempt <= kRetryCount && !Cancel.GetValue() && answer.empty(); ++attempt) {
        LogDebug("Sending command \"" + command + "\". Attempt " + std::to_string(attempt) + ".");
        if (!ShellReady()) {
            CloseConnection();
            ConnectShell(clearFolder);
            // A cancelled connect leaves no shell to type into.
            if (Cancel.GetValue())
                break;
        }
        try {
            answer = SendLine(line);
        } catch (const std::exception& e) {
            LogError(std::string("Exception sending command: ") + e.what());
            if (SshErrorCode() == 0)
                SetSshError(-1);
            if (attempt == kRetryCount)
                throw EVxSSCSimpleSSHException(e.what());
            CloseConnection();
        }
    }
    StoreString(answer);
}

bool TVxSimpleSSH::SendIdleCommand(const std::string& command)
{
    std::unique_lock<std::mutex> channel(ChannelLock, std::try_to_lock);
    if (!channel.owns_lock() || !ShellReady() || Cancel.GetValue())
        return false;
    try {
        SendLine(CommandLine(command));
        return ShellInStep;
    } catch (const std::exception& e) {
        LogError(std::string("Exception sending command: ") + e.what());
        if (SshErrorCode() == 0)
            SetSshError(-1);
        CloseConnection();
        return false;
    }
}

bool TVxSimpleSSH::CloseConnection()
{
    ShellInStep = false;
    Prompt.SetValue("");
    RemoteDir.SetValue("");
    if (!Client)
        return true;
    SetSocketTimeout(ConnectTimeout);
    if (Client->IsConnected()) {
        LogDebug("Closing SSH connection.");
        Client->Close();
    }
    const bool closed = !Client->IsConnected();
    Client.reset();
    Connected.SetValue(false);
    return closed;
}

void TVxSimpleSSH::Disconnect()
{
    std::lock_guard<std::mutex> channel(ChannelLock);
    StoreBoolean(CloseConnection());
}
