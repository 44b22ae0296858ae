// Which keys of the shortcut set can act: category x caption x canvas (none,
// 256 colours, full colour), with the tool and history states that decide.
#include "tools/ShortcutAvailability.h"
#include "tools/ToolForm.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

enum Canvas { None, Palette8, Full24 };

TShortcutContext context(Canvas canvas, std::set<QString> disabledButtons = {})
{
    TShortcutContext c;
    c.HasCanvas = canvas != None;
    c.BitsPerPixel = canvas == Palette8 ? 8 : canvas == Full24 ? 24 : 0;
    c.CanvasCount = canvas != None ? 1 : 0;
    c.PenWindow = true;
    c.PenSize = 5;
    c.ToolButtonEnabled = [canvas, disabledButtons](const QString& name) {
        return canvas != None && !disabledButtons.count(name);
    };
    return c;
}

struct Case {
    const char* category;
    const char* caption;
    bool none;
    bool palette;
    bool full;
};

// A plain state: no tool, no work area, nothing to undo or redo.
const Case PlainCases[] = {
    { "Main", "New256", true, true, true },
    { "Main", "NewFull", true, true, true },
    { "Main", "Open", true, true, true },
    { "Main", "Save", false, true, true },
    { "Main", "Paste", false, true, true },
    { "Main", "Print", false, true, true },
    { "Main", "EnlargeCanvas", false, true, true },
    { "Main", "MotifLoad", false, false, false },  // the Motive menu is off here
    { "Normal", "ZoomIn", false, true, true },
    { "Normal", "Exit", false, false, false },
    { "Normal", "Undo", false, false, false },
    { "Normal", "Redo", false, false, false },
    { "MainMenu", "Draw", false, true, true },
    { "WorkArea", "Whole", false, true, true },
    { "WorkArea", "Release", false, false, false },
    { "WorkArea", "Invert", false, false, false },
    { "WorkArea", "Circle", false, true, true },
    { "MoveCopy", "CopyNormal", false, true, true },
    { "Fill", "FromSingle", false, true, true },
    { "ColorGrouping", "AutoBy256", false, true, false },
    { "ColorGrouping", "FullColor", false, false, true },
    { "Etc", "ControlT", false, false, false },  // nothing selected
    { "Etc", "DefaultSize1", false, true, true },
    { "Dezudez", "LeftBracketPenSizeDecrement", false, true, true },
    { "Dezudez", "CtrlPlusZoomIn", false, true, true },
    { "System", "CtrlF4Close", false, true, true },
    { "System", "CtrlTabNext", false, false, false },
    { "System", "AltF4Exit", false, true, true },
    { "NoSuchCategory", "Whole", false, false, false },
};

TEST(ShortcutAvailability, ByCategoryCaptionAndCanvas)
{
    for (const Case& c : PlainCases) {
        const QString category = QString::fromLatin1(c.category);
        const QString caption = QString::fromLatin1(c.caption);
        EXPECT_EQ(ShortcutCanAct(context(None), category, caption), c.none) << c.category << "/" << c.caption;
        EXPECT_EQ(ShortcutCanAct(context(Palette8), category, caption), c.palette) << c.category << "/" << c.caption;
        EXPECT_EQ(ShortcutCanAct(context(Full24), category, caption), c.full) << c.category << "/" << c.caption;
    }
}

