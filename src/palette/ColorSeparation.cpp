#include "palette/ColorSeparation.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/gdi/RowKernels.h"
#include "platform/kit/KitBitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// The selection of the area as one byte per area column (1 = selected), as
// the work area's own test gives it; none without a work-area mask.
class SeparationMask {
public:
    SeparationMask(const VQWorkArea* workArea, const TileRect& area)
    {
        if (!workArea || !workArea->Mask || !workArea->Mask->KitHandle.allocated)
            return;
        area_ = workArea;
        dx_ = area.left - workArea->Bounds.left();
        dy_ = area.top - workArea->Bounds.top();
        width_ = area.width();
        row_.resize(size_t(std::max(0, width_)));
    }
    bool present() const { return area_ != nullptr; }
    // Area row y; valid until the next call.
    const uint8_t* row(int32_t y) { return piece(y, 0, width_); }
    // Area columns x .. x + n - 1 of area row y; valid as row().
    const uint8_t* piece(int32_t y, int32_t x, int32_t n)
    {
        area_->SelectsSpan(area_->Mask->KitHandle.row(y + dy_), x + dx_, n, row_.data());
        return row_.data();
    }

private:
    const VQWorkArea* area_ = nullptr;
    int32_t dx_ = 0, dy_ = 0, width_ = 0;
    std::vector<uint8_t> row_;
};

// Line access of the image that ends on every way out.
class SeparationLines {
public:
    explicit SeparationLines(TUnionBitmap& image) : image_(image) { }
    bool begin(int buffers) { return open_ = image_.BeginLineAccessN(buffers); }
    ~SeparationLines()
    {
        if (open_)
            image_.EndLineAccess();
    }

private:
    TUnionBitmap& image_;
    bool open_ = false;
};

// The part of a level-0 tile inside the area: its pixels are read where they
// lie, and the tile is captured into the open step and marked changed only
// when one of its bytes is about to change.
struct SeparationPiece {
    int32_t tile = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // image coordinates
    int32_t tileLeft = 0, tileTop = 0;
};

SeparationPiece separationPiece(const TUnionBitmap& image, const TileRect& area, int32_t x, int32_t y)
{
    SeparationPiece piece;
    piece.tile = image.TileIndexOf(x, y);
    const TileRect& r = image.TileRects[0][size_t(piece.tile)];
    piece.left = x;
    piece.top = y;
    piece.right = std::min(area.right, r.right);
    piece.bottom = std::min(area.bottom, r.bottom);
    piece.tileLeft = r.left;
    piece.tileTop = r.top;
    return piece;
}

// The tile's pixels, brought into memory, or none when they cannot be or do
// not cover the piece.
kit::KitBitmap* separationReadTile(TUnionBitmap& image, const SeparationPiece& piece)
{
    if (piece.right <= piece.left || piece.bottom <= piece.top || !image.LoadTile(piece.tile, 0))
        return nullptr;
    kit::KitBitmap& bmp = image.Tiles[0][size_t(piece.tile)]->KitHandle;
    if (!bmp.allocated || piece.bottom - piece.tileTop > bmp.height || piece.right - piece.tileLeft > bmp.width)
        return nullptr;
    return &bmp;
}

kit::KitBitmap* separationWriteTile(TUnionBitmap& image, const SeparationPiece& piece)
{
    kit::KitBitmap* bmp = image.WriteTile(piece.tile);
    if (!bmp || !bmp->allocated || piece.bottom - piece.tileTop > bmp->height
        || piece.right - piece.tileLeft > bmp->width)
        return nullptr;
    return bmp;
}

// ---- row kernels -----------------------------------------------------------

// The kept colours as bits for a nibble lookup: bit h of Low[l] is colour
// 16h + l for h < 8, bit h - 8 of High[l] for the others.
struct SeparationKeepBits {
    explicit SeparationKeepBits(const SeparationSet& keep)
    {
        for (int c = 0; c < 256; ++c) {
            Table[c] = keep[size_t(c)] ? uint8_t(c) : uint8_t(1);
            Kept[c] = keep[size_t(c)] ? 0xFF : 0;
            if (keep[size_t(c)])
                (c < 128 ? Low : High)[c & 15] |= uint8_t(1u << ((c >> 4) & 7));
        }
    }
    alignas(16) uint8_t Low[16] {};
    alignas(16) uint8_t High[16] {};
    uint8_t Table[256] {};  // the overlap-0 result of each colour
    uint8_t Kept[256] {};   // 0xFF for each kept colour
};

