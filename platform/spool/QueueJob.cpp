// Whole jobs for CUPS queues (see QueueJob.h).
#include "platform/spool/QueueJob.h"

#include "base/VxException.h"
#include "platform/os/OutputGate.h"
#include "platform/spool/RawPrinter.h"

#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace vxspool {

namespace {

// How long the spooler may stay silent, taking no bytes and giving no
// answer, before the send is given up: CUPS's own wait.
constexpr auto kSilence = std::chrono::seconds(60);

std::string Refusal(const std::string& queue, const std::string& why)
{
    return "The queue \"" + queue + "\" did not take the job" + (why.empty() ? std::string() : ": " + why) + ".";
}

// One Print-Job request on a connection of its own: the operation's
// attributes, then the document from `fd` in pieces, so that it is known
// whether the spooler got all of it. The spooler makes the job only once
// the whole request has arrived: a send cut short before leaves none, one
// cut short after may print. An end signal cuts the connection (Cut, from
// the signal's thread), and so does a spooler silent for kSilence.
class PrintJobRequest {
public:
    PrintJobRequest(const std::string& queue, const std::string& title, const std::string& format, int fd,
                    const std::vector<std::pair<std::string, std::string>>& options)
        : queue_(queue), title_(title), format_(format), fd_(fd), options_(options), start_(::lseek(fd, 0, SEEK_CUR))
    {
    }
    ~PrintJobRequest()
    {
        if (http_)
            httpClose(http_);
    }
    PrintJobRequest(const PrintJobRequest&) = delete;
    PrintJobRequest& operator=(const PrintJobRequest&) = delete;

    // The queue's job number. Raises SpoolError naming the queue and why
    // when it refused the job, did not get all of it, or did not answer.
    int Send()
    {
        // Made first and connected after: an end signal can cut the
        // connection while it is being made, too.
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 0, nullptr);
        if (!http_)
            throw SpoolError(Refusal(queue_, "the spooler " + std::string(cupsServer()) + " is not found"));
        connection_.store(http_);
        if (httpReconnect2(http_, 30000, &cancel_) != 0) {
            if (cut_)
                NotSent();
            throw SpoolError(Refusal(queue_, "the spooler " + std::string(cupsServer()) + " cannot be reached"));
        }
        httpSetTimeout(http_, 1.0, &PrintJobRequest::StillWaiting, this);
        const std::unique_ptr<ipp_t, decltype(&ippDelete)> request(NewRequest(), &ippDelete);
        std::unique_ptr<ipp_t, decltype(&ippDelete)> response(nullptr, &ippDelete);
        http_status_t status = HTTP_STATUS_ERROR;
        const std::string resource = "/printers/" + queue_;
        // Asked to sign in (or to encrypt), the request goes again whole.
        for (int attempt = 0; !response && attempt < 3 && !cut_; ++attempt) {
            status = SendDocument(request.get(), resource);
            if (status == HTTP_STATUS_CONTINUE || status == HTTP_STATUS_OK) {
                response.reset(cupsGetResponse(http_, resource.c_str()));
                status = httpGetStatus(http_);
            } else {
                httpFlush(http_);
            }
            if (status != HTTP_STATUS_UNAUTHORIZED && status != HTTP_STATUS_UPGRADE_REQUIRED)
                break;
        }
        return JobOf(response.get(), status);
    }

