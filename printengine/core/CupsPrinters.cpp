// Queries and jobs on the CUPS spooler, and "file:" printers.
#include "printengine/core/CupsPrinters.h"

#include "printengine/core/GDIExceptions.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {
const int defaultResolution = 600;
const char filePrefix[] = "file:";
}  // namespace

std::string defaultPrinterName()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return std::string();
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    return name;
}

bool isFilePrinter(const std::string& printerName) { return printerName.rfind(filePrefix, 0) == 0; }

int printerResolution(const std::string& printerName)
{
    if (isFilePrinter(printerName) || printerName.empty())
        return defaultResolution;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printerName.c_str(), nullptr);
    if (!dest)
        return defaultResolution;
    int dpi = defaultResolution;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* attr = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
            ipp_res_t units;
            int y = 0;
            const int x = ippGetResolution(attr, 0, &y, &units);
            if (x > 0 && y > 0)
                dpi = units == IPP_RES_PER_CM ? static_cast<int>(y * 2.54) : y;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return dpi;
}

std::string filePrinterPath(const std::string& printerName, int jobIndex)
{
    const std::filesystem::path path = printerName.substr(sizeof filePrefix - 1);
    if (jobIndex <= 1)
        return path.string();
    std::filesystem::path numbered = path;
    numbered.replace_filename(path.stem().string() + "-" + std::to_string(jobIndex) + path.extension().string());
    return numbered.string();
}

PdfPrintJob::PdfPrintJob(const std::string& printerName, const std::string& title, bool landscape, int jobIndex)
    : printer_(printerName)
{
    if (isFilePrinter(printerName)) {
        path_ = filePrinterPath(printerName, jobIndex);
        inPlace_ = !replaceableByRename(path_);
        if (inPlace_)
            openInPlace();
        else
            openFile();
        open_ = true;
        return;
    }
    cups_option_t* options = nullptr;
    const int count = cupsAddOption("orientation-requested", landscape ? "4" : "3", 0, &options);
    job_ = cupsCreateJob(CUPS_HTTP_DEFAULT, printer_.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job_ == 0)
        throw GDIStartDocException("The printer \"" + printer_ + "\" does not accept a job: " + cupsLastErrorString());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        const std::string reason = cupsLastErrorString();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, 0);
        throw GDIStartDocException("The printer \"" + printer_ + "\" does not take the document: " + reason);
    }
    open_ = true;
}

// A regular file (or none yet) takes the finished job by a rename; a
// device, a pipe or a socket is no file to replace: its node stays and the
// job is written into it. A link is followed, so the link stays too.
bool PdfPrintJob::replaceableByRename(std::string& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status))
        return true;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        const std::filesystem::path target = std::filesystem::canonical(path, ec);
        if (!ec)
            path = target.string();
    }
    return std::filesystem::is_regular_file(status);
}

void PdfPrintJob::openInPlace()
{
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_)
        throw GDIStartDocException("The print file \"" + path_ + "\" cannot be opened.");
}

void PdfPrintJob::openFile()
{
    partPath_ = path_ + ".part";
    // An unnamed file is named through /proc when it is finished.
    const std::filesystem::path folder = std::filesystem::absolute(path_).parent_path();
    const int unnamed =
        ::access("/proc/self/fd", X_OK) == 0 ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (unnamed >= 0) {
        file_ = ::fdopen(unnamed, "wb");
        if (!file_)
            ::close(unnamed);
        unnamed_ = file_ != nullptr;
    }
    if (!file_)
        file_ = std::fopen(partPath_.c_str(), "wb");
    if (!file_)
        throw GDIStartDocException("The print file \"" + path_ + "\" cannot be created.");
}

// The written file takes the target's name in one step: an unnamed file
// is named <target>.part first, then renamed over the target.
void PdfPrintJob::putFileInPlace()
{
    if (inPlace_) {
        const bool flushed = std::fflush(file_) == 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        open_ = false;
        if (!flushed || !closed)
            throw GDIEndDocException("The print file \"" + path_ + "\" could not be completed.");
        return;
    }
    std::error_code ec;
    bool placed = std::fflush(file_) == 0;
    if (placed && unnamed_) {
        std::remove(partPath_.c_str());
        const std::string self = "/proc/self/fd/" + std::to_string(::fileno(file_));
        placed = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, partPath_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    open_ = false;
    if (placed && closed)
        std::filesystem::rename(partPath_, path_, ec);
    if (!placed || !closed || ec) {
        std::remove(partPath_.c_str());
        throw GDIEndDocException("The print file \"" + path_ + "\" could not be completed.");
    }
}

PdfPrintJob::~PdfPrintJob()
{
    if (open_)
        abandon();
}

bool PdfPrintJob::write(const unsigned char* data, size_t length)
{
    if (failed_ || !open_)
        return false;
    if (file_)
        failed_ = std::fwrite(data, 1, length, file_) != length;
    else
        failed_ = cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(data), length) !=
                  HTTP_STATUS_CONTINUE;
    return !failed_;
}

void PdfPrintJob::abandon()
{
    open_ = false;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
        if (!unnamed_ && !inPlace_)
            std::remove(partPath_.c_str());
    } else if (job_) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, printer_.c_str());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, 0);
    }
}

void PdfPrintJob::finish()
{
    const std::string where = file_ ? "the print file \"" + path_ + "\"" : "the printer \"" + printer_ + "\"";
    if (failed_) {
        abandon();
        throw GDIEndPageException("The pages could not be sent to " + where + ".");
    }
    if (file_) {
        putFileInPlace();
        return;
    }
    open_ = false;
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer_.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const std::string reason = cupsLastErrorString();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), job_, 0);
        throw GDIEndDocException("The job on the printer \"" + printer_ + "\" could not be completed: " + reason);
    }
}
