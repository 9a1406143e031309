/*
 * Carries one field's text between a data source and a line edit. DataChange loads the field into
 * the control, each user edit runs through UserChanged and the control's own Filter, and leaving
 * the control runs ExitControl, which acts only when the value differs from fieldText_. The write
 * into the field itself happens in WriteField. Replacements made by the control go through
 * ReplaceText under selfChange_, so OnChange does not report them.
 */
#include "foundation/forms/VxDataAwareEdit.h"

#include "foundation/text/VxStrUtil.h"
#include "platform/ui/Beep.h"
#include "platform/ui/QtText.h"

#include <QKeyEvent>


VxDataAwareEdit::VxDataAwareEdit(QWidget* parent) : QLineEdit(parent)
{
    // textEdited comes only from the user's edits, while textChanged also follows setText. The
    // filter therefore hangs on the first and the notice for unbound edits on the second.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) { UserChanged(text); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString&) { AnyChange(); });
}

void VxDataAwareEdit::SetReadOnly(bool value)
{
    readOnly_ = value;
    UpdateReadOnly();
}

void VxDataAwareEdit::SetRequired(bool value)
{
    // Checked again at once, since a control's IsValidText may depend on GetRequired.
    required_ = value;
    GetValid();
}

bool VxDataAwareEdit::GetValid()
{
    valid_ = IsValidText(GetText());
    ShowValidity(valid_);
    return valid_;
}

std::string VxDataAwareEdit::GetText() const
{
    return vxui::FromQt(text());
}

void VxDataAwareEdit::SetText(const std::string& text)
{
    setText(vxui::ToQt(text));
    previousText_ = text;
    GetValid();
}

void VxDataAwareEdit::ShowValidity(bool valid)
{
    const QColor wanted = valid ? QColor(Qt::white) : clVxInvalid;
    if (palette().color(QPalette::Base) == wanted)
        return;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, wanted);
    setPalette(colours);
}

void VxDataAwareEdit::ReplaceText(const std::string& text)
{
    // The old flag is put back rather than cleared, so a nested call does not end the outer one's
    // protection early.
    const bool before = selfChange_;
    selfChange_ = true;
    setText(vxui::ToQt(text));
    previousText_ = text;
    selfChange_ = before;
}

std::string VxDataAwareEdit::ShownText(const std::string& fieldText) const
{
    return Trim(fieldText);
}

void VxDataAwareEdit::UpdateReadOnly()
{
    const IVxDataSource* source = GetDataSource();
    // Qt's read-only state is derived: the caller's readOnly_ or, for controls that ask for it, a
    // record not being edited. Change readOnly_ through SetReadOnly, or the two drift apart.
    const bool browsing = ReadOnlyWhileBrowsing() && source != nullptr && !source->IsEditing();
    setReadOnly(readOnly_ || browsing);
}

// The user typed, pasted or deleted: filter the whole text by the control's rules.
void VxDataAwareEdit::UserChanged(const QString& shown)
{
    if (selfChange_ || readOnly_)
        return;
    if (Field() != nullptr) {
        GetDataSource()->Modified();
        if (OnChange)
            OnChange();
    }
    const std::string text = vxui::FromQt(shown);
    const Filtered result = Filter(text);
    if (result.text != text) {
        // Taken before ReplaceText, because setText moves the caret to the end. The new position
        // is capped at the text length: caret 5 with shift 1 in a text of 5 characters gives 5.
        const int caret = cursorPosition();
        ReplaceText(result.text);
        setCursorPosition(std::min(caret + result.caretShift, static_cast<int>(result.text.size())));
    }
    // Set only after Filter has run, so that Filter can still read the text before this change
    // through PreviousText.
    previousText_ = result.text;
    if (result.beep)
        vxui::Beep();
    GetValid();
}

void VxDataAwareEdit::AnyChange()
{
    // Bound edits report their changes from UserChanged; this covers edits without a field,
    // including changes made through SetText.
    if (Field() == nullptr && OnChange && !selfChange_)
        OnChange();
}

void VxDataAwareEdit::RestoreFromField()
{
    ReplaceText(ShownText(fieldText_));
    GetValid();
}

// --- data link -------------------------------------------------------------

void VxDataAwareEdit::DataChange(IVxField* changed)
{
    IVxField* field = Field();
    // A null argument concerns the whole record, so it reloads too; a change of another field is
    // ignored.
    if (changed != nullptr && changed != field)
        return;
    fieldText_ = field != nullptr ? field->GetEditText() : std::string();
    ReplaceText(ShownText(fieldText_));
    if (DataMaxLength() > 0)
        setMaxLength(DataMaxLength());
    GetValid();
}

void VxDataAwareEdit::EditingChanged()
{
    UpdateReadOnly();
}

void VxDataAwareEdit::UpdateData()
{
    WriteField();
}

void VxDataAwareEdit::WriteField()
{
    IVxField* field = Field();
    // Where MustBeValidSet holds, invalid text stays in the control and the field keeps its value.
    if (field == nullptr || (MustBeValidSet() && !GetValid()))
        return;
    const std::string value = FieldValue();
    fieldText_ = value;
    if (value != field->GetEditText())
        field->SetEditText(value);
}

void VxDataAwareEdit::ExitControl()
{
    if (Field() == nullptr)
        return;
    // Read before StartEditing, whose notifications could reload the control.
    const std::string value = FieldValue();
    if (value == fieldText_ || (MustBeValidSet() && !GetValid()))
        return;
    StartEditing();
    fieldText_ = value;
    GetDataSource()->UpdateRecord();
}

// --- keys and focus --------------------------------------------------------

void VxDataAwareEdit::keyPressEvent(QKeyEvent* event)
{
    const bool mayStart = ReadOnlyWhileBrowsing() || !readOnly_;
    const int key = event->key();
    // Other modifiers, such as the keypad flag, are dropped so that the equality tests below hold
    // for keypad keys too.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Escape) {
        RestoreFromField();
        selectAll();
        // Accepted so that Escape does not travel on to a surrounding dialog and close it.
        event->accept();
        return;
    }
    const bool deleting = key == Qt::Key_Delete || (key == Qt::Key_Insert && mods == Qt::ShiftModifier);
    const bool editingKey = key == Qt::Key_Backspace ||
                            (mods == Qt::ControlModifier && (key == Qt::Key_V || key == Qt::Key_X));
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed[0].isPrint() && !(mods & Qt::ControlModifier);
    if (printable) {
        IVxField* field = Field();
        const std::string c = vxui::FromQt(typed.left(1));
        // Refused before StartEditing, so a character the field does not take cannot put the
        // record into edit mode.
        if (field != nullptr && !field->IsValidChar(c[0])) {
            vxui::Beep();
            event->accept();
            return;
        }
    }
    // Must precede the base handler: a control that is read only while browsing becomes writable
    // through EditingChanged, and only then can this same key take effect.
    if ((deleting || editingKey || printable) && mayStart)
        StartEditing();
    // A full edit refuses one more character audibly, as a native edit does.
    if (printable && !isReadOnly() && !hasSelectedText() && text().size() >= maxLength()) {
        vxui::Beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void VxDataAwareEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (OnEnter)
        OnEnter();
    else if (SelectsAllOnEnter())
        selectAll();
}

void VxDataAwareEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    ExitControl();
}