bool separationChangesPortable(const uint8_t* p, const uint8_t* m, int32_t n, const SeparationKeepBits& bits)
{
    for (int32_t x = 0; x < n; ++x)
        if ((!m || m[x]) && bits.Table[p[x]] != p[x])
            return true;
    return false;
}

void separationClearPortable(uint8_t* p, const uint8_t* m, int32_t n, const SeparationKeepBits& bits)
{
    for (int32_t x = 0; x < n; ++x)
        p[x] = !m || m[x] ? bits.Table[p[x]] : p[x];
}

void separationKeptPortable(const uint8_t* src, const uint8_t* m, int32_t n, const SeparationKeepBits& bits,
    uint8_t* kept)
{
    for (int32_t x = 0; x < n; ++x)
        kept[x] = !m || m[x] ? bits.Kept[src[x]] : 0;
}

// kept and src are readable o columns before 0 and after n - 1, with no
// kept flag there. The age of a column is the number of source rows since
// the last that reached it (255 at most).
void separationReachPortable(const uint8_t* kept, const uint8_t* src, int32_t n, int o, uint8_t* age, uint8_t* colour)
{
    for (int32_t x = 0; x < n; ++x) {
        int d = o;
        while (d >= -o && !kept[x + d])
            --d;
        if (d >= -o) {
            age[x] = 0;
            colour[x] = src[x + d];
        } else if (age[x] < 255) {
            ++age[x];
        }
    }
}

void separationResultPortable(const uint8_t* age, const uint8_t* colour, const uint8_t* p, const uint8_t* m,
    int32_t n, uint8_t oldest, uint8_t* out)
{
    for (int32_t x = 0; x < n; ++x) {
        const uint8_t made = age[x] <= oldest ? colour[x] : uint8_t(1);
        out[x] = !m || m[x] ? made : p[x];
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define LUMORA_SEPARATION_WIDE 1

struct SeparationWideTables {
    __m256i low, high, bit;
};

__attribute__((target("avx2"))) SeparationWideTables separationWideTables(const SeparationKeepBits& bits)
{
    return { _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bits.Low))),
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bits.High))),
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1,
            2, 4, 8, 16, 32, 64, -128) };
}

__attribute__((target("avx2"))) inline __m256i separationLoad(const uint8_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void separationStore(uint8_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// 0xFF in each byte of v whose colour is kept.
__attribute__((target("avx2"))) inline __m256i separationKeptWide(__m256i v, const SeparationWideTables& t)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i lo = _mm256_and_si256(v, nibble);
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
    // The top bit of each byte picks the high half's table.
    const __m256i row = _mm256_blendv_epi8(_mm256_shuffle_epi8(t.low, lo), _mm256_shuffle_epi8(t.high, lo), v);
    const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(row, _mm256_shuffle_epi8(t.bit, hi)), _mm256_setzero_si256());
    return _mm256_xor_si256(none, _mm256_set1_epi8(-1));
}

// 0xFF in each selected byte.
__attribute__((target("avx2"))) inline __m256i separationSelectedWide(const uint8_t* m)
{
    const __m256i all = _mm256_set1_epi8(-1);
    if (!m)
        return all;
    return _mm256_xor_si256(_mm256_cmpeq_epi8(separationLoad(m), _mm256_setzero_si256()), all);
}

// 0xFF in each selected byte whose colour is not kept.
__attribute__((target("avx2"))) inline __m256i separationDroppedWide(
    __m256i v, const uint8_t* m, const SeparationWideTables& t)
{
    return _mm256_andnot_si256(separationKeptWide(v, t), separationSelectedWide(m));
}

__attribute__((target("avx2"))) bool separationChangesWide(
    const uint8_t* p, const uint8_t* m, int32_t n, const SeparationKeepBits& bits)
{
    const SeparationWideTables t = separationWideTables(bits);
    const __m256i one = _mm256_set1_epi8(1);
    int32_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i v = separationLoad(p + x);
        const __m256i dropped = separationDroppedWide(v, m ? m + x : nullptr, t);
        const __m256i changed = _mm256_andnot_si256(_mm256_cmpeq_epi8(v, one), dropped);
        if (!_mm256_testz_si256(changed, changed))
            return true;
    }
    return separationChangesPortable(p + x, m ? m + x : nullptr, n - x, bits);
}

