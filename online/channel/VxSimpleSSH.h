// The shell connection to the service: logs in, sets the shell up (a fixed
// prompt, no echo, the site's identity exported, the machine's folder under
// $SPOOL as working folder) and sends one command line at a time, reading
// the answer up to the prompt. Its own idle worker raises the idle handler
// on the main thread between commands (the runner's keep-alive).
//
// An answer is told from the next one only by the prompt that ends it, so a
// line is typed only into a shell that is "in step": set up, and every line
// typed before answered up to its prompt. The prompt is learned once, from
// the login banner, before anything is typed. A shell out of step (a cancel
// or a time-out left an answer on its way, the set-up did not finish) is
// closed and opened again by the next command. One thread drives the
// connection at a time (ChannelLock); the keep-alive of another thread
// never waits for it.
#pragma once

#include "online/channel/VxSimpleSC.h"

#include <chrono>
#include <memory>
#include <mutex>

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
    // A command of another thread between the runner's commands (the
    // keep-alive): sent only while the channel is free and its shell in
    // step, without waiting for the channel (its holder may be waiting for
    // the caller's thread), and without touching the command settings or the
    // results. True when it was answered up to the prompt.
    bool SendIdleCommand(const std::string& command);
    void Disconnect();
    bool IsConnected() const;
    std::string GetHostAddress() const;
    std::string GetRemoteDir() const { return RemoteDir.GetValue(); }
    void SetIdleHandler(TVxMethod handler);
    TVxMethod GetIdleHandler() const;
    // The one line a command becomes (without its line feed); every line
    // typed into the shell is made here: the program's own command text,
    // each value as one quoted word, then the remote file as the quoted
    // "./<base name>". A control character anywhere raises
    // EVxSSCControlCharacterException: nothing is sent.
    static std::string CommandLine(const std::string& command, const std::string& remoteFileName = "",
                                   const std::vector<std::string>& values = {});

private:
    // The longest single wait for shell output: how soon a cancel is seen.
    static constexpr int kPollSliceMs = 100;
    // A wait without limit says in the log that it still waits this often.
    static constexpr int kWaitReportSeconds = 60;

    void CreateClient();
    // Connect, SendCommand, SendIdleCommand, Disconnect: the same with
    // ChannelLock held.
    std::string ConnectShell(bool clearFolder);
    bool CloseConnection();
    // The shell takes a line: connected, set up, every line answered.
    bool ShellReady() const;
    void SetSocketTimeout(int32_t ms);
    // Types one line of the set-up, its answer logged by the service when
    // `logged`; false, nothing typed, once a cancel came or the shell fell
    // out of step.
    bool SendSetUpLine(const std::string& line, bool logged = false);
    // Types one line into a shell whose prompt is known and reads its answer.
    std::string SendLine(const std::string& line);
    // Reads up to the prompt, or learns it when unknown; true when the
    // prompt ended the answer (false: cancelled or timed out).
    bool ReceiveUntilPrompt();
    // How long the next wait for output may take: a slice, cut to what is
    // left until `end`; -1 once it has passed.
    static int NextWait(std::chrono::steady_clock::time_point end);
    // Receives what is pending; true once the prompt was seen (or, while
    // the prompt is unknown, once output stopped).
    bool ReceivePending(std::string& partial, TVxAnswerProgress& progress, bool& received);
    void AddOutput(std::string& partial, const std::string& text, TVxAnswerProgress& progress);
    // Types the set-up lines; true when every one was answered.
    bool SetUpShell(bool clearFolder, double connectSeconds);
    // The machine's folder under the spool as the shell reads it, each id
    // one quoted word.
    std::string MachineFolderWords() const;
    // The machine's folder named in the answer to "pwd"; raises when none is.
    std::string MachineFolderOf(const std::vector<std::string>& answer) const;
    void DetachIdle();
    void AttachIdle();

    std::unique_ptr<TVxThreadRunner> IdleRunner;
    mutable std::mutex IdleLock;
    TVxMethod IdleHandler;
    bool IdleAttached = true;
    std::mutex ChannelLock;  // held while a thread drives Client
    std::unique_ptr<vxssh::TSshSession> Client;
    vxssh::TSshSettings Settings;
    TVxThreadBoolean Connected;  // read by other threads instead of Client
    bool ShellInStep = false;    // under ChannelLock
    // From the login to the end of the set-up one limit holds, the first
    // prompt's, however much the shell prints meanwhile: a shell that never
    // comes to its prompt is given up, not waited for.
    bool SettingUpShell = false; // under ChannelLock
    std::chrono::steady_clock::time_point SetUpEnds;
    int32_t SocketTimeout = 0;   // the client's socket time-out now
};
