// The Image Spray page of the vector tool window's spray panel: the shape,
// the position beside it, the gap or count and the Run button. While the
// page is up the canvas takes the shape: Free drags a path, Oblique and
// HV Line a line, Rectangle, Circle and Ellipse a box, Curve takes three
// clicks (start, end, bend); Run sprays the selection along it.
#pragma once

#include "vector/VecSpray.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMainImageForm;
class TVectorForm;

class TVectorSprayPage : public QWidget {
    Q_OBJECT
public:
    TVectorSprayPage(TVectorForm& tool, QWidget* parent);

    // The spray tool is chosen: the gap edit shows the selection's width in
    // the canvas unit, until the settings read next give it their distance.
    void ShowSelectionWidth();
    // The page comes to the front (the Image Spray button).
    void ShowPage();
    // Back to the Outline page: the shape under way is dropped.
    void HidePage();
    // Canvas input while the page is up; false when the page does not take it.
    bool MouseDown(Qt::MouseButton button, int x, int y);
    bool MouseMove(int x, int y);
    bool MouseUp(Qt::MouseButton button, int x, int y);
    // Enter on the canvas runs the spray when Run could be pressed.
    bool EnterKey();
    // Forgets the shape under way (vector mode left).
    void ResetShape();

    void ShapeComboBoxChange(int item);
    void rzcbUseCountClick(bool on);
    void CountEditChange();
    // Enter in the count or the gap edit: the engine takes the shape and the
    // gap, and the keys go back to the canvas.
    void CountEditEnter();
    void CmEditEnter();
    void checkboxContinueClick(bool on);
    void sbRunClick();
    // The gap the edit shows, read in the unit it was shown in, is shown
    // again in this unit; for the Circle shape the edit keeps its angle.
    void UnitChanged(int unit);

    QComboBox* ShapeComboBox = nullptr;
    QComboBox* PositionComboBox = nullptr;
    QCheckBox* rzcbUseCount = nullptr;
    QLabel* CountLabel = nullptr;
    QLineEdit* CountEdit = nullptr;
    QLabel* CmLabel = nullptr;
    QLineEdit* CmEdit = nullptr;
    QCheckBox* checkboxContinue = nullptr;
    QPushButton* sbRun = nullptr;
    TVecSpray Spray;

private:
    bool taking() const;
    void readControls();
    // The gap read from its edit; false (after the warning) when it did not fit.
    bool readGap();
    void changed();
    // The rubber band as the document window's inverting trackers.
    void showTrackers();

    TVectorForm& tool_;
    // The design whose trackers show the band, while they do.
    TMainImageForm* tracked_ = nullptr;
    // The canvas unit the gap edit was last shown in.
    int shownUnit_ = 0;
};
