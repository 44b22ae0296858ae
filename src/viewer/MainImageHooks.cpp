/*
 * Defines the global hook pointers, the accessors that look them up on each call, and the default
 * operations that need more than an empty body. While a pointer is null, its accessor hands out a
 * shared default hook instead. Palette calls on that default still reach the palette control when
 * its window exists.
 */
#include "viewer/MainImageHooks.h"

#include "colour_controls/DIB256Palette.h"
#include "colour_controls/PaletteWindow.h"
#include "viewer/MainImage.h"

#include <algorithm>

TToolPaletteHook* ToolPaletteHook = nullptr;
TPaletteWindowHook* PaletteWindowHook = nullptr;
TPenWindowHook* PenWindowHook = nullptr;
TOverviewHook* OverviewHook = nullptr;
TLayerWindowHook* LayerWindowHook = nullptr;
TVectorHook* VectorHook = nullptr;
TRepeatHook* RepeatHook = nullptr;
TReflectionHook* ReflectionHook = nullptr;
T3DHook* Mapping3DHook = nullptr;

void TOverviewHook::GetFitZoom(int width, int height, int& zoomIn, int& zoomOut)
{
    // Without an overview window: the largest 1/n that fits a 200-pixel box.
    constexpr int Box = 200;
    const int side = std::max(width, height);
    zoomIn = 1;
    // Division rounded up, so the longer side never exceeds the box: 1000 pixels give 5, 1001 give
    // 6. The lower bound of 1 covers an empty design.
    zoomOut = std::max(1, (side + Box - 1) / Box);
}

namespace {

TDIB256Palette* paletteControl()
{
    return ::PaletteWindow ? ::PaletteWindow->DIB256Palette : nullptr;
}

} // namespace

bool TVectorHook::HasVectorObjects(TMainImageForm* form)
{
    return form && !form->VectorObjects().empty();
}

void TPaletteWindowHook::SetPalette(TPalette* palette)
{
    if (TDIB256Palette* control = paletteControl())
        control->SetPalette(palette);
}

int TPaletteWindowHook::ChoiceIndex()
{
    TDIB256Palette* control = paletteControl();
    return control ? control->GetChoiceIndex() : 2;
}

void TPaletteWindowHook::SetChoiceIndex(int index)
{
    // The control takes a byte, so only the low eight bits of index arrive: 256 would become 0.
    if (TDIB256Palette* control = paletteControl())
        control->SetChoiceIndex(uint8_t(index));
}

void TPaletteWindowHook::SetUseColor(int index)
{
    if (TDIB256Palette* control = paletteControl())
        control->SetUseColor(uint8_t(index));
}

namespace {

template <typename Hook>
Hook& orNothing(Hook* hook)
{
    // One instance per hook type, made on first use and kept. The pointer is tested on each call,
    // so a hook installed later is found by the next call, while a reference kept from before
    // still names the default.
    static Hook nothing;
    return hook ? *hook : nothing;
}

} // namespace

namespace Hooks {

TToolPaletteHook& ToolPalette()
{
    return orNothing(ToolPaletteHook);
}

TPaletteWindowHook& PaletteWindow()
{
    return orNothing(PaletteWindowHook);
}

TPenWindowHook& PenWindow()
{
    return orNothing(PenWindowHook);
}

TOverviewHook& Overview()
{
    return orNothing(OverviewHook);
}

TLayerWindowHook& LayerWindow()
{
    return orNothing(LayerWindowHook);
}

TVectorHook& VectorEngine()
{
    return orNothing(VectorHook);
}

TRepeatHook& RepeatTools()
{
    return orNothing(RepeatHook);
}

TReflectionHook& Reflections()
{
    return orNothing(ReflectionHook);
}

T3DHook& Mapping3D()
{
    return orNothing(Mapping3DHook);
}

} // namespace Hooks
