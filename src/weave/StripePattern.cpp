/*
 * Turns stripe lists into pixels. LayStripeRow expands a list into one row of colours,
 * MakeStripePart spreads that row over a part bitmap, and CrossStripes merges the warp and weft
 * parts cell by cell, as a checkerboard or with colours from TStripeMixer. The row is sized by
 * laidLength before the laying functions write it, so both must follow the same laying rules. The
 * mixer carries state from call to call: its caches and the palette's use colour, which it raises
 * for new mixed colours. TurnStripeRaster then rotates a finished pattern, and SearchFillColor
 * finds a value to mark what lies outside it.
 */
#include "weave/StripePattern.h"

#include "colour/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace {

// Pixels one stripe takes: length times repetition, with a negative value of either counted as 0.
// Length 10 laid 3 times gives 30. The product is 64 bits wide because three stripes of 32767 x
// 32767 would already overflow a 32-bit sum.
int64_t span(const TStripeItem& s)
{
    return int64_t(std::max<int16_t>(s.Length, 0)) * int64_t(std::max<int16_t>(s.Repetition, 0));
}

// Writes the stripes of one row, refusing any write past its end.
class RowLayer {
public:
    // The row is borrowed, so the caller's vector must keep its size and outlive the layer.
    RowLayer(std::vector<uint8_t>& row, int bytesPerPixel) : row_(row), bpp_(bytesPerPixel) {}

    void put(const TStripeItem& s)
    {
        const int64_t length = std::max<int16_t>(s.Length, 0);
        // Counted in pixels, not bytes: a 24-bit row of 300 bytes with 90 pixels laid has room for
        // 10 more, and a stripe of length 25 is cut to those 10.
        const int64_t room = int64_t(row_.size()) / bpp_ - at_;
        const int64_t n = std::min(length, room);
        uint8_t* out = row_.data() + size_t(at_) * size_t(bpp_);
        if (bpp_ == 1) {
            std::memset(out, s.ColorIndex, size_t(std::max<int64_t>(n, 0)));
        } else {
            for (int64_t i = 0; i < n; ++i, out += 3) {
                // Blue comes first, the byte order that TStripeRaster::Pixel reads back.
                out[0] = s.Blue;
                out[1] = s.Green;
                out[2] = s.Red;
            }
        }
        // Advances by what was written rather than by the length asked for, so the position cannot
        // pass the end of the row.
        at_ += std::max<int64_t>(n, 0);
    }
    // Lays the set stripes from first to last (backwards when last < first).
    void putRange(const TStripeList& list, int first, int last, int count)
    {
        // The test against last follows the body, so last itself is laid, and first == last lays
        // one stripe.
        const int step = last < first ? -1 : 1;
        for (int c = 0; c < count; ++c)
            for (int i = first;; i += step) {
                if (list[size_t(i)].Set)
                    put(list[size_t(i)]);
                if (i == last)
                    break;
            }
    }

private:
    std::vector<uint8_t>& row_;
    int bpp_;
    int64_t at_ = 0;
};

// Lays the group that starts at stripe i and moves i past it. Stripes A and B with repetition 2
// followed by C with repetition 3 give A B A B, and C starts the next group.
void layForward(const TStripeList& list, int& i, RowLayer& layer)
{
    const int n = int(list.size());
    const TStripeItem& s = list[size_t(i)];
    int last = i;
    for (int j = i + 1; j < n; ++j) {
        // A placeholder neither ends a group nor adds to it.
        if (!list[size_t(j)].Set)
            continue;
        if (list[size_t(j)].Repetition != s.Repetition || list[size_t(j)].Method == smCenter)
            break;
        // Moves on for stripes that joined, so placeholders behind the group stay outside it and
        // are skipped by LayStripeRow.
        last = j;
    }
    layer.putRange(list, i, last, s.Repetition);
    i = last + 1;
}

// Lays a Center stripe and then mirrors the Reverse stripes back to the previous one. Reverse A,
// Reverse B, Center C, with repetition 1 each, end up as A B C B A: the first A B comes from
// layForward, the rest from here.
void layCentre(const TStripeList& list, int i, int lastCentre, RowLayer& layer)
{
    const TStripeItem& centre = list[size_t(i)];
    for (int c = 0; c < centre.Repetition; ++c)
        layer.put(centre);
    for (int k = i - 1; k > lastCentre;) {
        const TStripeItem& s = list[size_t(k)];
        // Normal stripes are passed over here, so they appear once in the row and have no mirrored
        // copy.
        if (!s.Set || s.Method != smReverse) {
            --k;
            continue;
        }
        int low = k;
        for (int m = k - 1; m > lastCentre; --m) {
            const TStripeItem& t = list[size_t(m)];
            if (!t.Set)
                continue;
            // A set stripe of another method or repetition closes the group. The outer loop then
            // looks at that stripe again as a possible start.
            if (t.Method != smReverse || t.Repetition != s.Repetition)
                break;
            low = m;
        }
        // Runs from k down to low, so a group A B of repetition 2 comes back as B A B A.
        layer.putRange(list, k, low, s.Repetition);
        k = low - 1;
    }
}

