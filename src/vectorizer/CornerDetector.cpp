// Corner detection over a grey copy of the image: gradient products of
// fixed 3 x 3 kernels, summed under a 12 x 12 Gaussian window, the Harris
// response normalised to 1000, kept from 500 up where it is a 3 x 3 maximum.
//
// The window sums need the products of 12 rows around a row and the
// suppression the responses of 3 rows, so grey rows, products and responses
// live in small rings of rows. The suppression compares normalised values,
// and the normalising maximum is known only at the end, so the pixels that
// may still reach the threshold are kept with their neighbours' responses
// and judged once the maximum is known.
#include "vectorizer/ImageVectorizer.h"
#include "vectorizer/VectorizerPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <functional>
#include <xmmintrin.h>

namespace {

constexpr int WindowSize = 12;
constexpr float ResponseK = 0.04f;
constexpr float Threshold = 500.0f;

// Products of one row, with ProductPad zero columns on either side so the window
// sums need no column checks (a zero term leaves a sum as it is).
constexpr int ProductPad = WindowSize / 2;

// Four pixels' window sums are made side by side, so the products are read
// up to three columns past the padding on the right.
constexpr int GroupWidth = 4;

// The products are small whole numbers (below 2^24), held as floats as the
// window sums them; a product is 0 wherever its live flag is clear.
struct ProductRow {
    std::vector<float> xx, yy, xy;
    // 1 where the pixel's gradient is not zero (all three products then
    // may be non-zero), 0 where all three are zero; padded like the products.
    std::vector<uint8_t> live;
    // Bit b set where a live flag of columns 8 b .. 8 b + 7 is.
    std::vector<uint64_t> blocks;
};

bool blockLive(const ProductRow& row, int b)
{
    return (row.blocks[size_t(b >> 6)] >> (b & 63)) & 1u;
}

void markBlock(ProductRow& row, int b, bool live)
{
    const uint64_t bit = uint64_t(1) << (b & 63);
    uint64_t& word = row.blocks[size_t(b >> 6)];
    word = live ? word | bit : word & ~bit;
}

// Whether bits from .. from + count - 1 (count below 64) are all clear.
bool bitsClear(const uint64_t* bits, int from, int count)
{
    const int i = from >> 6, shift = from & 63;
    uint64_t v = bits[i] >> shift;
    if (shift + count > 64)
        v |= bits[i + 1] << (64 - shift);
    return (v & ((uint64_t(1) << count) - 1)) == 0;
}

// Calls f(x) for each live column x from .. to - 1 of the row, left to right.
template <typename F>
void forEachLive(const ProductRow& row, int from, int to, F&& f)
{
    const uint8_t* live = row.live.data() + ProductPad;
    const int blocks = (to + 7) / 8;
    for (int i = 0; 64 * i < blocks; ++i)
        for (uint64_t word = row.blocks[size_t(i)]; word; word &= word - 1) {
            const int b = 64 * i + __builtin_ctzll(word);
            for (int x = std::max(from, 8 * b); x < std::min(to, 8 * b + 8); ++x)
                if (live[x])
                    f(x);
        }
}

// Whether the ten bytes from each of a, b and c all equal a[0].
bool flat(const uint8_t* a, const uint8_t* b, const uint8_t* c)
{
    const uint64_t pattern = 0x0101010101010101ull * a[0];
    uint64_t diff = 0;
    for (const uint8_t* p : { a, b, c }) {
        uint64_t low, high;
        std::memcpy(&low, p, sizeof low);
        std::memcpy(&high, p + 2, sizeof high);
        diff |= (low ^ pattern) | (high ^ pattern);
    }
    return diff == 0;
}

// Whether the eighteen bytes from each of a, b and c all equal a[0].
bool flat16(const uint8_t* a, const uint8_t* b, const uint8_t* c)
{
    const __m128i pattern = _mm_set1_epi8(char(a[0]));
    __m128i same = _mm_set1_epi8(-1);
    for (const uint8_t* p : { a, b, c }) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
        same = _mm_and_si128(same, _mm_and_si128(_mm_cmpeq_epi8(low, pattern), _mm_cmpeq_epi8(high, pattern)));
    }
    return _mm_movemask_epi8(same) == 0xFFFF;
}

