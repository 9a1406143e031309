/*
 * Passes bytes unchanged to one spooler job, with the state kept in the wrapped raw printer. A
 * caller sets the name and title, calls BeginDoc, writes, and finishes with EndDoc or Abort.
 */
#include "printing/module/TRAWPrinter.h"

bool TRAWPrinter::BeginDoc()
{
    // The name and title are handed over only while the printer is closed, so changing them later
    // does not affect the printer already open.
    if (printer_.state() == vxspool::RawPrinter::Closed) {
        if (PrinterName.empty())
            GetDefaultPrinter();
        printer_.setPrinterName(PrinterName);
        printer_.setDocumentTitle(DocumentTitle);
    }
    return printer_.beginDoc();
}

bool TRAWPrinter::EndDoc()
{
    return printer_.endDoc();
}

bool TRAWPrinter::Abort()
{
    return printer_.abort();
}

size_t TRAWPrinter::Write(const void* buffer, size_t count)
{
    // Outside a started page nothing is written and 0 comes back, which WriteString turns into
    // false for any text that is not empty.
    if (printer_.state() != vxspool::RawPrinter::PageStarted)
        return 0;
    return printer_.write(buffer, count);
}

bool TRAWPrinter::WriteString(const std::string& text)
{
    return Write(text.data(), text.size()) == text.size();
}

bool TRAWPrinter::GetDefaultPrinter()
{
    PrinterName = GetDefaultPrinterName();
    return !PrinterName.empty();
}

std::string GetDefaultPrinterName()
{
    return vxspool::defaultPrinterName();
}
