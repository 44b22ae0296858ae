// The frame's Edit and View commands, the menu states that follow the open
// documents and tool windows, the mouse wheel and the cascading of the
// document windows.
#include "viewer/MainForm.h"

#include "foundation/StatusBar.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "viewer/CaptureData.h"
#include "viewer/CaptureEdit.h"
#include "viewer/FrameTools.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <algorithm>

namespace {

// Menu clicks act on the active design in MainImageForm, on the shared CaptureList and on the
// windows held in ToolWindows, and reach the tool palette, vector engine, overview and layer
// window through Hooks. Undo and redo offer the step to the vector engine first, then close the
// active tool, and only then touch the design's history. The Update methods derive item states
// from that same shared state; handlers that change it refresh the menus themselves. The wheel
// goes either to the active tool or to the design, and cascading restores the document windows
// before placing them.
constexpr int GroupingWorkspaceTool = 6;
constexpr int ColorComboTool = 19;
// These ids are compared with ActiveToolId in FormMouseWheel: 6 and 19 take the wheel themselves,
// 31 has its text box refreshed afterwards.
constexpr int VectorTool = 31;
// Status panels a design fills: size, resolution, zoom and pointer position.
constexpr int DocumentStatusPanels = 4;

// A null window counts as not shown. isVisible also needs the ancestors to be visible, so a window
// inside a hidden host is not shown either.
bool shown(const QWidget* window)
{
    return window && window->isVisible();
}

} // namespace

// ---- Edit --------------------------------------------------------------------

void TMainForm::EUndoItemClick()
{
    // In vector mode the vector undo takes the step. Otherwise the active
    // tool ends first: an open stroke or selection belongs to it.
    if (MainImageForm && Hooks::VectorEngine().VectorUndoStep(MainImageForm, false))
        return;
    // A tool that does not close cancels the undo, so the history is not stepped under a tool
    // still at work.
    if (!MainImageForm || !Hooks::ToolPalette().CloseActiveTool(true))
        return;
    // Tested again because MainImageForm is a global and closing the tool ran other code since the
    // last test.
    if (MainImageForm)
        MainImageForm->UndoStep();
}

// Runs the same sequence as EUndoItemClick; the true passed to the vector engine selects redo.
void TMainForm::ERedoItemClick()
{
    if (MainImageForm && Hooks::VectorEngine().VectorUndoStep(MainImageForm, true))
        return;
    if (!MainImageForm || !Hooks::ToolPalette().CloseActiveTool(true))
        return;
    if (MainImageForm)
        MainImageForm->RedoStep();
}

void TMainForm::miHotKeyClick()
{
    if (FrameTools.HotKeyEditor)
        FrameTools.HotKeyEditor(*this);
}

void TMainForm::ECutItemClick()
{
    if (MainImageForm)
        MainImageForm->EditCut();
}

void TMainForm::ECopyItemClick()
{
    if (MainImageForm)
        MainImageForm->EditCopy();
}

void TMainForm::EPasteItemClick()
{
    if (MainImageForm)
        MainImageForm->EditPaste();
}

// ---- Capture -----------------------------------------------------------------

void TMainForm::COverwriteItemClick()
{
    if (MainImageForm)
        CaptureOverwrite(CaptureList, MainImageForm->CaptureWorkArea(CaptureKindUser));
    // Runs with or without a design, so the item states are fresh after either path.
    UpdateMenuItems();
}

void TMainForm::CInsertItemClick()
{
    if (MainImageForm)
        CaptureInsert(CaptureList, MainImageForm->CaptureWorkArea(CaptureKindUser));
    UpdateMenuItems();
}

void TMainForm::CDeleteAllItemClick()
{
    // The active tool goes first: a tool working with a piece must not
    // outlive it.
    Hooks::ToolPalette().CloseActiveTool(true);
    DeleteUserCaptures(CaptureList);
    UpdateMenuItems();
}

void TMainForm::CEditItemClick()
{
    TCaptureEditForm form(this);
    form.InitForm();
    ExecModal(form);
}

