// The clerk's initials box (see VxInitialsEdit.h).
#include "subscribers/payments/VxInitialsEdit.h"

#include "subscribers/payments/VxPaymentEntry.h"

TVxInitialsEdit::TVxInitialsEdit(QWidget* parent) : TPVxDBTextEdit(parent)
{
    SetTextType({TVxTextType::Alpha, TVxTextType::Digit});
    setMaxLength(kInitialsLength);
    rule_.SetMinLength(1);
    rule_.SetMaxLength(kInitialsLength);
    Validation = &rule_;
    SetRequired(true);
}
