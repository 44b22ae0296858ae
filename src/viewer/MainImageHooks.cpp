#include "viewer/MainImageHooks.h"

TToolPaletteHook* ToolPaletteHook = nullptr;

namespace Hooks {

TToolPaletteHook& ToolPalette()
{
    static TToolPaletteHook nothing;
    return ToolPaletteHook ? *ToolPaletteHook : nothing;
}

} // namespace Hooks
