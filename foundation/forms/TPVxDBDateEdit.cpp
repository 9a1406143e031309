/*
 * Turns loosely typed text into a date and carries it between the control and its field. Filter
 * cleans the text and keeps the result in dateText_, ValidateDateText decides whether that text
 * stands or gives way to a default, and WriteField and ExitControl pass an acceptable date on to
 * the field. DataChange brings dateText_ back in line with the control.
 */
#include "foundation/forms/TPVxDBDateEdit.h"

#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "foundation/forms/TPVxCalendar.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Forms.h"

TPVxDBDateEdit::TPVxDBDateEdit(QWidget* parent) : VxDataAwareEdit(parent)
{
    setMaxLength(10);
    GetValid();
}

VxDataAwareEdit::Filtered TPVxDBDateEdit::Filter(const std::string& text)
{
    Filtered result;
    int separators = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            result.text += c;
        } else if (c == '-' || c == '.' || c == '/') {
            // "1-2-24" becomes "1/2/24". The fourth separator beeps but is kept like the others.
            result.text += '/';
            if (++separators >= 4)
                result.beep = true;
        } else {
            result.beep = true;
        }
    }
    if (result.text.size() == 8 && IsAllDigits(result.text)) {
        // "12252024" becomes "12/25/2024"; the caret moves by two for the two slashes put in.
        result.text = result.text.substr(0, 2) + "/" + result.text.substr(2, 2) + "/" + result.text.substr(4);
        result.caretShift = 2;
    }
    dateText_ = result.text;
    return result;
}

bool TPVxDBDateEdit::IsValidText(const std::string& text) const
{
    if (Trim(text).empty())
        return !GetRequired();
    if (!IsValidDateText(text))
        return false;
    // The rule judges the parsed date, not its spelling. A blank text has returned above and never
    // reaches it.
    return Validation == nullptr ||
           Validation->Validate(TVxVariant::FromDate(StrToDateLenient(text))).Valid;
}

// An invalid date falls back, with MustBeValid, to the field's default
// expression, else DefaultValue, else nothing.
void TPVxDBDateEdit::ValidateDateText()
{
    if (IsValidText(dateText_)) {
        ReplaceText(dateText_);
        GetValid();
        return;
    }
    // Without MustBeValid the invalid text stays in the control, and the beep below is the sole
    // reaction.
    if (MustBeValid) {
        IVxField* field = Field();
        if (field != nullptr && !field->DefaultExpression().empty())
            dateText_ = field->DefaultExpression();
        else if (DefaultValue.Type() == TVarType::Date)
            dateText_ = DateToStrUS(DefaultValue.AsDate());
        else if (DefaultValue.IsNull() || DefaultValue.IsEmpty())
            dateText_.clear();
        else
            dateText_ = DefaultValue.AsString();
    }
    ReplaceText(dateText_);
    GetValid();
    vxui::Beep();
}

void TPVxDBDateEdit::SetDateText(const std::string& text)
{
    dateText_ = text;
    ValidateDateText();
}

void TPVxDBDateEdit::DataChange(IVxField* field)
{
    VxDataAwareEdit::DataChange(field);
    dateText_ = GetText();
    // A field without a positive length leaves the limit as it was, at first the constructor's 10.
    if (IVxField* own = Field(); own != nullptr && own->MaxLength() > 0)
        setMaxLength(own->MaxLength());
}

// The record takes the control's text: validate it, then write a valid
// date (or Null for an empty text) into the field.
void TPVxDBDateEdit::WriteField()
{
    IVxField* field = Field();
    if (field == nullptr)
        return;
    dateText_ = GetText();
    ValidateDateText();
    // Checked again because the text may still be invalid: it stays when MustBeValid is off, and a
    // default is not checked before it is taken.
    if (!IsValidText(dateText_))
        return;  // an invalid date never reaches the field
    const std::string text = Trim(dateText_);
    SetFieldText(text);
    if (text.empty()) {
        if (!field->IsNull())
            field->Clear();
    } else if (text != field->GetEditText()) {
        field->SetEditText(text);
    }
}

void TPVxDBDateEdit::ExitControl()
{
    const std::string expanded = ExpandDateDigits(GetText());
    if (expanded != GetText()) {
        dateText_ = expanded;
        ReplaceText(expanded);
        GetValid();
    }
    IVxField* field = Field();
    if (field == nullptr)
        return;
    const bool blank = Trim(expanded).empty();
    const bool acceptable = blank ? !GetRequired() : IsValidDateText(expanded);
    // Unacceptable or unchanged text ends here, so merely passing through the control neither
    // edits nor posts the record.
    if (!acceptable || expanded == field->GetEditText())
        return;
    IVxDataSource* source = GetDataSource();
    StartEditing();
    if (blank)
        field->Clear();
    else
        field->SetEditText(expanded);
    source->Post();
    source->Refresh();
}

void TPVxDBDateEdit::ChooseDate()
{
    const std::string expanded = ExpandDateDigits(GetText());
    // The chooser opens on a blank or a valid date; other text has no day to start from.
    if (GetReadOnly() || !(Trim(expanded).empty() || IsValidDateText(expanded)))
        return;
    TPVxCalendar chooser(this);
    chooser.Text = expanded;
    chooser.Required = GetRequired();
    chooser.adjustSize();
    vxui::CenterOn(&chooser, vxui::MainForm());
    chooser.exec();
    if (chooser.Text == GetText())
        return;
    // Editing starts before the control's text changes.
    StartEditing();
    SetDateText(chooser.Text);
}

void TPVxDBDateEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    VxDataAwareEdit::mouseDoubleClickEvent(event);
    ChooseDate();
}
