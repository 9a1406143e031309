/*
 * Turns the pages of a tab control by keyboard and feeds the two shortcuts into a dialog's own key
 * handler.
 */
#include "listconfig/setup/PageKeys.h"

#include <QShortcut>
#include <QTabWidget>

bool TurnPage(QTabWidget* pages, int key, Qt::KeyboardModifiers modifiers)
{
    if ((key != Qt::Key_PageUp && key != Qt::Key_PageDown) ||
        (modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) != Qt::ControlModifier)
        return false;
    const int count = pages->count();
    // Stepping back is count - 1 modulo count: with 9 pages, 0 + 8 gives 8. At least one page must
    // exist.
    const int step = key == Qt::Key_PageUp ? count - 1 : 1;
    pages->setCurrentIndex((pages->currentIndex() + step) % count);
    return true;
}

void CatchPageKeys(QWidget* dialog, std::function<void(int key)> keyDown)
{
    for (int key : {Qt::Key_PageUp, Qt::Key_PageDown}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), dialog);
        QObject::connect(shortcut, &QShortcut::activated, dialog, [keyDown, key] { keyDown(key); });
    }
}