void TMainForm::UpdateCaptureItems()
{
    // Each pointer is tested before the next is followed; a work area without a mask leaves
    // Overwrite and Insert off.
    const bool workArea = MainImageForm && MainImageForm->WorkArea && MainImageForm->WorkArea->Mask;
    COverwriteItem->setEnabled(workArea);
    CInsertItem->setEnabled(workArea);
    // An empty list, or one holding other kinds of piece alone, leaves Delete All off.
    CDeleteAllItem->setEnabled(std::any_of(CaptureList.begin(), CaptureList.end(),
        [](const std::unique_ptr<TCaptureData>& piece) { return piece->Kind == CaptureKindUser; }));
}

// ---- View --------------------------------------------------------------------

void TMainForm::ShowToolWindow(QWidget* window, bool show)
{
    // A window that does not exist ends the call before the menu refresh as well.
    if (!window)
        return;
    if (show) {
        window->show();
        window->raise();
    } else {
        window->hide();
    }
    UpdateMenuItems();
}

void TMainForm::VPenItemClick()
{
    // Qt flips a checkable action before it emits triggered, so isChecked already holds the state
    // the user asked for.
    ShowToolWindow(ToolWindows.PenManager, VPenItem->isChecked());
}

void TMainForm::VFullViewItemClick()
{
    // Read before ShowToolWindow, so the later test uses the user's choice whatever the menu
    // refresh does to the item.
    const bool show = VFullViewItem->isChecked();
    ShowToolWindow(ToolWindows.FullView, show);
    if (show && MainImageForm)
        Hooks::Overview().SetImage(MainImageForm->iMainImage);
}

void TMainForm::VPaletteItemClick()
{
    const bool show = VPaletteItem->isChecked();
    ShowToolWindow(ToolWindows.Palette, show);
    // A window being shown is handed the active design's palette; hiding it, or having no design,
    // skips this.
    if (show && MainImageForm)
        Hooks::PaletteWindow().SetPalette(MainImageForm->Palette.get());
}

void TMainForm::VMainMenuItemClick()
{
    Hooks::ToolPalette().CloseActiveTool(true);
    ShowToolWindow(ToolWindows.MainMenu, VMainMenuItem->isChecked());
}

void TMainForm::VLayerItemClick()
{
    // Hiding leaves the active tool alone; showing closes it first and refills the layer list once
    // the window is up.
    if (!VLayerItem->isChecked()) {
        ShowToolWindow(ToolWindows.Layer, false);
        return;
    }
    Hooks::ToolPalette().CloseActiveTool(false);
    ShowToolWindow(ToolWindows.Layer, true);
    Hooks::LayerWindow().UpdateLayerList();
}

// The item's check mark is not consulted; the host decides. No host: one is built around the pen
// window and overview. A hidden host: it is shown again. Any other host: it is deleted and the two
// windows stand alone.
void TMainForm::VPenandFullviewItemClick()
{
    // The design's view takes no input while windows move.
    QWidget* view = MainImageForm ? static_cast<QWidget*>(MainImageForm->iMainImage) : nullptr;
    if (view)
        view->setEnabled(false);
    if (QWidget* host = ToolWindows.PenAndNaviTab) {
        if (host->isHidden()) {
            // Closed by its own button: the item brings it back.
            host->show();
            host->raise();
        } else {
            // Cleared before the delete, so code that runs during destruction already finds no
            // host.
            ToolWindows.PenAndNaviTab = nullptr;
            delete host;  // gives the pen window and the overview back to the frame
            // Both windows are shown whatever their state before docking; the pen window is raised
            // last and ends above the overview.
            for (QWidget* window : { ToolWindows.FullView.data(), ToolWindows.PenManager.data() })
                if (window) {
                    window->show();
                    window->raise();
                }
            if (ToolWindows.FullView && MainImageForm)
                Hooks::Overview().SetImage(MainImageForm->iMainImage);
        }
    } else if (FrameTools.PenAndNaviTabForm) {
        // A null result changes nothing; the host is recorded and watched for closing before it is
        // shown.
        if (QWidget* built = FrameTools.PenAndNaviTabForm(*this, ToolWindows.PenManager, ToolWindows.FullView)) {
            ToolWindows.PenAndNaviTab = built;
            WatchClosing(built);
            built->show();
            built->raise();
        }
    }
    // No path returns between the disabling above and this line; an early return added there would
    // leave the design deaf to input.
    if (view)
        view->setEnabled(true);
    UpdateMenuItems();
    UpdateViewItems();
}

