// The reproportion tool's window (tool 10): RECT resizes the selection by
// typed sizes or by the arrow keys, PULL maps its rectangle onto the
// quadrilateral of its dragged corners, PERSP redraws it tilted about the X
// or Y axis. RECT keeps the tool open; PULL and PERSP close it.
//
// The units: ReproForm.cpp (controls, modes, fields, keys, commands),
// ReproRun.cpp (the runs on the canvas and the previews), Reproportion (the
// arithmetic and the pull and perspective engines).
#pragma once

#include "foundation/StringTable.h"
#include "imaging/TileRect.h"
#include "selection/CanvasMouse.h"
#include "selection/MoveCopyImage.h"
#include "selection/Reproportion.h"
#include "tools/ToolForm.h"

#include <QPoint>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TMainImageForm;
class TNumEdit;

class TReproForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    explicit TReproForm(QWidget* owner = nullptr);
    ~TReproForm() override;

    // ---- the tool protocol ----
    QWidget* Form() override { return this; }
    void InitForm(int) override;
    bool CloseTool(bool) override;
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override;
    void UnitChanged(int unit) override;
    void ExecuteCommand(const QString& caption) override;
    void Command(TToolCommand command) override;
    // The palette's Reproportion submenu: Tag 1 RECT, 2 PULL, 3 PERSP X, 4 PERSP Y.
    void SubMode(const QString& item, int tag) override;
    // The runs erase by the work area and paste the cut taken from it.
    bool HoldsWorkArea() override { return hasArea(); }
    QMenu* CanvasPopupMenu() override { return ReproPopupMenu; }

    // ---- the window ----
    void FunctionClick(QToolButton* sender);
    void rzcbEnableClick();
    void rzmtLinkClick();
    void rzmtInitClick();
    void SizeFieldChanged(bool x);
    void SizeFieldEnter(bool x);
    void SetAxisX();
    void SetAxisY();
    void PopupXClick(int tag);
    void PopupYClick(int tag);
    void PullEdit(TNumEdit* edit);
    void AngleChange();
    void DistanceChange();
    void EditKeyDown(TNumEdit* edit, int key);
    void ShowNewSize();
    void ReadNewSize();

    // ---- the runs (ReproRun.cpp) ----
    void rzbtnRectRunClick();
    // The run proper on newRect; false when nothing was done.
    bool rect_repro();
    bool CheckImageBounds();
    void rzbtnPullRunClick();
    void btnXRunClick();
    bool pull_image_repro();
    bool perspective_reproportion();
    void ResetRectPreview();
    void MoveRectCorner(int32_t x, int32_t y);
    void PreviewRun();
    void redrawRepeat(bool throughLayer);
    void HideSubView();
    // The work area read again: orgRect and the cut.
    bool SetReproImage();

    // ---- state ----
    TileRect orgRect;
    int32_t orgWidth = 0, orgHeight = 0;
    TileRect newRect;
    int32_t newWidth = 0, newHeight = 0;
    int angle = 45;
    int32_t ratio = 0;
    QPoint pullPoints[4];
    uint8_t directionX = 0, directionY = 0;
    uint8_t mode = 0;  // 0 RECT, 1 PULL, 2 PERSP X, 3 PERSP Y, 4 RECT with typed input
    int32_t rectActive = 0;
    TileRect paintedRect;
    TMoveCopySource Cut;  // the selection's pixels and shape
    TStringTable Strings;  // section "Repro"

    // ---- controls ----
    QToolButton* rzbtRect = nullptr;
    QToolButton* rzbtPull = nullptr;
    QToolButton* rzbtPersp = nullptr;
    QFrame* rzplRect = nullptr;
    QCheckBox* rzcbEnable = nullptr;
    QToolButton* rzmtLink = nullptr;
    QToolButton* rzmtInit = nullptr;
    QComboBox* rzcbUnit = nullptr;
    TNumEdit* nedXSize = nullptr;
    TNumEdit* nedYSize = nullptr;
    QLabel* lbXSize = nullptr;
    QLabel* lbYSize = nullptr;
    QPushButton* rzbtnRectRun = nullptr;
    QFrame* rzplPull = nullptr;
    QPushButton* rzbtnPullRun = nullptr;
    QFrame* rzplPersp = nullptr;
    QToolButton* rzmtXaxis = nullptr;
    QToolButton* rzmtYaxis = nullptr;
    QLabel* ImgAngle = nullptr;  // pictures naming the two PERSP boxes
    QLabel* ImgDistance = nullptr;
    TNumEdit* edAngle = nullptr;
    TNumEdit* edRatio = nullptr;
    QPushButton* rzbtnPerspRun = nullptr;
    QMenu* ReproPopupMenu = nullptr;
    QMenu* PopupXaxis = nullptr;
    QMenu* PopupYaxis = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setAxisHints();
    void buildControls();
    void showPanel(QFrame* panel, int clientHeight);
    void showDirections();
    void bindCanvas(TMainImageForm* canvas);
    bool hasArea() const { return orgWidth > 0 && orgHeight > 0; }
    int unit() const;
    int dpi() const;
    void fail(const char* method, int line);
    void pullPress(int x, int y);
    void pullDrag(int x, int y);
    void showPullTracker();
    void closeSoon();
    // The view controls back on, when the arrow keys had switched them off.
    void restoreViewControls();

    TMainImageForm* canvas_ = nullptr;
    TCanvasMouse mouse_;
    int pullCorner_ = -1;
    bool settling_ = false;
    bool viewControlsOff_ = false;
};