// Quarter and half turns (and none) map pixels exactly.
void turnPixel(const TStripeRaster& source, int32_t sx, int32_t sy, uint8_t* out)
{
    // Both coordinates must lie inside the source, which TurnStripeRaster checks before the call.
    const int bpp = source.BytesPerPixel;
    std::memcpy(out, source.Row(sy) + size_t(sx) * size_t(bpp), size_t(bpp));
}

// The 24-bit value is split the way TStripeRaster::Pixel joins it, so a filled pixel reads back as
// the same number. MakeOneRepeat finds the corners by that comparison.
void putFill(uint8_t* out, int bpp, uint32_t fill)
{
    if (bpp == 1) {
        out[0] = uint8_t(fill);
        return;
    }
    out[0] = uint8_t(fill >> 16);
    out[1] = uint8_t(fill >> 8);
    out[2] = uint8_t(fill);
}

} // namespace

namespace {

// The laid length summed by a stripe's span: every set stripe once, and the
// Reverse stripes before each Center stripe once more.
template <class Span>
auto laidLength(const TStripeList& list, Span spanOf)
{
    // The sum takes the type the span returns, int64_t for pixels and double for units. front()
    // stands inside decltype and is not evaluated, so an empty list is allowed and gives 0.
    decltype(spanOf(list.front())) sum = 0;
    int lastCentre = -1;
    for (int i = 0; i < int(list.size()); ++i) {
        const TStripeItem& s = list[size_t(i)];
        if (!s.Set)
            continue;
        sum += spanOf(s);
        if (s.Method != smCenter)
            continue;
        // The mirrored copies laid by layCentre. Reverse 10, Normal 5 and Center 4, with
        // repetition 1, sum to 10 + 5 + 4 + 10 = 29.
        for (int k = lastCentre + 1; k < i; ++k)
            if (list[size_t(k)].Set && list[size_t(k)].Method == smReverse)
                sum += spanOf(list[size_t(k)]);
        lastCentre = i;
    }
    return sum;
}

} // namespace

int64_t GetStripeLength(const TStripeList& list)
{
    return laidLength(list, span);
}

double GetStripeLengthInUnit(const TStripeList& list, int unit)
{
    return laidLength(list, [unit](const TStripeItem& s) {
        const double length = unit == suInch ? double(s.Inches) : double(s.Centimetres);
        // Stripes without a pixel length or repetition count as 0, as they do in span, so both
        // lengths are summed over the same stripes.
        return s.Length > 0 && s.Repetition > 0 ? length * s.Repetition : 0.0;
    });
}

int64_t GetStripeThickness(const TStripeList& other, int64_t thickness)
{
    const int64_t length = GetStripeLength(other);
    return length > 0 ? length : thickness;
}

bool LayStripeRow(const TStripeList& list, int bytesPerPixel, std::vector<uint8_t>& row)
{
    const int64_t length = GetStripeLength(list);
    // Tested before the row is allocated, which limits it to 32768 pixels. On failure the caller's
    // row is left as it was.
    if (length <= 0 || length > TStripeRaster::MaxSide)
        return false;
    row.assign(size_t(length) * size_t(bytesPerPixel), 0);
    RowLayer layer(row, bytesPerPixel);
    int lastCentre = -1;
    // The loop header does not advance i, so each branch has to do it, layForward through its
    // reference.
    for (int i = 0; i < int(list.size());) {
        const TStripeItem& s = list[size_t(i)];
        if (!s.Set) {
            ++i;
        } else if (s.Method == smCenter) {
            // Must run before lastCentre is updated, because it mirrors back to the previous
            // Center stripe.
            layCentre(list, i, lastCentre, layer);
            lastCentre = i++;
        } else {
            layForward(list, i, layer);
        }
    }
    return true;
}

