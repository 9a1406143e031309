/*
 * Edits the delivery count override of one route. The caller passes a row to FormShow before
 * showing the dialog, typing moves the radio choice through CountChange, and actOKExecute turns
 * the choice and the text into Override, which the caller reads after acceptance.
 */
#include "listconfig/sampling/TPdgEditSaturation.h"

#include "foundation/text/VxStrUtil.h"
#include "platform/ui/QtText.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TPdgEditSaturation::TPdgEditSaturation(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgEditSaturation");
    setWindowTitle("Edit Saturation Count");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    auto* route = new QGroupBox("Saturation Route", this);
    auto* routeForm = new QFormLayout(route);
    lblZip = new QLabel(route);
    lblZip->setObjectName("lblZip");
    lblRoute = new QLabel(route);
    lblRoute->setObjectName("lblRoute");
    routeForm->addRow("ZIP:", lblZip);
    routeForm->addRow("Route:", lblRoute);
    layout->addWidget(route);
    auto* count = new QGroupBox("Saturation Count Override", this);
    auto* countForm = new QFormLayout(count);
    // Both radio buttons have the same parent, which is what makes Qt treat them as mutually
    // exclusive.
    rbUSPS = new QRadioButton("USPS Count:", count);
    rbUSPS->setObjectName("rbUSPS");
    rbYours = new QRadioButton("Your Count:", count);
    rbYours->setObjectName("rbYours");
    edOverride = new QLineEdit(count);
    edOverride->setObjectName("edOverride");
    // Four digits at most, so a typed count lies between 0 and 9999.
    edOverride->setMaxLength(4);
    edOverride->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), edOverride));
    lblUSPS = new QLabel(count);
    lblUSPS->setObjectName("lblUSPS");
    countForm->addRow(rbUSPS, lblUSPS);
    countForm->addRow(rbYours, edOverride);
    layout->addWidget(count);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("actOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actCancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // textEdited fires for the user's typing only, so the setText calls in FormShow and
    // actOKExecute do not move the radio choice.
    QObject::connect(edOverride, &QLineEdit::textEdited, this, [this] { CountChange(); });
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    SetDesignSize(440, 280);
}

void TPdgEditSaturation::FormShow(const TSamplingRow& row)
{
    lblZip->setText(vxui::ToQt(row.zip));
    lblRoute->setText(vxui::ToQt(Trim(row.carrt)));
    lblUSPS->setText(QString::number(row.delstatsMax));
    edOverride->setText(QString::number(row.override_));
    (row.override_ <= 0 ? rbUSPS : rbYours)->setChecked(true);
    // Starts from the stored value, so a cancelled dialog leaves Override equal to the row's own.
    Override = row.override_;
}

// The choice follows the text: an empty field or "0" selects the USPS count, "350" selects the
// user's count.
void TPdgEditSaturation::CountChange()
{
    bool number = false;
    const int value = edOverride->text().toInt(&number);
    (!number || value < 1 ? rbUSPS : rbYours)->setChecked(true);
}

void TPdgEditSaturation::actOKExecute()
{
    // An empty field counts as 0, which means no override even when the user's count is selected.
    if (edOverride->text().isEmpty()) edOverride->setText("0");
    Override = edOverride->text().toLongLong();
    // The radio button wins over the text: typing 350 and then choosing the USPS count gives 0.
    if (rbUSPS->isChecked() && Override > 0) Override = 0;
    accept();
}
