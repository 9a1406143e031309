// The text results dialog.
#include "import/dialog/TPdgTextResults.h"

#include "platform/ui/QtText.h"

#include <QAction>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

// Builds a fixed-layout window with one read-only memo and a Close button, which callers fill
// through the setters. The button takes its caption from the close action and passes its click on
// to it, so both routes end in actCloseExecute, which closes the dialog as accepted. Every control
// has a Qt parent that deletes it, so no destructor is needed.
TPdgTextResults::TPdgTextResults(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgTextResults");
    setWindowTitle(QStringLiteral("Text Results"));
    SetDesignSize(560, 360);
    GroupBox1 = new QGroupBox(QStringLiteral("Text Results"), this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 8, 384, 300);
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setGeometry(8, 20, 368, 272);
    actClose = new QAction(QStringLiteral("&Close"), this);
    actClose->setObjectName("actClose");
    connect(actClose, &QAction::triggered, this, [this] { actCloseExecute(); });
    btnClose = new QPushButton(actClose->text(), this);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(316, 316, 75, 25);
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, actClose, &QAction::trigger);
}

void TPdgTextResults::SetTitle(const std::string& text)
{
    setWindowTitle(vxui::ToQt(text));
}

void TPdgTextResults::SetGroupCaption(const std::string& text)
{
    GroupBox1->setTitle(vxui::ToQt(text));
}

void TPdgTextResults::SetLines(const std::vector<std::string>& lines)
{
    Memo1->clear();
    // An empty string gives a blank line between reports, and an empty list leaves the memo empty.
    for (const std::string& line : lines) Memo1->appendPlainText(vxui::ToQt(line));
}

void TPdgTextResults::actCloseExecute()
{
    done(QDialog::Accepted);
}
