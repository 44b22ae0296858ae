#include "repeat/PatternPaint.h"

#include "imaging/SarvikRandom.h"
#include "imaging/UnionBitmap.h"
#include "pens/BrushStamps.h"
#include "platform/RandomSource.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <emmintrin.h>
#include <type_traits>

namespace {

// A non-negative pick of 30 bits from two draws of the program's generator.
inline int32_t patternPick()
{
    return TSarvikRandom::Rand() << 15 | TSarvikRandom::Rand();
}

// The same from a run of draws held for a dab.
inline int32_t patternPick(platform::RandomRun& draws)
{
    const int32_t high = draws.Next15();
    return high << 15 | draws.Next15();
}

struct NoDraws { };

// n mod d for any 32-bit n and d > 0 by two multiplies (Lemire's remainder),
// as exact as %: the irregular pen takes one a pixel.
class Remainder {
public:
    explicit Remainder(uint32_t d) : d_(d), m_(d > 0 ? ~uint64_t(0) / d + 1 : 0) { }
    uint32_t Of(uint32_t n) const
    {
        const uint64_t low = m_ * n;
        return uint32_t((static_cast<unsigned __int128>(low) * d_) >> 64);
    }

private:
    uint64_t d_;
    uint64_t m_;
};

// Mask bitmaps hold a byte a pixel beside palette designs and a bit a pixel
// (most significant first) beside full-colour ones.
inline bool maskSet(const uint8_t* row, int32_t x, bool bytes)
{
    return bytes ? row[x] != 0 : (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

inline void joinLayer(uint8_t* row, int32_t x, bool bytes)
{
    if (bytes)
        row[x] = 0;
    else
        row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
}

// Holds line access on the surface's bitmaps; ok() false when one could not
// begin (those begun are ended again).
class SurfaceAccess {
public:
    explicit SurfaceAccess(const TPatternSurface& s)
    {
        for (TUnionBitmap* b : { s.Image, s.LayerMask, s.MaskArea }) {
            if (!b)
                continue;
            if (!b->BeginLineAccess()) {
                ok_ = false;
                return;
            }
            held_[count_++] = b;
        }
    }
    ~SurfaceAccess()
    {
        while (count_ > 0)
            held_[--count_]->EndLineAccess();
    }
    SurfaceAccess(const SurfaceAccess&) = delete;
    SurfaceAccess& operator=(const SurfaceAccess&) = delete;
    bool ok() const { return ok_; }

private:
    TUnionBitmap* held_[3] {};
    int count_ = 0;
    bool ok_ = true;
};

// The rows of one canvas row a painter works on.
struct SurfaceRows {
    uint8_t* image = nullptr;
    uint8_t* layer = nullptr;
    const uint8_t* maskArea = nullptr;
    bool layerBytes = true;
    bool maskAreaBytes = true;
};

SurfaceRows readRows(const TPatternSurface& s, int32_t y, int32_t x, int32_t length)
{
    SurfaceRows r;
    r.image = s.Image->ReadLineSpan(y, x, length);
    if (s.LayerMask) {
        r.layer = s.LayerMask->ReadLineSpan(y, x, length);
        r.layerBytes = s.LayerMask->BitsPerPixel == 8;
    }
    if (s.MaskArea) {
        r.maskArea = s.MaskArea->ReadLineSpan(y, x, length);
        r.maskAreaBytes = s.MaskArea->BitsPerPixel == 8;
    }
    return r;
}

void writeRows(const TPatternSurface& s, int32_t y, int32_t x, int32_t length)
{
    if (s.LayerMask)
        s.LayerMask->WriteLineSpan(y, x, length);
    s.Image->WriteLineSpan(y, x, length);
}

// The tests of a pixel that do not depend on the motif: the mask area, and on
// palette designs protection and the colour selection.
inline bool pixelOpen(const TPatternSurface& s, const SurfaceRows& r, int32_t x, bool palette)
{
    if (r.maskArea && maskSet(r.maskArea, x, r.maskAreaBytes))
        return false;
    if (palette) {
        const uint8_t current = r.image[x];
        if (s.Protected && s.Protected[current])
            return false;
        if (s.Chosen && !s.Chosen[current])
            return false;
    }
    return true;
}

inline void put3(uint8_t* p, uint32_t packed)
{
    p[0] = uint8_t(packed >> 16);
    p[1] = uint8_t(packed >> 8);
    p[2] = uint8_t(packed);
}

bool regularReady(const TPatternSource& src)
{
    return src.Width > 0 && src.Height > 0 && src.Tile.Width == src.Width && src.Tile.Height == src.Height
        && src.TileMask.Width == src.Width && src.TileMask.Height == src.Height;
}

// ---- the spread pens: one loop per combination of the per-dab modes ----------------

struct DabFrame {
    int32_t x0 = 0;  // canvas column of window column 0
    int32_t y0 = 0;
    int32_t lo = 0;
    int32_t hi = 0;
    int32_t colPhase = 0;
    int32_t rowPhase = 0;
};

// The level-0 tiles of one bitmap a dab writes, each taken once (brought in,
// held, captured into the open undo step and marked changed, as a line write
// takes it) and its rows then worked where they lie. A dab of the largest
// size reaches at most four tiles; more only replace the ones kept.
class DabTiles {
public:
    explicit DabTiles(TUnionBitmap* bitmap) : bitmap_(bitmap) { }

    // Row y of the tile holding column x, in place, with the tile's columns
    // [left, right); none when the tile has no pixels.
    uint8_t* Row(int32_t x, int32_t y, int32_t& left, int32_t& right)
    {
        for (int i = 0; i < count_; ++i) {
            const Taken& t = taken_[size_t(i)];
            if (x >= t.Left && x < t.Right && y >= t.Top && y < t.Bottom) {
                left = t.Left;
                right = t.Right;
                return t.First + size_t(y - t.Top) * t.Stride;
            }
        }
        const int32_t tile = bitmap_->TileIndexOf(x, y);
        uint8_t* row = bitmap_->HeldWriteTileRow(tile, y);
        if (!row)
            return nullptr;
        const TileRect& rect = bitmap_->TileRects[0][size_t(tile)];
        const size_t stride = size_t(bitmap_->Tiles[0][size_t(tile)]->KitHandle.bytesPerLine);
        Taken& t = taken_[size_t(next_)];
        t = Taken { rect.left, rect.top, rect.right, rect.bottom, row - size_t(y - rect.top) * stride, stride };
        next_ = (next_ + 1) % int(taken_.size());
        count_ = std::max(count_, next_ == 0 ? int(taken_.size()) : next_);
        left = rect.left;
        right = rect.right;
        return row;
    }

private:
    struct Taken {
        int32_t Left, Top, Right, Bottom;
        uint8_t* First;  // the tile's top row
        size_t Stride;
    };
    TUnionBitmap* bitmap_;
    std::array<Taken, 4> taken_ {};
    int count_ = 0;
    int next_ = 0;
};

// The tests of a pixel that do not depend on the motif, from the mask area's
// row (as read through the line, canvas columns) and the pixel's present
// value.
inline bool pixelOpenAt(const TPatternSurface& s, const uint8_t* maskArea, bool maskAreaBytes, int32_t x,
    uint8_t current, bool palette)
{
    if (maskArea && maskSet(maskArea, x, maskAreaBytes))
        return false;
    if (palette) {
        if (s.Protected && s.Protected[current])
            return false;
        if (s.Chosen && !s.Chosen[current])
            return false;
    }
    return true;
}

// The regular pen on palette designs without guards: n motif pixels laid
// where the motif's shape holds (and, with the crayon's draws, where the
// pixel's draw is below the threshold), 16 at a time, and the layer's mask
// bytes (none without a mask) cleared there.
inline void layMotifBytes(uint8_t* out, uint8_t* layer, const uint8_t* tile, const uint8_t* shape,
    const int32_t* draws, int32_t threshold, int32_t n)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i below = _mm_set1_epi32(threshold);
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i keep = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(shape + i)), zero);
        keep = _mm_xor_si128(keep, _mm_cmpeq_epi8(zero, zero));
        if (draws) {
            const auto drawsBelow = [&](int32_t at) {
                return _mm_cmplt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(draws + i + at)), below);
            };
            const __m128i kept = _mm_packs_epi16(_mm_packs_epi32(drawsBelow(0), drawsBelow(4)),
                _mm_packs_epi32(drawsBelow(8), drawsBelow(12)));
            keep = _mm_and_si128(keep, kept);
        }
        const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i put = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
            _mm_or_si128(_mm_and_si128(keep, put), _mm_andnot_si128(keep, was)));
        if (layer) {
            const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(layer + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(layer + i), _mm_andnot_si128(keep, mask));
        }
    }
    for (; i < n; ++i) {
        if (!shape[i] || (draws && draws[i] >= threshold))
            continue;
        out[i] = tile[i];
        if (layer)
            layer[i] = 0;
    }
}

