/*
 * Asks what to do with a rate that subscribers still hold: replace it, edit it or leave it.
 * RateId, RateName and the holder counts must be set before the dialog is shown, since FormShow
 * builds its texts from them. The dialog removes and reassigns nothing itself; the decision is
 * left in Choice and ReplacementRateId for the caller to act on.
 */
#include "listconfig/tables/TPdgRemoveRate.h"

#include "listconfig/tables/RateRules.h"
#include "listconfig/tables/TPdmRates.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPdgRemoveRate::TPdgRemoveRate(TPdmRates& data, QWidget* parent) : TPVxDialog(parent), data_(data)
{
    setObjectName("PdgRemoveRate");
    setWindowTitle("Remove Rate?");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    gbRate_ = new QGroupBox(this);
    auto* inner = new QVBoxLayout(gbRate_);
    lblAssigned_ = new QLabel(gbRate_);
    lblAssigned_->setWordWrap(true);
    lblAction_ = new QLabel(gbRate_);
    lblAction_->setWordWrap(true);
    lcbRates_ = new QComboBox(gbRate_);
    lcbRates_->setObjectName("lcbRates");
    lcbRates_->setMaxVisibleItems(19);
    inner->addWidget(lblAssigned_);
    inner->addWidget(new QLabel("Please select a replacement rate for these subscribers:", gbRate_));
    inner->addWidget(lcbRates_);
    inner->addWidget(lblAction_);
    layout->addWidget(gbRate_);
    auto* buttons = new QHBoxLayout;
    btnYes_ = new QPushButton("&Yes", this);
    btnYes_->setObjectName("actOK");
    auto* no = new QPushButton("&No", this);
    no->setObjectName("actCancel");
    auto* edit = new QPushButton("&Edit", this);
    edit->setObjectName("actEdit");
    buttons->addStretch();
    for (auto* b : {btnYes_, no, edit}) buttons->addWidget(b);
    layout->addLayout(buttons);
    QObject::connect(btnYes_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(no, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    QObject::connect(edit, &QPushButton::clicked, this, [this] { actEditExecute(); });
    // Qt sends activated only for a choice made by the user, not for changes from code, so
    // FormShow has to disable Yes itself.
    QObject::connect(lcbRates_, &QComboBox::activated, this, [this] { UpdateYesAction(); });
    SetDesignSize(520, 260);
}

void TPdgRemoveRate::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgRemoveRate::FormShow()
{
    const std::string key = std::to_string(RateId), holders = std::to_string(Holders);
    gbRate_->setTitle(vxui::ToQt("Remove Rate " + key + ": " + RateName + "?"));
    lblAssigned_->setText(vxui::ToQt(RateAssignedText(RateName, Holders, ActiveHolders)));
    lblAction_->setText(vxui::ToQt("Click Yes to remove rate " + RateName + " and reassign " + holders +
                                   " subscribers to the rate selected above. This action is irreversible!"
                                   " Or click Edit to make changes to the rate instead of removing it."));
    // Cleared first, so that showing the dialog again does not list the rates twice.
    lcbRates_->clear();
    TVxFBDataSet& others = data_.fdsOtherRates;
    // If the data set is not open the list stays empty, and Yes can't become enabled.
    if (others.Active())
        for (others.First(); !others.Eof(); others.Next()) {
            auto name = others.FieldByName("RATE_NAME");
            const int id = others.FieldByName("RATE_ID").AsInteger();
            // The rate's id travels as the item's data, where actOKExecute reads it back. A null
            // name leaves just the number, as in "Rate 7: ".
            lcbRates_->addItem(vxui::ToQt("Rate " + std::to_string(id) + ": " + (name.IsNull() ? "" : name.AsString())),
                               id);
        }
    // A combo box selects its first item when filled. Clearing the selection makes the user pick
    // the replacement on purpose, as the step can't be undone.
    lcbRates_->setCurrentIndex(-1);
    // Escape and the window's close button bypass actCancelExecute, so "none" must already be in
    // place when the dialog opens.
    Choice = TRemoveRateChoice::rrcNone;
    ReplacementRateId = -1;
    btnYes_->setEnabled(false);
}

void TPdgRemoveRate::UpdateYesAction() { btnYes_->setEnabled(lcbRates_->currentIndex() >= 0); }

// Yes is disabled without a selection, so the warning is met only when this is called directly.
// Both results are set before accept() ends the dialog.
bool TPdgRemoveRate::actOKExecute()
{
    if (lcbRates_->currentIndex() < 0) {
        vxui::MessageDlg(NoReplacementMessage, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return false;
    }
    ReplacementRateId = lcbRates_->currentData().toInt();
    Choice = TRemoveRateChoice::rrcReplace;
    accept();
    return true;
}

void TPdgRemoveRate::actCancelExecute()
{
    Choice = TRemoveRateChoice::rrcNone;
    reject();
}

// Closes with the same dialog result as No; only Choice tells the two apart, so a caller must read
// it even after a rejection.
void TPdgRemoveRate::actEditExecute()
{
    Choice = TRemoveRateChoice::rrcEdit;
    reject();
}
