// Which tools the tool palette offers for the active canvas, as a model: the
// rules take the canvas's state (depth, layers, work area, repeat, bitmap
// reflection) and change the enabled states of the palette's buttons, of the
// popup items that follow them and of the few main-window and pen-window
// controls the rules reach. Each rule changes only what it names; every other
// state stays as it was, so rules applied one after another build on each
// other exactly as the palette applies them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The palette's buttons by their fixed Tags (layout numbers).
enum class TToolTag : int {
    sbWindow = 0, sbMoveCopy, sbColorChange, sbClear, sbGrouping, sbManualRepeat, sbAutoRepeat, sbDraw, sbFill,
    sbSpreadFill, sbStipple, sbStyle, sbPatternRepeat, sb3D, sbRepro, sbAfter, sbStripe, sbSeparate, sbStitch, sbText,
    sbCombo, sbSmooth, sbScratch, sbJacquard, sbFile, sbPrint, sbScan, sbVector, sbImageAssemble, sbShadow, sbUndo,
    sbReflection,
};
constexpr int ToolButtonCount = 32;

// The top-level popup items whose state follows a button, and the Auto
// Repeat submenu item.
enum class TToolItem : int {
    MoveCopy1 = 0, ColorChange1, Grouping1, repeat1, Reproportion1, Fill1, SpreadFill1, Stipple1, Style1,
    PatternRepeat1, Mapping3D1, Stripe1, ColorSeparate1, Stitch1, Text1, ColorCombo1, Smooth1, Scratch1, Jacquard1,
    Shadow1, After1, Vector1, Printing1, Scanning1, AutoRepeat1,
};
constexpr int ToolItemCount = 25;

// What the rules read of the active canvas.
struct TCanvasToolState {
    bool HasCanvas = false;  // an active canvas with its image control
    bool VectorMode = false;  // the canvas is in vector mode ...
    bool VectorFormExists = false;  // ... and the vector tool window exists
    bool ReflectionRunning = false;  // the image's reflection flag and object
    int BitsPerPixel = 8;
    int LayerCount = 1;
    bool RepeatActive = false;
    bool OnRepeatLayer = false;  // the current layer is the one the repeat was made on
    bool WorkAreaRegion = false;  // the work area has a region
    // The selection tool draws by outline and its area may not move yet.
    bool OutlineHoldsMove = false;
};

struct TToolButtonStates {
    std::array<bool, ToolButtonCount> Button {};
    std::array<bool, ToolItemCount> Item {};
    // Main window menu items.
    bool FScanningItem = true;
    bool FResizeCanvasItem = true;
    bool FEnlargeCanvasItem = true;
    bool WorkArea1 = true;
    bool Motive1 = true;
    // The pen window's AirBrush, Crayon, Water, Scratch and Mask buttons.
    bool PenKindButtons = true;

    bool& operator[](TToolTag tag) { return Button[size_t(tag)]; }
    bool operator[](TToolTag tag) const { return Button[size_t(tag)]; }
    bool& operator[](TToolItem item) { return Item[size_t(item)]; }
    bool operator[](TToolItem item) const { return Item[size_t(item)]; }
};

// The popup item that follows a button, if any (Manual and Auto Repeat both
// share repeat1).
bool ItemOfButton(TToolTag tag, TToolItem* item);

void UpdateToolButtons(const TCanvasToolState& canvas, TToolButtonStates& states);
void UpdateToolButtonsForLayer(const TCanvasToolState& canvas, TToolButtonStates& states);
void EnableBaseToolButtons(TToolButtonStates& states);
void DisableToolButtons(TToolButtonStates& states);
void EnableImageToolButtons(bool enabled, TToolButtonStates& states);
void EnableReflectionToolButtons(const TCanvasToolState& canvas, TToolButtonStates& states);

// One control's three saved properties.
struct TControlState {
    bool Visible = true;
    bool Enabled = true;
    bool Down = false;  // down for buttons, checked for items
};

// The saved states of vector mode: one byte per control (bit 0 visible,
// bit 1 enabled, bit 2 down/checked), 40 entries per table; controls beyond
// the 40th are neither stored nor restored. The mask picks the properties
// that take part; a restore sets a property whose mask bit is clear to false.
class TSavedControlStates {
public:
    static constexpr int TableSize = 40;

    void Save(uint8_t mask, const TControlState* buttons, int buttonCount, const TControlState* items, int itemCount);
    void Restore(uint8_t mask, TControlState* buttons, int buttonCount, TControlState* items, int itemCount) const;

    std::array<uint8_t, TableSize> Buttons {};
    std::array<uint8_t, TableSize> Shapes {};  // the palette has no shapes
    std::array<uint8_t, TableSize> Items {};
};
