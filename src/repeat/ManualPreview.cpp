/*
 * Builds the overlay of a repeat preview: a sub image with the pixels to show and a sub mask that
 * marks where the canvas shows through. SetRepeatImage checks the input, reuses or creates the two
 * bitmaps, cuts the unit into a piece with CutPiece and picks a builder. With nothing to decide
 * per pixel, PreviewByCopies fills rows by repeating piece rows; otherwise buildRows asks
 * LatticePixel for each pixel's place in the unit. Both paths must follow the same lattice
 * formulas, so a change to one needs the same change in the other.
 */
#include "repeat/ManualPreview.h"

#include "foundation/StatusProgress.h"

#include "imaging/PeriodicRow.h"
#include "imaging/UnionBitmap.h"
#include "repeat/MatchStep.h"
#include "repeat/RepeatGeometry.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Division rounded down, where C++ rounds towards zero: -5 / 4 gives -1 with a remainder, and the
// differing signs take it to -2. The lattice needs this left of and above the unit, where offsets
// are negative.
int32_t floorDivPreview(int32_t a, int32_t b)
{
    const int32_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool bitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

// Changes one bit and keeps the other seven of its byte; x = 3 has the mask 0x10, as the highest
// bit is the leftmost pixel.
void putBit(uint8_t* row, int32_t x, bool on)
{
    const uint8_t bit = uint8_t(0x80 >> (x & 7));
    row[x >> 3] = on ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
}

// Packs a pixel's three bytes with the first one highest, so bytes 10 20 30 (hex) give 0x102030.
// This is the layout of BackgroundColour, which the result is compared with.
uint32_t colourAt(const uint8_t* row, int32_t x)
{
    const uint8_t* p = row + 3 * x;
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}

struct RowBuffers {
    std::vector<uint8_t> Image;
    std::vector<uint8_t> Mask;
};

// Opens line access on both bitmaps or on neither, so a caller that gets false has only its own
// accesses to end.
bool beginSub(TUnionBitmap& sub, TUnionBitmap& subMask)
{
    if (!sub.BeginLineAccess())
        return false;
    if (!subMask.BeginLineAccess()) {
        sub.EndLineAccess();
        return false;
    }
    return true;
}

void endSub(TUnionBitmap& sub, TUnionBitmap& subMask)
{
    subMask.EndLineAccess();
    sub.EndLineAccess();
}

// A build writes every byte of every tile, a tile row at a time: the tiles
// of the row starting at y that hold no pixels yet take a buffer without
// the background fill, which the build would only overwrite.
void takeTileRowUncleared(TUnionBitmap& b, int32_t y)
{
    const int32_t tileHeight = b.GetTileHeight();
    // Acts just on the first line of a tile row; with tiles 64 high, that is y = 0, 64, 128 and so
    // on. Later lines find their tiles already taken.
    if (tileHeight < 1 || y % tileHeight != 0)
        return;
    const int32_t first = b.TileIndexOf(0, y);
    for (int32_t tile = first; tile < first + b.TileColumns; ++tile)
        if (!b.IsTileAllocated(tile, 0))
            b.AllocateTileUncleared(tile, 0);
}

void takeTileRowsUncleared(TUnionBitmap& sub, TUnionBitmap& subMask, int32_t y)
{
    takeTileRowUncleared(sub, y);
    takeTileRowUncleared(subMask, y);
}

// The sub bitmaps of an earlier build can take the next one as they are
// (every pixel is written again): fresh ones would cost the memory's first
// touch anew on every change of the preview.
bool subBitmapsFit(TUnionBitmap& image, TUnionBitmap& sub, TUnionBitmap& subMask)
{
    const bool eight = image.BitsPerPixel == 8;
    // A bitmap is reusable when size and depth match, it has tiles, and neither a region bitmap
    // nor recorded undo steps hang on it.
    const auto plain = [&image](TUnionBitmap& b, uint16_t bpp) {
        return b.Width == image.Width && b.Height == image.Height && b.BitsPerPixel == bpp && b.TileColumns > 0
            && !b.RegionBitmap && (!b.UndoManager || b.UndoManager->Steps.empty());
    };
    if (!plain(sub, eight ? 8 : 24) || !plain(subMask, eight ? 8 : 1))
        return false;
    if (eight) {
        // The image's palette may have changed since the earlier build, so kept bitmaps take it
        // over again.
        std::array<RGBQUAD, 256> quads {};
        image.GetPalette(0, 256, quads.data());
        sub.SetPalette(0, 256, quads.data());
        subMask.SetPalette(0, 256, quads.data());
    }
    return true;
}

// One per-pixel builder: canvas where the piece is empty, or masked,
// protected, or (gauze) on design at an even cell; the piece elsewhere.
template <int Bytes, bool Masked, bool Protect, bool Gauze>
TMessageCode buildRows(const TPreviewSource& s, const TPreviewPiece& piece, TUnionBitmap& sub, TUnionBitmap& subMask)
{
    TUnionBitmap& canvas = *PreviewCanvas(s);
    const int32_t width = sub.Width, height = sub.Height;
    // Accesses are opened in the order canvas, mask area, sub bitmaps; each failure ends the ones
    // already open before returning.
    if (!canvas.BeginLineAccess())
        return ErrNoMemory;
    if (Masked && !s.ViewMask->BeginLineAccess()) {
        canvas.EndLineAccess();
        return ErrNoMemory;
    }
    if (!beginSub(sub, subMask)) {
        if (Masked)
            s.ViewMask->EndLineAccess();
        canvas.EndLineAccess();
        return ErrNoMemory;
    }
    const bool viewMask8 = Masked && s.ViewMask->BitsPerPixel == 8;
    // The buffers are as long as a full line of their bitmap because lines are written whole. They
    // start at zero and the loop sets or clears the entry of each pixel, so nothing of the
    // previous row carries over.
    RowBuffers rows { std::vector<uint8_t>(size_t(sub.GetBytesPerLine())),
        std::vector<uint8_t>(size_t(subMask.GetBytesPerLine())) };
    const int32_t w = piece.Width;
    if (s.Progress)
        s.Progress->SetMax(height);
    for (int32_t y = 0; y < height; ++y) {
        if (s.Progress)
            s.Progress->SetPosition(y);
        takeTileRowsUncleared(sub, subMask, y);
        const uint8_t* c = canvas.ReadLine(y);
        const uint8_t* m = Masked ? s.ViewMask->ReadLine(y) : nullptr;
        for (int32_t x = 0; x < width; ++x) {
            int32_t ux, uy;
            LatticePixel(s, x, y, ux, uy);
            const size_t at = size_t(uy) * size_t(w) + size_t(ux);
            // The tests run from here down and the first that says canvas settles it. Emptiness
            // comes first because an empty place in the piece has no pixel to show.
            bool showCanvas = piece.Empty[at] != 0;
            if (Masked && !showCanvas)
                showCanvas = viewMask8 ? m[x] != 0 : bitSet(m, x);
            // Protection goes by the canvas pixel being covered, not by the piece pixel. It is a
            // palette index, which is why only one-byte builders are made with Protect.
            if (Protect && !showCanvas)
                showCanvas = s.Protected[c[x]];
            // Even cells of a checkerboard keep the design: (2, 4) shows the canvas if it is not
            // background there, while (2, 3) takes the piece.
            if (Gauze && !showCanvas && ((x + y) & 1) == 0) {
                // In 8 bits the entries 0 and 1 both count as background, the same test CutPiece
                // uses.
                const bool background = Bytes == 1 ? c[x] < 2 : colourAt(c, x) == s.BackgroundColour;
                showCanvas = !background;
            }
            // The canvas pixel is copied even where the mask hides it. A reused sub image thus
            // holds no pixel of an earlier build.
            const uint8_t* from = showCanvas ? c + size_t(x) * Bytes : piece.Pixels.data() + at * Bytes;
            std::memcpy(rows.Image.data() + size_t(x) * Bytes, from, Bytes);
            if (Bytes == 1)
                rows.Mask[size_t(x)] = showCanvas ? 255 : 0;
            else
                putBit(rows.Mask.data(), x, showCanvas);
        }
        sub.WriteLineData(y, rows.Image.data());
        subMask.WriteLineData(y, rows.Mask.data());
    }
    endSub(sub, subMask);
    if (Masked)
        s.ViewMask->EndLineAccess();
    canvas.EndLineAccess();
    if (s.Progress)
        s.Progress->Finish();
    return NoError;
}

// The piece mask of the copies: 255 where the piece is empty.
std::vector<uint8_t> pieceMaskBytes(const TPreviewPiece& piece, TStatusProgress* progress)
{
    std::vector<uint8_t> mask(piece.Empty.size());
    const size_t width = size_t(std::max(piece.Width, 0));
    if (progress)
        progress->SetMax(piece.Height);
    for (int32_t y = 0; y < piece.Height; ++y) {
        if (progress)
            progress->SetPosition(y);
        // Empty holds plain flags, while the mask rows need 255 for a transparent pixel; doing
        // this once per piece lets the copies move mask bytes as they move pixels.
        for (size_t i = size_t(y) * width, end = i + width; i < end && i < mask.size(); ++i)
            mask[i] = piece.Empty[i] ? 255 : 0;
    }
    if (progress)
        progress->Finish();
    return mask;
}

} // namespace