__attribute__((target("avx2"))) void separationClearWide(
    uint8_t* p, const uint8_t* m, int32_t n, const SeparationKeepBits& bits)
{
    const SeparationWideTables t = separationWideTables(bits);
    const __m256i one = _mm256_set1_epi8(1);
    int32_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i v = separationLoad(p + x);
        const __m256i dropped = separationDroppedWide(v, m ? m + x : nullptr, t);
        separationStore(p + x, _mm256_blendv_epi8(v, one, dropped));
    }
    separationClearPortable(p + x, m ? m + x : nullptr, n - x, bits);
}

__attribute__((target("avx2"))) void separationKeptRowWide(
    const uint8_t* src, const uint8_t* m, int32_t n, const SeparationKeepBits& bits, uint8_t* kept)
{
    const SeparationWideTables t = separationWideTables(bits);
    int32_t x = 0;
    for (; x + 32 <= n; x += 32)
        separationStore(kept + x,
            _mm256_and_si256(separationKeptWide(separationLoad(src + x), t), separationSelectedWide(m ? m + x : nullptr)));
    separationKeptPortable(src + x, m ? m + x : nullptr, n - x, bits, kept + x);
}

__attribute__((target("avx2"))) void separationReachWide(
    const uint8_t* kept, const uint8_t* src, int32_t n, int o, uint8_t* age, uint8_t* colour)
{
    const __m256i one = _mm256_set1_epi8(1);
    int32_t x = 0;
    for (; x + 32 <= n; x += 32) {
        __m256i found = _mm256_setzero_si256();
        __m256i made = _mm256_setzero_si256();
        // The rightmost kept column of the window wins.
        for (int d = o; d >= -o; --d) {
            const __m256i k = separationLoad(kept + x + d);
            made = _mm256_blendv_epi8(made, separationLoad(src + x + d), _mm256_andnot_si256(found, k));
            found = _mm256_or_si256(found, k);
        }
        const __m256i older = _mm256_adds_epu8(separationLoad(age + x), one);
        separationStore(age + x, _mm256_andnot_si256(found, older));
        separationStore(colour + x, _mm256_blendv_epi8(separationLoad(colour + x), made, found));
    }
    separationReachPortable(kept + x, src + x, n - x, o, age + x, colour + x);
}

__attribute__((target("avx2"))) void separationResultWide(const uint8_t* age, const uint8_t* colour, const uint8_t* p,
    const uint8_t* m, int32_t n, uint8_t oldest, uint8_t* out)
{
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i limit = _mm256_set1_epi8(char(oldest));
    int32_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i a = separationLoad(age + x);
        const __m256i inReach = _mm256_cmpeq_epi8(_mm256_min_epu8(a, limit), a);
        __m256i made = _mm256_blendv_epi8(one, separationLoad(colour + x), inReach);
        if (m)
            made = _mm256_blendv_epi8(separationLoad(p + x), made, separationSelectedWide(m + x));
        separationStore(out + x, made);
    }
    separationResultPortable(age + x, colour + x, p + x, m ? m + x : nullptr, n - x, oldest, out + x);
}

bool separationCanUseWide()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

