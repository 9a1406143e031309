// TPdgContactInfo2cn: "Periodical Mail Contact Information", the people and
// firms the Periodicals postage statement and the CASS report name. The
// caller fills the public records, shows the dialog and reads them back
// after OK; nothing reaches the configuration before the Configure List
// dialog saves.
#pragma once

#include "foundation/data/VxDataValidation.h"
#include "foundation/forms/VxDialog.h"
#include "listconfig/contacts/TVxContact.h"

#include <map>
#include <string>

class QLabel;
class QLineEdit;
class QTabWidget;

class TPdgContactInfo2cn : public TPVxDialog {
public:
    explicit TPdgContactInfo2cn(QWidget* parent = nullptr);

    TVxContact Publisher, OwnerOrAgent, Form3541Contact, Publication, MailingAgent;
    std::string MailingAgentPhone, MailingAgentNumber, MailingAgentPermitNumber;

    void FormShow();
    void FormHide();
    void FormClose() override;
    bool FormCloseQuery() { return true; }
    void actOKExecute();
    void actCancelExecute();
    // A publisher address edit changed: an address other than the stored
    // one loses its CASS result.
    void CheckCASS();

    QLineEdit* Edit(const std::string& name) const;
    QTabWidget* Pages() const { return pages_; }
    QLabel* CassWord() const { return lblCASS_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildPublisherPage();
    void BuildAgentPages();
    QLineEdit* Add(class QFormLayout* form, const char* name, const char* caption, int maxLength = 0);
    void SetText(const char* name, const std::string& text);
    std::string Text(const char* name) const;
    std::string PhoneDigits(const char* name) const;

    TVxDataValidation dvMailerID;
    QTabWidget* pages_ = nullptr;
    QLabel *imgCASS_ = nullptr, *lblCASS_ = nullptr;
    std::map<std::string, QLineEdit*> edits_;
    bool shown_ = false;
};
