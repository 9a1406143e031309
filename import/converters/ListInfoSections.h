// ListInfoSections: the sections of the "list info files" step, shared by
// the three files that convert them (ConvertListInfoFiles.cpp: the step and
// its postal sections; ConvertListSetUpTables.cpp: code tables and set-up
// tables; ConvertSortControls.cpp: sort controls, publication and version
// information). Each section starts only when the import has not been
// cancelled; the step runs them in the older product's order.
#pragma once

#include "import/files/QP2Encodings.h"
#include "import/files/QP2Layouts.h"

#include <optional>
#include <string>

class TImportDataSet;
class TQP2Import;

// The records read at the start of the step.
struct TListInfoRecords {
    TQP2Record General;                      // qpgifl<code>.dat
    TQP2Record ListConfig;                   // qplcfg<code>.dat
    TQP2Record SystemConfig;                 // qpcnfg.sys
    std::optional<TQP2Record> SortControl2c; // qps2fc<code>.dat, when it exists
    std::optional<TQP2Record> SortControl3c; // qps3lc<code>.dat, when it exists
    std::optional<TQP2Record> ScfExceptions; // qp2scf<code>.dat, when it exists
};

namespace listinfo {

using qp2::kScfExceptionSize;
using qp2::kSortControl2cSize;
using qp2::kSortControl3cSize;
using qp2::kSystemConfigSize;

bool IsFiveDigitZip(const std::string& text);
bool IsThreeDigitZip(const std::string& text);

// Takes the table's first row for editing, or begins one when it is empty.
void EditFirstRow(TImportDataSet& ds);
// The closing line of a section, followed by an empty line.
void WriteDoneLine(TQP2Import& import, const std::string& line);

// Code tables (start and stop reasons, address codes, pay codes).
void ConvertCodeTables(TQP2Import& import, const TListInfoRecords& records);
// The address codes made unique: a repeat of an earlier code keeps its
// first 17 characters, a blank and its own number (at most 20 characters).
void MakeAddressCodesUnique(std::string (&codes)[30]);
void ConvertAuditReporting(TQP2Import& import, const TListInfoRecords& records);
void ConvertCarrierDefaults(TQP2Import& import, const TListInfoRecords& records);
void ConvertSubSchedule(TQP2Import& import, const TListInfoRecords& records);
void ConvertUserFields(TQP2Import& import, const TListInfoRecords& records);
// The renewal notice frequency code into NOTIFY_FREQUENCY and
// AUTOMATICALLY_EXPIRE (0 is taken as 4).
struct TNotifySchedule {
    int Frequency;
    bool AutomaticallyExpire;
};
TNotifySchedule NotifyScheduleOf(int code);

void ConvertSortControl2c(TQP2Import& import, const TListInfoRecords& records);
void ConvertSortControl3c(TQP2Import& import, const TListInfoRecords& records);
void ConvertPublicationInfo(TQP2Import& import, const TListInfoRecords& records);
void ConvertVersionInfo(TQP2Import& import, const TListInfoRecords& records);

}  // namespace listinfo
