// The close-early question (see TPdgCloseEarly.h).
#include "closeissue/dialog/TPdgCloseEarly.h"

#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPdgCloseEarly::TPdgCloseEarly(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("dgCloseEarly");
    setWindowTitle("Closing an Issue before Mailing the Current Issue");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Close Issue Warning", this);
    auto* texts = new QVBoxLayout(group);
    for (const char* text :
         {"Vextorial recommends that you mail your current issue before you close your next issue.",
          "However, you can close a future issue before mailing the currently closed issue by acknowledging that you "
          "want to close another issue before mailing your current issue.",
          "After you close a future issue, the reports for the current issue can be printed from the Archived Reports "
          "tab on the Print Reports dialog."}) {
        auto* label = new QLabel(text, group);
        label->setWordWrap(true);
        texts->addWidget(label);
    }
    layout->addWidget(group);
    CheckBox1 = new QCheckBox("Yes, I want to close another issue before mailing my current issue.", this);
    CheckBox1->setObjectName("CheckBox1");
    layout->addWidget(CheckBox1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnCloseAnyway = new QPushButton("Close &Anyway", this);
    btnCloseAnyway->setObjectName("btnCloseAnyway");
    auto* cancel = new QPushButton("&Cancel", this);
    buttons->addWidget(btnCloseAnyway);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    QObject::connect(btnCloseAnyway, &QPushButton::clicked, this, [this] { actCloseAnywayExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
}

void TPdgCloseEarly::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgCloseEarly::FormShow()
{
    CheckBox1->setChecked(true);
    CheckBox1->setChecked(false);
    CheckBox1Click();
}

void TPdgCloseEarly::CheckBox1Click()
{
    btnCloseAnyway->setEnabled(CheckBox1->isChecked());
}

void TPdgCloseEarly::actCloseAnywayExecute()
{
    if (List && List->IsListOpen()) {
        // The user's name is a value of the row, never part of the statement.
        TVxFBQuery q(List->dbcList, List->ibtList);
        q.SetSQL("insert into tbl_change_log (user_name, batch_name, table_name, operation, record_id, field_name, "
                 "old_value, new_value) values (:user_name, 'Close Issue Override', 'TBL_CHANGE_LOG', 'I', 0, "
                 "'NEW_VALUE', NULL, 'Override')");
        q.ParamByName("user_name").SetAsString(UserName);
        q.ExecQuery();
        List->ibtList.CommitRetaining();
    }
    done(1);
}

void TPdgCloseEarly::actCancelExecute()
{
    done(2);
}
