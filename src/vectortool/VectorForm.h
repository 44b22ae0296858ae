// The vector tool window (tool 31): a row of tool buttons over one panel per
// tool. While it is open the designer draws new objects on the active
// document window with the mouse (line and curve by clicks, rectangle and
// ellipse by a drag, free drawing along the pointer), steps back and forward
// through the window's vector undo, and the engine draws the stroke under
// way over the view.
#pragma once

#include "foundation/StringTable.h"
#include "vector/VecPatternFill.h"
#include "tools/ToolForm.h"
#include "vector/VecPenEditor.h"
#include "vector/VecPreview.h"
#include "vector/VecSettingsFiles.h"
#include "vector/VecToolValues.h"
#include "vector/VecTransform.h"
#include "vectortool/VecDraw.h"
#include "vectortool/VecTextPanelTarget.h"
#include "vectortool/VectorObjectMode.h"
#include "vectortool/VectorPointMode.h"
#include "vectortool/VectorRepeat.h"
#include "vectortool/VectorStroke.h"
#include "vectortool/VectorTypedSize.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <utility>

class QAction;
class QCheckBox;
class QMenu;
class QRadioButton;
class QSlider;
class TGradientStopShape;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTimer;
class TMainImageForm;
class TTextFontPanel;
class TUnionBitmap;
class TVecMotive;
class TVecMotiveForm;
class TVectorPopupMenu;
class TVectorSprayPage;
class TVectorMotivePage;

// The five arrow controls of a panel: fill, both ends, width scale, width
// and height.
struct TArrowControls {
    QCheckBox* Fill = nullptr;
    QCheckBox* Both = nullptr;
    QSpinBox* Scale = nullptr;
    QSpinBox* Width = nullptr;
    QSpinBox* Height = nullptr;
    void Show(const TArrowCap& cap) const;
    TArrowCap Cap() const;
};

// The object tools that turn the selection's frame.
constexpr int ProportionTag = 34;
constexpr int FillTag = 35;
constexpr int RotationTag = 36;
constexpr int MoveCopyTag = 32;
constexpr int SprayTag = 39;
constexpr int CuttingTag = 40;
// The tool type while the repeat preview is open.
constexpr int RepeatTag = 42;

class TVectorForm : public QWidget, public TVecToolValues {
    Q_OBJECT
    friend class TVectorSprayPage;
    friend class TVectorMotivePage;
    friend class TZigZagDialog;
    friend void OpenZigZag(TVectorForm& tool);
public:
    explicit TVectorForm(QWidget* owner = nullptr);
    ~TVectorForm() override;

