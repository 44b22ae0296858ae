/*
 * Decides from a snapshot of the program's state whether a shortcut command can act, and changes
 * nothing itself. ShortcutCanAct first rules out the order sheet and a missing canvas, then hands
 * the caption to the check for its category. The checks follow the conditions in TMainMenuForm's
 * shortcut handlers, so a change to one side usually needs the same change on the other.
 * UpdateShortcutStates fills the context and passes the result to the actions.
 */
#include "tools/ShortcutAvailability.h"

#include "tools/ToolForm.h"

#include <limits>

namespace {

bool captionIs(const QString& text, const char* value)
{
    return text == QLatin1String(value);
}

bool toolButtonOn(const TShortcutContext& c, const char* tool)
{
    // Without a callback the button counts as disabled. toolTakes does the opposite: without its
    // callback, a working form is enough.
    return c.ToolButtonEnabled && c.ToolButtonEnabled(QString::fromLatin1(tool));
}

// The tools that keep their own view: the zoom keys go to them.
bool ownsZoom(int id)
{
    return id == tiNewGrouping || id == tiCombo || id == tiStripe;
}

// Runs before ShortcutCanAct has looked for a canvas, so a caption here that needs one must test
// HasCanvas itself.
bool mainCanAct(const TShortcutContext& c, const QString& caption)
{
    if (captionIs(caption, "New256") || captionIs(caption, "NewFull") || captionIs(caption, "Open"))
        return true;
    if (captionIs(caption, "Save") || captionIs(caption, "Print") || captionIs(caption, "Cut") || captionIs(caption, "Copy")
        || captionIs(caption, "Paste"))
        return c.HasCanvas;
    if (captionIs(caption, "EnlargeCanvas"))
        return c.HasCanvas && !c.VectorMode && !c.CanvasSizeHeld;
    if (captionIs(caption, "WorkareaLoad"))
        return c.HasCanvas && c.WorkAreaLibrary;
    if (captionIs(caption, "MotifLoad"))
        return c.HasCanvas && c.MotifLibrary;
    // Saving into the work-area and motif libraries goes through their
    // windows; the keys have no command of their own in this version.
    return false;
}

// The tool that owns the command has a working form that would act on it.
bool toolTakes(const TShortcutContext& c, const char* caption)
{
    return c.ActiveToolTakesCommands && (!c.ActiveToolTakes || c.ActiveToolTakes(QString::fromLatin1(caption)));
}

bool undoCanAct(const TShortcutContext& c, bool undo)
{
    switch (c.ActiveToolId) {
    case tiCombo:
        return toolTakes(c, undo ? "Undo" : "Redo");
    case tiVector:
        // Bit 0 answers for undo and bit 1 for redo: a value of 2 switches Undo off and Redo on.
        // The test for a negative value must stay, because -1 has both bits set and would switch
        // both keys on.
        return c.ActiveToolTakesCommands && c.VectorUndoSteps >= 0 && (c.VectorUndoSteps & (undo ? 1 : 2)) != 0;
    case tiNewGrouping:
        return toolTakes(c, undo ? "Undo" : "Redo");
    case ti3DMapping:
        // Only Undo is asked of the 3D mapping tool. Redo leaves the switch and is on, because a
        // tool is open.
        if (undo)
            return toolTakes(c, "Undo");
        break;
    default:
        break;
    }
    // Another tool is closed first: that alone is something the user sees.
    if (c.ActiveToolId != tiNone)
        return true;
    return undo ? c.CanUndo : c.CanRedo;
}

bool zoomCanAct(const TShortcutContext& c, bool in)
{
    // A tool with its own view but only a placeholder form falls through to the canvas limits,
    // just as ExecuteCanvasShortcut then sends the zoom to the main window.
    if (ownsZoom(c.ActiveToolId) && c.ActiveToolTakesCommands)
        return toolTakes(c, in ? "ZoomIn" : "ZoomOut");
    return c.HasCanvas && (in ? c.CanZoomIn : c.CanZoomOut);
}

bool normalCanAct(const TShortcutContext& c, const QString& caption)
{
    if (captionIs(caption, "ZoomIn") || captionIs(caption, "ZoomOut"))
        return zoomCanAct(c, captionIs(caption, "ZoomIn"));
    if (captionIs(caption, "Exit"))
        return c.ActiveToolId != tiNone;
    if (captionIs(caption, "Undo") || captionIs(caption, "Redo"))
        return undoCanAct(c, captionIs(caption, "Undo"));
    return false;
}

bool workAreaCanAct(const TShortcutContext& c, const QString& caption)
{
    // With the text tool open, Whole closes that tool, so it can act even while the work area is
    // held. It needs no existing region, unlike Release and Invert.
    if (captionIs(caption, "Whole"))
        return c.ActiveToolId == tiText || !c.WorkAreaHeld;
    if (captionIs(caption, "Release") || captionIs(caption, "Invert"))
        return c.WorkArea && !c.WorkAreaHeld;
    // The remaining captions belong to the selection tool, which is either open already or has to
    // be opened through its palette button.
    return c.ActiveToolId == tiWindow || toolButtonOn(c, "WorkArea");
}

struct CommandToolCategory {
    const char* category;
    int id;
};

// Holds the same pairs as ToolCategories in the shortcut handler. A category added to one table
// alone would make the key's state disagree with what a press does.
constexpr CommandToolCategory CommandToolCategories[] = {
    { "MoveCopy", tiMoveCopy }, { "ColorChange", tiColorChange }, { "Clear", tiClear },
    { "ManualRepeat", tiManualRepeat }, { "AutoRepeat", tiAutoRepeat }, { "Draw", tiDraw },
    { "Proportion", tiRepro }, { "Fill", tiFill }, { "Vector", tiVector },
};

int toolOfCategory(const QString& category)
{
    for (const CommandToolCategory& t : CommandToolCategories)
        if (category == QLatin1String(t.category))
            return t.id;
    return tiNone;
}

bool groupingCanAct(const TShortcutContext& c, const QString& caption)
{
    const bool fullColour = captionIs(caption, "FullColor");
    // FullColor needs a 24-bit design and every other caption an 8-bit one, so at any other depth
    // the whole category is off.
    if (fullColour ? c.BitsPerPixel != 24 : c.BitsPerPixel != 8)
        return false;
    return c.ActiveToolId == tiGrouping || c.ActiveToolId == tiNewGrouping || toolButtonOn(c, "ColorGrouping");
}

bool etcCanAct(const TShortcutContext& c, const QString& caption)
{
    if (captionIs(caption, "ControlT"))
        return c.ActiveToolId == tiNone && c.WorkArea;
    return captionIs(caption, "DefaultSize1") || captionIs(caption, "DefaultSize2");
}

bool dezudezCanAct(const TShortcutContext& c, const QString& caption)
{
    // The limits match stepPenSize: at size 0 the left bracket is off, and at the largest int the
    // right one is, so a step cannot overflow.
    if (captionIs(caption, "LeftBracketPenSizeDecrement"))
        return c.PenWindow && c.PenSize > 0;
    if (captionIs(caption, "RightBracketPenSizeIncrement"))
        return c.PenWindow && c.PenSize < std::numeric_limits<int>::max();
    if (captionIs(caption, "CtrlPlusZoomIn") || captionIs(caption, "CtrlMinusZoomOut"))
        return zoomCanAct(c, captionIs(caption, "CtrlPlusZoomIn"));
    return false;
}

bool systemCanAct(const TShortcutContext& c, const QString& caption)
{
    if (captionIs(caption, "AltF4Exit"))
        return true;
    if (captionIs(caption, "CtrlF4Close"))
        return c.HasCanvas;
    if (captionIs(caption, "CtrlTabNext") || captionIs(caption, "CtrlF6Next"))
        return c.CanvasCount > 1;
    return false;
}

} // namespace