// Products of row y. rows: grey rows y - 1, y and y + 1 with one column
// either side (see GreyRows), or a row of 255 outside the image; marks:
// bits set where any of the three is not 255, in the same columns.
void gradientRow(const uint8_t* const rows[3], const uint64_t* marks, int w, ProductRow& out)
{
    const uint8_t* a = rows[0];
    const uint8_t* b = rows[1];
    const uint8_t* c = rows[2];
    float* xx = out.xx.data() + ProductPad;
    float* yy = out.yy.data() + ProductPad;
    float* xy = out.xy.data() + ProductPad;
    uint8_t* live = out.live.data() + ProductPad;
    auto products = [&](int i) {
        // Column i of the image is column i + 1 of the padded rows.
        const int gx = (a[i + 2] + b[i + 2] + c[i + 2]) - (a[i] + b[i] + c[i]);
        const int gy = (c[i] + c[i + 1] + c[i + 2]) - (a[i] + a[i + 1] + a[i + 2]);
        xx[i] = float(gx * gx);
        yy[i] = float(gy * gy);
        xy[i] = float(gx * gy);
        live[i] = (gx | gy) != 0;
    };
    // Where the three rows hold one grey over columns x - 1 .. x + 8, the
    // eight gradients there are zero: the products need writing only where
    // the row this slot held before left them non-zero.
    auto clear = [&](int x) {
        if (blockLive(out, x / 8)) {
            std::fill_n(xx + x, 8, 0.0f);
            std::fill_n(yy + x, 8, 0.0f);
            std::fill_n(xy + x, 8, 0.0f);
            std::memset(live + x, 0, 8);
            markBlock(out, x / 8, false);
        }
    };
    auto block = [&](int x) {
        if (flat(a + x, b + x, c + x)) {
            clear(x);
            return;
        }
        for (int i = x; i < x + 8; ++i)
            products(i);
        uint64_t flags;
        std::memcpy(&flags, live + x, sizeof flags);
        markBlock(out, x / 8, flags != 0);
    };
    // Columns x - 1 .. x + 16 of the image (x .. x + 17 of the padded rows)
    // all 255 are flat without looking at the bytes.
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        if (bitsClear(marks, x, 18) || flat16(a + x, b + x, c + x)) {
            clear(x);
            clear(x + 8);
        } else {
            block(x);
            block(x + 8);
        }
    }
    for (; x + 8 <= w; x += 8)
        block(x);
    if (x < w) {
        bool any = false;
        for (int i = x; i < w; ++i) {
            products(i);
            any |= live[i] != 0;
        }
        markBlock(out, x / 8, any);
    }
}

// Live flags are read 16 at a time: four spare bytes after the padding.
constexpr int LivePad = 4;

// Bit l set where the live flag p[l] is, for l from 0 to 15.
unsigned liveMask16(const uint8_t* p)
{
    const __m128i flags = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(flags, _mm_setzero_si128()))) & 0xFFFFu;
}

} // namespace

const std::array<std::array<float, 12>, 12>& ImageVectorizer::CornerWindow()
{
    static const std::array<std::array<float, 12>, 12> table = [] {
        std::array<std::array<double, 12>, 12> raw {};
        double sum = 0;
        for (int k = 0; k < WindowSize; ++k)
            for (int l = 0; l < WindowSize; ++l) {
                const double dk = k - 5.5, dl = l - 5.5;
                raw[size_t(k)][size_t(l)] = std::exp(-(dk * dk + dl * dl) / 8.0);
                sum += raw[size_t(k)][size_t(l)];
            }
        std::array<std::array<float, 12>, 12> t {};
        for (int k = 0; k < WindowSize; ++k)
            for (int l = 0; l < WindowSize; ++l)
                t[size_t(k)][size_t(l)] = float(std::round(raw[size_t(k)][size_t(l)] / sum * 10000.0) / 10000.0);
        return t;
    }();
    return table;
}

