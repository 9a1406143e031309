// ConvertReportDefinitions: fills a list's report table (TBL_REPORT) from
// the program's report definition files reports/qprprt<ID>.xml, for the
// IDs "01" to "3V" that have a file. Three modes:
//   'I' import and 'N' new list: every row takes the definition whole;
//   'U' update: a new row takes the definition, an existing row keeps its
//       option bytes, answers and selection (MergeStoredDefinition).
// Rows are written through the import data module's idsLReports on its
// transaction, which is committed (retaining) at the end.
#pragma once

#include <string>

class IVxStatusProgress;
class TPdmImport;

void ConvertReportDefinitions(TPdmImport& dm, char mode, IVxStatusProgress* status);

// The record to store on an update: the new definition's 2,886 bytes with
// the stored record's option bytes, its answers to the questions the
// definition still asks and its selection block. A stored record of any
// other size is taken as the older 1,701-byte form (15 questions).
std::string MergeStoredDefinition(const std::string& definition, const std::string& stored);