TMessageCode MakeStripePart(const TStripeList& list, int64_t height, int bytesPerPixel, bool weft, TStripeRaster& part)
{
    std::vector<uint8_t> row;
    // The height is checked while still 64 bits wide, so the casts to int32_t below cannot cut it.
    if (height <= 0 || height > TStripeRaster::MaxSide || !LayStripeRow(list, bytesPerPixel, row))
        return ErrNoMemory;
    const int32_t length = int32_t(row.size() / size_t(bytesPerPixel));
    TStripeRaster& laid = part;
    if (!weft) {
        // Reshape does not clear the pixels. That is enough here because the loop overwrites each
        // row in full.
        if (!laid.Reshape(length, int32_t(height), bytesPerPixel))
            return ErrNoMemory;
        for (int32_t y = 0; y < laid.Height; ++y)
            std::memcpy(laid.Row(y), row.data(), row.size());
        return 0;
    }
    // The laid rows turned a quarter counter-clockwise: row v of the part is
    // the colour laid at length - 1 - v, across the whole width.
    if (!laid.Reshape(int32_t(height), length, bytesPerPixel))
        return ErrNoMemory;
    for (int32_t v = 0; v < laid.Height; ++v) {
        // A list laid as A B C gives rows C, B, A from the top down.
        const uint8_t* colour = row.data() + size_t(length - 1 - v) * size_t(bytesPerPixel);
        uint8_t* out = laid.Row(v);
        if (bytesPerPixel == 1) {
            std::memset(out, colour[0], size_t(laid.Width));
            continue;
        }
        for (int32_t x = 0; x < laid.Width; ++x, out += 3)
            std::memcpy(out, colour, 3);
    }
    return 0;
}

// Scales the overlap to a weight in 63rds: 50 gives 31, 100 gives 63 and 1 gives 0, which leaves
// the warp colour unchanged. The caches hold one entry for each pair of bytes, 256 x 256.
TStripeMixer::TStripeMixer(TPalette* palette, int overlap)
    : palette_(palette), weight_(std::clamp(overlap, 1, 100) * 63 / 100), cache8_(65536, 0)
{
    for (int c = 0; c < 3; ++c) {
        cache24_[size_t(c)].assign(65536, 0);
        known24_[size_t(c)].assign(65536, 0);
    }
    if (palette_)
        HighestIndex = palette_->GetUseColor();
}

uint8_t TStripeMixer::MixIndex(uint8_t a, uint8_t b)
{
    // Index 0 gives way to the other colour and needs no palette entry. Two different non-zero
    // indices do need the palette, so it must not be null for them.
    if (a == b || b == 0)
        return a;
    if (a == 0)
        return b;
    // 0 means not mixed yet, which works because the indices stored below are 1 or higher.
    uint8_t& cached = cache8_[size_t(a) << 8 | b];
    if (cached)
        return cached;
    const int use = palette_->GetUseColor();
    // New entries end at index 251, taken when 250 are in use, so 255 cannot be confused with a
    // mixed colour.
    if (use >= 251)
        return 255;
    const TColorData& w = palette_->GetColorData(a);
    const TColorData& f = palette_->GetColorData(b);
    // A weighted mean, rounded down. With weight 31, warp 200 and weft 100 give (32 x 200 + 31 x
    // 100) / 63 = 150.
    auto mix = [this](int x, int y) { return uint8_t(((63 - weight_) * x + weight_ * y) / 63); };
    const uint8_t red = mix(w.GetRed(), f.GetRed());
    const uint8_t green = mix(w.GetGreen(), f.GetGreen());
    const uint8_t blue = mix(w.GetBlue(), f.GetBlue());
    // An equal colour is reused before a new entry is taken. The search starts at 2 because the
    // crossing treats indices 0 and 1 as no colour.
    for (int i = 2; i <= use; ++i) {
        const TColorData& e = palette_->GetColorData(i);
        if (e.GetRed() == red && e.GetGreen() == green && e.GetBlue() == blue)
            return cached = uint8_t(i);
    }
    const int index = use + 1;
    palette_->SetUseColor(uint16_t(index));
    palette_->SetRGB(index, red, green, blue);
    HighestIndex = std::max(HighestIndex, index);
    return cached = uint8_t(index);
}

uint8_t TStripeMixer::MixChannel(int channel, uint8_t a, uint8_t b)
{
    if (a == b)
        return a;
    const size_t key = size_t(a) << 8 | b;
    // Needs a flag of its own, since 0 is a valid mixed value and cannot stand for an empty cache
    // entry.
    if (!known24_[size_t(channel)][key]) {
        cache24_[size_t(channel)][key] = uint8_t(((63 - weight_) * a + weight_ * b) / 63);
        known24_[size_t(channel)][key] = 1;
    }
    return cache24_[size_t(channel)][key];
}

