/*
 * Writes stamps into image or mask tiles, between a Begin or BeginMask and the matching End. A
 * brush or crayon dab is first clipped to row runs, then span cuts each run at the tile borders
 * and hands every part to one of three loops: a plain fill, the crayon's draws alone, or a test of
 * each pixel. Begin decides once whether the tests are needed, so unrestricted dabs skip them.
 * Mask dabs take a shorter path of their own, with image_ standing for the mask.
 */
#include "pens/BrushDabWriter.h"

#include "imaging/DocumentHost.h"
#include "imaging/LineItr.h"
#include "pens/BrushStamps.h"
#include "pens/DrawSpanWriter.h"
#include "imaging/MaskRowBits.h"
#include "platform/RandomSource.h"

#include <algorithm>
#include <emmintrin.h>
#include <cstring>

namespace {

// No mask at all passes. Equal size and tiling are required because span uses one left and right
// for the image and its masks together.
bool onImageTiles(const TUnionBitmap* mask, const TUnionBitmap& image)
{
    return !mask
        || (mask->Width == image.Width && mask->Height == image.Height && mask->TileSize == image.TileSize);
}

} // namespace

bool TBrushDabWriter::Begin(LineItr& itr, const uint8_t* chosen)
{
    // Closes whatever is still open, so a writer can be begun again without an End in between.
    End();
    ILayeredImage* view = itr.View;
    TUnionBitmap* image = view ? view->ActiveImage() : nullptr;
    if (!image || !itr.HasPens() || (image->BitsPerPixel != 8 && image->BitsPerPixel != 24))
        return false;
    TUnionBitmap* layer = itr.WithLayerMask() ? view->ActiveLayerMask() : nullptr;
    TUnionBitmap* viewMask = itr.WithViewMask() ? view->ViewMask() : nullptr;
    // The iterator's Begin is tested last, so a refusal by the earlier tests leaves no line access
    // open.
    if (!onImageTiles(layer, *image) || !onImageTiles(viewMask, *image) || !itr.Begin())
        return false;
    itr_ = &itr;
    image_.Reset(image);
    layer_.Reset(layer);
    view_.Reset(viewMask);
    eight_ = image->BitsPerPixel == 8;
    // The flags are borrowed, not copied: the caller's array must stay alive until the last dab.
    chosen_ = eight_ ? chosen : nullptr;
    protect_ = false;
    // The pen is asked once per Begin, so later changes to its protection are not seen. On 24-bit
    // images the table keeps its old contents, which testPart does not read for them.
    for (int i = 0; eight_ && i < 256; ++i) {
        protected_[size_t(i)] = itr.ImagePen->Protects(uint8_t(i)) ? 1 : 0;
        protect_ = protect_ || protected_[size_t(i)];
    }
    // Only these three can hold a pixel back. The layer mask is not among them, since it is
    // written along with the image and not consulted.
    tests_ = protect_ || chosen_ || viewMask;
    return true;
}

bool TBrushDabWriter::BeginMask(TUnionBitmap& mask, bool erase)
{
    End();
    if ((mask.BitsPerPixel != 8 && mask.BitsPerPixel != 1) || !mask.BeginLineAccess())
        return false;
    mask_ = &mask;
    image_.Reset(&mask);
    erase_ = erase;
    return true;
}

void TBrushDabWriter::Mask(const TBrushStamps& stamps, int32_t shape, int32_t size, int32_t x, int32_t y)
{
    if (!mask_ || !TBrushStamps::HasStamp(shape, size))
        return;
    const TUnionBitmap& mask = *mask_;
    const bool bits = mask.BitsPerPixel == 1;
    for (int32_t u = TBrushStamps::ScanFirst(size); u <= TBrushStamps::ScanLast(size); ++u) {
        const int32_t row = y - TBrushStamps::Centre + u;
        if (row < 0 || row >= mask.Height)
            continue;
        const TBrushStamps::Run run = stamps.RowRun(shape, size, u);
        // Clipping may leave first above last, and then the loop below does not run.
        const int32_t first = std::max(x - TBrushStamps::Centre + run.First, 0);
        const int32_t last = std::min(x - TBrushStamps::Centre + run.Last, mask.Width - 1);
        // One pass per tile: left and right are the image columns the tile row spans, right
        // excluded, so at - left is the column inside the tile.
        for (int32_t at = first; at <= last;) {
            int32_t left = 0, right = 0;
            uint8_t* pixels = image_.RowToWrite(at, row, left, right);
            const int32_t end = std::min(right - 1, last);
            if (pixels && bits)
                SetBitRun(pixels, at - left, end - left, !erase_);
            else if (pixels)
                std::memset(pixels + (at - left), erase_ ? 0 : 15, size_t(end - at + 1));
            at = end + 1;
        }
    }
}

