/*
 * Places, finds, removes and paints the repeated copies of one picture on a canvas. NextPosition
 * holds the stepping rule, and PositionOf, CopiesFit, ShrinkCopySize and AddCopyPosition build on
 * it, so a size that passes the fit test is later placed the same way. The state lives in TData3D:
 * CopyWindow and CopySize must be set before the picture and mask are stretched, and PaintCopies
 * needs a picture made for the current CopySize. CopyPoints may be longer than CopyCount, so
 * readers stop at the smaller of the two.
 */
#include "mapping3d/CopyLayout.h"

#include "imaging/UnionBitmap.h"
#include "platform/kit/KitColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace copylayout {

namespace {

// Memory ran out, or the new bitmap could not be created or filled; the other code means an
// unusable window or size, or a failed read.
constexpr TMessageCode ErrCopyCreate = 0x40000010u;
constexpr TMessageCode ErrCopyStretch = 0x40000011u;

// Nearest-neighbour source index of each target index.
std::vector<int32_t> sampleIndexes(int32_t count, int32_t to)
{
    std::vector<int32_t> at(size_t(std::max(to, 0)));
    // The product is taken in 64 bits, as it can pass int32. Count 4 and to 6 give 0, 0, 1, 2, 2,
    // 3.
    for (int32_t i = 0; i < to; ++i)
        at[size_t(i)] = int32_t(int64_t(i) * count / to);
    return at;
}

} // namespace

// Looks one copy ahead: the copy to the right would end at at.X + 2 * size.X. With copies 40 wide
// on a canvas of 100, 0 steps to 40 (80 fits), and 40 steps to the next row (120 does not).
TPointI NextPosition(TPointI at, TPointI size, int32_t canvasWidth)
{
    if (int64_t(at.X) + 2 * int64_t(size.X) <= canvasWidth)
        return { at.X + size.X, at.Y };
    return { 0, at.Y + size.Y };
}

TPointI PositionOf(int32_t k, TPointI size, int32_t canvasWidth)
{
    TPointI at;
    for (int32_t i = 0; i < k; ++i)
        at = NextPosition(at, size, canvasWidth);
    return at;
}

bool CopiesFit(int32_t count, int32_t height, int32_t width, int32_t canvasWidth, int32_t canvasHeight)
{
    const TPointI size { width, height };
    // Copy 0 itself is not tested, so a count of 0 fits on any canvas.
    TPointI at = NextPosition({}, size, canvasWidth);
    for (int32_t i = 0; i < count; ++i) {
        if (int64_t(at.X) + width > canvasWidth || int64_t(at.Y) + height > canvasHeight)
            return false;
        at = NextPosition(at, size, canvasWidth);
    }
    return true;
}

bool ShrinkCopySize(int32_t count, int32_t& width, int32_t& height, int32_t canvasWidth, int32_t canvasHeight)
{
    const int64_t w0 = std::max(width, 1), h0 = std::max(height, 1);
    int32_t w = int32_t(w0), h = int32_t(h0);
    while (!CopiesFit(count, h, w, canvasWidth, canvasHeight)) {
        if (w <= 1 && h <= 1)
            return false;
        // The longer side loses one pixel and the other is worked out from the starting size, so
        // rounding does not add up over the steps. From 200 x 100 the first step gives 199 and 100
        // * 199 / 200 = 99.
        if (h0 < w0) {
            w = std::max(w - 1, 1);
            h = std::max(int32_t(h0 * w / w0), 1);
        } else {
            h = std::max(h - 1, 1);
            w = std::max(int32_t(w0 * h / h0), 1);
        }
    }
    width = w;
    height = h;
    return true;
}

bool AddCopyPosition(TData3D& data, int32_t canvasWidth)
{
    const TPointI at = PositionOf(data.CopyCount >= 1 ? data.CopyCount : 1, data.CopySize, canvasWidth);
    try {
        // Room is made before anything is recorded, so a failed allocation leaves CopyCount as it
        // was. With CopyCount 4 and five entries the list grows to ten.
        if (data.CopyPoints.empty())
            data.CopyPoints.assign(CopyPointsStep, TPointI());
        else if (size_t(data.CopyCount) + 1 >= data.CopyPoints.size())
            data.CopyPoints.resize(data.CopyPoints.size() + CopyPointsStep);
    } catch (const std::bad_alloc&) {
        return false;
    }
    data.CopyPoints[0] = {};
    data.CopyPoints[size_t(data.CopyCount)] = at;
    ++data.CopyCount;
    return true;
}

