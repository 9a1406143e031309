// The clerk's initials box (see VxInitialsEdit.h).
#include "subscribers/payments/VxInitialsEdit.h"

namespace {
constexpr int kInitialsLength = 2;  // TBL_PAYMENT.INITIALS
}

TVxInitialsEdit::TVxInitialsEdit(QWidget* parent) : TPVxDBTextEdit(parent)
{
    SetTextType({TVxTextType::Alpha, TVxTextType::Digit});
    setMaxLength(kInitialsLength);
    rule_.SetMinLength(1);
    rule_.SetMaxLength(kInitialsLength);
    Validation = &rule_;
    SetRequired(true);
}
