#include "selection/Reflection.h"

#include "imaging/ScaleRounding.h"
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <cmath>

namespace {

bool reflValidPair(int32_t axis, int32_t side)
{
    if (axis == TReflection::AxisVertical)
        return side == TReflection::SideLeft || side == TReflection::SideRight;
    if (axis == TReflection::AxisHorizontal)
        return side == TReflection::SideTop || side == TReflection::SideBottom;
    return false;
}

bool reflInside(const TileRect& r, const TUnionBitmap& image)
{
    return r.left >= 0 && r.top >= 0 && r.right <= image.Width && r.bottom <= image.Height && r.left < r.right
        && r.top < r.bottom;
}

// A fresh bitmap of the source's depth and palette, width x height.
bool reflCreateLike(TUnionBitmap& bitmap, TUnionBitmap& source, int32_t width, int32_t height)
{
    RGBQUAD palette[256] {};
    const bool indexed = source.BitsPerPixel <= 8;
    if (indexed)
        source.GetPalette(0, 256, palette);
    return bitmap.Create(width, height, indexed ? palette : nullptr, source.BitsPerPixel);
}

// The dash-dot pattern of the axis pen: dash, gap, dot, gap.
constexpr int ReflDash = 12;
constexpr int ReflGap = 6;
constexpr int ReflDot = 3;

// Runs of a dash-dot line of the given length: (start, length) pairs.
template <class Run>
void reflDashDot(int length, Run run)
{
    const int pattern[4] = { ReflDash, ReflGap, ReflDot, ReflGap };
    int at = 0;
    for (int i = 0; at < length; i = (i + 1) % 4) {
        const int n = std::min(pattern[i], length - at);
        if (i % 2 == 0)
            run(at, n);
        at += n;
    }
}

} // namespace

TReflection::TReflection() = default;
TReflection::~TReflection() = default;

// ---- set-up ------------------------------------------------------------------------------------

TMessageCode TReflection::Setup(TUnionBitmap* image, TUnionBitmap* mask, const TileRect& rect, int32_t axis,
    bool getImage, int32_t type, int32_t side)
{
    Image = image;
    Mask = mask;
    Source = rect;
    Axis = axis;
    Side = side;
    if (!image || image->Tiles[0].empty() || !reflValidPair(axis, side) || (getImage && type != side)
        || !reflInside(rect, *image))
        return ErrNoMemory;
    const int32_t w = rect.width(), h = rect.height();
    const bool vertical = axis == AxisVertical;
    if (getImage) {
        HalfW = w;
        HalfH = h;
        Work = rect;
        switch (side) {
        case SideLeft: Area = { rect.left, rect.top, rect.right + w, rect.bottom }; break;
        case SideRight: Area = { rect.left - w, rect.top, rect.right, rect.bottom }; break;
        case SideTop: Area = { rect.left, rect.top, rect.right, rect.bottom + h }; break;
        default: Area = { rect.left, rect.top - h, rect.right, rect.bottom }; break;
        }
    } else if (vertical) {
        HalfW = w / 2;
        HalfH = h;
        const int32_t left = side == SideLeft ? rect.left : rect.left + HalfW;
        Work = { left, rect.top, left + HalfW, rect.top + h };
        Area = { rect.left, rect.top, rect.left + 2 * HalfW, rect.bottom };
    } else {
        HalfW = w;
        HalfH = h / 2;
        const int32_t top = side == SideTop ? rect.top : rect.top + HalfH;
        Work = { rect.left, top, rect.left + w, top + HalfH };
        Area = { rect.left, rect.top, rect.right, rect.top + 2 * HalfH };
    }
    FullW = vertical ? 2 * HalfW : HalfW;
    FullH = vertical ? HalfH : 2 * HalfH;
    if (HalfW < 1 || HalfH < 1)
        return ErrNoMemory;

    const bool eightBit = image->BitsPerPixel == 8;
    if (eightBit) {
        Palette = std::make_unique<RGBQUAD[]>(256);
        image->GetPalette(0, 256, Palette.get());
    }
    auto saved = std::make_unique<TUnionBitmap>();
    if (!saved->Create(w, h, eightBit ? Palette.get() : nullptr, eightBit ? 8 : 24)
        || !saved->Combine(*image, rect.left, rect.top, gdi::SRCCOPY))
        return ErrNoMemory;
    SavedImage = std::move(saved);
    if (mask) {
        auto savedMask = std::make_unique<TUnionBitmap>();
        if (!reflCreateLike(*savedMask, *mask, w, h) || !savedMask->Combine(*mask, rect.left, rect.top, gdi::SRCCOPY))
            return ErrNoMemory;
        SavedMask = std::move(savedMask);
    }
    return NoError;
}

