// The CUPS side of printing: which queue is the default, the resolution of a
// queue, and sending a finished PDF to a queue as one job. A printer name
// "file:<path>" is no queue: its jobs are written to that file (the second
// and later jobs of one print run to <path stem>-<n><extension>).
#pragma once

#include <cstdio>
#include <string>

// The default destination, or empty when CUPS has none.
std::string defaultPrinterName();

// Dots per inch of a queue's default resolution; 600 for files and for
// queues that do not say.
int printerResolution(const std::string& printerName);

bool isFilePrinter(const std::string& printerName);

// The file a "file:" printer writes for the jobIndex-th job (1-based).
std::string filePrinterPath(const std::string& printerName, int jobIndex);

// One print job whose PDF arrives in pieces, so a long document never has
// to be held whole in memory. A "file:" printer's job is written beside its
// target into a file without a name (or, where the file system has none of
// those, into <target>.part) and put in the target's place by finish(): a
// process ended half way leaves the old file as it was and no part behind.
// A target that is no regular file (a device, a pipe) is written in place:
// its node stays, and a write error fails the job.
// A CUPS job is created by the constructor and completed by finish(). Failures raise GDIStartDocException
// (the job cannot be created), GDIEndPageException (data cannot be written)
// or GDIEndDocException (the job cannot be completed), each with its printer
// or file; a job not finished is cancelled and leaves no file behind.
class PdfPrintJob {
public:
    PdfPrintJob(const std::string& printerName, const std::string& title, bool landscape, int jobIndex);
    ~PdfPrintJob();
    PdfPrintJob(const PdfPrintJob&) = delete;
    PdfPrintJob& operator=(const PdfPrintJob&) = delete;

    // False when the data could not be sent; finish() then raises.
    bool write(const unsigned char* data, size_t length);
    void finish();

private:
    void abandon();
    static bool replaceableByRename(std::string& path);
    void openInPlace();
    void openFile();
    void putFileInPlace();

    std::string printer_;
    std::string path_, partPath_;  // file printers
    FILE* file_ = nullptr;
    bool unnamed_ = false;         // file_ has no name until finish()
    bool inPlace_ = false;         // file_ is the target itself (a device, a pipe)
    int job_ = 0;                  // CUPS job id
    bool failed_ = false;
    bool open_ = false;
};
