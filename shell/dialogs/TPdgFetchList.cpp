// The locked-list dialog.
#include "shell/dialogs/TPdgFetchList.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

TPdgFetchList* dgFetchList = nullptr;

TPdgFetchList::TPdgFetchList(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgFetchList");
    setWindowTitle(QStringLiteral("Locked List Encountered"));
    SetDesignSize(560, 230);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 8, 384, 176);
    const char* texts[] = {
        "Your list is currently locked, because you sent it to Vextorial Client Solutions.",
        "If Vextorial Client Solutions has notified you that your list is ready, choose Fetch.",
        "Otherwise choose OK, which will close your list.",
        "If you have resolved the problem on your own and you no longer need to have Vextorial Client Solutions "
        "look at your list, choose Cancel.",
    };
    int top = 20;
    for (const char* text : texts) {
        auto* label = new QLabel(QString::fromLatin1(text), GroupBox1);
        label->setWordWrap(true);
        label->setGeometry(8, top, 368, 34);
        top += 38;
    }
    auto button = [this](const char* name, const char* caption, int x, void (TPdgFetchList::*handler)()) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(name);
        b->setGeometry(x, 194, 75, 25);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    button("btnFetch", "&Fetch", 150, &TPdgFetchList::actFetchExecute);
    button("btnOK", "&OK", 233, &TPdgFetchList::actOKExecute)->setDefault(true);
    button("btnCancel", "&Cancel", 316, &TPdgFetchList::actCancelExecute);
}

void TPdgFetchList::FormShow()
{
    Choice = 0;
    GroupBox1->setTitle(vxui::ToQt(ListName));
}

int TPdgFetchList::Execute()
{
    FormShow();
    return exec();
}

void TPdgFetchList::actOKExecute()
{
    Choice = 0;
    done(QDialog::Rejected);
}

void TPdgFetchList::actCancelExecute()
{
    if (vxui::MessageDlg("Are you sure you want to cancel your autosupport request for this list?",
                         vxui::MsgDlgType::mtConfirmation, vxui::mbYesNo, this) != vxui::mrYes)
        return;
    Choice = 1;
    done(QDialog::Accepted);
}

void TPdgFetchList::actFetchExecute()
{
    Choice = 2;
    done(QDialog::Accepted);
}
