/*
 * Moves pixels between the design and a floating piece. ReadSelectionSource or LiftSelection takes
 * the selection out of the current layer, ShowFloatPiece loads a piece into the view's SubBitmap
 * and SubMask, MaskFloatingView hides what the canvas would block, and WriteFloatingView puts
 * those two bitmaps into the design, so ShowFloatPiece has to come before the other two.
 * EraseSelection clears the place a move came from. Design patches keep a rectangle of pixels to
 * compare or put back, and TPlacementWatch uses one to tell whether a placement changed anything.
 * View coordinates become design coordinates through designWindowOf throughout.
 */
#include "selection/FloatingCanvas.h"

#include "colour/Palette.h"
#include "files/SarvikClipboard.h"
#include "foundation/ErrorLog.h"
#include "foundation/StatusProgress.h"
#include "imaging/LineItr.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WAItr.h"
#include "imaging/WorkArea.h"
#include "selection/MirrorView.h"
#include "viewer/FullView.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The writer that matches the canvas: through the layer's mask while a layer
// is current, through the canvas mask while Mask Area is on.
std::unique_ptr<LineItr> makeWriter(TMainImageForm& canvas)
{
    VQLayerImage* view = canvas.iMainImage;
    // Mask Area switched on while the view has no Mask counts as off; MaskFloatingView makes the
    // same test when it decides whether anything can hide the piece.
    const bool maskArea = canvas.MaskArea && view->Mask;
    if (view->CurrentMask)
        return maskArea ? std::unique_ptr<LineItr>(new LineItr_Layer_Mask(view))
                        : std::unique_ptr<LineItr>(new LineItr_Layer(view));
    return maskArea ? std::unique_ptr<LineItr>(new LineItr_Mask(view)) : std::make_unique<LineItr>(view);
}

// Packs a pixel stored blue, green, red into a number with red in the low byte, the form the
// background colour is compared in. Bytes 10, 20, 30 give 30 | 20 << 8 | 10 << 16.
uint32_t placeColourRef(const uint8_t* bgr)
{
    return uint32_t(bgr[2]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[0]) << 16;
}

// The first pixel of a byte sits in its top bit: x = 10 looks at byte 1, shifted right by 7 - 2 =
// 5.
bool bitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Zero means opaque at both depths, a zero byte at 8 bits and a clear bit at 1 bit. Setting a mask
// pixel therefore takes it out of the shape.
bool subOpaque(const TUnionBitmap& mask, const uint8_t* row, int32_t x)
{
    return mask.BitsPerPixel == 8 ? row[x] == 0 : !bitSet(row, x);
}

// The counterpart of subOpaque. At 1 bit the neighbours in the byte are kept: x = 10 clears or
// sets 0x20 in byte 1. StampFloatPiece uses it on the layer's mask too, where opaque means
// painted.
void setSubMask(const TUnionBitmap& mask, uint8_t* row, int32_t x, bool opaque)
{
    if (mask.BitsPerPixel == 8)
        row[x] = opaque ? 0 : 255;
    else if (opaque)
        row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
    else
        row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
}

// Where view coordinates land in the design and which design pixels the
// floating piece may read or write: the whole image, or in the mirror view
// the working half, reached by a shift.
struct DesignWindow {
    // Added to a view coordinate to get the design coordinate; (0, 0) outside the mirror view.
    QPoint Shift;
    // In design coordinates and possibly empty. QRect's right() and bottom() are the last column
    // and row themselves, so half-open limits in this file add 1 to them.
    QRect Bounds;
};

// The one place that knows about the mirror view; the functions below shift by Shift and clip to
// Bounds without asking again. With a mirror offset of (100, 0), view column 130 is design column
// 30.
DesignWindow designWindowOf(const TMainImageForm& canvas, const TUnionBitmap& image)
{
    const TMirrorView mirror = MirrorViewOf(&canvas);
    if (!mirror.On())
        return DesignWindow { QPoint(0, 0), QRect(0, 0, image.Width, image.Height) };
    return DesignWindow { -mirror.Offset(), mirror.Work.intersected(QRect(0, 0, image.Width, image.Height)) };
}

// The work-area walker over the current layer (and its mask) for the walk
// of design pixels `walk`: the canvas's selection, which is the view's, read
// where the window puts the design; full colour erases to the background
// colour. `walk` must outlive it.
std::unique_ptr<WAItr> selectionWalker(TMainImageForm& canvas, const DesignWindow& window, TWalkArea& walk)
{
    VQLayerImage* view = canvas.iMainImage;
    TUnionBitmap* image = view->CurrentBitmap;
    std::unique_ptr<WAItr> walker;
    // A depth other than 8 gets the 24-bit walker, so the depth has to be settled beforehand;
    // ReadSelectionSource and LiftSelection turn away anything but 8 and 24 bits before they come
    // here.
    if (image->BitsPerPixel == 8)
        walker = std::make_unique<WAItr_8>(image, view->CurrentMask, walk, canvas.WorkArea.get());
    else
        walker = std::make_unique<WAItr_24>(image, view->CurrentMask, walk, canvas.WorkArea.get());
    walker->SetBackground(int32_t(canvas.BackgroundColorFor(24)));
    walker->MaskOffset = window.Shift;
    return walker;
}

} // namespace

// Shifts a half-open view rectangle into the design and clips it. On an image 100 wide with no
// mirror, columns -10 to 20 become 0 to 20. SymmetryMouseDown passes the result to SaveUndo as the
// area its history step covers.
TileRect FloatingDesignRect(const TMainImageForm& canvas, const TileRect& view)
{
    const TUnionBitmap* image = canvas.iMainImage ? canvas.iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return TileRect {};
    const DesignWindow window = designWindowOf(canvas, *image);
    const QRect& b = window.Bounds;
    const int32_t left = std::max(view.left + window.Shift.x(), b.left());
    const int32_t top = std::max(view.top + window.Shift.y(), b.top());
    const int32_t right = std::min(view.right + window.Shift.x(), b.left() + b.width());
    const int32_t bottom = std::min(view.bottom + window.Shift.y(), b.top() + b.height());
    // A rectangle wholly beside the window would come out with its sides crossed, so the default
    // rectangle is returned in its place.
    if (left >= right || top >= bottom)
        return TileRect {};
    return TileRect { left, top, right, bottom };
}

