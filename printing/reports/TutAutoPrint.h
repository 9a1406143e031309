// TutAutoPrint: prints reports without a user, for the print-report verb:
// every archived report of the last close ("*"), the postage statements of
// the last close ("PS"), one report by an ID the catalog holds, or else the
// newest archived row of one report ("A1V" or "1VA"; an ID the catalog
// holds wins, so "0A", "1A" and "2A" are those reports). The printer
// settings it is given are stored as the user's and applied to the engines
// first; every print goes through the Reports dialog's unattended path. Its
// lines are added to the log file; a report that could not be printed is
// named there and on the error output, and makes PrintArchivedReports
// answer false.
//
//   TutAutoPrint print(*PdgPrintReports);
//   print.ReportName = "02"; print.PrinterName = "file:/tmp/02.pdf";
//   print.LogFile = "/data/Sample.log";
//   bool all = print.PrintArchivedReports();
#pragma once

#include "base/VxCalendar.h"
#include "reports/engine/state/TvxPrintChoices.h"

#include <memory>
#include <string>
#include <vector>

class TPdgPrintReports;

class TutAutoPrint {
public:
    explicit TutAutoPrint(TPdgPrintReports& dialog);
    ~TutAutoPrint();

    std::string AdvancedDriver;  // "P" or "p": preview
    TDateTime CloseIssueDate = 0;
    std::string LogFile;
    std::string OutputFile;
    std::string PrinterName;  // "TEXT": the text driver
    std::string ReportName;

    // True when every report asked for printed.
    bool PrintArchivedReports();
    // One request through the dialog; false when it printed nothing.
    bool PrintOne(TvxPrintChoices& request);

    // The user's printer settings for the properties above.
    void StorePrinterSettings() const;

private:
    void Log(const std::string& line);
    // A line the verb's caller reads on its error output too.
    void Tell(const std::string& line);
    // POSTAL_REP_ARCHIVE_ID, ALPHA_REPORT_ID of the archive rows a select
    // gives, with its parameters bound.
    struct TArchiveRow {
        std::int32_t ID;
        std::string ReportID;
    };
    std::vector<TArchiveRow> ArchiveRows(const std::string& where, const std::string& reportID, TDateTime closeDate);
    bool PrintNewestArchived(const std::string& reportID, const std::string& missingLine);
    bool LastCloseDate();
    std::unique_ptr<TvxPrintChoices> Request(std::int32_t archiveID, const std::string& reportID);

    TPdgPrintReports& dialog_;
    std::vector<std::unique_ptr<TvxPrintChoices>> requests_;
};

// The stored printer choices applied to the three engines; a printer name
// given here (a CUPS queue or "file:<path>") replaces the chosen ones.
void ApplyPrinterSettingsToEngines(const std::string& printerName);
