// Registration of the shell's dialogs (see ShellForms.h).
#include "shell/start/ShellForms.h"

#include "online/dialogs/TPdgChooseBackup.h"
#include "online/http/TPdgDownload.h"
#include "presort/core/VxPostalSort.h"
#include "session/list/TPdmDeDupeList.h"
#include "session/seams/TPdmStatusBar.h"
#include "shell/dialogs/TPdgAbout.h"
#include "shell/dialogs/TPdgChangeLog.h"
#include "shell/dialogs/TPdgConnectList.h"
#include "shell/dialogs/TPdgContactVextorial.h"
#include "shell/dialogs/TPdgExport.h"
#include "shell/dialogs/TPdgFetchList.h"
#include "shell/start/VxStartupOrder.h"
#include "shell/window/TPfmMain.h"
#include "subscribers/finder/TPdmFindAddress.h"
#include "subscribers/finder/TPfrFindAddress.h"
#include "subscribers/finder/TVxSubscriberService.h"
#include "subscribers/payments/TPdmPayments.h"

#include <memory>

namespace {

// A postal engine made for the moment, as the about dialog reads it.
TPostalVersions ReadPostalVersions()
{
    try {
        TVxPostalSort engine;
        return {engine.GetVersion(), "M: " + engine.GetModelTablesDate() + "; D: " + engine.GetDelStatDate() +
                                         "; Z: " + engine.GetTablesVersion()};
    } catch (const std::exception& e) {
        return {"", e.what()};
    }
}

// The export over the records the finder shows.
void ExportList(bool csvMode)
{
    if (!dgExport) return;
    dgExport->CsvMode = csvMode;
    dgExport->Source = {};
    if (PdmFindAddress) {
        dgExport->Source.selectSql = PdmFindAddress->LastSearch().sql;
        dgExport->Source.bindParams = [](TVxFBQuery& q) {
            if (PdmFindAddress) PdmFindAddress->BindLastSearch(q);
        };
        dgExport->Source.recordCount = PdmFindAddress->fds.RecordCount();
    }
    auto* service = dynamic_cast<TVxSubscriberService*>(NeighbourServices().subscribers);
    if (service && service->Finder()) dgExport->Source.displayedColumns = service->Finder()->GetVisibleFields();
    dgExport->LastPayment = [](int addressId) -> std::optional<TLastPayment> {
        TPdmPayments payments;
        const std::optional<TPaymentRow> row = payments.LastPayment(addressId);
        if (!row) return std::nullopt;
        return TLastPayment {row->TransactionDate, row->Amount, row->PaymentTerm};
    };
    // The program's file-dialog seam (scripts, tests), looked up when the
    // export asks: an answer given after the dialog opened counts.
    dgExport->ChooseFile = [csvMode](const std::string& folder,
                                     const std::string& filter) -> std::optional<std::string> {
        if (!PfmMain || !PfmMain->ChooseFile) return std::nullopt;
        return PfmMain->ChooseFile({csvMode ? "Export to CSV File" : "Export to Excel", folder, "", filter, true, false});
    };
    dgExport->Execute();
}

}  // namespace

void ShowChangeLog(int addressId)
{
    if (!dgChangeLog) return;
    dgChangeLog->AddressID = addressId;
    dgChangeLog->Execute();
}

void RegisterShellForms(TVxApplication& app)
{
    app.Register("TPdgContactVextorial", [] { return MakeSingleton(dgContactVextorial); });
    app.Register("TPdgConnectList", [] { return MakeSingleton(dgConnectList); });
    app.Register("TPdgChangeLog", [] { return MakeSingleton(dgChangeLog); });
    app.Register("TPdmDeDupeList", [] { return MakeSingleton(dmDeDupeList); });
    app.Register("TPdgDownload", [] {
        auto made = MakeSingleton(dgDownload);
        if (PfmMain) {
            PfmMain->DownloadUpdate = [] { dgDownload->CheckForUpdate(); };
            PfmMain->PreReleaseDownload = [] { dgDownload->ShowPreRelease(); };
        }
        return std::shared_ptr<void>(made.get(), [made](void*) {
            if (PfmMain) PfmMain->DownloadUpdate = PfmMain->PreReleaseDownload = nullptr;
        });
    });
    app.Register("TPdmStatusBar", [] {
        auto made = MakeSingleton(dmStatusBar);
        dmStatusBar->FoundCount = [] {
            return PdmFindAddress && PdmFindAddress->fds.Active() ? PdmFindAddress->fds.RecordCount() : -1;
        };
        return made;
    });
    app.Register("TPdgAbout", [] {
        auto made = MakeSingleton(dgAbout);
        dgAbout->PostalVersions = ReadPostalVersions;
        return made;
    });
    app.Register("TPdgChooseBackup", [] { return MakeSingleton(dgChooseBackup); });
    app.Register("TPdgFetchList", [] { return MakeSingleton(dgFetchList); });
    app.Register("TPdgExport", [] {
        auto made = MakeSingleton(dgExport);
        if (PfmMain) PfmMain->ExportList = ExportList;
        return std::shared_ptr<void>(made.get(), [made](void*) {
            if (PfmMain) PfmMain->ExportList = nullptr;
        });
    });
}