// Asked anew at each call. MaskFloatingView and WriteFloatingView fall back on it when they are
// given a negative pasteStyle.
int FloatingPasteStyle()
{
    return Hooks::Overview().FloatingShowMode();
}

// Fills the source with the selection's pixels plus one more column and one more row, while the
// inside flags cover just the selection's own width and height. After a false return the source
// may be partly filled and must not be used.
bool ReadSelectionSource(TMainImageForm& canvas, const QRect& sel, TMoveCopySource& source)
{
    VQLayerImage* view = canvas.iMainImage;
    TUnionBitmap* image = view->CurrentBitmap;
    VQWorkArea& area = *canvas.WorkArea;
    if (!image || !area.Mask || (image->BitsPerPixel != 8 && image->BitsPerPixel != 24))
        return false;
    // Every pixel and flag is written below.
    if (!source.Create(sel.left(), sel.top(), sel.width(), sel.height(), image->BitsPerPixel, false))
        return false;
    source.Background = canvas.BackgroundColorFor(24);
    const int bytes = source.Bytes();
    const DesignWindow window = designWindowOf(canvas, *image);
    const QRect& b = window.Bounds;
    // This has to come before the clamps: an empty rectangle has its right edge left of its left
    // edge, and std::clamp is undefined when the limits are crossed.
    if (b.isEmpty())
        return false;
    const int32_t dx = window.Shift.x(), dy = window.Shift.y();
    // Pixels past the image's (or the working half's) edge repeat its last
    // ones and are never inside: the columns that can be are [from, to),
    // none when the selection lies wholly beside the image or the half.
    const int32_t from = std::max(sel.left() + dx, b.left());
    // Unlike readTo below, this end is exclusive. On an image 100 wide, a selection at 90 with
    // width 20 gives from 90 and to 100, but readFrom 90 and readTo 99: ten columns either way.
    const int32_t to = std::min(sel.left() + dx + sel.width(), b.right() + 1);
    // The columns read: the selection's and the one after it, on the image.
    const int32_t readFrom = std::clamp(sel.left() + dx, b.left(), b.right());
    const int32_t readTo = std::clamp(sel.left() + dx + sel.width(), b.left(), b.right());
    // The walk reads those columns; the ones that can be inside begin at its
    // left.
    TWalkArea walk { readFrom, sel.top() + dy, readTo + 1, sel.top() + dy + sel.height(), readTo - readFrom + 1 };
    const std::unique_ptr<WAItr> walker = selectionWalker(canvas, window, walk);
    bool ok = walker->Begin();
    for (int32_t r = 0; ok && r <= sel.height(); ++r) {
        const int32_t designY = sel.top() + r + dy;
        const int32_t y = std::clamp(designY, b.top(), b.bottom());
        // Rows are counted from the walk's top, not from the image's. With the selection's top at
        // design row -5, its first row is clamped to design row 0, which is walk row 5.
        walker->SetRow(y - walk.Top);
        ok = walker->RowRead();
        if (!ok)
            break;
        const uint8_t* line = walker->PixelAddress(0);
        // The columns on the image in one copy, those past its edges repeat
        // the edge pixel.
        const int32_t first = std::clamp(readFrom - (sel.left() + dx), 0, sel.width() + 1);
        // The limits differ so that a selection wholly beside the image gives first > last and
        // copies no run: to the left of the image first is width + 1, to the right of it last is
        // -1. Every column then repeats the one edge pixel read.
        const int32_t last = std::clamp(readTo - (sel.left() + dx), -1, sel.width());
        if (first <= last)
            std::memcpy(source.PixelAt(r, first), line, size_t(last - first + 1) * size_t(bytes));
        // Once c reaches the copied run it jumps to its end, so the loop handles just the columns
        // past the edges. With first 0 and last 9 of a 20 wide selection, columns 10 to 20 repeat
        // the pixel at index 9 of the line read.
        for (int32_t c = 0; c <= sel.width(); ++c) {
            if (c >= first && c <= last)
                c = last;
            else
                std::memcpy(source.PixelAt(r, c), line + size_t(c < first ? 0 : readTo - readFrom) * size_t(bytes),
                    size_t(bytes));
        }
        // The extra row has pixels but no flags; going on would write past the end of Inside.
        if (r == sel.height())
            break;
        uint8_t* inside = source.Inside.data() + size_t(r) * size_t(sel.width());
        std::memset(inside, 0, size_t(sel.width()));
        // designY differs from y when the row was clamped to the edge; such a row holds repeated
        // pixels and stays outside. The flags go in at the selection's own column: a selection
        // starting at -5 has its first possible inside flag at index 5.
        if (designY == y && from < to)
            walker->InsideSpan(from - readFrom, to - from, inside + (from - sel.left() - dx));
    }
    // Reached also when Begin or a row failed, since the loop is left by break and not by return.
    walker->End();
    return ok;
}