namespace {

// Grey rows made one at a time through MakeGrey, the last three kept, each
// with a column either side as the gradient reads it: 255 left of the image,
// the last pixel repeated right of it (255 in an image one pixel wide).
// Rows outside the image read 255 throughout.
class GreyRows {
public:
    GreyRows(const TVectorizerImage& image, std::function<void(const TVectorizerImage&, TVectorizerImage&)> makeGrey,
        const TCornerRowHook& hook)
        : image_(image), hook_(hook), makeGrey_(std::move(makeGrey)), source_(image.Width, 1, image.BitsPerPixel),
          grey_(image.Width, 1, 8), outside_(size_t(image.Width + 2), 255),
          outsideMarks_(size_t((image.Width + 2) / 64 + 2), 0)
    {
        for (std::vector<uint8_t>& row : padded_)
            row.assign(size_t(image.Width + 2), 255);
        for (std::vector<uint64_t>& marks : marks_)
            marks.assign(outsideMarks_.size(), 0);
        // The grey of a palette index depends on the index alone: one row of
        // all 256 indices gives the table.
        if (indexed_) {
            TVectorizerImage indices(256, 1, 8), greys(256, 1, 8);
            for (int i = 0; i < 256; ++i)
                indices.Bits[size_t(i)] = uint8_t(i);
            makeGrey_(indices, greys);
            std::copy_n(greys.Bits.data(), 256, table_.data());
        }
    }
    const uint8_t* Row(int y)
    {
        if (y < 0 || y >= image_.Height)
            return outside_.data();
        const size_t slot = size_t(y % 3);
        if (made_[slot] != y) {
            const int w = image_.Width;
            uint8_t* out = padded_[slot].data();
            std::vector<uint64_t>& marks = marks_[slot];
            // The marks of an indexed row come from its runs; they stay
            // true where the hook only turns pixels white.
            bool marked = false;
            if (indexed_) {
                greyIndices(image_.Row(y), w, out + 1, marks);
                marked = true;
            } else {
                std::copy_n(image_.Row(y), size_t(image_.Stride), source_.Bits.data());
                makeGrey_(source_, grey_);
                std::copy_n(grey_.Bits.data(), size_t(w), out + 1);
            }
            if (hook_.Row) {
                hook_.Row(y, image_.Row(y), out + 1);
                marked = marked && hook_.Grey == 255;
            }
            out[w + 1] = w > 1 ? out[w] : 255;
            if (!marked)
                markRow(out, w + 2, marks);
            else if (out[w + 1] != 255)
                marks[size_t((w + 1) >> 6)] |= uint64_t(1) << ((w + 1) & 63);
            made_[slot] = y;
        }
        return padded_[slot].data();
    }
    // Bits set where row y, as Row gives it, is not 255 (Row(y) first).
    const uint64_t* Marks(int y) const
    {
        return y < 0 || y >= image_.Height ? outsideMarks_.data() : marks_[size_t(y % 3)].data();
    }

private:
    static void markRow(const uint8_t* row, int n, std::vector<uint64_t>& marks)
    {
        std::fill(marks.begin(), marks.end(), 0);
        const __m128i white = _mm_set1_epi8(char(255));
        int x = 0;
        for (; x + 16 <= n; x += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const uint64_t other = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, white))) & 0xFFFFu;
            marks[size_t(x >> 6)] |= other << (x & 63);
        }
        for (; x < n; ++x)
            if (row[x] != 255)
                marks[size_t(x >> 6)] |= uint64_t(1) << (x & 63);
    }

    // Runs of one index become runs of its grey; those not 255 are marked
    // (one column on, as the padded row has them).
    void greyIndices(const uint8_t* in, int w, uint8_t* out, std::vector<uint64_t>& marks) const
    {
        std::fill(marks.begin(), marks.end(), 0);
        for (int x = 0; x < w;) {
            const uint8_t index = in[x];
            const int end = vectorizer::SkipByte(in, x + 1, w, index);
            std::memset(out + x, table_[index], size_t(end - x));
            if (table_[index] != 255)
                setBits(marks, x + 1, end + 1);
            x = end;
        }
    }

    static void setBits(std::vector<uint64_t>& bits, int from, int to)
    {
        while (from < to) {
            const int bit = from & 63;
            const int count = std::min(64 - bit, to - from);
            bits[size_t(from >> 6)] |= (count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1)) << bit;
            from += count;
        }
    }

    const TVectorizerImage& image_;
    const TCornerRowHook& hook_;
    const bool indexed_ = image_.BitsPerPixel == 8;
    std::array<uint8_t, 256> table_ {};
    std::function<void(const TVectorizerImage&, TVectorizerImage&)> makeGrey_;
    TVectorizerImage source_;
    TVectorizerImage grey_;
    std::vector<uint8_t> outside_;
    std::vector<uint64_t> outsideMarks_;
    std::vector<uint8_t> padded_[3];
    std::vector<uint64_t> marks_[3];
    int made_[3] = { -1, -1, -1 };
};

// Rows of products held at once: the window's twelve and the four below
// them that a block of four rows reaches.
constexpr int RingRows = 16;

