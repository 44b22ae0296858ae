// Controls the canvas dialogs (new canvas, resize, enlarge) build alike.
#pragma once

class QButtonGroup;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QWidget;

// Fills box with the Cm, Inch and Dot radio buttons (ids 0, 1, 2, named
// rgUnitItem0..2), Cm chosen, and gives their group.
QButtonGroup* BuildUnitButtons(QGroupBox* box);

// The right-aligned OK and Cancel row of a dialog; neither button is an
// auto default, so Enter in an edit does not close the dialog.
QHBoxLayout* BuildOkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel);
