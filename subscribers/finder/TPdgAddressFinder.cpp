// The subscriber picker (see TPdgAddressFinder.h).
#include "subscribers/finder/TPdgAddressFinder.h"

#include "platform/ui/MessageBox.h"
#include "subscribers/address/VxDialogButtons.h"
#include "platform/ui/QtText.h"
#include "subscribers/finder/TPdmFindAddress.h"
#include "subscribers/finder/TPfrFindAddress.h"
#include "subscribers/record/VxDialogSize.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

TPdgAddressFinder* dgAddressFinder = nullptr;

TPdgAddressFinder::TPdgAddressFinder(QWidget* parent)
    : TPVxDialog(parent), module_(std::make_unique<TPdmFindAddress>())
{
    setObjectName("PdgAddressFinder");
    // The first dialog alive holds the global; a second one leaves it alone, and the destructor
    // clears it only for its holder.
    if (!dgAddressFinder) dgAddressFinder = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    finder_ = new TPfrFindAddress(this);
    finder_->setObjectName("frFindAddress1");
    finder_->SetPickerMode(true);
    layout->addWidget(finder_, 1);
    AddOkCancelButtons(this, layout, [this] { actOKExecute(); });
    FitDialogToContents(*this, 960, 520);
}

TPdgAddressFinder::~TPdgAddressFinder()
{
    if (dgAddressFinder == this) dgAddressFinder = nullptr;
}

void TPdgAddressFinder::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgAddressFinder::FormShow()
{
    setWindowTitle(vxui::ToQt(suffix_.empty() ? designCaption_ : designCaption_ + " - " + suffix_));
    finder_->SetDataModule(module_.get());
    finder_->SetPickerMode(true);
    // The module and the picker mode must be set first: Initialize picks the filter by the mode
    // and searches through the module. The row can be focused only afterwards, once there are
    // rows.
    finder_->Initialize("");
    if (addressId_ > 0) finder_->GoToAddress(addressId_);
}

void TPdgAddressFinder::actOKExecute()
{
    // With no active search result FocusedAddressId throws, so done is not reached. With a result
    // but no focused row the id is 0, and callers must expect that after OK.
    addressId_ = finder_->FocusedAddressId();
    done(vxui::mrOk);
}