    // ---- tool protocol ----
    void EnterVectorMode(bool selectObjectEdit);
    void LeaveVectorMode();
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift);
    // Drops the stroke under way; false when none was.
    bool CancelStroke();
    // A shortcut command of the vector tool by its caption; false when it
    // is not one this window runs.
    bool ExecuteCommand(const QString& caption);
    // A shortcut command of category "Vector" by its caption (letter case
    // counts), run as its button or menu item would; false for any other.
    bool SelectToolByName(const QString& caption);
    // Tool hints and popup captions from the shortcut keys set now.
    void UpdateShortcutHints();
    // The vector drawing of the canvas between smooth (0) and fast (1),
    // kept in "status.ini".
    void ToggleQualitySpeed();
    // A text-panel combo closed: its change is applied once the list has
    // gone (message 1880), to the selected glyphs or the caret style.
    void PostTextPanelChange(int change);
    void ApplyTextPanelChange(int change);
    // What the deferred text-panel changes call; set by the text panel.
    TTextPanelTarget TextPanel;
    // The popup's group and lock captions, swapped by the selection.
    QString GroupCaption = tr("Group");
    QString UngroupCaption = tr("Ungroup");
    QString LockCaption = tr("Lock");
    QString UnlockCaption = tr("Unlock");
    void BindVectorState(TMainImageForm* form);
    void UnbindVectorState(TMainImageForm* form);

    // ---- canvas input, document pixels ----
    void OnCanvasMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnCanvasMouseMove(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnCanvasMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnCanvasDoubleClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    // The last press on the canvas was a right click that ended (or
    // dropped) the path being drawn: that was the whole action, so the
    // canvas menu stays shut.
    bool RightClickEndedPath() const { return rightClickEndedPath_; }

    // ---- handlers ----
    void DrawClick(QToolButton* sender);
    void sbUndoRedoClick();
    void btUndoClick();
    void btRedoClick();
    // One step of the bound window's vector undo; the stroke under way ends.
    void UndoStep(bool redo);

    // ---- object mode ----
    void ObjectEditClick();
    void sbColorClick();
    void btColorChangeClick();
    void UpdatePanels();
    void DeleteSelection();
    void ShowObjectPopup(int x, int y);
    void sbArrangeClick();
    void btFrontClick();
    void btBackClick();
    void btFowardClick();
    void btBackwordClick();
    void PopupToFrontClick();
    void PopupForwardClick();
    void PopupBackwardClick();
    void PopupToBackClick();
    void PopupGroupClick();
    void PopupLockClick();
    void mGroupClick(int tag);
    void sGroupClick(int tag);

    // ---- edit panel pen ----
    void EditPenComboBoxCloseUp(int index);
    void EditPenComboBoxEnter();
    void EditPenThickStep(bool up);
    void ApplyEditPenWidth();
    void eSetKeyDown(int index);
    void EditPenStyleBoxChange(int item);
    void cbObjAntialiasing2Click(bool on);
    void mnitemRoundClick(bool round);
    // 0 round ends, 1 flat.
    void ShowPenShape(int shape);

    // ---- proportion and rotation ----
    void sbProportionClick();
    void sbRotationClick();
    void btProportionRunClick();
    void btProportionResetClick();
    void btRotationRunClick();
    void sbRatioClick();

    // ---- filling ----
    void sbFillClick();
    void sbColorFillClick();
    void btColorFillClick();

    // ---- gradient fill panel ----
    void sbGradientFillClick();
    // The tool palette's current colour became the palette entry: it goes
    // to the chosen stop while the gradient panel is up.
    void SetGradientColor(int index);
    void ShowGradientColors();
    void shGradientColorMouseDown(int tag);
    void mbtGradientMouseDown(int tag);
    void mbtGradientDropDown();
    void GradientMenuItemClick(int tag);
    void ResetGradientImages();
    void rgCenterClick(int item);
    void sbGradientRunClick();

    // ---- pattern fill panel ----
    void sbPatternFillClick();
    void cbPatternSizeMouseDown();
    void cbPatternAngleMouseDown();
    void ePatternYEnter();
    void ePatternAngleEnter();
    void sbPastSizeClick();
    void sbPastAngleClick();

    // ---- point tools, joining, averaging and cutting ----
    void PointToolClick(int tag);
    void sbCuttingClick();
    // Merge, cut bottom, cut front or make intersection (tags 0 to 3) of
    // the two selected closed paths.
    void CuttingObjectsClick(int tag);
    void PopupJoinClick();
    // ---- floating copies ----
    void sbMoveCopyClick();
    void btCopyClick();
    void btReverseCopyClick();
    void ReverseCopyClick();
    // The floating copies follow the pointer (centred on it, held inside
    // the image); a click puts them down, Esc takes them back.
    bool FloatingMouseMove(int x, int y);
    bool FloatingMouseDown(Qt::MouseButton button, int x, int y);
    bool DiscardFloating();
    // Puts the floating objects down where they stand; false when none float.
    bool PlaceFloating();
    // Before a save of the bound window: a save puts floating objects down,
    // so that the file holds what the window shows; an autosave waits
    // (false) while objects float or a drag on the canvas is under way.
    bool SettleForSave(bool autosave);
    // ---- vector clipboard ----
    // Packs the selected objects onto the clipboard; with cut they are
    // deleted afterwards.
    void CopyToClipboard(bool cut);
    // The clipboard's objects float in the bound window until a click.
    void PasteFromClipboard();
    void showPasteInView();
    // Move: the selection itself floats until a click; Esc puts it back.
    void btCutClick();

    // ---- mirror editing ----
    // The selected objects of the active window are edited against an
    // axis: the others are drawn into a copy of the image, copies of the
    // selected ones stay editable.
    void BeginMirrorEditing();
    // Asks whether to keep the edit (Yes, No, and Cancel unless closing);
    // Yes replaces the selected objects by the edited copies and their
    // mirror images, as one undo step. False when the user cancelled. A
    // design whose window is being freed is not asked: its edit is dropped.
    bool FinishMirrorEditing(bool closing);
    bool MirrorEditing() const { return mirrorForm_ != nullptr; }

    // ---- spray panel: outline copies ----
    void sbSprayClick();
    void btOutlineRunClick();
    // The outline margin of the edit in image pixels, and the largest
    // margin allowed plus one (twice the document window's larger side).
    int OutlineMarginPixels() const;
    int OutlineMarginLimit() const;
    // The canvas unit changed (0 dot, 1 inch, 2 cm): the length edits of
    // the spray panel name it, the spray gap is shown in it.
    void UnitChanged(int unit);
    void PopupAverageClick(bool horizontal, bool vertical);

    // ---- drawing panel ----
    void PenComboBoxChange(const QString& text);
    void PenComboBoxCloseUp(int index);
    void PenThickStep(bool up);
    void PenStyleComboBoxChange(int item);
    void ShowDrawDashDefaults(double width);
    void eDrawSetKeyDown(int index);
    // Closes the newest object back to its first point.
    void btFirstPointClick();
    // A key in the first or second size edit; Enter confirms the value.
    void eData1KeyDown(bool enter);
    void eData2KeyDown(bool enter);
    // The rectangle of the typed size about the pointer, image pixels;
    // unchanged while the tool's values are not all given.
    void ConstrainedPreviewRect(QRect& rect) const;
    // The shape menus of the rectangle and ellipse buttons: Rectangle,
    // Square, Ellipse or Circle becomes the tool.
    void mnitmSquareClick(int type);
    // The line-type menu: 1 continuous, 2 separate, 3 continuous tangent.
    void mnitmSeparateClick(int lineType);
    void UpdateLineTypeGlyph();
    // Takes the last segment of the line or curve under way back.
    void btDeletePointClick();
    // The curve fitter's tolerance from TestNE as it reads now.
    void TestNEKeyDown();
    // Asks for the path colour; Cancel keeps the old one.
    void sbPathColorClick();
    // The pen window's pen kinds and size are locked while vector mode is on.
    void LockPenForm(bool lock);

    // ---- motif list, repeat preview and settings files ----
    TMainImageForm* ActiveCanvas() const { return form_; }
    // Shows or hides the motif list window, making it on first use.
    void sbMotiveListClick();
    // A copy of the motif's paths as floating objects that follow the pointer.
    void PlaceMotive(const TVecMotive& motive);
    // The motif laid along the selected paths and kept as the current motif.
    void ChooseMotive(const TVecMotive& motive);
    // The selection or the objects changed from the motif list.
    void MotiveObjectsChanged();
    void OpenVectorRepeat();
    void CloseVectorRepeat();
    void rzcbobxRepeatModeChange(int index);
    void rzcbobxHDLengthCloseUp(int item);
    void rzcbobxHDLengthKeyDown();
    void rzcbobxGapUnitCloseUp(int item);
    // Enter in the gap edit of tag 0 (x) or 1 (y).
    void edGapKeyDown(int tag);
    void edGapXExit();
    void rzchbxCutObjClick();
    void rzchbxUseCntClick();
    // A count spin edit changed: tag 0 across, 1 down.
    void rzspedCntChange(int tag);
    void LoadSpraySettings();
    void SaveSpraySettings();
    void LoadArrowSettings();
    void SaveArrowSettings();
    // The values of the spray file, the outline edits' among them; a panel
    // that shows more of them reads and fills them here.
    TSpraySettings SpraySettings;
    bool SpraySettingsLoaded = false;
    TVecList MotiveObjects;
    QPointer<TVecMotiveForm> VecMotiveForm;
    std::unique_ptr<TVectorRepeat> VectorRepeat;
    QToolButton* sbMotiveList2 = nullptr;
    QLabel* MotiveImage2 = nullptr;
    QToolButton* rzbtnVectorRepeat = nullptr;
    QWidget* rzpnlVectorRepeat = nullptr;
    QComboBox* rzcbobxRepeatMode = nullptr;
    QCheckBox* rzchbxCutObj = nullptr;
    QCheckBox* rzchbxUseCnt = nullptr;
    QSpinBox* rzspedCntX = nullptr;
    QSpinBox* rzspedCntY = nullptr;
    QComboBox* rzcbobxGapUnit = nullptr;
    QLineEdit* edGapX = nullptr;
    QLineEdit* edGapY = nullptr;
    QLabel* rzlblMax = nullptr;
    QComboBox* rzcbobxHDLength = nullptr;
    // ---- rich text: the Text Edit tool, its font panel, caret and clipboard ----
    void InitTextPanel();
    // "VectorText.ini": read each time the Text Edit tool is chosen, written
    // at later tool changes and when the vector tool ends.
    void LoadTextSettings();
    void SaveTextSettings();
    bool TextSettingsLoaded = false;
    // The panel's items kept by the design that leaves, shown from the one
    // that comes.
    void keepTextPanel(TMainImageForm* form);
    void restoreTextPanel(TMainImageForm* form);
    void TypeText(const QString& text);
    // A font panel change (0 face, 1 size, 2 style, 3 width gap, 4 height
    // gap) applied to the selected glyphs and the line break at the caret.
    void ApplyTextPanelValue(int code);
    void CutText();
    void CopyText();
    void PasteText();
    void ColorSelectedText();
    // The palette's commands for the text edit; false when not editing.
    bool ToolCommand(TToolCommand command);
    void DrawCaretTimer();
    bool CaretShown() const;
    void UpdateTextCaret();
    // A text along the selected path (else the newest one), edited at once.
    void sbCurveTextDrawClick();
    void CreatePathText(int pathIndex);
    // With a path selected: a new text along it when it carries none, else
    // its text edited with the first line selected.
    void sbCurveTextEditClick();
    TTextFontPanel* NewTextPanel = nullptr;
    QToolButton* sbCurveTextDraw = nullptr;
    QToolButton* sbCurveTextEdit = nullptr;
    QTimer* DrawCaret = nullptr;

    // TVecToolValues
    uint32_t PenColor() override { return penColor(); }
    int PaletteSlot() override;
    double PenWidth() override { return DrawPenWidth; }

    // The cursor shown while the pointer would close the path.
    static QCursor JoinCursor();

    // ---- state ----
    TStringTable Strings;
    // The engine's messages (section "VecDraw").
    TStringTable EngineStrings;
    int32_t ToolMode = 1;
    uint8_t VectorToolType = vtLine;
    uint8_t ShapeConstrained = 0;
    // What the edit panel shows of the selection: the width (the angle of a
    // plain text), the pen style, the arrow flags, the text of a plain text
    // and the dash lengths in image pixels. Kept apart from the drawing
    // pen, so that picking an object does not change the next one drawn.
    double DashBaseWidth = 1.0;
    int32_t EditDashStyle = 0;
    int32_t EditArrowOn = 0;
    int32_t EditArrowBothEnds = 0;
    QString SelectedText;
    std::array<double, 6> EditDashLengths {};
    // Clear while the panel is filled from the selection.
    uint8_t EditPanelLive = 1;
    int32_t LineType = 1;
    // The pen of new objects (the drawing panel): width, dash style, the
    // typed dash lengths (image pixels) with the count in use, and the
    // arrow heads while ArrowOn.
    double DrawPenWidth = 2.0;
    int32_t DrawDashStyle = 0;
    int32_t DrawDashCount = 0;
    std::array<double, 6> DrawDashLengths {};
    int32_t ArrowOn = 0;
    int32_t ArrowBothEnds = 0;
    TArrowCap DrawArrowCap;
    // Asks the tool palette to close the tool (the window's close box).
    std::function<void()> OnCloseRequest;

    // ---- controls ----
    QWidget* VectorMenuPanel = nullptr;
    // The line between the tool buttons and the panel of the tool.
    QFrame* RzSeparator = nullptr;
    QWidget* DrawPanel = nullptr;
    QComboBox* PenComboBox = nullptr;
    QPushButton* btFirstPoint = nullptr;
    QPushButton* btDeletePoint = nullptr;
    // Fill closed objects as they are drawn; smooth new objects.
    QCheckBox* cbFill = nullptr;
    QCheckBox* cbObjAntialiasing = nullptr;
    QToolButton* rzbtnLType = nullptr;
    QMenu* pumnLType = nullptr;
    QAction* mnitmContinuous = nullptr;
    QAction* mnitmSeparate = nullptr;
    QAction* mnitmTangent = nullptr;
    QMenu* pumnRect = nullptr;
    QAction* mnitmRectangle = nullptr;
    QAction* mnitmSquare = nullptr;
    QMenu* pumnEllip = nullptr;
    QAction* mnitmEllipse = nullptr;
    QAction* mnitmCircle = nullptr;
    QLabel* lbTolerance = nullptr;
    QLineEdit* TestNE = nullptr;
    QToolButton* sbPathColor = nullptr;
    QLabel* lbData1 = nullptr;
    QLineEdit* eData1 = nullptr;
    QLabel* lbData2 = nullptr;
    QLineEdit* eData2 = nullptr;
    QToolButton* PenThickDown = nullptr;
    QToolButton* PenThickUp = nullptr;
    QComboBox* PenStyleComboBox = nullptr;
    std::array<QLineEdit*, 6> eSetD {};
    // stSet1_d, stSet1_g, stSet2_d ...
    std::array<QLabel*, 6> stSetD {};
    QWidget* pnArrow = nullptr;
    TArrowControls drawArrow_;
    QCheckBox*& cbArrowFill = drawArrow_.Fill;
    QCheckBox*& cbArrowBoth = drawArrow_.Both;
    QSpinBox*& rzspCapWidthScale = drawArrow_.Scale;
    QSpinBox*& rzspCapWidth = drawArrow_.Width;
    QSpinBox*& rzspCapHeight = drawArrow_.Height;
    QWidget* UndoRedoPanel = nullptr;
    QToolButton* sbLine = nullptr;
    QToolButton* sbCurve = nullptr;
    QToolButton* sbRect = nullptr;
    QToolButton* sbEllipse = nullptr;
    QToolButton* sbFreeDraw = nullptr;
    QToolButton* sbUndoRedo = nullptr;
    QPushButton* btUndo = nullptr;
    QPushButton* btRedo = nullptr;
    QToolButton* sbObjectEdit = nullptr;
    QToolButton* sbColor = nullptr;
    QWidget* EditPanel = nullptr;
    QWidget* ColorChangePanel = nullptr;
    QPushButton* btColorChange = nullptr;
    QToolButton* sbArrange = nullptr;
    QWidget* ArrangePanel = nullptr;
    QPushButton* btFront = nullptr;
    QPushButton* btBack = nullptr;
    QPushButton* btFoward = nullptr;
    QPushButton* btBackword = nullptr;
    QToolButton* sbProportion = nullptr;
    QToolButton* sbRotation = nullptr;
    QWidget* ProportionPanel = nullptr;
    QLineEdit* eXSize = nullptr;
    QLineEdit* eYSize = nullptr;
    QToolButton* sbRatio = nullptr;
    QPushButton* btProportionReset = nullptr;
    QPushButton* btProportionRun = nullptr;
    QWidget* RotationPanel = nullptr;
    QToolButton* sbFill = nullptr;
    QWidget* PatternPanel = nullptr;
    QToolButton* sbColorFill = nullptr;
    QToolButton* sbPatternFill = nullptr;
    QToolButton* sbGradientFill = nullptr;
    QWidget* pnColorFill = nullptr;
    QPushButton* btColorFill = nullptr;
    QLineEdit* eAngle = nullptr;
    QPushButton* btRotationRun = nullptr;
    // 1: the proportion values are percentages; 0: lengths in the canvas
    // unit.
    uint8_t ProportionByRatio = 1;
    // The pen of the selection as the edit panel shows it.
    QComboBox* EditPenComboBox = nullptr;
    QComboBox* EditPenStyleBox = nullptr;
    QToolButton* EditPenThickDown = nullptr;
    QToolButton* EditPenThickUp = nullptr;
    QCheckBox* cbObjAntialiasing2 = nullptr;
    QToolButton* rzbtnPenShape = nullptr;
    QAction* mnitemRound = nullptr;
    QAction* mnitemFlat = nullptr;
    std::array<QLineEdit*, 6> eSet {};
    // stSet1d, stSet1g, stSet2d ... : the dash and gap label of each edit.
    std::array<QLabel*, 6> stSet {};
    QWidget* pnArrowEdit = nullptr;
    TArrowControls editArrow_;
    // cbArrowFillEdit, cbArrowBothEdit, rzspCapWidthScaleEdit, rzspCapWidthEdit
    // and rzspCapHeightEdit of the arrow panel.
    QCheckBox*& cbArrowFillEdit = editArrow_.Fill;
    QCheckBox*& cbArrowBothEdit = editArrow_.Both;
    QSpinBox*& rzspCapWidthScaleEdit = editArrow_.Scale;
    QSpinBox*& rzspCapWidthEdit = editArrow_.Width;
    QSpinBox*& rzspCapHeightEdit = editArrow_.Height;
    TVectorPopupMenu* VectorPopupMenu = nullptr;
    QWidget* MoveCopyPanel = nullptr;
    QPushButton* btCopy = nullptr;
    QPushButton* btCut = nullptr;
    QPushButton* btReverseCopy = nullptr;
    // 0 nothing floats, 2 after Copy or Reverse Copy.
    uint8_t FloatingCopyMode = 0;
    QWidget* SprayPanel = nullptr;
    QToolButton* sbSprayOutline = nullptr;
    QToolButton* sbSprayImage = nullptr;
    QToolButton* sbSprayMotive = nullptr;
    QWidget* pnOutline = nullptr;
    QLineEdit* edCount = nullptr;
    QLineEdit* edMargin = nullptr;
    QLabel* lbMargin = nullptr;
    QPushButton* btOutlineRun = nullptr;
    // The Image Spray page.
    TVectorSprayPage* pnSpray = nullptr;
    // The Motive page.
    TVectorMotivePage* pnMotive = nullptr;
    QWidget* CuttingPanel = nullptr;
    QPushButton* sbMerge = nullptr;
    QPushButton* sbCutBottom = nullptr;
    QPushButton* sbCutFront = nullptr;
    QPushButton* sbMakeIntersection = nullptr;
    // The gradient panel: ten stops (COLORREF, the panel uses two), the
    // stop the next palette colour goes to, the kind and its direction.
    std::array<uint32_t, 10> GradientColors { 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
        0xFFFFFF, 0xFFFFFF, 0xFFFFFF };
    int32_t GradientColorCount = 2;
    int32_t GradientStop = 0;
    int32_t GradientDirection = 0;
    uint8_t GradientKind = 0;
    QWidget* pnGradientFill = nullptr;
    std::array<QToolButton*, 4> mbtG {};
    std::array<QMenu*, 3> GradientPopupMenu {};
    std::array<QAction*, 4> miGradient {};
    QWidget* rgCenter = nullptr;
    std::array<QRadioButton*, 2> rgCenterItems {};
    QSlider* trbPart = nullptr;
    QWidget* pnGradientComp = nullptr;
    QToolButton* sbDelete = nullptr;
    QPushButton* sbGradientRun = nullptr;
    std::array<TGradientStopShape*, 2> shGradientColor {};
    // The pattern panel: the pattern's size (percent) and angle typed or
    // set with the mouse on the selected object. PatternAdjustMode: 0 off,
    // 1 size by mouse, 2 angle by mouse, 3 a drag under way, 4 from the
    // edits. The last pattern applied is offered again by the Past buttons.
    QWidget* pnPatternFill = nullptr;
    QLineEdit* ePatternX = nullptr;
    QLineEdit* ePatternY = nullptr;
    QLineEdit* ePatternAngle = nullptr;
    QCheckBox* cbPatternSize = nullptr;
    QCheckBox* cbPatternAngle = nullptr;
    QPushButton* sbPastSize = nullptr;
    QPushButton* sbPastAngle = nullptr;
    uint8_t PatternPreviewMode = 0;
    int32_t PatternAdjustMode = 0;
    TPatternPreview PatternPreview;
    // Every tool button by its tag, those of later tools disabled.
    std::map<int, QToolButton*> ToolButtons;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMotiveControls();
    void buildRepeatPanel(QLayout* layout);
    // After every tool change: the repeat preview ends unless it is the
    // tool, and the spray file is written once it was read.
    void motiveToolChanged();
    void leaveMotiveState();
    void updateMotiveControls();
    void focusCanvas();
    void buildControls();
    void buildTextPanel();
    void showTextPanel();
    void bindTextEditor();
    void syncPanelFont();
    void textChanged();
    void takeTextAntialiasBox();
    void endTextEdit();
    void leaveTextTool();
    void syncEditMode();
    int textAt(int x, int y) const;
    bool textMouseDown(Qt::MouseButton button, int x, int y);
    bool textMouseMove(int x, int y);
    bool textMouseUp();
    bool textKeyDown(int key, Qt::KeyboardModifiers shift);
    int curveTextPath() const;
    void updateCurveTextButton();
    void buildPathTextEdit();
    // What sbCurveTextEdit acts on: the selected path for a new text, or
    // the text along a selected path (-1 each when none).
    std::pair<int, int> curveTextEditTarget() const;
    void paintTextCaret(QPainter& painter, const TVecPaintSettings& settings);
    void buildObjectControls(QLayout* layout);
    void buildArrangePanel(QLayout* layout);
    void buildPenControls(QLayout* layout);
    void buildDrawPanel();
    void dashEdits(QWidget* parent, QGridLayout* grid, int row, std::array<QLineEdit*, 6>& edits,
        std::array<QLabel*, 6>& labels, const QString& editName, const QString& labelName);
    QWidget* arrowControls(QWidget* parent, const QString& suffix, TArrowControls& controls);
    // The width box, its steps and the style box in the grid's first row.
    void penRow(QWidget* parent, QGridLayout* grid, const QString& prefix, QComboBox*& width, QToolButton*& down,
        QToolButton*& up, QComboBox*& style, const char* styleName, bool zigzag);
    // New objects and the preview take the drawing pen.
    void applyDrawPen(TVecData& object) const;
    void buildDrawOptions(QGridLayout* grid, int row);
    void buildShapeMenus();
    // The draw panel's rows that follow the tool: the line type of line
    // and curve, the tolerance of free drawing, the fill box.
    void showDrawOptions();
    // A closed object drawn while the fill box is ticked is filled.
    bool fillOnDraw() const;
    bool lockedPen_ = false;
    bool canCloseNewest() const;
    // First Point on this newest object changes only its fill.
    static bool fillOnlyOnClose(const TVecData& newest);
    void buildSizeEntry(QGridLayout* grid, int row);
    void showSizeEntry();
    void clearSizeEntry();
    void sizeKey(QLineEdit* edit, bool second, bool enter);
    TVectorTypedSize typedSize() const;
    bool typedShapeReady() const;
    QPointF typedLineEnd(const QPointF& at) const;
    bool typedLineEndFixed() const;
    void giveKeysToCanvas();
    bool giveBackEmptyPathText();
    bool placeTypedShape(Qt::MouseButton button);
    bool paintTypedShape(QPainter& painter, const TVecPaintSettings& settings);
    void pressTool(int tag, int mode);
    bool keyTable(int key, Qt::KeyboardModifiers shift);
    bool digitKey(int key);
    void setShapeTool(int type);
    // text followed by the key of the "Vector" command caption, when it has one.
    QString withShortcut(const QString& text, const char* caption) const;
    // The hint of a shape tool (Square, Rectangle, Circle, Ellipse) with its key.
    QString shapeHint(int type) const;
    void setAvailable(QWidget* control, bool on);
    QComboBox* widthBox(QWidget* parent, const char* name);
    QComboBox* styleBox(QWidget* parent, const char* name, bool zigzag);
    static void onEnter(QWidget* widget, std::function<void()> enter);
    static QToolButton* stepButton(QWidget* parent, const char* name, Qt::ArrowType arrow);
    TVecPenEditor penEditor();
    void buildTransformPanels(QLayout* layout);
    void buildFillPanel(QLayout* layout);
    void buildGradientPanel(QLayout* rows);
    void buildPatternPanel(QLayout* rows);
    void showFillPage(QWidget* page, QToolButton* button);
    void updateFillButtons(int count);
    void updateMirrorControls();
    int gradientPosition() const;
    void preparePattern(int xPercent, int yPercent, int angle);
    void preparePatternFromEdits();
    TPatternSettings patternDragSettings() const;
    bool patternMouseDown(int x, int y);
    bool patternMouseMove(int x, int y);
    bool patternMouseUp(int x, int y);
    void paintPatternDrag(QPainter& painter, const TVecPaintSettings& settings);
    void buildPointControls();
    void buildSprayPanel();
    void buildMoveCopyPanel();
    void connectClipboard();
    void connectCommands();
    void connectEditClicks();
    bool drawingShiftKey(int key, Qt::KeyboardModifiers shift);
    bool pointArrowKey(int key, Qt::KeyboardModifiers shift);
    void selectAllByCommand();
    bool objectCommand(const QString& caption);
    void makeFloatingCopy(int flip);
    void floatCopies(const TileRect& frame);
    // The selected objects, just made or moved with their undo step, float
    // (mode 1 a move whose objects came from `home`, 2 copies).
    void beginFloating(const TileRect& frame, uint8_t mode, const QPoint& home = QPoint());
    bool floatingStepIsNewest() const;
    void takeBackFloatingByStep();
    bool pointTool() const;
    bool textToolDown() const;
    // Shows entry `index` of the engine's messages in an information box.
    void engineMessage(int index);
    // Shows text in a message box captioned "Error", with OK.
    void errorMessage(const QString& text);
    TVecTransform transformer();
    void refreshFrame();
    void dropFrameDrag();
    bool frameMouseDown(int x, int y);
    bool onFrameCorner(int x, int y) const;
    bool frameMouseMove(int x, int y);
    bool frameMouseUp(Qt::KeyboardModifiers shift, int x, int y);
    void paintFrame(QPainter& painter, const TVecPaintSettings& settings);
    // The selected paths' outlines as a drag would leave them.
    void paintDragOutlines(QPainter& painter, const TVecPaintSettings& settings);
    QPointF dragScale(bool keep) const;
    double dragDegrees() const;
    void penChanged();
    void arrowEditChange();
    void updateObjectPanel(int count, bool rich, bool onPath);
    // A selected path carries a text along it.
    bool selectionCarriesPathText() const;
    void showOneObject(const TVecData& object, bool rich);
    void showDashEditor(int item);
    void showArrowCap(const TVecData& object);
    void orderSelection(bool toFront, bool oneStep);
    // After a change of the objects (modified) or of the selection only.
    void objectsChanged(bool modified = true);
    // The repeat preview ends (the objects it shows changed); Object Edit
    // takes its place.
    void endRepeatPreview();
    QToolButton* addToolButton(int tag, int hint, bool enabled);
    void ShowToolPanel();
    // The window's height follows the shown panel; its width is the widest
    // panel's, so the tool buttons never move under the pointer.
    void fitToPanel();
    int widestPanel();
    void UpdateUndoButtons();
    void installCanvas(TMainImageForm* form);
    void removeCanvas();
    int32_t& drawState();
    void finishObject(std::unique_ptr<TVecData> object);
    void finishPath(bool closed);
    void dropStroke();
    // Ends a drag of the frame or of the selection under way, leaving no
    // preview on the bound design.
    void dropDrags();
    void repaintView();
    // The Full View shows the objects as a command or a finished object left
    // them; a drag under way reaches it when it ends.
    void refreshOverview();
    bool dragUnderWay() const;
    void paintPreview(QPainter& painter, const TVecPaintSettings& settings);
    std::unique_ptr<TVecData> placedPart() const;
    TPenPreview penPreview(const QColor& ink) const;
    // The pen, arrow heads and mirror axis every preview of the tool shares.
    TPenPreview basePenPreview(const QColor& ink) const;
    // A line or curve point near the mirror axis moved onto it.
    QPointF mirrorSnapped(const QPointF& at) const;
    // J with the pointer near the mirror axis: the next point placed lands
    // on the axis, wherever along it the pointer then is.
    bool axisSnapKey();
    // at moved straight onto the placed mirror axis; at itself when no axis.
    QPointF ontoMirrorAxis(const QPointF& at) const;
    // The pointer at at lies on the start of the line or curve path under
    // way: a click there closes it.
    bool closesPath(const QPointF& at);
    void showTurnPreview(bool on);
    void showScalePreview(bool on);
    void layOutTurnedTexts();
    uint32_t penColor() const;
    // What typed glyphs take: the colour of the glyph before the caret,
    // until another palette colour is chosen; the pen colour otherwise.
    uint32_t typingColor() const;
    uint8_t boxConstrained(Qt::KeyboardModifiers shift) const;

    TMainImageForm* form_ = nullptr;
    TMainImageForm* canvas_ = nullptr;
    uint64_t pathTextBundle_ = 0;  // the undo bundle that began the path text being edited
    TVectorStroke stroke_;
    bool dragging_ = false;
    bool rightClickEndedPath_ = false;
    QPointF mouse_;
    // The pointer's last place on the canvas in any mode, image pixels.
    QPointF pointer_ { -1, -1 };
    uint8_t axisSnapFlag_ = 0;
    TVecDraw::ToolLink link_;
    bool inVectorMode_ = false;
    TVectorObjectMode objectMode_ { *this };
    TVectorPointMode pointMode_;
    // The floating copies' frame and where its top-left stands now.
    // The mirror edit under way: its window, the objects as they were, the
    // image and mask before the others were drawn in.
    TMainImageForm* mirrorForm_ = nullptr;
    TVecList mirrorOriginals_;
    std::unique_ptr<TUnionBitmap> mirrorImage_;
    std::unique_ptr<TUnionBitmap> mirrorMask_;
    bool mirrorAxisClick(int x, int y);
    // A path drawn during a mirror edit with an end at the axis is marked
    // to join its mirror image there.
    void markAxisEnds(TVecData& path) const;
    // Ends the edit's state; `refresh` sets the palette's buttons afresh
    // for the design (not for a design whose window is being freed).
    void endMirrorState(TMainImageForm& form, bool refresh);
    // The tool palette during a mirror edit: only the file manager and the
    // vector tool stay reachable; afterwards the buttons are as before.
    void holdPaletteForMirror();
    void releasePaletteAfterMirror(bool refresh);
    TileRect floatFrame_ {};
    QPoint floatAt_;
    // What floats and the undo step that made it float: while that step is
    // the newest, stepping it back takes the objects back and leaves no
    // trace; once another step stands above it, the objects go by a step of
    // their own. A move's objects were moved by -floatHome_ before they
    // followed the pointer.
    std::vector<const TVecData*> floatObjects_;
    uint64_t floatSerial_ = 0;
    size_t floatSteps_ = 0;
    QPoint floatHome_;
    // Controls whose actions come with later work: kept disabled whatever
    // the selection.
    std::set<QWidget*> later_;
    // The frame of the selection under Proportion and Rotation, and a drag
    // of its corner (scale) or about it (turn).
    TTransformFrame frame_;
    bool frameShown_ = false;
    enum class FrameDrag { None, Scale, Turn } frameDrag_ = FrameDrag::None;
    QPoint dragFrom_, dragTo_;
    int panelWidth_ = 0;
    bool dragKeep_ = false;
    // A pattern drag on the selected object: where it started and stands.
    bool patternDragging_ = false;
    QPoint patternFrom_, patternTo_;
    QObject* textInput_ = nullptr;
    QObject* toolWindowKeys_ = nullptr;
    int caretPhase_ = 0;
    // The colour of the glyph before the caret and the palette choice when
    // the caret came there (-1: no glyph).
    uint32_t caretGlyphColor_ = 0;
    int caretGlyphChoice_ = -1;
    int textDragFrom_ = -1;
};

extern TVectorForm* VectorForm;
