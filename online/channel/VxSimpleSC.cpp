/*
 * Keeps the settings, results and error codes of a secure shell client, and prepares the values
 * that are typed into the remote shell. The constructor takes host, port and user from the
 * configuration, and ClientSettings hands them on together with the key file settings.
 * CheckArguments tests the identifying values before they are sent. Three separate locks guard the
 * command settings, the stored result and the error codes, so that threads can exchange them. A
 * result is read by the getter that matches the kind stored last.
 */
#include "online/channel/VxSimpleSC.h"

#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxStrUtil.h"
#include "session/list/VxMainConfig.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace {

// The endpoints when none are configured: the service's host name and its
// numeric address.
constexpr const char* kDefaultEndpoints = "securecomm.vextorial.example,192.0.2.10";

// The first IPv4 address of a host in dotted form, or the name unchanged.
std::string ResolveHost(const std::string& host)
{
    addrinfo hints {};
    // Only IPv4 is asked for, which is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return host;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The text is copied into a string before freeaddrinfo, as the address lies inside the list
    // being freed. If the conversion fails, the name is used.
    std::string result = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) ? text : host;
    freeaddrinfo(found);
    return result;
}

// The value is copied out while the lock is still held, so the caller's string does not depend on
// later changes to the box.
std::string Locked(std::mutex& lock, const TVxThreadString& box)
{
    std::lock_guard<std::mutex> guard(lock);
    return box.GetValue();
}

void SetLocked(std::mutex& lock, TVxThreadString& box, const std::string& value)
{
    std::lock_guard<std::mutex> guard(lock);
    box.SetValue(value);
}

}  // namespace

// Cuts at the last separator of either kind, so Windows and Unix paths both work:
// "C:\out/list.txt" gives "list.txt". A name that ends in a separator gives an empty string.
std::string RemoteBaseName(const std::string& fileName)
{
    std::size_t cut = fileName.find_last_of("\\/");
    return cut == std::string::npos ? fileName : fileName.substr(cut + 1);
}

bool IsShellControlCharacter(char ch)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass as below 0x20. The cast
    // keeps UTF-8 letters from being taken for control characters.
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
}

std::size_t FirstShellControlCharacter(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsShellControlCharacter(text[i]))
            return i;
    return std::string::npos;
}

// Expects a control character. Adding 0x40 gives the key pressed with Ctrl: 0x03 becomes "Ctrl-C"
// and 0x1B "Ctrl-[". 0x7F does not fit this scheme and is named apart.
std::string ControlCharacterName(char ch)
{
    if (ch == '\x7F')
        return "Delete";
    return std::string("Ctrl-") + char(static_cast<unsigned char>(ch) + 0x40);
}

// Wraps the text in single quotes, within which the shell expands nothing. A single quote cannot
// be escaped there, so the quoting is closed, an escaped quote added and the quoting reopened:
// it's becomes 'it'\''s'. Empty text becomes '', which still counts as an argument. Control
// characters are refused first, since quoting does not stop a terminal from acting on them.
std::string ShellQuoted(const std::string& text)
{
    if (const std::size_t at = FirstShellControlCharacter(text); at != std::string::npos)
        throw EVxSSCControlCharacterException("The name \"" + VisibleControlCharacters(text) +
                                              "\" holds a control character (" + ControlCharacterName(text[at]) +
                                              ") and cannot be sent to Vextorial.");
    std::string quoted = "'";
    for (char ch : text) {
        if (ch == '\'')
            quoted += "'\\''";
        else
            quoted += ch;
    }
    return quoted + "'";
}

// Only the value is quoted; the variable name goes in as it is and must already be a valid shell
// name.
std::string ExportLine(const std::string& variable, const std::string& value)
{
    return "export " + variable + "=" + ShellQuoted(value);
}

// A blank setting falls back to the built-in pair. Entries are trimmed and blank ones dropped, so
// "a, ,b" gives a and b. The order matters: the constructor takes the first entry and NextHost
// switches between the first two.
std::vector<std::string> SecureCommEndpoints()
{
    std::string setting = GetConfigString("Machine.Services.SecureComm.Endpoints");
    if (Trim(setting).empty())
        setting = kDefaultEndpoints;
    std::vector<std::string> endpoints;
    for (const std::string& part : SplitString(setting, false, ","))
        if (!Trim(part).empty())
            endpoints.push_back(Trim(part));
    return endpoints;
}

TVxSimpleSC::TVxSimpleSC()
{
    std::string host = Trim(GetConfigString("User.SecureComm.Host"));
    if (host.empty()) {
        host = SecureCommEndpoints().front();
        // Set only when the host came from the endpoint list. NextHost does nothing while the
        // index is -1, so it needs this to switch.
        HostIndex = 0;
    }
    Host.SetValue(ResolveHost(host));
    int port = GetConfigInt("User.SecureComm.Port");
    Port.SetValue(port == 0 ? 22 : port);
    std::string user = GetConfigString("User.SecureComm.User");
    User.SetValue(user.empty() ? "securecomm" : user);
}

