// Raw printer output through the spooler: bytes go to the printer unchanged,
// as one CUPS job of the raw format, or into the file of a "file:<path>"
// printer. Either gets the document only whole, when it ends (QueueJob): a
// document dropped or failed leaves no job and the previous file. A
// printer passes through the states closed, open, document started and
// page started; failures show only in the results, and SpoolError's text
// says which queue and why.
#pragma once

#include "base/VxException.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vxspool {

class SpoolError : public EVxException {
public:
    using EVxException::EVxException;
};

class QueueJob;

class RawPrinter {
public:
    enum State { Closed = 0, Open = 1, DocumentStarted = 2, PageStarted = 3 };

    RawPrinter();
    ~RawPrinter();
    RawPrinter(const RawPrinter&) = delete;
    RawPrinter& operator=(const RawPrinter&) = delete;

    // Empty: the default queue.
    void setPrinterName(const std::string& name) { printerName_ = name; }
    const std::string& printerName() const { return printerName_; }
    void setDocumentTitle(const std::string& title) { documentTitle_ = title; }

    // Opens the printer if needed and starts a raw document and its page;
    // true when a page is open.
    bool beginDoc();
    // Bytes written: all of them, or 0 without an open page or on failure.
    size_t write(const void* data, size_t length);
    bool writeString(const std::string& text) { return write(text.data(), text.size()) == text.size(); }
    // Ends page, document and printer; true when closed again.
    bool endDoc();
    // Drops the document; true when closed again.
    bool abort();
    State state() const { return state_; }
    // Why the last step failed; empty after success.
    const std::string& lastError() const { return lastError_; }
    // The queue's job number of the last document (0 for a file printer).
    int jobId() const { return jobId_; }

private:
    bool startDocument();
    bool finishDocument();

    std::string printerName_;
    std::string documentTitle_;
    State state_ = Closed;
    int jobId_ = 0;
    std::unique_ptr<QueueJob> job_;
    std::string lastError_;
};

// Sends one whole file to a queue as one raw job (or puts a copy in the
// place of "file:<path>"); the job number. Raises SpoolError naming the
// queue or file when it cannot.
int printRawFile(const std::string& queue, const std::string& path, const std::string& title);

// The spooler's printers (CUPS destinations), in its order, and its default
// one (empty when none is set).
std::vector<std::string> printerNames();
std::string defaultPrinterName();

}  // namespace vxspool