// Can be called repeatedly: each pointer is cleared once its access is closed, and a second call
// finds nothing to do. The destructor and both Begin methods rely on this.
void TBrushDabWriter::End()
{
    if (mask_) {
        mask_->EndLineAccess();
        mask_ = nullptr;
        image_.Reset(nullptr);
    }
    if (!itr_)
        return;
    itr_->End();
    itr_ = nullptr;
    image_.Reset(nullptr);
    layer_.Reset(nullptr);
    view_.Reset(nullptr);
}

void TBrushDabWriter::Brush(
    const TBrushStamps& stamps, int32_t shape, int32_t size, int32_t x, int32_t y, int32_t value)
{
    dab<false>(stamps, shape, size, x, y, value, 0);
}

void TBrushDabWriter::Crayon(const TBrushStamps& stamps, int32_t shape, int32_t size, int32_t x, int32_t y,
    int32_t value, int32_t threshold)
{
    dab<true>(stamps, shape, size, x, y, value, threshold);
}

template <bool Crayon>
void TBrushDabWriter::dab(const TBrushStamps& stamps, int32_t shape, int32_t size, int32_t x, int32_t y,
    int32_t value, int32_t threshold)
{
    if (!itr_ || !TBrushStamps::HasStamp(shape, size))
        return;
    // Both forms of the colour are prepared, and eight_ later picks one. A COLORREF holds red in
    // its low byte while the pixels are stored blue first, so 0x00FF8000 becomes 255, 128, 0.
    index_ = uint8_t(value);
    bgr_[0] = uint8_t(value >> 16);
    bgr_[1] = uint8_t(value >> 8);
    bgr_[2] = uint8_t(value);
    const TUnionBitmap& image = image_.Bitmap();
    struct Row {
        int32_t y, first, last;
    };
    // Clipped runs are collected first because the crayon must know its total number of pixels
    // before it draws.
    std::array<Row, TBrushStamps::Side + 1> rows;
    size_t count = 0;
    int32_t pixels = 0;
    for (int32_t u = TBrushStamps::ScanFirst(size); u <= TBrushStamps::ScanLast(size); ++u) {
        const int32_t row = y - TBrushStamps::Centre + u;
        if (row < 0 || row >= image.Height)
            continue;
        const TBrushStamps::Run run = stamps.RowRun(shape, size, u);
        const int32_t first = std::max(x - TBrushStamps::Centre + run.First, 0);
        const int32_t last = std::min(x - TBrushStamps::Centre + run.Last, image.Width - 1);
        if (first > last)
            continue;
        rows[count++] = Row { row, first, last };
        pixels += last - first + 1;
    }
    // The crayon's draws for the whole dab in one block, in the order the
    // pixels take them: row by row, left to right.
    std::array<int32_t, (TBrushStamps::Side + 1) * (TBrushStamps::Side + 1)> drawn;
    if constexpr (Crayon) {
        platform::RandomRun draws;
        draws.Fill15(drawn.data(), pixels);
    }
    // For the plain brush the block stays unfilled; the pointer is carried along but never read
    // through.
    const int32_t* next = drawn.data();
    for (size_t i = 0; i < count; ++i) {
        span<Crayon>(rows[i].y, rows[i].first, rows[i].last, next, threshold);
        // Advances by the whole clipped run, so pixels that a mask or protection holds back still
        // use up their draws.
        next += rows[i].last - rows[i].first + 1;
    }
}

