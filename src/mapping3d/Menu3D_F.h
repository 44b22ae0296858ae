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
// Delete Block work on a block dragged out; in function mode (Normal) a drag
// moves the current grid, with Ctrl a copy of it.
#pragma once

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "mapping3d/GridEditor.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QPainter;
class QSpinBox;
class QToolButton;
class TFabric3DForm;
class TMainImageForm;

class TMenu3DForm : public QWidget {
    Q_OBJECT
public:
    enum TPage : int { pgNone = -1, pgGrid = 0, pgCopy = 2, pgFabric = 3 };
    enum TGridMode : int { gmDefine = 0, gmBase = 1, gmModify = 2, gmFunction = 3, gmUndo = 4, gmIdle = 6 };
    static constexpr int PointReach = 5;  // image pixels within which a press takes a point

    explicit TMenu3DForm(QWidget* owner = nullptr);
    ~TMenu3DForm() override;

    // ---- tool protocol ----
    TMessageCode InitForm();
    void CloseTool();
    void MainImagePaint();
    void MainImageKeyDown(int key);
    void ExecuteCommand(const QString& caption);
    void RefreshFabricForm();
    bool StartFailed() const { return startFailed_; }
    TData3D* Data() const { return data(); }
    // The grid undo holds a snapshot to swap with.
    bool CanUndo() const { return Editor.Undo.GridCount > 0; }
    TMainImageForm* Canvas() const;

    // ---- pages and buttons ----
    void sbMainClick(QToolButton* sender);
    void sbGDefineClick(QToolButton* sender);
    void sbGModifyClick(QToolButton* sender);
    void sbGFunctionClick(QToolButton* sender);
    void sbGridButtonClick();
    void ComboBoxChange(QComboBox* sender);
    void EditKeyDown(QSpinBox* sender);
    void InitItem(int page);
    void CloseItem();
    void UpdateGridInfo();
    void UpdateDefineButtons();
    void PaintOverlay(QPainter& painter);

    // ---- simulation ----
    // The whole-canvas run; false when nothing reached the canvas (the user
    // was told why).
    bool t_3d_simulation(bool fit);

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
    TGridEditor Editor;
    TFabric3DForm* FabricForm = nullptr;  // owned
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

signals:
    void CloseRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    QToolButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint);
    void notInThisVersion();
    void clearModeButtons();
    TData3D* data() const;
    TMessageCode makeBaseImage(TMainImageForm& canvas);
    void installCanvas();
    void removeCanvas();
    void changed();
    void reportSnapshot(bool stored, const char* method);
    void canvasDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void canvasMove(int x, int y);
    void canvasUp(int x, int y);
    void fileClick();

    QPointer<TMainImageForm> canvas_;
    bool startFailed_ = false;
    bool dragging_ = false;
    QPoint pressAt_;
    QPoint dragAt_;
    TGridCell dragPoint_;
    Qt::KeyboardModifiers pressShift_;
};

// A plain information box with the text and OK.
void ShowPlainInformation(const QString& text);

// The open tool window, none while tool 26 is closed.
extern TMenu3DForm* Menu3DForm;
