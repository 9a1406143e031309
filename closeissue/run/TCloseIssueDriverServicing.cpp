// The servicing of the list before the close, when "Service list before
// closing" is checked: a list whose names cannot be sent is refused before
// anything connects; the maker hears of it and the plug-in before it runs,
// the list is pruned and marked, and once the close's backup exists the
// online service services that backup; the close then goes on only when
// the servicing succeeded (see TCloseIssueDriver.h).
#include "closeissue/run/TCloseIssueDriver.h"

#include "foundation/system/VxUserData.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"

TServiceOffer TCloseIssueDriver::ServiceOfferOf(bool support) const
{
    TServiceOffer offer;
    offer.checked = !(support && !ForceService);
    const IOnlineService* online = NeighbourServices().online;
    if (!online)
        offer.why = "The online service is not part of this build of Roriravidev, so the list cannot be serviced before "
                    "closing.";
    else if (!online->IsSetUp())
        offer.why = "No online service is set up on this computer, so the list is closed without servicing.";
    if (offer.why.empty()) return offer;
    // Servicing needs a service it can reach; without one the close goes on unserviced.
    offer.checked = false;
    offer.enabled = false;
    return offer;
}

bool TCloseIssueDriver::ServicingNamesSendable()
{
    const IOnlineService* online = NeighbourServices().online;
    const std::string why = online ? online->ServicingNamesRefusal() : std::string();
    if (why.empty()) return true;
    ShowBox("The list cannot be serviced before closing: " + why +
                "\r\n\nNothing was sent to Vextorial and the issue was not closed. To close it without servicing, "
                "uncheck \"Service list before closing\".",
            int(vxui::MsgDlgType::mtError), vxui::mbOK);
    return false;
}

bool TCloseIssueDriver::PrepareServicing()
{
    IOnlineService* online = NeighbourServices().online;
    const std::string before = GetConfigString("List.TaskPlugin.RunBefore.ListServicing");
    if (online && LogAndSend("Starting List Servicing for " + listPath_ + " with optional task plugin " +
                             (before.empty() ? "(None)" : before) + " prior to closing issue."))
        RunListTaskPlugin("List.TaskPlugin.RunBefore.ListServicing");
    else
        CancelByUser();
    if (run_.RunState() != 2 && GetConfigBool("List.Prune.Automatic") && !TPVxUserData().IsSupportMode()) {
        LogAndSend("Pruning list " + listPath_ + " prior to servicing");
        if (!online->PruneBeforeServicing()) CancelByUser();
    }
    if (run_.RunState() == 2) return false;
    SetConfigString("List.Batch Name", "Service List");
    run_.List->NewListID();
    return true;
}

void TCloseIssueDriver::ServiceBeforeClose()
{
    TListServicing outcome;
    if (ServiceBackup) outcome = ServiceBackup(run_.List->GetLastBackupFile());
    serviceSucceeded_ = outcome.succeeded;
    RunListTaskPlugin("List.TaskPlugin.RunAfter.ListServicing");
    if (outcome.cancelled) CancelByUser();
    if (!outcome.cancelled && outcome.undisplayedError && TPVxUserData().IsTest() && !run_.SkipPrompts)
        vxui::MessageDlg(outcome.errorMessage.empty() ? std::string("Unknown list servicing exception.")
                                                      : "List servicing exception: " + outcome.errorMessage,
                         vxui::MsgDlgType::mtError, vxui::mbCancel, run_.Owner);
    SetConfigString("List.Batch Name", "");
}
