// TPdgTextResults ("Text Results"): shows a text report in a memo, such as
// what a list import found; Close ends it.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>
#include <vector>

class QAction;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

class TPdgTextResults : public TPVxDialog {
public:
    explicit TPdgTextResults(QWidget* parent = nullptr);

    void SetTitle(const std::string& text);
    void SetGroupCaption(const std::string& text);
    // Replaces the memo's lines.
    void SetLines(const std::vector<std::string>& lines);
    void actCloseExecute();

    QGroupBox* GroupBox1;
    QPlainTextEdit* Memo1;
    QAction* actClose;
    QPushButton* btnClose;
};
