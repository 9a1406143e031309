// The CUPS side of printing: which queue is the default, the resolution of a
// queue, and sending a finished PDF to a queue as one job. A printer name
// "file:<path>" is no queue: its jobs are written to that file (the second
// and later jobs of one print run to <path stem>-<n><extension>).
#pragma once

#include <string>

// The default destination, or empty when CUPS has none.
std::string defaultPrinterName();

// Dots per inch of a queue's default resolution; 600 for files and for
// queues that do not say.
int printerResolution(const std::string& printerName);

bool isFilePrinter(const std::string& printerName);

// The file a "file:" printer writes for the jobIndex-th job (1-based).
std::string filePrinterPath(const std::string& printerName, int jobIndex);

// Sends one PDF as one job. Raises GDIStartDocException when the job cannot
// be created, GDIEndPageException when its data cannot be written and
// GDIEndDocException when it cannot be completed; a failed CUPS job is
// cancelled, a failed file is not left behind.
void submitPdfJob(const std::string& printerName, const std::string& title, const std::string& pdf,
                  bool landscape, int jobIndex);
