// The pictures of the document window's view buttons, drawn in code on a
// 16 x 16 grid (the program ships no bitmaps for them).
#pragma once

#include <QIcon>

enum class TViewButtonGlyph {
    SnapGrid,
    Grid,
    ZoomIn,
    ZoomOut,
    Ruler,
    Protect,
    MaskArea,
    MaskShow,
    AutoRepeatView,
    CrossLine,
    VerticalAxis,
    HorizontalAxis,
    AxisLock,
};

QIcon ViewButtonGlyph(TViewButtonGlyph glyph);
