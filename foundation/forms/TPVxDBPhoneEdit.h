// TPVxDBPhoneEdit: a US phone number typed in any of the usual forms,
// 555-1234, 555-123-4567, (555)123-4567 or (555) 123-4567; shown formatted
// after leaving and stored as its digits alone.
#pragma once

#include "foundation/forms/VxDataAwareEdit.h"

class TPVxDBPhoneEdit : public VxDataAwareEdit {
public:
    explicit TPVxDBPhoneEdit(QWidget* parent = nullptr);

    // The digits of the text.
    std::string Digits() const;

protected:
    Filtered Filter(const std::string& text) override;
    bool IsValidText(const std::string& text) const override;
    std::string FieldValue() const override { return Digits(); }
    std::string ShownText(const std::string& fieldText) const override;
    int DataMaxLength() const override { return 14; }
    bool ReadOnlyWhileBrowsing() const override { return true; }
    void ExitControl() override;
};