template <bool Palette, bool Regular, bool Crayon, bool Layer, bool Guard>
void dabRows(const TPatternSurface& s, const TPatternSource& src, const TBrushStamps& stamps, const TPatternDab& dab,
    const DabFrame& f)
{
    constexpr int32_t bpp = Palette ? 1 : 3;
    const int32_t width = s.Image->Width, height = s.Image->Height;
    const int32_t W = src.Width, H = src.Height;
    const int32_t colours = Palette ? int32_t(src.Colours.size()) : int32_t(src.Pixels.size());
    if (!Regular && colours == 0)
        return;
    DabTiles image(s.Image);
    DabTiles layer(s.LayerMask);
    // The crayon's and the irregular pen's draws, the program's sequence held
    // for the dab; a span's draws are taken at once where each pixel takes
    // the same number (one for the regular crayon, two for a plain
    // irregular pen).
    std::conditional_t<Crayon || !Regular, platform::RandomRun, NoDraws> draws;
    constexpr bool SpanCrayon = Crayon && Regular;
    constexpr bool SpanPicks = !Regular && !Crayon && !Guard;
    std::array<int32_t, 2 * (TBrushStamps::Side + 1)> drawn;
    const Remainder remainder(uint32_t(std::max(colours, 1)));
    const bool layerBytes = Layer && s.LayerMask->BitsPerPixel == 8;
    const bool maskAreaBytes = !s.MaskArea || s.MaskArea->BitsPerPixel == 8;
    for (int32_t i = f.lo; i <= f.hi; ++i) {
        const int32_t cy = f.y0 + i;
        if (cy < 0 || cy >= height)
            continue;
        const TBrushStamps::Run run = stamps.RowRun(dab.Shape, dab.Size, i);
        const int32_t j0 = std::max<int32_t>({ run.First, f.lo, -f.x0 });
        const int32_t j1 = std::min<int32_t>({ run.Last, f.hi, width - 1 - f.x0 });
        if (j0 > j1)
            continue;
        const int32_t spanX = f.x0 + j0, spanEnd = f.x0 + j1 + 1;
        size_t next = 0;
        if constexpr (SpanCrayon)
            draws.Fill15(drawn.data(), spanEnd - spanX);
        if constexpr (SpanPicks)
            draws.Fill15(drawn.data(), 2 * (spanEnd - spanX));
        const uint8_t* maskArea = nullptr;
        if constexpr (Guard) {
            if (s.MaskArea)
                maskArea = s.MaskArea->ReadLineSpan(cy, spanX, spanEnd - spanX);
        }
        const uint8_t* tileRow = nullptr;
        const uint8_t* shapeRow = nullptr;
        int32_t c = 0;
        if constexpr (Regular) {
            const int32_t r = (f.rowPhase + i) % H;
            tileRow = src.Tile.Row(r);
            shapeRow = src.TileMask.Row(r);
            c = (f.colPhase + j0) % W;
        }
        // Part by part, each inside one tile of the image and of the layer's mask.
        for (int32_t cx = spanX; cx < spanEnd;) {
            int32_t imageLeft = 0, partEnd = 0;
            uint8_t* out = image.Row(cx, cy, imageLeft, partEnd);
            partEnd = std::min(partEnd, spanEnd);
            int32_t layerLeft = 0;
            uint8_t* layerRow = nullptr;
            if constexpr (Layer) {
                int32_t layerRight = 0;
                layerRow = layer.Row(cx, cy, layerLeft, layerRight);
                partEnd = std::min(partEnd, layerRight);
            }
            if (!out || (Layer && !layerRow))
                break;
            out += size_t(cx - imageLeft) * bpp;
            if constexpr (Palette && Regular && !Guard) {
                if (!Layer || layerBytes) {
                    // A period of the motif at a time.
                    uint8_t* layerAt = Layer ? layerRow + (cx - layerLeft) : nullptr;
                    while (cx < partEnd) {
                        const int32_t n = std::min(partEnd - cx, W - c);
                        const int32_t* crayon = Crayon ? drawn.data() + (cx - spanX) : nullptr;
                        layMotifBytes(out, layerAt, tileRow + c, shapeRow + c, crayon, dab.CrayonThreshold, n);
                        out += n;
                        layerAt = Layer ? layerAt + n : nullptr;
                        cx += n;
                        c = c + n == W ? 0 : c + n;
                    }
                    continue;
                }
            }
            for (; cx < partEnd; ++cx, out += bpp) {
                int32_t u = c;
                if constexpr (Regular) {
                    if (++c == W)
                        c = 0;
                }
                if constexpr (SpanCrayon) {
                    if (drawn[next++] >= dab.CrayonThreshold)
                        continue;
                } else if constexpr (Crayon) {
                    if (draws.Next15() >= dab.CrayonThreshold)
                        continue;
                }
                if constexpr (Guard) {
                    if (!pixelOpenAt(s, maskArea, maskAreaBytes, cx, *out, Palette))
                        continue;
                }
                if constexpr (Regular) {
                    if (!shapeRow[u])
                        continue;
                    if constexpr (Palette)
                        *out = tileRow[u];
                    else
                        std::memcpy(out, tileRow + u * 3, 3);
                } else {
                    int32_t k = 0;
                    if constexpr (SpanPicks) {
                        k = int32_t(remainder.Of(uint32_t(drawn[next] << 15 | drawn[next + 1])));
                        next += 2;
                    } else {
                        k = patternPick(draws) % colours;
                    }
                    if constexpr (Palette)
                        *out = src.Colours[size_t(k)];
                    else
                        put3(out, src.Pixels[size_t(k)]);
                }
                if constexpr (Layer)
                    joinLayer(layerRow, cx - layerLeft, layerBytes);
            }
        }
    }
}

