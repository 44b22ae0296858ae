/*
 * Repeats a tile over a canvas-sized picture and its mask, in a plain grid or with each column or
 * row shifted against the one before. StampRepeat checks the sizes, works out the geometry and
 * walks the canvas rows; for each row Stamper composes picture and mask in its buffers, and put
 * writes them out. The mask tells which pixels count: Show where the tile covers, Keep elsewhere.
 * StampFilter decides which stamps a limited layout leaves out.
 */
#include "vectortool/VecRepeatStamp.h"

#include "imaging/PeriodicRow.h"
#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t Keep = 255;
constexpr uint8_t Show = 0;

// The remainder for a positive step, in 0 to step - 1 even for a negative v: -3 with step 10 gives
// 7, where % alone gives -3. floorDiv likewise gives -1 and not 0.
int64_t floorMod(int64_t v, int64_t step)
{
    const int64_t r = v % step;
    return r < 0 ? r + step : r;
}

int64_t floorDiv(int64_t v, int64_t step)
{
    return (v - floorMod(v, step)) / step;
}

// The index of the multiple of step nearest to v.
int64_t nearestIndex(int64_t v, int64_t step)
{
    // Adds half a step before dividing, with both sides doubled to stay in whole numbers; step 10
    // takes 14 to 1 and 15 to 2.
    return floorDiv(2 * v + step, 2 * step);
}

// Which stamps a limited layout keeps: (column, row) count from the objects'
// own stamp; the stamp's objects stand at (x, y).
class StampFilter {
public:
    StampFilter(const TRepeatLayout& layout, const TRepeatTile& tile, int32_t width, int32_t height)
        : layout_(layout), tile_(tile), width_(width), height_(height)
    {
    }
    bool Keeps(int64_t column, int64_t row, int64_t x, int64_t y) const
    {
        // The count limit applies only with both counts above 0; 3 by 2 then keeps columns 0 to 2
        // and rows 0 to 1.
        if (layout_.CountX > 0 && layout_.CountY > 0
            && (column < 0 || row < 0 || column >= layout_.CountX || row >= layout_.CountY))
            return false;
        return !layout_.WholeOnly
            || (x >= 0 && y >= 0 && x + tile_.Width <= width_ && y + tile_.Height <= height_);
    }

private:
    const TRepeatLayout& layout_;
    const TRepeatTile& tile_;
    int32_t width_, height_;
};

// The period of one tile row: the tile's pixels and coverage, then the gap.
struct PeriodRow {
    std::vector<uint8_t> Image;
    std::vector<uint8_t> Mask;
};

// Composes one canvas row at a time: periodicRow, or bandPiece for each band, then blank where
// needed, and put last. blank must follow periodicRow, which rewrites the whole mask row.
class Stamper {
public:
    Stamper(const TRepeatTile& tile, const TRepeatLayout& layout, TUnionBitmap& sub, TUnionBitmap& subMask)
        : tile_(tile), sub_(sub), mask_(subMask), W_(layout.Rect.width()), H_(layout.Rect.height()),
          width_(sub.Width), bytes_(tile.Bytes), image_(size_t(std::max(sub.GetBytesPerLine(), 1)), 0),
          maskRow_(size_t(std::max(width_, mask_.GetBytesPerLine())), Keep),
          bits_(size_t(std::max(mask_.GetBytesPerLine(), 1)), 0)
    {
        periods_.resize(size_t(tile.Height));
        for (int32_t ty = 0; ty < tile.Height; ++ty) {
            PeriodRow& p = periods_[size_t(ty)];
            p.Image.assign(size_t(W_) * bytes_, 0);
            // Starts as all Keep, so what lies beyond the tile's width stays a gap: a tile of 10
            // in a period of 14 leaves columns 10 to 13 at Keep.
            p.Mask.assign(size_t(W_), Keep);
            const size_t at = size_t(ty) * size_t(tile.Width);
            std::memcpy(p.Image.data(), tile.Pixels.data() + at * bytes_, size_t(tile.Width) * bytes_);
            for (int32_t x = 0; x < tile.Width; ++x)
                p.Mask[size_t(x)] = tile.Covered[at + size_t(x)] ? Show : Keep;
        }
    }

