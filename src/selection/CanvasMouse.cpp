#include "selection/CanvasMouse.h"

void TCanvasMouse::Bind(TMainImageForm* canvas, TCanvasMouseEvent down, TCanvasMouseEvent move, TCanvasMouseEvent up,
    std::function<void()> gone)
{
    Release();
    canvas_ = canvas;
    if (!canvas)
        return;
    canvas->OnCanvasMouseDown = std::move(down);
    canvas->OnCanvasMouseMove = std::move(move);
    canvas->OnCanvasMouseUp = std::move(up);
    gone_ = QObject::connect(canvas, &QObject::destroyed, [this, gone = std::move(gone)] {
        canvas_ = nullptr;
        if (gone)
            gone();
    });
}

void TCanvasMouse::Release()
{
    if (!canvas_)
        return;
    canvas_->OnCanvasMouseDown = nullptr;
    canvas_->OnCanvasMouseMove = nullptr;
    canvas_->OnCanvasMouseUp = nullptr;
    QObject::disconnect(gone_);
    canvas_ = nullptr;
}
