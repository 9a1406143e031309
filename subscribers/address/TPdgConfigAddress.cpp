// The configuration address dialog (see TPdgConfigAddress.h).
#include "subscribers/address/TPdgConfigAddress.h"

#include "foundation/forms/TPVxDBStateEdit.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/forms/TPVxDBZIPEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/address/VxDialogButtons.h"
#include "subscribers/record/VxDialogSize.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Shows an address in a dialog and takes the edited text back on OK. The constructor builds one
// editor for each Part, and the tables below give its key, caption, object name and length.
// Showing the dialog runs FormShow, which fills the editors from texts_, and actOKExecute copies
// them back. With useConfig_ set, both directions also go through the configuration, under keys
// that start with prefix_.
TPdgConfigAddress* dgConfigAddress = nullptr;

namespace {

// These four tables are indexed by Part, so their order must match that enum; an entry moved in
// one alone would pair a caption with another part's key.
const char* const kKeys[] = {".Address.Firm", ".Address.Line1", ".Address.Line2",
                             ".Address.City", ".Address.State", ".Address.ZIP"};
const char* const kCaptions[] = {"Company:", "Line 1:", "Line 2:", "City:", "State:", "ZIP:"};
const char* const kNames[] = {"teFirm", "teLine1", "teLine2", "teCity", "teState", "teZip"};
const int kWidths[] = {30, 30, 30, 20, 2, 5};

}  // namespace

TPdgConfigAddress::TPdgConfigAddress(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgConfigAddress");
    setWindowTitle("Edit a Config API Address");
    // The first dialog built becomes the global one; later instances leave it as it is.
    if (!dgConfigAddress) dgConfigAddress = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    auto* form = new QFormLayout;
    for (int i = 0; i < PartCount; ++i) {
        VxDataAwareEdit* edit = nullptr;
        if (i == State) {
            edit = new TPVxDBStateEdit(this);
        } else if (i == Zip) {
            auto* zip = new TPVxDBZIPEdit(this);
            zip->Types = TVxZipSet{TVxZipLengths::ZIP5};
            edit = zip;
        } else {
            edit = new TPVxDBTextEdit(this);
            edit->setMaxLength(kWidths[i]);
        }
        edit->setObjectName(kNames[i]);
        // The second address line is the only part that may stay empty.
        edit->SetRequired(i != Line2);
        edits_[i] = edit;
        form->addRow(kCaptions[i], edit);
    }
    layout->addLayout(form);
    AddOkCancelButtons(this, layout, [this] { actOKExecute(); });
    FitDialogToContents(*this, 520, 260);
}

std::string TPdgConfigAddress::KeyOf(Part part) const
{
    // A prefix of "Owner" gives "Owner.Address.City" for the city; the dot is part of the table's
    // entry, so the prefix must not end in one.
    return prefix_ + kKeys[part];
}

void TPdgConfigAddress::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgConfigAddress::FormShow()
{
    for (int i = 0; i < PartCount; ++i) {
        // Without useConfig_ the editors show what texts_ already holds; with it, the stored
        // configuration replaces texts_ first.
        if (useConfig_) texts_[i] = GetConfigString(KeyOf(static_cast<Part>(i)));
        edits_[i]->setText(vxui::ToQt(texts_[i]));
    }
    edits_[Firm]->setFocus();
}

void TPdgConfigAddress::actOKExecute()
{
    for (int i = 0; i < PartCount; ++i) {
        texts_[i] = vxui::FromQt(edits_[i]->text());
        if (useConfig_) SetConfigString(KeyOf(static_cast<Part>(i)), texts_[i]);
    }
    // Closing comes last, so a caller that sees mrOk finds texts_, and the configuration if used,
    // already updated.
    done(vxui::mrOk);
}