void TReflection::SetScale(double scale)
{
    if (scale != Scale)
        Scale = scale;
}

void TReflection::SetViewLeft(int32_t left)
{
    if (left != ViewLeft)
        ViewLeft = left;
}

void TReflection::SetViewTop(int32_t top)
{
    if (top != ViewTop)
        ViewTop = top;
}

bool TReflection::AreaInside(int32_t width, int32_t height) const
{
    return Area.left >= 0 && Area.top >= 0 && Area.right <= width && Area.bottom <= height;
}

// ---- mapping -----------------------------------------------------------------------------------

TileRect TReflection::WorkingHalfInView() const
{
    const int32_t x = Axis == AxisVertical && Side == SideRight ? HalfW : 0;
    const int32_t y = Axis == AxisHorizontal && Side == SideBottom ? HalfH : 0;
    return TileRect { x, y, x + HalfW, y + HalfH };
}

QPoint TReflection::MirrorPoint(int32_t x, int32_t y) const
{
    if (!reflValidPair(Axis, Side))
        return QPoint(-1, -1);
    // A coordinate before the near edge of the area is past that edge too.
    auto forward = [](int32_t v, int32_t half, int32_t start) { return v < 0 ? v : v <= half ? v + start : half - v; };
    auto behind = [](int32_t v, int32_t half, int32_t start) {
        return v > 2 * half ? 2 * half - v : v >= half ? v + start - half : v - half;
    };
    int32_t X = forward(x, HalfW, Work.left);
    int32_t Y = forward(y, HalfH, Work.top);
    if (Axis == AxisVertical && Side == SideRight)
        X = behind(x, HalfW, Work.left);
    if (Axis == AxisHorizontal && Side == SideBottom)
        Y = behind(y, HalfH, Work.top);
    return QPoint(X, Y);
}

bool TReflection::ClipToWorkingHalf(const TileRect& view, TileRect& out) const
{
    out = view;
    if (Axis == AxisVertical && Side == SideLeft) {
        if (view.left >= HalfW)
            return false;
        out.right = std::min(view.right, HalfW);
    } else if (Axis == AxisVertical && Side == SideRight) {
        if (view.right < HalfW)
            return false;
        out.left = std::max(view.left, HalfW);
    } else if (Axis == AxisHorizontal && Side == SideTop) {
        if (view.top >= HalfH)
            return false;
        out.bottom = std::min(view.bottom, HalfH);
    } else if (Axis == AxisHorizontal && Side == SideBottom) {
        if (view.bottom < HalfH)
            return false;
        out.top = std::max(view.top, HalfH);
    }
    return true;
}

QPoint TReflection::MirrorRect(const TileRect& view, TileRect& out) const
{
    // The corners are first brought into the working half (its far edges
    // included, as MirrorPoint maps them), so the answer always lies inside
    // it; a rectangle wholly outside comes back empty at the nearest edge.
    const TileRect half = WorkingHalfInView();
    auto inX = [&half](int32_t v) { return std::clamp(v, half.left, half.right); };
    auto inY = [&half](int32_t v) { return std::clamp(v, half.top, half.bottom); };
    const TileRect c { inX(view.left), inY(view.top), inX(view.right), inY(view.bottom) };
    const QPoint a = MirrorPoint(c.left, c.top);
    const QPoint b = MirrorPoint(c.right, c.bottom);
    out = { std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()) };
    return QPoint(std::max(0, c.left - view.left), std::max(0, c.top - view.top));
}

// ---- painting ----------------------------------------------------------------------------------