// Calls f with one std::bool_constant per flag, so that each combination
// runs its own instantiation.
template <typename F, bool... Done>
void withFlags(F&& f)
{
    f(std::bool_constant<Done> {}...);
}
template <typename F, bool... Done, typename... Rest>
void withFlags(F&& f, bool first, Rest... rest)
{
    if (first)
        withFlags<F, Done..., true>(std::forward<F>(f), rest...);
    else
        withFlags<F, Done..., false>(std::forward<F>(f), rest...);
}

} // namespace

int32_t TilePhase(int32_t value, int32_t origin, int32_t period)
{
    if (period < 1)
        return 0;
    const int32_t r = int32_t((int64_t(value) - origin) % period);
    return r < 0 ? r + period : r;
}

void MakePatternSource(const TPatternMotif& motif, int function, int direction, TPatternSource& source)
{
    source = TPatternSource {};
    source.Depth = motif.Depth;
    source.Origin = motif.Origin;
    source.Width = motif.Width;
    source.Height = motif.Height;
    if (function == pfRegular) {
        source.Tile = motif.Motif;
        source.TileMask = motif.Mask;
        ApplyDirection(source.Tile, source.TileMask, direction);
    } else if (function == pfIrregular) {
        if (motif.Depth == 8)
            source.Colours = MotifColours(motif.Motif, motif.Mask);
        else
            // Only pixels under the shape: the rest of the motif's rectangle
            // holds the key colour, which would be painted into the design.
            source.Pixels = MotifInsidePixels(motif.Motif, motif.Mask);
    }
}

