// The Clear tool: sets pixels of the current layer of the active design back
// to the background colour and, where the layer has a mask, makes them
// transparent. Four ways: the whole image, inside the work area, outside it,
// and under the pen while "By Pen" is down. In the mirrored view only the
// working half is touched.
//
// Every clear is one history step; "Whole" and "Window Out" close the tool
// when they have done, "Window In" and the pen leave it open. A clear that
// fails leaves the design as it was, without a history step, and the tool
// open.
#pragma once

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/TileRect.h"
#include "tools/ToolForm.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QPushButton;
class TMainImageForm;

class TClearForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    explicit TClearForm(QWidget* owner = nullptr);
    ~TClearForm() override;

    // ---- the tool protocol ----
    QWidget* Form() override { return this; }
    void InitForm(int flag) override;
    void ExecuteCommand(const QString& caption) override;
    void MaskChanged() override;
    void Command(TToolCommand command) override;
    // The tool palette's Clear items: tag 1 whole, 2 window in, 3 window out.
    void SubMode(const QString& item, int tag) override;
    QMenu* CanvasPopupMenu() override { return ClearPopupMenu; }

    // ---- the clears ----
    void ClearWhole();
    void ClearWindowIn();
    void WindowOut();
    void Reflection_WindowOut();

    // ---- handlers ----
    void rzbtWholeClick() { ClearWhole(); }
    void rzbtWindowInClick() { ClearWindowIn(); }
    void rzbtWindowOutClick() { WindowOut(); }
    void Whole1Click(QAction* item);
    void ClearPopupMenuPopup();

    // ---- controls ----
    QPushButton* rzbtWhole = nullptr;
    QPushButton* rzbtWindowIn = nullptr;
    QPushButton* rzbtByPen = nullptr;  // two-state: down, the pen clears
    QPushButton* rzbtWindowOut = nullptr;
    QMenu* ClearPopupMenu = nullptr;
    QAction* Whole1 = nullptr;
    QAction* WindowIn1 = nullptr;
    QAction* WindowOut1 = nullptr;
    TStringTable Strings;  // section "Clear"

    static constexpr int ClientWidth = 202;
    static constexpr int ClientHeight = 50;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void setHints();
    void enableButtons();
    void installCanvasInput();
    void removeCanvasInput();
    void penDown(Qt::MouseButton button, int x, int y);
    void penMove(int x, int y);
    void penUp(int x, int y);
    void installSpanWriter(TMainImageForm& canvas);

    QPointer<TMainImageForm> inputCanvas_;
    bool penActive_ = false;
    QPoint penLast_;
};

// The open Clear window; none while the tool is closed.
extern TClearForm* ClearForm;

// Clears inside the work area of the canvas (the mirrored work area in the
// mirrored view): the tool palette's own clear, also run by the Delete key.
// Nothing without a work area. The tool stays open.
void ClearCanvasWindowIn(TMainImageForm* canvas);

// Where a test makes a step of a clear fail: asked before the history step
// is recorded and before line access is taken; true fails the step.
enum class TClearStep { SaveUndo, LineAccess };
extern std::function<bool(TClearStep step)> ClearStepFails;
