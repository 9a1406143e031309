// Whole jobs for CUPS queues (see QueueJob.h).
#include "platform/spool/QueueJob.h"

#include "base/VxException.h"
#include "platform/os/OutputGate.h"
#include "platform/spool/RawPrinter.h"

#include <cups/cups.h>

namespace vxspool {

namespace {

std::string Refusal(const std::string& queue)
{
    const char* why = cupsLastErrorString();
    return "The queue \"" + queue + "\" did not take the job" + (why && *why ? std::string(": ") + why : std::string()) + ".";
}

// One Print-Job request: the operation's attributes, then the document.
int PrintJobRequest(const std::string& queue, const std::string& title, const std::string& format, int fd,
                    const std::vector<std::pair<std::string, std::string>>& options)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format.c_str());
    cups_option_t* list = nullptr;
    int count = 0;
    for (const auto& [name, value] : options)
        count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
    cupsEncodeOptions2(request, count, list, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, count, list, IPP_TAG_JOB);
    cupsFreeOptions(count, list);
    const std::string resource = "/printers/" + queue;
    ipp_t* response = cupsDoIORequest(CUPS_HTTP_DEFAULT, request, resource.c_str(), fd, -1);
    ipp_attribute_t* id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
    const int job = id ? ippGetInteger(id, 0) : 0;
    ippDelete(response);
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING || job <= 0)
        throw SpoolError(Refusal(queue));
    return job;
}

}  // namespace

int SendFileWhole(const std::string& queue, const std::string& title, const std::string& format, int fd,
                  const std::vector<std::pair<std::string, std::string>>& options)
{
    int job = 0;
    try {
        vxos::PutInPlace("The job for the queue \"" + queue + "\"",
                         [&] { job = PrintJobRequest(queue, title, format, fd, options); });
    } catch (const SpoolError&) {
        throw;
    } catch (const std::exception& e) {
        throw SpoolError(e.what());
    }
    return job;
}

QueueJob::QueueJob(std::string queue, std::string title, std::string format)
    : queue_(std::move(queue)), title_(std::move(title)), format_(std::move(format)), file_(queue_.rfind("file:", 0) == 0)
{
    try {
        document_ = file_ ? std::make_unique<vxos::StagedOutput>(queue_.substr(5))
                          : std::make_unique<vxos::StagedOutput>(vxos::StagedOutput::Unnamed{});
    } catch (const std::exception& e) {
        throw SpoolError(Failed(e.what()));
    }
}

std::string QueueJob::Failed(const std::string& why) const
{
    return file_ ? why : "The job for the queue \"" + queue_ + "\" cannot be written: " + why;
}

void QueueJob::AddOption(const std::string& name, const std::string& value) { options_.emplace_back(name, value); }

void QueueJob::Write(const void* data, std::size_t size)
{
    try {
        document_->Write(data, size);
    } catch (const std::exception& e) {
        throw SpoolError(Failed(e.what()));
    }
}

int QueueJob::Send()
{
    int fd = -1;
    try {
        if (file_) {
            document_->Commit();
            return 0;
        }
        fd = document_->ReadBack();
    } catch (const std::exception& e) {
        throw SpoolError(Failed(e.what()));
    }
    const int job = SendFileWhole(queue_, title_, format_, fd, options_);
    document_->Abandon();
    return job;
}

}  // namespace vxspool