// Protection is ignored at 24 bits, since its flags belong to palette entries. ByCopies is chosen
// only when there is no gauze, no mask area and, in 8 bits, no protection.
TPreviewBuilder ChoosePreviewBuilder(bool eightBit, bool maskArea, bool protection, bool gauze)
{
    using B = TPreviewBuilder;
    if (!eightBit) {
        if (maskArea)
            return gauze ? B::GauzeMask24 : B::OpaqueMask24;
        return gauze ? B::Gauze24 : B::ByCopies;
    }
    if (maskArea && protection)
        return gauze ? B::GauzeProtectMask8 : B::OpaqueProtectMask8;
    if (maskArea)
        return gauze ? B::GauzeMask8 : B::OpaqueMask8;
    if (protection)
        return gauze ? B::GauzeProtect8 : B::OpaqueProtect8;
    return gauze ? B::Gauze8 : B::ByCopies;
}

// Gives null for a full-colour image with a layer mask but no composite. SetRepeatImage stops
// before building in that case, and other callers of the builders must do likewise.
TUnionBitmap* PreviewCanvas(const TPreviewSource& s)
{
    if (s.Image && s.Image->BitsPerPixel != 8 && s.LayerMask)
        return s.Composite;
    return s.Image;
}

// Finds which unit row or column the pixel falls in and takes back that many drops. For a unit of
// 100 x 50 at (0, 0) and a horizontal drop of 30, pixel (10, 60) lies in row 1: 10 - 30 = -20
// wraps to column 80, and the row is 60 - 50 = 10. The unit must be at least 1 x 1.
void LatticePixel(const TPreviewSource& s, int32_t x, int32_t y, int32_t& ux, int32_t& uy)
{
    const int32_t w = s.Unit.width(), h = s.Unit.height();
    const int32_t dx = x - s.Unit.left, dy = y - s.Unit.top;
    switch (s.Mode) {
    case mrHalfDropHor: {
        const int32_t k = floorDivPreview(dy, h);
        // The product of row number and drop is formed in 64 bits and reduced by the width first,
        // so it cannot overflow far from the unit.
        ux = FloorMod(int32_t(int64_t(dx) - int64_t(k) * s.DropX % w), w);
        uy = dy - k * h;
        return;
    }
    case mrHalfDropVer: {
        const int32_t k = floorDivPreview(dx, w);
        ux = dx - k * w;
        uy = FloorMod(int32_t(int64_t(dy) - int64_t(k) * s.DropY % h), h);
        return;
    }
    default:
        ux = FloorMod(dx, w);
        uy = FloorMod(dy, h);
        return;
    }
}

