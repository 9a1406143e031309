// The CUPS side of printing: which queue is the default, the resolution of a
// queue, and sending a finished PDF to a queue as one job. A printer name
// "file:<path>" is no queue: its jobs are written to that file (the second
// and later jobs of one print run to <path stem>-<n><extension>).
#pragma once

#include <memory>
#include <string>

namespace vxspool {
class QueueJob;
}

// The default destination, or empty when CUPS has none.
std::string defaultPrinterName();

// Dots per inch of a queue's default resolution; 600 for files and for
// queues that do not say.
int printerResolution(const std::string& printerName);

bool isFilePrinter(const std::string& printerName);

// The file a "file:" printer writes for the jobIndex-th job (1-based): the
// later jobs' files are beside the first, in its folder. Raises
// GDIStartDocException for a later job when the printer's file is a pipe
// or a device, which takes one job only.
std::string filePrinterPath(const std::string& printerName, int jobIndex);

// One print job whose PDF arrives in pieces, so a long document never has
// to be held whole in memory, and reaches its printer whole (finish(),
// vxspool::QueueJob): a "file:" printer's job is written beside its target
// and put in its place (a target that is no regular file, a device or a
// pipe, is written in place, its node kept); a queue's job is written into
// a private file and handed to the queue in one request. A process ended
// half way leaves the old file as it was, no part behind and no job queued.
// Failures raise GDIStartDocException (the job cannot be begun),
// GDIEndPageException (data cannot be written) or GDIEndDocException (the
// job cannot be completed), each with its printer or file and the reason;
// a job not finished leaves nothing behind.
class PdfPrintJob {
public:
    PdfPrintJob(const std::string& printerName, const std::string& title, bool landscape, int jobIndex);
    ~PdfPrintJob();
    PdfPrintJob(const PdfPrintJob&) = delete;
    PdfPrintJob& operator=(const PdfPrintJob&) = delete;

    // False when the data could not be written; finish() then raises.
    bool write(const unsigned char* data, size_t length);
    void finish();

private:
    std::string where() const;

    std::string printer_;
    std::string path_;  // file printers
    std::unique_ptr<vxspool::QueueJob> job_;
    std::string failure_;  // why a write failed
};
