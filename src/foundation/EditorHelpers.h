// Questions the shortcut handling and tool windows ask about controls.
#pragma once

class QWidget;

// True when printing can start: a printer is installed.
bool IsPrinterReady();
// True for a control that takes typed text: a writable line or text edit, an
// editable combo box, an item view that edits its cells, a folder tree.
bool IsEditorFocused(const QWidget* control);
// For a writable line edit or an editable combo box: focuses it and selects
// all its text, true; otherwise false and nothing happens.
bool SelectAllInEditor(QWidget* control);
