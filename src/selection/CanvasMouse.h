// The mouse of one canvas for a tool: the press, move and release closures
// installed on it, taken off again on release or rebinding, and a call when
// the canvas goes away first.
#pragma once

#include "viewer/MainImage.h"

#include <QMetaObject>
#include <functional>

class TCanvasMouse {
public:
    TCanvasMouse() = default;
    TCanvasMouse(const TCanvasMouse&) = delete;
    TCanvasMouse& operator=(const TCanvasMouse&) = delete;
    ~TCanvasMouse() { Release(); }

    void Bind(TMainImageForm* canvas, TCanvasMouseEvent down, TCanvasMouseEvent move, TCanvasMouseEvent up,
        std::function<void()> gone);
    void Release();

private:
    TMainImageForm* canvas_ = nullptr;
    QMetaObject::Connection gone_;
};