// Fills the piece from the part of the image under the unit. Every pixel starts out empty and is
// released only after passing all the tests, so whatever is skipped shows the canvas later.
TMessageCode CutPiece(const TPreviewSource& s, TPreviewPiece& piece)
{
    TUnionBitmap& image = *s.Image;
    const int32_t w = s.Unit.width(), h = s.Unit.height();
    const bool eight = image.BitsPerPixel == 8;
    piece.Width = w;
    piece.Height = h;
    piece.Bytes = eight ? 1 : 3;
    // The sizes come from the unit, so running out of memory here is turned into a code instead of
    // an exception reaching the caller.
    try {
        piece.Pixels.assign(size_t(w) * size_t(h) * size_t(piece.Bytes), 0);
        piece.Empty.assign(size_t(w) * size_t(h), 1);
    } catch (const std::bad_alloc&) {
        return ErrNoMemory;
    }
    if (!image.BeginLineAccess())
        return ErrNoMemory;
    if (s.LayerMask && !s.LayerMask->BeginLineAccess()) {
        image.EndLineAccess();
        return ErrNoMemory;
    }
    const bool mask8 = s.LayerMask && s.LayerMask->BitsPerPixel == 8;
    for (int32_t j = 0; j < h; ++j) {
        // The unit may reach beyond the image; rows and columns outside it stay empty.
        const int32_t y = s.Unit.top + j;
        if (y < 0 || y >= image.Height)
            continue;
        const uint8_t* row = image.ReadLine(y);
        const uint8_t* mrow = s.LayerMask ? s.LayerMask->ReadLine(y) : nullptr;
        for (int32_t k = 0; k < w; ++k) {
            const int32_t x = s.Unit.left + k;
            // AreaInside is indexed by the position in the unit, the layer mask below by the
            // position in the image.
            if (x < 0 || x >= image.Width || !s.AreaInside[size_t(j) * size_t(w) + size_t(k)])
                continue;
            if (mrow && (mask8 ? mrow[x] != 0 : bitSet(mrow, x)))
                continue;
            // With any overlay mode on, background pixels of the unit count as empty, so the
            // design shows between the motifs. With it off they cover the design like other
            // pixels.
            if (s.OverlayMode != omOff && (eight ? row[x] < 2 : colourAt(row, x) == s.BackgroundColour))
                continue;
            const size_t at = size_t(j) * size_t(w) + size_t(k);
            std::memcpy(piece.Pixels.data() + at * piece.Bytes, row + size_t(x) * piece.Bytes, size_t(piece.Bytes));
            piece.Empty[at] = 0;
        }
    }
    if (s.LayerMask)
        s.LayerMask->EndLineAccess();
    image.EndLineAccess();
    return NoError;
}