bool PatternSetHLine(const TPatternSurface& s, const TPatternSource& src, int function, int32_t x, int32_t y,
    int32_t length)
{
    TUnionBitmap* image = s.Image;
    if (!image || y < 0 || y >= image->Height || (function != pfRegular && function != pfIrregular))
        return true;
    const bool palette = image->BitsPerPixel == 8;
    if (palette != (src.Depth == 8) || (function == pfRegular && !regularReady(src)))
        return true;
    const int32_t first = std::max(x, 0), last = std::min(x + length - 1, image->Width - 1);
    if (first > last)
        return true;
    const SurfaceAccess access(s);
    if (!access.ok())
        return false;
    SurfaceRows rows = readRows(s, y, first, last - first + 1);
    const int32_t bpp = palette ? 1 : 3;
    int32_t c = TilePhase(first, src.Origin.x(), src.Width);
    const int32_t r = TilePhase(y, src.Origin.y(), src.Height);
    const int32_t colours = palette ? int32_t(src.Colours.size()) : int32_t(src.Pixels.size());
    for (int32_t cx = first; cx <= last; ++cx) {
        uint8_t* out = rows.image + size_t(cx) * size_t(bpp);
        int32_t u = c;
        if (function == pfRegular && ++c == src.Width)
            c = 0;
        uint32_t value = 0;
        if (function == pfRegular) {
            if (palette) {
                value = src.Tile.Row(r)[u];
                if (value == 0)
                    continue;
            } else {
                if (!src.TileMask.Row(r)[u])
                    continue;
                value = src.Tile.Value(u, r);
            }
        } else {
            if (colours == 0)
                continue;
            const int32_t k = patternPick() % colours;
            value = palette ? src.Colours[size_t(k)] : src.Pixels[size_t(k)];
            if (palette && value == 0)
                continue;
        }
        if (!pixelOpen(s, rows, cx, palette))
            continue;
        if (palette)
            *out = uint8_t(value);
        else
            put3(out, value);
        if (rows.layer)
            joinLayer(rows.layer, cx, rows.layerBytes);
    }
    writeRows(s, y, first, last - first + 1);
    return true;
}