// The row kernels of one separation, wide where the processor allows.
class SeparationKernels {
public:
    explicit SeparationKernels(const SeparationSet& keep) : bits_(keep)
    {
#ifdef LUMORA_SEPARATION_WIDE
        wide_ = separationCanUseWide();
#endif
    }
    // True when a selected pixel of p would change at overlap 0.
    bool changes(const uint8_t* p, const uint8_t* m, int32_t n) const
    {
#ifdef LUMORA_SEPARATION_WIDE
        if (wide_)
            return separationChangesWide(p, m, n, bits_);
#endif
        return separationChangesPortable(p, m, n, bits_);
    }
    // Overlap 0 in place: selected pixels not kept become 1.
    void clear(uint8_t* p, const uint8_t* m, int32_t n) const
    {
#ifdef LUMORA_SEPARATION_WIDE
        if (wide_)
            return separationClearWide(p, m, n, bits_);
#endif
        separationClearPortable(p, m, n, bits_);
    }
    // 0xFF for each selected pixel of a kept colour, else 0.
    void kept(const uint8_t* src, const uint8_t* m, int32_t n, uint8_t* out) const
    {
#ifdef LUMORA_SEPARATION_WIDE
        if (wide_)
            return separationKeptRowWide(src, m, n, bits_, out);
#endif
        separationKeptPortable(src, m, n, bits_, out);
    }
    // Ages each column by one source row, or renews it with the colour of
    // the rightmost kept column within o.
    void reach(const uint8_t* kept, const uint8_t* src, int32_t n, int o, uint8_t* age, uint8_t* colour) const
    {
#ifdef LUMORA_SEPARATION_WIDE
        if (wide_)
            return separationReachWide(kept, src, n, o, age, colour);
#endif
        separationReachPortable(kept, src, n, o, age, colour);
    }
    // The result of selected pixels: the colour of columns no older than
    // oldest, else 1; unselected ones keep p.
    void result(const uint8_t* age, const uint8_t* colour, const uint8_t* p, const uint8_t* m, int32_t n,
        uint8_t oldest, uint8_t* out) const
    {
#ifdef LUMORA_SEPARATION_WIDE
        if (wide_)
            return separationResultWide(age, colour, p, m, n, oldest, out);
#endif
        separationResultPortable(age, colour, p, m, n, oldest, out);
    }

private:
    SeparationKeepBits bits_;
    bool wide_ = false;
};

// ---- overlap 0: each selected pixel keeps its colour or becomes 1 ----------

// A tile at a time: its rows are read in place until the first one that
// changes, which captures the tile; from there on they are rewritten.
TMessageCode separateInPlace(TUnionBitmap& image, const TileRect& area, SeparationMask& mask, const SeparationSet& keep,
    bool& changed)
{
    const SeparationKernels kernels(keep);
    for (int32_t top = area.top; top < area.bottom;) {
        int32_t bottom = area.bottom;
        for (int32_t left = area.left; left < area.right;) {
            const SeparationPiece piece = separationPiece(image, area, left, top);
            kit::KitBitmap* bmp = separationReadTile(image, piece);
            if (!bmp)
                return ErrNoMemory;
            const int32_t n = piece.right - piece.left;
            bool written = false;
            for (int32_t y = piece.top; y < piece.bottom; ++y) {
                const uint8_t* m = mask.present() ? mask.piece(y - area.top, piece.left - area.left, n) : nullptr;
                uint8_t* p = bmp->row(y - piece.tileTop) + (piece.left - piece.tileLeft);
                if (!written) {
                    if (!kernels.changes(p, m, n))
                        continue;
                    if (!(bmp = separationWriteTile(image, piece)))
                        return ErrNoMemory;
                    written = true;
                    changed = true;
                    p = bmp->row(y - piece.tileTop) + (piece.left - piece.tileLeft);
                }
                kernels.clear(p, m, n);
            }
            bottom = piece.bottom;
            left = piece.right;
        }
        top = bottom;
    }
    return NoError;
}

// ---- overlap o > 0 -------------------------------------------------------

// One pass down the area. Source row s (read where it lies) gives each
// column the colour of its last kept, selected pixel within o columns, and
// each column keeps the newest such colour and its age in rows. Result row
// s - o is then complete: the newest row in reach is the last in raster
// order, and it counts while it is at most 2o rows older than s. Rows from
// s - o + 1 down are not written yet, so the sources are the design's own
// pixels.
class SeparationSpread {
public:
    SeparationSpread(TUnionBitmap& image, const TileRect& area, SeparationMask& mask, const SeparationSet& keep,
        int overlap)
        : image_(image), area_(area), mask_(mask), kernels_(keep), o_(overlap), w_(area.width()), h_(area.height()),
          source_(size_t(w_ + 2 * o_)), kept_(size_t(w_ + 2 * o_)), age_(size_t(w_), 255), colour_(size_t(w_)),
          out_(size_t(w_)), written_(image.Tiles[0].size())
    {
    }

    // Whether a pixel changed, once Run is over.
    bool Changed() const { return std::find(written_.begin(), written_.end(), 1) != written_.end(); }

