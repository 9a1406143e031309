/*
 * Passes the gathering of a run's records to an installed function and publishes its results in
 * GatheredRecordKind and the run's TReportExecute.
 */
#include "reports/engine/run/ReportGathering.h"

#include "base/VxException.h"
#include "reports/engine/program/ReportCommands.h"
#include "reports/engine/state/TReportExecute.h"

namespace {

TReportGatherer& Gatherer()
{
    static TReportGatherer gatherer;
    return gatherer;
}

}  // namespace

void SetReportGatherer(TReportGatherer gatherer) { Gatherer() = std::move(gatherer); }

std::uint8_t GatherReportRecords(TReportExecute& exec, bool unattended)
{
    // A gatherer must be installed before the first run; an empty one throws here, before any of
    // the run's fields are assigned.
    if (!Gatherer())
        throw EVxException("No report data gathering is installed");
    TGatheredRecords records = Gatherer()(exec, unattended);
    GatheredRecordKind = records.RecordKind;
    exec.RackRows = records.Racks;
    exec.DealerRows = records.Dealers;
    exec.ContractorRows = records.Contractors;
    exec.RouteRows = records.Routes;
    exec.GatheredTextLines = std::move(records.TextLines);
    exec.ArchivedStatisticsID = records.ArchivedStatisticsID;
    return records.Result;
}
