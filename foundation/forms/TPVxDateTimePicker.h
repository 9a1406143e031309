// TPVxDateTimePicker: a date field picked from a drop-down calendar. A
// missing date shows today's date on the invalid colour while Required;
// a picked date is written to the field at once.
#pragma once

#include "foundation/data/VxFieldLink.h"

#include <QDateEdit>

#include <string>

class TPVxDateTimePicker : public QDateEdit, public TVxFieldLink {
public:
    explicit TPVxDateTimePicker(QWidget* parent = nullptr);

    bool GetRequired() const { return required_; }
    void SetRequired(bool value);
    bool GetReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }

    // A date is there, or none is required; recolours the control.
    bool GetValid();

    void DataChange(IVxField* field) override;
    void EditingChanged() override {}
    void UpdateData() override;

private:
    void UserPicked();

    bool required_ = false;
    bool hasDate_ = false;
    bool loading_ = false;
};
