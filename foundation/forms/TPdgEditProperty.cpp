// The one-key editor of the Properties Editor.
#include "foundation/forms/TPdgEditProperty.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <strings.h>

#include "foundation/config/TvxProperty.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

namespace {

// The button takes its caption from the action and triggers it, so the work hangs on the action
// alone.
QPushButton* ActionButton(QWidget* parent, const char* name, QAction* action, int x, int y, int w)
{
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(name);
    button->setGeometry(x, y, w, 25);
    // Otherwise a button with the focus would take over Enter from the dialog's default button.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

QAction* NamedAction(QWidget* owner, const char* name, const char* caption)
{
    // The owner deletes the action along with itself.
    auto* action = new QAction(QString::fromLatin1(caption), owner);
    action->setObjectName(name);
    return action;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(x, y, w, 17);
    return label;
}

}  // namespace

void TPdgEditProperty::SetPaneText(TPVxDialog& dialog, const std::string& text)
{
    // The pane is looked up by object name; a dialog without it is left as it is.
    if (auto* memo = dialog.findChild<QPlainTextEdit*>("mtVxExplanation")) memo->setPlainText(vxui::ToQt(text));
}

// Returns the state to hand back to UnpinQuickHelp. Without the box it returns false and changes
// nothing.
bool TPdgEditProperty::PinQuickHelp(TPVxDialog& dialog)
{
    auto* box = dialog.findChild<QCheckBox*>("cbVxShowExplanation");
    if (!box) return false;
    const bool remembered = box->isChecked();
    box->setChecked(true);
    return remembered;
}

void TPdgEditProperty::UnpinQuickHelp(TPVxDialog& dialog, bool remembered)
{
    if (auto* box = dialog.findChild<QCheckBox*>("cbVxShowExplanation")) box->setChecked(remembered);
}

TPdgEditProperty::TPdgEditProperty(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgEditProperty");
    setWindowTitle(QStringLiteral("Edit Property"));
    SetDesignSize(560, 200);
    // The pane shows the key's explanation, never hover help.
    HelpLocked = true;

    // The actions come first because the buttons below read their captions and connect to them.
    actOK = NamedAction(this, "actOK", "&OK");
    actCancel = NamedAction(this, "actCancel", "&Cancel");
    actSetDefault = NamedAction(this, "actSetDefault", "Set &Default Value");
    connect(actOK, &QAction::triggered, this, [this] {
        // Qt does not support exceptions passing from a slot through its event loop, so they end
        // here.
        try {
            actOKExecute();
        } catch (const std::exception& e) {
            // The store refused the value: say so and keep the dialog.
            vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
        }
    });
    connect(actCancel, &QAction::triggered, this, [this] { actCancelExecute(); });
    connect(actSetDefault, &QAction::triggered, this, [this] { actSetDefaultExecute(); });

    gbProperty = new QGroupBox(QStringLiteral("Property"), this);
    gbProperty->setObjectName("gbProperty");
    gbProperty->setGeometry(8, 8, 384, 120);
    lblValue = Label(gbProperty, "lblValue", QStringLiteral("Value:"), 8, 26, 80);
    Edit1 = new QLineEdit(gbProperty);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(90, 22, 286, 21);
    // The check box shares its place with the value label and Edit1; FormShow makes one or the
    // other visible.
    cbBooleanProperty = new QCheckBox(gbProperty);
    cbBooleanProperty->setObjectName("cbBooleanProperty");
    cbBooleanProperty->setGeometry(8, 24, 368, 17);
    lblDefault = Label(gbProperty, "lblDefault", QStringLiteral("Default:"), 8, 54, 80);
    lblDefaultValue = Label(gbProperty, "lblDefaultValue", {}, 90, 54, 286);
    lblConstraints = Label(gbProperty, "lblConstraints", QStringLiteral("Constraints:"), 8, 74, 80);
    lblConstraintValue = Label(gbProperty, "lblConstraintValue", {}, 90, 74, 286);
    btnSetDefault = ActionButton(gbProperty, "btnSetDefault", actSetDefault, 8, 92, 130);

    btnOK = ActionButton(this, "btnOK", actOK, 232, 140, 75);
    btnOK->setDefault(true);
    btnCancel = ActionButton(this, "btnCancel", actCancel, 316, 140, 75);
}

// Without a property the answer is false, so callers that go on to use Property test it
// themselves.
bool TPdgEditProperty::IsBoolean() const { return Property && Property->TypeName == "boolean"; }

void TPdgEditProperty::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    try {
        FormShow();
    } catch (const std::exception& e) {
        vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
        // Queued, so that the dialog is rejected after the running show event has finished, not in
        // the middle of it.
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    }
}

