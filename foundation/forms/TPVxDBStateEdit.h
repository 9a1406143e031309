// TPVxDBStateEdit: a two-letter state code; letters only, upper-cased.
#pragma once

#include "foundation/forms/VxDataAwareEdit.h"

class TPVxDBStateEdit : public VxDataAwareEdit {
public:
    explicit TPVxDBStateEdit(QWidget* parent = nullptr);

protected:
    Filtered Filter(const std::string& text) override;
    // Exactly two characters after trimming; Required is kept but an empty
    // state always shows as invalid.
    bool IsValidText(const std::string& text) const override;
    int DataMaxLength() const override { return 2; }
    bool ReadOnlyWhileBrowsing() const override { return true; }
};
