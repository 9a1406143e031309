// The HTTP thread (see TVxHttpThread.h).
#include "online/http/TVxHttpThread.h"

#include "foundation/forms/VxStatusDialog.h"
#include "platform/net/HttpsGet.h"
#include "platform/ui/MainThread.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

TVxHttpThread::TVxHttpThread() = default;

TVxHttpThread::~TVxHttpThread()
{
    cancelRequested_ = true;
    if (thread_.joinable()) thread_.join();
}

void TVxHttpThread::Resume()
{
    if (Dialog) {
        Dialog->SetTask("Downloading " + TaskDescription + "...");
        Dialog->show();
    }
    thread_ = std::thread([this] { Execute(); });
}

void TVxHttpThread::Execute()
{
    vxnet::HttpsRequest request;
    request.Url = URL;
    request.CAFile = CAFile;
    request.Cancelled = [this] { return cancelRequested_ || (Dialog && Dialog->GetIsCancelled()); };
    try {
        const vxnet::HttpsResponse response = vxnet::HttpsGet(request);
        StatusCode = response.Status;
        ErrorText = response.Error;
        PeerUnverified = response.PeerUnverified;
        Cancelled = response.Cancelled;
        ResponseText = response.Body;
        if (StatusCode == 200 && !OutputFile.empty()) SaveResponse();
    } catch (const std::exception& e) {
        Failed = true;
        ErrorText = e.what();
    }
    finished_ = true;
    if (OnTerminate) vxui::RunOnMainThread([this] { OnTerminate(*this); });
}

void TVxHttpThread::SaveResponse()
{
    // Written beside the target and renamed once whole.
    const std::string part = OutputFile + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(ResponseText.data(), static_cast<std::streamsize>(ResponseText.size()));
        if (!out) throw std::runtime_error("Unable to write " + part);
    }
    std::filesystem::rename(part, OutputFile);
    SavedFileName = OutputFile;
}
