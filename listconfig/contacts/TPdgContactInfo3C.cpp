/*
 * Edits the four contact records of the Marketing Mail statement through tables that pair each
 * record with the names of its edits. The constructor builds the pages and registers the edits;
 * FillAll then moves text in either direction by way of Fill. Records go to the edits on the first
 * activation after a show and come back only on OK, so Cancel leaves them as they were.
 * Page-turning keys reach FormKeyDown from the dialog's own key events and from the callback given
 * to CatchPageKeys, and a key set to 0 counts as used up.
 */
#include "listconfig/contacts/TPdgContactInfo3C.h"

#include "listconfig/contacts/ContactEdits.h"
#include "listconfig/setup/PageKeys.h"
#include "platform/ui/QtText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each record of the dialog with its edits.
const TPdgContactInfo3C::TRecordEdits kPermitHolderEdits {"tePermitHolder", "", "tePermitHolderPhone",
                                                          "tePermitHolderCustNo", "tePermitHolderEpsNo",
                                                          "tePermitHolderMailerID"};
// The entries follow the member order of TRecordEdits, and each name given must match an edit the
// constructor adds, since Fill looks it up with at(), which throws for an unknown name.
const TPdgContactInfo3C::TRecordEdits kMailingAgentEdits {"teMailingAgent", "", "teMailingAgentPhone",
                                                          "teMailingAgentCustNo", "", ""};
const TPdgContactInfo3C::TRecordEdits kListOwnerEdits {"teListOwner", "", "", "teListOwnerCustNo", "", ""};
const TPdgContactInfo3C::TRecordEdits kSignedByEdits {"", "teSignedBy", "teSignedByPhone", "", "", ""};

// Ends in a blank because AddPage appends the quoted area name directly.
const char* const kAreaText = "The following information will be printed on USPS form 3602 in the area labeled ";

}  // namespace

