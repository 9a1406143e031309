// The OK and Cancel buttons (see VxDialogButtons.h).
#include "subscribers/address/VxDialogButtons.h"

#include "platform/ui/MessageBox.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

void AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout, std::function<void()> onOk)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, std::move(onOk));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [dialog] { dialog->done(vxui::mrCancel); });
    layout->addWidget(buttons);
}