void TPdgEditProperty::FormShow()
{
    if (!Property) return;
    SetPaneText(*this, Property->Explanation);
    lblConstraintValue->setText(vxui::ToQt(Property->Constraint));
    lblDefaultValue->setText(vxui::ToQt(Property->DefaultValue));
    // The state is remembered at showing, as FormClose needs it to restore the box.
    rememberedHelp_ = PinQuickHelp(*this);
    const bool boolean = IsBoolean();
    lblValue->setVisible(!boolean);
    lblConstraints->setVisible(!boolean);
    lblConstraintValue->setVisible(!boolean);
    Edit1->setVisible(!boolean);
    cbBooleanProperty->setVisible(boolean);
    if (boolean) {
        cbBooleanProperty->setText(vxui::ToQt(Property->Title));
        gbProperty->setTitle(QStringLiteral("Boolean property"));
        // "True" and "TRUE" tick the box as well; any other text leaves it clear.
        cbBooleanProperty->setChecked(strcasecmp(Property->ValueText().c_str(), "true") == 0);
        cbBooleanProperty->setFocus();
    } else {
        gbProperty->setTitle(vxui::ToQt(Property->Title + " (" + Property->TypeName + ")"));
        // The echo mode is set before the text, so a secret value never stands readable in the
        // field.
        Edit1->setEchoMode(Property->Secret ? QLineEdit::Password : QLineEdit::Normal);
        Edit1->setText(vxui::ToQt(Property->ValueText()));
        Edit1->setFocus();
    }
}

void TPdgEditProperty::FormClose()
{
    TPVxDialog::FormClose();
    UnpinQuickHelp(*this, rememberedHelp_);
}

// Changes the control alone; the default is stored when the user confirms with OK.
void TPdgEditProperty::actSetDefaultExecute()
{
    if (!Property) return;
    if (IsBoolean())
        cbBooleanProperty->setChecked(strcasecmp(Property->DefaultValue.c_str(), "true") == 0);
    else
        Edit1->setText(vxui::ToQt(Property->DefaultValue));
}

void TPdgEditProperty::Store(const TVxVariant& value)
{
    // The value is set before the dialog closes: if SetValue throws, done is not reached, and the
    // handler of actOK shows the error over the open dialog.
    Property->SetValue(value);
    done(vxui::mrOk);
}

// Checks the input by the property's type and stores it through Store. A failed check shows its
// message and returns, which leaves the dialog open with the text for correction.
void TPdgEditProperty::actOKExecute()
{
    if (!Property) return;
    const std::string& type = Property->TypeName;
    if (type == "boolean") {
        Store(TVxVariant(cbBooleanProperty->isChecked()));
        return;
    }
    // Trimmed before the checks, so " 42 " reaches the integer check as "42".
    const std::string text = Trim(vxui::FromQt(Edit1->text()));
    if (type == "int32") {
        std::int32_t number = 0;
        if (!TvxProperty::TryStrToInt(text, number)) {
            vxui::MessageDlg(kInvalidInteger, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
            return;
        }
        Store(TVxVariant(number));
        return;
    }
    // The constraint selects this check, not the type. An int32 key has returned above and is not
    // subject to it.
    if (Property->Constraint == "MailerID" && !IsSixOrNineDigitCode(text)) {
        vxui::MessageDlg(kInvalidMailerID, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
        return;
    }
    // Passwords are stored as typed: the configuration applies no cipher.
    if (type == "string" || type == "password") Store(TVxVariant(text));
}

// Closes without calling Store, so the property keeps its value.
void TPdgEditProperty::actCancelExecute() { done(vxui::mrCancel); }
