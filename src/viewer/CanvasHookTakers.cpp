/*
 * Lets several owners take a canvas's mouse and paint hooks in turn. Each canvas carries two lists
 * of takers, and the last entry of a list is the one in force; taking appends, giving back
 * removes, and the apply methods then copy the last entry's hooks to the canvas or clear them when
 * the list is empty.
 */
#include "viewer/CanvasHookTakers.h"

#include "views/VQLayerImage.h"

#include <algorithm>

// Removing the first match is enough, as the Take methods drop an owner's old entry before adding
// a new one.
template <typename Hooks>
bool TCanvasHookTakers::drop(std::vector<Taker<Hooks>>& takers, const void* owner)
{
    const auto it = std::find_if(takers.begin(), takers.end(), [owner](const Taker<Hooks>& t) { return t.Owner == owner; });
    if (it == takers.end())
        return false;
    takers.erase(it);
    return true;
}

// The lists are created on first use and held by the canvas itself.
TCanvasHookTakers& TCanvasHookTakers::of(TMainImageForm& canvas)
{
    if (!canvas.HookTakers)
        canvas.HookTakers = std::make_shared<TCanvasHookTakers>();
    return *canvas.HookTakers;
}

void TCanvasHookTakers::applyMouse(TMainImageForm& canvas)
{
    const std::vector<Taker<TCanvasMouseHooks>>& takers = of(canvas).mouse_;
    const TCanvasMouseHooks inForce = takers.empty() ? TCanvasMouseHooks {} : takers.back().Held;
    canvas.OnCanvasMouseDown = inForce.Down;
    canvas.OnCanvasMouseMove = inForce.Move;
    canvas.OnCanvasMouseUp = inForce.Up;
    canvas.OnCanvasDoubleClick = inForce.DoubleClick;
}

void TCanvasHookTakers::applyPaint(TMainImageForm& canvas)
{
    // Without an image the taker stays listed, but there is no hook to set.
    if (!canvas.iMainImage)
        return;
    const std::vector<Taker<TPaintDCEvent>>& takers = of(canvas).paint_;
    canvas.iMainImage->OnPaintZoom = takers.empty() ? TPaintDCEvent {} : takers.back().Held;
    // Repaints at once, so what the previous hook drew does not linger.
    canvas.iMainImage->Invalidate();
}

void TCanvasHookTakers::TakeMouse(TMainImageForm& canvas, const void* owner, TCanvasMouseHooks hooks)
{
    TCanvasHookTakers& takers = of(canvas);
    // Taking again moves the owner to the end: with A then B listed, a new take by A leaves B, A
    // and puts A in force.
    drop(takers.mouse_, owner);
    takers.mouse_.push_back({ owner, std::move(hooks) });
    applyMouse(canvas);
}

void TCanvasHookTakers::GiveBackMouse(TMainImageForm& canvas, const void* owner)
{
    // An owner that is not listed changes nothing. One that gives back from below the end leaves
    // the last taker's hooks in force.
    if (drop(of(canvas).mouse_, owner))
        applyMouse(canvas);
}

void TCanvasHookTakers::TakePaint(TMainImageForm& canvas, const void* owner, TPaintDCEvent paint)
{
    TCanvasHookTakers& takers = of(canvas);
    drop(takers.paint_, owner);
    takers.paint_.push_back({ owner, std::move(paint) });
    applyPaint(canvas);
}

void TCanvasHookTakers::GiveBackPaint(TMainImageForm& canvas, const void* owner)
{
    if (drop(of(canvas).paint_, owner))
        applyPaint(canvas);
}
