// HighlightRequiredEdit (see VxRequiredEdit.h).
#include "foundation/forms/VxRequiredEdit.h"

#include <QLineEdit>
#include <QPalette>

void HighlightRequiredEdit(QLineEdit* edit)
{
    if (!edit)
        return;
    const bool missing = edit->isVisible() && edit->isEnabled() && edit->text().trimmed().isEmpty();
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, missing ? QColor(239, 223, 223) : QColor(Qt::white));
    edit->setPalette(palette);
}
