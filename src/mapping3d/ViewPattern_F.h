// The fabric pattern view ("PatternForm"): shows the fabric of the current
// group reduced by 1, 1/2 .. 1/16, steps through the groups that have a
// fabric and grids and through a group's grids, and stores a click on the
// fabric as the current grid's fitting point in fabric pixels. The swatch
// steps the fitting points' marker colour.
#pragma once

#include "mapping3d/Data3D.h"

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>

class QFrame;
class QLabel;
class QScrollArea;
class QStatusBar;
class QToolButton;
class VQBitmap;

class TPatternForm : public QWidget {
    Q_OBJECT
public:
    explicit TPatternForm(QWidget* owner = nullptr);

    // The fabric shown, none for an empty view; the view keeps its own
    // reduced RGB copy.
    void ShowPattern(const VQBitmap* bitmap);
    // The fabric the current group has now, or nothing when it has none.
    void ShowGroupFabric();
    void sbGroupSelectClick(int tag);
    void sbGridSelectClick(int tag);
    void sbZoomClick(int tag);
    void ImageMouseMove(int x, int y);
    void ImageMouseDown(int x, int y);
    void shPointMouseDown();
    void Draw_s_point(int x, int y);
    // The marker colour the swatch shows and the crosses are drawn in.
    void SetSwatchColor(uint32_t colorRef);
    // The fabric point the current grid holds: its coordinates in the status
    // bar and its cross on the picture, at the shown reduction.
    void ShowStoredPoint();
    void ShowGroupGridIndex();
    // Grid buttons on when the current group has a fabric and two grids.
    void UpdateGridButtons();
    int Divisor() const { return 1 << (ZoomLevel - 1); }
    QString PointText(TPointI p) const;

    TData3D* Data = nullptr;
    int CurrentGroup = 0;
    int CurrentGrid = -1;
    int ZoomLevel = 1;
    QImage Pattern;  // the reduced picture shown; null for none
    uint32_t SwatchColor = 0x0000FF;
    // The 3D tool makes the grid current; the canvas repaints its crosses.
    std::function<void(int)> OnSelectGrid;
    std::function<void()> OnMarkerColour;
    std::function<void()> OnNoGrid;
    // A click stored the grid's fitting point on the fabric.
    std::function<void(int)> OnPointPicked;
    // Closing the view takes the crosses off the canvas.
    std::function<void()> OnClosed;

    // ---- controls (objectName = field name) ----
    QToolButton* sbGropuPre = nullptr;
    QLabel* stGroupIndex = nullptr;
    QToolButton* sbGroupNext = nullptr;
    QToolButton* sbGridPre = nullptr;
    QLabel* stGridIndex = nullptr;
    QToolButton* sbGridNext = nullptr;
    QToolButton* sbZoomIn = nullptr;
    QLabel* stZoom = nullptr;
    QToolButton* sbZoomOut = nullptr;
    QFrame* shPoint = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QLabel* Image = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::array<QLabel*, 3> Panels {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showCurrentGroup();
    void paintSwatch();
};
