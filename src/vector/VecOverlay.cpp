/*
 * Draws a document's vector objects at overview size and keeps the result as two bitmaps, one of
 * colours and one of coverage. Paint compares the cached pair with the scene through madeFor,
 * calls Rebuild when they differ, and then combines both bitmaps with the target. Rebuild notes
 * the scene's identity, clears the bitmaps and runs DrawObjectsToOverview once for each. That
 * function can also draw straight onto a painter without any cache.
 */
#include "vector/VecOverlay.h"

#include "imaging/SarvikBitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "vector/VecMotif.h"
#include "vector/VecPainter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Palette index 255 in the fill colour of an 8-bit bitmap.
constexpr uint32_t IndexColor255 = 0x010000FF;

// The zoom is the ratio of the widths alone: an overview 200 wide of a document 4000 wide is drawn
// at 200 / 4000, or 1 / 20. A differing height ratio is left to the painter's transform.
TVecPaintSettings overviewSettings(const TOverviewScene& scene)
{
    TVecPaintSettings s;
    s.ZoomIn = std::max(1, scene.OverviewWidth);
    s.ZoomOut = std::max(1, scene.DocumentWidth);
    s.NoSmoothing = true;
    s.TruncatedPens = true;
    s.MovingSelection = scene.MovingSelection;
    s.MoveDX = scene.MoveDX;
    s.MoveDY = scene.MoveDY;
    s.MirrorMode = scene.MirrorMode;
    s.MirrorAxis = scene.MirrorAxis;
    s.ImageWidth = scene.DocumentWidth;
    s.ImageHeight = scene.DocumentHeight;
    if (scene.DocumentBitsPerPixel == 8 && scene.Palette) {
        s.Palette = scene.Palette;
        s.PaletteCount = 256;
    }
    return s;
}

// A plain text whose scaled height is below 6 pixels is too small to show.
bool tooSmall(const TVecData& object, double scale)
{
    // lfHeight may be negative, hence the absolute value. At scale 0.05 a height of 100 gives 5
    // and is skipped, while 120 gives 6 and is drawn.
    return object.Kind == VecPlainText && std::trunc(std::abs(object.Font.lfHeight) * scale) < 6;
}

// Pattern fills and arrow heads stay off the overview: the object is drawn
// unfilled and without heads, and every field is put back.
class TOverviewLook {
public:
    // This changes the document's own object, not a copy, so the guard has to live until the
    // drawing call is done; its destructor then restores the three fields, also when the scope is
    // left early.
    explicit TOverviewLook(TVecData& object)
        : object_(object), filled_(object.Filled), pattern_(object.HasPattern), arrow_(object.ArrowFlags[0])
    {
        if (object.HasPattern) {
            object.Filled = 0;
            object.HasPattern = 0;
        }
        object.ArrowFlags[0] = 0;
    }
    ~TOverviewLook()
    {
        object_.Filled = filled_;
        object_.HasPattern = pattern_;
        object_.ArrowFlags[0] = arrow_;
    }
    TOverviewLook(const TOverviewLook&) = delete;
    TOverviewLook& operator=(const TOverviewLook&) = delete;

private:
    TVecData& object_;
    uint8_t filled_;
    uint8_t pattern_;
    int32_t arrow_;
};

} // namespace

void DrawObjectsToOverview(QPainter& painter, const TOverviewScene& scene, bool mask)
{
    if (!scene.List || scene.DocumentWidth <= 0 || scene.DocumentHeight <= 0 || scene.OverviewWidth <= 0)
        return;
    const double sx = double(scene.OverviewWidth) / scene.DocumentWidth;
    const double sy = double(scene.OverviewHeight) / scene.DocumentHeight;
    painter.save();
    // Objects are mapped with the width ratio in both directions, so the rest of the height ratio
    // is applied here. An overview of 200 by 100 for a document of 4000 by 1000 has ratios 0.05
    // and 0.1, and y is stretched by 2.
    if (sy != sx && sx > 0)
        painter.scale(1.0, sy / sx);
    TVecPainter objectPainter(painter, overviewSettings(scene));
    const QColor black = objectPainter.TargetColor(0x000000);
    for (const auto& object : *scene.List) {
        if (!object->IsOnLayer(scene.LayerKey) || tooSmall(*object, std::min(sx, sy)))
            continue;
        TOverviewLook look(*object);
        if (!object->Children.empty()) {
            if (mask)
                DrawMotifCopiesMask(objectPainter, *object, scene.LayerKey, black);
            else
                DrawMotifCopies(objectPainter, *object, scene.LayerKey);
        } else if (mask) {
            objectPainter.DrawCoverage(*object, black);
        } else {
            objectPainter.Draw(*object);
        }
    }
    painter.restore();
}

TVecOverlay::TVecOverlay() = default;
TVecOverlay::~TVecOverlay() = default;

void TVecOverlay::Clear()
{
    image_.reset();
    mask_.reset();
    list_ = nullptr;
    hasPalette_ = false;
}

bool TVecOverlay::madeWith(const kit::RgbQuad* palette) const
{
    if (!palette)
        return !hasPalette_;
    return hasPalette_ && std::memcmp(palette_.data(), palette, sizeof palette_) == 0;
}