int32_t CopyAt(const TData3D& data, int32_t x, int32_t y)
{
    const int32_t count = std::min(data.CopyCount, int32_t(data.CopyPoints.size()));
    for (int32_t k = 0; k < count; ++k) {
        const TPointI p = data.CopyPoints[size_t(k)];
        // Right and bottom edges are excluded, so copies that touch share no pixel. Where copies
        // overlap, the lowest index wins.
        if (x >= p.X && y >= p.Y && x < p.X + data.CopySize.X && y < p.Y + data.CopySize.Y)
            return k;
    }
    return -1;
}

bool RemoveCopy(TData3D& data, int32_t index)
{
    if (index < 1 || index >= data.CopyCount || index >= int32_t(data.CopyPoints.size()))
        return false;
    // A blank entry at the end replaces the one taken out, so the list keeps its length. Later
    // copies move down one index but keep their places.
    data.CopyPoints.erase(data.CopyPoints.begin() + index);
    data.CopyPoints.push_back({});
    --data.CopyCount;
    return true;
}

TPointI NeededSize(int32_t copies, TPointI window)
{
    // 4 copies give 2 x 2; 5 give 2.24, so one more column, 3 x 2; 7 give 2.65, past the half, so
    // 3 x 3. A fraction up to one half means at most d * d + d copies, which d rows of d + 1
    // columns hold.
    const double n = std::sqrt(double(copies));
    const int32_t d = int32_t(n);
    int32_t rows = d, columns = d;
    if (n - d > 0.5)
        rows = columns = d + 1;
    else if (n > d)
        columns = d + 1;
    return { columns * window.X, rows * window.Y };
}

QString NeededSizeText(TPointI size, int unit, int dpi)
{
    if ((unit != 1 && unit != 2) || dpi < 1)
        return QString::asprintf("%d x %d ", size.X, size.Y);
    const double scale = unit == 2 ? 2.54 / dpi : 1.0 / dpi;
    return QString::asprintf("%f x %f ", size.X * scale, size.Y * scale);
}

TMessageCode MakeCopyBitmap(TData3D& data)
{
    const T3DRect& win = data.CopyWindow;
    const int32_t w = data.CopySize.X, h = data.CopySize.Y;
    TUnionBitmap* base = data.BaseImage.get();
    // The window must lie wholly on the base image. Each failure also drops the old CopyBitmap, so
    // no picture of a former window or size stays behind.
    if (!base || w < 1 || h < 1 || win.Width < 1 || win.Height < 1 || win.Left < 0 || win.Top < 0
        || win.Left + win.Width > base->Width || win.Top + win.Height > base->Height) {
        data.CopyBitmap.reset();
        return ErrCopyStretch;
    }
    try {
        const int32_t winStride = kit::bytesPerLineFor(win.Width, 24), stride = kit::bytesPerLineFor(w, 24);
        std::vector<uint8_t> window(size_t(winStride) * size_t(win.Height)), out(size_t(stride) * size_t(h));
        if (!base->GetRect(window.data(), winStride, win.Left, win.Top, win.Left + win.Width, win.Top + win.Height)) {
            data.CopyBitmap.reset();
            return ErrCopyStretch;
        }
        // Whole pixels are picked, not blended, because the mean of two hues can be an unrelated
        // colour.
        const std::vector<int32_t> xs = sampleIndexes(win.Width, w), ys = sampleIndexes(win.Height, h);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* from = window.data() + size_t(ys[size_t(y)]) * size_t(winStride);
            uint8_t* to = out.data() + size_t(y) * size_t(stride);
            for (int32_t x = 0; x < w; ++x)
                std::memcpy(to + size_t(x) * 3, from + size_t(xs[size_t(x)]) * 3, 3);
        }
        auto copy = std::make_unique<TUnionBitmap>();
        if (!copy->Create(w, h, nullptr, 24) || !copy->PutRect(out.data(), stride, 0, 0, w, h)) {
            data.CopyBitmap.reset();
            return ErrCopyCreate;
        }
        copy->SetColorSpaceTag(ColorSpaceHls);
        data.CopyBitmap = std::move(copy);
    } catch (const std::bad_alloc&) {
        data.CopyBitmap.reset();
        return ErrCopyCreate;
    }
    return NoError;
}

