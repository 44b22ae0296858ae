/*
 * Decides which tool buttons and popup items are enabled, writing into a TToolButtonStates that
 * the caller keeps. UpdateToolButtons picks the rules by mode and colour depth; they set a base
 * state first and then override it for a work area, so the later assignments win. States a rule
 * does not mention keep their earlier value, which makes the order of calls matter. The other
 * functions switch whole groups on or off, and TSavedControlStates packs control states into bytes
 * and puts them back.
 */
#include "tools/ToolButtonStates.h"

namespace {

using T = TToolTag;
using I = TToolItem;

struct ButtonItem {
    TToolTag tag;
    TToolItem item;
};

// Both repeat buttons share repeat1, so calling both() for either one sets the item for the two of
// them, and the last call wins. A button not listed here has no item to follow it.
constexpr ButtonItem FollowingItems[] = {
    { T::sbMoveCopy, I::MoveCopy1 }, { T::sbColorChange, I::ColorChange1 }, { T::sbGrouping, I::Grouping1 },
    { T::sbManualRepeat, I::repeat1 }, { T::sbAutoRepeat, I::repeat1 }, { T::sbRepro, I::Reproportion1 },
    { T::sbFill, I::Fill1 }, { T::sbSpreadFill, I::SpreadFill1 }, { T::sbStipple, I::Stipple1 },
    { T::sbStyle, I::Style1 }, { T::sbPatternRepeat, I::PatternRepeat1 }, { T::sb3D, I::Mapping3D1 },
    { T::sbStripe, I::Stripe1 }, { T::sbSeparate, I::ColorSeparate1 }, { T::sbStitch, I::Stitch1 },
    { T::sbText, I::Text1 }, { T::sbCombo, I::ColorCombo1 }, { T::sbSmooth, I::Smooth1 },
    { T::sbScratch, I::Scratch1 }, { T::sbJacquard, I::Jacquard1 }, { T::sbShadow, I::Shadow1 },
    { T::sbAfter, I::After1 }, { T::sbVector, I::Vector1 }, { T::sbPrint, I::Printing1 },
    { T::sbScan, I::Scanning1 },
};

// A button and the popup item that follows it.
void both(TToolButtonStates& s, TToolTag tag, bool on)
{
    s[tag] = on;
    TToolItem item;
    if (ItemOfButton(tag, &item))
        s[item] = on;
}

void both(TToolButtonStates& s, std::initializer_list<TToolTag> tags, bool on)
{
    for (TToolTag tag : tags)
        both(s, tag, on);
}

void buttons(TToolButtonStates& s, std::initializer_list<TToolTag> tags, bool on)
{
    for (TToolTag tag : tags)
        s[tag] = on;
}

// Sets the shared item directly, together with both buttons, so that the three agree.
void repeatTools(TToolButtonStates& s, bool on)
{
    s[T::sbManualRepeat] = on;
    s[T::sbAutoRepeat] = on;
    s[I::repeat1] = on;
}

// Rules for 8 bits per pixel: the state without a work area comes first, then what a work area
// changes.
void eightBit(const TCanvasToolState& c, TToolButtonStates& s)
{
    both(s, T::sbMoveCopy, false);
    both(s, T::sbColorChange, true);
    repeatTools(s, false);
    both(s, T::sbRepro, false);
    both(s, { T::sbGrouping, T::sbFill, T::sbSpreadFill, T::sbStipple, T::sbStyle }, true);
    both(s, T::sbPatternRepeat, false);
    both(s, { T::sbStripe, T::sbSmooth, T::sbScratch }, true);
    both(s, { T::sb3D, T::sbShadow }, false);
    buttons(s, { T::sbVector, T::sbImageAssemble }, true);

    // On the active repeat layer sbSeparate is not set at all and keeps the state it had; the
    // other two branches do set it.
    if (c.LayerCount >= 2)
        both(s, { T::sbCombo, T::sbJacquard, T::sbSeparate }, false);
    else if (c.RepeatActive && c.OnRepeatLayer)
        both(s, { T::sbCombo, T::sbJacquard }, false);
    else
        both(s, { T::sbCombo, T::sbJacquard, T::sbSeparate }, true);

    if (c.WorkAreaRegion) {
        both(s, T::sbMoveCopy, true);
        // Manual repeat depends on RepeatActive while the shared item stays on for automatic
        // repeat, so these are set one by one and not through both().
        s[T::sbManualRepeat] = !c.RepeatActive;
        s[T::sbAutoRepeat] = true;
        s[I::repeat1] = true;
        both(s, { T::sbRepro, T::sbPatternRepeat, T::sbShadow }, true);
    }
    // FScanningItem is read here, not set: the scan button takes whatever the layer or base rules
    // left in it.
    both(s, T::sbScan, s.FScanningItem);
}

void fullColour(const TCanvasToolState& c, TToolButtonStates& s)
{
    both(s, T::sbMoveCopy, false);
    // Colour change, grouping and style have their button on but their popup item off, which
    // both() cannot express.
    s[T::sbColorChange] = true;
    s[I::ColorChange1] = false;
    s[T::sbGrouping] = true;
    s[I::Grouping1] = false;
    repeatTools(s, false);
    both(s, T::sbRepro, false);
    both(s, { T::sbFill, T::sbSpreadFill }, true);
    both(s, T::sbStipple, false);
    s[T::sbStyle] = true;
    s[I::Style1] = false;
    both(s, T::sbPatternRepeat, false);
    both(s, T::sbStripe, true);
    both(s, { T::sbCombo, T::sbSmooth, T::sbSeparate }, false);
    both(s, T::sbScratch, true);
    both(s, T::sbJacquard, false);
    buttons(s, { T::sbVector, T::sbImageAssemble }, true);
    both(s, T::sbShadow, false);
    both(s, T::sb3D, true);
    both(s, T::sbScan, s.FScanningItem);

    if (c.WorkAreaRegion) {
        both(s, T::sbMoveCopy, true);
        repeatTools(s, true);
        // A work area also turns on the colour change item; the items of grouping and style stay
        // off.
        both(s, { T::sbRepro, T::sbPatternRepeat, T::sbColorChange, T::sbShadow }, true);
    }
}

} // namespace

