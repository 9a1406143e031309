// TPfrUserDefined: the "User Defined" tab of the subscriber screen: the
// eight free fields USER_DEFINED_1 to USER_DEFINED_8, each labelled,
// enabled and checked by the list's definition of its slot. A changed
// Date, Boolean or Integer field is checked when the user leaves it; the
// check only warns, the typed value stays. "Configure..." edits the
// definitions and rebuilds the tab.
#pragma once

#include "foundation/forms/TPVxDBTextEdit.h"

#include <QFrame>

#include <array>
#include <functional>
#include <string>

class IVxDataSource;
class QLabel;
class QPushButton;

// A user-defined field's edit: upper-case typing for a Boolean field, and
// the frame's check when the user leaves it.
class TUDFEdit : public TPVxDBTextEdit {
public:
    using TPVxDBTextEdit::TPVxDBTextEdit;
    bool UpperCase = false;
    std::function<void()> OnExit;
    // Leaves the edit as the user does: the field is written, then checked.
    void Leave() { ExitControl(); }

protected:
    Filtered Filter(const std::string& text) override;
    void ExitControl() override;
};

class TPfrUserDefined : public QFrame {
public:
    explicit TPfrUserDefined(QWidget* parent = nullptr);

    // Binds the edits to the subscriber record's data source and labels them.
    void Load(IVxDataSource* record);
    void Unload();
    bool IsLoaded() const { return loaded_; }

    // The screen's parts this frame drives: its unsaved changes, Apply,
    // Cancel (rereading the record), and the frames that show the record.
    std::function<bool()> SubscriberModified;
    std::function<void()> ApplySubscriber;
    std::function<void()> CancelSubscriber;
    std::function<void()> RefreshScreen;
    // The definitions dialog; its modal result.
    std::function<int()> ShowDefinitions;

    // Applies the subscriber's pending changes; true when none remain.
    bool ApplyPending();
    void Reload();
    void Button1Click();
    void DBEdit1Change(int slot);
    // The check of a slot on leaving its edit; the warning shown, or empty.
    std::string DBEdit1Exit(int slot);

    QLabel* Label(int slot) const { return labels_.at(slot - 1); }
    TUDFEdit* Edit(int slot) const { return edits_.at(slot - 1); }

    // The warning for a value of a field of type `typeName` captioned
    // `caption`; empty when the value is accepted.
    static std::string CheckMessage(const std::string& typeName, const std::string& caption, const std::string& text);

private:
    std::array<QLabel*, 8> labels_{};
    std::array<TUDFEdit*, 8> edits_{};
    std::array<bool, 8> changed_{};
    IVxDataSource* record_ = nullptr;
    bool loaded_ = false;
};
