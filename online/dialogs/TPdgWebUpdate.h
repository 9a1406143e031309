// TPdgWebUpdate ("Web Update"): offers the web subscribers and payments
// waiting at the service for the open list. OK fetches them; Cancel and
// Stop Asking decline, Stop Asking also for the automatic offers that follow.
//
//   TPdgWebUpdate dialog(owner);
//   dialog.ListID = 12; dialog.ListName = "Weekly.zcl"; dialog.NewSubCount = 3;
//   if (dialog.Execute()) ...; else if (dialog.StopAsking) ...
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>

class QGroupBox;
class QLineEdit;
class QPushButton;

class TPdgWebUpdate : public TPVxDialog {
public:
    explicit TPdgWebUpdate(QWidget* parent = nullptr);

    int ListID = 0;
    std::string ListName;
    int NewSubCount = 0;
    int NewPayCount = 0;
    // Set by Stop Asking.
    bool StopAsking = false;

    // Modal, centred on the owner; true when closed with OK.
    bool Execute();
    void FormShow();
    void actOKExecute();
    void actCancelExecute();
    void actStopAskingExecute();

    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnStopAsking;

private:
    // The group caption as designed, with its {List Name} and {List ID}.
    QString captionTemplate_;
};
