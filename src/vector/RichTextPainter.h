// Paints a rich or path text (kind 5) from its glyph outlines: straight
// texts line by line from their origin (glyphs with an escapement turned
// about the text centre), path texts glyph by glyph centred on their path
// points with the baseline on the path. Selected glyphs show white on a
// black box. The font size of every glyph follows the zoom (at least 1).
#pragma once

#include "vector/VecPaintSettings.h"

#include <QColor>
#include <QPointF>
#include <cstdint>
#include <functional>

class QPainter;
class TVecData;

class TRichTextPainter {
public:
    using ColorOf = std::function<QColor(uint32_t colorRef)>;
    using PointOf = std::function<QPointF(const QPointF& image)>;
    // mapPoint: an image point on the target (whole pixels).
    TRichTextPainter(QPainter& painter, const TVecPaintSettings& settings, ColorOf colorOf, PointOf mapPoint);

    void Draw(const TVecData& text);

private:
    void drawStraight(const TVecData& text);
    void drawOnPath(const TVecData& text);

    QPainter& painter_;
    const TVecPaintSettings& settings_;
    ColorOf colorOf_;
    PointOf mapPoint_;
    double ratio_ = 1;
};
