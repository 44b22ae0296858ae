// The reproportion tool's arithmetic and its pixel engines on plain
// buffers: sizes in the four units, the perspective's angle and distance
// range, the corner preview's arrow keys, and the pull and perspective
// mappings of a rectangle.
#pragma once

#include "imaging/TileRect.h"

#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

struct TMoveCopySource;

// The cut scaled to width x height for RECT: indices and inside flags by
// nearest pixel; full colour through the kit's smooth resample (a tent
// filter widened on reduction). False for an impossible size.
bool ReproScaleCut(const TMoveCopySource& cut, int32_t width, int32_t height, TMoveCopySource& scaled);

// Units of the size fields: 0 %, 1 cm, 2 inch, 3 dot.
// The new size typed as v in a unit, for an axis of `original` pixels; -1
// when v is not above 0 (the size stays).
int32_t ReproSizeFromField(double v, int unit, int32_t original, int dpi);
// What the field shows for a size.
double ReproFieldFromSize(int32_t size, int unit, int32_t original, int dpi);

// The perspective distance range for an angle (10..80) and the height H.
struct TRatioRange {
    int32_t Min = 0;
    int32_t Max = 0;
};
TRatioRange ReproRatioRange(int angle, int32_t height);
// The distance an axis button starts with (the first term takes W).
int32_t ReproDefaultRatio(int angle, int32_t width, int32_t height);

// The corner preview: the point an arrow key (Windows code 37..40) moves the
// free corner to, and the new rectangle for a corner at (x, y) clamped to
// the image; the side opposite the corner stays on the starting rectangle.
QPoint ReproArrowTarget(int key, const TileRect& original, const TileRect& current);
TileRect ReproMoveCorner(int32_t x, int32_t y, const TileRect& original, int32_t imageWidth, int32_t imageHeight);

// An image as rows of 1 (palette index) or 3 (B, G, R) bytes.
struct TReproPlane {
    int32_t Width = 0;
    int32_t Height = 0;
    int Bytes = 1;
    std::vector<uint8_t> Data;
    bool Create(int32_t width, int32_t height, int bytes);
    uint8_t* At(int32_t x, int32_t y) { return Data.data() + (size_t(y) * size_t(Width) + size_t(x)) * size_t(Bytes); }
    const uint8_t* At(int32_t x, int32_t y) const
    {
        return Data.data() + (size_t(y) * size_t(Width) + size_t(x)) * size_t(Bytes);
    }
};

// Whether a pixel of the image may be written (protection, the mask area).
using TReproWritable = std::function<bool(const uint8_t* pixel, int32_t x, int32_t y)>;

// The rectangle (l, t, r, b) of `image` copied aside, filled with
// `background` and mapped onto the quadrilateral p[0..3] (top-left, top-
// right, bottom-right, bottom-left) by the relative distances to its edges.
// On a layer, `layer` holds its mask over the same pixels, one byte each (0
// painted, 255 transparent): the rectangle turns transparent and each pixel
// written takes the mask of its source.
void ReproPull(TReproPlane& image, const TileRect& rect, const QPoint (&p)[4], const uint8_t* background,
    const TReproWritable& writable, TReproPlane* layer = nullptr);

// The perspective of the rectangle: axis 0 X (direction 0 up, 1 down), 1 Y
// (0 left, 1 right). Returns the rectangle of image pixels the output can
// reach (with the cleared rectangle), clipped to the image.
struct TPerspective {
    int Axis = 0;
    int Direction = 0;
    int Angle = 45;
    int32_t Ratio = 0;
};
TileRect ReproPerspectiveExtent(const TReproPlane& image, const TileRect& rect, const TPerspective& persp);
// On a layer the rectangle turns transparent and each pixel written painted.
void ReproPerspective(TReproPlane& image, const TileRect& rect, const TPerspective& persp, const uint8_t* background,
    const TReproWritable& writable, TReproPlane* layer = nullptr);
