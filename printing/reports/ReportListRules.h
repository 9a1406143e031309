// ReportListRules: which catalog entries the Reports dialog lists under a
// category, the text each list line shows, and the entry text kept beside
// each line: the name cut or padded to 31, the two-character report ID and
// the kind digit ("1" label reports, "2" the rest).
#pragma once

#include "reports/engine/catalog/ReportCatalog.h"

#include <string>

// The Full-Service state of the newest close, which hides one variant of
// the postal reports.
struct TFullServiceState {
    bool Periodical = false;
    bool Standard = false;
};

// `code` is the category's two characters "01" .. "07".
bool ReportListedUnder(const ReportCtrlFlds& entry, const std::string& code, const TFullServiceState& service);
// In the support run modes the ID follows the 31-character name.
std::string ReportListLine(const ReportCtrlFlds& entry, bool supportMode);
std::string ReportEntryText(const ReportCtrlFlds& entry);

std::string EntryReportID(const std::string& entryText);
std::string EntryReportName(const std::string& entryText);
int EntryKind(const std::string& entryText);  // 0 when the text has no kind
// A category line without its two-character code, trimmed; and the code.
std::string CategoryCaption(const std::string& categoryLine);
std::string CategoryCode(const std::string& categoryLine);