void TMainForm::VLumWorkClick()
{
    if (FrameTools.LumWork)
        FrameTools.LumWork(*this);
}

// Unchecking hides the bar and keeps its tabs. Checking rebuilds them from the open windows, so
// designs opened or closed meanwhile are accounted for.
void TMainForm::VCanvasTabItemClick()
{
    if (!VCanvasTabItem->isChecked()) {
        rztabctrlCanvas->hide();
        return;
    }
    rztabctrlCanvas->show();
    {
        // Removing the current tab emits currentChanged, which would reach CanvasTabChanged for
        // tabs about to vanish. The block ends with this scope, before tabs are added.
        const QSignalBlocker quiet(rztabctrlCanvas);
        while (rztabctrlCanvas->count() > 0)
            rztabctrlCanvas->removeTab(0);
    }
    for (QMdiSubWindow* window : ClientArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* document = qobject_cast<TMainImageForm*>(window->widget());
        if (!document)
            continue;
        AddCanvasTab(document, document->FileName);
        // A modified design keeps its tint.
        UpdateCanvasTab(document, document->FileName, document->Modified);
    }
    // The tabs were added in creation order, so the active window's tab has to be selected
    // explicitly.
    if (QWidget* active = ActiveMDIChild())
        SelectCanvasTab(active);
}

// ---- menu states -------------------------------------------------------------

void TMainForm::UpdateFileItems()
{
    const bool document = MainImageForm != nullptr;
    FSaveItem->setEnabled(document);
    FSaveAsItem->setEnabled(document);
    FCloseItem->setEnabled(MDIChildCount() > 0);
    for (QAction* canvas : { FResizeCanvasItem, FEnlargeCanvasItem })
        canvas->setEnabled(document && !MainImageForm->CanvasSizeHeld());
    // The design is tested first, so the vector engine is not asked about a null window.
    FRasterizeItem->setEnabled(document && Hooks::VectorEngine().HasVectorObjects(MainImageForm));
    FReopenItem->menuAction()->setEnabled(!FReopenItem->actions().isEmpty());
    FScannerSetupItem->setEnabled(bool(FrameTools.ScannerSetup));
    // With a design open the tool palette keeps the scanning item in step
    // with its scan button (off on a repeat layer).
    if (!document || !FrameTools.Scanning)
        FScanningItem->setEnabled(false);
    else if (!ToolWindows.MainMenu)
        FScanningItem->setEnabled(true);
    FPrinterSetupItem->setEnabled(bool(FrameTools.PrinterSetup));
    FPrintingItem->setEnabled(document && bool(FrameTools.Printing));
    ImageVectorizer->setEnabled(document && bool(FrameTools.ImageVectorizer));
}

void TMainForm::UpdateEditItems()
{
    // A negative value means the design's own history decides. Otherwise bit 0 allows undo and bit
    // 1 redo: 2 turns Undo off and Redo on. The sign must be tested first, since -1 has both bits
    // set.
    const int vectorSteps = MainImageForm ? Hooks::VectorEngine().VectorUndoState(MainImageForm) : -1;
    EUndoItem->setEnabled(vectorSteps >= 0 ? (vectorSteps & 1) != 0 : MainImageForm && MainImageForm->CanUndoStep());
    ERedoItem->setEnabled(vectorSteps >= 0 ? (vectorSteps & 2) != 0 : MainImageForm && MainImageForm->CanRedoStep());
    const bool document = MainImageForm != nullptr;
    // The vector tool copies objects; the text being edited takes them in
    // its own vector edit mode.
    const int vectorCopy = document && !Hooks::ToolPalette().VectorEditMode()
        ? Hooks::VectorEngine().VectorCopyState(MainImageForm)
        : -1;
    // Only a state of 0 turns Cut and Copy off while a design is open; -1 means the vector engine
    // has no say.
    ECutItem->setEnabled(document && vectorCopy != 0);
    ECopyItem->setEnabled(document && vectorCopy != 0);
    EPasteItem->setEnabled(document);
}