// The list is compared by address, and the move offset and mirror settings are not compared at
// all. Edited objects or a changed move therefore leave the cache valid by this test, and the
// caller has to ask for Rebuild or Clear.
bool TVecOverlay::madeFor(const TOverviewScene& scene) const
{
    const int fw = scene.OverviewWidth, fh = scene.OverviewHeight;
    return image_ && mask_ && image_->Width == fw && image_->Height == fh && mask_->Width == fw && mask_->Height == fh
        && list_ == scene.List && layerKey_ == scene.LayerKey && bitsPerPixel_ == scene.DocumentBitsPerPixel
        && (scene.DocumentBitsPerPixel != 8 || madeWith(scene.Palette)) && documentWidth_ == scene.DocumentWidth
        && documentHeight_ == scene.DocumentHeight;
}

void TVecOverlay::Rebuild(const TOverviewScene& scene, int x, int y, int width, int height)
{
    image_ = std::make_unique<TSarvikBitmap>();
    mask_ = std::make_unique<TSarvikBitmap>();
    list_ = scene.List;
    layerKey_ = scene.LayerKey;
    bitsPerPixel_ = scene.DocumentBitsPerPixel;
    hasPalette_ = scene.Palette != nullptr;
    if (scene.Palette)
        std::copy(scene.Palette, scene.Palette + palette_.size(), palette_.begin());
    documentWidth_ = scene.DocumentWidth;
    documentHeight_ = scene.DocumentHeight;
    const int w = scene.OverviewWidth, h = scene.OverviewHeight;
    // White, or index 255 in 8 bits, has all its bits set, so ANDing it leaves the overview as it
    // is wherever no object is drawn.
    uint32_t maskClear = 0xFFFFFF;
    if (scene.DocumentBitsPerPixel == 8) {
        if (!image_->Create(w, h, scene.Palette, 8) || !mask_->Create(w, h, scene.Palette, 8))
            return;
        maskClear = IndexColor255;
    } else if (scene.DocumentBitsPerPixel == 24) {
        if (!image_->Create(w, h, nullptr, 24) || !mask_->Create(w, h, nullptr, 24))
            return;
    } else {
        return;
    }
    const bool whole = x < 0 && y < 0 && width < 0 && height < 0;
    const QRect area = whole ? QRect(0, 0, w, h) : QRect(x, y, width, height);
    // QRect's right() is left + width - 1, so adding 1 gives the edge just past the area: left 10
    // and width 5 clear up to 15.
    image_->FillRect(0, area.left(), area.top(), area.right() + 1, area.bottom() + 1);
    mask_->FillRect(maskClear, area.left(), area.top(), area.right() + 1, area.bottom() + 1);
    HDC imageDc = image_->GetDC();
    HDC maskDc = mask_->GetDC();
    if (imageDc && maskDc) {
        DrawObjectsToOverview(imageDc->painter(), scene, false);
        DrawObjectsToOverview(maskDc->painter(), scene, true);
    }
    if (imageDc)
        image_->ReleaseDC(imageDc);
    if (maskDc)
        mask_->ReleaseDC(maskDc);
}

void TVecOverlay::Paint(gdi::DeviceContext& dc, const TOverviewScene& scene, int x, int y, int width, int height)
{
    const int fw = scene.OverviewWidth, fh = scene.OverviewHeight;
    // A cache made anew is made whole, whatever part is asked for: the mask
    // of new bitmaps is black outside a cleared rectangle and would AND the
    // rest of the overview black until the next whole rebuild.
    if (!madeFor(scene))
        Rebuild(scene, -1, -1, -1, -1);
    HDC imageDc = image_->GetDC();
    HDC maskDc = imageDc ? mask_->GetDC() : nullptr;
    if (imageDc && maskDc) {
        const bool whole = x < 0 && y < 0 && width < 0 && height < 0;
        const QRect area = whole ? QRect(0, 0, fw, fh) : QRect(x, y, width, height);
        // The AND has to come first. Under an object the mask is 0, so a target byte 0x80 becomes
        // 0 and the OR then sets the object's 0x30; elsewhere the mask keeps 0x80 and ORing black
        // changes nothing.
        gdi::BitBlt(dc, area.x(), area.y(), area.width(), area.height(), *maskDc, area.x(), area.y(), gdi::SRCAND);
        gdi::BitBlt(
            dc, area.x(), area.y(), area.width(), area.height(), *imageDc, area.x(), area.y(), gdi::SRCPAINT);
    }
    if (maskDc)
        mask_->ReleaseDC(maskDc);
    if (imageDc)
        image_->ReleaseDC(imageDc);
}

void TVecOverlay::SetPaletteEntry(int index, const kit::RgbQuad& entry)
{
    if (index < 0 || index > 255)
        return;
    // The remembered palette changes along with the bitmaps; otherwise madeWith would see a
    // difference from a document palette changed in the same way, and the next Paint would rebuild
    // the cache.
    palette_[size_t(index)] = entry;
    for (TSarvikBitmap* bitmap : { image_.get(), mask_.get() })
        if (bitmap && bitmap->KitHandle.allocated && bitmap->BitsPerPixel == 8)
            bitmap->SetPalette(index, 1, &entry);
}
