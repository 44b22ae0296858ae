// What the palette window asks of the windows that sit above or beside it:
// the tool palette and its active tool, the pen window, the colour-way
// editor, the kasuri sub window, the 3D fabric window and the vector tool.
// The palette window never includes their headers; the program sets
// PaletteLinks at start-up to an object that reaches them. Every operation
// has a harmless default, so a missing window is simply skipped.
#pragma once

#include <cstdint>

class TPalette;

// Tool ids the palette window tests.
constexpr int ToolIdColorChange = 3;
constexpr int ToolIdDraw = 9;
constexpr int ToolIdFill = 11;
constexpr int ToolIdText = 18;
constexpr int ToolIdColorCombo = 19;
constexpr int ToolIdMapping3D = 26;
constexpr int ToolIdVector = 31;

class TPaletteWindowLinks {
public:
    virtual ~TPaletteWindowLinks() = default;

    // The tool palette: the open tool (0 none) and whether shortcuts are
    // suspended by the vector tool's editing.
    virtual int ActiveToolId() const { return 0; }
    virtual bool ShortcutsSuspended() const { return false; }
    // Closes the active tool; false when the tool refused.
    virtual bool CloseActiveTool() { return true; }
    // Applies the chosen colour to the selected vector object.
    virtual void VectorColorChanged() {}
    // A double click on a palette cell or the background swatch while the
    // vector tool picks line (33) or fill (35) colours: ends floating
    // objects and colours the selection.
    virtual void VectorColorHandOff() {}
    // Focuses the text tool's edit box when it is enabled.
    virtual void FocusTextEdit() {}
    // Starts dragging a palette cell to the combo forms.
    virtual void StartComboDrag() {}

    // The pen window.
    virtual void SetPenPalette(TPalette* palette) {}
    virtual void SetPenColor(int index) {}
    virtual bool PenIsAirBrush() const { return false; }
    virtual void DrawPenColorBar() {}

    // The kasuri sub window, when it exists: refreshes its pen image.
    virtual void UpdateKasuriPenImage() {}
    // The 3D tool's fabric window, when its one-colour-pattern button is
    // down: builds the pattern of a colour (0x00RRGGBB).
    virtual void MakeOneColorPattern(uint32_t rgb) {}

    // The colour-way editor: while open it takes palette edits instead of
    // the canvas and records no canvas step.
    virtual bool ColorWayEditorOpen() const { return false; }
    // Recolours entry index of the editor's view from 256 colours (bytes
    // blue, green, red, 0).
    virtual void ColorWayColorChange(int index, const uint32_t* colors) {}
};

// The links in use; never null (a link object with the defaults until the
// program installs its own).
TPaletteWindowLinks& PaletteLinks();
void SetPaletteLinks(TPaletteWindowLinks* links);
