// TVxInitialsEdit: the clerk's initials on the payment and requester
// dialogs: letters and digits, one or two of them, required. The box shows
// pale red while they are missing; the dialogs accept only valid initials.
#pragma once

#include "foundation/data/VxDataValidation.h"
#include "foundation/forms/TPVxDBTextEdit.h"

class TVxInitialsEdit : public TPVxDBTextEdit {
public:
    explicit TVxInitialsEdit(QWidget* parent = nullptr);

private:
    TVxDataValidation rule_;
};