// The product rows of the window, an empty row outside the image.
class ProductRing {
public:
    ProductRing(int w, int h) : h_(h), rows_(RingRows)
    {
        const size_t productWidth = size_t(w + 2 * ProductPad + GroupWidth);
        empty_.xx.assign(productWidth, 0.0f), empty_.yy.assign(productWidth, 0.0f), empty_.xy.assign(productWidth, 0.0f);
        empty_.live.assign(size_t(w + 2 * ProductPad + LivePad), 0);
        empty_.blocks.assign(size_t((w + 7) / 8 / 64 + 1), 0);
        for (ProductRow& r : rows_)
            r = empty_;
    }
    ProductRow& Slot(int y) { return rows_[size_t(y % RingRows)]; }
    const ProductRow& At(int y) const { return y < 0 || y >= h_ ? empty_ : rows_[size_t(y % RingRows)]; }

private:
    int h_;
    ProductRow empty_;
    std::vector<ProductRow> rows_;
};

// The window sums of pixels x .. x + 3 of row y, each lane summing its own
// terms in k, l order as a lone sum would. A term whose live flag is clear is
// 0 and leaves a sum as it is (no sum here is -0), so a column is left out
// where all four lanes' terms are 0.
void windowSums(const ProductRing& ring, const std::array<std::array<float, 12>, 12>& window, int x, int y,
    float* a, float* b, float* c)
{
    __m128 sa = _mm_setzero_ps(), sb = _mm_setzero_ps(), sc = _mm_setzero_ps();
    for (int k = 0; k < WindowSize; ++k) {
        const ProductRow& row = ring.At(y + k - 6);
        // Columns x - 6 .. x + 9 of the image; column l of the window is
        // wanted where any of l .. l + 3 is live.
        const unsigned flags = liveMask16(row.live.data() + x);
        unsigned live = (flags | flags >> 1 | flags >> 2 | flags >> 3) & 0xFFFu;
        if (!live)
            continue;
        const float* rxx = row.xx.data() + x;
        const float* ryy = row.yy.data() + x;
        const float* rxy = row.xy.data() + x;
        const float* weights = window[size_t(k)].data();
        for (; live; live &= live - 1) {
            const int l = __builtin_ctz(live);
            const __m128 weight = _mm_set1_ps(weights[l]);
            sa = _mm_add_ps(sa, _mm_mul_ps(_mm_loadu_ps(rxx + l), weight));
            sb = _mm_add_ps(sb, _mm_mul_ps(_mm_loadu_ps(ryy + l), weight));
            sc = _mm_add_ps(sc, _mm_mul_ps(_mm_loadu_ps(rxy + l), weight));
        }
    }
    _mm_storeu_ps(a, sa);
    _mm_storeu_ps(b, sb);
    _mm_storeu_ps(c, sc);
}

// The same for pixel x of rows y .. y + 3: the lanes run down a column, which
// suits a column of live pixels (an edge across the rows), whose windows
// share their live columns.
void columnSums(const ProductRing& ring, const std::array<std::array<float, 12>, 12>& window, int x, int y,
    float* a, float* b, float* c)
{
    __m128 sa = _mm_setzero_ps(), sb = _mm_setzero_ps(), sc = _mm_setzero_ps();
    for (int k = 0; k < WindowSize; ++k) {
        const ProductRow* rows[GroupWidth];
        __m128i flags = _mm_setzero_si128();
        for (int j = 0; j < GroupWidth; ++j) {
            rows[j] = &ring.At(y + j + k - 6);
            flags = _mm_or_si128(flags, _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j]->live.data() + x)));
        }
        unsigned live = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(flags, _mm_setzero_si128()))) & 0xFFFu;
        const float* weights = window[size_t(k)].data();
        for (; live; live &= live - 1) {
            const int l = __builtin_ctz(live);
            const int at = x + l;
            const __m128 weight = _mm_set1_ps(weights[l]);
            const __m128 pxx = _mm_set_ps(rows[3]->xx[size_t(at)], rows[2]->xx[size_t(at)], rows[1]->xx[size_t(at)], rows[0]->xx[size_t(at)]);
            const __m128 pyy = _mm_set_ps(rows[3]->yy[size_t(at)], rows[2]->yy[size_t(at)], rows[1]->yy[size_t(at)], rows[0]->yy[size_t(at)]);
            const __m128 pxy = _mm_set_ps(rows[3]->xy[size_t(at)], rows[2]->xy[size_t(at)], rows[1]->xy[size_t(at)], rows[0]->xy[size_t(at)]);
            sa = _mm_add_ps(sa, _mm_mul_ps(pxx, weight));
            sb = _mm_add_ps(sb, _mm_mul_ps(pyy, weight));
            sc = _mm_add_ps(sc, _mm_mul_ps(pxy, weight));
        }
    }
    _mm_storeu_ps(a, sa);
    _mm_storeu_ps(b, sb);
    _mm_storeu_ps(c, sc);
}

