/*
 * Shows and edits the contact records of the Periodicals paperwork on tabbed pages. The
 * constructor builds the pages and registers each line edit under its object name, and the other
 * methods reach the edits through that map. Showing the dialog runs FormShow, which copies the
 * records into the edits; OK copies them back, trimmed, and accepts. The publisher address is the
 * exception: while the dialog is up, CheckCASS writes each change straight into Publisher.Address
 * and drops its CASS result. The flag shown_ keeps that check quiet while FormShow fills the
 * edits.
 */
#include "listconfig/contacts/TPdgContactInfo2cn.h"

#include "foundation/text/VxStrUtil.h"
#include "listconfig/contacts/ContactEdits.h"
#include "platform/ui/QtText.h"
#include "subscribers/address/VxCassStatus.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// FormShow reformats these after filling them and looks each up by name, so an entry here needs an
// edit registered by Add.
const char* const kPhoneEdits[] = {"tePhone", "teContactPhone", "teMAPhone"};
// Together these make up the address CheckCASS compares; a change to any of them can void the CASS
// result.
const char* const kPublisherAddressEdits[] = {"teAddr1", "teAddr2", "teCity", "teState", "teZip"};

QFormLayout* AddPage(QTabWidget* pages, const char* name, const char* caption, const std::string& text)
{
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    pages->addTab(page, caption);
    auto* form = new QFormLayout(page);
    if (!text.empty()) AddPageText(form, text);
    return form;
}

}  // namespace

TPdgContactInfo2cn::TPdgContactInfo2cn(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgContactInfo2cn");
    setWindowTitle("Periodical Mail Contact Information");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    layout->addWidget(pages_);
    BuildPublisherPage();
    BuildAgentPages();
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
    // The check is set before the edit is coloured, because ColourByValidation runs the rule at
    // once. The edit must exist by then too, so both steps come after the pages are built.
    dvMailerID.SetCustomCheck(MailerIDCheck);
    ColourByValidation(Edit("teMailerID"), dvMailerID);
    SetDesignSize(720, 520);
}

// Registers the edit under its object name. A second edit with the same name would replace the
// first in the map, and FormShow and actOKExecute would no longer reach the first.
QLineEdit* TPdgContactInfo2cn::Add(QFormLayout* form, const char* name, const char* caption, int maxLength)
{
    auto* edit = AddContactEdit(form, name, caption, maxLength);
    edits_[name] = edit;
    return edit;
}

// Gives null for an unknown name; Text and PhoneDigits use the result unchecked, so they take
// registered names only.
QLineEdit* TPdgContactInfo2cn::Edit(const std::string& name) const
{
    auto found = edits_.find(name);
    return found == edits_.end() ? nullptr : found->second;
}

void TPdgContactInfo2cn::BuildPublisherPage()
{
    auto* form = AddPage(pages_, "tsPublisher", "Publisher",
                         "The address prints on USPS form 3541 in the areas labeled Publication Title and Owner or "
                         "News Agent. Both the name and the address print on the CASS (3553) Report.");
    Add(form, "teName", "Person's Name:", 30);
    Add(form, "teAddr1", "Address Line 1:", 30);
    Add(form, "teAddr2", "Address Line 2:", 30);
    Add(form, "teCity", "City:", 20);
    auto* state = Add(form, "teState", "State:", 2);
    AcceptUpperAlphanumeric(state, 2);
    auto* zip = Add(form, "teZip", "ZIP:", 10);
    // Letters and the space let foreign postal codes in, such as K1A 0B1; the limit of 10 just
    // fits a ZIP+4 such as 12345-6789.
    zip->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Za-z -]*"), zip));
    auto* cass = new QHBoxLayout;
    imgCASS_ = new QLabel(this);
    imgCASS_->setObjectName("imgCASS");
    lblCASS_ = new QLabel(this);
    lblCASS_->setObjectName("lblCASS");
    cass->addWidget(imgCASS_);
    cass->addWidget(lblCASS_);
    cass->addStretch();
    form->addRow("CASS Status:", cass);
    Add(form, "teEmail", "Email Address:", 80);
    Add(form, "tePhone", "Phone Number:", 14);
    AcceptDigits(Add(form, "teUSPSCustNo", "CRID:"), 10);
    AcceptUpperAlphanumeric(Add(form, "teUSPSEpsNo", "EPS Override:"), 40);
    AcceptUpperAlphanumeric(Add(form, "teMailerID", "Mailer ID:"), 9);
    // Connected to textChanged, which setText raises as well as typing, hence the shown_ test in
    // CheckCASS.
    for (const char* name : kPublisherAddressEdits)
        QObject::connect(edits_[name], &QLineEdit::textChanged, this, [this] { CheckCASS(); });
}