    // A row whose stamps start at xs (any stamp of the row), tile row ty or
    // a gap row (ty < 0).
    void periodicRow(int64_t xs, int32_t ty)
    {
        if (ty < 0) {
            // Only the mask changes; the picture buffer still holds an earlier row, which Keep
            // masks out.
            std::memset(maskRow_.data(), Keep, size_t(width_));
            return;
        }
        // The period column that falls on canvas pixel 0: stamps starting at 3 with period 10 give
        // 7.
        const int32_t phase = int32_t(floorMod(-xs, W_));
        const PeriodRow& p = periods_[size_t(ty)];
        FillPeriodic(image_.data(), width_, p.Image.data(), W_, phase, bytes_);
        FillPeriodic(maskRow_.data(), width_, p.Mask.data(), W_, phase, 1);
    }

    // One column band of a vertical half drop: the stamp at x shows tile row
    // ty (or a gap) in this canvas row.
    void bandPiece(int64_t x, int32_t ty)
    {
        // Clips the band to the canvas; x = -4 with period 10 writes pixels 0 to 5, read from
        // column 4 on.
        const int64_t from = std::max<int64_t>(x, 0), to = std::min<int64_t>(x + W_, width_);
        if (from >= to)
            return;
        if (ty < 0) {
            std::memset(maskRow_.data() + from, Keep, size_t(to - from));
            return;
        }
        const PeriodRow& p = periods_[size_t(ty)];
        const size_t skip = size_t(from - x);
        std::memcpy(image_.data() + from * bytes_, p.Image.data() + skip * bytes_, size_t(to - from) * bytes_);
        std::memcpy(maskRow_.data() + from, p.Mask.data() + skip, size_t(to - from));
    }

    // Leaves the stamp at x out of the row under way.
    void blank(int64_t x)
    {
        const int64_t from = std::max<int64_t>(x, 0), to = std::min<int64_t>(x + tile_.Width, width_);
        if (from < to)
            std::memset(maskRow_.data() + from, Keep, size_t(to - from));
    }

    void put(int32_t y)
    {
        sub_.WriteLineData(y, image_.data());
        if (mask_.BitsPerPixel == 8) {
            mask_.WriteLineData(y, maskRow_.data());
        } else {
            PackMaskBytes(maskRow_.data(), bits_.data(), width_);
            mask_.WriteLineData(y, bits_.data());
        }
    }

    // The tile row that a stamp starting at `start` (mod H) shows in row y.
    int32_t tileRow(int64_t y, int64_t start) const
    {
        const int64_t ty = floorMod(y - start, H_);
        return ty < tile_.Height ? int32_t(ty) : -1;
    }

    int32_t W() const { return W_; }
    int32_t H() const { return H_; }

private:
    const TRepeatTile& tile_;
    TUnionBitmap& sub_;
    TUnionBitmap& mask_;
    int32_t W_, H_, width_;
    int bytes_;
    std::vector<PeriodRow> periods_;
    std::vector<uint8_t> image_, maskRow_, bits_;
};

bool fits(const TRepeatTile& tile, const TRepeatLayout& layout, const TUnionBitmap& sub, const TUnionBitmap& mask)
{
    // Negative sizes are raised to 0 before the cast, which would turn them into huge counts.
    const size_t cells = size_t(std::max(tile.Width, 0)) * size_t(std::max(tile.Height, 0));
    return tile.Width > 0 && tile.Height > 0 && (tile.Bytes == 1 || tile.Bytes == 3)
        && layout.Rect.width() >= tile.Width && layout.Rect.height() >= tile.Height
        && tile.Pixels.size() == cells * size_t(tile.Bytes) && tile.Covered.size() == cells
        && sub.BitsPerPixel == tile.Bytes * 8 && (mask.BitsPerPixel == 8 || mask.BitsPerPixel == 1)
        && sub.Width == mask.Width && sub.Height == mask.Height && sub.Width > 0 && sub.Height > 0;
}

} // namespace

