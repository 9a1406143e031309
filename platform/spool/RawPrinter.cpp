// Raw jobs through CUPS.
#include "platform/spool/RawPrinter.h"

#include <cups/cups.h>

#include <cstdio>
#include <fstream>

namespace vxspool {

RawPrinter::~RawPrinter()
{
    if (state_ != Closed)
        abort();
}

void RawPrinter::fail(const std::string& what)
{
    const char* why = cupsLastErrorString();
    lastError_ = what + " \"" + printerName_ + "\"" + (why && *why ? std::string(": ") + why : std::string());
}

bool RawPrinter::beginDoc()
{
    lastError_.clear();
    if (state_ == Closed) {
        if (printerName_.empty()) {
            if (const char* chosen = cupsGetDefault())
                printerName_ = chosen;
        }
        if (printerName_.empty()) {
            lastError_ = "no printer named and no default printer";
            return false;
        }
        state_ = Open;
    }
    if (state_ == Open && startDocument())
        state_ = DocumentStarted;
    if (state_ == DocumentStarted)
        state_ = PageStarted;
    return state_ == PageStarted;
}

bool RawPrinter::startDocument()
{
    if (isFilePrinter()) {
        const std::string path = printerName_.substr(5);
        file_ = std::fopen(path.c_str(), "wb");
        if (!file_) {
            lastError_ = "cannot write the printer file \"" + path + "\"";
            return false;
        }
        jobId_ = 0;
        return true;
    }
    const std::string title = documentTitle_.empty() ? std::string("raw output") : documentTitle_;
    jobId_ = cupsCreateJob(CUPS_HTTP_DEFAULT, printerName_.c_str(), title.c_str(), 0, nullptr);
    if (jobId_ <= 0) {
        fail("cannot create a job on queue");
        return false;
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printerName_.c_str(), jobId_, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        fail("cannot send a document to queue");
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printerName_.c_str(), jobId_, 0);
        return false;
    }
    return true;
}

size_t RawPrinter::write(const void* data, size_t length)
{
    if (state_ != PageStarted)
        return 0;
    if (file_)
        return std::fwrite(data, 1, length, file_);
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, static_cast<const char*>(data), length) != HTTP_STATUS_CONTINUE) {
        fail("cannot write to queue");
        return 0;
    }
    return length;
}

bool RawPrinter::finishDocument()
{
    if (file_) {
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!closed)
            lastError_ = "cannot finish the printer file \"" + printerName_.substr(5) + "\"";
        return closed;
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName_.c_str()) != IPP_STATUS_OK) {
        fail("queue refused the job on");
        return false;
    }
    return true;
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
    if (state_ > Open) {
        if (file_) {
            std::fclose(file_);
            file_ = nullptr;
        } else {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, printerName_.c_str());
            cupsCancelJob2(CUPS_HTTP_DEFAULT, printerName_.c_str(), jobId_, 0);
        }
        state_ = Open;
    }
    if (state_ == Open)
        state_ = Closed;
    return state_ == Closed;
}

int printRawFile(const std::string& queue, const std::string& path, const std::string& title)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw SpoolError("cannot read \"" + path + "\" for queue \"" + queue + "\"");
    RawPrinter printer;
    printer.setPrinterName(queue);
    printer.setDocumentTitle(title);
    if (!printer.beginDoc())
        throw SpoolError(printer.lastError());
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const size_t count = static_cast<size_t>(in.gcount());
        if (printer.write(buffer, count) != count) {
            const std::string why = printer.lastError();
            printer.abort();
            throw SpoolError(why.empty() ? "cannot write \"" + path + "\" to queue \"" + queue + "\"" : why);
        }
    }
    if (!printer.endDoc())
        throw SpoolError(printer.lastError());
    return printer.jobId();
}

std::vector<std::string> printerNames()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            names.emplace_back(dests[i].name);
    cupsFreeDests(count, dests);
    return names;
}

std::string defaultPrinterName()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    std::string name = dest ? dest->name : "";
    cupsFreeDests(dest ? 1 : 0, dest);
    return name;
}

}  // namespace vxspool
