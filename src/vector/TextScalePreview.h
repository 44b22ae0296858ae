// The live picture of a rich text (kind 5) while the selection it belongs to
// is scaled by a drag of the frame's corner: copies of its glyphs at the
// scaled font sizes, measured again, and the line heights they give, drawn
// in one translucent colour from the scaled box's corner. The text itself
// is not changed.
#pragma once

#include "vector/LineTextBox.h"
#include "vector/VecPaintSettings.h"

#include <QColor>
#include <QPointF>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TVecData;

struct TTextScalePreview {
    // Copies of the glyphs in text order (selection cleared): font size
    // trunc(size x s), at least 1, measured again, advance 4/5 of the width.
    std::vector<std::unique_ptr<GlyphRecord>> Glyphs;
    // One per line: the largest measured height up to its line break.
    std::vector<int32_t> LineHeights;
    // The scaled box's top-left corner (image pixels).
    QPointF Origin;
    // The five box points scaled about the anchor.
    std::array<QPointF, 5> Box {};
};

// The preview of the text scaled by s about the anchor (image pixels).
TTextScalePreview MakeTextScalePreview(const TVecData& text, const QPointF& anchor, double s);

// The preview colour: ARGB 0x80545FD3.
QColor TextScalePreviewColor();

// Paints the preview: the pen starts at the mapped origin, the first
// baseline one first-line height below it; glyphs with an escapement turn
// by 360 - textAngle about the middle of box points 0 and 2. Path positions
// are not used. mapPoint maps an image point to the target.
void DrawTextScalePreview(QPainter& painter, const TVecPaintSettings& settings, const TVecData& text,
    const TTextScalePreview& preview, const std::function<QPointF(const QPointF&)>& mapPoint);