bool PatternSpreadDab(const TPatternSurface& s, const TPatternSource& src, int function, const TBrushStamps& stamps,
    const TPatternDab& dab)
{
    TUnionBitmap* image = s.Image;
    if (!image || !TBrushStamps::HasStamp(dab.Shape, dab.Size) || (function != pfRegular && function != pfIrregular))
        return true;
    const bool palette = image->BitsPerPixel == 8;
    const bool regular = function == pfRegular;
    if (palette != (src.Depth == 8) || (regular && !regularReady(src)))
        return true;
    DabFrame f;
    f.x0 = dab.X - TBrushStamps::Centre;
    f.y0 = dab.Y - TBrushStamps::Centre;
    f.lo = TBrushStamps::ScanFirst(dab.Size);
    f.hi = TBrushStamps::ScanLast(dab.Size);
    if (regular) {
        f.colPhase = TilePhase(f.x0, src.Origin.x(), src.Width);
        f.rowPhase = TilePhase(f.y0, src.Origin.y(), src.Height);
    }
    const SurfaceAccess access(s);
    if (!access.ok())
        return false;
    const bool guard = s.MaskArea || (palette && (s.Protected || s.Chosen));
    withFlags(
        [&](auto pal, auto reg, auto crayon, auto layer, auto guarded) {
            dabRows<decltype(pal)::value, decltype(reg)::value, decltype(crayon)::value, decltype(layer)::value,
                decltype(guarded)::value>(s, src, stamps, dab, f);
        },
        palette, regular, dab.CrayonThreshold >= 0, s.LayerMask != nullptr, guard);
    return true;
}
