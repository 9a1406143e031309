/*
 * Keeps a date picker, which cannot be empty, in step with a field that can. hasDate_ records
 * whether the shown day is real or just today standing in, and loading_ separates the program's
 * own date changes from the user's, which go through UserPicked to the field.
 */
#include "foundation/forms/TPVxDateTimePicker.h"

#include "foundation/forms/VxDataAwareEdit.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/forms/TPVxCalendar.h"

TPVxDateTimePicker::TPVxDateTimePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    loading_ = true;
    setDate(DateTimeToQDate(WorkingToday()));
    loading_ = false;
    connect(this, &QDateEdit::dateChanged, this, [this] { UserPicked(); });
    GetValid();
}

void TPVxDateTimePicker::SetRequired(bool value)
{
    required_ = value;
    GetValid();
}

bool TPVxDateTimePicker::GetValid()
{
    // A control without a field counts as valid, since no date can be missing there.
    const bool valid = hasDate_ || !required_ || Field() == nullptr;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, valid ? QColor(Qt::white) : clVxInvalid);
    setPalette(colours);
    return valid;
}

void TPVxDateTimePicker::DataChange(IVxField* changed)
{
    IVxField* field = Field();
    if (changed != nullptr && changed != field)
        return;
    // Zero stands for no date, both for a missing field and for an empty one.
    const TDateTime value = field != nullptr ? StrToDateLenient(field->GetEditText()) : 0;
    hasDate_ = value != 0;
    loading_ = true;
    setDate(DateTimeToQDate(hasDate_ ? value : WorkingToday()));
    loading_ = false;
    GetValid();
}

void TPVxDateTimePicker::UserPicked()
{
    if (loading_)
        return;
    hasDate_ = true;
    GetValid();
    IVxField* field = Field();
    if (field == nullptr || isReadOnly())
        return;
    StartEditing();
    GetDataSource()->Modified();
    UpdateData();
}

void TPVxDateTimePicker::UpdateData()
{
    IVxField* field = Field();
    if (field == nullptr || !hasDate_)
        return;
    const std::string text = DateToStrUS(QDateToDateTime(date()));
    if (text != field->GetEditText())
        field->SetEditText(text);
}