bool CreateSubBitmaps(TUnionBitmap& image, TUnionBitmap& sub, TUnionBitmap& subMask)
{
    const bool eight = image.BitsPerPixel == 8;
    std::array<RGBQUAD, 256> quads {};
    if (eight)
        image.GetPalette(0, 256, quads.data());
    const RGBQUAD blackWhite[2] = { RGBQUAD { 0, 0, 0, 0 }, RGBQUAD { 255, 255, 255, 0 } };
    // The mask is tried only once the image has been made. On false the caller may hold a new sub
    // image beside an old mask and must not build into them.
    return sub.Create(image.Width, image.Height, eight ? quads.data() : nullptr, eight ? 8 : 24)
        && subMask.Create(image.Width, image.Height, eight ? quads.data() : blackWhite, eight ? 8 : 1);
}

TMessageCode BuildPreviewPerPixel(const TPreviewSource& s, const TPreviewPiece& piece, TPreviewBuilder builder,
    TUnionBitmap& sub, TUnionBitmap& subMask)
{
    using B = TPreviewBuilder;
    if (s.Mode > mrHalfDropHor)
        return NoError;
    switch (builder) {
    case B::OpaqueMask8: return buildRows<1, true, false, false>(s, piece, sub, subMask);
    case B::OpaqueProtect8: return buildRows<1, false, true, false>(s, piece, sub, subMask);
    case B::OpaqueProtectMask8: return buildRows<1, true, true, false>(s, piece, sub, subMask);
    case B::Gauze8: return buildRows<1, false, false, true>(s, piece, sub, subMask);
    case B::GauzeMask8: return buildRows<1, true, false, true>(s, piece, sub, subMask);
    case B::GauzeProtect8: return buildRows<1, false, true, true>(s, piece, sub, subMask);
    case B::GauzeProtectMask8: return buildRows<1, true, true, true>(s, piece, sub, subMask);
    case B::OpaqueMask24: return buildRows<3, true, false, false>(s, piece, sub, subMask);
    case B::Gauze24: return buildRows<3, false, false, true>(s, piece, sub, subMask);
    case B::GauzeMask24: return buildRows<3, true, false, true>(s, piece, sub, subMask);
    case B::ByCopies: break;
    }
    // The opaque builder without mask area: what the copies must equal.
    return piece.Bytes == 1 ? buildRows<1, false, false, false>(s, piece, sub, subMask)
                            : buildRows<3, false, false, false>(s, piece, sub, subMask);
}

