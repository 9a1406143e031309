// The shell connection to the service: logs in, sets the shell up (a fixed
// prompt, no echo, the site's identity exported, the machine's folder under
// $SPOOL as working folder) and sends one command line at a time, reading
// the answer up to the prompt. Its own idle worker raises the idle handler
// on the main thread between commands (the runner's keep-alive).
#pragma once

#include "online/channel/VxSimpleSC.h"

#include <memory>

// What the answer reader makes of the server's progress lines.
struct TVxAnswerProgress {
    int64_t position = -1;
    int64_t maximum = -1;
    bool copySeen = false;
    bool inBlocks = false;
    // Classifies one right-trimmed line; `progressMax` is the maximum of a
    // server-side copy phase.
    void Classify(const std::string& line, int32_t progressMax);
};

class TVxSimpleSSH : public TVxSimpleSC {
public:
    static constexpr const char* kShellPrompt = "SECURECOMM SHELL PROMPT:";
    static constexpr const char* kLogSuffix = "| tee -a /var/log/vextorial/securecomm-vextorial.simple";

    TVxSimpleSSH();
    ~TVxSimpleSSH() override;

    // Opens the connection and sets up the shell; gives the login banner.
    std::string Connect(bool clearFolder);
    void SendCommand();
    void Disconnect();
    bool IsConnected() const;
    std::string GetHostAddress() const;
    std::string GetRemoteDir() const { return RemoteDir.GetValue(); }
    void SetIdleHandler(TVxMethod handler);
    TVxMethod GetIdleHandler() const;
    // The one line a command becomes (without its line feed); every line
    // typed into the shell is made here. A remote file name holding a control
    // character, or any other control character left in the line, raises
    // EVxSSCControlCharacterException: nothing is sent.
    static std::string CommandLine(const std::string& command, const std::string& remoteFileName,
                                   const std::string& arguments);

private:
    void CreateClient();
    bool CloseConnection();
    std::string SendCommandLine(const std::string& command, const std::string& remoteFileName,
                                const std::string& arguments);
    std::string SendLine(const std::string& line);
    void ReceiveUntilPrompt();
    // Receives what is pending; true once the prompt was seen (or, while
    // the prompt is unknown, once output stopped).
    bool ReceivePending(std::string& partial, TVxAnswerProgress& progress, bool& received);
    void AddOutput(std::string& partial, const std::string& text, TVxAnswerProgress& progress);
    void SetUpShell(bool clearFolder, double connectSeconds);
    // The machine's folder named in the answer to "pwd"; raises when none is.
    std::string MachineFolderOf(const std::vector<std::string>& answer) const;
    void DetachIdle();
    void AttachIdle();

    std::unique_ptr<TVxThreadRunner> IdleRunner;
    mutable std::mutex IdleLock;
    TVxMethod IdleHandler;
    bool IdleAttached = true;
    std::unique_ptr<vxssh::TSshSession> Client;
    vxssh::TSshSettings Settings;
    TVxThreadBoolean Connected;  // read by other threads instead of Client
};
