// The CUPS side of printing: which queue is the default, the resolution of a
// queue, and sending a finished PDF to a queue as one job. A printer name
// "file:<path>" is no queue: its job is written to that file.
#pragma once

#include <string>
#include <vector>

// The default destination, or empty when CUPS has none.
std::string defaultPrinterName();
