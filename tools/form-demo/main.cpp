// vx_form_demo: opens a dialog derived from the dialog base with each edit
// control on it, bound to an in-memory record, with the quick-help pane
// shown. With --screenshot <file.png> it shows the dialog, hovers the ZIP
// edit so the pane explains it, saves a picture of the window and ends;
// --status-screenshot <file.png> does the same for the progress dialog with
// its details shown.
//
//   xvfb-run -a build/bin/vx_form_demo --screenshot /tmp/form-demo.png
#include "foundation/forms/TPVxDBDateEdit.h"
#include "foundation/forms/TPVxDBPhoneEdit.h"
#include "foundation/forms/TPVxDBStateEdit.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/forms/TPVxDBZIPEdit.h"
#include "foundation/forms/TPVxDateTimePicker.h"
#include "foundation/forms/VxDialog.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxUserData.h"
#include "foundation/tests/MemoryDataSource.h"
#include "platform/ui/ApplicationStart.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// Binds a panel of edits to one data source and lets main show it in one of three ways. With a
// status file name, main fills a progress dialog, pictures it and returns before any record
// exists. Otherwise it fills a record, hands its address to the dialog and runs it modally, or
// shows it and pictures it from a timer. Data flows from the record through the source and field
// names set on the edits, and OK posts it back before the dialog closes. The record has to outlive
// the dialog, which keeps using the pointer.
class PdgEditControls : public TPVxDialog {
public:
    explicit PdgEditControls(IVxDataSource* data)
    {
        setObjectName("PdgEditControls");
        setWindowTitle("Edit Controls");
        auto* pnlMain = new QFrame(this);
        pnlMain->setObjectName("pnlMain");
        // The panel ends at x = 8 + 384 = 392, the same right edge as the Cancel button (312 +
        // 80), and at y = 318, which leaves 18 pixels above the buttons.
        pnlMain->setGeometry(8, 8, 384, 310);
        auto* form = new QFormLayout(pnlMain);

        edName = Bind(new TPVxDBTextEdit(pnlMain), "edName", data, "NAME");
        edName->SetTextType({TVxTextType::Upper, TVxTextType::Lower, TVxTextType::Alpha, TVxTextType::Punctuation});
        edName->SetRequired(true);
        edCopies = Bind(new TPVxDBTextEdit(pnlMain), "edCopies", data, "COPIES");
        edCopies->SetTextType({TVxTextType::Numeric});
        edCopies->MaxDecimalPlaces = 2;
        edZip = Bind(new TPVxDBZIPEdit(pnlMain), "edZip", data, "ZIP");
        edZip->SetRequired(true);
        edPhone = Bind(new TPVxDBPhoneEdit(pnlMain), "edPhone", data, "PHONE");
        edState = Bind(new TPVxDBStateEdit(pnlMain), "edState", data, "STATE");
        edExpire = Bind(new TPVxDBDateEdit(pnlMain), "edExpire", data, "EXPIRE");
        edExpire->SetRequired(true);
        // The picker gets the same three settings as Bind gives the other edits, written out here.
        dtpStart = new TPVxDateTimePicker(pnlMain);
        dtpStart->setObjectName("dtpStart");
        dtpStart->SetDataSource(data);
        dtpStart->SetDataField("START");

        // QFormLayout makes the edit the buddy of its label, so Alt with the underlined letter
        // moves the focus into the edit.
        form->addRow("&Name:", edName);
        form->addRow("&Copies:", edCopies);
        form->addRow("&ZIP code:", edZip);
        form->addRow("&Phone:", edPhone);
        form->addRow("S&tate:", edState);
        form->addRow("&Expires:", edExpire);
        form->addRow("Start &date:", dtpStart);

        actOK = new QAction("&OK", this);
        actOK->setObjectName("actOK");
        // Post runs before accept, so the record is written by the time exec returns Accepted. The
        // lambda keeps the data pointer, which must stay valid while the dialog can still be
        // confirmed.
        connect(actOK, &QAction::triggered, this, [this, data] {
            data->Post();
            accept();
        });
        actCancel = new QAction("&Cancel", this);
        actCancel->setObjectName("actCancel");
        connect(actCancel, &QAction::triggered, this, &QDialog::reject);
        auto* btnOK = new QPushButton("&OK", this);
        btnOK->setObjectName("btnOK");
        btnOK->setGeometry(224, 336, 80, 25);
        // The button triggers the action instead of posting itself, so both ways of confirming run
        // the same handler.
        connect(btnOK, &QPushButton::clicked, actOK, &QAction::trigger);
        auto* btnCancel = new QPushButton("&Cancel", this);
        btnCancel->setObjectName("btnCancel");
        btnCancel->setGeometry(312, 336, 80, 25);
        connect(btnCancel, &QPushButton::clicked, actCancel, &QAction::trigger);
    }

