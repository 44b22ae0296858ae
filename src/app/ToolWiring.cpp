/*
 * Makes the tool palette and ties it to the frame, the palette window and the overview. The tool
 * palette's buttons call the frame, while colour choices and display changes in the other windows
 * are reported back to the tool palette. Those windows come from factories already stored in
 * FrameTools, so WireToolPalette wraps each factory and connects the window just after it is made.
 * The callbacks look up the global windows when they run and do nothing if one is absent.
 */
#include "app/ToolWiring.h"

#include "colour_controls/DIB256Palette.h"
#include "fill/Clear.h"
#include "palette/PaletteForm.h"
#include "selection/WindowForm.h"
#include "selection/WorkAreaMenu.h"
#include "tools/HotKeyForm.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "tools/ToolPaletteHook.h"
#include "viewer/FrameTools.h"
#include "viewer/FullView.h"
#include "viewer/MainForm.h"

#include <QAction>

namespace {

QWidget* makeToolPalette(TMainForm& frame)
{
    auto* palette = new TMainMenuForm(&frame);
    palette->LoadMenuSelection();
    // Placed relative to the frame's corner: a frame at (100, 50) puts the palette at (108, 110).
    palette->move(frame.geometry().topLeft() + QPoint(8, 60));
    palette->FileManagerClick = [] {
        if (MainForm)
            MainForm->FManagerItemClick();
    };
    palette->PrintingClick = [] {
        if (MainForm)
            MainForm->FPrintingItemClick();
    };
    palette->ScanningClick = [] {
        if (MainForm)
            MainForm->FScanningItemClick();
    };
    palette->FrameShortcut = [](const QString& category, const QString& caption) {
        if (MainForm)
            MainForm->ExecuteShortcut(category, caption);
    };
    palette->ClearWindowIn = [](TMainImageForm* canvas) { ClearCanvasWindowIn(canvas); };
    // True only when a selection exists, is in outline mode and has MoveAllowed at 0. Without a
    // selection window or its menu the answer is false.
    palette->OutlineHoldsMove = [] {
        const TWorkAreaMenu* selection = WindowForm ? WindowForm->WorkAreaMenu() : nullptr;
        return selection && selection->SelectionMode == smOutline && selection->MoveAllowed == 0;
    };
    // From now on the shortcut set's commands go through the palette, which
    // hands the frame's own on.
    if (LumActionManager)
        ConnectShortcutActions(*LumActionManager);
    return palette;
}

// The palette window's choice, colour and cursor events reach the tool palette.
void connectPaletteWindow()
{
    // The window may not exist even after its factory has run, and then there is nothing to
    // connect.
    if (!PaletteForm)
        return;
    PaletteForm->OnChoiceColorChanged = [](int index) {
        if (MainMenuForm)
            MainMenuForm->ChoiceColorChanged(index);
    };
    // The sender is ignored; the index is read from the colour grid when the event comes. The
    // cursor handler below works the same way but reads the cursor's index.
    PaletteForm->OnPaletteColorChanged = [](QObject*) {
        if (MainMenuForm && PaletteForm && PaletteForm->DIB256Palette)
            MainMenuForm->PaletteColorChanged(PaletteForm->DIB256Palette->GetChoiceIndex());
    };
    PaletteForm->OnCursorColorChanged = [](QObject*) {
        if (MainMenuForm && PaletteForm && PaletteForm->DIB256Palette)
            MainMenuForm->PaletteCursorChanged(PaletteForm->DIB256Palette->GetCursorIndex());
    };
}

// The overview's display mode reaches the tool palette as a mask change.
void connectOverview()
{
    if (!FullViewForm)
        return;
    // The handler already in place is kept and runs first, so its work is not lost. Each further
    // call would wrap the handler once more and repeat the mask change.
    auto previous = FullViewForm->OnFloatingModeChange;
    FullViewForm->OnFloatingModeChange = [previous](QObject* sender) {
        if (previous)
            previous(sender);
        if (MainMenuForm)
            MainMenuForm->MaskChanged();
    };
}

} // namespace

void WireToolPalette()
{
    InstallToolPaletteHook();
    RegisterToolForm(tiClear, [](QWidget* owner) -> TToolForm* { return new TClearForm(owner); });
    FrameTools.MainMenuForm = makeToolPalette;
    FrameTools.HotKeyEditor = [](TMainForm& frame) {
        // The editor runs to its end before the refresh, so the hints and states below are built
        // from its outcome.
        RunHotKeyEditor(&frame, frame.ExecModal);
        // The palette's hints and keys follow the set now in force, and so
        // does the open tool's window.
        if (MainMenuForm) {
            MainMenuForm->UpdateShortcutHints();
            MainMenuForm->UpdateShortcutStates();
            // The active tool may have no form, so the result is tested before the command is
            // sent.
            if (TToolForm* tool = ToolFormOf(MainMenuForm->ActiveToolId))
                tool->Command(TToolCommand::ShortcutsChanged);
        }
    };
    FrameTools.TextCursorTimer = [] {
        if (MainMenuForm)
            MainMenuForm->TextCursorTimer();
    };
    // The old factory is copied before the hook is overwritten; a lambda that called the hook
    // itself would call itself without end. The factory must therefore be set before this function
    // runs, and an empty one stays empty.
    const TFrameTools::WindowFactory makeOverview = FrameTools.FullViewForm;
    if (makeOverview)
        FrameTools.FullViewForm = [makeOverview](TMainForm& frame) {
            QWidget* window = makeOverview(frame);
            // Connected after the factory call, because connectOverview looks for the global
            // FullViewForm and gives up when it is null.
            connectOverview();
            return window;
        };
    // Wrapped in the same way, so the colour and cursor events are connected each time the palette
    // window is made.
    const TFrameTools::WindowFactory makePaletteWindow = FrameTools.PaletteForm;
    if (makePaletteWindow)
        FrameTools.PaletteForm = [makePaletteWindow](TMainForm& frame) {
            QWidget* window = makePaletteWindow(frame);
            connectPaletteWindow();
            return window;
        };
}
