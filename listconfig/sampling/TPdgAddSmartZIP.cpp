/*
 * Asks for one new ZIP and lets OK through only when it is complete and free. Each text change
 * runs ZipChange, which checks the digits, asks the caller's lookup and switches the OK button;
 * actOKExecute relies on that button state, copies the text to ChosenZip and accepts.
 */
#include "listconfig/sampling/TPdgAddSmartZIP.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

TPdgAddSmartZIP::TPdgAddSmartZIP(std::function<std::string(const std::string&)> zipTab, QWidget* parent)
    : TPVxDialog(parent), zipTab_(std::move(zipTab))
{
    setObjectName("PdgAddSmartZIP");
    setWindowTitle("Add Smart Sampling ZIP");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    auto* group = new QGroupBox("ZIP", this);
    auto* inner = new QVBoxLayout(group);
    edZIP = new QLineEdit(group);
    edZIP->setObjectName("edZIP");
    edZIP->setMaxLength(5);
    // Limits typing to digits, but text set by code bypasses a validator, so ZipChange checks
    // again.
    edZIP->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), edZIP));
    inner->addWidget(edZIP);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton("&OK", this);
    btnOK->setObjectName("actOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actCancel");
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(edZIP, &QLineEdit::textChanged, this, [this] { ZipChange(); });
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    SetDesignSize(420, 170);
}

void TPdgAddSmartZIP::showEvent(QShowEvent* event)
{
    // Showing the dialog resets it, so one object can be used again without the previous ZIP in
    // the field.
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgAddSmartZIP::FormShow()
{
    edZIP->clear();
    edZIP->setFocus();
    // Needed besides clear(), which emits no textChanged when the field is already empty.
    btnOK->setEnabled(false);
}

void TPdgAddSmartZIP::ZipChange()
{
    const std::string zip = vxui::FromQt(edZIP->text());
    // The lambda takes unsigned char because isdigit is undefined for negative char values.
    const bool valid = zip.size() == 5 && std::all_of(zip.begin(), zip.end(), [](unsigned char c) { return std::isdigit(c); });
    if (!valid) {
        btnOK->setEnabled(false);
        return;
    }
    // Without a lookup every complete ZIP counts as free. The lookup's text is placed inside the
    // warning sentence, so it has to read as a phrase of place.
    const std::string tab = zipTab_ ? zipTab_(zip) : std::string();
    btnOK->setEnabled(tab.empty());
    if (!tab.empty())
        vxui::MessageDlg("ZIP " + zip + " is already in use " + tab + ". Please choose a different ZIP.",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
}

void TPdgAddSmartZIP::actOKExecute()
{
    // Covers calls that do not come from the button. ChosenZip changes only on this path, so after
    // a cancel it still holds its earlier value.
    if (!btnOK->isEnabled()) return;
    ChosenZip = vxui::FromQt(edZIP->text());
    accept();
}
