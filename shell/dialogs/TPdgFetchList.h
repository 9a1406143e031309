// TPdgFetchList ("Locked List Encountered"): asks what to do with a list that
// was sent to Vextorial Client Solutions and is still locked: close it (0),
// cancel the support request (1) or fetch it back from the service (2).
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>

class QGroupBox;

class TPdgFetchList : public TPVxDialog {
public:
    explicit TPdgFetchList(QWidget* parent = nullptr);

    std::string ListName;
    int Choice = 0;

    void FormShow();
    int Execute();
    void actOKExecute();
    void actCancelExecute();
    void actFetchExecute();

    QGroupBox* GroupBox1;
};

// The one dialog of the run (set while it lives).
extern TPdgFetchList* dgFetchList;
