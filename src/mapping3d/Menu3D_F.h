// The 3D mapping tool window (tool 26): its main panel switches between the
// Grid page (making and editing the grids over the photograph), the Fabric
// page (the fabric window and the simulation) and the File page (the tool's
// file manager for ".t3d" designs). It works on the active canvas's
// TData3D, which it creates when the canvas has none, and keeps a base
// image of the photograph in colour space 4 there.
//
// Canvas input while the Grid page is shown: in define mode a press, drag and
// release spans a new grid over the rectangle; in modify mode a drag from a
// point moves it (Set, Move), a click fixes or deletes it, Block Fix and
// Delete Block work on a block dragged out; in function mode (Normal,
// Mirror) a drag moves the current grid, or a copy of it when Copy is
// chosen on the angle panel, mirrored for Mirror; in base-line mode each
// click adds a point to the line being drawn, a double click or Enter ends
// the line; while the angle panel is shown a drag turns the current grid
// about its centre (previewed, applied on release). On the Copy page a drag
// sets the copy window, a click selects a copy, Delete removes it and the
// middle button picks the copy the copy simulation paints. On the Fabric
// page in fitting-point mode a click stores the current grid's fitting
// point on the photograph.
#pragma once

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "mapping3d/BaseLineGrid.h"
#include "mapping3d/GridEditor.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QPainter;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TFabric3DForm;
class TMainImageForm;
class TSimulationRun;

class TMenu3DForm : public QWidget {
    Q_OBJECT
public:
    enum TPage : int { pgNone = -1, pgGrid = 0, pgCopy = 2, pgFabric = 3 };
    enum TGridMode : int { gmDefine = 0, gmBase = 1, gmModify = 2, gmFunction = 3, gmUndo = 4, gmIdle = 6 };
    static constexpr int PointReach = 5;  // image pixels within which a press takes a point
    // The text of section "Menu3D" that says no more grids can be made.
    static constexpr int MtGridsFull = 55;

    explicit TMenu3DForm(QWidget* owner = nullptr);
    ~TMenu3DForm() override;

    // ---- tool protocol ----
    TMessageCode InitForm();
    void CloseTool();
    void MainImagePaint();
    void MainImageKeyDown(int key);
    void ExecuteCommand(const QString& caption);
    void RefreshFabricForm();
    // A write of the design takes the copied result the Grid page keeps in
    // its temporary file, not the photograph shown over it; once written,
    // the photograph is shown again.
    void DesignToBeWritten();
    void DesignWritten();
    bool StartFailed() const { return startFailed_; }
    TData3D* Data() const { return data(); }
    // The grid undo holds a snapshot to swap with.
    bool CanUndo() const { return Editor.Undo.GridCount > 0; }
    // Whether the Undo or Redo key acts: on the Copy page they step the
    // design's history, whose steps give the copies back with the canvas;
    // elsewhere Undo is the grid undo and Redo is not the tool's.
    bool TakesCommand(const QString& caption) const;
    TMainImageForm* Canvas() const;

    // ---- pages and buttons ----
    void sbMainClick(QToolButton* sender);
    void sbGDefineClick(QToolButton* sender);
    void sbGModifyClick(QToolButton* sender);
    void sbGFunctionClick(QToolButton* sender);
    void sbGridButtonClick();
    void ComboBoxChange(QComboBox* sender);
    void EditKeyDown(QSpinBox* sender);
    // Enter in one of the tool's value boxes hands the keys back to the canvas.
    static void KeysToCanvas();
    void InitItem(int page);
    void CloseItem();
    // The fabric window was closed by its close box: the Fabric page is
    // left as by a second click on its button.
    void FabricFormClosed();
    void UpdateGridInfo();
    void UpdateDefineButtons();
    void PaintOverlay(QPainter& painter);

    // ---- base lines, panel state, rotation (Menu3DPanel.cpp) ----
    void BaseClick(QToolButton* sender);
    void UpdateButtons();
    void UpdateBaseButtons();
    void UpdateModifyButtons();
    void UpdateFunctionButtons();
    void ReleaseToolButtons();
    // UpdateButtons without releasing the pressed tool button.
    void refreshStates();
    void ClearWorkState();
    void FinishGridOperation();
    void ShowBasePanel();
    void sbGridUndo_Click();
    void DeleteCurrentGrid();
    void RestoreBaseLines();
    void sbRotate_Click();
    void edAngle_Change();
    // Hides the angle panel, whether it shows for a turn or for a move.
    void LeaveRotation();
    void eGIMWHChange(QSpinBox* sender);
    void EditGridColors();
    void SelectGrid(int grid);
    void SetFabricGroup(int group);
    // Crosses through the fitting points of the grids that have a cell.
    void Show_s_point(QPainter& painter);
    // A fitting point of the grid was placed (on the photograph, or with
    // imageSide false on its fabric): the grid undo keeps it, the design
    // is changed.
    void FittingPointPlaced(int grid, bool imageSide);

