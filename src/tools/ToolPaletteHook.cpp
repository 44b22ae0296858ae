/*
 * Passes the document windows' requests on to the palette, testing MainMenuForm on each call
 * because the palette may be gone. Without it, commands do nothing and queries answer as if no
 * tool were active. Questions about one particular tool are answered from the ToolForms table
 * instead, through the form's OperationState or its mere presence. Keys are translated from Qt
 * codes to Windows codes before the palette sees them.
 */
#include "tools/ToolPaletteHook.h"

#include "tools/MainMenu.h"
#include "tools/ShortcutKeys.h"

int TMainMenuHook::ActiveToolId()
{
    return MainMenuForm ? MainMenuForm->ActiveToolId : int(tiNone);
}

void TMainMenuHook::SetActiveToolId(int id)
{
    // The id is narrowed to eight bits, which the tool ids, ending at 35, fit.
    if (MainMenuForm)
        MainMenuForm->ActiveToolId = int8_t(id);
}

bool TMainMenuHook::VectorEditMode()
{
    return MainMenuForm && MainMenuForm->VectorEditMode != 0;
}

void TMainMenuHook::VectorEdit(int command)
{
    if (!MainMenuForm)
        return;
    // 0 cuts and 1 copies; any other value pastes.
    if (command == 0)
        MainMenuForm->VectorEditCut();
    else if (command == 1)
        MainMenuForm->VectorEditCopy();
    else
        MainMenuForm->VectorEditPaste();
}

bool TMainMenuHook::CloseActiveTool(bool flag)
{
    // With no palette there is no tool that could refuse, so the answer is true and the caller may
    // go on.
    return !MainMenuForm || MainMenuForm->CloseActiveTool(flag);
}

bool TMainMenuHook::ActiveToolSettlesNothing()
{
    const TToolForm* tool
        = MainMenuForm && MainMenuForm->ActiveToolId != tiNone ? ToolFormOf(MainMenuForm->ActiveToolId) : nullptr;
    // An active tool without a form, such as tiFloatingPaste, gives false, so its closing is not
    // taken to leave the design unchanged.
    return tool && tool->SettlesNothing();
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

void TMainMenuHook::UpdateToolButtons()
{
    if (MainMenuForm)
        MainMenuForm->UpdateToolButtons();
}

void TMainMenuHook::DisableToolButtons()
{
    if (MainMenuForm)
        MainMenuForm->DisableToolButtons();
}

void TMainMenuHook::EnableImageToolButtons(bool enabled)
{
    if (MainMenuForm)
        MainMenuForm->EnableImageToolButtons(enabled);
}

void TMainMenuHook::Open3DMappingTool()
{
    // The palette button toggles; a save that needs the tool must not close it.
    if (MainMenuForm && MainMenuForm->ActiveToolId != ti3DMapping)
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
    // Looks at the open form and not at the active id, so it holds even while another id is
    // active.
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

void TMainMenuHook::UnitChanged()
{
    if (MainMenuForm)
        MainMenuForm->UnitChanged();
}

int TMainMenuHook::FreeTransformState()
{
    return MainMenuForm ? MainMenuForm->GetFreeTransformState() : 0;
}

namespace {

constexpr int VkNumpad0 = 0x60;

} // namespace

int TMainMenuHook::ToolKeyOf(int qtKey)
{
    // The modifiers pressed alone have codes of their own for the tools.
    switch (qtKey) {
    // 16, 17 and 18 are the Windows codes VK_SHIFT, VK_CONTROL and VK_MENU.
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    default:
        return VirtualKeyOfQtKey(qtKey);
    }
}

void TMainMenuHook::ActiveToolKeyDown(TMainImageForm* form, int key, Qt::KeyboardModifiers shift)
{
    // A keypad key is the same key to the tools, except the digits, which
    // have codes of their own (the selection tool nudges with them).
    const bool keypadDigit = (shift & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9;
    // Qt gives keypad digits the same codes as the main row and tells them apart by KeypadModifier
    // alone. Keypad 7 becomes 0x60 + 7 = 0x67, while the 7 of the main row goes through ToolKeyOf.
    const int code = keypadDigit ? VkNumpad0 + (key - Qt::Key_0) : ToolKeyOf(key);
    // Keys without a Windows code are dropped. The keypad flag is removed because the code already
    // carries the difference, and a tool comparing the modifiers exactly would otherwise miss a
    // match.
    if (MainMenuForm && code != 0)
        MainMenuForm->ActiveToolKeyDown(form, code, shift & ~Qt::KeypadModifier);
}

void TMainMenuHook::PaintFreeTransform(TMainImageForm* form, HDC dc, int px, int py, int vw, int vh)
{
    if (MainMenuForm)
        MainMenuForm->PaintFreeTransform(form, dc, px, py, vw, vh);
}

void TMainMenuHook::ActiveToolMouseWheel(Qt::KeyboardModifiers shift, int delta)
{
    if (MainMenuForm)
        MainMenuForm->ActiveToolMouseWheel(shift, delta);
}

void TMainMenuHook::DesignToBeWritten()
{
    // Only the active tool is told: while the grouping workspace (6) is active, the hidden form in
    // entry 5 hears nothing.
    if (MainMenuForm && MainMenuForm->ActiveToolId != tiNone)
        if (TToolForm* tool = ToolFormOf(MainMenuForm->ActiveToolId))
            tool->Command(TToolCommand::DesignToBeWritten);
}

void TMainMenuHook::DesignWritten()
{
    // The active tool is looked up afresh, so a tool opened since DesignToBeWritten gets this
    // command without having had the first.
    if (MainMenuForm && MainMenuForm->ActiveToolId != tiNone)
        if (TToolForm* tool = ToolFormOf(MainMenuForm->ActiveToolId))
            tool->Command(TToolCommand::DesignWritten);
}

void InstallToolPaletteHook()
{
    // The static object lives until the program ends, so the pointer stays valid, and a repeated
    // call installs the same hook again.
    static TMainMenuHook hook;
    ToolPaletteHook = &hook;
}
