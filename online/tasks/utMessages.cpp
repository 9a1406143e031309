#include "online/tasks/utMessages.h"

#include "online/http/TVxHttpThread.h"

#include "foundation/system/VxFileUtil.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/crypto/SignatureCheck.h"
#include "session/list/VxMainConfig.h"
#include "platform/ui/EventWait.h"

#include <QCoreApplication>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Words(const std::string& line)
{
    return SplitString(line, false, " ");
}

int IntegerOrZero(const std::string& text)
{
    try {
        std::size_t used = 0;
        int value = std::stoi(text, &used);
        return used == text.size() ? value : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

std::vector<int> VersionParts(const std::string& version)
{
    std::vector<int> parts;
    for (const std::string& part : SplitString(version, false, "."))
        parts.push_back(IntegerOrZero(Trim(part)));
    parts.resize(4, 0);
    return parts;
}

void RemoveQuietly(const std::string& file)
{
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

bool IsNewerVersion(const std::string& offered, const std::string& installed)
{
    const std::vector<int> a = VersionParts(offered), b = VersionParts(installed);
    for (int index : {0, 1, 3, 2})
        if (a[std::size_t(index)] != b[std::size_t(index)])
            return a[std::size_t(index)] > b[std::size_t(index)];
    return false;
}

TPutMessages::TPutMessages() = default;

TPutMessages::~TPutMessages()
{
    if (downloadThread_)
        downloadThread_->Cancel();
}

void TPutMessages::AddLines(const std::string& text)
{
    std::lock_guard<std::mutex> guard(queueLock_);
    for (std::string line : SplitString(text, false, "\n")) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        queue_.push_back(line);
    }
}

int TPutMessages::Count() const
{
    std::lock_guard<std::mutex> guard(queueLock_);
    return int(queue_.size());
}

bool TPutMessages::ProcessNextMessage(const TStatusPanel& panel)
{
    if (busy_)
        return false;
    std::string line;
    bool taken = false;
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        if (!queue_.empty()) {
            line = queue_.front();
            queue_.erase(queue_.begin());
            taken = true;
        }
    }
    if (!taken) {
        if (downloadThread_ && downloadThread_->Finished())
            DownloadFinished(panel);
        return false;
    }
    busy_ = true;
    try {
        ApplyLine(line, panel);
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    return true;
}

void TPutMessages::ApplyLine(const std::string& line, const TStatusPanel& panel)
{
    const std::vector<std::string> w = Words(line);
    if (w.size() > 3 && w[0] == "Program" && w[1] == "Version") {
        ProgramUpdate(w[2], w[3], panel);
    } else if (w.size() > 6 && w[0] == "Authorized" && w[1] == "for" && w[2] == "Web" && w[3] == "Site" &&
               w[4] == "Updates" && w[5] == "for:") {
        authWebSubLists_.clear();
        for (std::size_t i = 6; i < w.size(); ++i)
            for (const std::string& entry : SplitString(w[i], false, ","))
                authWebSubLists_.push_back(entry);
    } else if (w.size() > 2 && w[0] == "CDS" && w[1] == "LIST") {
        cdsLines_.clear();
    } else if (w.size() > 2 && w[0] == "CDS") {
        cdsLines_.push_back(w[1] + " " + w[2]);
    } else if (w.size() > 2 && w[0] == "NEW" && w[1] == "SUBSCRIBERS:") {
        newSubCount_ = IntegerOrZero(w[2]);
        areWebCountsGood = false;
    } else if (w.size() > 2 && w[0] == "NEW" && w[1] == "PAYMENTS:") {
        newPayCount_ = IntegerOrZero(w[2]);
        areWebCountsGood = true;
    }
}

std::vector<std::string> TPutMessages::GetCommandLines(int number) const
{
    std::vector<std::string> lines;
    if (number == 0)
        return lines;
    if (number == -1)
        return cdsLines_;
    const std::string prefix = std::to_string(number) + " ";
    for (const std::string& entry : cdsLines_)
        if (entry.rfind(prefix, 0) == 0)
            lines.push_back(Trim(entry.substr(prefix.size())));
    return lines;
}

void TPutMessages::ProgramUpdate(const std::string& version, const std::string& location, const TStatusPanel& panel)
{
    // Updates come only over verified HTTPS.
    if (location.rfind("https://", 0) != 0)
        return;
    const std::string folder = DownloadFolder.empty() ? GetProgramTempDir() : DownloadFolder;
    const std::string name = location.substr(location.find_last_of("/") + 1);
    if (name.empty() || name == "." || name == ".." || downloadThread_)
        return;
    const std::string localCopy = folder + "/" + name;
    if (!TestMode) {
        if (!IsNewerVersion(version, GetConfigString("Machine.InstalledVersion")))
            return;
        if (fs::exists(localCopy) && !IsNewerVersion(version, GetConfigString("User.Update.Update Version")))
            return;
    }
    if (panel)
        panel("Downloading program update...");
    updateFile_ = localCopy;
    updateVersion_ = version;
    updateUrl_ = location;
    fetchingSignature_ = false;
    StartDownload(location, localCopy);
    downloadStatus_ = DownloadStarted;
}

void TPutMessages::StartDownload(const std::string& url, const std::string& target)
{
    downloadThread_ = std::make_unique<TVxHttpThread>();
    downloadThread_->URL = url;
    downloadThread_->Version = updateVersion_;
    downloadThread_->OutputFile = target;
    downloadThread_->CAFile = GetConfigString("Machine.Services.TrustedCAFile");
    downloadThread_->Resume();
}

void TPutMessages::DownloadFinished(const TStatusPanel& panel)
{
    std::unique_ptr<TVxHttpThread> thread = std::move(downloadThread_);
    if (thread->Failed || thread->Cancelled || thread->SavedFileName.empty()) {
        RemoveQuietly(updateFile_);
        RemoveQuietly(updateFile_ + ".sig");
        EndDownload(DownloadFailed, "Download failed.", panel);
        return;
    }
    if (!fetchingSignature_) {
        // The file is whole: its signature next.
        fetchingSignature_ = true;
        StartDownload(updateUrl_ + ".sig", updateFile_ + ".sig");
        return;
    }
    std::string reason;
    const std::string key = GetConfigString("Machine.Services.UpdatePublicKey");
    if (Trim(key).empty() || !vxcrypto::VerifyFileSignature(updateFile_, updateFile_ + ".sig", key, reason)) {
        RemoveQuietly(updateFile_);
        RemoveQuietly(updateFile_ + ".sig");
        EndDownload(DownloadFailed, "Download failed.", panel);
        return;
    }
    SetConfigString("User.Update.Program Update", updateFile_);
    SetConfigString("User.Update.Update Version", updateVersion_);
    EndDownload(DownloadCompleted, "Download completed.", panel);
    if (TestMode) {
        std::lock_guard<std::mutex> guard(queueLock_);
        queue_.clear();
    }
}

void TPutMessages::EndDownload(TDownloadStatus status, const std::string& text, const TStatusPanel& panel)
{
    downloadStatus_ = status;
    testPassed_ = status == DownloadCompleted;
    if (panel)
        panel(text);
}

void TPutMessages::KillDownload()
{
    vxui::ProcessEventsWhile([this] { return bool(busy_); });
    if (downloadThread_) {
        downloadThread_->Cancel();
        vxui::ProcessEventsWhile([this] { return !downloadThread_->Finished(); });
        downloadThread_.reset();
        RemoveQuietly(updateFile_ + ".part");
    }
    SetConfigString("User.Update.Update Version", "");
    SetConfigString("User.Update.Program Update", "");
    downloadStatus_ = DownloadKilled;
}
