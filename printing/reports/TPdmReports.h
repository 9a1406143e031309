// TPdmReports: the list's report rows (TBL_REPORT) and the archive queries
// the Reports dialog prints from: the archived rows of one report (newest
// first), one archived row by its id, and the Print to Mail rows not yet
// submitted. One instance for the run, made after the list module.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

class TPdmList;

class TPdmReports {
public:
    explicit TPdmReports(TPdmList& list);

    TVxFBTransaction ibtReports;
    TVxFBDataSet fdsReports;           // every report row of the list
    TVxFBDataSet fdsOneReport;         // :REPORT, an AlphaReportID
    TVxFBDataSet fdsArchiveByReport;   // :PARAM1, a DISPLAY_ALPHA_REPORT_ID
    TVxFBDataSet fdsArchiveByRecord;   // :PARAM1, a POSTAL_REP_ARCHIVE_ID
    TVxFBDataSet fdsUnprintedPTM;      // :IGNORED
};

extern TPdmReports* PdmReports;
