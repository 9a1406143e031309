/*
 * Builds the captioned line edits and page texts of the contact dialogs and attaches typing and
 * colouring rules to edits the caller passes in. The validators and connections are bound to their
 * edit and go away with it.
 */
#include "listconfig/contacts/ContactEdits.h"

#include "foundation/forms/VxDataAwareEdit.h"
#include "platform/ui/QtText.h"

#include <QFormLayout>
#include <QLabel>
#include <QRegularExpressionValidator>

QLineEdit* AddContactEdit(QFormLayout* form, const char* name, const char* caption, int maxLength)
{
    // The form must already sit on its page, because the page becomes the edit's parent and so its
    // owner.
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(name);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    form->addRow(caption, edit);
    return edit;
}

void AcceptDigits(QLineEdit* edit, int length)
{
    edit->setMaxLength(length);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
}

void AcceptUpperAlphanumeric(QLineEdit* edit, int length)
{
    edit->setMaxLength(length);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Z0-9]*"), edit));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text) return;
        const int at = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(at);
    });
}

// The rule is captured by reference, so it must outlive the edit's last text change. textChanged
// also fires for text set by the program, so filled-in values are coloured as well as typed ones.
void ColourByValidation(QLineEdit* edit, const TVxDataValidation& rule)
{
    auto recolour = [edit, &rule] {
        const bool valid = rule.Validate(TVxVariant(vxui::FromQt(edit->text()))).Valid;
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, valid ? QColor(Qt::white) : clVxInvalid);
        edit->setPalette(palette);
        edit->setProperty("vxInvalid", !valid);
    };
    QObject::connect(edit, &QLineEdit::textChanged, edit, recolour);
    // Colours the starting text, for which no signal comes.
    recolour();
}

void AddPageText(QFormLayout* form, const std::string& text)
{
    auto* label = new QLabel(vxui::ToQt(text), form->parentWidget());
    label->setWordWrap(true);
    form->addRow(label);
}