    // ---- copy page (Menu3DCopy.cpp) ----
    void CopyButtonClick(QToolButton* sender);
    void ReleaseCopyButton();
    bool RunCopyLayout();
    // The copy run at copyIndex (-1 keeps CopyIndex); false when nothing
    // was painted. Without ownStep it paints into the history step the
    // caller opened over the whole canvas.
    bool t_3d_copy_simulation(int copyIndex, bool ownStep = true);

    // ---- simulation ----
    // The whole-canvas run; false when nothing reached the canvas (the user
    // was told why). ownStep as for the copy run.
    bool t_3d_simulation(bool fit, bool ownStep = true);
    // Whether any slot has a fabric and grids.
    bool SlotsTakePart() const;
    // The overlay painter as the canvas view's paint hook (the fabric
    // window's fitting-point mode), or none.
    void InstallOverlay(bool on);

    // ---- state ----
    TStringTable StringTable;
    int Page = pgNone;
    int GridMode = gmDefine;
    int DefineOp = 6;
    int ModifyOp = 0;
    int FunctionOp = 6;
    int NewCellWidth = 20;
    int NewCellHeight = 20;
    int HoverColumn = 0;
    int HoverRow = 0;
    int MakeGroup = 0;
    int FabricPageShown = 0;
    std::array<int, 7> ColorSlots { 14, 2, 6, 3, 10, 0, 13 };
    // The overlay's 15 colours (COLORREF); the colour picker rewrites the
    // seven that ColorSlots name.
    std::array<uint32_t, 15> Colors { 0x0000FF, 0x00FF00, 0x00FFFF, 0x000080, 0x008000, 0x008080, 0xFFFF00,
        0x800000, 0xFF0000, 0x800080, 0xFF00FF, 0x808000, 0x000000, 0x808080, 0xFFFFFF };
    TGridEditor Editor;
    TBaseLineGrid Base { Editor };
    TPointI MousePoint;
    int BaseHoverLine = -1;  // vertical lines 0..4, horizontal 5..9; -1 none
    int BaseHoverPoint = -1;
    bool AngleEditing = false;
    bool RotationPreviewShown = false;
    bool RotationPanelShown = false;
    double RotationAngle = 0;
    int RotationCenterX = 0;
    int RotationCenterY = 0;
    int CopyMode = 0;
    int CopyIndex = 0;
    int SelectedCopy = -1;
    TFabric3DForm* FabricForm = nullptr;  // owned
    // The canvas's selection, taken away while the tool is open and given
    // back when it closes; none before it was taken, an empty region when
    // the canvas had no selection.
    std::optional<QRegion> SavedRegion;
    // Runs the tool's modal dialogs (the frame's ExecModal).
    std::function<int(QDialog&)> ExecModal;

