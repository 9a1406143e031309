// TfmTestBedUnitTest (see TfmTestBedUnitTest.h). The list opened is the copy
// the restore just made: the program folder's own file is not writable in
// an installed program, and the restore never touched it.
#include "shell/testbed/TfmTestBedUnitTest.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxProgramData.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/testbed/TPfmTestBed.h"
#include "shell/window/TPfmMain.h"

#include <filesystem>

namespace {

constexpr const char* kTestList = "TestList";

void ShowDialog(TPfmTestBed& bed, TPVxStatusDialog& dialog)
{
    dialog.move(bed.geometry().center() - dialog.rect().center());
    dialog.show();
}

}  // namespace

TfmTestBedUnitTest::TfmTestBedUnitTest(TPfmTestBed& bed) : TTestCase("TfmTestBedUnitTest"), bed_(bed)
{
    Publish("RestoreListTest", [this] { RestoreListTest(); });
    Publish("OpenListTest", [this] { OpenListTest(); });
    Publish("AutoBackupTest", [this] { AutoBackupTest(); });
    Publish("ServiceListTest", [this] { ServiceListTest(); });
    Publish("CloseIssueTest", [this] { CloseIssueTest(); });
    Publish("SendListTest", [this] { SendListTest(); });
    Publish("CloseListTest", [this] { CloseListTest(); });
}

std::string TfmTestBedUnitTest::RestoredListFile() { return GetProgramTempDir() + "/" + kTestList + ".zcl"; }

void TfmTestBedUnitTest::RestoreListTest()
{
    std::error_code ignored;
    std::filesystem::remove(RestoredListFile(), ignored);
    const std::string backup = TPVxProgramData().GetProgramFolder() + "/" + kTestList + ".zcb";
    Check(dmBackup && dmBackup->RestoreList(backup, RestoredListFile()), "Failed to restore test list");
}

void TfmTestBedUnitTest::OpenListTest()
{
    Check(PfmMain && PfmMain->OpenList(RestoredListFile(), false, nullptr, true, false, false),
          "Failed to open test list");
}

void TfmTestBedUnitTest::AutoBackupTest()
{
    Check(dmList && dmList->BackupList(lbkServiceList, "", true) == bsBackupOK, "");
}

void TfmTestBedUnitTest::ServiceListTest()
{
    TPVxStatusDialog& dialog = bed_.StatusDialog();
    dialog.SetTask("Servicing list " + (dmList ? dmList->GetListFileName() : std::string()) + "...");
    ShowDialog(bed_, dialog);
    const bool serviced =
        bed_.RunSecureCommTask(TReadinessTask::ServiceList, dmList ? dmList->GetLastBackupFile() : std::string());
    dialog.hide();
    Check(serviced, "Failed to service test list");
}

void TfmTestBedUnitTest::CloseIssueTest()
{
    ICloseIssueService* closeIssue = NeighbourServices().closeIssue;
    if (closeIssue) closeIssue->SetSkipPrompts(true);
    Check(closeIssue && closeIssue->RunCloseIssue(), "Failed to close issue");
}

void TfmTestBedUnitTest::SendListTest()
{
    TPVxStatusDialog& dialog = bed_.StatusDialog();
    ShowDialog(bed_, dialog);
    // The list's last backup goes: the channel's argument left from an
    // earlier task may be any file, or none.
    const bool sent =
        bed_.RunSecureCommTask(TReadinessTask::SendList, dmList ? dmList->GetLastBackupFile() : std::string());
    dialog.hide();
    Check(sent, "Failed to send test list");
}

void TfmTestBedUnitTest::CloseListTest()
{
    if (PfmMain) PfmMain->CloseList(false);
    Check(!(dmList && dmList->IsListOpen()), "List was not closed after sending");
}
