/*
 * Changes whole groups of widgets or forms by walking Qt's object tree. Enabling and closing both
 * recurse depth first, so children are handled before their parent. FormsOf collects the forms
 * into a list before the first one closes. The functions share no state and expect non-null
 * pointers.
 */
#include "foundation/forms/VxFormHelpers.h"

#include "platform/ui/Forms.h"

#include <QApplication>
#include <QComboBox>
#include <QWidget>

namespace {

void EnableChildren(QWidget* control, bool enabled)
{
    for (QObject* child : control->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow() || vxui::TagOf(widget) == 1)
            continue;
        // Qt keeps an explicitly disabled child disabled when its parent is enabled again, so each
        // child is given the state itself.
        EnableChildren(widget, enabled);
        widget->setEnabled(enabled);
    }
}

QList<QWidget*> FormsOf(QObject* owner)
{
    QList<QWidget*> forms;
    if (owner == QCoreApplication::instance()) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->parentWidget() == nullptr)
                forms.append(top);
        }
        return forms;
    }
    for (QObject* child : owner->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget->isWindow())
            forms.append(widget);
    }
    return forms;
}

}  // namespace

void EnableControlTree(QWidget* control, bool enabled)
{
    EnableChildren(control, enabled);
    control->setEnabled(enabled);
}

void ToggleDialogExplanation(QWidget* dialog, bool shown)
{
    const int width = dialog->width() + (shown ? kVxExplanationWidth : -kVxExplanationWidth);
    // A fixed width would hold back a plain resize, so both limits move: 400 becomes 561 when
    // shown.
    if (dialog->minimumWidth() == dialog->maximumWidth())
        dialog->setFixedWidth(width);
    else
        dialog->resize(width, dialog->height());
}

void CloseOpenForms(QObject* owner, const QStringList& keepNames)
{
    for (QWidget* form : FormsOf(owner)) {
        // Skipping a kept or hidden form also skips the forms it owns.
        if (keepNames.contains(form->objectName()) || !form->isVisible())
            continue;
        CloseOpenForms(form, keepNames);
        form->close();
    }
}

void SelectComboItemByText(QComboBox* box)
{
    const QString text = box->currentText();
    // Counting down makes the last duplicate win: in A, B, A the text A selects index 2.
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemText(i) == text) {
            box->setCurrentIndex(i);
            return;
        }
    }
}
