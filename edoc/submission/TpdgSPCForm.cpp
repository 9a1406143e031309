// The manual cancel form (see TpdgSPCForm.h).
#include "edoc/submission/TpdgSPCForm.h"

#include "platform/ui/QtText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

TpdgSPCForm::TpdgSPCForm(QWidget* owner) : QDialog(owner)
{
    setObjectName("pdgSPCForm");
    setWindowTitle("Special PostalOne! Cancel");
    auto* layout = new QFormLayout(this);
    edJobID = new QLineEdit(this);
    edJobID->setObjectName("edJobID");
    edMailingGroupID = new QLineEdit(this);
    edMailingGroupID->setObjectName("edMailingGroupID");
    layout->addRow("Job ID", edJobID);
    layout->addRow("Mailing Group ID", edMailingGroupID);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

bool TpdgSPCForm::Ask(std::string& jobID, std::string& mailingGroupID)
{
    edJobID->clear();
    edMailingGroupID->clear();
    if (exec() != QDialog::Accepted) return false;
    jobID = vxui::FromQt(edJobID->text());
    mailingGroupID = vxui::FromQt(edMailingGroupID->text());
    return true;
}
