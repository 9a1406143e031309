// VxRecordControls (see VxRecordControls.h).
#include "subscribers/subscription/VxRecordControls.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/text/VxDateTime.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "subscribers/record/TPdmEditAddress.h"
#include "subscribers/record/VxSubscriberRowPost.h"

#include <QComboBox>
#include <QLineEdit>

// Carries values between widgets and the single subscriber row held by PdmEditAddress. Combos keep
// each lookup id as item data, so a combo must be filled before a field can be shown in it. The
// assign functions change the row without posting it, while PostSubscriberField also posts.
TVxFBDataSet& SubscriberRow() { return PdmEditAddress->dataset(); }
TVxFBField SubscriberField(const char* name) { return SubscriberRow().FieldByName(name); }

void FillLookupCombo(QComboBox* combo, const char* dataSet, const char* idField, const char* textField)
{
    combo->clear();
    TVxFBDataSet* ds = nullptr;
    // Tests the prefix only: "fdsX" goes to the record module, "ibtNPStatus" to the program
    // database. Without dmProgram the combo stays empty.
    if (std::string(dataSet).rfind("fds", 0) == 0) ds = &PdmEditAddress->Lookup(dataSet);
    else if (dmProgram) ds = &dmProgram->DataSet(dataSet);
    if (ds) FillLookupCombo(combo, *ds, idField, textField);
}

void FillLookupCombo(QComboBox* combo, TVxFBDataSet& ds, const char* idField, const char* textField)
{
    combo->clear();
    if (!ds.Active()) ds.Open();
    // This moves the dataset's own cursor and leaves it at the end.
    for (ds.First(); !ds.Eof(); ds.Next())
        combo->addItem(vxui::ToQt(ds.FieldByName(textField).AsString()), ds.FieldByName(idField).AsInteger());
}

std::string ProgramLookupText(const char* dataSet, const char* idField, const char* textField, int id)
{
    if (!dmProgram) return {};
    TVxFBDataSet& ds = dmProgram->DataSet(dataSet);
    if (!ds.Active()) ds.Open();
    // Locate also moves the cursor of the dataset that FillLookupCombo walks, so don't call this
    // inside a loop over the same lookup.
    return ds.Locate(idField, TVxFBValue::FromInt(id)) ? ds.FieldByName(textField).AsString() : std::string();
}

void ShowFieldInCombo(QComboBox* combo, const char* field)
{
    const TVxFBField f = SubscriberField(field);
    // findData gives -1 for an id not in the list, so it shows blank just like a null.
    combo->setCurrentIndex(f.IsNull() ? -1 : combo->findData(f.AsInteger()));
}

void AssignFieldFromCombo(QComboBox* combo, const char* field)
{
    // A blank combo has no data, so an id the list lacks stays in the field instead of being
    // overwritten.
    if (!combo->currentData().isValid()) return;
    SetDataSetField(SubscriberRow(), field, TVxFBValue::FromInt(combo->currentData().toInt()));
    VxDataSetChanged(SubscriberRow());
}

std::string FieldDateText(const char* field)
{
    const TVxFBField f = SubscriberField(field);
    return f.IsNull() ? std::string() : FormatDateTimeUS("mm/dd/yyyy", f.AsDateTime());
}

bool AssignDateField(const QLineEdit* edit, const char* field)
{
    const std::string text = vxui::FromQt(edit->text().trimmed());
    if (text.empty()) {
        // A field that is already null is not written again.
        if (!SubscriberField(field).IsNull()) SetDataSetField(SubscriberRow(), field, TVxFBValue::Null());
        return true;
    }
    const TDateTime date = StrToDateLenient(text);
    // 0 means the text could not be read as a date; the row keeps its old value.
    if (date == 0) return false;
    SetDataSetField(SubscriberRow(), field, TVxFBValue::FromDate(date));
    VxDataSetChanged(SubscriberRow());
    return true;
}

void PostSubscriberField(const char* field, const TVxFBValue& value)
{
    SetDataSetField(SubscriberRow(), field, value);
    PostSubscriberRow(SubscriberRow());
}