void TPdgContactInfo2cn::BuildAgentPages()
{
    auto* agent = AddPage(pages_, "tsOwnerOrAgent", "Owner or Agent",
                          "This information prints on USPS form 3541 in the area labeled publication title and owner "
                          "or news agent name. It is also printed at the bottom of the page for Owner or Agents Name.");
    Add(agent, "teAgent", "Person's Name:", 30);
    auto* contact = AddPage(pages_, "tsForm3541Contact", "Form 3541 Contact",
                            "This information prints on USPS form 3541 in the area labeled Name and Telephone Number "
                            "of Contact person in Publishers Office.");
    Add(contact, "teContact", "Person's Name:", 30);
    Add(contact, "teContactPhone", "Phone Number:", 14);
    auto* mailer = AddPage(pages_, "tsMailingAgent", "Mailing Agent",
                           "This information prints on USPS form 3541 in the area labeled Mailing Agent.");
    Add(mailer, "teMAName", "Person's Name:");
    Add(mailer, "teMALine1", "Address Line 1:");
    Add(mailer, "teMALine2", "Address Line 2:");
    Add(mailer, "teMACity", "City:");
    Add(mailer, "teMAState", "State:");
    Add(mailer, "teMAZip", "ZIP:");
    Add(mailer, "teMAPhone", "Phone Number:", 14);
    AcceptDigits(Add(mailer, "teMACustomerNo", "CRID:"), 10);
    Add(mailer, "teMAPCImprintPermitNo", "Printer/Consolidator Imprint Permit Number:");
    AddPage(pages_, "tsForm3526", "Form 3526",
            "The Form 3526 dialog has been moved to the Advanced Dialog that appears when you print the 3526 "
            "Statement of Ownership from the Current Reports tab.");
}

void TPdgContactInfo2cn::SetText(const char* name, const std::string& text) { edits_[name]->setText(vxui::ToQt(text)); }

std::string TPdgContactInfo2cn::Text(const char* name) const { return Trim(vxui::FromQt(Edit(name)->text())); }

// Stores the phone through DigitsOnly, since the edit holds it as FormatPhoneNumber laid it out
// for display.
std::string TPdgContactInfo2cn::PhoneDigits(const char* name) const
{
    return Trim(DigitsOnly(vxui::FromQt(Edit(name)->text())));
}

// Each show event refills the edits, so the caller has to set the records before showing the
// dialog.
void TPdgContactInfo2cn::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgContactInfo2cn::hideEvent(QHideEvent* event)
{
    FormHide();
    TPVxDialog::hideEvent(event);
}

void TPdgContactInfo2cn::FormShow()
{
    // Keeps CheckCASS out until the edits are complete. Otherwise setting teAddr1 on a fresh
    // dialog would find the city edit still empty against a stored city of, say, Troy, clear the
    // CASS status and overwrite the record's city with nothing before it was copied to its edit.
    shown_ = false;
    const auto& address = Publisher.Address;
    SetText("teName", Publisher.Name);
    SetText("teAddr1", address.Line1);
    SetText("teAddr2", address.Line2);
    SetText("teCity", address.City);
    SetText("teState", address.State);
    SetText("teZip", address.ZIP);
    SetText("teEmail", Publisher.email);
    SetText("tePhone", Publisher.Phone);
    SetText("teUSPSCustNo", Publisher.USPSCustomerNumber);
    SetText("teUSPSEpsNo", Publisher.USPSCapsNumber);
    SetText("teMailerID", Publisher.MailerID);
    SetText("teAgent", OwnerOrAgent.Name);
    SetText("teContact", Form3541Contact.Name);
    SetText("teContactPhone", Form3541Contact.Phone);
    SetText("teMAName", MailingAgent.Name);
    SetText("teMALine1", MailingAgent.Address.Line1);
    SetText("teMALine2", MailingAgent.Address.Line2);
    SetText("teMACity", MailingAgent.Address.City);
    SetText("teMAState", MailingAgent.Address.State);
    SetText("teMAZip", MailingAgent.Address.ZIP);
    SetText("teMAPhone", MailingAgentPhone);
    SetText("teMACustomerNo", MailingAgentNumber);
    SetText("teMAPCImprintPermitNo", MailingAgentPermitNumber);
    for (const char* name : kPhoneEdits) SetText(name, FormatPhoneNumber(vxui::FromQt(edits_[name]->text()), true));
    ShowCassStatusImage(address.CassStatus, imgCASS_, lblCASS_);
    shown_ = true;
    pages_->setCurrentIndex(0);
}

