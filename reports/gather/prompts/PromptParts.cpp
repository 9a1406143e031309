/*
 * Builds the OK and Cancel controls of a prompt and handles the text fields and flags of its
 * records. A button click goes through its action, so both end in the same handler. The dialog is
 * the parent of all four objects and deletes them, so the returned pointers own nothing.
 */
#include "reports/gather/prompts/PromptParts.h"

#include "reports/engine/values/ReportText.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>

TPromptButtons AddPromptButtons(QDialog& dialog, int top, std::function<void()> onOK, std::function<void()> onCancel)
{
    TPromptButtons b;
    b.actOK = new QAction("&OK", &dialog);
    b.actOK->setObjectName("actOK");
    b.actCancel = new QAction("&Cancel", &dialog);
    b.actCancel->setObjectName("actCancel");
    QObject::connect(b.actOK, &QAction::triggered, &dialog, std::move(onOK));
    QObject::connect(b.actCancel, &QAction::triggered, &dialog, std::move(onCancel));
    b.bbtn_ok = new QPushButton("&OK", &dialog);
    b.bbtn_ok->setObjectName("bbtn_ok");
    b.bbtn_ok->setGeometry(210, top, 80, 26);
    b.bbtn_Cancel = new QPushButton("&Cancel", &dialog);
    b.bbtn_Cancel->setObjectName("bbtn_Cancel");
    b.bbtn_Cancel->setGeometry(298, top, 80, 26);
    QObject::connect(b.bbtn_ok, &QPushButton::clicked, b.actOK, &QAction::trigger);
    QObject::connect(b.bbtn_Cancel, &QPushButton::clicked, b.actCancel, &QAction::trigger);
    return b;
}

std::string RecordField(const std::string& record, std::size_t from, std::size_t length)
{
    // A from of 0 wraps to a huge index and gives an empty text. A field that starts inside the
    // record is cut at its end: 6 characters from position 8 of a 10-character record give 3.
    return from - 1 < record.size() ? record.substr(from - 1, length) : std::string();
}

bool RecordFlag(const std::string& record, std::size_t at) { return Upper(RecordField(record, at, 1)) == "T"; }

std::string FlagText(bool on) { return on ? "T" : "F"; }
