// TPutMessages: the message lines the service answers to "get_messages" and
// "check_web_updates", queued by the secure-communication runner and worked
// off one at a time on the main window's heartbeat. A line announces a
// program update (downloaded in the background over HTTPS and kept only when
// its detached signature checks out), the web sub-lists this site may
// update, remote list commands, or the counts of new web subscribers and
// payments.
//
//   messages.AddLines(answer);                 // the runner's thread
//   while (messages.ProcessNextMessage(panel)) {}   // the main thread
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TVxHttpThread;

enum TDownloadStatus { NoDownload, DownloadStarted, DownloadFailed, DownloadKilled, DownloadCompleted };

// Whether `offered` is newer than `installed`: dotted versions compared part
// by part in the order first, second, fourth, third.
bool IsNewerVersion(const std::string& offered, const std::string& installed);

class TPutMessages {
public:
    // Shows a text in the main window's status-bar panel.
    using TStatusPanel = std::function<void(const std::string& text)>;

    TPutMessages();
    ~TPutMessages();
    TPutMessages(const TPutMessages&) = delete;
    TPutMessages& operator=(const TPutMessages&) = delete;

    // Any thread: every line of the answer is queued.
    void AddLines(const std::string& text);
    // Main thread: works off one line; true when a line was taken.
    bool ProcessNextMessage(const TStatusPanel& panel);
    // 0: none; -1: every entry; else the commands for that list number.
    std::vector<std::string> GetCommandLines(int number) const;
    void KillDownload();

    bool areWebCountsGood = false;
    bool TestMode = false;
    const std::vector<std::string>& AuthWebSubLists() const { return authWebSubLists_; }
    const std::vector<std::string>& CdsLines() const { return cdsLines_; }
    int Count() const;
    TDownloadStatus DownloadStatus() const { return downloadStatus_; }
    bool Downloading() const { return downloadThread_ != nullptr; }
    int NewPayCount() const { return newPayCount_; }
    int NewSubCount() const { return newSubCount_; }
    bool TestPassed() const { return testPassed_; }
    // Where the update files are kept (the program's temporary folder).
    std::string DownloadFolder;

private:
    void ApplyLine(const std::string& line, const TStatusPanel& panel);
    void ProgramUpdate(const std::string& version, const std::string& location, const TStatusPanel& panel);
    void StartDownload(const std::string& url, const std::string& target);
    void DownloadFinished(const TStatusPanel& panel);
    void EndDownload(TDownloadStatus status, const std::string& text, const TStatusPanel& panel);

    mutable std::mutex queueLock_;
    std::vector<std::string> queue_;
    std::vector<std::string> authWebSubLists_;
    std::vector<std::string> cdsLines_;
    TDownloadStatus downloadStatus_ = NoDownload;
    std::unique_ptr<TVxHttpThread> downloadThread_;
    int newPayCount_ = 0;
    int newSubCount_ = 0;
    bool busy_ = false;
    bool testPassed_ = false;
    // The update being fetched: its file, then its signature beside it.
    std::string updateFile_;
    std::string updateVersion_;
    std::string updateUrl_;
    bool fetchingSignature_ = false;
};
