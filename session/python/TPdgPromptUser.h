// TPdgPromptUser ("Prompt User"): asks the user for one text before a task
// plug-in runs. The caller sets the captions, the prompt and the starting
// value; after OK, Value holds what the user typed.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;

class TPdgPromptUser : public TPVxDialog {
public:
    explicit TPdgPromptUser(QWidget* parent = nullptr);

    // Blank fields keep the dialog's own texts.
    std::string WindowCaption;
    std::string GroupCaption;
    std::string PromptText;
    std::string Value;

    // Modal, centred on the owner; true when closed with OK.
    bool Execute();
    void FormCreate() override;
    void FormActivate() override;
    void actOKExecute();
    void actCancelExecute();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* PVxDBTextEdit1;
};