    // Qt parents own these objects: the edits belong to pnlMain, the actions to the dialog. They
    // are public because main passes edZip to MouseMoved.
    TPVxDBTextEdit* edName;
    TPVxDBTextEdit* edCopies;
    TPVxDBZIPEdit* edZip;
    TPVxDBPhoneEdit* edPhone;
    TPVxDBStateEdit* edState;
    TPVxDBDateEdit* edExpire;
    TPVxDateTimePicker* dtpStart;
    QAction* actOK;
    QAction* actCancel;

private:
    // Returns the pointer it was given with its own type, so one expression can create, bind and
    // store an edit, and type-specific calls such as SetTextType still work on the result.
    template <class Edit>
    static Edit* Bind(Edit* edit, const char* name, IVxDataSource* data, const char* field)
    {
        edit->setObjectName(name);
        edit->SetDataSource(data);
        edit->SetDataField(field);
        return edit;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // On the screen the caller chose (an Xvfb for screenshots, or offscreen).
    vxui::TStartedApplication<> started(argc, argv, vxui::TScreenUse::Display, vxui::ToolStartEnds("form-demo"));
    QApplication& app = started.App();
    app.setApplicationName("Roriravidev");
    const char* screenshot = nullptr;
    const char* statusScreenshot = nullptr;
    // Stopping one short of argc keeps argv[i + 1] a real argument. A flag in last place therefore
    // has no effect, and a repeated flag takes its last value.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0)
            screenshot = argv[i + 1];
        if (std::strcmp(argv[i], "--status-screenshot") == 0)
            statusScreenshot = argv[i + 1];
    }
    // Wins over --screenshot when both are given, since this branch returns.
    if (statusScreenshot != nullptr) {
        TPVxStatusDialog status;
        status.SetTask("Restoring the list from /home/ada/Lists/Backups/Weekly Subscriber List 2009-07-23.zcb");
        status.SetMax(40);
        status.SetStatusLine2Visible(true);
        status.SetStatusLine3Visible(true);
        // Ends at 25 of the 40 set as maximum, so the picture shows a run still under way.
        for (int i = 1; i <= 25; ++i)
            status.AddProgress("Restored table " + std::to_string(i) + " of 40");
        status.AddInformation("Indexes are rebuilt after the last table.");
        // Found by object name and type, so this relies on TPVxStatusDialog having a QCheckBox
        // called cbShowDetails.
        status.findChild<QCheckBox*>("cbShowDetails")->setChecked(true);
        status.show();
        // Fires once app.exec below is running, 300 ms on, when the window has had time to appear.
        // Capturing by reference works because exec keeps this scope alive until app.exit.
        QTimer::singleShot(300, [&] {
            status.UpdateControls();
            const bool saved = status.grab().save(QString::fromLocal8Bit(statusScreenshot));
            std::printf("%s %s\n", saved ? "saved" : "could not save", statusScreenshot);
            app.exit(saved ? 0 : 1);
        });
        return app.exec();
    }
    // The demo shows the pane; the setting is the user's, as in every dialog.
    TPVxUserData().SetShowExplanations(true);

    // Declared before the dialog and so destroyed after it.
    MemoryDataSource record;
    record.AddField("NAME", "Ada Lovelace");
    record.AddField("COPIES", "2.5");
    record.AddField("ZIP", "0213");  // short: shown as invalid
    record.AddField("PHONE", "6175550123");
    record.AddField("STATE");        // missing: shown as invalid
    record.AddField("EXPIRE", "07/23/2009");
    record.AddField("START", "01/15/2009");

    PdgEditControls dialog(&record);
    // Without a file name the exit status tells the buttons apart: 0 for OK, 1 for Cancel.
    if (screenshot == nullptr)
        return dialog.exec() == QDialog::Accepted ? 0 : 1;

    dialog.show();
    QTimer::singleShot(300, [&] {
        // Calls the hover handler directly, as no real mouse is over the window, then lets pending
        // events run so that the pane is up to date in the picture.
        dialog.MouseMoved(dialog.edZip);
        QApplication::processEvents();
        const bool saved = dialog.grab().save(QString::fromLocal8Bit(screenshot));
        std::printf("%s %s\n", saved ? "saved" : "could not save", screenshot);
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
