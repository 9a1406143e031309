// Queries and jobs on the CUPS spooler, and "file:" printers.
#include "printengine/core/CupsPrinters.h"

#include "printengine/core/GDIExceptions.h"
#include "platform/os/FileNames.h"
#include "platform/spool/QueueJob.h"

#include <cups/cups.h>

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
    const std::string path = printerName.substr(sizeof filePrefix - 1);
    if (jobIndex <= 1)
        return path;
    try {
        return vxos::FilesBeside(path).Name("-" + std::to_string(jobIndex));
    } catch (const std::exception& e) {
        throw GDIStartDocException(e.what());
    }
}

PdfPrintJob::PdfPrintJob(const std::string& printerName, const std::string& title, bool landscape, int jobIndex)
    : printer_(printerName)
{
    if (isFilePrinter(printerName)) {
        path_ = filePrinterPath(printerName, jobIndex);
        try {
            job_ = std::make_unique<vxspool::QueueJob>("file:" + path_, title, CUPS_FORMAT_PDF);
        } catch (const std::exception& e) {
            throw GDIStartDocException("The print file \"" + path_ + "\" cannot be created: " + e.what());
        }
        return;
    }
    // A queue the spooler does not know is refused before the job is laid out.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer_.c_str(), nullptr);
    if (!dest)
        throw GDIStartDocException("The printer \"" + printer_ + "\" does not accept a job: " + cupsLastErrorString());
    cupsFreeDests(1, dest);
    try {
        job_ = std::make_unique<vxspool::QueueJob>(printer_, title, CUPS_FORMAT_PDF);
    } catch (const std::exception& e) {
        throw GDIStartDocException(e.what());
    }
    job_->AddOption("orientation-requested", landscape ? "4" : "3");
}

PdfPrintJob::~PdfPrintJob() = default;

std::string PdfPrintJob::where() const
{
    return path_.empty() ? "the printer \"" + printer_ + "\"" : "the print file \"" + path_ + "\"";
}

bool PdfPrintJob::write(const unsigned char* data, size_t length)
{
    if (!failure_.empty() || !job_)
        return false;
    try {
        job_->Write(data, length);
    } catch (const std::exception& e) {
        failure_ = e.what();
    }
    return failure_.empty();
}

void PdfPrintJob::finish()
{
    std::unique_ptr<vxspool::QueueJob> job = std::move(job_);
    if (!failure_.empty())
        throw GDIEndPageException("The pages could not be sent to " + where() + ": " + failure_);
    try {
        if (job)
            job->Send();
    } catch (const std::exception& e) {
        throw GDIEndDocException("The job on " + where() + " could not be completed: " + e.what());
    }
}
