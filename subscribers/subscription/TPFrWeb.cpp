// The web account frame (see TPFrWeb.h).
#include "subscribers/subscription/TPFrWeb.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "subscribers/record/VxDialogSize.h"
#include "subscribers/subscription/VxRecordControls.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

// Shows the subscriber's web columns in edits and writes each one back to the subscriber row when
// its editing finishes. Load fills the controls and then raises loaded_, without which no handler
// writes; Unload lowers it again. The renewal date also carries a validity flag and a background
// tint, worked out from its text.
TPFrWeb::TPFrWeb(QWidget* parent) : QFrame(parent)
{
    setObjectName("frWeb");
    auto* rows = new QFormLayout(this);
    // The long caption takes a row of its own rather than squeezing its box.
    rows->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // Builds one captioned edit bound to a column. The handler keeps the field pointer for the
    // life of the frame, so the name passed in must be a string literal or live as long.
    auto edit = [this, rows](const char* caption, const char* name, const char* field) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        rows->addRow(caption, e);
        QObject::connect(e, &QLineEdit::editingFinished, this, [this, e, field] {
            if (loaded_) SetDataSetField(SubscriberRow(), field, TVxFBValue::FromString(vxui::FromQt(e->text())));
        });
        return e;
    };
    teUserName_ = edit("Username:", "teWebUserName", "WEB_USERNAME");
    tePassword_ = edit("Password:", "teWebPassword", "WEB_PASSWORD");
    tePassword_->setEchoMode(QLineEdit::Password);  // not shown in the clear
    teRenewalDate_ = new QLineEdit(this);
    teRenewalDate_->setObjectName("teWebRenewalDate");
    rows->addRow("Renewal Date (if different from the Newspaper Subscription renewal date):", teRenewalDate_);
    QObject::connect(teRenewalDate_, &QLineEdit::editingFinished, this, [this] {
        if (loaded_) renewalValid_ = AssignDateField(teRenewalDate_, "WEB_RENEWAL_DATE");
        ValidateRenewalDate();
    });
    lblWebId_ = new QLabel(this);
    lblWebId_->setObjectName("lblWebId");
    rows->addRow("Web ID (read-only):", lblWebId_);
    teExtraId_ = edit("External Auto-Renew ID:", "teWebExtraId", "WEB_EXTRA_ID");
    // Widths are in characters; ten hold a date such as 06/15/2024.
    for (auto [box, characters] : {std::pair<QWidget*, int>{teUserName_, 24}, {tePassword_, 24}, {teRenewalDate_, 10},
                                   {teExtraId_, 24}})
        WidenForCharacters(box, characters);
}

void TPFrWeb::Load()
{
    teUserName_->setText(vxui::ToQt(SubscriberField("WEB_USERNAME").AsString()));
    tePassword_->setText(vxui::ToQt(SubscriberField("WEB_PASSWORD").AsString()));
    teRenewalDate_->setText(vxui::ToQt(FieldDateText("WEB_RENEWAL_DATE")));
    lblWebId_->setText(vxui::ToQt(SubscriberField("WEB_ID").AsString()));
    teExtraId_->setText(vxui::ToQt(SubscriberField("WEB_EXTRA_ID").AsString()));
    // Raised only after the edits hold this subscriber's values, so that no handler can write a
    // former subscriber's text into the row.
    loaded_ = true;
    ValidateRenewalDate();
}

void TPFrWeb::Unload() { loaded_ = false; }

void TPFrWeb::ValidateRenewalDate()
{
    const std::string text = vxui::FromQt(teRenewalDate_->text().trimmed());
    // A blank date is valid, since the web renewal date is optional. An invalid one keeps its text
    // and is only tinted and flagged.
    renewalValid_ = text.empty() || IsValidDateText(text);
    teRenewalDate_->setStyleSheet(renewalValid_ ? QString() : QString("background-color: rgb(239, 223, 223);"));
}
