/*
 * Draws a tiled preview from a bitmap. UnitPicture copies the unit out, PreviewTilesAt turns
 * geometry and zoom into tile sizes and drops, and RenderRepeatPreview scales the picture once and
 * copies runs of it over the target. The images are RGB32, so their rows can be handled as QRgb
 * values. Where a picture cannot be made, the result is a null image.
 */
#include "repeat/RepeatPreview.h"

#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

int32_t halvedSide(int32_t side, int steps)
{
    for (int i = 0; i < steps; ++i)
        side /= 2;
    return side;
}

// The unit picture at the tile size, nearest pixel.
QImage scaledUnit(const QImage& unit, int32_t width, int32_t height)
{
    if (unit.width() == width && unit.height() == height)
        return unit.convertToFormat(QImage::Format_RGB32);
    QImage source = unit.convertToFormat(QImage::Format_RGB32);
    QImage scaled(width, height, QImage::Format_RGB32);
    if (scaled.isNull())
        return scaled;
    // Source columns are worked out once for all rows. Rounding down keeps each below the source
    // width: 10 pixels shrunk to 4 take columns 0, 2, 5 and 7.
    std::vector<int32_t> columns(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x)
        columns[size_t(x)] = int32_t(int64_t(x) * source.width() / width);
    for (int32_t y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(int(int64_t(y) * source.height() / height)));
        auto* to = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int32_t x = 0; x < width; ++x)
            to[x] = from[columns[size_t(x)]];
    }
    return scaled;
}

} // namespace

TPreviewTiles PreviewTilesAt(const TRepeatGeometry& g, int zoomLevel)
{
    const int steps = std::clamp(-zoomLevel, 0, -PreviewZoomMin);
    TPreviewTiles t;
    t.Mode = g.Mode;
    t.TileWidth = std::max(1, halvedSide(g.Width(), steps));
    t.TileHeight = std::max(1, halvedSide(g.Height(), steps));
    // Side and drop are rounded separately, so a drop below its side can catch up with it: side 5
    // and drop 4 at level -2 both become 1, and the drop is then held to 0.
    t.HorzDrop = std::clamp(halvedSide(g.HorzDrop, steps), 0, t.TileWidth - 1);
    t.VertDrop = std::clamp(halvedSide(g.VertDrop, steps), 0, t.TileHeight - 1);
    return t;
}

QString PreviewZoomLabel(int zoomLevel)
{
    if (zoomLevel >= 0)
        return QStringLiteral("1");
    // The cap of 30 keeps the shifted value within a positive int.
    return QStringLiteral("1/%1").arg(1 << std::min(-zoomLevel, 30));
}

QImage UnitPicture(TUnionBitmap& bitmap, const TileRect& rect)
{
    const int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int32_t right = std::min(rect.right, bitmap.Width), bottom = std::min(rect.bottom, bitmap.Height);
    if (right <= left || bottom <= top || (bitmap.BitsPerPixel != 8 && bitmap.BitsPerPixel != 24))
        return QImage();
    QImage picture(right - left, bottom - top, QImage::Format_RGB32);
    // The picture is tested first, so no line access is left open when it could not be made.
    if (picture.isNull() || !bitmap.BeginLineAccess())
        return QImage();
    std::array<RGBQUAD, 256> palette {};
    if (bitmap.BitsPerPixel == 8)
        bitmap.GetPalette(0, 256, palette.data());
    bool ok = true;
    for (int32_t y = top; y < bottom && ok; ++y) {
        const uint8_t* row = bitmap.ReadLine(y);
        // A failed row leaves the loop instead of returning, so that EndLineAccess still runs.
        ok = row != nullptr;
        if (!ok)
            break;
        auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y - top));
        if (bitmap.BitsPerPixel == 8) {
            for (int32_t x = left; x < right; ++x) {
                const RGBQUAD& q = palette[row[x]];
                to[x - left] = qRgb(q.red, q.green, q.blue);
            }
        } else {
            for (int32_t x = left; x < right; ++x) {
                const uint8_t* p = row + size_t(x) * 3;
                // The 24-bit pixels lie blue, green, red in memory.
                to[x - left] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
    bitmap.EndLineAccess();
    return ok ? picture : QImage();
}

QImage RenderRepeatPreview(const QImage& unit, const TPreviewTiles& t, int32_t width, int32_t height)
{
    if (unit.isNull() || width <= 0 || height <= 0 || t.TileWidth <= 0 || t.TileHeight <= 0)
        return QImage();
    const QImage tile = scaledUnit(unit, t.TileWidth, t.TileHeight);
    QImage target(width, height, QImage::Format_RGB32);
    if (tile.isNull() || target.isNull())
        return QImage();
    const int32_t tw = t.TileWidth, th = t.TileHeight;
    // Each further column (row) of tiles stands the drop lower (further
    // right) than the one before it, modulo the tile side.
    const int64_t columnStep = t.Mode == rmHalfDropVertical ? th - t.VertDrop : 0;
    const int64_t rowStep = t.Mode == rmHalfDropHorizontal ? tw - t.HorzDrop : 0;
    for (int32_t y = 0; y < height; ++y) {
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(y));
        if (t.Mode == rmHalfDropVertical) {
            for (int32_t x0 = 0, column = 0; x0 < width; x0 += tw, ++column) {
                // Adding the side less the drop stands in for subtracting the drop and keeps the
                // remainder from going negative. With height 8 and drop 2, column 1 reads tile row
                // 6 at y = 0 and row 0 at y = 2, so it stands 2 lower.
                const int32_t row = int32_t((y + (columnStep * column) % th) % th);
                const auto* from = reinterpret_cast<const QRgb*>(tile.constScanLine(row));
                std::copy(from, from + std::min(tw, width - x0), to + x0);
            }
            continue;
        }
        const int32_t tileRow = y / th;
        const auto* from = reinterpret_cast<const QRgb*>(tile.constScanLine(y % th));
        int32_t shift = int32_t((rowStep * tileRow) % tw);
        // The row starts inside the tile at the shift, then whole tiles.
        int32_t x = 0;
        while (x < width) {
            // With width 8 and drop 2 the second row of tiles starts at shift 6: a run of 2
            // pixels, then whole tiles, the last one cut at the target's edge.
            const int32_t run = std::min(tw - shift, width - x);
            std::copy(from + shift, from + shift + run, to + x);
            x += run;
            shift = 0;
        }
    }
    return target;
}
