// VxRecordControls: what the subscription frames do with the subscriber
// row of TPdmEditAddress: fill a combo from a lookup, show and assign a
// field through a combo or a line edit, post a field into the open
// transaction.
#pragma once

#include "platform/fb/TVxFBValue.h"

#include <string>

class QComboBox;
class QLineEdit;
class TVxFBDataSet;
class TVxFBField;

TVxFBDataSet& SubscriberRow();
TVxFBField SubscriberField(const char* name);

// A lookup of the record module ("fds...") or of the program database ("ibt...").
void FillLookupCombo(QComboBox* combo, const char* dataSet, const char* idField, const char* textField);
void FillLookupCombo(QComboBox* combo, TVxFBDataSet& ds, const char* idField, const char* textField);
// The text of a program-database lookup id ("ibt..."); empty when unknown.
std::string ProgramLookupText(const char* dataSet, const char* idField, const char* textField, int id);
void ShowFieldInCombo(QComboBox* combo, const char* field);
// The combo's id into the field (nothing when it shows none).
void AssignFieldFromCombo(QComboBox* combo, const char* field);

// "mm/dd/yyyy", empty for a null date.
std::string FieldDateText(const char* field);
// A date edit's text into a date field: empty clears it; false for text that is no date.
bool AssignDateField(const QLineEdit* edit, const char* field);

// Sets the field, posts the row into the open transaction and tells the controls.
void PostSubscriberField(const char* field, const TVxFBValue& value);
