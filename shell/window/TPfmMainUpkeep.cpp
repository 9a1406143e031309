// The main window's commands that keep the open list small and sound:
// Prune Records, and Compact List, which prunes and then rebuilds the
// list's database through a backup and a restore.
#include "shell/window/TPfmMain.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/TvxLogger.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/seams/TVxStatusDialogProgress.h"
#include "shell/dialogs/TPdgPruneRecords.h"
#include "shell/start/VxCommandLine.h"

#include <QApplication>
#include <QFrame>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

void Wait(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A short pause that lets the window repaint before long work.
void SettleWindow()
{
    Wait(125);
    QApplication::processEvents();
}

}  // namespace

void TPfmMain::HideNoListPanel()
{
    noListPanel_->hide();
}

void TPfmMain::ShowNoListPanel()
{
    noListPanel_->show();
}

bool TPfmMain::PruneRecords(bool automatic)
{
    THeartbeatPause<TPfmMain> pause(*this);
    Wait(2 * timer1_->interval());
    TPdgPruneRecords dialog(this);
    dialog.Automatic = automatic;
    dialog.Logger = logger_.get();
    dialog.AfterRule = AfterPruneRule;
    return dialog.Execute();
}

void TPfmMain::actTaskPruneRecordsExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    Log(llInfo, "User " + UserName() + " chose Task > Prune Records");
    PruneRecords(false);
}

void TPfmMain::actCompactListExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    if (!dmList->WarnOtherUsersConnected("service list")) return;
    const std::string question =
        "Compacting your list will reduce the amount of space required on your hard drive and improve "
        "performance.\r\n\r\nThis may take a long time to complete.\r\n\r\nAre you sure you want to compact your "
        "list now?";
    if (vxui::MessageDlgWithDefault(question, vxui::MsgDlgType::mtConfirmation, vxui::mbYes | vxui::mbNo,
                                    vxui::mrNo, this) != vxui::mrYes)
        return;
    Wait(2 * timer1_->interval());
    const std::string fileName = dmList->GetListFileName();
    Log(llInfo, "Compacting list " + fileName);
    TVxStatusDialogProgress progress(*statusDialog_);
    statusDialog_->SetTask("Compacting list " + fileName + "...");
    statusDialog_->SetIsCancelled(false);
    statusDialog_->show();
    HideNoListPanel();
    SettleWindow();

    // The pruning first: what it deletes need not be copied.
    bool ok = PruneRecords(true);
    std::string path;
    if (ok) {
        SettleWindow();
        path = dmList->dbcList.DatabaseName;
        CloseList(true);
        ok = dmBackup->CompactDatabase(path, &progress);
    }
    ShowNoListPanel();
    SettleWindow();
    if (ok)
        statusDialog_->hide();
    else
        statusDialog_->FinishAndWait();
    // A failed rebuild left the database as it was: open it again either way.
    if (!path.empty()) OpenList(path, false, this, false, false, false);
}
