// TPVxDBTextEdit: the general data-aware text edit. What may be typed is
// set by character classes (TextType), an optional mask character at a
// fixed position, and, for numbers, a limit of decimal places; validity
// comes from Required and an optional validation rule.
#pragma once

#include "foundation/forms/VxDataAwareEdit.h"
#include "foundation/data/VxDataValidation.h"
#include "foundation/text/VxStrUtil.h"

class TPVxDBTextEdit : public VxDataAwareEdit {
public:
    explicit TPVxDBTextEdit(QWidget* parent = nullptr);

    std::string DefaultValue;
    std::string MaskCharacter;
    int MaskPosition = 0;  // counted from 1 in the text being built
    int MaxDecimalPlaces = 0;
    bool MustBeValid = false;
    TVxTextTypes GetTextType() const { return textType_; }
    void SetTextType(TVxTextTypes types) { textType_ = types; }
    TVxDataValidation* Validation = nullptr;  // borrowed from the form

    // The kept characters without mask characters.
    const std::string& RawValue() const { return raw_; }

protected:
    Filtered Filter(const std::string& text) override;
    bool IsValidText(const std::string& text) const override;
    bool MustBeValidSet() const override { return MustBeValid; }
    void ExitControl() override;

private:
    bool Keeps(char c, const std::string& kept) const;

    TVxTextTypes textType_{TVxTextType::All};
    std::string raw_;
};
