/*
 * Computes grid lines and region outlines and draws them as solid one-pixel strips. Both grid
 * functions test GridShows first, turn the bitmap origin into the screen position of the first
 * line, then step across the picture, with marked lines laid over the ordinary ones. The outline
 * takes a region's border pixels and colours them from a stripe pattern chosen by the phase.
 */
#include "views/ViewPaintParts.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitRegion.h"
#include "views/VQImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace viewpaint {

namespace {

// In screen pixels: a gap of 1 at zoom 4:1 is 4 pixels and shows no grid, at 5:1 it does.
constexpr double MinScreenGap = 5.0;
constexpr uint32_t OutlineWhite = 0xFFFFFF;
constexpr uint32_t OutlineBlack = 0x000000;

// Screen position of the first line at or after the origin, for a gap in
// bitmap pixels and the origin's remainder r in that gap.
double firstLine(double origin, double gap, int zoomIn, int zoomOut, double& remainder)
{
    // Origin 10, gap 8 and zoom 4:1 leave a remainder of 2, so the first line stands at (8 - 2) *
    // 4 = 24. With floor the remainder stays positive for a negative origin: -3 gives 5.
    remainder = origin - std::floor(origin / gap) * gap;
    return remainder > 0 ? (gap - remainder) * zoomIn / zoomOut : 0.0;
}

void verticalLines(HDC dc, int width, int height, double start, double step, uint32_t color)
{
    // The position stays fractional and is cut only for drawing, so rounding does not add up: a
    // step of 5.5 draws at 0, 5, 11, 16.
    for (double t = start; t < width; t += step)
        gdi::FillSolidRect(*dc, QRect(int(t), 0, 1, height), color);
}

void horizontalLines(HDC dc, int width, int height, double start, double step, uint32_t color)
{
    for (double t = start; t < height; t += step)
        gdi::FillSolidRect(*dc, QRect(0, int(t), width, 1), color);
}

// One axis of lines: gap in bitmap pixels, step its screen size.
struct GridAxis {
    double Origin;
    double Gap;
    double Step;
};

// edgeColor: the line on the picture's own edge (origin 0) in that colour;
// keepEdge: no line on the edge at all when the origin falls on a line.
void axisLines(HDC dc, int width, int height, bool vertical, const GridAxis& axis, int zoomIn, int zoomOut,
    uint32_t color, const uint32_t* edgeColor, bool keepEdge)
{
    double remainder = 0;
    double start = firstLine(axis.Origin, axis.Gap, zoomIn, zoomOut, remainder);
    // A remainder of 0 puts a line on the edge itself. It is drawn here or left out, and the loop
    // then starts one step further so as not to paint over it.
    if (remainder == 0 && (keepEdge || edgeColor)) {
        if (edgeColor) {
            const uint32_t edge = axis.Origin == 0 ? *edgeColor : color;
            gdi::FillSolidRect(*dc, vertical ? QRect(0, 0, 1, height) : QRect(0, 0, width, 1), edge);
        }
        start = axis.Step;
    }
    if (vertical)
        verticalLines(dc, width, height, start, axis.Step, color);
    else
        horizontalLines(dc, width, height, start, axis.Step, color);
}

bool patternBit(const TSarvikBitmap* pattern, int phase, int x, int y)
{
    // One byte holds a pattern row of eight pixels, leftmost in the highest bit; masking with 7
    // repeats it across the control.
    if (pattern && pattern->KitHandle.allocated)
        return (pattern->KitHandle.row(y & 7)[0] >> (7 - (x & 7))) & 1;
    // Without a pattern bitmap, diagonal stripes four pixels wide, moved along by the phase.
    return (x + y + phase) % 8 >= 4;
}

QRegion borderPixels(const QRegion& region)
{
    // A pixel stays inside only if its left, right, upper and lower neighbours belong to the
    // region too: a 3 x 3 square keeps its centre and has 8 border pixels.
    QRegion inner = region;
    for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        inner &= region.translated(step);
    return region - inner;
}

} // namespace

bool GridShows(const GridLook& look, int zoomIn, int zoomOut)
{
    if (zoomIn < 1 || zoomOut < 1)
        return false;
    const double gx = look.GapX * zoomIn / zoomOut;
    const double gy = look.GapY * zoomIn / zoomOut;
    return gx >= MinScreenGap && gy >= MinScreenGap;
}