namespace {

// One row of the pattern crossed in place: the warp's colours are already in w.
bool crossRow(uint8_t* w, const uint8_t* f, int32_t r, int32_t width, bool eight, int method, TStripeMixer& mixer)
{
    if (eight) {
        for (int32_t c = 0; c < width; ++c) {
            // A weft index of 0 or 1 counts as no colour and lets the warp show.
            if (f[c] <= 1)
                continue;
            if (w[c] <= 1 || (method == cmGauze && ((r + c) & 1))) {
                w[c] = f[c];
            } else if (method == cmMixture) {
                const uint8_t mixed = mixer.MixIndex(w[c], f[c]);
                // Stops in the middle of the row: cells to the left are already crossed, the
                // others still hold the warp.
                if (mixed == 255)
                    return false;
                w[c] = mixed;
            }
        }
        return true;
    }
    for (int32_t c = 0; c < width; ++c) {
        uint8_t* wp = w + size_t(c) * 3;
        const uint8_t* fp = f + size_t(c) * 3;
        // 24-bit colours have no value for an empty thread, so the method alone decides here.
        if (method == cmGauze) {
            if ((r + c) & 1)
                std::memcpy(wp, fp, 3);
        } else {
            for (int k = 0; k < 3; ++k)
                wp[k] = mixer.MixChannel(k, wp[k], fp[k]);
        }
    }
    return true;
}

// Gauze on 8 bits, reading the warp and writing the pattern in one pass:
// the weft shows where it has a colour and the warp has none, or on the odd
// cells of the checkerboard. Sixteen cells at a time with byte masks.
void gauzeRow8(uint8_t* out, const uint8_t* w, const uint8_t* f, int32_t r, int32_t width)
{
    // Words are little-endian, so 0xFF00 marks the bytes 1, 3, 5 for an even row and 0x00FF the
    // bytes 0, 2, 4 for an odd one. Blocks start at multiples of 16, so one mask fits them all.
    const uint8_t odd = uint8_t(r & 1);
    const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
    // Byte c of a 16-cell block is an odd cell when (c ^ r) is odd.
    const __m128i oddCells = _mm_set1_epi16(odd ? 0x00FF : int16_t(0xFF00));
    int32_t c = 0;
    for (; c + 16 <= width; c += 16) {
        const __m128i fv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + c));
        const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + c));
        // Subtracting 1 with saturation turns 0 and 1 into 0 and leaves larger values above it, so
        // the comparison with 0 means "index <= 1".
        const __m128i weftNone = _mm_cmpeq_epi8(_mm_subs_epu8(fv, one), zero);
        const __m128i warpNone = _mm_cmpeq_epi8(_mm_subs_epu8(wv, one), zero);
        const __m128i take = _mm_andnot_si128(weftNone, _mm_or_si128(warpNone, oddCells));
        // Both inputs are loaded before this store, so out may be the warp row itself, as in the
        // in-place crossing.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c),
            _mm_or_si128(_mm_and_si128(take, fv), _mm_andnot_si128(take, wv)));
    }
    // The cells left after the last full block, by the same rule: of 37 cells the blocks cover 0
    // to 31 and this loop 32 to 36.
    for (; c < width; ++c) {
        const bool take = f[c] > 1 && (w[c] <= 1 || ((uint8_t(c) ^ odd) & 1));
        out[c] = take ? f[c] : w[c];
    }
}

} // namespace

bool CrossStripes(TStripeRaster& pattern, const TStripeRaster& weft, int method, TStripeMixer& mixer)
{
    return CrossStripes(pattern, pattern, weft, method, mixer);
}

bool CrossStripes(TStripeRaster& pattern, const TStripeRaster& warp, const TStripeRaster& weft, int method,
    TStripeMixer& mixer)
{
    // Separate rasters need the warp copied in. In place, the warp's pixels are already there.
    const bool apart = &pattern != &warp;
    if (apart && !pattern.Reshape(warp.Width, warp.Height, warp.BytesPerPixel))
        return true;
    // Crossing covers the area both parts share, and beyond it the warp's colours stay. Both parts
    // must have the same pixel size, since the weft row is read with the warp's.
    const int32_t width = std::min(warp.Width, weft.Width);
    const int32_t height = std::min(warp.Height, weft.Height);
    const bool eight = warp.BytesPerPixel == 1;
    const size_t stride = size_t(warp.Stride());
    const size_t crossed = size_t(std::max(width, 0)) * size_t(warp.BytesPerPixel);
    for (int32_t r = 0; r < warp.Height; ++r) {
        uint8_t* out = pattern.Row(r);
        const uint8_t* w = warp.Row(r);
        if (r >= height) {
            if (apart)
                std::memcpy(out, w, stride);
            continue;
        }
        if (eight && method == cmGauze) {
            gauzeRow8(out, w, weft.Row(r), r, width);
        } else {
            // crossRow works on a row that already holds the warp, so that part is copied first.
            if (apart)
                std::memcpy(out, w, crossed);
            if (!crossRow(out, weft.Row(r), r, width, eight, method, mixer)) {
                // The rows not crossed keep the warp's colours.
                if (apart)
                    for (int32_t rest = r + 1; rest < warp.Height; ++rest)
                        std::memcpy(pattern.Row(rest), warp.Row(rest), stride);
                // Reshape may have left old pixels here, so the end of the stopped row is filled
                // as well.
                if (apart && crossed < stride)
                    std::memcpy(out + crossed, w + crossed, stride - crossed);
                return false;
            }
        }
        if (apart && crossed < stride)
            std::memcpy(out + crossed, w + crossed, stride - crossed);
    }
    return true;
}