TVxSimpleSC::~TVxSimpleSC() = default;

void TVxSimpleSC::SetCommand(const std::string& value) { SetLocked(SettingsLock, Command, value); }
std::string TVxSimpleSC::GetCommand() const { return Locked(SettingsLock, Command); }
// A new remote name also clears the local name under the same lock, so no reader meets the new
// remote name with the old local one. A local name must therefore be set after the remote name.
void TVxSimpleSC::SetRemoteFileName(const std::string& value)
{
    std::lock_guard<std::mutex> guard(SettingsLock);
    RemoteFileName.SetValue(value);
    LocalFileName.SetValue("");
}
std::string TVxSimpleSC::GetRemoteFileName() const { return Locked(SettingsLock, RemoteFileName); }
void TVxSimpleSC::SetLocalFileName(const std::string& value) { SetLocked(SettingsLock, LocalFileName, value); }
std::string TVxSimpleSC::GetLocalFileName() const { return Locked(SettingsLock, LocalFileName); }
void TVxSimpleSC::SetArguments(const std::vector<std::string>& values)
{
    std::lock_guard<std::mutex> guard(SettingsLock);
    Arguments = values;
}
void TVxSimpleSC::SetProgressMax(int32_t value)
{
    std::lock_guard<std::mutex> guard(SettingsLock);
    ProgressMax.SetValue(value);
}
void TVxSimpleSC::SetSiteID(const std::string& value) { SetLocked(SettingsLock, SiteID, value); }
std::string TVxSimpleSC::GetSiteID() const { return Locked(SettingsLock, SiteID); }
void TVxSimpleSC::SetProductID(const std::string& value) { SetLocked(SettingsLock, ProductID, value); }
std::string TVxSimpleSC::GetProductID() const { return Locked(SettingsLock, ProductID); }
void TVxSimpleSC::SetProgramVersion(const std::string& value) { SetLocked(SettingsLock, ProgramVersion, value); }
std::string TVxSimpleSC::GetProgramVersion() const { return Locked(SettingsLock, ProgramVersion); }
void TVxSimpleSC::SetMachineGUID(const std::string& value) { SetLocked(SettingsLock, MachineGUID, value); }
std::string TVxSimpleSC::GetMachineGUID() const { return Locked(SettingsLock, MachineGUID); }
void TVxSimpleSC::SetSecret(const std::string& value) { SetLocked(SettingsLock, Secret, value); }
std::string TVxSimpleSC::GetSecret() const { return Locked(SettingsLock, Secret); }

bool TVxSimpleSC::GetBooleanResult() const
{
    std::lock_guard<std::mutex> guard(ResultLock);
    // ResultKind tells which result is valid: 1 boolean, 2 integer, 3 string. Asking for another
    // kind throws, so that a stale value is not returned.
    if (ResultKind != 1)
        throw EVxThreadException("Method does not return a boolean.");
    return BooleanResult;
}

std::string TVxSimpleSC::GetStringResult() const
{
    std::lock_guard<std::mutex> guard(ResultLock);
    if (ResultKind != 3)
        throw EVxThreadException("Method does not return a string.");
    return StringResult.GetValue();
}

int32_t TVxSimpleSC::GetErrorCode() const
{
    std::lock_guard<std::mutex> guard(ErrorLock);
    // An SSH error goes before an SFTP error; 0 means that neither is set.
    return SshError != 0 ? SshError : SftpError;
}

// Moves the pending error code into the integer result and clears both codes. With SSH 0 and SFTP
// 4 it stores 4, and a second call with no new error stores 0.
void TVxSimpleSC::StoreErrorCodeResult()
{
    int32_t code;
    {
        std::lock_guard<std::mutex> guard(ErrorLock);
        code = SshError != 0 ? SshError : SftpError;
        SshError = 0;
        SftpError = 0;
    }
    std::lock_guard<std::mutex> guard(ResultLock);
    IntegerResult = code;
    ResultKind = 2;
}

// Joins the lines with CR LF between them and none after the last; an empty log gives an empty
// string.
std::string TVxSimpleSC::SessionLogText() const
{
    std::string text;
    for (std::size_t i = 0; i < SessionLog.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += SessionLog[i];
    }
    return text;
}

vxssh::TSshSettings TVxSimpleSC::ClientSettings() const
{
    // A value outside 1 to 3 throws before any settings are filled in.
    int key = GetConfigInt("User.SecureComm.Key");
    if (key < 1 || key > 3)
        throw std::runtime_error("Invalid User.SecureComm.Key value.");
    vxssh::TSshSettings settings;
    settings.host = Host.GetValue();
    settings.port = Port.GetValue();
    settings.user = User.GetValue();
    settings.keyFile = GetConfigString("Machine.Services.SecureComm.KeyFile");
    settings.keyPassphrase = GetConfigString("Machine.Services.SecureComm.KeyPassphrase");
    settings.knownHostsFile = GetConfigString("Machine.Services.SecureComm.KnownHosts");
    settings.timeoutMs = ConnectTimeout;
    return settings;
}