    // ---- controls (objectName = field name) ----
    QWidget* MainPanel = nullptr;
    QToolButton* sbMGrid = nullptr;
    QToolButton* sbMCopy = nullptr;
    QToolButton* sbMFabric = nullptr;
    QToolButton* sbGUndo = nullptr;
    QToolButton* sbMFile = nullptr;
    QWidget* GBasePanel = nullptr;
    QToolButton* sbGDCreate = nullptr;
    QToolButton* sbGDDelete = nullptr;
    QToolButton* sbGDNext = nullptr;
    QToolButton* sbGDPrevious = nullptr;
    QLabel* lGINumber = nullptr;
    QToolButton* sbGMSet = nullptr;
    QToolButton* sbGMMove = nullptr;
    QToolButton* sbGMFix = nullptr;
    QToolButton* sbGMBlockFix = nullptr;
    QToolButton* sbGMDeletePoint = nullptr;
    QToolButton* sbGMDeleteBlock = nullptr;
    QToolButton* sbGMLast = nullptr;
    QToolButton* sbGMAll = nullptr;
    QToolButton* sbGFInsert = nullptr;
    QToolButton* sbGFNormal = nullptr;
    QToolButton* sbGFMirror = nullptr;
    QToolButton* sbRotate = nullptr;
    QToolButton* sbGSetting = nullptr;
    std::vector<QToolButton*> BaseButtons;  // sbGBVertical .. sbGBDeleteL
    QButtonGroup* ModeButtons = nullptr;  // create, the point operations, normal, mirror
    QWidget* pnNewGrid = nullptr;
    QLabel* lGIWidth = nullptr;
    QLabel* lGIHeight = nullptr;
    QSpinBox* eGIMWidth = nullptr;
    QSpinBox* eGIMHeight = nullptr;
    QComboBox* cbGIMGroup = nullptr;
    QComboBox* cbGICGroup = nullptr;
    QToolButton* sbGBNextGrid = nullptr;
    QToolButton* sbGridUndo = nullptr;
    QWidget* ptAngle = nullptr;
    QLabel* lbAngle = nullptr;
    QSpinBox* edAngle = nullptr;
    QRadioButton* rbCopy = nullptr;
    QRadioButton* rbMove = nullptr;
    QWidget* CopyPanel = nullptr;
    QToolButton* sbNormal = nullptr;
    QToolButton* sbAuto = nullptr;
    QToolButton* sbSelection = nullptr;
    QToolButton* sbDeleteSelection = nullptr;
    QToolButton* sbDeleteAll = nullptr;
    QToolButton* sbCopyWindow = nullptr;
    QSpinBox* seCount = nullptr;

signals:
    void CloseRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    QToolButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint);
    void prepareLoadedCopies();
    void leaveFabricPage();
    void clearModeButtons();
    TData3D* data() const;
    TMessageCode makeBaseImage(TMainImageForm& canvas);
    void installCanvas();
    void removeCanvas();
    void changed();
    void reportSnapshot(bool stored, const char* method);
    void canvasDown(Qt::MouseButton button, int x, int y);
    void canvasMove(int x, int y);
    void canvasUp(int x, int y);
    void fileClick();
    QColor penColor(int index) const;
    void buildPanelControls(QWidget* grid, QWidget* fields);
    // The angle panel with its angle for a turn, or with Copy and Move
    // alone while Normal or Mirror moves the grid.
    void showAnglePanel(bool angle);
    void buildCopyPanel();
    void baseDown(int x, int y);
    void baseFinish();
    void baseHover(int x, int y);
    void paintBaseLines(QPainter& painter);
    // A point mark at the canvas position with the pen of that index.
    void markPoint(QPainter& painter, QPoint at, int pen) const;
    void paintBlockMarks(
        QPainter& painter, const TGridData& grid, const std::function<QPoint(const TCoordi&)>& at) const;
    void paintRotationPreview(QPainter& painter);
    void paintCopies(QPainter& painter);
    void rotateDown(int x, int y);
    void rotateMove(int x, int y);
    void rotateUp(int x, int y);
    bool copyDown(Qt::MouseButton button, int x, int y);
    void copyMove(int x, int y);
    void copyUp(int x, int y);
    void removeSelectedCopy();
    // The canvas image becomes the base image in RGB (in its own history
    // step, or without ownStep in the one the caller opened).
    void restorePhotograph(bool ownStep = true);
    // Undo or Redo of the design's history on the Copy page; the page and
    // the fabric window follow the copies the step gave back.
    void stepDesignHistory(bool redo);
    // While the Grid page is shown over copies, the canvas shows the
    // photograph and the copied result waits in "3d.tmp" of the temporary
    // folder; false (told) when the file could not be written.
    bool showPhotographOverCopies();
    void restoreCopiedResult();
    void takeCanvasRegion();
    void giveCanvasRegionBack();
    // The canvas's selection becomes the copy window, when it is valid.
    void selectCopyWindow();
    void freeCanvasRegion();
    void fittingClick(int x, int y);
    void canvasDoubleClick(int x, int y);
    void reportBase(TBaseResult result);
    // False (the user told why) when the run had nothing to do or a bad scale.
    bool simulationReported(const TSimulationRun& run, TMessageCode code);

    QPointer<TMainImageForm> canvas_;
    bool startFailed_ = false;
    bool copiesInTemp_ = false;
    bool photographAfterWrite_ = false;
    bool dragging_ = false;
    QPoint pressAt_;
    QPoint dragAt_;
    TGridCell dragPoint_;
    bool rotating_ = false;
    double typedAngle_ = 0;
};

// A plain information box with the text and OK.
void ShowPlainInformation(const QString& text);

// The open tool window, none while tool 26 is closed.
extern TMenu3DForm* Menu3DForm;
