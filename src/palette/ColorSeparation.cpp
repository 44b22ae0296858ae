#include "palette/ColorSeparation.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/gdi/RowKernels.h"

#include <algorithm>
#include <vector>

namespace {

// The selection of the area, row by row, as one byte per area column
// (non-zero = selected); none without a work-area mask.
class SeparationMask {
public:
    SeparationMask(const VQWorkArea* workArea, const TileRect& area)
    {
        if (!workArea || !workArea->Mask || !workArea->Mask->KitHandle.allocated)
            return;
        mask_ = workArea->Mask.get();
        dx_ = area.left - workArea->Bounds.left();
        dy_ = area.top - workArea->Bounds.top();
        bits_ = mask_->KitHandle.bitsPerPixel == 1;
        width_ = area.width();
        if (bits_)
            row_.resize(size_t(std::max(0, width_)));
    }
    bool present() const { return mask_ != nullptr; }
    // Area row y; valid until the next call for a 1-bit mask.
    const uint8_t* row(int32_t y)
    {
        const uint8_t* r = mask_->KitHandle.row(y + dy_);
        if (!bits_)
            return r + dx_;
        for (int32_t x = 0; x < width_; ++x)
            row_[size_t(x)] = uint8_t(gdi::kernels::bitAt(r, x + dx_));
        return row_.data();
    }

private:
    const TSarvikBitmap* mask_ = nullptr;
    int32_t dx_ = 0, dy_ = 0, width_ = 0;
    bool bits_ = false;
    std::vector<uint8_t> row_;
};

// Line access of the image that ends on every way out.
class SeparationLines {
public:
    explicit SeparationLines(TUnionBitmap& image) : image_(image) { }
    bool begin(int buffers) { return open_ = image_.BeginLineAccessN(buffers); }
    bool beginUndo() { return undoOpen_ = image_.BeginUndoRead(nullptr); }
    ~SeparationLines()
    {
        if (undoOpen_)
            image_.EndUndoLineAccess();
        if (open_)
            image_.EndLineAccess();
    }

private:
    TUnionBitmap& image_;
    bool open_ = false;
    bool undoOpen_ = false;
};

TMessageCode separateInPlace(TUnionBitmap& image, const TileRect& area, SeparationMask& mask, const SeparationSet& keep)
{
    SeparationLines lines(image);
    if (!lines.begin(1))
        return ErrNoMemory;
    uint8_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = keep[size_t(c)] ? uint8_t(c) : uint8_t(1);
    const int32_t w = area.width();
    for (int32_t y = 0; y < area.height(); ++y) {
        uint8_t* p = image.ReadLineSpan(area.top + y, area.left, w);
        if (!p)
            return ErrNoMemory;
        p += area.left;
        if (mask.present()) {
            const uint8_t* m = mask.row(y);
            for (int32_t x = 0; x < w; ++x)
                p[x] = m[x] ? table[p[x]] : p[x];
        } else {
            for (int32_t x = 0; x < w; ++x)
                p[x] = table[p[x]];
        }
        image.WriteLineSpan(area.top + y, area.left, w);
    }
    return NoError;
}

// The spread. Result row r lives in line buffer r mod (2o + 1) from the time
// source row r - o is read until it is written back after source row r + o.
class SeparationSpread {
public:
    SeparationSpread(TUnionBitmap& image, const TileRect& area, SeparationMask& mask, const SeparationSet& keep,
        int overlap)
        : image_(image), area_(area), mask_(mask), keep_(keep), o_(overlap), n_(2 * overlap + 1), w_(area.width()),
          h_(area.height()), reach_(size_t(w_)), last_(size_t(w_)), maskRows_(size_t(n_))
    {
    }

    TMessageCode Run()
    {
        SeparationLines lines(image_);
        if (!lines.begin(n_) || !clearSelected())
            return ErrNoMemory;
        // Every tile of the area is in the open step now, so its before-state
        // can be read while the rows are rewritten.
        if (!lines.beginUndo())
            return ErrNoMemory;
        for (int32_t r = 0; r < std::min(o_, h_); ++r)
            if (!load(r))
                return ErrNoMemory;
        for (int32_t y = 0; y < h_; ++y) {
            const uint8_t* source = image_.ReadUndoLineSpan(area_.top + y, area_.left, w_);
            if (!source || (y + o_ < h_ && !load(y + o_)))
                return ErrNoMemory;
            spreadRow(source + area_.left, y);
            if (y - o_ >= 0)
                store(y - o_);
        }
        for (int32_t r = std::max(0, h_ - o_); r < h_; ++r)
            store(r);
        return NoError;
    }

private:
    uint8_t* buffer(int32_t r) { return image_.LineBuffers[r % n_] + area_.left; }

