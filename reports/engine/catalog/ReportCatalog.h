// ReportCatalog: the reports that exist. One entry per definition file in
// the reports folder (one per subdivision when the file names several),
// holding the attributes of its Report element that decide where a report
// is offered, how it runs and how it prints. Built once by
// LoadReportCatalog on first need, thrown away by FreeReportCatalog when a
// caller wants it rebuilt. One entry is current at any time.
//
// A load that fails (an unreadable or malformed file, a bad number
// attribute, the category query) raises naming the file and leaves no
// catalog at all: never a half-built one that counts as loaded.
#pragma once

#include "reports/engine/state/TReportExecute.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// OutputReportType codes.
enum TOutputReportType : std::uint8_t {
    ortNone = 0, ortTextLabel = 1, ortMailLabel = 2, ortSackLabel = 3, ortTrayLabel = 4, ortForm = 5, ortPostcard = 6,
};

struct ReportCtrlFlds {
    std::string Name;
    std::string AlphaReportID;  // upper case
    std::string Format;         // upper case
    bool Category01 = false, Category02 = false, Category03 = false, Category04 = false, Category05 = false,
         Category06 = false, Category07 = false;
    bool AdvanceSort = false, AdvanceSelect = false;
    std::string CallingRoutine;
    std::string CRSubDivision;
    std::string PrintArchive;
    std::string ArchiveFileName;
    std::string OutPutReportEngine;  // upper case
    std::string SecondReportID;      // upper case
    std::string CurrentReportAFN;
    std::string CurrentReportID;     // upper case
    bool FirstSubDivision = false;
    bool SubDivided = false;
    std::uint8_t OutputReportType = ortNone;
    std::int32_t CharactersPerInch = 15;
    std::int32_t CharactersPerLine = 0;
    std::int32_t NumberOfLabelsAcross = 0;
    std::int32_t LinesPerInch = 0;
    std::int32_t LinesPerPage = 0;
    bool EachLableDiffernt = false;
    bool NorthSouthLabels = false;
    bool XslFoReport = false;
    std::uint8_t ProductClass = 0;
    std::uint8_t BundleClass = 0;
    bool Report1G = false;
    std::string LeftMarginOverride;
    bool Listed = true;
    bool WidePage = false;
    bool SavedXslFoReport = false;
    std::uint8_t SavedOutputReportType = 0;

    // Category01 .. Category07 by number 1..7.
    bool Category(int n) const;
};

// The catalog: absent (null) while none is loaded.
extern std::unique_ptr<std::vector<std::unique_ptr<ReportCtrlFlds>>> ReportCatalog;
// The current entry; null when none.
extern ReportCtrlFlds* CurrentReport;
// One line per catalogued file: Name padded or cut to 31, the ID, six blanks.
extern TVxLines CatalogNames;

// The 127 IDs "01" .. "3V" in the order the catalog tries them.
const std::vector<std::string>& ReportIDs();

void LoadReportCatalog(TReportExecute& exec);
void FreeReportCatalog(TReportExecute& exec);
// The first entry with the ID (exact); null when none has it.
ReportCtrlFlds* FindReportByID(const std::string& id);

void LoadReportCategories(TReportExecute& exec);
void BuildCategoryMembers(TReportExecute& exec);
int CompareCatalogLines(const TVxLines& lines, int a, int b);
int CompareCategoryLines(const TVxLines& lines, int a, int b);

// The fixed attributes by ID.
bool IsXslFoReport(const std::string& id);
std::uint8_t ProductClassOf(const std::string& id);
std::uint8_t BundleClassOf(const std::string& id);
