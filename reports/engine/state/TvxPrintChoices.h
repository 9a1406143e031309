// TvxPrintChoices: what the caller of a run chose (owned by the caller),
// the run's result codes, and the small operations several runs share: the
// test for reports a routine produces, the Intelligent Mail options of
// label runs and the progress dialog's cancel handler. The printing front
// end answers which engines print through a device driver by the
// interface it installs here.
#pragma once

#include "reports/engine/state/TReportExecute.h"

#include <cstdint>
#include <string>

class TvxPrintChoices {
public:
    std::string ReportID;
    std::uint16_t PrintOptionFlags = 0;
    std::int32_t ArchiveID = -1;
    std::int32_t BundleNumber = -1;
    std::int32_t SelectedCount = 0;
    std::string CloseDate;
    std::string OutputReportID;
    bool NoQuestions = false;
    std::int32_t SubscriberID = -1;
    std::uint8_t PrintRange = 0;
    std::uint8_t PrintScope = 0;
    bool AdvancedLabelDialogs = false;
    std::uint8_t LabelOutputKind = 0;
    bool FromArchive = false;
    std::string ReportTitle;
    std::uint8_t LayoutCode = 4;
    std::int32_t RestartAt = -1;
    std::string ReturnValues;
    bool PrintToFile = false;
    std::string PrintFileName;
    bool SpecialPrint = false;
};

void ResetPrintChoices(TvxPrintChoices& choices);

// Result codes of a run.
constexpr std::uint8_t kRunOK = 0;
constexpr std::uint8_t kRunCancelled = 26;
constexpr std::uint8_t kRunNoRecords = 27;
// What the exported functions return for a result: -1 for 26 or 27, else 1.
int RunResultValue(std::uint8_t result);

// Makes the report current and says whether a routine produces it.
bool IsRoutineArchivedReport(TReportExecute& exec, const std::string& alphaReportID);
void SetIntelligentMailOptions(TReportExecute& exec, const std::string& alphaReportID);
// The progress dialog's Cancel: the interpreter asks at its next check.
void RequestReportCancel();

// Which print engines print through a fixed-pitch device driver.
class IReportPrintDevices {
public:
    virtual ~IReportPrintDevices() = default;
    virtual bool IsReportDeviceDriver() const = 0;
    virtual bool IsLabelDeviceDriver() const = 0;
    virtual bool IsRenewalDeviceDriver() const = 0;
};
// The printing front end installs its answer; without one no engine has a
// device driver.
void SetReportPrintDevices(const IReportPrintDevices* devices);
const IReportPrintDevices* ReportPrintDevices();
bool IsReportDeviceDriver();
bool IsLabelDeviceDriver();
bool IsRenewalDeviceDriver();