// item may be null when the caller just wants to know whether there is one. If the tag has none,
// *item is left as it was, so check the result first.
bool ItemOfButton(TToolTag tag, TToolItem* item)
{
    for (const ButtonItem& pair : FollowingItems) {
        if (pair.tag == tag) {
            if (item)
                *item = pair.item;
            return true;
        }
    }
    return false;
}

void UpdateToolButtons(const TCanvasToolState& c, TToolButtonStates& s)
{
    // Leaves all states as they were, as opposed to switching them off.
    if ((c.VectorMode && c.VectorFormExists) || !c.HasCanvas)
        return;
    // Comes before the choice by colour depth, because a running reflection replaces those rules
    // altogether.
    if (c.ReflectionRunning) {
        EnableReflectionToolButtons(c, s);
        return;
    }
    both(s, T::sbPrint, true);
    if (c.BitsPerPixel == 8)
        eightBit(c, s);
    else if (c.BitsPerPixel == 24)
        fullColour(c, s);
    else
        return;
    // Must come last: a work area may just have turned these two on, and a held move takes them
    // away again.
    if (c.OutlineHoldsMove)
        both(s, { T::sbMoveCopy, T::sbPatternRepeat }, false);
}

// Rules for work on a layer. They use the colour depth only for the colour change item: on at 8
// bits, otherwise on just with a work area.
void UpdateToolButtonsForLayer(const TCanvasToolState& c, TToolButtonStates& s)
{
    buttons(s, { T::sbWindow, T::sbDraw }, true);
    both(s, T::sbMoveCopy, false);
    s[T::sbAutoRepeat] = true;
    s[I::repeat1] = true;
    both(s, { T::sbAfter, T::sbRepro }, false);
    s[T::sbManualRepeat] = false;

    // Takes back the switching off above, so it has to follow it.
    if (c.WorkAreaRegion)
        both(s, { T::sbMoveCopy, T::sbRepro }, true);

    both(s, T::sbGrouping, false);
    if (c.BitsPerPixel == 8) {
        both(s, T::sbColorChange, true);
    } else {
        s[T::sbColorChange] = true;
        s[I::ColorChange1] = c.WorkAreaRegion;
    }

    both(s,
        { T::sbJacquard, T::sbStipple, T::sbStyle, T::sbPatternRepeat, T::sbCombo, T::sbSmooth, T::sbSeparate,
            T::sbScratch, T::sb3D, T::sbPrint, T::sbScan },
        false);
    s[T::sbImageAssemble] = false;
    // With FScanningItem cleared, UpdateToolButtons keeps scanning off until EnableBaseToolButtons
    // sets it again.
    s.FScanningItem = s.FResizeCanvasItem = s.FEnlargeCanvasItem = false;

    both(s, { T::sbStitch, T::sbText, T::sbStripe }, true);
    s[T::sbReflection] = true;
}

