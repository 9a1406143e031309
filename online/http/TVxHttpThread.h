// TVxHttpThread: one HTTPS GET on a thread of its own. The caller sets the
// task description, the address, where to save a whole reply (empty: the
// reply stays in memory), the version text to hand back, the option flag, a
// progress dialog and the termination handler, then resumes the thread.
// The thread shows the dialog's task "Downloading <description>..." (the
// address when there is no description), the request, the reply's length
// and the bytes received; the dialog's Cancel kills the transfer. When it
// ends the thread hides the dialog and runs the handler on the main thread;
// the caller frees the dialog.
//
// A reply is saved only when its status is 200 and its Content-Length is
// above 0 and was received whole; every reply stays in ResponseText.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TPVxStatusDialog;

// The address, a second text that stays empty, and the result code: -1
// until a file download completes, then 0.
struct TVxHttpResults {
    std::string URL;
    std::string Text;
    int Code = -1;
};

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
    // Stops the transfer at its next check (from any thread).
    void Cancel() { cancelRequested_ = true; }
    // The same through the main thread, as the dialog's Cancel does.
    void Kill();

    // ---- read in the termination handler ----
    bool Cancelled = false;
    bool Failed = false;          // the thread body raised
    int StatusCode = 0;           // HTTP status; -1 and -201 mark transport failures
    bool PeerUnverified = false;  // the server's certificate did not verify
    std::string ErrorText;
    std::string ResponseText;     // the reply's body
    std::string SavedFileName;    // set only when the whole file arrived
    std::string DownloadedVersion;  // Version, once the file is whole
    long long ContentLength = -1;   // the reply's length; -1 when it gave none
    TVxHttpResults Results;
    bool Finished() const { return finished_; }

    // ---- progress, read at any time ----
    long long Position() const;
    long long Maximum() const;

private:
    void Execute();
    void Receive(const std::string& body);
    void SaveResponse(const std::string& body);
    void ShowProgress(long long received, long long total);
    void DialogStep(const std::function<void(TPVxStatusDialog&)>& step);

    std::thread thread_;
    std::atomic<bool> cancelRequested_{false};
    std::atomic<bool> finished_{false};
    mutable std::mutex progressLock_;
    long long position_ = 0;
    long long maximum_ = 0;
};