// Part by part, each inside one tile: the layer's mask and the image taken,
// the view mask looked at.
template <bool Crayon>
void TBrushDabWriter::span(int32_t y, int32_t first, int32_t last, const int32_t* draws, int32_t threshold)
{
    // With tiles 64 wide, a run 60..70 splits into 60..63 with draws from offset 0, and 64..70
    // with local columns 0..6 and draws from offset 4.
    for (int32_t at = first; at <= last;) {
        int32_t left = 0, right = 0;
        uint8_t* layer = nullptr;
        if (layer_)
            layer = layer_.RowToWrite(at, y, left, right);
        uint8_t* image = image_.RowToWrite(at, y, left, right);
        const uint8_t* view = view_ ? view_.RowToRead(at, y, left, right) : nullptr;
        const int32_t end = std::min(right - 1, last);
        // A part is skipped when its image row, or the row of a mask that takes part, is not
        // available.
        if (image && (layer || !layer_) && (view || !view_)) {
            if (tests_)
                testPart(image, layer, view, at - left, end - left, draws + (at - first), threshold, Crayon);
            else if (Crayon)
                crayonPart(image, layer, at - left, end - left, draws + (at - first), threshold);
            else
                fillPart(image, layer, at - left, end - left);
        }
        at = end + 1;
    }
}

// Fills columns from..to, both included, and clears the layer mask under them: one byte per pixel
// on 8-bit images, one bit on 24-bit ones.
void TBrushDabWriter::fillPart(uint8_t* image, uint8_t* layer, int32_t from, int32_t to)
{
    const size_t n = size_t(to - from + 1);
    if (eight_) {
        if (layer)
            std::memset(layer + from, 0, n);
        std::memset(image + from, index_, n);
        return;
    }
    if (layer)
        SetBitRun(layer, from, to, false);
    for (uint8_t* p = image + size_t(from) * 3; p <= image + size_t(to) * 3; p += 3) {
        p[0] = bgr_[0];
        p[1] = bgr_[1];
        p[2] = bgr_[2];
    }
}

namespace {

// Bytes 0xFF where the draws at d are below the threshold, 0 elsewhere: the
// first four in the low bytes of the 32-bit result.
inline __m128i crayonPuts4(const int32_t* d, __m128i below)
{
    // The comparison yields -1 or 0 per draw, and signed saturation keeps both values when packing
    // to 16 and then 8 bits.
    const __m128i put = _mm_cmplt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)), below);
    return _mm_packs_epi16(_mm_packs_epi32(put, put), _mm_setzero_si128());
}

// Takes ink where put is 0xFF and the old pixel where it is 0.
inline __m128i crayonBlend(__m128i put, __m128i ink, __m128i was)
{
    return _mm_or_si128(_mm_and_si128(put, ink), _mm_andnot_si128(put, was));
}

} // namespace