float response(float a, float b, float c)
{
    const double da = a, db = b, dc = c;
    return float(da * db - dc * dc - double(ResponseK) * (da + db) * (da + db));
}

// A pixel that may pass the suppression: its response and its neighbours'.
struct Candidate {
    int x, y;
    float r;
    float around[8];
};

// Below this share of the running maximum a response cannot reach the
// threshold (half the final maximum) whatever comes later.
constexpr float CandidateShare = 0.49f;

// live: the row's live flags; a pixel whose flag is clear has no response.
void collectCandidates(const float* const rows[3], const ProductRow& products, int w, int y, float maximum,
    std::vector<Candidate>& out)
{
    const float* row = rows[1];
    forEachLive(products, 2, w - 2, [&](int x) {
        const float r = row[x];
        if (!(r > 0) || r < CandidateShare * maximum)
            return;
        Candidate c { x, y, r, {} };
        int k = 0;
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dy != 1 || dx != 0)
                    c.around[k++] = rows[dy][x + dx];
        out.push_back(c);
    });
}

void pruneCandidates(std::vector<Candidate>& candidates, float maximum)
{
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                         [&](const Candidate& c) { return c.r < CandidateShare * maximum; }),
        candidates.end());
}

} // namespace

void ImageVectorizer::DetectCorners(const TVectorizerImage& image)
{
    detectCorners(image, {});
}

// The corners of the thinned image, read as the image before thinning with
// the removed pixels turned to the background; the skeleton's colours are
// taken from each row as it is read.
void ImageVectorizer::detectThinnedCorners(
    const TVectorizerImage& image, const InkBits& skeleton, const InkBits& removed, SkeletonColours& colours)
{
    TCornerRowHook hook;
    {
        TVectorizerImage pixel(1, 1, image.BitsPerPixel), grey(1, 1, 8);
        vectorizer::WithPixels(image.BitsPerPixel, [&](auto px) { px.Set(pixel.Row(0), 0, Background); });
        MakeGrey(pixel, grey);
        hook.Grey = grey.Bits[0];
    }
    colours.Ranks.reserve(skeleton.Bits.size());
    uint32_t count = 0;
    hook.Row = [&](int y, const uint8_t* row, uint8_t* out) {
        const uint64_t* gone = removed.Bits.data() + size_t(y) * size_t(removed.Words);
        const uint64_t* kept = skeleton.Bits.data() + size_t(y) * size_t(skeleton.Words);
        vectorizer::WithPixels(image.BitsPerPixel, [&](auto px) {
            for (int i = 0; i < skeleton.Words; ++i) {
                for (uint64_t word = gone[i]; word; word &= word - 1)
                    out[64 * i + __builtin_ctzll(word)] = hook.Grey;
                colours.Ranks.push_back(count);
                for (uint64_t word = kept[i]; word; word &= word - 1)
                    colours.Values.push_back(px.Get(row, 64 * i + __builtin_ctzll(word)));
                count += uint32_t(__builtin_popcountll(kept[i]));
            }
        });
    };
    detectCorners(image, hook);
}

