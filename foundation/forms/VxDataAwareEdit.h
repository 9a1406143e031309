// VxDataAwareEdit: what the program's edit controls share. It binds one
// field of a data source, filters what the user types as it is typed
// (each control its own way), colours itself white when its content is
// valid and pale red when not, and writes the field when the user leaves.
// It keeps the field's edit text beside the visible one, so it can tell
// whether the user changed anything and restore the field on Escape.
#pragma once

#include "foundation/data/VxFieldLink.h"

#include <QColor>
#include <QLineEdit>

#include <functional>
#include <string>

// The colour of invalid or missing entries, used by other screens too.
inline const QColor clVxInvalid{239, 223, 223};

class VxDataAwareEdit : public QLineEdit, public TVxFieldLink {
public:
    explicit VxDataAwareEdit(QWidget* parent = nullptr);


    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    bool GetRequired() const { return required_; }
    void SetRequired(bool value);

    // Revalidates the current text, recolours the control and answers.
    bool GetValid();

    // Windows-1252 text of the control.
    std::string GetText() const;
    void SetText(const std::string& text);

    std::function<void()> OnChange;
    // Runs instead of selecting all text when the control is entered.
    std::function<void()> OnEnter;

    // IVxDataLink
    void DataChange(IVxField* field) override;
    void EditingChanged() override;
    void UpdateData() override;

protected:
    struct Filtered {
        std::string text;
        bool beep = false;
        int caretShift = 0;  // moves the caret past inserted characters
    };
    // The control's own typing filter over the whole new text.
    virtual Filtered Filter(const std::string& text) = 0;
    virtual bool IsValidText(const std::string& text) const = 0;
    // The value written to the field for the current text.
    virtual std::string FieldValue() const { return GetText(); }
    // The visible text for a field's edit text.
    virtual std::string ShownText(const std::string& fieldText) const;
    // Maximum length set after each data change; 0 leaves it.
    virtual int DataMaxLength() const { return 0; }
    // ZIP, phone and state edits stay read only until the record is edited
    // and start editing with the first key even then.
    virtual bool ReadOnlyWhileBrowsing() const { return false; }
    // The date edit only runs its enter handler; the others select all.
    virtual bool SelectsAllOnEnter() const { return true; }
    // Writes the field when the user leaves.
    virtual void ExitControl();
    // The update step: moves FieldValue into the field.
    virtual void WriteField();
    virtual bool MustBeValidSet() const { return false; }

    void SourceChanged() override { UpdateReadOnly(); }
    void ReplaceText(const std::string& text);  // not counted as the user's change
    void ShowValidity(bool valid);
    const std::string& FieldText() const { return fieldText_; }
    void SetFieldText(const std::string& text) { fieldText_ = text; }
    void RestoreFromField();
    // The text as it stood before the user's latest change.
    const std::string& PreviousText() const { return previousText_; }

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UserChanged(const QString& text);
    void AnyChange();
    void UpdateReadOnly();

    bool readOnly_ = false;
    bool required_ = false;
    bool valid_ = false;
    bool selfChange_ = false;
    std::string fieldText_;
    std::string previousText_;
};