bool TReflection::paintFrom(TSarvikBitmap& destination, double left, double top, double scale) const
{
    if (!Image || !reflValidPair(Axis, Side) || !destination.KitHandle.allocated)
        return false;
    const int32_t ox = truncated(-left * scale), oy = truncated(-top * scale);
    const int32_t dw = truncated(HalfW * scale), dh = truncated(HalfH * scale);
    if (dw < 1 || dh < 1)
        return true;
    const int32_t secondX = truncated(ox + HalfW * scale), secondY = truncated(oy + HalfH * scale);
    TUnionBitmap& image = *Image;
    auto plain = [&](int32_t x, int32_t y) {
        image.StretchCopyToSarvik(destination, x, y, dw, dh, Work.left, Work.top, HalfW, HalfH, gdi::SRCCOPY);
    };
    auto mirrored = [&](int32_t x, int32_t y) {
        image.StretchCopyToSarvikMirrored(destination, x, y, dw, dh, Work.left, Work.top, HalfW, HalfH, gdi::SRCCOPY);
    };
    auto flipped = [&](int32_t x, int32_t y) {
        image.StretchCopyToSarvikFlipped(destination, x, y, dw, dh, Work.left, Work.top, HalfW, HalfH, gdi::SRCCOPY);
    };
    // A half that lies wholly off the destination is simply not drawn.
    switch (Side) {
    case SideLeft:
        plain(ox, oy);
        mirrored(secondX, oy);
        break;
    case SideRight:
        mirrored(ox, oy);
        plain(secondX, oy);
        break;
    case SideTop:
        plain(ox, oy);
        flipped(ox, secondY);
        break;
    default:
        flipped(ox, oy);
        plain(ox, secondY);
        break;
    }
    return true;
}

bool TReflection::PaintView(TSarvikBitmap& destination)
{
    return paintFrom(destination, ViewLeft, ViewTop, Scale);
}

void TReflection::PaintMirrorRect(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, double scale, bool)
{
    const int32_t w = truncated(width * scale), h = truncated(height * scale);
    if (!dc || w < 1 || h < 1)
        return;
    const kit::KitBitmap* target = dc->bitmap();
    const bool eightBit = target && target->bitsPerPixel == 8;
    TSarvikBitmap temp;
    if (!temp.Create(w, h, eightBit ? target->palette : nullptr, eightBit ? 8 : 24) || !paintFrom(temp, x, y, scale))
        return;
    HDC source = temp.GetRawDC();
    if (source)
        gdi::BitBlt(*dc, 0, 0, w, h, *source, 0, 0, gdi::SRCCOPY);
    temp.ReleaseDC(source);
}

void TReflection::DrawAxis(HDC dc, int32_t viewX, int32_t viewY, double scale, const TileRect& rect)
{
    if (!dc)
        return;
    const double W = rect.right - rect.left, H = rect.bottom - rect.top;
    constexpr uint32_t Black = 0x000000;
    if (Axis == AxisVertical && W > 0) {
        const double r = viewX + W - W * std::floor(viewX / W);
        const int32_t x = r > 0 ? truncated((2 * W - r) * scale) : 0;
        reflDashDot(truncated(H * scale), [&](int at, int n) { gdi::FillSolidRect(*dc, QRect(x, at, 1, n), Black); });
    } else if (Axis == AxisHorizontal && H > 0) {
        const double r = viewY + H - H * std::floor(viewY / H);
        const int32_t y = r > 0 ? truncated((2 * H - r) * scale) : 0;
        reflDashDot(truncated(W * scale), [&](int at, int n) { gdi::FillSolidRect(*dc, QRect(at, y, n, 1), Black); });
    }
}

// ---- mirroring into bitmaps --------------------------------------------------------------------

bool TReflection::buildArea(TUnionBitmap& target, TUnionBitmap& source) const
{
    const int32_t x = Work.left, y = Work.top, w = HalfW, h = HalfH;
    constexpr gdi::RasterOp Copy = gdi::SRCCOPY;
    switch (Side) {
    case SideLeft:
        return target.StretchRowsFrom(0, 0, w, h, source, x, y, w, h, Copy)
            && target.StretchRowsMirroredFrom(w, 0, w, h, source, x, y, w, h, Copy);
    case SideRight:
        return target.StretchRowsMirroredFrom(0, 0, w, h, source, x, y, w, h, Copy)
            && target.StretchRowsFrom(w, 0, w, h, source, x, y, w, h, Copy);
    case SideTop:
        return target.StretchRowsFrom(0, 0, w, h, source, x, y, w, h, Copy)
            && target.StretchRowsFlippedFrom(0, h, w, h, source, x, y, w, h, Copy);
    default:
        return target.StretchRowsFlippedFrom(0, 0, w, h, source, x, y, w, h, Copy)
            && target.StretchRowsFrom(0, h, w, h, source, x, y, w, h, Copy);
    }
}

