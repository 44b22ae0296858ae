// The image assembly tool window (tool 33). Range Modify: a region selected
// with the form's own selection tool and four points clicked on the canvas
// (p0, p2 on the piece, p1, p3 where they are to land); Run moves the piece.
// Grid Modify: a rectangle selected, turned into a lattice, its vertices
// dragged on the canvas; Run warps the cells.
//
// The canvas input belongs to the selection tool in the work-area mode and
// to this form while points are set or the grid is modified.
#pragma once

#include "foundation/StringTable.h"
#include "repeat/Lattice.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QPainter;
class QToolButton;
class TMainImageForm;
class TWorkAreaMenu;

class TImageAssembleForm : public QWidget {
    Q_OBJECT
public:
    enum : uint8_t { amIdle = 0, amWorkArea = 1, amSetPoints = 2, amGridSet = 3, amGridModify = 4 };
    static constexpr int VertexReach = 5;  // screen pixels within which a press takes a vertex

    explicit TImageAssembleForm(QWidget* owner = nullptr);
    ~TImageAssembleForm() override;

    // ---- tool protocol ----
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift);

    // ---- handlers ----
    void FormCreate();
    void FormDestroy();
    void ModeClick(QToolButton* sender);
    void WorkAreaClick(QToolButton* sender);
    void SetPointsClick();
    void SetGridClick();
    void ModifyGridClick();
    void RunClick();
    void UpdateControls();
    void ResetTool();
    void ResetPoints();
    void PaintPoints(QPainter& painter, float s, int ox, int oy) const;

    // ---- state ----
    uint8_t AssembleMode = amIdle;
    uint8_t AssembleKind = 0;
    QPoint AlignPoints[4];
    int32_t PointCount = 0;
    int32_t PointsNeeded = 4;
    TLattice Lattice;

    // ---- controls (objectName = field name) ----
    QToolButton* rzbtIAMerge = nullptr;
    QToolButton* rzbtIARepeat = nullptr;
    QWidget* pnAssemble = nullptr;
    QWidget* pnMerge = nullptr;
    QWidget* pnRepeat = nullptr;
    QToolButton* rzbtIASetWorkArea = nullptr;
    QCheckBox* rzchbIASetPoints = nullptr;
    QToolButton* rzbtIAWorkArea = nullptr;
    QToolButton* rzbtIASetGrid = nullptr;
    QToolButton* rzbtIAModifyGrid = nullptr;
    QToolButton* rzbtRun = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void bindInput();
    void canvasDown(int x, int y);
    void canvasMove(int x, int y);
    void canvasUp();
    void PaintOverlay(QPainter& painter, int x, int y);
    // Puts this tool's overlay in force on the canvas view, over whatever
    // its selection tool took meanwhile; the selection's shape or polygon
    // still shows while the selection has the canvas.
    void takeOverlay();
    void ReleaseOverlay();
    void runRange();
    void runGrid();
    void repaintCanvas();
    bool canvasHasSelection() const;
    TMainImageForm* canvas() const;

    TStringTable StringTable;  // section "ImageAssemble"
    std::unique_ptr<TWorkAreaMenu> WorkAreaMenu;
    QPointer<TMainImageForm> hooked_;  // the canvas whose hooks this tool took
    bool dragging_ = false;
    QPoint dragVertex_;
};

extern TImageAssembleForm* ImageAssembleForm;