// Checks the values in table order and throws at the first problem, so one call reports one fault.
// The tests work on trimmed copies; a value of blanks only counts as missing.
void TVxSimpleSC::CheckArguments() const
{
    const struct {
        const char* name;
        std::string value;
        bool namesFolder;  // a folder of the machine's path under the spool
    } values[] = {
        {"SiteID", Trim(GetSiteID()), true},
        {"ProductID", Trim(GetProductID()), true},
        {"ProgramVersion", Trim(GetProgramVersion()), false},
        {"MachineGUID", Trim(GetMachineGUID()), true},
        {"Secret", Trim(GetSecret()), false},
    };
    for (const auto& [name, value, namesFolder] : values) {
        if (value.empty())
            throw EVxSSCMissingArgumentException(name);
        // The values are typed into the shell; the secret is never shown.
        if (const std::size_t at = FirstShellControlCharacter(value); at != std::string::npos)
            throw EVxSSCControlCharacterException(std::string("The ") + name + " holds a control character (" +
                                                  ControlCharacterName(value[at]) +
                                                  ") and cannot be sent to Vextorial.");
        // ProgramVersion and Secret may hold a slash. The other three become folder names, where a
        // slash would add a path level.
        if (!namesFolder)
            continue;
        if (value.find('/') != std::string::npos)
            throw EVxSSCFolderNameException(std::string("The ") + name + " \"" + value +
                                            "\" holds a slash (/) and cannot name a folder at Vextorial.");
        // These two names stand for the folder itself and its parent, so they would not give the
        // machine a folder of its own.
        if (value == "." || value == "..")
            throw EVxSSCFolderNameException(std::string("The ") + name + " \"" + value +
                                            "\" cannot name a folder at Vextorial.");
    }
}

// Turns the exceptions of CheckArguments into a yes or no for callers that need no reason.
// Exceptions outside EVxSimpleSCException pass through.
bool TVxSimpleSC::ArgumentsPresent() const
{
    try {
        CheckArguments();
        return true;
    } catch (const EVxSimpleSCException&) {
        return false;
    }
}

void TVxSimpleSC::NextHost()
{
    if (HostIndex == -1)
        return;
    // The list is read again on each call, so a changed setting takes effect at the next switch.
    std::vector<std::string> endpoints = SecureCommEndpoints();
    // Alternates between 0 and 1, so a third endpoint is not used. With a single endpoint, index 1
    // has no entry and Host stays as it is; the call after that returns to index 0 and resolves
    // the name again.
    HostIndex = (HostIndex + 1) % 2;
    if (std::size_t(HostIndex) < endpoints.size())
        Host.SetValue(ResolveHost(endpoints[std::size_t(HostIndex)]));
}

void TVxSimpleSC::LogDebug(const std::string& text) const
{
    if (Logger)
        Logger->Debug("VxSimpleSC: " + text);
}

void TVxSimpleSC::LogError(const std::string& text) const
{
    if (Logger)
        Logger->Error("VxSimpleSC: " + text);
}

void TVxSimpleSC::SetSshError(int32_t code)
{
    std::lock_guard<std::mutex> guard(ErrorLock);
    SshError = code;
}

void TVxSimpleSC::SetSftpError(int32_t code)
{
    std::lock_guard<std::mutex> guard(ErrorLock);
    SftpError = code;
}

int32_t TVxSimpleSC::SshErrorCode() const
{
    std::lock_guard<std::mutex> guard(ErrorLock);
    return SshError;
}

int32_t TVxSimpleSC::SftpErrorCode() const
{
    std::lock_guard<std::mutex> guard(ErrorLock);
    return SftpError;
}

// Value and kind change under one lock, so a getter cannot find the new kind with the old value.
void TVxSimpleSC::StoreBoolean(bool value)
{
    std::lock_guard<std::mutex> guard(ResultLock);
    BooleanResult = value;
    ResultKind = 1;
}

void TVxSimpleSC::StoreString(const std::string& value)
{
    std::lock_guard<std::mutex> guard(ResultLock);
    StringResult.SetValue(value);
    ResultKind = 3;
}

// Reports the progress to the handler, if there is one, and returns false once Cancel is set.
bool TVxSimpleSC::TransferProgress(int64_t done, int64_t total)
{
    // A local copy goes to the handler, not the shared flag. The flag is read again for the return
    // value, so a cancel from another thread during the handler call counts at once.
    bool cancel = Cancel.GetValue();
    if (OnProgress)
        OnProgress(this, cancel, "*", done, total);
    // Only raised: another thread's cancel that came meanwhile stays.
    if (cancel)
        Cancel.SetValue(true);
    return !Cancel.GetValue();
}
