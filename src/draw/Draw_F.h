// The draw tool window (tool 9): the functions Line, Curve, Rectangle,
// Square, Ellipse, Circle and Outline, their options (line type, Fill, Dot,
// Pressure), typed sizes and angle, the mouse point picker, the point
// buttons, the keys and shortcut commands, and "Draw.ini". The strokes,
// the point list and the polygon fill are the engine's (DrawStroke,
// DrawPointList, FillPolygon); this window keeps their state and feeds them
// the points that the designer places on the canvas.
//
// Split by concern: Draw_F.cpp (construction, protocol, settings, keys),
// DrawFormLayout.cpp (functions, options, layout, typed values),
// DrawFormInput.cpp (the canvas mouse input and the shapes it draws).
//
// Invariant: a line under way draws into one history step of its own,
// recorded before its first piece; the point list takes points back only
// while that step is still the newest.
#pragma once

#include "draw/DrawPenHost.h"
#include "draw/DrawPointList.h"
#include "foundation/StringTable.h"
#include "pens/DrawCanvas.h"
#include "pens/DrawSettings.h"
#include "pens/DrawToolState.h"
#include "pens/PenHosts.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;
class TMainImageForm;
class TDrawFormPen;
class TNumEdit;
class VQLayerImage;

class TDrawForm : public QWidget, public TPenDrawTool {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 206;
    static constexpr int InitialClientHeight = 106;
    // Virtual key codes the keys arrive with, and the shift-state bits.
    enum : int { VkShift = 0x10, VkAlt = 0x12, VkX = 0x58, VkZ = 0x5A, VkC = 0x43, VkEnter = 0x0D };
    enum : int { ShiftBit = 1, AltBit = 2, CtrlBit = 4 };

    explicit TDrawForm(QWidget* owner = nullptr);
    ~TDrawForm() override;

    // ---- tool protocol ----
    void InitForm();
    void CloseTool();
    void MainImagePaint();
    void MainImageKeyDown(int key, int shift);
    void ChoiceColorChanged(int index);
    void ExecuteCommand(const QString& caption);
    // A Qt key as the virtual key code the keys are tested with (0 for none).
    static int VirtualKeyOf(int qtKey);
    static int ShiftStateOf(Qt::KeyboardModifiers modifiers);

    // ---- functions and options ----
    void FunctionClick(QToolButton* sender);
    void mnitmRectClick(QAction* item);
    void mnitmCircleClick(QAction* item);
    void sbRectClick();
    void sbEllipClick();
    void Line1Click(int tag);
    void mnitmSeparateClick(QAction* item);
    void ShowLineType(int type);
    void lFillTypeClick();
    void lDotTypeClick();
    void TaperLabelClick() override;
    void StartSizeChange();
    void EndSizeChange();
    void sbInputModeClick(QToolButton* sender);
    void UpdateLayout();
    // The buttons' hints and the shape items with the keys now given to
    // their commands.
    void SetShortcutHints();

    // ---- typed values ----
    void EditKeyDown(TNumEdit* edit, int key);
    void EditChange(TNumEdit* edit);
    void EditMouseDown(TNumEdit* edit);
    void ApplyTypedSize();
    // A typed length or angle taken as the new size; false for the other edits.
    bool applyTypedEdit(TNumEdit* edit);
    void StoreDotSetting();

    // ---- points ----
    void AddPoint(int32_t x, int32_t y, uint32_t color);
    void ClearPoints();
    void rzbtFirstClick();
    void rzbtDeleteClick();
    void rzbtnLastCenterClick();

    // ---- mouse point picker ----
    void MouseImage_MouseDown(int x, int y);
    void DrawMousePoint(int point);