bool PatternFitsImage(int32_t width, int32_t height, float angle, int32_t imageWidth, int32_t imageHeight)
{
    // Sizes the turned bounding box. Truncating each term drops the tiny remainder that cos leaves
    // at 90 degrees, so 100 x 50 becomes exactly 50 x 100.
    const float a = float(angle * 0.017453292519943295);
    const float c = std::cos(a), s = std::sin(a);
    const int64_t turnedWidth = std::llabs(int64_t(std::trunc(c * float(width))))
        + std::llabs(int64_t(std::trunc(s * float(height))));
    const int64_t turnedHeight = std::llabs(int64_t(std::trunc(s * float(width))))
        + std::llabs(int64_t(std::trunc(c * float(height))));
    return turnedWidth <= imageWidth && turnedHeight <= imageHeight;
}

bool TurnStripeRaster(const TStripeRaster& source, int angle, uint32_t fill, TStripeRaster& turned)
{
    if (source.Empty())
        return false;
    const int bpp = source.BytesPerPixel;
    // Brings the angle into 0..359, so that -90 becomes 270.
    const int quarter = ((angle % 360) + 360) % 360;
    const double a = quarter * 3.141592653589793 / 180.0;
    double c = std::cos(a), s = std::sin(a);
    if (quarter % 90 == 0) {  // exact for the quarter turns
        c = quarter == 0 ? 1 : quarter == 180 ? -1 : 0;
        s = quarter == 90 ? 1 : quarter == 270 ? -1 : 0;
    }
    const double w = source.Width, h = source.Height;
    const int64_t width = int64_t(std::lround(std::abs(c) * w + std::abs(s) * h));
    const int64_t height = int64_t(std::lround(std::abs(s) * w + std::abs(c) * h));
    // Built aside and moved at the end, so a failure leaves turned untouched.
    TStripeRaster out;
    if (width > TStripeRaster::MaxSide || height > TStripeRaster::MaxSide
        || !out.Create(int32_t(std::max<int64_t>(width, 1)), int32_t(std::max<int64_t>(height, 1)), bpp))
        return false;
    // Counter-clockwise on screen (y down): a target point (x', y') about
    // the centre comes from (x' c - y' s, x' s + y' c) of the source.
    for (int32_t v = 0; v < out.Height; ++v) {
        uint8_t* row = out.Row(v);
        // Measured from pixel centres, hence the 0.5. At 180 degrees and width 4, column 0 has dx
        // -1.5 and samples 1.5 + 2 = 3.5, which is column 3.
        const double dy = v + 0.5 - out.Height / 2.0;
        for (int32_t u = 0; u < out.Width; ++u) {
            const double dx = u + 0.5 - out.Width / 2.0;
            const int64_t sx = int64_t(std::floor(dx * c - dy * s + w / 2));
            const int64_t sy = int64_t(std::floor(dx * s + dy * c + h / 2));
            uint8_t* p = row + size_t(u) * size_t(bpp);
            if (sx >= 0 && sy >= 0 && sx < source.Width && sy < source.Height)
                turnPixel(source, int32_t(sx), int32_t(sy), p);
            else
                putFill(p, bpp, fill);
        }
    }
    turned = std::move(out);
    return true;
}

uint32_t SearchFillColor(const TStripeRaster& pattern)
{
    std::array<bool, 256> used {};
    for (int32_t y = 0; y < pattern.Height; ++y) {
        const uint8_t* row = pattern.Row(y);
        for (int32_t i = 0; i < pattern.Stride(); ++i)
            used[row[i]] = true;
    }
    // The smallest byte missing from every channel. As a number it has that byte as red, so no
    // pattern pixel can equal it.
    for (int v = 0; v < 256; ++v)
        if (!used[size_t(v)])
            return uint32_t(v);
    return 0;
}