TMessageCode MakeCopyMask(TData3D& data, TUnionBitmap* mask)
{
    // The old mask goes first, so it does not outlive a failure. A missing mask, or one that is
    // not 1-bit, is no error.
    data.CopyMask.reset();
    const T3DRect& win = data.CopyWindow;
    const int32_t w = data.CopySize.X, h = data.CopySize.Y;
    if (!mask || mask->BitsPerPixel != 1)
        return NoError;
    if (w < 1 || h < 1 || win.Width < 1 || win.Height < 1 || win.Left < 0 || win.Top < 0
        || win.Left + win.Width > mask->Width || win.Top + win.Height > mask->Height)
        return ErrCopyStretch;
    try {
        // Whole rows: 1-bit rectangles start on a byte.
        const int32_t winStride = kit::bytesPerLineFor(mask->Width, 1), stride = kit::bytesPerLineFor(w, 1);
        std::vector<uint8_t> window(size_t(winStride) * size_t(win.Height)), out(size_t(stride) * size_t(h), 0);
        if (!mask->GetRect(window.data(), winStride, 0, win.Top, mask->Width, win.Top + win.Height))
            return ErrCopyStretch;
        const std::vector<int32_t> xs = sampleIndexes(win.Width, w), ys = sampleIndexes(win.Height, h);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* from = window.data() + size_t(ys[size_t(y)]) * size_t(winStride);
            uint8_t* to = out.data() + size_t(y) * size_t(stride);
            for (int32_t x = 0; x < w; ++x) {
                // The rows were read from column 0, so the window's left edge is added here. The
                // leftmost pixel is the highest bit: sx 10 is byte 1, mask 0x80 >> 2 = 0x20.
                const int32_t sx = xs[size_t(x)] + win.Left;
                if (from[sx >> 3] & (0x80 >> (sx & 7)))
                    to[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
        }
        auto copy = std::make_unique<TUnionBitmap>();
        if (!copy->Create(w, h, nullptr, 1) || !copy->PutRect(out.data(), stride, 0, 0, w, h))
            return ErrCopyCreate;
        data.CopyMask = std::move(copy);
    } catch (const std::bad_alloc&) {
        return ErrCopyCreate;
    }
    return NoError;
}

bool PaintCopies(const TData3D& data, TUnionBitmap& image, uint32_t background)
{
    TUnionBitmap* copy = data.CopyBitmap.get();
    const int32_t cw = image.Width, ch = image.Height, w = data.CopySize.X, h = data.CopySize.Y;
    // The buffer below is sized and indexed by CopySize, so a picture left from another size is
    // refused.
    if (!copy || copy->Width != w || copy->Height != h || image.BitsPerPixel != 24)
        return false;
    try {
        const int32_t copyStride = kit::bytesPerLineFor(w, 24), stride = kit::bytesPerLineFor(cw, 24);
        std::vector<uint8_t> picture(size_t(copyStride) * size_t(h));
        std::vector<uint8_t> row(size_t(stride), 0);
        if (!copy->GetRect(picture.data(), copyStride, 0, 0, w, h))
            return false;
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* line = picture.data() + size_t(y) * size_t(copyStride);
            kit::ConvertColorSpace(line, line, w, kit::ColorSpaceHls, kit::ColorSpaceBgr);
        }
        // COLORREF keeps red in its lowest byte, while pixels are stored blue first: 0x00C08040
        // becomes C0, 80, 40.
        const uint8_t bgr[3] = { uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background) };
        const int32_t count = std::min(data.CopyCount, int32_t(data.CopyPoints.size()));
        // Each row starts as plain background, which wipes the row before it, and later copies
        // cover earlier ones. A failed write leaves the rows above already painted.
        for (int32_t y = 0; y < ch; ++y) {
            for (int32_t x = 0; x < cw; ++x)
                std::memcpy(row.data() + size_t(x) * 3, bgr, 3);
            for (int32_t k = 0; k < count; ++k) {
                const TPointI p = data.CopyPoints[size_t(k)];
                if (y < p.Y || y >= p.Y + h || p.X >= cw || p.X < 0)
                    continue;
                // Cuts the copy at the right edge, or it would run past the row buffer: cw 100,
                // p.X 80 and w 40 leave 20 pixels.
                const int32_t span = std::min(w, cw - p.X);
                std::memcpy(row.data() + size_t(p.X) * 3, picture.data() + size_t(y - p.Y) * size_t(copyStride),
                    size_t(span) * 3);
            }
            if (!image.PutRect(row.data(), stride, 0, y, cw, y + 1))
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace copylayout