    // ---- the canvas ----
    void RefreshImage() override;
    // Mouse input on the canvas in pixels of the current layer image.
    void CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y);
    void CanvasMouseMove(int32_t x, int32_t y, Qt::MouseButtons buttons);
    void CanvasMouseUp(Qt::MouseButton button, int32_t x, int32_t y);
    // The current colour: PALETTEINDEX(i) on 8-bit images, a COLORREF else.
    uint32_t CurrentColor() const;

    // ---- TPenDrawTool (the pen window's calls) ----
    bool StartSizeVisible() override;
    void SetStartSize(int32_t size) override;
    void ReselectFunction() override;
    bool RepaintSuppressed() override { return false; }
    bool TaperOn() override { return State.Taper; }
    void SetPressureEnabled(bool enabled) override;
    bool HasLastPoint() override { return State.Start.x != 0 && State.Start.y != 0; }
    void RedrawPending() override;

    static QString SettingsFile() { return DrawIniFileName(); }
    // Posts the tool palette's close request; set by whoever opens the tool.
    std::function<void()> OnCloseRequest;

    // ---- state ----
    TStringTable Strings;  // section "Draw"
    DrawToolState State;
    TypedSizes Typed;
    DrawPoint LastCircleCentre;
    DrawPoint LastEllipseCentre;
    int32_t DotEditPending = 0;
    bool ZKey = false;
    bool KeyTyped = false;
    bool CircleCentreBlocked = true;
    bool EllipseCentreBlocked = true;
    uint8_t MousePoint = 5;
    std::unique_ptr<DrawPointList> Points;

    // ---- controls ----
    QFrame* rzplMenu = nullptr;
    QToolButton* sbLine = nullptr;
    QToolButton* sbCurve = nullptr;
    QToolButton* sbRect = nullptr;
    QToolButton* sbEllip = nullptr;
    QToolButton* sbOut = nullptr;
    QMenu* pumnRect = nullptr;
    QAction* mnitmRectangle = nullptr;
    QAction* mnitmSquare = nullptr;
    QMenu* pumnEllip = nullptr;
    QAction* mnitmEllipse = nullptr;
    QAction* mnitmCircle = nullptr;
    int pumnRectTag = 0;
    int pumnEllipTag = 0;
    QFrame* rzpnlOption = nullptr;
    QToolButton* rzbtnLType = nullptr;
    QMenu* pumnLType = nullptr;
    QAction* mnitmSeparate = nullptr;
    QAction* mnitmContinuous = nullptr;
    int LineTypeGlyph = 1;
    QCheckBox* rzcbFill = nullptr;
    QLabel* imgFill = nullptr;
    QFrame* MousePanel = nullptr;
    QLabel* MouseImage = nullptr;
    QFrame* rzpnlLength = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lLength = nullptr;
    QLabel* lAngle = nullptr;
    TNumEdit* eLength1 = nullptr;
    TNumEdit* eAngle = nullptr;
    TNumEdit* eLength2 = nullptr;
    QFrame* rzpnlDot = nullptr;
    QCheckBox* rzcbDot = nullptr;
    QLabel* lDotLength = nullptr;
    QLabel* lDotSpace = nullptr;
    TNumEdit* eDotLength = nullptr;
    TNumEdit* eDotSpace = nullptr;
    QFrame* rzpnlPressure = nullptr;
    QCheckBox* rzcbPressure = nullptr;
    QSpinBox* StartSize = nullptr;
    QSpinBox* EndSize = nullptr;
    QFrame* rzpnlButton = nullptr;
    QPushButton* rzbtFirst = nullptr;
    QPushButton* rzbtDelete = nullptr;
    QPushButton* rzbtnLastCenter = nullptr;
    QToolButton* sbInputMode1 = nullptr;
    QToolButton* sbInputMode2 = nullptr;
    QMenu* DrawPopupMenu = nullptr;
    std::array<QAction*, 7> PopupItems {};  // Line1 .. Outline1, tags 1..7

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TDrawFormPen;

    void buildControls();
    void setTexts();
    void setClientHeight(int height);
    void placeBelow(QFrame* panel, const QFrame* above);
    int lineTypeOfFunction() const;
    void setLineTypeOfFunction(int type);
    void showPointButtons();
    void showTypedValues();
    void installCanvasInput();
    void removeCanvasInput();

    // Canvas access.
    TMainImageForm* canvas() const;
    DrawCanvas drawCanvas() const;
    DrawPen fillPen(uint32_t color) const;
    int imageBitsPerPixel() const;
    bool beginStep();
    void endPiece();
    // The step's pixels carried over the repeat's copies, into the same step.
    void carryOverRepeat();
    void clearRubberBand();

    // Canvas input by function.
    void lineDown(const DrawPoint& p);
    void curveDown(const DrawPoint& p);
    void boxDown(const DrawPoint& p);
    void boxUp(const DrawPoint& p);
    void roundDown(const DrawPoint& p);
    void roundUp(const DrawPoint& p);
    void outlineDown(const DrawPoint& p);
    DrawPoint constrainLine(const DrawPoint& from, const DrawPoint& to) const;
    void drawLinePiece(uint32_t color);
    void drawCurvePiece(uint32_t color);
    void drawShape(const std::vector<DrawPoint>& polygon, uint32_t color);
    void drawRectangle(DrawPoint a, DrawPoint b);
    void drawEllipse(const DrawPoint& centre, int32_t rx, int32_t ry);

    std::unique_ptr<TDrawFormPen> pen_;
    TMainImageForm* inputCanvas_ = nullptr;  // the canvas whose mouse input goes to the tool
    // The palette window's colour editors are off while a line is open.
    bool editorsHeld_ = false;
    bool boxPressed_ = false;
    bool roundPressed_ = false;
    std::optional<DrawPoint> pointer_;  // where the mouse last moved on the canvas
};

// The open draw tool window, none while the tool is closed.
extern TDrawForm* DrawForm;