    // Cuts the connection: the send in progress fails at once.
    void Cut()
    {
        cut_ = true;
        cancel_ = 1;
        if (http_t* http = connection_.load())
            ::shutdown(httpGetFd(http), SHUT_RDWR);
    }

private:
    ipp_t* NewRequest() const
    {
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         queue_.c_str());
        ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title_.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format_.c_str());
        cups_option_t* list = nullptr;
        int count = 0;
        for (const auto& [name, value] : options_)
            count = cupsAddOption(name.c_str(), value.c_str(), count, &list);
        cupsEncodeOptions2(request, count, list, IPP_TAG_OPERATION);
        cupsEncodeOptions2(request, count, list, IPP_TAG_JOB);
        cupsFreeOptions(count, list);
        return request;
    }

    // The request and the document after it, every piece noted as it goes.
    http_status_t SendDocument(ipp_t* request, const std::string& resource)
    {
        whole_ = false;
        struct stat file {};
        if (start_ < 0 || ::lseek(fd_, start_, SEEK_SET) != start_ || ::fstat(fd_, &file) != 0)
            throw SpoolError("The job for the queue \"" + queue_ + "\" cannot be read: " + std::strerror(errno));
        Progress();
        const std::size_t length = ippLength(request) + static_cast<std::size_t>(file.st_size - start_);
        http_status_t status = cupsSendRequest(http_, request, resource.c_str(), length);
        if (status != HTTP_STATUS_CONTINUE || ippGetState(request) != IPP_STATE_DATA)
            return status;
        std::vector<char> piece(64 * 1024);
        for (;;) {
            const ssize_t got = ::read(fd_, piece.data(), piece.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw SpoolError("The job for the queue \"" + queue_ + "\" cannot be read: " + std::strerror(errno));
            if (got == 0)
                break;
            status = cupsWriteRequestData(http_, piece.data(), static_cast<std::size_t>(got));
            if (status != HTTP_STATUS_CONTINUE)
                return status;
            Progress();
        }
        whole_ = true;
        return status;
    }

    // The job number of the spooler's answer, or SpoolError with why there is none.
    int JobOf(ipp_t* response, http_status_t status) const
    {
        ipp_attribute_t* id = response ? ippFindAttribute(response, "job-id", IPP_TAG_INTEGER) : nullptr;
        const int job = id ? ippGetInteger(id, 0) : 0;
        if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING && job > 0)
            return job;
        if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
            throw SpoolError(Refusal(queue_, "the spooler gave no job number"));
        if (response)
            throw SpoolError(Refusal(queue_, LastError(ippErrorString(ippGetStatusCode(response)))));
        if (status >= HTTP_STATUS_BAD_REQUEST)
            throw SpoolError(Refusal(queue_, LastError(httpStatus(status))));
        // No answer: once every byte went, the spooler may have made the job.
        if (whole_)
            throw SpoolError("The queue \"" + queue_ +
                             "\": the spooler did not answer: the job may print; check the queue before sending it again.");
        if (cut_)
            NotSent();
        if (silent_)
            throw SpoolError(Refusal(queue_, "the spooler did not answer"));
        const int error = httpError(http_);
        throw SpoolError(Refusal(queue_, error != 0 ? std::strerror(error) : "the spooler ended the connection"));
    }

    // A send an end signal cut short before all of it went: no job.
    [[noreturn]] void NotSent() const
    {
        throw SpoolError("The job for the queue \"" + queue_ + "\" was not sent: the run was ended by signal " +
                         std::to_string(vxos::NotedEndSignal()) + ".");
    }

    // CUPS's text of the last failure, or `otherwise` when it has none.
    static std::string LastError(const std::string& otherwise)
    {
        const char* why = cupsLastErrorString();
        return cupsLastError() > IPP_STATUS_OK_CONFLICTING && why && *why ? why : otherwise;
    }

    void Progress() { lastProgress_ = std::chrono::steady_clock::now().time_since_epoch().count(); }

    // Asked by the connection each second it waits: false gives up.
    static int StillWaiting(http_t*, void* data)
    {
        auto* self = static_cast<PrintJobRequest*>(data);
        const auto quiet = std::chrono::steady_clock::now() -
                           std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(self->lastProgress_));
        if (quiet >= kSilence)
            self->silent_ = true;
        return self->cut_ || self->silent_ ? 0 : 1;
    }

    const std::string queue_, title_, format_;
    const int fd_;
    const std::vector<std::pair<std::string, std::string>> options_;
    const off_t start_;
    http_t* http_ = nullptr;
    std::atomic<http_t*> connection_ {nullptr};
    std::atomic<bool> cut_ {false};
    int cancel_ = 0;
    bool whole_ = false;   // every byte of the request handed to the connection
    bool silent_ = false;  // the spooler stayed silent too long
    std::atomic<std::chrono::steady_clock::rep> lastProgress_ {0};
};

}  // namespace

int SendFileWhole(const std::string& queue, const std::string& title, const std::string& format, int fd,
                  const std::vector<std::pair<std::string, std::string>>& options)
{
    PrintJobRequest request(queue, title, format, fd, options);
    int job = 0;
    try {
        vxos::HandOver(
            "The job for the queue \"" + queue + "\"", [&] { job = request.Send(); }, [&] { request.Cut(); });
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
        document_ = file_ ? std::make_unique<vxos::StagedOutput>(queue_.substr(5), vxos::StagedOutput::Access::Private)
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