TMessageCode TReflection::BuildMirrorImage(TUnionBitmap& image, TUnionBitmap* mask)
{
    if (!Image || !reflValidPair(Axis, Side))
        return ErrNoMemory;
    const bool eightBit = Image->BitsPerPixel == 8;
    if (!image.Create(FullW, FullH, eightBit ? Palette.get() : nullptr, eightBit ? 8 : 24)
        || !buildArea(image, *Image))
        return ErrNoMemory;
    if (mask && Mask && (!reflCreateLike(*mask, *Mask, FullW, FullH) || !buildArea(*mask, *Mask)))
        return ErrNoMemory;
    return NoError;
}

TMessageCode TReflection::copyWorkingHalf(TUnionBitmap& source, TUnionBitmap& copy) const
{
    if (!reflCreateLike(copy, source, HalfW, HalfH) || !copy.Combine(source, Work.left, Work.top, gdi::SRCCOPY))
        return ErrNoMemory;
    return NoError;
}

bool TReflection::writeReversed(TUnionBitmap& target, TUnionBitmap& copy) const
{
    const int32_t w = HalfW, h = HalfH;
    constexpr gdi::RasterOp Copy = gdi::SRCCOPY;
    switch (Side) {
    case SideLeft: return target.StretchRowsMirroredFrom(Work.right, Work.top, w, h, copy, 0, 0, w, h, Copy);
    case SideRight: return target.StretchRowsMirroredFrom(Work.left - w, Work.top, w, h, copy, 0, 0, w, h, Copy);
    case SideTop: return target.StretchRowsFlippedFrom(Work.left, Work.top + h, w, h, copy, 0, 0, w, h, Copy);
    default: return target.StretchRowsFlippedFrom(Work.left, Work.top - h, w, h, copy, 0, 0, w, h, Copy);
    }
}

TMessageCode TReflection::MirrorIntoImage(TUnionBitmap& image, TUnionBitmap* mask)
{
    if (!reflValidPair(Axis, Side))
        return ErrNoMemory;
    TUnionBitmap imageCopy, maskCopy;
    if (copyWorkingHalf(image, imageCopy) != NoError || (mask && copyWorkingHalf(*mask, maskCopy) != NoError))
        return ErrNoMemory;
    // Both targets are held open before the first write, so the second
    // write cannot fail to begin after the first one changed the design.
    if (!image.BeginLineAccess())
        return ErrNoMemory;
    if (mask && !mask->BeginLineAccess()) {
        image.EndLineAccess();
        return ErrNoMemory;
    }
    const bool written = writeReversed(image, imageCopy) && (!mask || writeReversed(*mask, maskCopy));
    if (mask)
        mask->EndLineAccess();
    image.EndLineAccess();
    return written ? NoError : ErrNoMemory;
}

TMessageCode TReflection::MirrorIntoSubImage(TUnionBitmap& subImage, TUnionBitmap& subMask)
{
    if (!Image)
        return ErrNoMemory;
    TUnionBitmap area, areaMask;
    if (BuildMirrorImage(area, Mask ? &areaMask : nullptr) != NoError)
        return ErrNoMemory;
    const bool eightBit = Image->BitsPerPixel == 8;
    const RGBQUAD* palette = eightBit ? Palette.get() : nullptr;
    if (!subImage.Create(area.Width, area.Height, palette, eightBit ? 8 : 24)
        || !subMask.Create(area.Width, area.Height, palette, eightBit ? 8 : 1))
        return ErrNoMemory;
    subMask.FillRect(eightBit ? 0x01000000u : 0u, 0, 0, area.Width, area.Height);
    if (!subImage.CopyTilesFrom(area, gdi::SRCCOPY) || (Mask && !subMask.CopyTilesFrom(areaMask, gdi::SRCCOPY)))
        return ErrNoMemory;
    return NoError;
}