namespace {

#if defined(__SSE2__)
// The 16 bytes in the opposite order.
__m128i reversed16(__m128i v)
{
    // Three swaps, from large to small, as SSE2 has no shuffle of single bytes. The last four
    // bytes 12 13 14 15 first move to the front, become 14 15 12 13 when the 16-bit halves swap,
    // and 15 14 13 12 when the bytes in each half swap.
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
#endif

// 8 bits, one row of a lift whose inside columns are [first, last) of w,
// their pixels at `span`: the pixels and their mask in one pass (background,
// indices 0 and 1, stays out of the shape unless Off). Outside the span
// index 0 and transparent.
void liftSpan8(const uint8_t* span, int32_t w, int32_t first, int32_t last, bool flipColumns, bool off, uint8_t* to,
    uint8_t* mask)
{
    // An empty span may come with a null pointer: begin and end are then both w, the first two
    // fills clear the whole row and nothing is read. When flipped, columns [2, 7) of a row of 10
    // land at [3, 8), since column c goes to 9 - c.
    const int32_t n = std::max(0, last - first);
    // Where the span lands in the piece's row.
    const int32_t begin = n == 0 ? w : flipColumns ? w - last : first, end = n == 0 ? w : begin + n;
    std::memset(to, 0, size_t(begin));
    std::memset(mask, 255, size_t(begin));
    std::memset(to + end, 0, size_t(w - end));
    std::memset(mask + end, 255, size_t(w - end));
    uint8_t* into = to + begin;
    uint8_t* m = mask + begin;
    int32_t t = 0;
#if defined(__SSE2__)
    const __m128i one = _mm_set1_epi8(1);
    // With paste style Off this clears the computed mask to 0, so background indices belong to the
    // shape as well.
    const __m128i shape = off ? _mm_setzero_si128() : _mm_set1_epi8(-1);
    for (; t + 16 <= n; t += 16) {
        // The flipped row is loaded from its end backwards. With n = 20 the first block takes
        // span[4] to span[19] reversed, and the loop below finishes with span[3] down to span[0].
        const __m128i v = flipColumns
            ? reversed16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(span + (n - 16 - t))))
            : _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + t));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(into + t), v);
        // 255 where the index is at most 1.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m + t),
            _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, one), one), shape));
    }
#endif
    // The same rule as the block above without a branch: an index above 1, or Off, gives 1 - 1 =
    // 0, opaque; otherwise 0 - 1 wraps to 255, transparent.
    const uint8_t keep = off ? 1 : 0;
    for (; t < n; ++t) {
        const uint8_t v = flipColumns ? span[n - 1 - t] : span[t];
        into[t] = v;
        m[t] = uint8_t(uint8_t(keep | (v > 1)) - 1);
    }
}

} // namespace

// Builds the piece straight from the design in one pass, with any flip already applied. Bit 0 of
// type flips the rows and bit 1 the columns, so 3 does both. The source receives the selection's
// place and the background colour here; its pixels are not filled in by this function.
bool LiftSelection(TMainImageForm& canvas, const QRect& sel, int type, int pasteStyle, TMoveCopySource& source,
    TFloatPiece& piece, TStatusProgress* progress)
{
    VQLayerImage* view = canvas.iMainImage;
    TUnionBitmap* image = view->CurrentBitmap;
    VQWorkArea& area = *canvas.WorkArea;
    if (!image || !area.Mask || (image->BitsPerPixel != 8 && image->BitsPerPixel != 24) || type < 0 || type > 3
        || pasteStyle < psOff || pasteStyle > psOverlap)
        return false;
    const int bpp = image->BitsPerPixel;
    if (!source.SetArea(sel.left(), sel.top(), sel.width(), sel.height(), bpp))
        return false;
    source.Background = canvas.BackgroundColorFor(24);
    const DesignWindow window = designWindowOf(canvas, *image);
    const QRect& b = window.Bounds;
    // An 8-bit lift writes every byte; a 24-bit one leaves the pixels outside
    // the work area as the blank piece has them (erased, outside).
    if (b.isEmpty() || !piece.Create(sel.width(), sel.height(), bpp, source.Background, bpp != 8))
        return false;
    const int bytes = bpp / 8;
    const int32_t w = sel.width(), dx = window.Shift.x(), dy = window.Shift.y();
    // The area's columns on the image (or the working half).
    const int32_t from = std::clamp(sel.left() + dx, b.left(), b.right());
    // An exclusive end, so it may reach one past the last column. For a selection wholly beside
    // the image first and last come out equal, and each row is treated as outside.
    const int32_t to = std::clamp(sel.left() + dx + w, b.left(), b.right() + 1);
    const int32_t first = std::clamp(from - (sel.left() + dx), 0, w), last = std::clamp(to - (sel.left() + dx), 0, w);
    const bool flipRows = type & 1, flipColumns = type & 2, off = pasteStyle == psOff;
    // Scratch for one row at the selection's full width, used when a row can't go directly into
    // the piece. The pixels outside [first, last) stay zero, and their flags are cleared again for
    // each row.
    std::vector<uint8_t> row(size_t(w) * size_t(bytes), 0), inside(size_t(w), 0);
    TWalkArea walk { from, sel.top() + dy, to, sel.top() + dy + sel.height(), to - from };
    const std::unique_ptr<WAItr> walker = selectionWalker(canvas, window, walk);
    bool ok = walker->Begin();
    const TBuildProgress shown(progress, sel.height());
    for (int32_t i = 0; ok && i < sel.height(); ++i) {
        shown.Row(i);
        // i is the row in the piece, r the row in the selection. For a selection 5 high with
        // flipped rows, piece row 0 reads selection row 4.
        const int32_t r = flipRows ? sel.height() - 1 - i : i;
        const int32_t designY = sel.top() + r + dy;
        const bool rowInside = designY >= b.top() && designY <= b.bottom() && first < last;
        uint8_t* out = piece.Pixel(i, 0);
        uint8_t* outMask = piece.Mask.data() + size_t(i) * size_t(w);
        // At 8 bits the piece was created without a blank filling, so a row off the image still
        // has to be written as index 0 and transparent. At 24 bits the blank piece already holds
        // the right content.
        if (!rowInside) {
            if (bpp == 8)
                liftSpan8(nullptr, w, 0, 0, flipColumns, off, out, outMask);
            continue;
        }
        // The walk begins at the selection's own top, so selection row r is walk row r and no
        // clamping is needed; rows off the image were passed over above.
        walker->SetRow(r);
        ok = walker->RowRead();
        if (!ok)
            break;
        // The pixels of the columns [first, last).
        const uint8_t* span = walker->PixelAddress(0);
        // Every pixel inside: 8 bits go straight from the design's row into
        // the piece.
        if (bpp == 8 && walker->SpanWhollyInside(0, last - first)) {
            liftSpan8(span, w, first, last, flipColumns, off, out, outMask);
            continue;
        }
        std::memset(inside.data(), 0, size_t(first));
        std::memset(inside.data() + last, 0, size_t(w - last));
        // InsideSpan fills the flags and returns how many are set. A count equal to the span's
        // width means the flags carry no news, and the faster 8-bit path serves after all.
        const bool all = walker->InsideSpan(0, last - first, inside.data() + first) == last - first;
        if (all && bpp == 8) {
            liftSpan8(span, w, first, last, flipColumns, off, out, outMask);
            continue;
        }
        // Mixed 8-bit rows come this way, and 24-bit rows always do. The span is put at its place
        // in the full-width row because BuildMirrorRow takes pixels and flags by selection column.
        std::memcpy(row.data() + size_t(first) * size_t(bytes), span, size_t(last - first) * size_t(bytes));
        BuildMirrorRow(row.data(), inside.data(), w, bpp, source.Background, flipColumns, off, out, outMask);
    }
    walker->End();
    return ok;
}

