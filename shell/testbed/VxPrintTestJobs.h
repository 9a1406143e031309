// The fixed print jobs of the print tests: a sheet of 27 labels with their
// breaks and barcodes for the label engine, a two-column report with
// headers, footers and tab stops for the report engine, and a line that is
// no XML at all for the parser's error road. One element a line.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> LabelTestJob();
std::vector<std::string> ReportTestJob();
// The job of Print test.xml: the parser must refuse it.
extern const char* const kNotXmlTestLine;
