/*
 * Ties a tool's mouse closures to one canvas at a time: Bind first gives back the previous canvas,
 * and Release or the canvas's destruction ends the tie.
 */
#include "selection/CanvasMouse.h"

#include "viewer/CanvasHookTakers.h"

void TCanvasMouse::Bind(TMainImageForm* canvas, TCanvasMouseEvent down, TCanvasMouseEvent move, TCanvasMouseEvent up,
    std::function<void()> gone)
{
    Release();
    canvas_ = canvas;
    if (!canvas)
        return;
    TCanvasHookTakers::TakeMouse(*canvas, this, { std::move(down), std::move(move), std::move(up), {} });
    gone_ = QObject::connect(canvas, &QObject::destroyed, [this, gone = std::move(gone)] {
        // Cleared before gone runs, so a Release from there does nothing.
        canvas_ = nullptr;
        if (gone)
            gone();
    });
}

void TCanvasMouse::Release()
{
    if (!canvas_)
        return;
    TCanvasHookTakers::GiveBackMouse(*canvas_, this);
    QObject::disconnect(gone_);
    canvas_ = nullptr;
}
