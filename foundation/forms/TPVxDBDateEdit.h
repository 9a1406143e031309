// TPVxDBDateEdit: a date typed the way users type dates: digits with "/",
// "-" or "." between them, or eight digits in a row. Leaving writes a valid
// date to its field and posts the record at once; a double-click opens the
// date chooser.
#pragma once

#include "foundation/forms/VxDataAwareEdit.h"
#include "foundation/data/VxDataValidation.h"
#include "platform/python/VxVariant.h"

class TPVxDBDateEdit : public VxDataAwareEdit {
public:
    explicit TPVxDBDateEdit(QWidget* parent = nullptr);

    TVxVariant DefaultValue = TVxVariant::Null();  // Null: none
    bool MustBeValid = false;
    TVxDataValidation* Validation = nullptr;  // borrowed from the form

    // Stores the text and revalidates it.
    void SetDateText(const std::string& text);
    const std::string& DateText() const { return dateText_; }

    // Opens the date chooser as a double-click does.
    void ChooseDate();

    void DataChange(IVxField* field) override;

protected:
    Filtered Filter(const std::string& text) override;
    bool IsValidText(const std::string& text) const override;
    bool MustBeValidSet() const override { return MustBeValid; }
    bool SelectsAllOnEnter() const override { return false; }
    void ExitControl() override;
    void WriteField() override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void ValidateDateText();

    std::string dateText_;
};
