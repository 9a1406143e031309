// TPVxDBZIPEdit: a US ZIP code (five digits, ZIP+4 with "-") or a Canadian
// postal code (a blank in fourth place), checked against the allowed forms.
#pragma once

#include "foundation/forms/VxDataAwareEdit.h"
#include "foundation/text/VxStrUtil.h"

class TPVxDBZIPEdit : public VxDataAwareEdit {
public:
    explicit TPVxDBZIPEdit(QWidget* parent = nullptr);

    TVxZipSet Types{TVxZipLengths::ZIP5, TVxZipLengths::ZIP9, TVxZipLengths::ZIP_CANADA};
    bool MustBeValid = false;

protected:
    Filtered Filter(const std::string& text) override;
    bool IsValidText(const std::string& text) const override;
    bool MustBeValidSet() const override { return MustBeValid; }
    int DataMaxLength() const override { return 11; }
    bool ReadOnlyWhileBrowsing() const override { return true; }
};