void TMainForm::UpdateViewItems()
{
    // A window closed by its own close button leaves its item unchecked.
    const std::pair<QAction*, QWidget*> items[] = { { VPenItem, ToolWindows.PenManager },
        { VFullViewItem, ToolWindows.FullView }, { VPaletteItem, ToolWindows.Palette },
        { VMainMenuItem, ToolWindows.MainMenu }, { VLayerItem, ToolWindows.Layer } };
    for (const auto& [item, window] : items) {
        item->setVisible(window != nullptr);
        // setChecked emits toggled but not triggered, so the click handlers of these items do not
        // run from here.
        item->setChecked(shown(window));
    }
    // Docked, the pen window and the overview follow the host and its tabs.
    const QWidget* host = ToolWindows.PenAndNaviTab;
    VPenItem->setEnabled(!host);
    VFullViewItem->setEnabled(!host);
    VPenandFullviewItem->setVisible(host || FrameTools.PenAndNaviTabForm);
    VPenandFullviewItem->setChecked(shown(host));
    // isHidden looks at the bar's own hiding, so the mark stays while the frame itself is not on
    // screen.
    VStatusBarItem->setChecked(StatusBar && !StatusBar->isHidden());
    VCanvasTabItem->setChecked(!rztabctrlCanvas->isHidden());
}

void TMainForm::ClearDocumentStatus()
{
    if (!StatusBar)
        return;
    // Stops at the shorter of four and the real panel count; later panels keep their text.
    for (size_t panel = 0; panel < StatusBar->Panels.size() && panel < size_t(DocumentStatusPanels); ++panel)
        StatusBar->Panels[panel].Text.clear();
    StatusBar->update();
}

// ---- mouse wheel -------------------------------------------------------------

void TMainForm::FormMouseWheel(Qt::KeyboardModifiers shift, int delta)
{
    TMainImageForm* document = MainImageForm;
    if (document && document->IsTextEditActive())
        return;
    const int tool = Hooks::ToolPalette().ActiveToolId();
    // These two tools get the wheel even without a design. Otherwise it goes to the design, unless
    // MotiveLoad is checked.
    if (tool == GroupingWorkspaceTool || tool == ColorComboTool)
        Hooks::ToolPalette().ActiveToolMouseWheel(shift, delta);
    else if (document && !MotiveLoad->isChecked())
        document->FormMouseWheel(delta);
    if (document && tool == VectorTool)
        document->RefreshTextEditBox();
}

// ---- Window ------------------------------------------------------------------

void TMainForm::WCascadeItemClick()
{
    // Each window keeps its size, shrunk only as far as its place in the
    // cascade needs to stay inside the area; the active one ends on top.
    const QList<QMdiSubWindow*> windows = ClientArea->subWindowList(QMdiArea::StackingOrder);
    // Restored before any measuring, so the sizes read below are the normal ones.
    for (QMdiSubWindow* window : windows)
        if (window->isMinimized() || window->isMaximized())
            window->showNormal();
    const QSize area = ClientArea->viewport()->size();
    int step = 24;
    if (!windows.isEmpty())
        step = windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front())
            + windows.front()->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, windows.front());
    const QSize smallest(160, 120);
    int offset = 0;
    for (QMdiSubWindow* window : windows) {
        // Skipped windows use no step, so the cascade has no gaps.
        if (!window->widget() || window->isHidden())
            continue;
        // Starts again at the corner when less than 160 by 120 would remain. In a 400 by 300 area
        // with a step of 30, offset 180 still fits (180 + 120 = 300) and 210 goes back to 0.
        if (offset + smallest.width() > area.width() || offset + smallest.height() > area.height())
            offset = 0;
        const QSize room(area.width() - offset, area.height() - offset);
        // Each dimension is cut separately: at offset 60 in a 400 by 300 area, a 380 by 200 window
        // becomes 340 by 200.
        window->setGeometry(QRect(QPoint(offset, offset), window->size().boundedTo(room)));
        window->raise();
        offset += step;
    }
    if (QMdiSubWindow* active = ClientArea->activeSubWindow())
        active->raise();
}
