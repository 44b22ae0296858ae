// Whether a command of the shortcut set can act now, as a model: a key whose
// command would do nothing in the present state (no design open, the tool's
// button disabled, nothing to undo, a command this build does not have) is
// switched off, so a press never silently does nothing.
#pragma once

#include <QString>
#include <functional>

struct TShortcutContext {
    bool HasCanvas = false;
    int BitsPerPixel = 0;
    int CanvasCount = 0;
    int ActiveToolId = 0;
    bool VectorMode = false;
    bool CanvasSizeHeld = false;  // the active canvas keeps its size (a repeat stands)
    bool WorkArea = false;  // the active canvas's work area has a region
    bool WorkAreaHeld = false;  // the active tool keeps the work-area keys off it
    bool CanUndo = false;  // the canvas history has a step back / forward
    bool CanRedo = false;
    // While the vector tool is open: bit 0 its undo has a step back, bit 1
    // one forward; -1 otherwise.
    int VectorUndoSteps = -1;
    // The canvas zoom is not yet at the largest / smallest step.
    bool CanZoomIn = true;
    bool CanZoomOut = true;
    // The order-sheet editor shows (not minimised): it takes every key.
    bool OrderSheetShown = false;
    // The View menu's WorkArea / Motive menus are enabled.
    bool WorkAreaLibrary = false;
    bool MotifLibrary = false;
    bool PenWindow = false;
    int PenSize = 0;
    // The tool whose own history, view or command entry takes the key has a
    // working form (not the placeholder of a tool this build does not have).
    bool ActiveToolTakesCommands = false;
    // Whether that tool would act on a command now, by its caption.
    std::function<bool(const QString& caption)> ActiveToolTakes;
    // Whether the palette button of a tool, by its "MainMenu" caption, is enabled.
    std::function<bool(const QString& toolName)> ToolButtonEnabled;
};

bool ShortcutCanAct(const TShortcutContext& context, const QString& category, const QString& caption);
