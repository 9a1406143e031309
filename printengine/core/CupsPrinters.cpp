// Queries and jobs on the CUPS spooler, and "file:" printers.
#include "printengine/core/CupsPrinters.h"

#include "printengine/core/GDIExceptions.h"

#include <cups/cups.h>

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

namespace {
void writeFileJob(const std::string& path, const std::string& pdf)
{
    // Written beside the target and moved into place, so a failed job never
    // leaves half a file under the printer's name.
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out)
            throw GDIStartDocException();
        out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
        out.close();
        if (!out) {
            std::remove(part.c_str());
            throw GDIEndPageException();
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        std::remove(part.c_str());
        throw GDIEndDocException();
    }
}

void writeCupsJob(const std::string& printer, const std::string& title, const std::string& pdf, bool landscape)
{
    cups_option_t* options = nullptr;
    int count = cupsAddOption("orientation-requested", landscape ? "4" : "3", 0, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        throw GDIStartDocException();
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
        throw GDIStartDocException();
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
        throw GDIEndPageException();
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
        throw GDIEndDocException();
    }
}
}  // namespace

void submitPdfJob(const std::string& printerName, const std::string& title, const std::string& pdf, bool landscape,
                  int jobIndex)
{
    if (isFilePrinter(printerName))
        writeFileJob(filePrinterPath(printerName, jobIndex), pdf);
    else
        writeCupsJob(printerName, title, pdf, landscape);
}