// Loads the piece into the view's two sub bitmaps and sets where they float. An 8-bit piece gets
// an 8-bit mask with a byte a pixel, a 24-bit piece a 1-bit mask; subOpaque and setSubMask read
// and write both forms.
bool ShowFloatPiece(TMainImageForm& canvas, const TFloatPiece& piece, int32_t left, int32_t top)
{
    VQLayerImage* view = canvas.iMainImage;
    if (!view->SubBitmap || !view->SubMask)
        view->SetSubEnabled(true);
    TUnionBitmap& sub = *view->SubBitmap;
    TUnionBitmap& subMask = *view->SubMask;
    const bool eight = piece.Bpp == 8;
    // Starts all black and stays so when the canvas has no palette.
    RGBQUAD quads[256] {};
    for (int i = 0; i < 256 && canvas.Palette; ++i) {
        const TColorData& c = canvas.Palette->GetColorData(i);
        quads[i] = RGBQUAD { c.GetBlue(), c.GetGreen(), c.GetRed(), 0 };
    }
    const RGBQUAD blackWhite[2] = { RGBQUAD { 0, 0, 0, 0 }, RGBQUAD { 255, 255, 255, 0 } };
    if (!sub.Create(piece.Width, piece.Height, eight ? quads : nullptr, eight ? 8 : 24)
        || !subMask.Create(piece.Width, piece.Height, eight ? quads : blackWhite, eight ? 8 : 1))
        return false;
    const bool subOpen = sub.BeginLineAccess();
    const bool maskOpen = subOpen && subMask.BeginLineAccess();
    bool ok = maskOpen;
    const size_t rowBytes = size_t(piece.Width) * size_t(piece.Bytes());
    for (int32_t y = 0; ok && y < piece.Height; ++y) {
        uint8_t* row = sub.ReadLine(y);
        uint8_t* mask = subMask.ReadLine(y);
        ok = row && mask;
        if (!ok)
            break;
        std::memcpy(row, piece.Pixel(y, 0), rowBytes);
        const uint8_t* m = piece.Mask.data() + size_t(y) * size_t(piece.Width);
        if (eight) {
            std::memcpy(mask, m, size_t(piece.Width));
        } else {
            // A clear bit is opaque, so the row starts wholly opaque and a bit is set where the
            // piece's mask is not 0. Ten pixels need (10 + 7) / 8 = 2 bytes.
            std::memset(mask, 0, size_t((piece.Width + 7) / 8));
            for (int32_t x = 0; x < piece.Width; ++x)
                if (m[x])
                    mask[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
        sub.WriteLine(y);
        subMask.WriteLine(y);
    }
    // Closes what was opened, in the opposite order; the mask is opened only after the bitmap has
    // been.
    if (maskOpen)
        subMask.EndLineAccess();
    if (subOpen)
        sub.EndLineAccess();
    // Kept in view coordinates. MaskFloatingView and WriteFloatingView don't read it; they are
    // given the position again and shift it into the design themselves.
    view->SubRect = QRect(left, top, piece.Width, piece.Height);
    view->setSubPaintType(0);
    return ok;
}

// Rebuilds SubMask from the piece's own mask and from what the canvas blocks under (left, top). It
// starts from the piece on each call, so pixels hidden at one position come back at the next. The
// design is read but not written. False when SubMask doesn't have the piece's size, as when
// ShowFloatPiece hasn't loaded it.
bool MaskFloatingView(TMainImageForm& canvas, const TFloatPiece& piece, int32_t left, int32_t top, bool force,
    int pasteStyle)
{
    VQLayerImage* view = canvas.iMainImage;
    TUnionBitmap* image = view->CurrentBitmap;
    TUnionBitmap* subMask = view->SubMask.get();
    if (!image || !subMask || subMask->Width != piece.Width || subMask->Height != piece.Height)
        return false;
    const bool eight = image->BitsPerPixel == 8;
    const int style = pasteStyle < 0 ? FloatingPasteStyle() : pasteStyle;
    // When none of these holds, no design pixel is looked at and SubMask simply takes the piece's
    // own shape.
    const bool hides = force || (canvas.MaskArea && view->Mask) || style == psGauze || (eight && canvas.Protect);
    if (!subMask->BeginLineAccess())
        return false;
    std::unique_ptr<LineItr> writer;
    if (hides) {
        // The writer is chosen and given Protect as in WriteFloatingView, so that the pixels
        // hidden here are those the write would refuse.
        writer = makeWriter(canvas);
        if (eight)
            writer->SetProtect(canvas.Protect);
        if (!writer->Begin()) {
            subMask->EndLineAccess();
            return false;
        }
    }
    const uint32_t background = canvas.BackgroundColorFor(24);
    // In the mirror view the pixels compared are those the piece would land
    // on in the working half.
    const DesignWindow window = designWindowOf(canvas, *image);
    const QRect& b = window.Bounds;
    // The design column of the piece's left edge, the shift included, unlike dx in the reading
    // functions, which is the shift alone.
    const int32_t dx = left + window.Shift.x();
    const int32_t from = std::max(dx, b.left()), to = std::min(dx + piece.Width, b.right() + 1);
    bool ok = true;
    for (int32_t i = 0; ok && i < piece.Height; ++i) {
        uint8_t* maskRow = subMask->ReadLine(i);
        ok = maskRow != nullptr;
        if (!ok)
            break;
        const int32_t y = top + i + window.Shift.y();
        const bool rowInside = y >= b.top() && y <= b.bottom();
        if (hides && rowInside && from < to)
            writer->SetRow(y, from, to - from);
        for (int32_t j = 0; j < piece.Width; ++j) {
            bool visible = piece.Opaque(i, j);
            const int32_t x = dx + j;
            // The bounds are tested before the writer is asked, because the writer has a row set
            // only where the piece meets the window. Pixels beside the window keep the piece's own
            // visibility; WriteFloatingView clips them.
            if (visible && hides && rowInside && x >= from && x < to) {
                visible = !writer->IsBlocked(x);
                if (visible && style == psGauze) {
                    const uint8_t* below = writer->CurrentRow + size_t(x) * (eight ? 1 : 3);
                    const bool backgroundBelow = eight ? *below <= 1 : placeColourRef(below) == background;
                    // Gauze shows the piece fully over background and as a checkerboard elsewhere.
                    // The pattern counts from the piece's corner, so it travels with the piece:
                    // (0, 0) is hidden, (0, 1) and (1, 0) are shown.
                    visible = backgroundBelow || ((i + j) & 1);
                }
            }
            setSubMask(*subMask, maskRow, j, visible);
        }
        subMask->WriteLine(i);
    }
    if (writer)
        writer->End();
    subMask->EndLineAccess();
    return ok;
}

// Erases the selected pixels of the current layer. It finds them through the canvas's work area,
// so it must run before that area is moved to the new place, as SymmetryMouseDown does. On false
// the rows before the failure are already erased, and the caller has to take them back through its
// history step.
bool EraseSelection(TMainImageForm& canvas, const QRect& sel, TStatusProgress* progress)
{
    VQLayerImage* view = canvas.iMainImage;
    TUnionBitmap& image = *view->CurrentBitmap;
    const DesignWindow window = designWindowOf(canvas, image);
    const QRect& b = window.Bounds;
    const int32_t dx = window.Shift.x(), dy = window.Shift.y();
    const int32_t from = std::max(sel.left() + dx, b.left());
    const int32_t to = std::min(sel.left() + dx + sel.width(), b.right() + 1);
    TWalkArea walk { from, sel.top() + dy, to, sel.top() + dy + sel.height(), to - from };
    const std::unique_ptr<WAItr> walker = selectionWalker(canvas, window, walk);
    bool ok = walker->Begin();
    if (progress)
        progress->SetMax(sel.height());
    for (int32_t r = 0; ok && r < sel.height() && from < to; ++r) {
        if (progress)
            progress->SetPosition(r);
        const int32_t y = walk.Top + r;
        // Skipped rather than ending the loop: a selection that starts above the image reaches it
        // further down.
        if (y < b.top() || y > b.bottom())
            continue;
        walker->SetRow(r);
        ok = walker->RowRead();
        if (!ok)
            break;
        // A row in which EraseInside reports nothing erased is not written back.
        if (walker->EraseInside(0, walk.Width))
            walker->WriteRow(r);
    }
    walker->End();
    if (progress)
        progress->Finish();
    view->InitBackGround(2);
    return ok;
}

// Writes SubBitmap through SubMask into the design with the piece's corner at view position (x,
// y), and returns 0 on success. It records no history and takes nothing back: after an error the
// rows already written remain, so the caller needs a step recorded beforehand. source and method
// serve the error log.
TMessageCode WriteFloatingView(TMainImageForm& canvas, int32_t x, int32_t y, const char* source, const char* method,
    int pasteStyle, TStatusProgress* progress)
{
    // Without a work area there is nothing to place, and that counts as success.
    if (!canvas.WorkArea->Mask)
        return 0;
    VQLayerImage* view = canvas.iMainImage;
    TUnionBitmap& image = *view->CurrentBitmap;
    TUnionBitmap& sub = *view->SubBitmap;
    TUnionBitmap& subMask = *view->SubMask;
    const bool eight = image.BitsPerPixel == 8;
    const int bytes = eight ? 1 : 3;
    std::unique_ptr<LineItr> writer = makeWriter(canvas);
    if (eight)
        writer->SetProtect(canvas.Protect);
    const bool overlap = (pasteStyle < 0 ? FloatingPasteStyle() : pasteStyle) == psOverlap;
    const bool subOpen = sub.BeginLineAccess();
    const bool maskOpen = subOpen && subMask.BeginLineAccess();
    if (!maskOpen || !writer->Begin()) {
        if (maskOpen)
            subMask.EndLineAccess();
        if (subOpen)
            sub.EndLineAccess();
        WriteErrorLog(ErrNoMemory, QLatin1String(source), QLatin1String(method), __LINE__);
        return ErrNoMemory;
    }
    // The table lasts for this one write; it is freed after the rows, also when a row ended with
    // an error.
    if (overlap && !canvas.CreateOverlapTable()) {
        writer->End();
        subMask.EndLineAccess();
        sub.EndLineAccess();
        return ErrNoMemory;
    }
    const uint32_t background = canvas.BackgroundColorFor(24);
    TMessageCode code = 0;
    // In the mirror view the piece lands in the working half; what lies over
    // the mirrored half is not written (the mirror shows the working half).
    const DesignWindow window = designWindowOf(canvas, image);
    const QRect& b = window.Bounds;
    // From here on x and y are design coordinates. A piece at x = -3 has from = 0, and its first
    // pixel read is i = 0 - (-3) = 3.
    x += window.Shift.x();
    y += window.Shift.y();
    const int32_t from = std::max(x, b.left()), to = std::min(x + sub.Width, b.right() + 1);
    if (progress)
        progress->SetMax(sub.Height);
    for (int32_t u = 0; code == 0 && u < sub.Height && from < to; ++u) {
        if (progress)
            progress->SetPosition(u);
        const int32_t row = y + u;
        if (row < b.top() || row > b.bottom())
            continue;
        const uint8_t* piece = sub.ReadLine(u);
        const uint8_t* mask = subMask.ReadLine(u);
        if (!piece || !mask) {
            code = ErrNoMemory;
            break;
        }
        writer->SetRow(row, from, to - from);
        int32_t first = -1, last = -1;
        for (int32_t column = from; column < to; ++column) {
            const int32_t i = column - x;
            // The writer is asked even though MaskFloatingView may have hidden the same pixels:
            // SubMask can still show a pixel that is blocked, for instance when that function
            // wasn't run for this position.
            if (!subOpaque(subMask, mask, i) || writer->IsBlocked(column))
                continue;
            const uint8_t* above = piece + size_t(i) * size_t(bytes);
            uint8_t blended[3];
            if (overlap) {
                const uint8_t* below = writer->CurrentRow + size_t(column) * size_t(bytes);
                if (eight) {
                    // At 8 bits a blend has to be an index of the palette. When none can be had
                    // the write stops with ErrPaletteFull, which SymmetryMouseDown answers by
                    // cancelling the step.
                    if (!canvas.OverlapIndex(*below, *above, blended[0])) {
                        code = ErrPaletteFull;
                        break;
                    }
                    above = blended;
                } else if (!eight && placeColourRef(below) != background) {
                    // Over plain background the piece's colour goes in unblended. The blend comes
                    // back with red in the low byte and is split into blue, green, red again:
                    // 0x0A141E becomes 10, 20, 30.
                    const uint32_t c = canvas.GetOverlapColor(placeColourRef(below), placeColourRef(above));
                    blended[0] = uint8_t(c >> 16);
                    blended[1] = uint8_t(c >> 8);
                    blended[2] = uint8_t(c);
                    above = blended;
                }
            }
            writer->Copy(column, above);
            // Keeps the outermost columns changed in this row. If 12, 13 and 17 were copied,
            // WriteRow gets 12 and a length of 6. A row with nothing copied leaves first at -1 and
            // is not written.
            first = first < 0 ? column : first;
            last = column;
        }
        if (first >= 0)
            writer->WriteRow(row, first, last - first + 1);
    }
    if (overlap)
        canvas.FreeOverlapTable();
    writer->End();
    subMask.EndLineAccess();
    sub.EndLineAccess();
    if (progress)
        progress->Finish();
    return code;
}

// Sends the floating piece to the overview while the style is Overlap and the canvas is the main
// one. It reads the view's sub bitmaps, so ShowFloatPiece has to have run; the rectangle is in
// view coordinates.
void ShowOverlapInOverview(TMainImageForm& canvas, int32_t left, int32_t top)
{
    VQLayerImage* view = canvas.iMainImage;
    if (FloatingPasteStyle() != psOverlap || !FullViewForm || &canvas != MainImageForm || !view->SubBitmap
        || !view->SubMask)
        return;
    const uint8_t colour = canvas.Palette ? uint8_t(canvas.Palette->GetUseColor()) : 0;
    const TileRect rect { left, top, left + view->SubBitmap->Width, top + view->SubBitmap->Height };
    FullViewForm->SetFloatingImage(*view->SubBitmap, colour, rect, false, view->SubMask.get(), false, false);
}

// Doesn't ask for the paste style, so an image shown earlier goes away even if the style has
// changed since.
void ClearOverlapInOverview(const TMainImageForm& canvas)
{
    if (FullViewForm && &canvas == MainImageForm)
        FullViewForm->ClearFloatingImage();
}

// ---- patches of the design ------------------------------------------------------------------

namespace {

// The same mapping as FloatingDesignRect, as a QRect; empty when the view rectangle misses the
// window.
QRect designRectOf(const TMainImageForm& canvas, const TUnionBitmap& image, const QRect& view)
{
    const DesignWindow window = designWindowOf(canvas, image);
    return view.translated(window.Shift).intersected(window.Bounds);
}

// The bytes of a mask row that hold pixels [from, to).
std::pair<size_t, size_t> maskBytes(int bpp, int32_t from, int32_t to)
{
    // The start rounds down and the end up: at 1 bit, pixels [10, 20) lie in bytes [1, 3), which
    // also hold bits of neighbouring pixels. A depth of 0, meaning no layer mask, gives an empty
    // range.
    return { size_t(from) * size_t(bpp) / 8, (size_t(to) * size_t(bpp) + 7) / 8 };
}

// Runs `row` over each design row of rect with the image line and, on a
// layer, its mask line open; false when line access fails.
template <typename Row>
bool forDesignRows(TMainImageForm& canvas, const QRect& rect, Row row)
{
    VQLayerImage* view = canvas.iMainImage;
    TUnionBitmap& image = *view->CurrentBitmap;
    TUnionBitmap* layerMask = view->CurrentMask;
    const bool imageOpen = image.BeginLineAccess();
    // Without a layer there is no mask to open, and the image alone is enough.
    const bool maskOpen = imageOpen && (!layerMask || layerMask->BeginLineAccess());
    bool ok = maskOpen;
    for (int32_t r = 0; ok && r < rect.height(); ++r) {
        const int32_t y = rect.top() + r;
        uint8_t* line = image.ReadLineSpan(y, rect.left(), rect.width());
        uint8_t* painted = layerMask ? layerMask->ReadLineSpan(y, rect.left(), rect.width()) : nullptr;
        ok = line && (!layerMask || painted);
        if (!ok)
            break;
        // The callback returns true when it changed the row and wants it stored; the readers
        // return false. Both pointers are indexed from design column 0, though just the
        // rectangle's columns were asked for.
        if (row(r, line, painted)) {
            image.WriteLineSpan(y, rect.left(), rect.width());
            if (layerMask)
                layerMask->WriteLineSpan(y, rect.left(), rect.width());
        }
    }
    if (maskOpen && layerMask)
        layerMask->EndLineAccess();
    if (imageOpen)
        image.EndLineAccess();
    return ok;
}

} // namespace

// Copies the design pixels under a view rectangle, with the layer's mask bytes if there is a
// layer. A rectangle off the design gives an empty patch and true, which the comparing and
// restoring functions accept as nothing to do.
bool SaveDesignPatch(TMainImageForm& canvas, const QRect& view, TDesignPatch& patch)
{
    TUnionBitmap& image = *canvas.iMainImage->CurrentBitmap;
    const TUnionBitmap* layerMask = canvas.iMainImage->CurrentMask;
    patch = TDesignPatch();
    patch.Rect = designRectOf(canvas, image, view);
    patch.Bytes = image.BitsPerPixel == 8 ? 1 : 3;
    patch.MaskBpp = layerMask ? int(layerMask->BitsPerPixel) : 0;
    const QRect& r = patch.Rect;
    if (r.isEmpty())
        return true;
    const size_t rowBytes = size_t(r.width()) * size_t(patch.Bytes);
    const auto [maskFrom, maskTo] = maskBytes(patch.MaskBpp, r.left(), r.left() + r.width());
    try {
        patch.Pixels.resize(rowBytes * size_t(r.height()));
        patch.Painted.resize((maskTo - maskFrom) * size_t(r.height()));
    } catch (const std::bad_alloc&) {
        // Drops whatever was allocated so far, so a failed patch is left empty rather than half
        // sized.
        patch = TDesignPatch();
        return false;
    }
    return forDesignRows(canvas, r, [&](int32_t row, uint8_t* line, uint8_t* painted) {
        std::memcpy(patch.Pixels.data() + size_t(row) * rowBytes, line + size_t(r.left()) * size_t(patch.Bytes),
            rowBytes);
        if (painted)
            std::memcpy(patch.Painted.data() + size_t(row) * (maskTo - maskFrom), painted + maskFrom,
                maskTo - maskFrom);
        return false;
    });
}

// Compares the patch with the layer that is current now, so the layer and the depth must be those
// of the saving. After the first difference the remaining rows are still read but no longer
// compared.
bool DesignPatchUnchanged(TMainImageForm& canvas, const TDesignPatch& patch)
{
    if (patch.Rect.isEmpty())
        return true;
    const size_t rowBytes = size_t(patch.Rect.width()) * size_t(patch.Bytes);
    const auto [maskFrom, maskTo] = maskBytes(patch.MaskBpp, patch.Rect.left(), patch.Rect.left() + patch.Rect.width());
    bool same = true;
    const bool read = forDesignRows(canvas, patch.Rect, [&](int32_t row, uint8_t* line, uint8_t* painted) {
        same = same
            && std::memcmp(line + size_t(patch.Rect.left()) * size_t(patch.Bytes),
                   patch.Pixels.data() + size_t(row) * rowBytes, rowBytes)
                == 0;
        if (same && painted && !patch.Painted.empty())
            same = std::memcmp(painted + maskFrom, patch.Painted.data() + size_t(row) * (maskTo - maskFrom),
                       maskTo - maskFrom)
                == 0;
        return false;
    });
    // A design that can't be read counts as changed, so the caller keeps its step.
    return read && same;
}

namespace {

// The most design bytes a placement watch copies; a larger placement keeps
// its step whether it changed anything or not.
constexpr qint64 MaxWatchedBytes = qint64(64) << 20;

int UseColourOf(const TMainImageForm& canvas) { return canvas.Palette ? canvas.Palette->GetUseColor() : -1; }

// A fingerprint of the work area: its bounds and which pixels it selects.
uint64_t WorkAreaPrint(const TMainImageForm& canvas)
{
    // No work area, or one without pixels, prints as 0, so the absence of one before and after
    // compares as equal.
    const VQWorkArea* area = canvas.WorkArea.get();
    if (!area || !area->Mask || !HasPixels(*area->Mask))
        return 0;
    // Each word goes through a full 64-bit mix, so that differences in two
    // words cannot cancel out.
    uint64_t h = 0x9E3779B97F4A7C15ull;
    const auto mix = [&h](uint64_t v) {
        // h carries over from word to word, so the order of the words counts as well as their
        // values.
        uint64_t z = h ^ v;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        h = (z ^ (z >> 31)) + 0x9E3779B97F4A7C15ull;
    };
    // Going through uint32_t first keeps a negative left or top within its own 32 bits; sign
    // extension would otherwise overwrite the other half.
    mix(uint64_t(uint32_t(area->Bounds.left())) << 32 | uint32_t(area->Bounds.top()));
    mix(uint64_t(uint32_t(area->Bounds.width())) << 32 | uint32_t(area->Bounds.height()));
    const kit::KitBitmap& mask = area->Mask->KitHandle;
    const bool eight = mask.bitsPerPixel == 8;
    const int32_t wholeBytes = mask.width / 8;
    const int32_t tailBits = mask.width % 8;
    for (int32_t y = 0; y < mask.height; ++y) {
        const uint8_t* row = mask.row(y);
        if (eight) {
            // Gathers 64 mask bytes into one word, a bit for each byte that isn't 0, so two
            // different nonzero values print alike. A row of 100 pixels makes two words, of 64 and
            // 36 pixels.
            for (int32_t x = 0; x < mask.width; x += 64) {
                uint64_t bits = 0;
                for (int32_t i = 0; i < 64 && x + i < mask.width; ++i)
                    bits |= uint64_t(row[x + i] != 0) << i;
                mix(bits);
            }
            continue;
        }
        // A bit a pixel, the first pixel in the top bit; the bits past the
        // width are not the mask's.
        int32_t b = 0;
        // A row of 100 pixels has 12 whole bytes and 4 tail bits: one word of 8 bytes here, four
        // single bytes after it, then the tail.
        for (; b + 8 <= wholeBytes; b += 8) {
            uint64_t word;
            std::memcpy(&word, row + b, sizeof word);
            mix(word);
        }
        for (; b < wholeBytes; ++b)
            mix(row[b]);
        // For 4 tail bits, 0xFF00 >> 4 is 0xFF0, whose low byte 0xF0 keeps the first four pixels.
        if (tailBits)
            mix(row[wholeBytes] & uint8_t(0xFF00 >> tailBits));
    }
    return h;
}

} // namespace

// Takes the state before a placement, so it must be made before the first pixel, the palette or
// the work area is touched; SymmetryMouseDown makes it even before SaveUndo.
TPlacementWatch::TPlacementWatch(TMainImageForm& canvas, const QRect& view) : canvas_(canvas)
{
    // The pixels and, on a layer, a byte a pixel at most of its mask.
    const int bytes = (canvas.iMainImage->CurrentBitmap->BitsPerPixel == 8 ? 1 : 3)
        + (canvas.iMainImage->CurrentMask ? 1 : 0);
    // Counted in 64 bits, as the product can pass the 32-bit range. On a 24-bit layer, 4 bytes a
    // pixel, 4096 x 4096 pixels are exactly the limit and still watched. Beyond it kept_ isn't set
    // and ChangedNothing answers false.
    if (qint64(std::max(view.width(), 0)) * std::max(view.height(), 0) * bytes > MaxWatchedBytes)
        return;
    kept_ = SaveDesignPatch(canvas, view, covered_);
    // Equal pixels alone don't prove that nothing happened: a blend may have taken a palette
    // entry, and a move may have shifted the work area.
    useColour_ = UseColourOf(canvas);
    workArea_ = WorkAreaPrint(canvas);
}

bool TPlacementWatch::ChangedNothing() const
{
    return kept_ && DesignPatchUnchanged(canvas_, covered_) && UseColourOf(canvas_) == useColour_
        && WorkAreaPrint(canvas_) == workArea_;
}

// Puts a saved patch back into the current layer, which must be the one it was saved from. The
// 1-bit mask bytes at the sides go back whole, including the bits of pixels just beside the
// rectangle.
bool RestoreDesignPatch(TMainImageForm& canvas, const TDesignPatch& patch)
{
    const QRect& r = patch.Rect;
    if (r.isEmpty())
        return true;
    const size_t rowBytes = size_t(r.width()) * size_t(patch.Bytes);
    const auto [maskFrom, maskTo] = maskBytes(patch.MaskBpp, r.left(), r.left() + r.width());
    const bool ok = forDesignRows(canvas, r, [&](int32_t row, uint8_t* line, uint8_t* painted) {
        std::memcpy(line + size_t(r.left()) * size_t(patch.Bytes), patch.Pixels.data() + size_t(row) * rowBytes,
            rowBytes);
        if (painted && !patch.Painted.empty())
            std::memcpy(painted + maskFrom, patch.Painted.data() + size_t(row) * (maskTo - maskFrom),
                maskTo - maskFrom);
        return true;
    });
    canvas.iMainImage->InitBackGround(2);
    return ok;
}

// Puts the piece straight into the design without the view's sub bitmaps or a writer, so Mask
// Area, Protect and the paste style play no part. The piece must have the design's depth, as its
// pixel size is used to step through the design's rows. No history is recorded here.
bool StampFloatPiece(TMainImageForm& canvas, const TFloatPiece& piece, int32_t left, int32_t top)
{
    TUnionBitmap& image = *canvas.iMainImage->CurrentBitmap;
    const TUnionBitmap* layerMask = canvas.iMainImage->CurrentMask;
    const QRect view(left, top, piece.Width, piece.Height);
    const QRect r = designRectOf(canvas, image, view);
    if (r.isEmpty())
        return true;
    // Design pixel (x, y) takes the piece's pixel at (x - ox, y - oy).
    const DesignWindow window = designWindowOf(canvas, image);
    const int32_t ox = left + window.Shift.x(), oy = top + window.Shift.y();
    const int bytes = piece.Bytes();
    const bool ok = forDesignRows(canvas, r, [&](int32_t row, uint8_t* line, uint8_t* painted) {
        // r is already clipped to the piece's place, so the row and column worked out here stay
        // within the piece: with the piece at design column -3, design column 0 takes piece column
        // 3.
        const int32_t pr = r.top() + row - oy;
        for (int32_t x = r.left(); x < r.left() + r.width(); ++x) {
            const int32_t pc = x - ox;
            if (!piece.Opaque(pr, pc))
                continue;
            std::memcpy(line + size_t(x) * size_t(bytes), piece.Pixel(pr, pc), size_t(bytes));
            // On a layer a stamped pixel must also be marked as painted in the layer's mask; the
            // image's colour alone wouldn't make it part of the layer.
            if (painted)
                setSubMask(*layerMask, painted, x, true);
        }
        return true;
    });
    canvas.iMainImage->InitBackGround(2);
    return ok;
}
