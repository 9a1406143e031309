// HighlightRequiredEdit: the list forms' mark of a required entry left
// empty: a visible, enabled edit whose text is blank shows the required-
// field colour (red 239, green 223, blue 223), every other edit white.
#pragma once

class QLineEdit;

void HighlightRequiredEdit(QLineEdit* edit);