// Gives what the plain opaque builder gives, but moves runs of pixels. A vertical drop changes the
// unit row from one column band to the next, so bands are copied singly; in the other modes a line
// repeats a single piece row.
TMessageCode PreviewByCopies(
    const TPreviewSource& s, const TPreviewPiece& piece, TUnionBitmap& sub, TUnionBitmap& subMask)
{
    if (s.Mode > mrHalfDropHor)
        return NoError;
    const int32_t width = sub.Width, height = sub.Height;
    const int32_t w = piece.Width, h = piece.Height;
    const int bytes = piece.Bytes;
    // Prepared before line access starts; it reports its own run of progress over the piece's
    // rows.
    const std::vector<uint8_t> maskBytes = pieceMaskBytes(piece, s.Progress);
    if (!beginSub(sub, subMask))
        return ErrNoMemory;
    if (s.Progress)
        s.Progress->SetMax(height);
    // Rows are written whole, padding included: each buffer holds at least
    // a padded line of the bitmap it goes to.
    std::vector<uint8_t> imageRow(size_t(sub.GetBytesPerLine()));
    std::vector<uint8_t> maskRow(std::max(size_t(width), size_t(subMask.GetBytesPerLine())));
    std::vector<uint8_t> maskBits(size_t(subMask.GetBytesPerLine()));
    const int32_t left = s.Unit.left, top = s.Unit.top;
    for (int32_t y = 0; y < height; ++y) {
        if (s.Progress)
            s.Progress->SetPosition(y);
        takeTileRowsUncleared(sub, subMask, y);
        const int32_t dy = y - top;
        if (s.Mode == mrHalfDropVer) {
            // Column bands, each moved down by its drop.
            const int32_t first = floorDivPreview(-left, w);
            // The first band is the one covering x = 0. With the unit at 130 and 100 wide, k
            // starts at -2 and the band at -70, so its first copy is the 30 pixels 0 to 29 from
            // unit column 70. Each pass ends where the next band begins, and the last is cut at
            // the image's width.
            for (int32_t k = first, x = 0; x < width; ++k) {
                const int32_t bandLeft = left + k * w;
                const int32_t from = std::max(bandLeft, 0);
                const int32_t count = std::min(bandLeft + w, width) - from;
                const int32_t uy = FloorMod(int32_t(int64_t(dy) - int64_t(k) * s.DropY % h), h);
                const size_t at = size_t(uy) * size_t(w) + size_t(from - bandLeft);
                std::memcpy(imageRow.data() + size_t(from) * bytes, piece.Pixels.data() + at * bytes,
                    size_t(count) * bytes);
                std::memcpy(maskRow.data() + from, maskBytes.data() + at, size_t(count));
                x = from + count;
            }
        } else {
            // The phase is the unit column that falls on x = 0: a unit at 130, 100 wide, gives 70.
            int32_t uy = FloorMod(dy, h), phase = FloorMod(-left, w);
            if (s.Mode == mrHalfDropHor) {
                const int32_t k = floorDivPreview(dy, h);
                uy = dy - k * h;
                phase = FloorMod(int32_t(int64_t(-left) - int64_t(k) * s.DropX % w), w);
            }
            const size_t rowAt = size_t(uy) * size_t(w);
            // Pixels and mask are filled with the same row, period and phase; if they differed,
            // the holes would drift away from the motif.
            FillPeriodic(imageRow.data(), width, piece.Pixels.data() + rowAt * bytes, w, phase, bytes);
            FillPeriodic(maskRow.data(), width, maskBytes.data() + rowAt, w, phase, 1);
        }
        sub.WriteLineData(y, imageRow.data());
        // An 8-bit mask takes the bytes as they are; beside a 24-bit image the mask has one bit a
        // pixel and the bytes are packed first.
        if (bytes == 1) {
            subMask.WriteLineData(y, maskRow.data());
        } else {
            PackMaskBytes(maskRow.data(), maskBits.data(), width);
            subMask.WriteLineData(y, maskBits.data());
        }
    }
    endSub(sub, subMask);
    if (s.Progress)
        s.Progress->Finish();
    return NoError;
}

