// The move/copy tool's window (tool 2): lifts the work area as a floating
// image, mirrors, rotates or bends it, lets it follow the pointer and lays
// it down as a copy or a move, with one history step per placement.
//
// The units: MoveCopyForm.cpp (construction, texts, the tool protocol, type
// and function choice, keys, menus), MoveCopyFormLayout.cpp (the controls),
// MoveCopyBuild.cpp (the floating image from the selection, rotation and
// bend input), MoveCopyPlace.cpp (following the point, masking and
// committing it), MoveCopyExpansion.cpp (the stretch band and its stamp).
#pragma once

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "selection/CanvasMouse.h"
#include "selection/MoveCopyCrossHair.h"
#include "selection/MoveCopyFigures.h"
#include "selection/MoveCopyImage.h"
#include "selection/MoveCopyState.h"
#include "tools/ToolForm.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class TMainImageForm;

class TMoveCopyForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    explicit TMoveCopyForm(QWidget* owner = nullptr);
    ~TMoveCopyForm() override;

    // ---- the tool protocol ----
    QWidget* Form() override { return this; }
    void InitForm(int) override;
    bool CloseTool(bool) override;
    bool StartFailed() override { return startFailed_; }
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override;
    void ExecuteCommand(const QString& caption) override;
    void Command(TToolCommand command) override;
    // "Copy/<item>" or "Move/<item>" with the item's Tag (1..7).
    void SubMode(const QString& item, int tag) override;
    void MaskChanged() override;
    // The floating piece was lifted from the work area: a new work area
    // under it would be erased by a move with the old piece written over it.
    bool HoldsWorkArea() override { return SelWidth > 0 && SelHeight > 0; }
    QMenu* CanvasPopupMenu() override { return MoveCopyPopupMenu; }
    // After a canvas repaint: a rotate or bend outline is gone with it.
    bool CancelOperation() override;

    // ---- the window ----
    void TypeClick(QToolButton* sender);
    void FunctionClick(QRadioButton* sender);
    void BendTypeClick(QToolButton* sender);
    void btnRotateRunClick();
    void sbBeforeDegClick();
    void rzcbRotateDblClick();
    // Enter in the angle box.
    void rzcbRotateKeyDown(int key);
    void mpImageMouseDown(int x, int y);
    void DrawAnchorMark(uint8_t anchor);
    // The angle box's text changed: no number puts the last angle back.
    void rzcbRotateChange();
    // The Copy and Move submenus' items: copy or move without touching the
    // radio buttons, then the item's type, chosen again even when it is.
    void Nomal1Click(QAction* item);
    void Nomal2Click(QAction* item);
    void LoadSettings();
    void SaveSettings();
    // The pointer rested: the rotated or bent preview.
    void MouseStopTimer();
    bool SetFloatingRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width, int32_t height);
    // The type button of a type code.
    QToolButton* TypeButton(int type) const;

    // ---- building (MoveCopyBuild.cpp) ----
    void ResetSelection();
    bool SetMoveCopyImage(bool rebuild);
    void RunData();
    void RunDataRotatingMirror();
    void RotateMouseMove(int32_t x, int32_t y);
    void RotateMouseUp(int32_t x, int32_t y);
    void BendMouseMove(int32_t left, int32_t top, int32_t x, int32_t y);
    void BendMouseDown(int32_t left, int32_t top);
    void DrawBendTracker();
    void RunBend();
    bool AddBgInArea();
    bool SubtractBgInArea();
    bool MakeRotateImage();
    bool MakeRotatingMirrorImage();

    // ---- placing (MoveCopyPlace.cpp) ----
    // The floating image follows bitmap point (x, y); a place step there.
    void FollowPoint(int32_t x, int32_t y);
    void PlaceAt(int32_t x, int32_t y);
    void SetFloatPosition(int32_t x, int32_t y);
    bool SymmetryMouseMove(int32_t x, int32_t y);
    bool UpdateFloatingMask(bool force);
    bool SymmetryMouseDown(int32_t x, int32_t y);
    bool EraseWorkAreaIn();
    // The piece into the design; in the mirror view the twin writes the
    // working half only.
    TMessageCode CopyToImage(int32_t x, int32_t y);
    TMessageCode Reflection_CopyToImage(int32_t x, int32_t y);

    // ---- Expansion (MoveCopyExpansion.cpp) ----
    void rzcbExpClick();
    void ExpansionMouseMove(int32_t x, int32_t y);
    // The band committed at (x, y); false when the stamp could not be saved.
    bool CommitExpansion(int32_t x, int32_t y);
    bool ExpandImage();
    bool StampExpandedImage();
    bool SaveUnderExpansion();
    void RestoreUnderExpansion();

    // ---- state ----
    MoveCopyState State;
    int32_t SelLeft = 0, SelTop = 0, SelRight = 0, SelBottom = 0, SelWidth = 0, SelHeight = 0;
    int32_t FloatLeft = 0, FloatTop = 0, FloatRight = 0, FloatBottom = 0, FloatWidth = 0, FloatHeight = 0;
    TMoveCopySource Source;  // the selection as the builds read it
    TFloatPiece FloatImage;  // the build's image and mask
    uint8_t Anchor = 5;  // 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right, 5 centre
    uint8_t AxisLock = 0;
    int32_t KeyOffsetX = 0, KeyOffsetY = 0;
    uint8_t KeyPlaced = 0;
    long double Angle = 0;  // radians
    float LastAngle = 0;  // degrees: Before Degree, the last angle applied
    TRotateGeometry Geometry;
    TBendInput Bend;
    TBendFigure BendFigure;
    double TubePreviewSize = 0;
    uint8_t OverlayDrawn = 0;
    uint8_t PreviewShown = 0;
    QTimer* MouseStop = nullptr;
    // Expansion: the band, the committed rectangle, the stamp and what lay
    // under it (pixels, mask and the work area's region).
    TMcRect BandRect, ExpandedRect, PreviousAreaRect, StampRect;
    int32_t WorkLeft = 0, WorkTop = 0, WorkRight = 0, WorkBottom = 0;
    bool Stamped = false;
    struct TUnderStamp;
    std::unique_ptr<TUnderStamp> UnderStamp;
    uint8_t GuideShown = 0;
    // The cross line through the followed point.
    TMoveCopyCrossHair Cross;
    int32_t RepaintLeft = 0, RepaintTop = 0, RepaintRight = 0, RepaintBottom = 0;

    // Tests make a placement fail after its history step was recorded.
    std::function<bool()> CommitFault;
    // Tests make a build of the floating bitmaps fail.
    std::function<bool()> BuildFault;

    // ---- controls ----
    QToolButton* rzmtbtNormal = nullptr;
    QToolButton* rzmtbtTBMirror = nullptr;
    QToolButton* rzmtbtLRMirror = nullptr;
    QToolButton* rzmtbtTBLRMirror = nullptr;
    QToolButton* rzmtbtRotate = nullptr;
    QToolButton* rzmtbtRotatingMirror = nullptr;
    QToolButton* rzmtbtBend = nullptr;
    QRadioButton* rzrbCopy = nullptr;
    QRadioButton* rzrbMove = nullptr;
    QCheckBox* rzcbExp = nullptr;
    QFrame* mpPanel = nullptr;
    QLabel* mpImage = nullptr;
    QFrame* rzpnRotateBand = nullptr;
    QLabel* imgPreview = nullptr;
    QFrame* RotatePanel = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* sbBeforeDeg = nullptr;
    QComboBox* rzcbRotate = nullptr;
    QPushButton* btnRotateRun = nullptr;
    QFrame* BendPanel = nullptr;
    QToolButton* rzmtbtBendTube = nullptr;
    QToolButton* rzmtbtBendFan = nullptr;
    QCheckBox* rzcbRotatePreview = nullptr;

    QMenu* MoveCopyPopupMenu = nullptr;
    QMenu* Copy1 = nullptr;
    QMenu* Move1 = nullptr;
    // The seven items of each submenu in menu order (Tags 1..7).
    std::array<QAction*, 7> CopyItems {};
    std::array<QAction*, 7> MoveItems {};

    TStringTable Strings;  // section "MoveCopy"

    static constexpr int CompactHeight = 94;
    static constexpr int BandHeight = 136;
    static constexpr int ClientWidth = 212;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void setTexts();
    void UpdateTypeHints(bool copy);
    void bindCanvas(TMainImageForm* canvas);
    bool readSource();
    bool showPiece();
    void chooseByTag(bool move, int tag);
    void chooseType(QToolButton* button);
    void fixAngle(float degrees);
    double angleBoxDegrees();
    void setAngle(double degrees, bool mirror);
    bool buildTurned(bool mirror, const char* method);
    bool showTransformed(int32_t left, int32_t top, const char* method);
    void drawRotateGuide();
    void drawMirrorGuide();
    void hideFloating();
    void fail(const char* method, int line, TMessageCode code = ErrNoMemory);
    void placeByKey(int key);
    TMcPoint floatCornerAt(int32_t x, int32_t y, bool snapped) const;
    TMcRect areaRect() const { return TMcRect { SelLeft, SelTop, SelRight, SelBottom }; }
    void clearOverlay();
    void hidePreview();
    // The repeat view takes what the last placement wrote, when it left a
    // step: a placement that failed or changed nothing has none to spread.
    void redrawRepeat();
    void setAngleControls(bool enabled);
    void rebuildFromWorkArea();
    void failBuild(const char* method, int line);
    void beginCross(int32_t x, int32_t y);
    void endCross();
    // The count of the cross-hair went back: the view holds none of ours.
    void crossesGone();

    TMainImageForm* canvas_ = nullptr;
    TCanvasMouse mouse_;
    QToolButton* lastTypeButton_ = nullptr;
    bool startFailed_ = false;
    bool placementKept_ = false;  // the last placement left a step
};

// The move/copy window while it exists.
extern TMoveCopyForm* MoveCopyForm;

// The type of a menu Tag (1 Normal, 2 T/B, 3 L/R, 4 Rotating mirror,
// 5 Rotate 180, 6 Rotate, 7 Bend); -1 for another Tag.
int MoveCopyTypeOfTag(int tag);
