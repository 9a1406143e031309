// Queries and jobs on the CUPS spooler.
#include "printengine/core/CupsPrinters.h"

#include <cups/cups.h>

std::string defaultPrinterName()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return std::string();
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    return name;
}
