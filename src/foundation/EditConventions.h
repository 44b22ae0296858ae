// How every number box of the program behaves under the mouse and the keys,
// in one place for all windows:
// - a click (or a double click) in a number box focuses it and selects its
//   whole text, so a typed number replaces the old one; a drag still selects
//   part of it;
// - a number typed into a spin box above its maximum shows the maximum at
//   once, one below its minimum shows the minimum on Enter or when the box
//   is left (also for another window of the program).
// Number boxes are spin boxes, numeric edits and line edits with a number
// validator; a text edit or an editable combo box joins with
// SelectTextOnClick. The application installs the rules once at start.
#pragma once

class QApplication;
class QObject;
class QWidget;

// The rules' event filter, owned by the application (deleting it removes them).
QObject* InstallEditConventions(QApplication& application);

// Gives an edit, an editable combo box or a spin box the click rule above.
void SelectTextOnClick(QWidget* control);
// A number box whose single click only focuses it (the caret where the click
// put it); a double click still selects its whole text.
void SelectTextOnDoubleClick(QWidget* control);
// Leaves a spin box's range to a rule of its own (one that refuses an
// out-of-range value with a message); the click rule still holds.
void KeepOwnRangeRule(QWidget* spin);