void ImageVectorizer::detectCorners(const TVectorizerImage& image, const TCornerRowHook& hook)
{
    const int w = image.Width, h = image.Height;
    if (w <= 0 || h <= 0)
        return;
    GreyRows grey(image, [this](const TVectorizerImage& source, TVectorizerImage& out) { MakeGrey(source, out); }, hook);
    const auto& window = CornerWindow();

    ProductRing ring(w, h);
    int computed = -1;  // the last product row in the ring
    std::vector<uint64_t> marks(size_t((w + 2) / 64 + 2), 0);
    // Ring of response rows: row r lives in slot r mod 8, with the columns
    // written, to be cleared when the slot takes another row.
    constexpr int ResponseRows = 8;
    std::vector<float> responses(size_t(w) * ResponseRows, 0.0f);
    std::vector<int> written[ResponseRows];
    auto responseRow = [&](int y) { return responses.data() + size_t(y % ResponseRows) * size_t(w); };
    std::vector<Candidate> candidates;
    size_t pruned = 0;
    float maximum = 0;
    int collected = 2;  // the next row whose candidates are collected
    auto put = [&](int x, int y, float r) {
        responseRow(y)[x] = r;
        written[size_t(y % ResponseRows)].push_back(x);
        if (r > maximum)
            maximum = r;
    };
    // Rows are taken four at a time: a pixel live in all four rows is summed
    // with the three below or above it, the others four along their row.
    std::vector<uint8_t> column(size_t(w) + 16, 0);
    for (int top = 0; top < h; top += GroupWidth) {
        const int count = std::min(GroupWidth, h - top);
        for (int j = 0; j < count; ++j)
            progress(0.2);
        while (computed < std::min(h - 1, top + count - 1 + 5)) {
            ++computed;
            const uint8_t* rows[3] = { grey.Row(computed - 1), grey.Row(computed), grey.Row(computed + 1) };
            for (size_t i = 0; i < marks.size(); ++i)
                marks[i] = grey.Marks(computed - 1)[i] | grey.Marks(computed)[i] | grey.Marks(computed + 1)[i];
            gradientRow(rows, marks.data(), w, ring.Slot(computed));
        }
        for (int j = 0; j < count; ++j) {
            std::vector<int>& stale = written[size_t((top + j) % ResponseRows)];
            float* out = responseRow(top + j);
            for (const int x : stale)
                out[x] = 0.0f;
            stale.clear();
        }
        std::fill(column.begin(), column.end(), uint8_t(0));
        if (count == GroupWidth) {
            const ProductRow* rows[GroupWidth];
            for (int j = 0; j < GroupWidth; ++j)
                rows[j] = &ring.At(top + j);
            forEachLive(*rows[0], 0, w, [&](int x) {
                for (int j = 1; j < GroupWidth; ++j)
                    if (!rows[j]->live[size_t(x + ProductPad)])
                        return;
                column[size_t(x)] = 1;
                float a[GroupWidth], b[GroupWidth], c[GroupWidth];
                columnSums(ring, window, x, top, a, b, c);
                for (int j = 0; j < GroupWidth; ++j)
                    put(x, top + j, response(a[j], b[j], c[j]));
            });
        }
        for (int j = 0; j < count; ++j) {
            const int y = top + j;
            const ProductRow& own = ring.At(y);
            const uint8_t* live = own.live.data() + ProductPad;
            auto wanted = [&](int x) { return live[x] && !column[size_t(x)]; };
            int next = 0;  // the first column no group has covered
            forEachLive(own, 0, w, [&](int x) {
                if (x < next || column[size_t(x)])
                    return;
                float a[GroupWidth], b[GroupWidth], c[GroupWidth];
                windowSums(ring, window, x, y, a, b, c);
                for (int i = 0; i < GroupWidth && x + i < w; ++i)
                    if (wanted(x + i))
                        put(x + i, y, response(a[i], b[i], c[i]));
                next = x + GroupWidth;
            });
        }
        // Rows with both neighbour rows summed.
        for (; collected <= std::min(top + count - 2, h - 3); ++collected) {
            const int y = collected;
            const float* rows[3] = { responseRow(y - 1), responseRow(y), responseRow(y + 1) };
            collectCandidates(rows, ring.At(y), w, y, maximum, candidates);
            if (candidates.size() > 2 * pruned + 1024) {
                pruneCandidates(candidates, maximum);
                pruned = candidates.size();
            }
        }
    }
    // The plane normalised to 1000, kept from the threshold up where no
    // neighbour is larger, compared as the normalised values.
    const float scale = maximum != 0 ? 1000.0f / maximum : 1.0f;
    for (const Candidate& c : candidates) {
        const float r = maximum != 0 ? c.r * scale : c.r;
        if (r == 0 || r < Threshold)
            continue;
        const bool peak = std::none_of(std::begin(c.around), std::end(c.around),
            [&](float n) { return (maximum != 0 ? n * scale : n) > r; });
        if (peak)
            JunctionList.push_back({ double(c.x), double(c.y) });
    }
}

void ImageVectorizer::SuppressNonMaxima(const std::vector<float>& response, int w, int h, std::vector<tagDPOINT>& out)
{
    for (int y = 2; y <= h - 3; ++y) {
        const float* row = response.data() + size_t(y) * size_t(w);
        for (int x = 2; x <= w - 3; ++x) {
            const float r = row[x];
            if (r == 0 || r < Threshold)
                continue;
            bool peak = true;
            for (int dy = -1; dy <= 1 && peak; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (row[x + dx + dy * w] > r) {
                        peak = false;
                        break;
                    }
            if (peak)
                out.push_back({ double(x), double(y) });
        }
    }
}