// Unset unless someone assigns it. It is asked only when new sub bitmaps are needed, so a fitting
// pair from an earlier build gets past it.
std::function<bool()> SubBitmapsFail;

// Missing input or an empty unit returns NoError and leaves the sub bitmaps as they were. A return
// of ErrNoMemory without the refused flag means that cutting or building failed, not the making of
// the bitmaps.
TMessageCode SetRepeatImage(const TPreviewSource& s, TUnionBitmap& sub, TUnionBitmap& subMask, bool* subBitmapsRefused)
{
    if (!s.Image || !s.AreaInside || s.Unit.width() < 1 || s.Unit.height() < 1)
        return NoError;
    // Only a build that writes every pixel may keep the old sub bitmaps.
    const bool builds = !(s.LayerMask && !s.Composite) && s.Mode <= mrHalfDropHor;
    // Where nothing will be built the pair is created anew even if it fits, so the picture of an
    // earlier build does not remain in it.
    if (!(builds && subBitmapsFit(*s.Image, sub, subMask))
        && ((SubBitmapsFail && SubBitmapsFail()) || !CreateSubBitmaps(*s.Image, sub, subMask))) {
        if (subBitmapsRefused)
            *subBitmapsRefused = true;
        return ErrNoMemory;
    }
    if (!builds)
        return NoError;
    TPreviewPiece piece;
    if (const TMessageCode code = CutPiece(s, piece))
        return code;
    // Only omGauze selects the gauze builders; the other overlay modes build opaque and differ
    // from omOff through the pixels CutPiece left empty.
    const TPreviewBuilder builder = ChoosePreviewBuilder(
        s.Image->BitsPerPixel == 8, s.ViewMask != nullptr, s.Protected != nullptr, s.OverlayMode == omGauze);
    if (builder == TPreviewBuilder::ByCopies)
        return PreviewByCopies(s, piece, sub, subMask);
    return BuildPreviewPerPixel(s, piece, builder, sub, subMask);
}
