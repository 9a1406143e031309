// The size of a subscriber dialog: never smaller than its design size, nor
// than its layout needs to show every control and text whole at the
// default font. The quick-help pane, when shown, lies beside the controls
// (the layout keeps its width free) and the "Show Quick Help" switch below
// them. The fit is kept: when a text or a tab asks for other room, when the
// dialog is shown, and when the pane is shown or hidden.
//
//   FitDialogToContents(*this, 640, 600);   // in place of SetDesignSize, once the controls are built
#pragma once

class QWidget;
class TPVxDialog;

void FitDialogToContents(TPVxDialog& dialog, int designWidth, int designHeight);

// An edit never narrower than it takes to show `characters` characters of
// ordinary text whole.
void WidenForCharacters(QWidget* edit, int characters);
