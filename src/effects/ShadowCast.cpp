/*
 * Builds a shadow from a selected motif and places it behind that motif in a layer.
 * MakeShadowObject records once which pixels cast, ShadowPosition turns an angle and a distance
 * into a corner, and BuildShadowPreview combines the two into image and mask planes in memory. The
 * remaining functions take that preview and compare it with the layer, write it into the layer or
 * copy it to a pair of view bitmaps. Preview coordinates start at its own corner, so code touching
 * the layer cuts each row to the image first.
 */
#include "effects/ShadowCast.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WAItr.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

QPoint ShadowPosition(int angle, int distance, int left, int top)
{
    // The angle is held as a double; the sums run in extended precision, so
    // the tiny sine of 360 degrees still takes the corner below an integer.
    const double a = (360 - angle) * 3.141592653589793 / 180;
    const long double x = (long double)left + distance * std::cos((long double)a);
    const long double y = (long double)top + distance * std::sin((long double)a);
    // The conversion cuts toward zero. With angle 90, distance 10 and corner (50, 50), the cosine
    // is a tiny negative number, so x is just under 50 and becomes 49 where long double is wider
    // than double; y becomes 40. A negative sum such as just under -5 stays at -5.
    return QPoint(int(x), int(y));
}

namespace {

// Line access on one bitmap for the life of the object.
class ShadowLines {
public:
    explicit ShadowLines(TUnionBitmap* bitmap) : b_(bitmap), open_(bitmap && bitmap->BeginLineAccess()) {}
    ~ShadowLines()
    {
        // Ends only an access that this object began, so a failed begin is not paired with an end.
        if (open_)
            b_->EndLineAccess();
    }
    // No bitmap counts as success, which lets callers pass an optional layer mask. read and write
    // do not test for null, so they may be called only when the bitmap exists.
    bool ok() const { return !b_ || open_; }
    uint8_t* read(int32_t y) { return b_->ReadLine(y); }
    void write(int32_t y) { b_->WriteLine(y); }

private:
    TUnionBitmap* b_;
    bool open_;
};

// A mask pixel of a line as 0 (own content) or 255 (empty).
uint8_t maskByteAt(const uint8_t* line, int bpp, int32_t x)
{
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 with the bit 0x80 >> 2 = 0x20.
    if (bpp == 1)
        return (line[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    return line[x] ? 255 : 0;
}

void setMaskByte(uint8_t* line, int bpp, int32_t x, uint8_t value)
{
    // Only the one bit changes; the other seven pixels in the byte may lie outside the preview and
    // must keep their values.
    if (bpp == 1) {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        line[x >> 3] = value ? uint8_t(line[x >> 3] | bit) : uint8_t(line[x >> 3] & ~bit);
    } else {
        line[x] = value;
    }
}

} // namespace

bool MakeShadowObject(TUnionBitmap& image, TUnionBitmap* layerMask, const VQWorkArea& area, uint32_t background,
    TShadowObject& object)
{
    if (!area.Mask || !area.Mask->KitHandle.allocated || area.Bounds.isEmpty())
        return false;
    object.Left = area.Bounds.left();
    object.Top = area.Bounds.top();
    object.Width = area.Bounds.width();
    object.Height = area.Bounds.height();
    object.Casts.assign(size_t(object.Width) * size_t(object.Height), 0);
    // The selected pixels the layer shows, walked over the object's columns
    // on the image; those not background cast.
    const int32_t from = std::max(object.Left, 0), to = std::min(object.Left + object.Width, image.Width);
    // The walk covers only the columns that lie on the image. Left -3 and Width 10 on a wide image
    // give columns 0 to 7 and a width of 7; an object wholly beside the image gives width 0, and
    // the loop below does not run.
    TWalkArea walk { from, object.Top, to, object.Top + object.Height, std::max(to - from, 0) };
    std::unique_ptr<WAItr> walker;
    if (image.BitsPerPixel == 8)
        walker = std::make_unique<WAItr_8>(&image, layerMask, walk, &area);
    else
        walker = std::make_unique<WAItr_24>(&image, layerMask, walk, &area);
    walker->SetBackground(int32_t(background));
    if (!walker->Begin())
        return false;
    std::vector<uint8_t> inside(size_t(walk.Width));
    for (int32_t i = 0; i < object.Height && walk.Width > 0; ++i) {
        const int32_t y = object.Top + i;
        // Rows off the image keep the zeros from the assign above and so cast nothing.
        if (y < 0 || y >= image.Height)
            continue;
        walker->SetRow(i);
        if (!walker->RowRead())
            return false;
        if (!walker->InsideSpan(0, walk.Width, inside.data()))
            continue;
        // Casts is indexed from the object's left edge, the walk from the first column on the
        // image. With Left -3 the walk's pixel 0 belongs to object column 3, hence the added from
        // - Left.
        uint8_t* casts = object.Casts.data() + size_t(i) * size_t(object.Width) + size_t(from - object.Left);
        for (int32_t x = 0; x < walk.Width; ++x)
            if (inside[size_t(x)])
                casts[x] = walker->IsNotBackground(x) ? 1 : 0;
    }
    return true;
}

bool BuildShadowPreview(TUnionBitmap& image, TUnionBitmap* layerMask, const TShadowObject& object, QPoint at,
    uint32_t colour, TShadowPreview& preview)
{
    preview.At = at;
    preview.Width = object.Width;
    preview.Height = object.Height;
    preview.Bytes = image.BitsPerPixel == 8 ? 1 : 3;
    preview.LayerMasked = layerMask != nullptr;
    const size_t stride = size_t(preview.Width) * size_t(preview.Bytes);
    preview.Image.assign(stride * size_t(preview.Height), 0);
    // With a layer mask the plane starts as empty, so parts of the preview off the image stay 255
    // unless shadow falls there. Without one the whole preview counts as showing.
    preview.Mask.assign(size_t(preview.Width) * size_t(preview.Height), layerMask ? 255 : 0);
    ShadowLines lines(&image), masks(layerMask);
    if (!lines.ok() || !masks.ok())
        return false;
    for (int32_t i = 0; i < preview.Height; ++i) {
        const int32_t y = at.y() + i;
        if (y < 0 || y >= image.Height)
            continue;
        const uint8_t* row = lines.read(y);
        uint8_t* out = preview.Image.data() + size_t(i) * stride;
        const int32_t x0 = std::max(at.x(), 0), x1 = std::min(at.x() + preview.Width, image.Width);
        // Without this test a rectangle beside the image would give a negative width, which turns
        // into a huge byte count as size_t.
        if (x0 < x1)
            std::memcpy(out + size_t(x0 - at.x()) * size_t(preview.Bytes), row + size_t(x0) * size_t(preview.Bytes),
                size_t(x1 - x0) * size_t(preview.Bytes));
        if (layerMask) {
            const uint8_t* maskRow = masks.read(y);
            for (int32_t x = x0; x < x1; ++x)
                preview.Mask[size_t(i) * size_t(preview.Width) + size_t(x - at.x())]
                    = maskByteAt(maskRow, layerMask->BitsPerPixel, x);
        }
    }
    // Converts a preview position to an object position. With Left 10 and the preview at 13, dx is
    // 3: preview column 2 is image column 15, which is object column 5.
    const int32_t dx = at.x() - object.Left, dy = at.y() - object.Top;
    // Pixels are stored blue first, while the colour has red in its low byte: 0xFF8040 is written
    // as FF, 80, 40. On 8 bits the low byte is the palette index.
    const uint8_t c0 = preview.Bytes == 1 ? uint8_t(colour) : uint8_t(colour >> 16);
    const uint8_t c1 = uint8_t(colour >> 8), c2 = uint8_t(colour);
    for (int32_t i = 0; i < preview.Height; ++i)
        for (int32_t j = 0; j < preview.Width; ++j) {
            if (!object.casts(j, i) || object.casts(j + dx, i + dy))
                continue;
            uint8_t* p = preview.Image.data() + size_t(i) * stride + size_t(j) * size_t(preview.Bytes);
            p[0] = c0;
            if (preview.Bytes == 3) {
                p[1] = c1;
                p[2] = c2;
            }
            // A shadow pixel becomes the layer's own content even where the layer was empty
            // before.
            preview.Mask[size_t(i) * size_t(preview.Width) + size_t(j)] = 0;
        }
    return true;
}

bool ShadowPreviewChangesImage(TUnionBitmap& image, TUnionBitmap* layerMask, const TShadowPreview& preview)
{
    ShadowLines lines(&image), masks(layerMask);
    if (!lines.ok() || !masks.ok())
        return true;
    const size_t stride = size_t(preview.Width) * size_t(preview.Bytes);
    const int32_t x0 = std::max(preview.At.x(), 0), x1 = std::min(preview.At.x() + preview.Width, image.Width);
    // Uses the same cut as ApplyShadowPreview, so a difference off the image does not count; a
    // preview wholly outside gives false.
    for (int32_t i = 0; i < preview.Height && x0 < x1; ++i) {
        const int32_t y = preview.At.y() + i;
        if (y < 0 || y >= image.Height)
            continue;
        const uint8_t* row = lines.read(y);
        if (!row)
            return true;
        if (std::memcmp(row + size_t(x0) * size_t(preview.Bytes),
                preview.Image.data() + size_t(i) * stride + size_t(x0 - preview.At.x()) * size_t(preview.Bytes),
                size_t(x1 - x0) * size_t(preview.Bytes)) != 0)
            return true;
        if (layerMask) {
            const uint8_t* maskRow = masks.read(y);
            if (!maskRow)
                return true;
            // Both sides are reduced to 0 or 255 before comparing, so an 8-bit mask value of 7
            // equals 255 here.
            for (int32_t x = x0; x < x1; ++x)
                if (maskByteAt(maskRow, layerMask->BitsPerPixel, x)
                    != (preview.Mask[size_t(i) * size_t(preview.Width) + size_t(x - preview.At.x())] ? 255 : 0))
                    return true;
        }
    }
    return false;
}

bool ApplyShadowPreview(TUnionBitmap& image, TUnionBitmap* layerMask, const TShadowPreview& preview)
{
    ShadowLines lines(&image), masks(layerMask);
    if (!lines.ok() || !masks.ok())
        return false;
    const size_t stride = size_t(preview.Width) * size_t(preview.Bytes);
    const int32_t x0 = std::max(preview.At.x(), 0), x1 = std::min(preview.At.x() + preview.Width, image.Width);
    for (int32_t i = 0; i < preview.Height && x0 < x1; ++i) {
        const int32_t y = preview.At.y() + i;
        if (y < 0 || y >= image.Height)
            continue;
        // The line is changed in place and then handed to write; both happen inside the access
        // opened above.
        uint8_t* row = lines.read(y);
        std::memcpy(row + size_t(x0) * size_t(preview.Bytes),
            preview.Image.data() + size_t(i) * stride + size_t(x0 - preview.At.x()) * size_t(preview.Bytes),
            size_t(x1 - x0) * size_t(preview.Bytes));
        lines.write(y);
        if (layerMask) {
            // The preview must have been built with a layer mask if one is passed here. Built
            // without one, its Mask is all 0, and the whole rectangle would be marked as the
            // layer's own content.
            uint8_t* maskRow = masks.read(y);
            for (int32_t x = x0; x < x1; ++x)
                setMaskByte(maskRow, layerMask->BitsPerPixel, x,
                    preview.Mask[size_t(i) * size_t(preview.Width) + size_t(x - preview.At.x())]);
            masks.write(y);
        }
    }
    return true;
}

bool FillShadowSubView(TUnionBitmap& subImage, TUnionBitmap& subMask, const TShadowPreview& preview,
    const TUnionBitmap& design)
{
    if (preview.Width <= 0 || preview.Height <= 0)
        return false;
    const bool eight = preview.Bytes == 1;
    // Bitmaps already at the preview's size are reused and simply overwritten below.
    if (subImage.Width != preview.Width || subImage.Height != preview.Height) {
        std::vector<RGBQUAD> palette(256);
        // Without a design palette the entries stay zero.
        if (eight && design.Palette)
            std::copy(design.Palette.get(), design.Palette.get() + 256, palette.begin());
        std::vector<RGBQUAD> grey(256);
        // Entry i shows as grey level i, so mask bytes 0 and 255 appear as black and white.
        for (int i = 0; i < 256; ++i)
            grey[size_t(i)] = RGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
        if (!subImage.Create(preview.Width, preview.Height, eight ? palette.data() : nullptr, eight ? 8 : 24)
            || !subMask.Create(preview.Width, preview.Height, grey.data(), 8))
            return false;
    }
    ShadowLines lines(&subImage), masks(&subMask);
    if (!lines.ok() || !masks.ok())
        return false;
    const size_t stride = size_t(preview.Width) * size_t(preview.Bytes);
    for (int32_t i = 0; i < preview.Height; ++i) {
        // The view is as wide as the preview, so full rows are copied with no cutting, unlike the
        // writes into the layer.
        std::memcpy(lines.read(i), preview.Image.data() + size_t(i) * stride, stride);
        lines.write(i);
        std::memcpy(masks.read(i), preview.Mask.data() + size_t(i) * size_t(preview.Width), size_t(preview.Width));
        masks.write(i);
    }
    return true;
}
