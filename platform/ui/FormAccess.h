// Reaching a form's controls and actions by name, the way tests (and the
// readiness test bed) drive a form without a screen: every control and
// action of a form carries its object name (btnOK, actOK, edZip).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <Qt>

class QAction;
class QWidget;

namespace vxui {

// The first descendant of `form` named `name`, of type T; null when none.
template <class T = QWidget>
T* FindControl(const QObject* form, const QString& name)
{
    return form == nullptr ? nullptr : form->findChild<T*>(name);
}

QAction* FindAction(const QObject* form, const QString& name);

// Triggers the named action as a click of its button would: false when the
// form has no such action or it is disabled.
bool TriggerAction(const QObject* form, const QString& name);

// Clicks the named button (or check box); false when missing or disabled.
bool ClickControl(const QObject* form, const QString& name);

// The object names of the form's descendants, in creation order.
QStringList ControlNames(const QObject* form);

// Gives `control` the keyboard focus, activating its window first (the
// offscreen platform activates windows like a desktop does).
void FocusControl(QWidget* control);

// Types the text into the control one key event at a time, as a user
// would; the control gets the focus first.
void TypeText(QWidget* control, const QString& text);

// One key press and release.
void PressKey(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = {});

}  // namespace vxui