TPdgContactInfo3C::TPdgContactInfo3C(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgContactInfo3C");
    setWindowTitle("Marketing Mail Contact Information");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    layout->addWidget(pages_);

    auto* permit = AddPage("tsPermitHolder", "&Permit Holder",
                           "Permit Holder's Name and Address, and Email Address If Any");
    AddLines(permit, "tePermitHolder");
    Add(permit, "tePermitHolderPhone", "Phone:");
    AcceptDigits(Add(permit, "tePermitHolderCustNo", "CRID:"), 10);
    AcceptUpperAlphanumeric(Add(permit, "tePermitHolderEpsNo", "EPS Override:"), 40);
    AcceptDigits(Add(permit, "tePermitHolderMailerID", "Mailer ID:"), 9);
    auto* agent = AddPage("tsMailingAgent", "&Mailing Agent",
                          "Name and Address of Mailing Agent (If other than permit holder)");
    AddLines(agent, "teMailingAgent");
    Add(agent, "teMailingAgentPhone", "Phone:");
    AcceptDigits(Add(agent, "teMailingAgentCustNo", "CRID:"), 10);
    auto* owner = AddPage("tsListOwner", "&List Owner",
                          "Name and Address of Organization for Which Mailing Is Prepared (If other than permit "
                          "holder)");
    AddLines(owner, "teListOwner");
    AcceptDigits(Add(owner, "teListOwnerCustNo", "CRID:"), 10);
    auto* signer = AddPage("tsSignedBy", "&Signed By", "Certification");
    Add(signer, "teSignedBy", "Name:", 30);
    Add(signer, "teSignedByPhone", "Phone:");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("actOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    // The rule needs its check before ColourByValidation, which applies it at once.
    dvMailerID.SetCustomCheck(MailerIDCheck);
    ColourByValidation(Edit("tePermitHolderMailerID"), dvMailerID);
    // The callback gets the key alone, so Control is supplied here. FormKeyDown may set its
    // argument to 0, which changes only the lambda's copy.
    CatchPageKeys(this, [this](int key) { FormKeyDown(key, Qt::ControlModifier); });
    SetDesignSize(600, 420);
}

QFormLayout* TPdgContactInfo3C::AddPage(const char* name, const char* caption, const char* area)
{
    auto* page = new QWidget(pages_);
    page->setObjectName(name);
    pages_->addTab(page, caption);
    auto* form = new QFormLayout(page);
    AddPageText(form, std::string(kAreaText) + "\"" + area + "\"");
    return form;
}

QLineEdit* TPdgContactInfo3C::Add(QFormLayout* form, const std::string& name, const char* caption, int maxLength)
{
    auto* edit = AddContactEdit(form, name.c_str(), caption, maxLength);
    edits_[name] = edit;
    return edit;
}

// Builds names that Fill composes again in the same way: prefix teListOwner gives teListOwnerLine1
// to teListOwnerLine4. Both must number from 1.
void TPdgContactInfo3C::AddLines(QFormLayout* form, const std::string& prefix)
{
    static const char* const captions[] = {"Line 1:", "Line 2:", "Line 3:", "Line 4:"};
    for (int line = 1; line <= 4; ++line) Add(form, prefix + "Line" + std::to_string(line), captions[line - 1], 30);
}

QLineEdit* TPdgContactInfo3C::Edit(const std::string& name) const
{
    auto found = edits_.find(name);
    return found == edits_.end() ? nullptr : found->second;
}

// Moves one record in the direction toRecord tells; a field whose edit name is empty keeps its
// value. Text is not trimmed, but an address line of over 30 characters is cut by its edit when
// shown and comes back cut on OK.
void TPdgContactInfo3C::Fill(TVxAltContact& record, const TRecordEdits& edits, bool toRecord)
{
    auto move = [&](const std::string& name, std::string& field) {
        if (name.empty()) return;
        if (toRecord)
            field = vxui::FromQt(edits_.at(name)->text());
        else
            edits_.at(name)->setText(vxui::ToQt(field));
    };
    const std::string lines = edits.lines;
    if (!lines.empty()) {
        std::string* fields[] = {&record.Address.Line1, &record.Address.Line2, &record.Address.Line3,
                                 &record.Address.Line4};
        for (int line = 0; line < 4; ++line) move(lines + "Line" + std::to_string(line + 1), *fields[line]);
    }
    move(edits.name, record.Name);
    move(edits.phone, record.Phone);
    move(edits.customerNumber, record.USPSCustomerNumber);
    move(edits.capsNumber, record.USPSCapsNumber);
    move(edits.mailerID, record.MailerID);
}

void TPdgContactInfo3C::FillAll(bool toRecords)
{
    Fill(PermitHolder, kPermitHolderEdits, toRecords);
    Fill(MailingAgent, kMailingAgentEdits, toRecords);
    Fill(ListOwner, kListOwnerEdits, toRecords);
    Fill(SignedBy, kSignedByEdits, toRecords);
}

void TPdgContactInfo3C::FormActivate()
{
    TPVxDialog::FormActivate();
    // Filled once per show: coming back from another window keeps what
    // was typed.
    if (filled_) return;
    FillAll(false);
    filled_ = true;
}

void TPdgContactInfo3C::hideEvent(QHideEvent* event)
{
    // Lets the next show fill the edits again from the records, dropping what was typed before a
    // Cancel.
    filled_ = false;
    TPVxDialog::hideEvent(event);
}

// The base class sees the key first; if it sets it to 0, no page turns. A key that turned a page
// is set to 0 to tell the caller it is used up.
void TPdgContactInfo3C::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TPVxDialog::FormKeyDown(key, shift);
    if (key != 0 && TurnPage(pages_, key, shift)) key = 0;
}

void TPdgContactInfo3C::keyPressEvent(QKeyEvent* event)
{
    // Works on a copy, as the event's own key cannot be changed; a used key stops here so the base
    // class does not act on it a second time.
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    if (key == 0) return;
    TPVxDialog::keyPressEvent(event);
}

// Stores a Mailer ID coloured invalid like any other text; the colour does not hold back OK.
void TPdgContactInfo3C::actOKExecute()
{
    FillAll(true);
    accept();
}

void TPdgContactInfo3C::actCancelExecute() { reject(); }
