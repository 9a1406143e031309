// TPdmArchivedReports: the datasets over the report archive
// (TBL_POSTAL_REP_ARCHIVE) that browse, read and rewrite its rows, and the
// IDs of the postal reports archived per close date, read from the select
// texts of the periodical and standard-mail report queries themselves (so
// they are never stated twice). One instance, made after the list module.
#pragma once

#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

class TPdmList;

class TPdmArchivedReports {
public:
    explicit TPdmArchivedReports(TPdmList& list);
    // Builds PerReportIDs and StdReportIDs.
    void DataModuleCreate();

    TVxFBTransaction ibtArchivedReports;
    // Every listed row: with a close date and a display name, newest first.
    TVxFBDataSet fdsArchivedReports;
    TVxFBDataSet fdsMailings, fdsPerReports, fdsStdReports, fdsLastMailing;
    TVxLines PerReportIDs, StdReportIDs;
};

extern TPdmArchivedReports* PdmArchivedReports;

// The IDs the lines after "alpha_report_id in" list, up to "order by".
TVxLines ReportIDsOfSelect(const std::string& selectText);
