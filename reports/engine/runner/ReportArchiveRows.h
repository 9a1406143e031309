// ReportArchiveRows: the output of an archive-mode run stored as rows of
// TBL_POSTAL_REP_ARCHIVE under the run's close date and report type. The
// row of the same close date and type is replaced, and only once its
// successor is ready: without a display line in the catalog the old row
// stays and the run says why. Print-to-Mail output (2J) becomes one row per
// job (its group key), each job header carrying its own row's ID;
// mail-merge output (2C) becomes quoted fields and, for the renewal
// notices, also the renewal engine's print file.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <string>

struct TReportExecute;
class IVxStatusProgress;

void ArchiveRunOutput(TReportExecute& exec, IVxStatusProgress& progress);

// A 2J job header with its SITEID, LISTID, JOBID, BEGINDATE, ENDDATE and
// DATENOW fields filled.
std::string FillJobHeader(const TReportExecute& exec, std::string text, int jobNumber);
// A 2C line ("x"-prefixed quoted fields) as trimmed quoted fields.
std::string MailMergeLine(const std::string& text);
// The renewal file of a set, beside the renewal file: the set code before
// the extension of its own name, or after a blank when it has none. Empty
// when no file may be made beside it (a pipe, a device).
std::string RenewalFileOfSet(const std::string& file, const std::string& setCode);
// Whether the file can be written, tested without emptying it.
bool CanWriteFile(const std::string& file);
