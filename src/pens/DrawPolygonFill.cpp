/*
 * Rows go straight from the polygon scan into a canvas span writer, without being collected first.
 * Both entry points end in the same fill: one passes the points as given with the whole image as
 * clip, the other shifts them into the reflection's rectangle and clips to that. The writer has to
 * begin successfully before the scan starts, and is ended after the last row.
 */
#include "pens/DrawPolygonFill.h"

#include "imaging/UnionBitmap.h"
#include "pens/DrawPolygonCoverage.h"
#include "pens/DrawSpanWriter.h"

#include <algorithm>
#include <limits>

namespace {

int32_t saturate(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TMessageCode fill(const std::vector<DrawPoint>& points, const DrawCanvas& canvas, const DrawPen& pen, int32_t left,
    int32_t top, int32_t right, int32_t bottom)
{
    DrawSpanWriter writer(canvas, pen);
    // A nonzero code leaves before the scan, so no row is written and End is not called.
    if (const TMessageCode code = writer.Begin())
        return code;
    ScanPolygon(points, left, top, right, bottom,
        [&writer](int32_t y, const DrawSpan* spans, size_t count) { writer.WriteRow(y, spans, count); });
    writer.End();
    return 0;
}

} // namespace

TMessageCode FillPolygon(const std::vector<DrawPoint>& points, const DrawCanvas& canvas, const DrawPen& pen)
{
    if (!canvas.Image)
        return ErrNoMemory;
    return fill(points, canvas, pen, 0, 0, canvas.Image->Width, canvas.Image->Height);
}

TMessageCode FillPolygonMirror(const std::vector<DrawPoint>& points, const DrawCanvas& canvas, const DrawPen& pen)
{
    if (!canvas.Reflection || !canvas.MirrorView)
        return 0;
    if (!canvas.Image)
        return ErrNoMemory;
    const DrawReflection& r = *canvas.Reflection;
    const int64_t dx = r.WorkingSide == 2 ? r.HorizontalExtent : 0;
    const int64_t dy = r.WorkingSide == 3 ? r.VerticalExtent : 0;
    std::vector<DrawPoint> placed;
    placed.reserve(points.size());
    // Summed in 64 bits, then limited: x = 150 with dx = 100 and Left = 20 lands at 70.
    for (const DrawPoint& p : points)
        placed.push_back(DrawPoint { saturate(int64_t(p.x) - dx + r.Left), saturate(int64_t(p.y) - dy + r.Top) });
    // The working rectangle, kept inside the image.
    const int32_t left = std::max(r.Left, 0);
    const int32_t top = std::max(r.Top, 0);
    // A rectangle wholly outside the image leaves left >= right or top >= bottom, and ScanPolygon
    // then delivers no row.
    const int32_t right = std::min(r.Right, canvas.Image->Width);
    const int32_t bottom = std::min(r.Bottom, canvas.Image->Height);
    return fill(placed, canvas, pen, left, top, right, bottom);
}
