#include "tools/ToolPaletteHook.h"

#include "tools/MainMenu.h"

int TMainMenuHook::ActiveToolId()
{
    return MainMenuForm ? MainMenuForm->ActiveToolId : tiNone;
}

bool TMainMenuHook::CloseActiveTool(bool flag)
{
    return !MainMenuForm || MainMenuForm->CloseActiveTool(flag);
}

void TMainMenuHook::EnableBaseToolButtons()
{
    if (MainMenuForm)
        MainMenuForm->EnableBaseToolButtons();
}

void TMainMenuHook::UpdateToolButtonsForLayer()
{
    if (MainMenuForm)
        MainMenuForm->UpdateToolButtonsForLayer();
}

void TMainMenuHook::DisableToolButtons()
{
    if (MainMenuForm)
        MainMenuForm->DisableToolButtons();
}

void TMainMenuHook::Open3DMappingTool()
{
    if (MainMenuForm)
        MainMenuForm->Open3DMappingTool();
}

void TMainMenuHook::MaskChanged(QObject*)
{
    if (MainMenuForm)
        MainMenuForm->MaskChanged();
}

void TMainMenuHook::PaintActiveTool(TMainImageForm* form)
{
    if (MainMenuForm)
        MainMenuForm->PaintActiveTool(form);
}

bool TMainMenuHook::ComboMenuExists()
{
    return ToolFormOf(tiCombo) != nullptr;
}

// The combo's operation runs while it reads a combo file or closes.
bool TMainMenuHook::ComboMenuReading()
{
    const TToolForm* combo = ToolFormOf(tiCombo);
    return combo && combo->OperationState() != 0;
}

// The undo window's operation runs while it is in its pen-undo mode.
bool TMainMenuHook::PenUndoMode()
{
    const TToolForm* undo = ToolFormOf(tiUndo);
    return undo && undo->OperationState() != 0;
}

void InstallToolPaletteHook()
{
    static TMainMenuHook hook;
    ToolPaletteHook = &hook;
}