bool ShortcutCanAct(const TShortcutContext& c, const QString& category, const QString& caption)
{
    if (c.OrderSheetShown)
        return false;
    // Must stay ahead of the canvas test, since New256, NewFull and Open have to work with no
    // design open.
    if (captionIs(category, "Main"))
        return mainCanAct(c, caption);
    if (!c.HasCanvas)
        return false;
    if (captionIs(category, "Normal"))
        return normalCanAct(c, caption);
    if (captionIs(category, "MainMenu"))
        return toolButtonOn(c, qPrintable(caption));
    if (captionIs(category, "WorkArea"))
        return workAreaCanAct(c, caption);
    // A result of 0 means no match, so categories outside the table reach the checks below only as
    // long as tiNone is 0.
    if (const int id = toolOfCategory(category)) {
        // For the open tool the palette button no longer matters, only whether its form takes
        // commands. Otherwise the press must first open the tool, which SelectToolByName refuses
        // when the button is disabled.
        if (c.ActiveToolId == id)
            return c.ActiveToolTakesCommands;
        return toolButtonOn(c, qPrintable(category));
    }
    if (captionIs(category, "ColorGrouping"))
        return groupingCanAct(c, caption);
    if (captionIs(category, "Etc"))
        return etcCanAct(c, caption);
    if (captionIs(category, "Dezudez"))
        return dezudezCanAct(c, caption);
    if (captionIs(category, "System"))
        return systemCanAct(c, caption);
    return false;
}
