/*
 * Draws a list of objects, scaled to fit, into the top-left part of a bitmap. DrawObjectsToBitmap
 * takes the scale from FitToBitmap, turns it into painter settings, draws the objects that skipped
 * lets through, and fills what is left of the destination with white.
 */
#include "vector/VecBitmapRender.h"

#include "platform/gdi/DeviceContext.h"
#include "vector/VecArea.h"
#include "vector/VecMotif.h"
#include "vector/VecPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool skipped(const TVecData& object, const TVecBitmapJob& job)
{
    if (!object.IsOnLayer(job.LayerKey))
        return true;
    if (job.RecordVersion < 170 && object.MotifPath)
        return true;
    if ((job.Flags & VecFlagSelectedOnly) && !object.Selected)
        return true;
    // The rectangle is applied even with VecFlagSelectedOnly, so a selected object must pass the
    // area flags as well. Without a Selection there is no area test.
    return job.Selection && !IsObjectInRect(*job.Selection, object, true, job.Flags);
}

} // namespace

TBitmapFit FitToBitmap(int32_t destWidth, int32_t destHeight, const TileRect& source)
{
    TBitmapFit fit;
    const int32_t w = source.width(), h = source.height();
    if (w <= 0 || h <= 0 || destWidth <= 0 || destHeight <= 0)
        return fit;
    const double sx = double(destWidth) / w, sy = double(destHeight) / h;
    // A source of 200 x 200 in 100 x 50 has ratios 0.5 and 0.25, so the height decides: 50 x 50 is
    // drawn at a zoom of 50 / 200.
    const bool byHeight = sx > sy;
    const double scale = byHeight ? sy : sx;
    fit.Width = int32_t(std::trunc(w * scale));
    fit.Height = int32_t(std::trunc(h * scale));
    fit.ZoomIn = byHeight ? fit.Height : fit.Width;
    fit.ZoomOut = byHeight ? h : w;
    return fit;
}

bool DrawObjectsToBitmap(gdi::DeviceContext& dc, int32_t destWidth, int32_t destHeight, const TileRect& source,
    TVecList& list, const TVecBitmapJob& job)
{
    QPainter& painter = dc.painter();
    if (!painter.isActive())
        return false;
    const TBitmapFit fit = FitToBitmap(destWidth, destHeight, source);
    // An empty source or destination, or a side truncated to 0, counts as done with nothing
    // painted.
    if (fit.Width <= 0 || fit.Height <= 0)
        return true;
    TVecPaintSettings settings;
    settings.ZoomIn = std::max(1, fit.ZoomIn);
    settings.ZoomOut = fit.ZoomOut;
    // Scrolling by the source corner brings that corner to (0, 0) of the target.
    settings.ScrollX = source.left;
    settings.ScrollY = source.top;
    settings.NoSmoothing = !job.Smooth;
    settings.RestoreClipAfterFill = true;
    if (dc.bitsPerPixel() <= 8) {
        settings.Palette = job.Palette ? job.Palette : dc.bitmap() ? dc.bitmap()->palette : nullptr;
        settings.PaletteCount = 1 << std::min(8, dc.bitsPerPixel());
    }
    TVecPainter objectPainter(painter, settings);
    painter.save();
    painter.setClipRect(0, 0, fit.Width, fit.Height);
    for (const auto& object : list)
        if (!skipped(*object, job))
            DrawObjectOrMotif(objectPainter, *object, job.LayerKey, job.Flags);
    // The clip must be lifted before the white strips, which lie outside it.
    painter.restore();
    // The part of the destination outside the fitted picture is white.
    const QColor white = objectPainter.TargetColor(0xFFFFFF);
    // The right strip takes the full height and the bottom one just the fitted width, so the two
    // do not overlap.
    painter.fillRect(fit.Width, 0, destWidth - fit.Width, destHeight, white);
    painter.fillRect(0, fit.Height, fit.Width, destHeight - fit.Height, white);
    dc.endPaint();
    return true;
}
