// What forms need of each other: the main form that dialogs centre on, and
// the integer tag every control and menu item carries (0 when never set),
// by which forms mark controls to leave alone and items of their own.
#pragma once

class QObject;
class QWidget;

namespace vxui {

void SetMainForm(QWidget* form);
// The registered main form, else the active window; may be null.
QWidget* MainForm();

// Moves the window so its centre is the centre of `owner`'s window (or of
// the primary screen when there is no owner).
void CenterOn(QWidget* window, const QWidget* owner);

int TagOf(const QObject* object);
void SetTag(QObject* object, int tag);

}  // namespace vxui