TEST(ShortcutAvailability, StateDecidesUndoExitWorkAreaAndPenSize)
{
    TShortcutContext c = context(Palette8);
    c.CanUndo = true;
    EXPECT_TRUE(ShortcutCanAct(c, "Normal", "Undo"));
    EXPECT_FALSE(ShortcutCanAct(c, "Normal", "Redo"));
    // An open tool is closed first, which the user sees.
    c = context(Palette8);
    c.ActiveToolId = tiDraw;
    EXPECT_TRUE(ShortcutCanAct(c, "Normal", "Undo"));
    EXPECT_TRUE(ShortcutCanAct(c, "Normal", "Exit"));
    EXPECT_FALSE(ShortcutCanAct(c, "Etc", "ControlT"));
    c.WorkArea = true;
    EXPECT_FALSE(ShortcutCanAct(c, "Etc", "ControlT")) << "only while no tool is open";
    c.ActiveToolId = tiNone;
    EXPECT_TRUE(ShortcutCanAct(c, "Etc", "ControlT"));
    c.ActiveToolId = tiDraw;
    c.WorkArea = false;
    // The vector tool steps through its own undo, as far as it goes.
    c.ActiveToolId = tiVector;
    c.ActiveToolTakesCommands = true;
    for (const auto& [steps, undo, redo] : { std::tuple { -1, false, false }, std::tuple { 0, false, false },
             std::tuple { 1, true, false }, std::tuple { 2, false, true }, std::tuple { 3, true, true } }) {
        c.VectorUndoSteps = steps;
        EXPECT_EQ(ShortcutCanAct(c, "Normal", "Undo"), undo) << steps;
        EXPECT_EQ(ShortcutCanAct(c, "Normal", "Redo"), redo) << steps;
    }
    c.ActiveToolTakesCommands = false;
    // The colour combo never steps the design's history: its undo key acts
    // only where the tool takes it (an edit of the colour-way palette).
    c.ActiveToolId = tiCombo;
    c.CanUndo = c.CanRedo = true;
    EXPECT_FALSE(ShortcutCanAct(c, "Normal", "Undo"));
    c.ActiveToolTakesCommands = true;
    for (const bool takesUndo : { false, true }) {
        c.ActiveToolTakes = [takesUndo](const QString& caption) { return takesUndo && caption == "Undo"; };
        EXPECT_EQ(ShortcutCanAct(c, "Normal", "Undo"), takesUndo);
        EXPECT_FALSE(ShortcutCanAct(c, "Normal", "Redo"));
    }
    c.ActiveToolTakes = nullptr;
    c.ActiveToolTakesCommands = false;
    c.CanUndo = c.CanRedo = false;
    // A tool's own command while it is open, only when its window is built.
    c.ActiveToolId = tiMoveCopy;
    EXPECT_FALSE(ShortcutCanAct(c, "MoveCopy", "CopyNormal"));
    c.ActiveToolTakesCommands = true;
    EXPECT_TRUE(ShortcutCanAct(c, "MoveCopy", "CopyNormal"));
    // A tool with its own history and view: its keys follow what it would
    // do now, not the canvas's history or zoom.
    c.ActiveToolId = tiNewGrouping;
    c.CanUndo = true;
    std::set<QString> takes = { "Redo", "ZoomOut" };
    c.ActiveToolTakes = [&takes](const QString& caption) { return takes.count(caption) > 0; };
    EXPECT_FALSE(ShortcutCanAct(c, "Normal", "Undo"));
    EXPECT_TRUE(ShortcutCanAct(c, "Normal", "Redo"));
    EXPECT_FALSE(ShortcutCanAct(c, "Normal", "ZoomIn"));
    EXPECT_TRUE(ShortcutCanAct(c, "Dezudez", "CtrlMinusZoomOut"));
    takes = { "Undo", "ZoomIn" };
    EXPECT_TRUE(ShortcutCanAct(c, "Normal", "Undo"));
    EXPECT_TRUE(ShortcutCanAct(c, "Dezudez", "CtrlPlusZoomIn"));
    c.CanUndo = false;

    c = context(Full24);
    c.WorkArea = true;
    EXPECT_TRUE(ShortcutCanAct(c, "WorkArea", "Release"));
    EXPECT_TRUE(ShortcutCanAct(c, "WorkArea", "Invert"));
    c.PenSize = 0;
    EXPECT_FALSE(ShortcutCanAct(c, "Dezudez", "LeftBracketPenSizeDecrement"));
    EXPECT_TRUE(ShortcutCanAct(c, "Dezudez", "RightBracketPenSizeIncrement"));
    c.PenWindow = false;
    EXPECT_FALSE(ShortcutCanAct(c, "Dezudez", "RightBracketPenSizeIncrement"));
    c.CanvasCount = 2;
    EXPECT_TRUE(ShortcutCanAct(c, "System", "CtrlTabNext"));
}

TEST(ShortcutAvailability, ADisabledToolButtonSwitchesItsKeysOff)
{
    const TShortcutContext c = context(Palette8, { "Draw", "WorkArea", "ColorGrouping" });
    EXPECT_FALSE(ShortcutCanAct(c, "MainMenu", "Draw"));
    EXPECT_FALSE(ShortcutCanAct(c, "Draw", "Line"));
    EXPECT_FALSE(ShortcutCanAct(c, "WorkArea", "Square"));
    EXPECT_FALSE(ShortcutCanAct(c, "ColorGrouping", "AutoBy256"));
    // Whole acts on the work area without the tool.
    EXPECT_TRUE(ShortcutCanAct(c, "WorkArea", "Whole"));
    EXPECT_TRUE(ShortcutCanAct(c, "MainMenu", "Fill"));
}

} // namespace