    bool clearSelected()
    {
        for (int32_t y = 0; y < h_; ++y) {
            uint8_t* p = image_.ReadLineSpan(area_.top + y, area_.left, w_);
            if (!p)
                return false;
            p += area_.left;
            if (mask_.present()) {
                const uint8_t* m = mask_.row(y);
                for (int32_t x = 0; x < w_; ++x)
                    if (m[x])
                        p[x] = 1;
            } else {
                std::fill(p, p + w_, uint8_t(1));
            }
            image_.WriteLineSpan(area_.top + y, area_.left, w_);
        }
        return true;
    }

    bool load(int32_t r)
    {
        if (!image_.ReadLineSpanTo(area_.top + r, area_.left, r % n_, w_))
            return false;
        if (mask_.present()) {
            const uint8_t* m = mask_.row(r);
            maskRows_[size_t(r % n_)].assign(m, m + w_);
        }
        return true;
    }

    void store(int32_t r) { image_.WriteLineSpanFrom(area_.top + r, area_.left, r % n_, w_); }

    // For each column x the last kept, selected source column within o of
    // it (or -1), then that source's colour into every window row.
    void spreadRow(const uint8_t* source, int32_t y)
    {
        const uint8_t* m = mask_.present() ? maskRows_[size_t(y % n_)].data() : nullptr;
        int32_t lastKept = -1;
        for (int32_t x = 0; x < w_; ++x) {
            if ((!m || m[x]) && keep_[source[x]])
                lastKept = x;
            last_[size_t(x)] = lastKept;
        }
        bool any = false;
        for (int32_t x = 0; x < w_; ++x) {
            const int32_t j = last_[size_t(std::min(w_ - 1, x + o_))];
            reach_[size_t(x)] = j >= 0 && j >= x - o_ ? j : -1;
            any |= reach_[size_t(x)] >= 0;
        }
        if (!any)
            return;
        for (int32_t r = std::max(0, y - o_); r <= std::min(h_ - 1, y + o_); ++r) {
            uint8_t* out = buffer(r);
            const uint8_t* mr = m ? maskRows_[size_t(r % n_)].data() : nullptr;
            for (int32_t x = 0; x < w_; ++x) {
                const int32_t j = reach_[size_t(x)];
                if (j >= 0 && (!mr || mr[x]))
                    out[x] = source[j];
            }
        }
    }

    TUnionBitmap& image_;
    const TileRect area_;
    SeparationMask& mask_;
    const SeparationSet& keep_;
    const int32_t o_, n_, w_, h_;
    std::vector<int32_t> reach_;
    std::vector<int32_t> last_;
    std::vector<std::vector<uint8_t>> maskRows_;
};

} // namespace

TileRect SeparationArea(const TUnionBitmap& image, const VQWorkArea* workArea)
{
    TileRect whole { 0, 0, image.Width, image.Height };
    if (!workArea || !workArea->Mask)
        return whole;
    const QRect& b = workArea->Bounds;
    TileRect area { std::clamp(b.left(), 0, image.Width), std::clamp(b.top(), 0, image.Height), 0, 0 };
    area.right = std::clamp(b.left() + b.width(), area.left, image.Width);
    area.bottom = std::clamp(b.top() + b.height(), area.top, image.Height);
    return area;
}

TMessageCode SeparateColors(TUnionBitmap& image, const VQWorkArea* workArea, const SeparationSet& keep, int overlap)
{
    if (image.BitsPerPixel != 8)
        return ErrNoMemory;
    const TileRect area = SeparationArea(image, workArea);
    if (area.width() <= 0 || area.height() <= 0)
        return NoError;
    SeparationMask mask(workArea, area);
    overlap = std::clamp(overlap, 0, SeparationMaxOverlap);
    if (overlap == 0)
        return separateInPlace(image, area, mask, keep);
    return SeparationSpread(image, area, mask, keep, overlap).Run();
}

TMessageCode MakeSeparationSheet(TUnionBitmap& image, const VQWorkArea* workArea, TSarvikBitmap& sheet)
{
    const TileRect area = SeparationArea(image, workArea);
    RGBQUAD palette[256] {};
    image.GetPalette(0, 256, palette);
    if (area.width() <= 0 || area.height() <= 0 || !sheet.Create(area.width(), area.height(), palette, 8))
        return ErrNoMemory;
    SeparationMask mask(workArea, area);
    SeparationLines lines(image);
    if (!lines.begin(1))
        return ErrNoMemory;
    for (int32_t y = 0; y < area.height(); ++y) {
        const uint8_t* p = image.ReadLineSpan(area.top + y, area.left, area.width());
        if (!p)
            return ErrNoMemory;
        p += area.left;
        const uint8_t* m = mask.present() ? mask.row(y) : nullptr;
        uint8_t* out = sheet.KitHandle.row(y);
        for (int32_t x = 0; x < area.width(); ++x)
            out[x] = p[x] == 1 || (m && !m[x]) ? 255 : 0;
    }
    return NoError;
}