void EnableBaseToolButtons(TToolButtonStates& s)
{
    // These change the buttons alone; the items of grouping and manual repeat keep their state.
    // The tools in the next call take their items along.
    buttons(s,
        { T::sbWindow, T::sbClear, T::sbGrouping, T::sbDraw, T::sbUndo, T::sbManualRepeat, T::sbReflection,
            T::sbImageAssemble },
        true);
    both(s, { T::sbStitch, T::sbText, T::sbPrint, T::sbScan, T::sbAfter }, true);
    s.FScanningItem = s.FResizeCanvasItem = s.FEnlargeCanvasItem = true;
}

void DisableToolButtons(TToolButtonStates& s)
{
    // Clears just the buttons: popup items and the separate flags stay as they are. sbFile is
    // turned on after the fill, which would otherwise clear it.
    s.Button.fill(false);
    s[T::sbFile] = true;
}

void EnableImageToolButtons(bool enabled, TToolButtonStates& s)
{
    both(s,
        { T::sbMoveCopy, T::sbColorChange, T::sbGrouping, T::sbManualRepeat, T::sbAutoRepeat, T::sbFill,
            T::sbSpreadFill, T::sbStipple, T::sbStyle, T::sbPatternRepeat, T::sbRepro, T::sbAfter, T::sbStripe,
            T::sbSeparate, T::sbStitch, T::sbText, T::sbCombo, T::sbSmooth, T::sbScratch, T::sbJacquard, T::sbVector,
            T::sbShadow, T::sbPrint, T::sbScan },
        enabled);
    // AutoRepeat1 follows no button in FollowingItems, so it has to be set by name.
    s[I::AutoRepeat1] = enabled;
    // sb3D does have an item, but here it keeps its state.
    buttons(s, { T::sb3D, T::sbImageAssemble }, enabled);
    s.PenKindButtons = enabled;
    s.WorkArea1 = s.Motive1 = enabled;
}

void EnableReflectionToolButtons(const TCanvasToolState& c, TToolButtonStates& s)
{
    // Has to run first, since it switches sbMoveCopy off too; the next line then gives that one
    // back if there is a work area.
    EnableImageToolButtons(false, s);
    both(s, T::sbMoveCopy, c.WorkAreaRegion);
}

// ---- saved states ------------------------------------------------------------

namespace {

// Bit 1 holds Visible, 2 Enabled and 4 Down, and mask picks which are kept. With mask 3, a control
// that is visible and down but not enabled packs to 1.
uint8_t packed(uint8_t mask, const TControlState& c)
{
    return uint8_t(((mask & 1) && c.Visible ? 1 : 0) | ((mask & 2) && c.Enabled ? 2 : 0) | ((mask & 4) && c.Down ? 4 : 0));
}

// Assigns all three fields: one whose bit is missing from mask becomes false and does not keep its
// value.
void unpack(uint8_t mask, uint8_t bits, TControlState& c)
{
    c.Visible = (mask & 1) && (bits & 1);
    c.Enabled = (mask & 2) && (bits & 2);
    c.Down = (mask & 4) && (bits & 4);
}

} // namespace

// States are stored by index, so Restore needs the controls in the same order. Those past
// TableSize are not saved, and slots past the given count keep what an earlier call stored.
void TSavedControlStates::Save(
    uint8_t mask, const TControlState* buttons, int buttonCount, const TControlState* items, int itemCount)
{
    for (int i = 0; i < buttonCount && i < TableSize; ++i)
        Buttons[size_t(i)] = packed(mask, buttons[i]);
    for (int i = 0; i < itemCount && i < TableSize; ++i)
        Items[size_t(i)] = packed(mask, items[i]);
}

void TSavedControlStates::Restore(
    uint8_t mask, TControlState* buttons, int buttonCount, TControlState* items, int itemCount) const
{
    // Controls past TableSize are left untouched.
    for (int i = 0; i < buttonCount && i < TableSize; ++i)
        unpack(mask, Buttons[size_t(i)], buttons[i]);
    for (int i = 0; i < itemCount && i < TableSize; ++i)
        unpack(mask, Items[size_t(i)], items[i]);
}
