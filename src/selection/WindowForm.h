// The selection tool's window (tool 1): the controls through which the
// designer picks the mode, the shape, the combine operation, the colours and
// the tolerance, and the hooks the tool palette calls. It owns the selection
// tool (TWorkAreaMenu), which does the work and reaches the controls through
// the global WindowForm while the window exists.
//
// The units: WindowForm.cpp (construction, texts, hooks, commands),
// WindowFormLayout.cpp (the controls and their pictures).
#pragma once

#include "foundation/StringTable.h"
#include "imaging/WorkArea.h"
#include "tools/ToolForm.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;
class TColorSelector;
class TMainImageForm;
class TWorkAreaMenu;

class TWindowForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    explicit TWindowForm(QWidget* owner = nullptr);
    ~TWindowForm() override;

    // ---- the tool protocol ----
    QWidget* Form() override { return this; }
    void InitForm(int) override { InitWorkAreaMenu(); }
    bool CloseTool(bool) override;
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override;
    void UnitChanged(int) override { ShowWorkAreaSize(); }
    void ExecuteCommand(const QString& caption) override { SelectShape(caption); }
    void Command(TToolCommand command) override;
    // The palette popup's Window items: "subshape/<item>" (tags 0..3),
    // "subIrreegular", "subOutline/<item>" (tags 1..3), "subfull", "subOff".
    void SubMode(const QString& item, int tag) override;
    QMenu* CanvasPopupMenu() override { return WindowPopupMenu; }

    // ---- entries ----
    void InitWorkAreaMenu();
    void FreeWorkAreaMenu();
    QWidget* GetInstance() { return this; }
    void ShowWorkAreaSize();
    void SelectShape(const QString& caption);
    void WorkAreaOff();
    void SelectWhole();
    void EnterSelectionMode(int mode);
    void EndWorkAreaDraw();
    void SetShapeKind(int kind);
    void EditorSelectAll();

    TWorkAreaMenu* WorkAreaMenu() const { return menu_.get(); }
    // The label of a window string-table item; "Common" items through
    // CommonStrings.
    QString Text(int item) const { return Strings.GetString(item); }

    // ---- controls ----
    QFrame* Panel = nullptr;
    QToolButton* rzmtbtShape = nullptr;
    QToolButton* rzmtbtIrregular = nullptr;
    QToolButton* rzmtbtOutline = nullptr;
    QToolButton* rzmtbtFull = nullptr;
    QToolButton* rzmtbtOff = nullptr;
    QToolButton* rzmtbtUndo = nullptr;
    QLabel* lbShape = nullptr;
    QRadioButton* rbSet = nullptr;
    QRadioButton* rbAddition = nullptr;
    QRadioButton* rbSubtraction = nullptr;
    QFrame* pnIrregular = nullptr;
    QToolButton* sbIrreDelete = nullptr;
    QToolButton* sbIrreClose = nullptr;
    QCheckBox* cbIrreCurve = nullptr;
    QFrame* pnOutline = nullptr;
    QFrame* pnSurfaceMulti = nullptr;
    TColorSelector* csSurfaceMulti = nullptr;
    QToolButton* sbSurfaceMultiNew = nullptr;
    QToolButton* sbSurfaceMultiAll = nullptr;
    QToolButton* sbSurfaceMultiDelete = nullptr;
    QToolButton* sbSurfaceMultiOne = nullptr;
    QToolButton* sbSurfaceMultiBefore = nullptr;
    QCheckBox* cbSurfaceMulti = nullptr;
    QFrame* pnMagic = nullptr;
    QGroupBox* gbmagic = nullptr;
    QLabel* lbTolerance = nullptr;
    QLabel* lbMagic = nullptr;
    QFrame* spMagic = nullptr;
    QLabel* lbMagicPosition = nullptr;
    QPushButton* bnRun = nullptr;
    QComboBox* cbMagic = nullptr;
    QSpinBox* seMagic = nullptr;
    QSlider* tbMagic = nullptr;
    QFrame* pnUndo = nullptr;
    QRadioButton* rbSwap = nullptr;
    QRadioButton* rbStack = nullptr;
    QPushButton* rzbitbtnRunUndo = nullptr;
    QFrame* rzpnlSimilar = nullptr;
    QCheckBox* Similar = nullptr;

    QMenu* WindowPopupMenu = nullptr;
    QMenu* ShapePopup = nullptr;
    QAction* Rectangle1 = nullptr;
    QAction* Square1 = nullptr;
    QAction* Circle1 = nullptr;
    QAction* Ellipse1 = nullptr;
    QAction* IrregularPopup = nullptr;
    QMenu* OutlinePopup = nullptr;
    QAction* SurfaceSingle1 = nullptr;
    QAction* SurfaceMulti1 = nullptr;
    QAction* Border1 = nullptr;
    QAction* FullPopup = nullptr;
    QAction* OffPopup = nullptr;
    QAction* InvertRegionPopup = nullptr;
    QAction* TransformRegionPopup = nullptr;

    QMenu* popupShape = nullptr;
    QAction* miShapeRectangle = nullptr;
    QAction* miShapeSquare = nullptr;
    QAction* miShapeEllipse = nullptr;
    QAction* miShapeCircle = nullptr;
    QMenu* PopupOutline = nullptr;
    QAction* miOutlineSurfaceSingle = nullptr;
    QAction* miOutlineSurfaceMulti = nullptr;
    QAction* miOutlineBorder = nullptr;
    QAction* miOutlineMultiImg = nullptr;
    QAction* miOutlineMagicImg = nullptr;

    TStringTable Strings;  // section "Window"

    static constexpr int ClientWidth = 206;
    static constexpr int MainPanelHeight = 90;
    static constexpr int InitialHeight = 110;

    // Client height set to end at a panel's bottom.
    void SetClientHeight(int height);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void setTexts();
    void FormCreate();
    void FormDestroy();

    std::unique_ptr<TWorkAreaMenu> menu_;
};

// The selection tool window while it exists.
extern TWindowForm* WindowForm;

// Add while the selection tool runs with "Addition" chosen, otherwise
// replace.
SelectionMode SelectionToolMode();
// A region file adds to the selection only when the tool adds and the
// document's own add mode is on; otherwise it replaces the selection.
SelectionMode RegionFileMode(const TMainImageForm* document);
