// ReadReportDefinition: compiles a report definition file into the
// ReportImage, turning field names, operators and keywords into symbol
// codes. The file is compiled into a scratch image that replaces the
// ReportImage only when the whole read succeeded, so a failing read leaves
// the image as it was.
//
// A value that cannot be converted (a number that is no number) refuses the
// definition with EReportDefinitionDamage naming the file, the section and
// the line, so a report never runs on part of its definition. A definition
// beyond the image's limits (a question outside 1 to 30, more than 7 sort
// fields, more than 150 template lines, tokens past byte 64,000) fails with
// EReportDefinitionLimit naming the file and the limit. A file that is not
// well-formed XML (cut short, of an encoding it does not declare) fails in
// its parser (EReportParserError).
#pragma once

#include "base/VxException.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/definitions/TutReportParser.h"

#include <string>

class EReportDefinitionLimit : public EVxException {
public:
    using EVxException::EVxException;
};

// "<file>: section <name>, line <n>: <what cannot be converted>"
class EReportDefinitionDamage : public EVxException {
public:
    using EVxException::EVxException;
};

// The state of one definition read; the parser is set only during a read.
struct TReportXMLRts {
    TutReportParser* Parser = nullptr;
    TReportXMLRts* Self = nullptr;
};

extern TReportXMLRts ReportXMLRts;

void ReadReportDefinition(TReportXMLRts& state, const std::string& fileName);
// The same into any image (the tools and tests compile without touching
// the program's one image).
void CompileReportDefinition(const std::string& fileName, TReportImage& image);

// The reports folder ("<program folder>/reports/" unless set) and the
// definition file of a report ID: "qprprt" + ID + ".xml" there.
std::string ReportsFolder();
void SetReportsFolder(const std::string& folder);
std::string ReportDefinitionFile(const std::string& alphaReportID);
