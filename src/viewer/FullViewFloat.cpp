// The floating overlay of the active document window: the piece composed
// over what lies under it, built here because the display mode lives here.
#include "viewer/FullView.h"

#include "imaging/UnionBitmap.h"
#include "viewer/FloatingImage.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <memory>

namespace {

enum class TOrientation { Plain, Flipped, Mirrored };

// Copies the target's extent of `from` at (sx, sy) onto the whole target,
// rows or columns reversed by the orientation.
bool copyOnto(TUnionBitmap& target, TUnionBitmap& from, int sx, int sy, gdi::RasterOp op, TOrientation orientation)
{
    const int w = target.Width, h = target.Height;
    switch (orientation) {
    case TOrientation::Flipped: return from.StretchCopyFlipped(target, 0, 0, w, h, sx, sy, w, h, op);
    case TOrientation::Mirrored: return from.StretchCopyMirrored(target, 0, 0, w, h, sx, sy, w, h, op);
    case TOrientation::Plain: break;
    }
    return target.Combine(from, sx, sy, op);
}

// The canvas under the rectangle, never reversed.
bool copyBackground(TUnionBitmap& target, TUnionBitmap& from, int sx, int sy, TOrientation orientation)
{
    if (orientation == TOrientation::Plain)
        return target.Combine(from, sx, sy, gdi::SRCCOPY);
    return from.StretchCopy(target, 0, 0, target.Width, target.Height, sx, sy, target.Width, target.Height,
        gdi::SRCCOPY);
}

// A bitmap of width x height at the depth of `like` (8 bits with its
// palette, else 24); none when it cannot be made.
std::unique_ptr<TUnionBitmap> makeLike(TUnionBitmap& like, int width, int height)
{
    auto bitmap = std::make_unique<TUnionBitmap>();
    RGBQUAD quads[256] {};
    const bool eightBit = like.BitsPerPixel == 8;
    if (eightBit)
        like.GetPalette(0, 256, quads);
    if (!bitmap->Create(width, height, eightBit ? quads : nullptr, eightBit ? 8 : 24))
        return nullptr;
    return bitmap;
}

// The piece where the mask is black, black elsewhere, at the source's size.
std::unique_ptr<TUnionBitmap> maskedPiece(TUnionBitmap& source, TUnionBitmap& mask)
{
    auto piece = std::make_unique<TUnionBitmap>();
    RGBQUAD quads[256] {};
    if (source.BitsPerPixel <= 8)
        source.GetPalette(0, 256, quads);
    if (!piece->Create(source.Width, source.Height, source.BitsPerPixel <= 8 ? quads : nullptr, source.BitsPerPixel)
        || !piece->CopyRect(0, 0, source.Width, source.Height, mask, 0, 0, gdi::NOTSRCCOPY)
        || !piece->CopyRect(0, 0, source.Width, source.Height, source, 0, 0, gdi::SRCAND))
        return nullptr;
    return piece;
}

} // namespace

void TFullViewForm::SetFloatingImage(TUnionBitmap& source, uint8_t colour, TileRect rect, bool inPlace,
    TUnionBitmap* mask, bool flip, bool mirror)
{
    TMainImageForm* form = MainImageForm;
    if (!form)
        return;
    form->FloatRect = rect;
    form->FloatUseColor = colour;
    ClearFloatingImage();
    VQLayerImage* view = form->iMainImage;
    TUnionBitmap* layer = view ? view->CurrentBitmap : nullptr;
    // A rectangle without pixels (or one the mirrored half does not reach)
    // gets no overlay.
    const QRect area = FloatingImageRect(*form);
    if (!layer || area.isEmpty())
        return;
    const int left = area.x(), top = area.y();
    const TOrientation orientation =
        flip ? TOrientation::Flipped : (mirror ? TOrientation::Mirrored : TOrientation::Plain);
    auto image = makeLike(source, area.width(), area.height());
    if (!image)
        return;
    const int sx = inPlace ? left : 0, sy = inPlace ? top : 0;
    bool made;
    if (mask) {
        made = copyBackground(*image, *layer, left, top, orientation)
            && copyOnto(*image, *mask, sx, sy, gdi::SRCAND, orientation);
        if (made && inPlace) {
            made = copyOnto(*image, source, sx, sy, gdi::SRCPAINT, orientation);
        } else if (made) {
            auto piece = maskedPiece(source, *mask);
            made = piece && copyOnto(*image, *piece, 0, 0, gdi::SRCPAINT, orientation);
        }
    } else {
        made = copyOnto(*image, source, sx, sy, gdi::SRCCOPY, orientation);
    }
    if (!made)
        return;

    std::unique_ptr<TUnionBitmap> back;
    if (view->CurrentMask && view->BackBitmap) {
        back = makeLike(*image, area.width(), area.height());
        if (!back || !copyOnto(*back, *view->BackBitmap, left, top, gdi::SRCCOPY, orientation))
            return;
    }
    form->FloatImage = std::move(image);
    form->FloatMask = std::move(back);
    ShowFloatingImage(*form);
}

void TFullViewForm::ClearFloatingImage()
{
    if (!MainImageForm)
        return;
    const bool shown = MainImageForm->FloatImage || MainImageForm->FloatMask;
    MainImageForm->FloatImage.reset();
    MainImageForm->FloatMask.reset();
    if (shown)
        ShowFloatingImage(*MainImageForm);
}
