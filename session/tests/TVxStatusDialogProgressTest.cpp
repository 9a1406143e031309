// The widgets of the list data module's unit: the program's progress window
// as the data modules' progress (lines, the cancel button reaching a running
// backup, the handler given back) and the required-entry colour.
#include "foundation/forms/VxRequiredEdit.h"
#include "foundation/forms/VxStatusDialog.h"
#include "session/backup/TPdmBackup.h"
#include "session/seams/TVxStatusDialogProgress.h"

#include "session/tests/SessionTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

using namespace sessiontest;

TEST(TVxStatusDialogProgressTest, CancelOnTheWindowStopsABackupAndLeavesNoFile)
{
    App();
    TempHome home;
    TPdmBackup backup;
    const std::string list = home / "Weekly.zcl";
    ASSERT_TRUE(backup.RestoreList(ProgramFile("listmeta.zcb"), list));

    std::unique_ptr<IVxStatusProgress> progress = NewStatusProgress();
    auto* adapter = dynamic_cast<TVxStatusDialogProgress*>(progress.get());
    ASSERT_NE(adapter, nullptr);
    TPVxStatusDialog& dialog = adapter->Dialog();
    int ownHandlerCalls = 0;
    progress->SetOnCancel([&] { ++ownHandlerCalls; });
    progress->SetTask("Backing up " + list);
    progress->SetMax(2000);
    progress->Show();

    // The user presses Cancel while the backup runs.
    QTimer::singleShot(0, [&dialog] { dialog.actCancelExecute(); });
    EXPECT_EQ(backup.BackupCompressed(home / "Weekly.zcb", list, progress.get()), bsBackupCancelled);
    EXPECT_FALSE(Exists(home / "Weekly.zcb"));
    EXPECT_TRUE(dialog.GetIsCancelled());
    EXPECT_EQ(dialog.GetLines().back(), "Backup cancelled.");
    const auto lines = dialog.GetLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Waiting for backup to be cancelled..."), lines.end());

    // The handler the caller had set is the dialog's again.
    const int calls = ownHandlerCalls;
    dialog.SetIsCancelled(false);
    dialog.actCancelExecute();
    EXPECT_EQ(ownHandlerCalls, calls + 1);
    progress->Hide();
}

TEST(HighlightRequiredEditTest, OnlyAShownEnabledBlankEditIsMarked)
{
    App();
    QLineEdit edit;
    edit.show();
    const QColor required(239, 223, 223);
    const struct {
        const char* text;
        bool enabled;
        bool visible;
        bool marked;
    } cases[] = {
        {"", true, true, true},       {"   ", true, true, true},      {"Adams", true, true, false},
        {"", false, true, false},     {"", true, false, false},
    };
    for (const auto& c : cases) {
        edit.setText(c.text);
        edit.setEnabled(c.enabled);
        edit.setVisible(c.visible);
        HighlightRequiredEdit(&edit);
        EXPECT_EQ(edit.palette().color(QPalette::Base), c.marked ? required : QColor(Qt::white)) << c.text;
    }
}
