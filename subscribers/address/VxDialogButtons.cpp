// The OK and Cancel buttons (see VxDialogButtons.h).
#include "subscribers/address/VxDialogButtons.h"

#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

// Builds the buttons for dialogs and frames and wires them to the handlers passed in. OK only runs
// its handler, which must close the dialog itself, while Cancel closes it directly.
void AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout, std::function<void()> onOk)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, std::move(onOk));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [dialog] { dialog->done(vxui::mrCancel); });
    layout->addWidget(buttons);
}

QAction* AddActionButton(QWidget* owner, QBoxLayout* row, const char* name, const char* caption,
                         std::function<void()> handler)
{
    auto* act = new QAction(caption, owner);
    act->setObjectName(name);
    QObject::connect(act, &QAction::triggered, owner, std::move(handler));
    auto* button = new QPushButton(caption, owner);
    // Drops a three-letter prefix, so "actAdd" names the button "btnAdd".
    button->setObjectName(QString("btn") + QString(name).mid(3));
    // In a dialog, push buttons are auto-default, and Enter could otherwise press this one.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, act, &QAction::trigger);
    // Runs only on later changes; at the start both have the same caption and are enabled.
    QObject::connect(act, &QAction::changed, button, [button, act] {
        button->setEnabled(act->isEnabled());
        button->setText(act->text());
    });
    row->addWidget(button);
    return act;
}
