// The frame's Edit and View commands, the menu states that follow the open
// documents and tool windows, and the mouse wheel.
#include "viewer/MainForm.h"

#include "imaging/Undo.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"

#include <QAction>
#include <QMenu>

namespace {

constexpr int GroupingWorkspaceTool = 6;
constexpr int ColorComboTool = 19;
constexpr int VectorTool = 31;

bool canUndo(const TMainImageForm* window)
{
    const TUndo* history = window ? window->Undo.get() : nullptr;
    return history && history->Current > history->PenStart && history->Current < history->Count();
}

bool canRedo(const TMainImageForm* window)
{
    const TUndo* history = window ? window->Undo.get() : nullptr;
    return history && history->Current < history->Count() - 1;
}

bool shown(const QWidget* window)
{
    return window && window->isVisible();
}

} // namespace

// ---- Edit --------------------------------------------------------------------

void TMainForm::EUndoItemClick()
{
    // The active tool ends first: an open stroke or selection belongs to it.
    if (!MainImageForm || !Hooks::ToolPalette().CloseActiveTool(true))
        return;
    if (MainImageForm)
        MainImageForm->UndoStep();
}

void TMainForm::ERedoItemClick()
{
    if (!MainImageForm || !Hooks::ToolPalette().CloseActiveTool(true))
        return;
    if (MainImageForm)
        MainImageForm->RedoStep();
}

// ---- View --------------------------------------------------------------------

void TMainForm::ShowToolWindow(QWidget* window, bool show)
{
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
    ShowToolWindow(ToolWindows.PenManager, VPenItem->isChecked());
}

void TMainForm::VFullViewItemClick()
{
    const bool show = VFullViewItem->isChecked();
    ShowToolWindow(ToolWindows.FullView, show);
    if (show && MainImageForm)
        Hooks::Overview().SetImage(MainImageForm->iMainImage);
}

void TMainForm::VPaletteItemClick()
{
    const bool show = VPaletteItem->isChecked();
    ShowToolWindow(ToolWindows.Palette, show);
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
    if (!VLayerItem->isChecked()) {
        ShowToolWindow(ToolWindows.Layer, false);
        return;
    }
    Hooks::ToolPalette().CloseActiveTool(false);
    ShowToolWindow(ToolWindows.Layer, true);
    Hooks::LayerWindow().UpdateLayerList();
}

// ---- menu states -------------------------------------------------------------

void TMainForm::UpdateFileItems()
{
    const bool document = MainImageForm != nullptr;
    FSaveItem->setEnabled(document);
    FSaveAsItem->setEnabled(document);
    FCloseItem->setEnabled(MDIChildCount() > 0);
    FReopenItem->menuAction()->setEnabled(!FReopenItem->actions().isEmpty());
}

void TMainForm::UpdateEditItems()
{
    EUndoItem->setEnabled(canUndo(MainImageForm));
    ERedoItem->setEnabled(canRedo(MainImageForm));
}

void TMainForm::UpdateViewItems()
{
    // A window closed by its own close button leaves its item unchecked.
    const std::pair<QAction*, QWidget*> items[] = { { VPenItem, ToolWindows.PenManager },
        { VFullViewItem, ToolWindows.FullView }, { VPaletteItem, ToolWindows.Palette },
        { VMainMenuItem, ToolWindows.MainMenu }, { VLayerItem, ToolWindows.Layer } };
    for (const auto& [item, window] : items) {
        item->setVisible(window != nullptr);
        item->setChecked(shown(window));
    }
}

// ---- mouse wheel -------------------------------------------------------------

void TMainForm::FormMouseWheel(Qt::KeyboardModifiers shift, int delta)
{
    TMainImageForm* document = MainImageForm;
    if (document && document->IsTextEditActive())
        return;
    const int tool = Hooks::ToolPalette().ActiveToolId();
    if (tool == GroupingWorkspaceTool || tool == ColorComboTool)
        Hooks::ToolPalette().ActiveToolMouseWheel(shift, delta);
    else if (document && !MotiveLoad->isChecked())
        document->FormMouseWheel(delta);
    if (document && tool == VectorTool)
        document->RefreshTextEditBox();
}
