// The vector tool window (tool 31): a row of tool buttons over one panel per
// tool. While it is open the designer draws new objects on the active
// document window with the mouse (line and curve by clicks, rectangle and
// ellipse by a drag, free drawing along the pointer), steps back and forward
// through the window's vector undo, and the engine draws the stroke under
// way over the view.
#pragma once

#include "foundation/StringTable.h"
#include "vector/VecToolValues.h"
#include "vectortool/VecDraw.h"
#include "vectortool/VectorObjectMode.h"
#include "vectortool/VectorStroke.h"

#include <QCursor>
#include <QWidget>
#include <functional>
#include <map>

class QPushButton;
class QToolButton;
class TMainImageForm;
class TVectorPopupMenu;

class TVectorForm : public QWidget, public TVecToolValues {
    Q_OBJECT
public:
    explicit TVectorForm(QWidget* owner = nullptr);
    ~TVectorForm() override;

    // ---- tool protocol ----
    void EnterVectorMode(bool selectObjectEdit);
    void LeaveVectorMode();
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift);
    // A shortcut command of the vector tool by its caption; false when it
    // is not one this window runs.
    bool ExecuteCommand(const QString& caption);
    void BindVectorState(TMainImageForm* form);
    void UnbindVectorState(TMainImageForm* form);

    // ---- canvas input, document pixels ----
    void OnCanvasMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnCanvasMouseMove(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnCanvasMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void OnCanvasDoubleClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    // ---- handlers ----
    void DrawClick(QToolButton* sender);
    void sbUndoRedoClick();
    void btUndoClick();
    void btRedoClick();

    // ---- object mode ----
    void ObjectEditClick();
    void sbColorClick();
    void btColorChangeClick();
    void UpdatePanels();
    void DeleteSelection();
    void ShowObjectPopup(int x, int y);
    void PopupToFrontClick();
    void PopupForwardClick();
    void PopupBackwardClick();
    void PopupToBackClick();
    void PopupGroupClick();
    void PopupLockClick();
    void mGroupClick(int tag);
    void sGroupClick(int tag);

    // TVecToolValues
    uint32_t PenColor() override { return penColor(); }
    int PaletteSlot() override;
    double PenWidth() override { return DrawPenWidth; }

    // The cursor shown while the pointer would close the path.
    static QCursor JoinCursor();

    // ---- state ----
    TStringTable Strings;
    int32_t ToolMode = 1;
    uint8_t VectorToolType = vtLine;
    uint8_t ShapeConstrained = 0;
    int32_t LineType = 1;
    double DrawPenWidth = 2.0;
    // Asks the tool palette to close the tool (the window's close box).
    std::function<void()> OnCloseRequest;

    // ---- controls ----
    QWidget* VectorMenuPanel = nullptr;
    QWidget* DrawPanel = nullptr;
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
    TVectorPopupMenu* VectorPopupMenu = nullptr;
    // Every tool button by its tag, those of later tools disabled.
    std::map<int, QToolButton*> ToolButtons;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildObjectControls(QLayout* layout);
    void pressTool(int tag, int mode);
    bool objectKeyDown(int key, Qt::KeyboardModifiers shift);
    void objectsChanged();
    QToolButton* addToolButton(int tag, int hint, bool enabled);
    void ShowToolPanel();
    void UpdateUndoButtons();
    void installCanvas(TMainImageForm* form);
    void removeCanvas();
    int32_t& drawState();
    void finishObject(std::unique_ptr<TVecData> object);
    void finishPath(bool closed);
    void dropStroke();
    void repaintView();
    void paintPreview(QPainter& painter, const TVecPaintSettings& settings);
    std::unique_ptr<TVecData> strokeObject(int32_t layerKey) const;
    uint32_t penColor() const;

    TMainImageForm* form_ = nullptr;
    TMainImageForm* canvas_ = nullptr;
    TVectorStroke stroke_;
    bool dragging_ = false;
    QPointF mouse_;
    TVecDraw::ToolLink link_;
    bool inVectorMode_ = false;
    TVectorObjectMode objectMode_ { *this };
};

extern TVectorForm* VectorForm;
