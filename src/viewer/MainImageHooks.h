// Stand-in: the document window's hooks to the windows above the viewer
// (the tool palette's part the layer window calls).
#pragma once

class TToolPaletteHook {
public:
    virtual ~TToolPaletteHook() = default;
    // False when the active tool refuses to close.
    virtual bool CloseActiveTool(bool) { return true; }
    virtual void UpdateToolButtons() {}
    virtual void UpdateToolButtonsForLayer() {}
};

extern TToolPaletteHook* ToolPaletteHook;

namespace Hooks {
TToolPaletteHook& ToolPalette();
} // namespace Hooks
