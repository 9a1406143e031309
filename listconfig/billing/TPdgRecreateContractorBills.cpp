/*
 * Rolls back the latest contractor bill from a confirmation dialog. Each showing looks up the bill
 * dates, which fills the label and decides whether OK can be pressed. OK runs the undo behind a
 * progress window and then sets the last bill key back to the previous bill's date. The dialog
 * ends as accepted once a bill was undone; with nothing to undo it shows a message and stays open.
 */
#include "listconfig/billing/TPdgRecreateContractorBills.h"

#include "foundation/text/VxDateTime.h"
#include "listconfig/billing/ContractorBilling.h"
#include "listconfig/billing/TPdgCloseContractor.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxStatusProgress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPdgRecreateContractorBills::TPdgRecreateContractorBills(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgRecreateContractorBills");
    setWindowTitle("Recreate Contractor Bills");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    Label1 = new QLabel("Contractor Bill Date: ", this);
    Label1->setObjectName("Label1");
    layout->addWidget(Label1);
    for (const char* line : {"To roll back your contractor bills for the above date, choose OK.",
                             "Choose Cancel if you do not want to roll back these contractor bills.",
                             "Repeat this step for each contractor bill date that needs to be recreated.",
                             "When you are ready to recreate your contractor bills, choose Task > Bill Contractors.",
                             "Note:", "Your old \"Bill - Contractors\" and \"Contractor Pay\" reports",
                             "are retained with your archived reports."})
        layout->addWidget(new QLabel(line, this));
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton("&OK", this);
    btnOK->setObjectName("actOK");
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actCancel");
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(btnOK, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    SetDesignSize(680, 300);
}

// The date is read on each show event and not in the constructor, so a dialog that is shown again
// follows the database.
void TPdgRecreateContractorBills::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgRecreateContractorBills::FormShow()
{
    TContractorBilling billing(dmList->dbcList, dmList->ibtList);
    // A transaction that is already open is used as it is; the Commit below ends it in either
    // case.
    if (!dmList->ibtList.InTransaction()) dmList->ibtList.StartTransaction();
    const TBillDates dates = billing.FindBillDates(Logger);
    dmList->ibtList.Commit();
    // A latest date of 0 means there is no bill: the label then ends after the colon and OK stays
    // disabled.
    Label1->setText(vxui::ToQt("Contractor Bill Date: " + (dates.latest > 0 ? DateToStrUS(dates.latest) : "")));
    btnOK->setEnabled(dates.latest > 0);
}

void TPdgRecreateContractorBills::actOKExecute()
{
    const std::unique_ptr<IVxStatusProgress> progress = NewStatusProgress();
    UndoLastBill(*progress);
}

void TPdgRecreateContractorBills::UndoLastBill(IVxStatusProgress& progress)
{
    progress.SetTask("Undoing the LAST Close of the Contractor Bills");
    progress.SetProgress(0);
    progress.Show();
    TContractorBilling billing(dmList->dbcList, dmList->ibtList);
    TBillDates undone;
    try {
        undone = billing.UndoLastBill(Logger, progress);
    } catch (...) {
        // The undo can fail with or without an open transaction, so this is checked before rolling
        // back. The exception goes on to the caller once the progress window is gone.
        if (dmList->ibtList.InTransaction()) dmList->ibtList.Rollback();
        progress.Hide();
        throw;
    }
    // The key is changed only after the undo has returned without an exception, so a failed undo
    // leaves the old date in place.
    if (undone.latest > 0) {
        progress.AddProgress("Undate the last contractor bill date in the config file");
        TPdgCloseContractor::SetLastBillKey(undone.previous);
    }
    progress.Hide();
    if (undone.latest <= 0) {
        vxui::MessageDlg(kNoBill, vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
        return;
    }
    done(QDialog::Accepted);
}

void TPdgRecreateContractorBills::actCancelExecute() { done(QDialog::Rejected); }
