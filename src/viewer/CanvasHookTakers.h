// The canvas's mouse closures and its view's paint hook, taken by tools in
// turn: the newest taker's are in force; a tool gives back only its own, and
// what it had covered comes back in force. A pen window's hooks so outlive a
// tool opened and closed over them.
#pragma once

#include "viewer/MainImage.h"
#include "views/VQImage.h"

#include <vector>

struct TCanvasMouseHooks {
    TCanvasMouseEvent Down;
    TCanvasMouseEvent Move;
    TCanvasMouseEvent Up;
    TCanvasMouseEvent DoubleClick;
};

class TCanvasHookTakers {
public:
    // A second take by the same owner replaces its own hooks.
    static void TakeMouse(TMainImageForm& canvas, const void* owner, TCanvasMouseHooks hooks);
    // Nothing changes when owner holds no mouse hooks of the canvas.
    static void GiveBackMouse(TMainImageForm& canvas, const void* owner);
    static void TakePaint(TMainImageForm& canvas, const void* owner, TPaintDCEvent paint);
    static void GiveBackPaint(TMainImageForm& canvas, const void* owner);

private:
    template <typename Hooks>
    struct Taker {
        const void* Owner;
        Hooks Held;
    };
    template <typename Hooks>
    static bool drop(std::vector<Taker<Hooks>>& takers, const void* owner);
    static TCanvasHookTakers& of(TMainImageForm& canvas);
    static void applyMouse(TMainImageForm& canvas);
    static void applyPaint(TMainImageForm& canvas);

    std::vector<Taker<TCanvasMouseHooks>> mouse_;
    std::vector<Taker<TPaintDCEvent>> paint_;
};
