// Ctrl+Page Up / Ctrl+Page Down across the pages of a dialog, wrapping at
// both ends. The keys are caught as shortcuts of the dialog, since a page
// control with the focus would take them itself.
#pragma once

#include <Qt>

#include <functional>

class QTabWidget;
class QWidget;

// The previous / next page for Ctrl (Shift and Alt not held) with Page Up /
// Page Down; true when the key was one of them.
bool TurnPage(QTabWidget* pages, int key, Qt::KeyboardModifiers modifiers);

// Hands Ctrl+Page Up and Ctrl+Page Down pressed anywhere in `dialog` to
// `keyDown` (the dialog's key handler) with the Ctrl modifier.
void CatchPageKeys(QWidget* dialog, std::function<void(int key)> keyDown);
