// Raw jobs through CUPS.
#include "platform/spool/RawPrinter.h"

#include "platform/spool/QueueJob.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vxspool {

namespace {
// Carries raw bytes to a CUPS queue or a file, either piece by piece through RawPrinter or from an
// existing file through printRawFile. beginDoc climbs the states to an open page, write feeds the
// QueueJob held in job_, and endDoc climbs down, Send giving the job number. RawPrinter turns
// exceptions from the job into lastError_, while printRawFile lets them through.
const char rawFormat[] = "application/vnd.cups-raw";
}  // namespace

RawPrinter::RawPrinter() = default;

RawPrinter::~RawPrinter()
{
    if (state_ != Closed)
        abort();
}

bool RawPrinter::beginDoc()
{
    lastError_.clear();
    if (state_ == Closed) {
        if (printerName_.empty()) {
            // The default is stored, so later documents keep this queue even if the default
            // changes.
            if (const char* chosen = cupsGetDefault())
                printerName_ = chosen;
        }
        if (printerName_.empty()) {
            lastError_ = "no printer named and no default printer";
            return false;
        }
        state_ = Open;
    }
    // A failed start leaves the state Open, so the next beginDoc tries again without a new name
    // lookup.
    if (state_ == Open && startDocument())
        state_ = DocumentStarted;
    if (state_ == DocumentStarted)
        state_ = PageStarted;
    return state_ == PageStarted;
}

bool RawPrinter::startDocument()
{
    jobId_ = 0;
    try {
        job_ = std::make_unique<QueueJob>(printerName_, documentTitle_.empty() ? std::string("raw output") : documentTitle_,
                                          rawFormat);
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return false;
    }
    return true;
}

// A zero length also returns 0; without an open page lastError_ stays as it was.
size_t RawPrinter::write(const void* data, size_t length)
{
    if (state_ != PageStarted)
        return 0;
    try {
        job_->Write(data, length);
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return 0;
    }
    return length;
}

bool RawPrinter::finishDocument()
{
    try {
        jobId_ = job_->Send();
    } catch (const std::exception& e) {
        lastError_ = e.what();
    }
    job_.reset();
    return lastError_.empty();
}

bool RawPrinter::endDoc()
{
    if (state_ == PageStarted)
        state_ = DocumentStarted;
    if (state_ == DocumentStarted && finishDocument())
        state_ = Open;
    if (state_ == Open)
        state_ = Closed;
    return state_ == Closed;
}

bool RawPrinter::abort()
{
    // Relies on the order of the State values: above Open a document exists.
    if (state_ > Open) {
        // Nothing of the document reaches the file or the queue.
        job_.reset();
        state_ = Open;
    }
    if (state_ == Open)
        state_ = Closed;
    return state_ == Closed;
}

int printRawFile(const std::string& queue, const std::string& path, const std::string& title)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw SpoolError("cannot read \"" + path + "\" for queue \"" + queue + "\": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // rfind from position 0 matches only a prefix: "file:/tmp/a" gives 0, a plain queue name npos.
    if (queue.rfind("file:", 0) != 0)
        return SendFileWhole(queue, title, rawFormat, fd);
    QueueJob copy(queue, title, rawFormat);
    char buffer[65536];
    // Zero ends the file; a signal only repeats the read. With full reads, 150000 bytes arrive as
    // 65536, 65536 and 18928.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw SpoolError("cannot read \"" + path + "\": " + std::strerror(errno));
        copy.Write(buffer, static_cast<std::size_t>(got));
    }
    return copy.Send();
}

std::vector<std::string> printerNames()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    // Instances are saved option sets of a queue; listing them would repeat its name.
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names.emplace_back(dests[i].name);
    cupsFreeDests(count, dests);
    return names;
}

std::string defaultPrinterName()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    // Copied before the destination that owns the text is freed.
    std::string name = dest ? dest->name : "";
    cupsFreeDests(dest ? 1 : 0, dest);
    return name;
}

}  // namespace vxspool