void DrawGrid(HDC dc, int width, int height, double originX, double originY, int zoomIn, int zoomOut,
    const GridLook& look, const uint32_t* border)
{
    // Passing this test also means both gaps are positive, which the divisions and the line loops
    // rely on.
    if (!dc || !GridShows(look, zoomIn, zoomOut))
        return;
    const double gx = look.GapX * zoomIn / zoomOut;
    const double gy = look.GapY * zoomIn / zoomOut;
    axisLines(dc, width, height, true, {originX, look.GapX, gx}, zoomIn, zoomOut, look.Color, border, false);
    axisLines(dc, width, height, false, {originY, look.GapY, gy}, zoomIn, zoomOut, look.Color, border, false);
    if (look.Mark <= 0)
        return;
    // With Mark 10, a gap of 1 and zoom 8:1, the marked lines stand 80 pixels apart.
    const double markX = look.Mark * look.GapX, markY = look.Mark * look.GapY;
    axisLines(dc, width, height, true, {originX, markX, gx * look.Mark}, zoomIn, zoomOut, look.MarkColor, nullptr,
        border != nullptr);
    axisLines(dc, width, height, false, {originY, markY, gy * look.Mark}, zoomIn, zoomOut, look.MarkColor, nullptr,
        border != nullptr);
}

void DrawGridFromBottom(HDC dc, int width, int height, double originX, double below, int zoomIn, int zoomOut,
    const GridLook& look)
{
    if (!dc || !GridShows(look, zoomIn, zoomOut))
        return;
    const double gx = look.GapX * zoomIn / zoomOut;
    const double gy = look.GapY * zoomIn / zoomOut;
    const auto rows = [&](double gap, double step, uint32_t color) {
        // Three rows below with a gap of 8 at 4:1 put the first line (8 - 3) * 4 = 20 pixels above
        // the last row.
        const double r = below - std::floor(below / gap) * gap;
        double t = r > 0 ? (gap - r) * zoomIn / zoomOut : 0.0;
        for (; t < height; t += step)
            gdi::FillSolidRect(*dc, QRect(0, height - 1 - int(t), width, 1), color);
    };
    axisLines(dc, width, height, true, {originX, look.GapX, gx}, zoomIn, zoomOut, look.Color, nullptr, false);
    rows(look.GapY, gy, look.Color);
    if (look.Mark <= 0)
        return;
    axisLines(dc, width, height, true, {originX, look.Mark * look.GapX, gx * look.Mark}, zoomIn, zoomOut,
        look.MarkColor, nullptr, false);
    rows(look.Mark * look.GapY, gy * look.Mark, look.MarkColor);
}

QRegion ScaledRegion(const QRegion& region, int zoomIn, int zoomOut, int dx, int dy)
{
    if (zoomIn == zoomOut)
        return region.translated(dx, dy);
    std::vector<QRect> scaled;
    scaled.reserve(size_t(region.rectCount()));
    for (const QRect& r : region) {
        // Both edges are scaled, not the width, so neighbours stay joined: 0 to 3 and 3 to 5 at
        // 1:2 become 0 to 1 and 1 to 2. The 64-bit product keeps large coordinates from
        // overflowing.
        const int left = int(int64_t(r.x()) * zoomIn / zoomOut);
        const int top = int(int64_t(r.y()) * zoomIn / zoomOut);
        const int right = std::max(left + 1, int(int64_t(r.x() + r.width()) * zoomIn / zoomOut));
        const int bottom = std::max(top + 1, int(int64_t(r.y() + r.height()) * zoomIn / zoomOut));
        scaled.emplace_back(left + dx, top + dy, right - left, bottom - top);
    }
    return kit::RegionFromRects(scaled);
}

QRect FrameRegion(HDC dc, const QRegion& region, int phase)
{
    // The border is found before clipping; the other way round, a region running off the context
    // would get a false outline along its edge.
    const QRegion border = borderPixels(region) & QRect(0, 0, dc->width(), dc->height());
    const TSarvikBitmap* pattern = VQImage::FrameRgnPattern(phase);
    for (const QRect& r : border)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            int x = r.left();
            while (x <= r.right()) {
                const bool white = patternBit(pattern, phase, x, y);
                // Pixels of one colour are gathered into a run and filled in one call.
                int end = x + 1;
                while (end <= r.right() && patternBit(pattern, phase, end, y) == white)
                    ++end;
                gdi::FillSolidRect(*dc, QRect(x, y, end - x, 1), white ? OutlineWhite : OutlineBlack);
                x = end;
            }
        }
    return border.boundingRect();
}

} // namespace viewpaint
