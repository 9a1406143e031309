// TPdgContactInfo3C: "Marketing Mail Contact Information", the permit
// holder, mailing agent, list owner and signer the Marketing Mail postage
// statement names. The caller fills the public records, shows the dialog
// and reads them back after OK. Texts are kept exactly as typed.
#pragma once

#include "foundation/data/VxDataValidation.h"
#include "foundation/forms/VxDialog.h"
#include "listconfig/contacts/TVxContact.h"

#include <map>
#include <string>

class QFormLayout;
class QLineEdit;
class QTabWidget;

class TPdgContactInfo3C : public TPVxDialog {
public:
    explicit TPdgContactInfo3C(QWidget* parent = nullptr);

    TVxAltContact PermitHolder, MailingAgent, ListOwner, SignedBy;

    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    bool FormCloseQuery() { return true; }
    void actOKExecute();
    void actCancelExecute();

    QLineEdit* Edit(const std::string& name) const;
    QTabWidget* Pages() const { return pages_; }

    // The edits of one record: its four lines (when it has them) and the
    // named edits of its other fields; empty names stand for fields
    // without an edit.
    struct TRecordEdits {
        const char* lines;  // prefix of the four line edits
        const char* name;
        const char* phone;
        const char* customerNumber;
        const char* capsNumber;
        const char* mailerID;
    };

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QFormLayout* AddPage(const char* name, const char* caption, const char* area);
    QLineEdit* Add(QFormLayout* form, const std::string& name, const char* caption, int maxLength = 0);
    void AddLines(QFormLayout* form, const std::string& prefix);
    void FillAll(bool toRecords);
    void Fill(TVxAltContact& record, const TRecordEdits& edits, bool toRecord);

    TVxDataValidation dvMailerID;
    QTabWidget* pages_ = nullptr;
    std::map<std::string, QLineEdit*> edits_;
    bool filled_ = false;
};
