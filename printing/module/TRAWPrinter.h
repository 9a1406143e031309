// TRAWPrinter: bytes passed unchanged to a printer of the spooler as one raw
// job ("file:<path>" writes them to that file). States 0 closed, 1 printer
// open, 2 document started, 3 page started; failures show only in the
// Boolean results, with the spooler's reason in LastError().
#pragma once

#include "platform/spool/RawPrinter.h"

#include <string>

class TRAWPrinter {
public:
    // Empty: the spooler's default printer.
    std::string PrinterName;
    std::string DocumentTitle;

    bool BeginDoc();
    bool EndDoc();
    bool Abort();
    size_t Write(const void* buffer, size_t count);
    bool WriteString(const std::string& text);
    // PrinterName := the spooler's default printer; true when there is one.
    bool GetDefaultPrinter();
    int State() const { return printer_.state(); }
    const std::string& LastError() const { return printer_.lastError(); }

private:
    vxspool::RawPrinter printer_;
};

// The spooler's default printer, or empty.
std::string GetDefaultPrinterName();
