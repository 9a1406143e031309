// TVxHttpThread: one HTTPS GET on a thread of its own. The caller sets the
// task description, the address, where to save a whole reply (empty: the
// reply stays in memory), the version text to hand back, the option flag, a
// progress dialog and the termination handler, then resumes the thread.
// The thread shows the dialog's task "Downloading <description>...", stops
// the transfer when the dialog's Cancel is pressed, and runs the handler on
// the main thread when it ends; the caller hides and frees the dialog.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class TPVxStatusDialog;

class TVxHttpThread {
public:
    using TTerminate = std::function<void(TVxHttpThread& sender)>;

    // Created suspended.
    TVxHttpThread();
    // Waits for a running transfer (cancelled first).
    ~TVxHttpThread();
    TVxHttpThread(const TVxHttpThread&) = delete;
    TVxHttpThread& operator=(const TVxHttpThread&) = delete;

    // ---- set before Resume ----
    std::string TaskDescription;
    std::string URL;
    std::string OutputFile;
    std::string Version;
    bool Option = false;
    // PEM file of the trusted certificate authorities (empty: the system's).
    std::string CAFile;
    TPVxStatusDialog* Dialog = nullptr;
    TTerminate OnTerminate;

    void Resume();
    // Stops the transfer as the dialog's Cancel does.
    void Cancel() { cancelRequested_ = true; }

    // ---- read in the termination handler ----
    bool Cancelled = false;
    bool Failed = false;
    int StatusCode = 0;           // HTTP status; -1 and -201 mark transport failures
    bool PeerUnverified = false;  // the server's certificate did not verify
    std::string ErrorText;
    std::string ResponseText;
    std::string SavedFileName;    // set only when the whole file arrived
    bool Finished() const { return finished_; }

private:
    void Execute();
    void SaveResponse();

    std::thread thread_;
    std::atomic<bool> cancelRequested_{false};
    std::atomic<bool> finished_{false};
};
