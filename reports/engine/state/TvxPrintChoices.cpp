/*
 * Carries the state that report runs share and settles their print options before they start. A
 * report ID selects the current report in CurrentReport and decides whether a routine produces it,
 * while the Intelligent Mail options are drawn from the loaded report image and the list's
 * configuration into the TReportExecute of the run. Cancelling goes through a flag on the global
 * ReportExecute. The device driver questions are passed on to whichever interface was installed
 * last, and are answered with false while there is none.
 */
#include "reports/engine/state/TvxPrintChoices.h"

#include "foundation/system/VxUserData.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/state/RunSettings.h"

namespace {

const IReportPrintDevices* InstalledDevices = nullptr;

// The configuration reads travel as functions, so ConfigTree is not touched until ApplyMailerKeys
// hands each one to ReadListText or ReadListFlag. SetIntelligentMailOptions fills this struct by
// position: the four flag readers share one type, so changing their order here without changing
// both initialisers would swap options and still compile.
struct TMailerKeys {
    std::function<std::string()> MailerID;
    std::function<bool()> UseAutomation, OneCodeACS, DestinationConfirm, OriginConfirm;
    const char* Warning;
};

void ApplyMailerKeys(TReportExecute& exec, const TMailerKeys& keys)
{
    // The report's own answer in slot 10 asks for the barcode, so ReportImage must already hold
    // the report being run.
    exec.ImbBarcodeEnabled = ReportImage[ReportImageOffsets::AnswerSlot(10)] != 0;
    exec.ImbMailerID = ReadListText(keys.MailerID);
    // A barcode can't be built without a mailer ID, so the request is dropped and the run goes on.
    // The warning appears only where automation is in use, and not in unattended or Burn Test
    // runs, where a dialog would wait for somebody to close it.
    if (exec.ImbBarcodeEnabled && exec.ImbMailerID.empty()) {
        exec.ImbBarcodeEnabled = false;
        if (ReadListFlag(keys.UseAutomation) && !TPVxUserData().IsUnattendedOrBurnTest())
            vxui::MessageDlg(keys.Warning, vxui::MsgDlgType::mtWarning, vxui::mbOK);
    }
    exec.ImbOneCodeACS = ReadListFlag(keys.OneCodeACS);
    exec.ImbDestinationConfirm = ReadListFlag(keys.DestinationConfirm);
    exec.ImbOriginConfirm = ReadListFlag(keys.OriginConfirm);
}

}  // namespace

void ResetPrintChoices(TvxPrintChoices& choices) { choices = TvxPrintChoices(); }

// The conditional binds more loosely than ||, so both comparisons form its test: 26 and 27 give
// -1, and a code such as 5 gives 1.
int RunResultValue(std::uint8_t result) { return result == kRunCancelled || result == kRunNoRecords ? -1 : 1; }

bool IsRoutineArchivedReport(TReportExecute&, const std::string& alphaReportID)
{
    // CurrentReport changes before any test, so it is replaced even when the answer is false, and
    // becomes null if the lookup finds nothing. The answers for 2M and 2K come before the null
    // check and don't depend on the report being found.
    CurrentReport = FindReportByID(alphaReportID);
    if (alphaReportID == "2M")
        return ReadListNumber([] { return ConfigTree->List.Renewal.NotifyFrequency.GetAsInt32(); }) != 1;
    if (alphaReportID == "2K")
        return true;
    if (!CurrentReport || CurrentReport->ArchiveFileName.empty())
        return false;
    // Label reports don't count as routine reports even with an archive name; 0P is the exception
    // and still has to pass the routine test below.
    if (CurrentReport->Format == "LABELS" && alphaReportID != "0P")
        return false;
    const std::string& routine = CurrentReport->CallingRoutine;
    return routine == "CI_RT" || routine == "SR_RT" || routine == "AX_RT" || routine == "EI_RT";
}

void SetIntelligentMailOptions(TReportExecute& exec, const std::string& alphaReportID)
{
    if (alphaReportID == "04") {
        exec.ImbPeriodical = true;
        ApplyMailerKeys(exec, {[] { return ConfigTree->List.PostalSort.Periodical.IntelligentMail.MailerID.GetAsString(); },
                               [] { return ConfigTree->List.PostalSort.Periodical.UseAutomation.GetAsBoolean(); },
                               [] { return ConfigTree->List.PostalSort.Periodical.IntelligentMail.UseOneCodeACS.GetAsBoolean(); },
                               [] { return ConfigTree->List.PostalSort.Periodical.IntelligentMail.UseOneCodeDestinationConfirm.GetAsBoolean(); },
                               [] { return ConfigTree->List.PostalSort.Periodical.IntelligentMail.UseOneCodeOriginConfirm.GetAsBoolean(); },
                               "Can't print IMB without a Periodical Mailer ID."});
    } else if (alphaReportID == "03") {
        exec.ImbPeriodical = false;
        ApplyMailerKeys(exec, {[] { return ConfigTree->List.PostalSort.Standard.IntelligentMail.MailerID.GetAsString(); },
                               [] { return ConfigTree->List.PostalSort.Standard.UseAutomation.GetAsBoolean(); },
                               [] { return ConfigTree->List.PostalSort.Standard.IntelligentMail.UseOneCodeACS.GetAsBoolean(); },
                               [] { return ConfigTree->List.PostalSort.Standard.IntelligentMail.UseOneCodeDestinationConfirm.GetAsBoolean(); },
                               [] { return ConfigTree->List.PostalSort.Standard.IntelligentMail.UseOneCodeOriginConfirm.GetAsBoolean(); },
                               "Can't print IMB without a Marketing Mailer ID."});
    } else {
        // Other reports only have the barcode switched off; the mailer ID, the confirm options and
        // ImbPeriodical keep whatever exec held before.
        exec.ImbBarcodeEnabled = false;
    }
}

void RequestReportCancel() { ReportExecute.CancelRequest = true; }

// Only the pointer is kept, so the caller must keep the object alive while it is installed;
// passing null removes it.
void SetReportPrintDevices(const IReportPrintDevices* devices) { InstalledDevices = devices; }
const IReportPrintDevices* ReportPrintDevices() { return InstalledDevices; }
bool IsReportDeviceDriver() { return InstalledDevices && InstalledDevices->IsReportDeviceDriver(); }
bool IsLabelDeviceDriver() { return InstalledDevices && InstalledDevices->IsLabelDeviceDriver(); }
bool IsRenewalDeviceDriver() { return InstalledDevices && InstalledDevices->IsRenewalDeviceDriver(); }
