#include "platform/ui/FormAccess.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vxui {

QAction* FindAction(const QObject* form, const QString& name)
{
    return FindControl<QAction>(form, name);
}

bool TriggerAction(const QObject* form, const QString& name)
{
    QAction* action = FindAction(form, name);
    if (action == nullptr || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

bool ClickControl(const QObject* form, const QString& name)
{
    auto* button = FindControl<QAbstractButton>(form, name);
    if (button == nullptr || !button->isEnabled())
        return false;
    button->click();
    return true;
}

QStringList ControlNames(const QObject* form)
{
    QStringList names;
    if (form == nullptr)
        return names;
    for (const QObject* child : form->findChildren<QObject*>()) {
        if (!child->objectName().isEmpty())
            names.append(child->objectName());
    }
    return names;
}

void FocusControl(QWidget* control)
{
    QWidget* window = control->window();
    if (!window->isVisible())
        window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    control->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

void PressKey(QWidget* control, int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(control, &release);
}

void TypeText(QWidget* control, const QString& text)
{
    if (!control->hasFocus())
        FocusControl(control);
    for (QChar ch : text) {
        // Qt's key codes of printable characters are their upper-case code.
        const int key = ch.toUpper().unicode();
        PressKey(control, key, Qt::NoModifier, QString(ch));
    }
}

}  // namespace vxui