// The result lies in -step + 1 to 0 and differs from v by whole steps, so a stamp starting there
// covers pixel 0. 13 with step 5 gives -2.
int32_t NormaliseToStep(int32_t v, int32_t step)
{
    int32_t r = v % step;
    if (r > 0)
        r -= step;
    return r;
}

bool StampRepeat(const TRepeatTile& tile, const TRepeatLayout& layout, TUnionBitmap& sub, TUnionBitmap& subMask)
{
    if (!fits(tile, layout, sub, subMask))
        return false;
    if (!sub.BeginLineAccess())
        return false;
    if (!subMask.BeginLineAccess()) {
        sub.EndLineAccess();
        return false;
    }
    Stamper s(tile, layout, sub, subMask);
    const StampFilter filter(layout, tile, sub.Width, sub.Height);
    const int32_t L = layout.Rect.left, T = layout.Rect.top;
    const int64_t step = int64_t(std::trunc(layout.DropShift + 0.5));
    const int32_t height = sub.Height, width = sub.Width;
    if (layout.Mode == vrmHalfDropVert) {
        const int32_t x0 = NormaliseToStep(L, s.W());
        // Column k0 is the objects' own. With L 25, T 4, a period of 10 by 15 and a shift of 7.5,
        // x0 is -5, ys -18, k0 3 and step 8, so column 3 starts at 6 and not at 4. nearestIndex
        // absorbs that rounding and r0 is 0.
        const int64_t ys = int64_t(std::trunc(T - (L - x0) * layout.DropShift / s.W()));
        const int64_t k0 = (L - x0) / s.W();
        const int64_t r0 = nearestIndex(T - (ys + k0 * step), s.H());
        for (int32_t y = 0; y < height; ++y) {
            int64_t start = ys;
            for (int64_t x = x0, k = 0; x < width; x += s.W(), start += step, ++k) {
                int32_t ty = s.tileRow(y, start);
                if (ty >= 0 && layout.Limited()) {
                    const int64_t r = floorDiv(y - start, s.H());
                    if (!filter.Keeps(k - k0, r - r0, x, start + r * s.H()))
                        ty = -1;
                }
                s.bandPiece(x, ty);
            }
            s.put(y);
        }
    } else {
        const int32_t y0 = NormaliseToStep(T, s.H());
        const bool drops = layout.Mode == vrmHalfDropHorz;
        const int64_t xs0 = drops ? int64_t(std::trunc(L - (T - y0) * layout.DropShift / s.H())) : L;
        const int64_t k0 = (T - y0) / s.H();
        const int64_t c0 = nearestIndex(L - (xs0 + (drops ? k0 * step : 0)), s.W());
        for (int32_t y = 0; y < height; ++y) {
            // y0 is never above 0, so plain division serves: y0 = -3 and period 10 put canvas row
            // 8 in band 1, tile row 1.
            const int64_t band = (int64_t(y) - y0) / s.H();
            const int32_t ty = int32_t(int64_t(y) - y0 - band * s.H());
            const int64_t xs = drops ? xs0 + band * step : xs0;
            s.periodicRow(xs, ty < tile.Height ? ty : -1);
            if (ty < tile.Height && layout.Limited()) {
                const int64_t top = y0 + band * s.H();
                // Begins with the stamp that starts at or before pixel 0; xs 23 and period 10 give
                // c = -3 and x = -7.
                for (int64_t c = floorDiv(-xs, s.W()), x = xs + c * s.W(); x < width; ++c, x += s.W())
                    if (!filter.Keeps(c - c0, band - k0, x, top))
                        s.blank(x);
            }
            s.put(y);
        }
    }
    subMask.EndLineAccess();
    sub.EndLineAccess();
    return true;
}
