// The HTTP thread (see TVxHttpThread.h).
#include "online/http/TVxHttpThread.h"

#include "platform/os/StagedOutput.h"

#include "foundation/forms/VxStatusDialog.h"
#include "online/http/VxHttpUtil.h"
#include "platform/net/HttpsGet.h"
#include "platform/ui/MainThread.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Progress reaches the dialog at most every this many bytes, or every
// hundredth of a longer reply.
constexpr long long kProgressStep = 64 * 1024;

// A reply of 100,000,000 bytes moves the dialog every 1,000,000 bytes. Up to 6,553,600 bytes, and
// when the total is unknown, the fixed step of 65,536 is the larger and applies.
long long ProgressStep(long long total) { return std::max(kProgressStep, total / 100); }

}  // namespace

TVxHttpThread::TVxHttpThread() = default;

TVxHttpThread::~TVxHttpThread()
{
    // The flag comes before the join so that a running transfer ends at its next check instead of
    // being waited out. The join itself is required, because the thread body uses this object's
    // members and destroying a joinable std::thread terminates the program.
    cancelRequested_ = true;
    if (thread_.joinable()) thread_.join();
}

void TVxHttpThread::Resume()
{
    Results = {URL, {}, -1};
    if (Dialog) {
        Dialog->SetTask("Downloading " + (TaskDescription.empty() ? URL : TaskDescription) + "...");
        Dialog->SetOnCancel([this](TPVxStatusDialog*) { Kill(); });
        const TVxURI uri = ParseURI(URL);
        Dialog->AddInformation("GET " + uri.Path + uri.Query + " HTTP/1.1");
        Dialog->AddInformation("Host:" + uri.Host);
        Dialog->show();
    }
    // Started last: the new thread reads the public fields without a lock, so they must not change
    // from here until the end handler runs.
    thread_ = std::thread([this] { Execute(); });
}

void TVxHttpThread::Kill()
{
    vxui::RunOnMainThreadAndWait([this] { cancelRequested_ = true; });
}

long long TVxHttpThread::Position() const
{
    std::lock_guard<std::mutex> guard(progressLock_);
    return position_;
}

long long TVxHttpThread::Maximum() const
{
    std::lock_guard<std::mutex> guard(progressLock_);
    return maximum_;
}

void TVxHttpThread::DialogStep(const std::function<void(TPVxStatusDialog&)>& step)
{
    if (!Dialog) return;
    // The pointer and the step are captured by value because the step may run after the calling
    // function has returned and its locals are gone.
    vxui::RunOnMainThread([dialog = Dialog, step] { step(*dialog); });
}

void TVxHttpThread::ShowProgress(long long received, long long total)
{
    long long shown;
    bool newMaximum;
    {
        // The lock covers only the counters and is released before the dialog is reached. With a
        // total of 1,000,000 the step is 65,536: at 65,000 bytes nothing is shown and position_
        // goes back to 0, at 70,000 the dialog moves and position_ stays there. The last bytes are
        // shown even when they make less than a step, and the test against shown keeps a repeated
        // final call from showing them twice.
        std::lock_guard<std::mutex> guard(progressLock_);
        newMaximum = total > 0 && total != maximum_;
        if (newMaximum) maximum_ = total;
        shown = position_;
        position_ = received;
    }
    if (newMaximum) DialogStep([total](TPVxStatusDialog& d) { d.SetMax(total); });
    const bool step = received - shown >= ProgressStep(total) || (total > 0 && received == total && shown != received);
    if (!step) {
        std::lock_guard<std::mutex> guard(progressLock_);
        position_ = shown;  // not shown yet: measured from the last shown position
        return;
    }
    const std::string line = total > 0 ? std::to_string(total - received) + " bytes left"
                                       : std::to_string(received) + " bytes downloaded";
    DialogStep([received, line](TPVxStatusDialog& d) {
        d.SetProgress(received);
        d.AddInformation(line);
    });
}

void TVxHttpThread::Execute()
{
    vxnet::HttpsRequest request;
    request.Url = URL;
    request.CAFile = CAFile;
    // Polled from the transfer thread, so a dialog passed in has to stay alive until the transfer
    // has ended.
    request.Cancelled = [this] { return cancelRequested_ || (Dialog && Dialog->GetIsCancelled()); };
    request.Progress = [this](long long received, long long total) { ShowProgress(received, total); };
    try {
        const vxnet::HttpsResponse response = vxnet::HttpsGet(request);
        StatusCode = response.Status;
        ErrorText = response.Error;
        PeerUnverified = response.PeerUnverified;
        Cancelled = response.Cancelled;
        ContentLength = response.ContentLength;
        // Inside the try so that an exception while saving also ends as Failed. StatusCode can
        // then still be 200, so a handler has to look at Failed as well as the status.
        Receive(response.Body);
    } catch (const std::exception& e) {
        Failed = true;
        ErrorText = e.what();
    }
    finished_ = true;
    // The cancel callback holds this thread object, so it is removed before the end handler is
    // posted, which may arrange for the object to be freed.
    DialogStep([](TPVxStatusDialog& d) {
        d.SetOnCancel(nullptr);
        d.hide();
    });
    if (OnTerminate) vxui::RunOnMainThread([this] { OnTerminate(*this); });
}

// Only a whole reply of a known length above 0 to a successful request
// becomes a file; the body is kept in memory in every case.
void TVxHttpThread::Receive(const std::string& body)
{
    ResponseText = body;
    const bool whole = ContentLength > 0 && static_cast<long long>(body.size()) == ContentLength;
    if (StatusCode == 200 && whole && !OutputFile.empty() && !Cancelled) SaveResponse(body);
}

void TVxHttpThread::SaveResponse(const std::string& body)
{
    // Written beside the target and put in place once whole.
    vxos::StagedOutput out(OutputFile);
    out.Write(body);
    out.Commit();
    // Set only after the commit: if writing throws, SavedFileName stays as it was and Results.Code
    // keeps the -1 from Resume.
    SavedFileName = OutputFile;
    DownloadedVersion = Version;
    Results.Code = 0;
}
