// Small helpers many screens share: enabling a tree of controls, widening a
// dialog for its explanation pane, closing open forms, and selecting a
// combo box item by the box's text.
#pragma once

#include <QStringList>

class QComboBox;
class QObject;
class QWidget;

// Width of the explanation pane of dialogs.
inline constexpr int kVxExplanationWidth = 161;

// Sets the enabled state of every child control whose tag is not 1, and of
// their children in turn (a child tagged 1 keeps its state with all of its
// children), and finally of the control itself.
void EnableControlTree(QWidget* control, bool enabled);

// Widens the dialog's client area by the pane's width when the pane is
// shown, narrows it by the same when hidden.
void ToggleDialogExplanation(QWidget* dialog, bool shown);

// Closes every visible form among the owner's forms (the application's
// windows for the application object) whose name is not kept, closing the
// forms each one owns first.
void CloseOpenForms(QObject* owner, const QStringList& keepNames = {});

// Selects the item whose text equals the box's text (the last such item);
// nothing changes when no item is equal.
void SelectComboItemByText(QComboBox* box);