    TMessageCode Run()
    {
        for (int32_t s = 0; s < h_ + o_; ++s) {
            if (s < h_) {
                if (!readSource(s))
                    return ErrNoMemory;
            } else {
                for (uint8_t& a : age_)
                    a = a < 255 ? uint8_t(a + 1) : a;
            }
            if (s - o_ >= 0 && !writeResult(s - o_))
                return ErrNoMemory;
        }
        return NoError;
    }

private:
    bool readSource(int32_t s)
    {
        const int32_t y = area_.top + s;
        uint8_t* source = source_.data() + o_;
        for (int32_t x = area_.left; x < area_.right;) {
            SeparationPiece piece = separationPiece(image_, area_, x, y);
            piece.bottom = y + 1;
            const kit::KitBitmap* bmp = separationReadTile(image_, piece);
            if (!bmp)
                return false;
            std::memcpy(source + (x - area_.left), bmp->row(y - piece.tileTop) + (x - piece.tileLeft),
                size_t(piece.right - x));
            x = piece.right;
        }
        uint8_t* kept = kept_.data() + o_;
        kernels_.kept(source, mask_.present() ? mask_.row(s) : nullptr, w_, kept);
        kernels_.reach(kept, source, w_, o_, age_.data(), colour_.data());
        return true;
    }

    bool writeResult(int32_t r)
    {
        const int32_t y = area_.top + r;
        // Result row r = s - o takes source rows down to r - o = s - 2o.
        const uint8_t oldest = uint8_t(2 * o_);
        for (int32_t x = area_.left; x < area_.right;) {
            SeparationPiece piece = separationPiece(image_, area_, x, y);
            piece.bottom = y + 1;
            const kit::KitBitmap* bmp = separationReadTile(image_, piece);
            if (!bmp)
                return false;
            const int32_t ax = x - area_.left, n = piece.right - x;
            const uint8_t* p = bmp->row(y - piece.tileTop) + (x - piece.tileLeft);
            const uint8_t* m = mask_.present() ? mask_.piece(r, ax, n) : nullptr;
            uint8_t& written = written_[size_t(piece.tile)];
            if (written) {
                // Captured already: the row is rewritten where it lies.
                kit::KitBitmap* target = separationWriteTile(image_, piece);
                if (!target)
                    return false;
                uint8_t* t = target->row(y - piece.tileTop) + (x - piece.tileLeft);
                kernels_.result(age_.data() + ax, colour_.data() + ax, t, m, n, oldest, t);
            } else {
                kernels_.result(age_.data() + ax, colour_.data() + ax, p, m, n, oldest, out_.data());
                if (std::memcmp(out_.data(), p, size_t(n)) != 0) {
                    kit::KitBitmap* target = separationWriteTile(image_, piece);
                    if (!target)
                        return false;
                    std::memcpy(target->row(y - piece.tileTop) + (x - piece.tileLeft), out_.data(), size_t(n));
                    written = 1;
                }
            }
            x = piece.right;
        }
        return true;
    }

    TUnionBitmap& image_;
    const TileRect area_;
    SeparationMask& mask_;
    const SeparationKernels kernels_;
    const int32_t o_, w_, h_;
    // Source row and its kept flags, with o unkept columns each side.
    std::vector<uint8_t> source_;
    std::vector<uint8_t> kept_;
    // Per column: rows since a source row last reached it, and that colour.
    std::vector<uint8_t> age_;
    std::vector<uint8_t> colour_;
    std::vector<uint8_t> out_;
    std::vector<uint8_t> written_;  // per tile: changed by this run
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

TMessageCode SeparateColors(TUnionBitmap& image, const VQWorkArea* workArea, const SeparationSet& keep, int overlap,
    bool* changed)
{
    bool any = false;
    if (changed)
        *changed = false;
    if (image.BitsPerPixel != 8)
        return ErrNoMemory;
    const TileRect area = SeparationArea(image, workArea);
    if (area.width() <= 0 || area.height() <= 0)
        return NoError;
    SeparationMask mask(workArea, area);
    overlap = std::clamp(overlap, 0, SeparationMaxOverlap);
    TMessageCode code;
    if (overlap == 0) {
        code = separateInPlace(image, area, mask, keep, any);
    } else {
        SeparationSpread spread(image, area, mask, keep, overlap);
        code = spread.Run();
        any = spread.Changed();
    }
    if (changed)
        *changed = any;
    return code;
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
