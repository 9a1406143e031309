// The servicing of the list before the close, when "Service list before
// closing" is checked: the maker hears of it and the plug-in before it runs,
// the list is pruned and marked, and once the close's backup exists the
// online service services that backup; the close then goes on only when
// the servicing succeeded (see TPdgCloseIssue.h).
#include "closeissue/dialog/TPdgCloseIssue.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxUserData.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>

void TPdgCloseIssue::SetUpServiceChoice(bool support)
{
    actServiceList->setEnabled(true);
    actServiceList->setChecked(!(support && !ForceService));
    CheckBox1->setToolTip({});
    const IOnlineService* online = NeighbourServices().online;
    std::string why;
    if (!online)
        why = "The online service is not part of this build of Roriravidev, so the list cannot be serviced before "
              "closing.";
    else if (!online->IsSetUp())
        why = "No online service is set up on this computer, so the list is closed without servicing.";
    if (why.empty()) return;
    // Servicing needs a service it can reach; without one the close goes on unserviced.
    actServiceList->setChecked(false);
    actServiceList->setEnabled(false);
    CheckBox1->setToolTip(vxui::ToQt(why));
    lblServiceListTip->setText(vxui::ToQt(why));
    lblServiceListTip->setEnabled(true);
}

bool TPdgCloseIssue::PrepareServicing()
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
    if (run_.RunState() == 2) {
        if (isVisible()) done(2);
        return false;
    }
    SetConfigString("List.Batch Name", "Service List");
    List->NewListID();
    return true;
}

void TPdgCloseIssue::ServiceBeforeClose()
{
    setEnabled(false);
    // The dialog comes back however the servicing ends.
    struct TEnable {
        TPdgCloseIssue& dialog;
        ~TEnable()
        {
            dialog.setEnabled(true);
            if (dialog.isVisible()) dialog.activateWindow();
        }
    } enable {*this};
    TPVxStatusDialog status(this);
    status.SetTask("Servicing list " + List->GetListFileName() + "...");
    status.SetIsCancelled(false);
    status.move(geometry().center() - status.rect().center());
    const TListServicing outcome = NeighbourServices().online->ServiceListBeforeClose(List->GetLastBackupFile(), status);
    serviceSucceeded_ = outcome.succeeded;
    RunListTaskPlugin("List.TaskPlugin.RunAfter.ListServicing");
    if (outcome.cancelled) CancelByUser();
    if (!outcome.cancelled && outcome.undisplayedError && TPVxUserData().IsTest() && !SkipPrompts)
        vxui::MessageDlg(outcome.errorMessage.empty() ? std::string("Unknown list servicing exception.")
                                                      : "List servicing exception: " + outcome.errorMessage,
                         vxui::MsgDlgType::mtError, vxui::mbCancel, this);
    SetConfigString("List.Batch Name", "");
}
