// The layer window: the layers of the active document window listed with
// their thumbnails, and the layer commands on its layered view: new, insert,
// copy, exchange, rename, delete, merge visible layers, flatten, show or hide
// a layer, pick the layer being edited, reorder layers by dragging and turn
// a layer's content into the selection. One window for the whole run; it
// always works on the active document window and keeps no state of its own
// but the row where a drag started.
//
// Grid rows count as the document counts layers: row 0 is the header, row r
// shows layer r - 1, so the bottom layer is row 1 and CurrentLayerNo equals
// the current layer's row.
//
// Dragging is driven by the grid's own mouse events (press on a name,
// move, release over a row or over the Copy or Delete image), never by a
// blocking drag loop.
//
// The class spans two units:
//   Layer_f.cpp          construction, the grid, drawing, mouse and dragging
//   Layer_fCommands.cpp  the commands
#pragma once

#include "foundation/StringTable.h"
#include "imaging/LumoraBitmap.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPainter;
class QTableWidget;
class QToolButton;
class TLayerWindowHook;
class TSarvikBitmap;
class VQLayer;
class VQLayerImage;

class TLayerForm : public QWidget {
    Q_OBJECT
public:
    // What the command buttons allow for a document of `layers` layers whose
    // current layer is `currentIndex` (none: no document).
    struct TCommandStates {
        bool New = false;
        bool Insert = true;
        bool Copy = false;
        bool Exchange = false;
        bool Rename = true;
        bool Delete = false;
        bool Merge = false;
        bool Flatten = false;
    };
    static TCommandStates CommandStates(bool document, int layers, int currentIndex);
    // The layer-index exchanges that move the layer of row from to row to,
    // one neighbour at a time (the bottom layer never moves), and the repeat
    // layer's row after them.
    struct TDragPlan {
        std::vector<std::pair<int, int>> Exchanges;
        int RepeatLayer = 0;
    };
    static TDragPlan DragPlan(int from, int to, int repeatLayer);
    // The window height that shows rows grid rows: up to five layer rows,
    // then the grid scrolls.
    static int FitHeightFor(int rows);
    // The 1-bit selection of a layer's content: from its mask (0 covers) or,
    // for a layer without mask, every pixel that is not the background
    // (index 1 on 8 bits, the colour `background` on 24). None when it
    // cannot be made.
    static std::unique_ptr<TSarvikBitmap> ContentMask(VQLayer& layer, uint32_t background);

    explicit TLayerForm(QWidget* owner = nullptr);
    ~TLayerForm() override;

    void UpdateLayerList();
    void FitHeight();
    void ApplyFont();
    // The view's OnLayerGridRectPaint: a design rectangle of the current
    // layer was repainted.
    void LayerGridRectPaint(HDC dc, int px, int py, int vw, int vh);
    void LayerGridDrawCell(QPainter& painter, int column, int row, const QRect& cell);
    // x, y in the grid's viewport pixels.
    void LayerGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void LayerGridMouseMove(int x, int y);
    // A release at global position `at` ends a drag there.
    void LayerGridMouseUp(const QPoint& at);
    bool LayerGridDragOver(QObject* sender, QObject* source) const;
    void LayerGridDragDrop(int x, int y);
    bool CopyLayerDragOver(QObject* sender, QObject* source) const;
    void CopyLayerDragDrop();
    bool DeleteLayerDragOver(QObject* sender, QObject* source) const;
    void DeleteLayerDragDrop();
    // The grid cell under a viewport point: row -1 below the last row, 0 on
    // the header.
    void MouseToCell(int x, int y, int& column, int& row) const;
    QRect CellRect(int column, int row) const;
    int RowCount() const { return rowCount_; }
    void SetRowCount(int rows);
    int DragRow() const { return dragRow_; }

    void sbNewClick();
    void sbInsertClick();
    void sbCopyClick();
    void sbExchangeClick();
    void sbRenameClick();
    void sbDeleteClick();
    void sbMergeClick();
    void sbFlattenClick();
    void FormClose();
    void FormResize();

    QTableWidget* LayerGrid = nullptr;
    QWidget* Panel = nullptr;
    QToolButton* sbNew = nullptr;
    QToolButton* sbInsert = nullptr;
    QToolButton* sbCopy = nullptr;
    QToolButton* sbExchange = nullptr;
    QToolButton* sbRename = nullptr;
    QToolButton* sbDelete = nullptr;
    QToolButton* sbMerge = nullptr;
    QToolButton* sbFlatten = nullptr;
    QLabel* imgCopy = nullptr;
    QLabel* imgDelete = nullptr;
    QMenu* Popup = nullptr;
    QAction* New1 = nullptr;
    QAction* Insert1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Exchange1 = nullptr;
    QAction* Rename1 = nullptr;
    QAction* Delete1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Merge1 = nullptr;
    QAction* Flatten1 = nullptr;

    TStringTable StringTable;  // section "Layer_F"
    // Called after the window hid itself.
    std::function<void(QObject* sender)> OnClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The hourglass for the life of the object, the cursor before it after.
    struct WaitCursor {
        WaitCursor();
        ~WaitCursor();
    };

    void buildControls();
    void LoadTexts();
    // The active document's view when commands may run: a document window
    // is active and not in vector editing.
    VQLayerImage* workingView() const;
    bool repeatApplies() const;
    // Merge (the shown layers into the lowest shown) or flatten (all into the
    // base), kept for undo as one step.
    void joinLayers(bool flatten);
    void updateToolButtons();
    // The name dialog's run: false when cancelled.
    bool askName(const QString& caption, const QString& name, QString& result);
    bool repeatSizeRefused();
    // The design already holds as many layers as a design can: said so.
    bool layerLimitReached(const VQLayerImage& view);
    void selectContent(int row);
    void toggleVisible(int row);
    void selectRow(int row);
    void repaintGrid();
    // The current layer's preview made anew when the layer or its pixels
    // changed since the last time.
    void refreshCurrentPreview(VQLayerImage& view);

    int rowCount_ = 1;
    int dragRow_ = 0;
    bool dragPending_ = false;  // a name was pressed that may start a drag
    bool dragging_ = false;
    uint32_t seenBackground_ = 0;
    bool backgroundSeen_ = false;
    const VQLayer* previewOf_ = nullptr;
    QPointer<VQLayerImage> rectPaintView_;  // the view whose OnLayerGridRectPaint is ours
    // How the document windows reach this window (LayerWindowHook).
    std::unique_ptr<TLayerWindowHook> link_;
    uint64_t previewSerial_ = 0;
};

// The layer window while it exists.
extern TLayerForm* LayerForm;
