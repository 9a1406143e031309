// The secure channel to the maker's online service: TVxSimpleSC holds what
// the shell connection (TVxSimpleSSH) and the file transfers (TVxSimpleSFTP)
// share: the connection settings, the site's credentials, the arguments and
// results under their locks, and the choice of server address. Every
// operation is tried up to three times, reconnecting between attempts.
//
// The server is trusted only when its host key is in the known-hosts file of
// Machine.Services.SecureComm.KnownHosts; the client logs in with the key
// file of Machine.Services.SecureComm.KeyFile (owner-only) and its pass
// phrase Machine.Services.SecureComm.KeyPassphrase.
#pragma once

#include "foundation/system/VxThreadUtil.h"

#include "platform/ssh/SshSession.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

class TvxLogger;

class EVxSimpleSCException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EVxSSCMissingArgumentException : public EVxSimpleSCException {
public:
    using EVxSimpleSCException::EVxSimpleSCException;
};
class EVxSSCNoShellPromptException : public EVxSimpleSCException {
public:
    using EVxSimpleSCException::EVxSimpleSCException;
};
class EVxSSCSimpleSSHException : public EVxSimpleSCException {
public:
    using EVxSimpleSCException::EVxSimpleSCException;
};
class EVxSSCSimpleSFTPException : public EVxSimpleSCException {
public:
    using EVxSimpleSCException::EVxSimpleSCException;
};
// A name or value holds a control character: it is never typed into the
// service's shell, whose line editor would act on it.
class EVxSSCControlCharacterException : public EVxSimpleSCException {
public:
    using EVxSimpleSCException::EVxSimpleSCException;
};
// A site, product or machine id that is not one folder name (a slash, "."
// or ".."): the machine's folder would lie outside the service's spool.
class EVxSSCFolderNameException : public EVxSimpleSCException {
public:
    using EVxSimpleSCException::EVxSimpleSCException;
};

class TVxSimpleSC;
// (sender, in-out cancel flag, text line, position, maximum)
using TVxSCProgressEvent =
    std::function<void(TVxSimpleSC* sender, bool& cancel, const std::string& line, int64_t position, int64_t maximum)>;

// The base name of a file: after the last "\" and the last "/".
std::string RemoteBaseName(const std::string& fileName);
// A control character of the shell's line editor: below 0x20 or 0x7F.
bool IsShellControlCharacter(char ch);
// The position of the first control character, or npos.
std::size_t FirstShellControlCharacter(const std::string& text);
// The key that types a control character: "Ctrl-U", "Delete".
std::string ControlCharacterName(char ch);
// A name as one single-quoted word of the service's shell; a name holding a
// control character raises EVxSSCControlCharacterException. Every value on
// a line typed into the service's shell is quoted here.
std::string ShellQuoted(const std::string& text);
// The line that gives a variable of the service's shell a value: "export
// NAME='value'".
std::string ExportLine(const std::string& variable, const std::string& value);
// The configured endpoints (Machine.Services.SecureComm.Endpoints).
std::vector<std::string> SecureCommEndpoints();

class TVxSimpleSC {
public:
    static constexpr int kRetryCount = 3;

    TVxSimpleSC();
    virtual ~TVxSimpleSC();
    TVxSimpleSC(const TVxSimpleSC&) = delete;
    TVxSimpleSC& operator=(const TVxSimpleSC&) = delete;

    void SetCommand(const std::string& value);
    std::string GetCommand() const;
    void SetRemoteFileName(const std::string& value);  // also clears LocalFileName
    std::string GetRemoteFileName() const;
    void SetLocalFileName(const std::string& value);
    std::string GetLocalFileName() const;
    // The values sent after the next command, each as one quoted word.
    void SetArguments(const std::vector<std::string>& values);
    void SetProgressMax(int32_t value);
    void SetSiteID(const std::string& value);
    std::string GetSiteID() const;
    void SetProductID(const std::string& value);
    std::string GetProductID() const;
    void SetProgramVersion(const std::string& value);
    std::string GetProgramVersion() const;
    void SetMachineGUID(const std::string& value);
    std::string GetMachineGUID() const;
    void SetSecret(const std::string& value);
    std::string GetSecret() const;
    void SetKeepConnected(bool value) { KeepConnected.SetValue(value); }
    std::string GetHost() const { return Host.GetValue(); }
    int32_t GetPort() const { return Port.GetValue(); }
    std::string GetUser() const { return User.GetValue(); }
    int32_t GetHostIndex() const { return HostIndex; }

    bool GetBooleanResult() const;
    std::string GetStringResult() const;
    int32_t GetErrorCode() const;
    void StoreErrorCodeResult();

    // The lines of the current answer, joined by carriage return and line feed.
    std::string SessionLogText() const;

    TVxThreadBoolean Cancel;
    TvxLogger* Logger = nullptr;
    TVxSCProgressEvent OnProgress;
    int32_t ConnectTimeout = 180000;
    int32_t CommandTimeout = 0;
    int32_t FirstPromptTimeout = 30000;

protected:
    // The settings of a new client; raises "Invalid User.SecureComm.Key value.".
    vxssh::TSshSettings ClientSettings() const;
    // Each of the five identity values must be non-blank and free of control
    // characters, and the site, product and machine ids must each name one
    // folder; checked before any connection.
    void CheckArguments() const;
    bool ArgumentsPresent() const;
    void NextHost();
    void LogDebug(const std::string& text) const;
    void LogError(const std::string& text) const;
    void SetSshError(int32_t code);
    void SetSftpError(int32_t code);
    int32_t SshErrorCode() const;
    int32_t SftpErrorCode() const;
    void StoreBoolean(bool value);
    void StoreString(const std::string& value);
    // Reports a transfer's progress; false when cancelled.
    bool TransferProgress(int64_t done, int64_t total);

    int32_t HostIndex = -1;
    mutable std::mutex SettingsLock;
    std::vector<std::string> Arguments;  // under SettingsLock
    TVxThreadInteger ProgressMax;
    TVxThreadString Command;
    TVxThreadString RemoteFileName;
    mutable std::mutex ErrorLock;
    int32_t SftpError = 0;
    int32_t SshError = 0;
    TVxThreadString Prompt;
    TVxThreadString User;
    TVxThreadString Host;
    TVxThreadInteger Port;
    TVxThreadString LocalFileName;
    TVxThreadString MachineGUID;
    TVxThreadBoolean KeepConnected;
    TVxThreadString ProgramVersion;
    TVxThreadString ProductID;
    mutable std::mutex ResultLock;
    int32_t ConnectAttempt = 0;
    TVxThreadString Secret;
    TVxThreadString SiteID;
    TVxThreadString RemoteDir;
    std::vector<std::string> SessionLog;
    bool BooleanResult = false;
    int32_t IntegerResult = 0;
    uint8_t ResultKind = 0;
    TVxThreadString StringResult;
};
