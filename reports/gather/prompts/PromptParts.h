// What the two weights prompts share: their OK and Cancel actions and
// buttons, and the reading of the fixed-column records they exchange.
#pragma once

#include <functional>
#include <string>

class QAction;
class QDialog;
class QPushButton;

struct TPromptButtons {
    QAction* actOK = nullptr;
    QAction* actCancel = nullptr;
    QPushButton* bbtn_ok = nullptr;
    QPushButton* bbtn_Cancel = nullptr;
};

// "&OK" and "&Cancel" at the bottom (top of the buttons at `top`), each
// button triggering its action, each action calling its handler.
TPromptButtons AddPromptButtons(QDialog& dialog, int top, std::function<void()> onOK, std::function<void()> onCancel);

// Characters from..from+length-1 (counted from 1) of a record; empty past its end.
std::string RecordField(const std::string& record, std::size_t from, std::size_t length);
// "T" (either case) at the position.
bool RecordFlag(const std::string& record, std::size_t at);
std::string FlagText(bool on);
