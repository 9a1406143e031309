// report-tool print: one print job through the program's printing data
// module, its engine set up as Configure Printers would for this run only.
#pragma once

#include <string>
#include <vector>

// print JOB --engine report|label|renewal --printer NAME [--driver D]
// [--output FILE] [--fo]. Prints "SUCCESS." or the error text; the exit
// status: 0 on success, 1 on failure, 2 when the arguments are wrong.
int RunPrintCommand(const std::vector<std::string>& args);

class TPrintEngine;
// The engine's choices as the dialog applies them: a file output with its
// format, an advanced driver, or GDI to the printer; never a preview.
void ConfigurePrintEngine(TPrintEngine& engine, bool pageReports, const std::string& printer, const std::string& driver,
                          const std::string& output);