// Where nothing else holds a pixel back, the crayon's draws alone decide:
// 8-bit pixels sixteen, eight or four at a time. draws[0] belongs to column
// from.
void TBrushDabWriter::crayonPart(
    uint8_t* image, uint8_t* layer, int32_t from, int32_t to, const int32_t* draws, int32_t threshold)
{
    int32_t i = from;
    if (eight_) {
        const __m128i below = _mm_set1_epi32(threshold);
        const __m128i ink = _mm_set1_epi8(char(index_));
        // A run 3..33 has 31 pixels: sixteen go here (3..18), eight next (19..26), then four
        // (27..30), and the last three singly.
        for (; i + 16 <= to + 1; i += 16) {
            const int32_t* d = draws + (i - from);
            const auto drawsBelow = [&](int k) {
                return _mm_cmplt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k)), below);
            };
            // Packing keeps the order of the draws, so byte k of put belongs to pixel i + k.
            const __m128i put = _mm_packs_epi16(_mm_packs_epi32(drawsBelow(0), drawsBelow(4)),
                _mm_packs_epi32(drawsBelow(8), drawsBelow(12)));
            auto* pixels = reinterpret_cast<__m128i*>(image + i);
            _mm_storeu_si128(pixels, crayonBlend(put, ink, _mm_loadu_si128(pixels)));
            if (layer) {
                auto* mask = reinterpret_cast<__m128i*>(layer + i);
                // Clears the mask bytes of the painted pixels and keeps the others.
                _mm_storeu_si128(mask, _mm_andnot_si128(put, _mm_loadu_si128(mask)));
            }
        }
        // Fewer than sixteen pixels remain, so a single test is enough here and for the four
        // below. The 8-byte load and store touch no pixel beyond the run.
        if (i + 8 <= to + 1) {
            const int32_t* d = draws + (i - from);
            // Joins the low four bytes of each half; the upper bytes are not stored.
            const __m128i put = _mm_unpacklo_epi32(crayonPuts4(d, below), crayonPuts4(d + 4, below));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(image + i),
                crayonBlend(put, ink, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(image + i))));
            if (layer)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(layer + i),
                    _mm_andnot_si128(put, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(layer + i))));
            i += 8;
        }
        if (i + 4 <= to + 1) {
            const __m128i put = crayonPuts4(draws + (i - from), below);
            int32_t word;
            // Copying exactly four bytes needs no alignment and stays inside the run.
            std::memcpy(&word, image + i, 4);
            word = _mm_cvtsi128_si32(crayonBlend(put, ink, _mm_cvtsi32_si128(word)));
            std::memcpy(image + i, &word, 4);
            if (layer) {
                std::memcpy(&word, layer + i, 4);
                word = _mm_cvtsi128_si32(_mm_andnot_si128(put, _mm_cvtsi32_si128(word)));
                std::memcpy(layer + i, &word, 4);
            }
            i += 4;
        }
    }
    // The rest pixel by pixel, without a branch on the draw: the draws are
    // random, so a branch would be mispredicted about as often as taken.
    for (; i <= to; ++i) {
        // 0xFF when the pixel is painted, otherwise 0. On 24-bit images the whole run passes
        // through this loop.
        const uint8_t put = uint8_t(-int32_t(draws[i - from] < threshold));
        if (eight_) {
            image[i] = uint8_t((index_ & put) | (image[i] & ~put));
            if (layer)
                layer[i] = uint8_t(layer[i] & ~put);
            continue;
        }
        uint8_t* p = image + size_t(i) * 3;
        for (int k = 0; k < 3; ++k)
            p[k] = uint8_t((bgr_[k] & put) | (p[k] & ~put));
        // Column 10 is bit 0x20 of byte 1; with put at 0 the byte is stored unchanged.
        if (layer)
            layer[i >> 3] = uint8_t(layer[i >> 3] & ~(put & (0x80u >> (i & 7))));
    }
}

// draws[0] belongs to column from.
void TBrushDabWriter::testPart(uint8_t* image, uint8_t* layer, const uint8_t* view, int32_t from, int32_t to,
    const int32_t* draws, int32_t threshold, bool crayon)
{
    for (int32_t i = from; i <= to; ++i) {
        // Draws are found by column, so skipping a pixel does not shift those of its neighbours.
        if (crayon && draws[i - from] >= threshold)
            continue;
        if (eight_) {
            // The tests look at the colour about to be replaced, so it is read before the write.
            // Where dabs overlap, the later one is tested against the colour the earlier one left.
            const uint8_t present = image[i];
            if ((chosen_ && !chosen_[present]) || (view && view[i]) || protected_[present])
                continue;
            image[i] = index_;
            if (layer)
                layer[i] = 0;
            continue;
        }
        // Palette protection and chosen colours apply to 8-bit pixels only; here a set view-mask
        // bit is the sole restriction.
        if (view && MaskBitSet(view, i))
            continue;
        uint8_t* p = image + size_t(i) * 3;
        p[0] = bgr_[0];
        p[1] = bgr_[1];
        p[2] = bgr_[2];
        if (layer)
            ClearMaskBit(layer, i);
    }
}
