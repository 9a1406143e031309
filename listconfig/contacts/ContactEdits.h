// The edits the two contact dialogs share: captioned line edits on a page,
// the character rules of the USPS identifier edits, the Mailer ID edit
// coloured by its check.
#pragma once

#include "foundation/data/VxDataValidation.h"

#include <QLineEdit>

#include <string>

class QFormLayout;
class QWidget;

// A line edit named `name` with its caption on `form`; 0 = no length limit.
QLineEdit* AddContactEdit(QFormLayout* form, const char* name, const char* caption, int maxLength);

// Typing rules: up to `length` digits; up to `length` upper-case letters
// and digits (lower case is raised as typed).
void AcceptDigits(QLineEdit* edit, int length);
void AcceptUpperAlphanumeric(QLineEdit* edit, int length);

// Colours the edit as invalid whenever the rule refuses its text; the text
// is kept either way.
void ColourByValidation(QLineEdit* edit, const TVxDataValidation& rule);

// An explanatory text at the top of a page.
void AddPageText(QFormLayout* form, const std::string& text);