void TPdgContactInfo2cn::FormHide() { shown_ = false; }

// Resets only the CASS display; Publisher.Address.CassStatus stays as it is for the caller to read
// after closing.
void TPdgContactInfo2cn::FormClose()
{
    TPVxDialog::FormClose();
    ShowCassStatusImage(0, imgCASS_, lblCASS_);
}

// Compares the edits untrimmed with the live record and, on a difference, takes the new text over
// at once. The result does not come back: adding a letter to the city and deleting it again
// restores the address, but the first change has already set CassStatus and CassID to 0.
void TPdgContactInfo2cn::CheckCASS()
{
    if (!shown_) return;
    auto& address = Publisher.Address;
    const std::string line1 = vxui::FromQt(Edit("teAddr1")->text()), line2 = vxui::FromQt(Edit("teAddr2")->text()),
                      city = vxui::FromQt(Edit("teCity")->text()), state = vxui::FromQt(Edit("teState")->text()),
                      zip = vxui::FromQt(Edit("teZip")->text());
    if (line1 == address.Line1 && line2 == address.Line2 && city == address.City && state == address.State &&
        zip == address.ZIP) {
        update();
        return;
    }
    address.CassStatus = 0;
    address.CassID = 0;
    ShowCassStatusImage(0, imgCASS_, lblCASS_);
    address.Line1 = line1;
    address.Line2 = line2;
    address.City = city;
    address.State = state;
    address.ZIP = zip;
}

// Copies the edits into the records, then accepts, so the records are complete when the dialog
// ends. CassStatus and CassID are not touched, as CheckCASS has dealt with them during typing; a
// trailing blank typed into the address has cleared them even though Text trims it here.
void TPdgContactInfo2cn::actOKExecute()
{
    Publisher.Name = Text("teName");
    Publisher.Address.Line1 = Text("teAddr1");
    Publisher.Address.Line2 = Text("teAddr2");
    Publisher.Address.City = Text("teCity");
    Publisher.Address.State = Text("teState");
    Publisher.Address.ZIP = Text("teZip");
    Publisher.email = Text("teEmail");
    Publisher.Phone = PhoneDigits("tePhone");
    Publisher.USPSCustomerNumber = Text("teUSPSCustNo");
    Publisher.USPSCapsNumber = Text("teUSPSEpsNo");
    Publisher.MailerID = Text("teMailerID");
    OwnerOrAgent.Name = Text("teAgent");
    Form3541Contact.Name = Text("teContact");
    Form3541Contact.Phone = PhoneDigits("teContactPhone");
    MailingAgent.Name = Text("teMAName");
    MailingAgent.Address.Line1 = Text("teMALine1");
    MailingAgent.Address.Line2 = Text("teMALine2");
    MailingAgent.Address.City = Text("teMACity");
    MailingAgent.Address.State = Text("teMAState");
    MailingAgent.Address.ZIP = Text("teMAZip");
    MailingAgentPhone = PhoneDigits("teMAPhone");
    MailingAgentNumber = Text("teMACustomerNo");
    MailingAgentPermitNumber = Text("teMAPCImprintPermitNo");
    accept();
}

// Writes nothing itself, but address changes already made by CheckCASS stay in Publisher, so the
// caller must use the records only after OK.
void TPdgContactInfo2cn::actCancelExecute() { reject(); }
