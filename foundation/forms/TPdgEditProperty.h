// TPdgEditProperty ("Edit Property"): edits the value of one configuration
// key described by a TvxProperty: a check box for a Boolean key, a text
// field for the others, checked by type (whole numbers, Mailer IDs) before
// anything is stored. The quick-help pane shows the key's explanation.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TvxProperty;

class TPdgEditProperty : public TPVxDialog {
public:
    explicit TPdgEditProperty(QWidget* parent = nullptr);

    // The key being edited, set by the caller before showing (not owned).
    TvxProperty* Property = nullptr;

    void FormShow();
    void FormClose() override;
    void actOKExecute();
    void actCancelExecute();
    void actSetDefaultExecute();

    // What both property dialogs do with the quick-help pane: it shows the
    // key's explanation, and it is always shown while they are; the box's
    // state at showing comes back at closing.
    static void SetPaneText(TPVxDialog& dialog, const std::string& text);
    static bool PinQuickHelp(TPVxDialog& dialog);
    static void UnpinQuickHelp(TPVxDialog& dialog, bool remembered);

    static constexpr const char* kInvalidInteger = "That is not a valid integer value.";
    static constexpr const char* kInvalidMailerID =
        "That is not a valid Mailer ID.\r\n\nA valid Mailer ID is either 9 digits with the first digit a 9, "
        "or is 6 digits with the first digit between 0 and 8.";

    QGroupBox* gbProperty;
    QLabel* lblValue;
    QLineEdit* Edit1;
    QCheckBox* cbBooleanProperty;
    QLabel* lblDefault;
    QLabel* lblDefaultValue;
    QLabel* lblConstraints;
    QLabel* lblConstraintValue;
    QPushButton* btnSetDefault;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QAction* actOK;
    QAction* actCancel;
    QAction* actSetDefault;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool IsBoolean() const;
    void Store(const class TVxVariant& value);
    bool rememberedHelp_ = false;
};
