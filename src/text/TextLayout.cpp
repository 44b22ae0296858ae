/*
 * Lays text along a straight line, a circle or a free path and writes its glyph bitmaps into the
 * image, clearing the layer mask under them. The straight and circle layouts are incremental: they
 * compare the new text with GlyphList, put the before-state back under glyphs that no longer hold,
 * and then draw what is new or moved. The path layout draws its whole text in one call. Glyphs
 * pass from splitting through Source's rendering to WriteGlyphBits, which clips them and picks the
 * way of writing. GlyphList, PixelInterval, the pen stamp and the access flags carry state between
 * steps, and each opened access must end in endAccess.
 */
#include "text/TextLayout.h"

#include "imaging/UnionBitmap.h"

#include "platform/kit/KitBitmap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr double TextPi = 3.141592653589793;
constexpr double TextTwoPi = 6.283185307179586;
constexpr double TextHalfPi = 1.5707963267948966;

// Gives the angle counterclockwise as seen on screen, in [0, 2 pi); the minus sign is there
// because y grows downwards. From (0, 0) to (0, -10) is pi/2, and to (0, 10) it is -pi/2, wrapped
// to 3 pi/2. Equal points give 0.
double textAngleBetween(QPoint from, QPoint to)
{
    if (from == to)
        return 0;
    double a = -std::atan2(double(to.y() - from.y()), double(to.x() - from.x()));
    if (a < 0)
        a += TextTwoPi;
    return a;
}

} // namespace

// ---- pixels ------------------------------------------------------------------------

namespace {

// Calls run(from, to) for each run of set bits in columns [c0, c1) of one
// bitmap row, a 32-bit word at a time (rows are padded to whole words).
template <typename Run>
void forEachSetRun(const uint8_t* bits, int32_t c0, int32_t c1, Run&& run)
{
    // A run is held back until the next one is known not to touch it, so a run crossing a word
    // boundary is reported once. Columns 30 to 34 come as 30..32 from the first word and 32..35
    // from the second, and are joined into run(30, 35).
    int32_t runStart = -1, runEnd = -1;
    for (int32_t w = c0 & ~31; w < c1; w += 32) {
        const uint8_t* p = bits + (w >> 3);
        // The bytes are joined with the first one highest, which puts the leftmost pixel in bit
        // 31; counting leading zeros then gives a column offset directly.
        uint32_t word = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        // Bits outside [c0, c1) are masked off in the first and last word. With c0 = 5 and c1 = 40
        // the first word loses its top 5 bits and the second keeps its top 8.
        if (w < c0)
            word &= 0xFFFFFFFFu >> (c0 - w);
        if (c1 - w < 32)
            word &= ~(0xFFFFFFFFu >> (c1 - w));
        while (word) {
            const int lead = std::countl_zero(word);
            const int ones = std::countl_one(uint32_t(word << lead));
            const int32_t a = w + lead, b = a + ones;
            if (a == runEnd) {
                runEnd = b;
            } else {
                if (runStart >= 0)
                    run(runStart, runEnd);
                runStart = a;
                runEnd = b;
            }
            // A shift by 32 is undefined, so a run that reaches the word's last bit ends the word
            // explicitly.
            word = lead + ones >= 32 ? 0u : word & (0xFFFFFFFFu >> (lead + ones));
        }
    }
    if (runStart >= 0)
        run(runStart, runEnd);
}

// Clears bits [a, b) of a 1-bit row, the leftmost pixel in bit 7.
void clearBitRun(uint8_t* row, int32_t a, int32_t b)
{
    // Needs b > a. The head mask covers the bits from a to the end of its byte, the tail mask
    // those up to b - 1. For [3, 13) they are 0x1F in byte 0 and 0xF8 in byte 1, with no whole
    // bytes between; when both ends share a byte the masks are combined.
    const int32_t first = a >> 3, last = (b - 1) >> 3;
    const uint8_t head = uint8_t(0xFFu >> (a & 7)), tail = uint8_t(0xFF00u >> (((b - 1) & 7) + 1));
    if (first == last) {
        row[first] = uint8_t(row[first] & ~(head & tail));
        return;
    }
    row[first] = uint8_t(row[first] & ~head);
    std::memset(row + first + 1, 0, size_t(last - first - 1));
    row[last] = uint8_t(row[last] & ~tail);
}

// Lets writeGlyphInTiles pass over a tile that meets only the blank part of a glyph's box, so that
// tile is not captured for undo. The search stops at the first row with a set bit.
bool anyGlyphBitIn(const TTextGlyph& glyph, int32_t r0, int32_t r1, int32_t c0, int32_t c1)
{
    const size_t rowBytes = size_t(glyph.RowBytes());
    for (int32_t r = r0; r < r1; ++r) {
        bool found = false;
        forEachSetRun(glyph.Bitmap.data() + size_t(r) * rowBytes, c0, c1, [&](int32_t, int32_t) { found = true; });
        if (found)
            return true;
    }
    return false;
}

// Glyph rows [r0, r1) and columns [c0, c1), already inside the bitmap, with
// the glyph's top-left at (x0, y0): each tile of the bitmap that holds a set
// bit is taken for writing in place once (captured and marked as a line
// write does it) and writeRow(row, tileLeft, bits, c0, c1, tile, y) fills
// its part of each glyph row. A tile's pixels are written before the next is taken, as
// bringing in a tile may page another out.
template <typename WriteRow>
void writeGlyphInTiles(TUnionBitmap& bitmap, const TTextGlyph& glyph, int32_t x0, int32_t y0, int32_t r0, int32_t r1,
    int32_t c0, int32_t c1, WriteRow&& writeRow)
{
    const size_t rowBytes = size_t(glyph.RowBytes());
    for (int32_t y = y0 + r0; y < y0 + r1;) {
        // The glyph is walked in bands of tiles, left to right and then down. The tiles of a band
        // are taken to end at the same row, since the last one visited sets where the next band
        // starts.
        int32_t bandBottom = y0 + r1;
        for (int32_t x = x0 + c0; x < x0 + c1;) {
            const int32_t tile = bitmap.TileIndexOf(x, y);
            const TileRect& rect = bitmap.TileRects[0][size_t(tile)];
            const int32_t right = std::min(x0 + c1, rect.right), bottom = std::min(y0 + r1, rect.bottom);
            // A tile rectangle that does not reach past (x, y) would keep the loops from
            // advancing, so the walk ends there.
            if (right <= x || bottom <= y)
                return;
            bandBottom = bottom;
            // The tile's left edge is handed over as a glyph column, so a - left is the pixel's
            // place in the tile row. With the glyph at x0 = 100 and the tile starting at 64, left
            // is -36 and glyph column 0 falls on tile pixel 36. A tile that cannot be taken is
            // skipped.
            if (anyGlyphBitIn(glyph, y - y0, bottom - y0, x - x0, right - x0))
                if (kit::KitBitmap* pixels = bitmap.WriteTile(tile))
                    for (int32_t row = y; row < bottom; ++row)
                        writeRow(pixels->row(row - rect.top), rect.left - x0,
                            glyph.Bitmap.data() + size_t(row - y0) * rowBytes, x - x0, right - x0, tile, row);
            x = right;
        }
        y = bandBottom;
    }
}

// Sets the glyph's bits in its colour and clears the layer mask under them.
void drawGlyphInPlace(const TTextCanvas& canvas, const TTextGlyph& glyph, int32_t x0, int32_t y0, int32_t r0,
    int32_t r1, int32_t c0, int32_t c1)
{
    // The image's depth decides the mask's format as well: one byte per pixel beside an 8-bit
    // image, otherwise one bit per pixel.
    const bool eightBit = canvas.Image->BitsPerPixel == 8;
    if (TUnionBitmap* mask = canvas.Mask) {
        if (eightBit)
            writeGlyphInTiles(*mask, glyph, x0, y0, r0, r1, c0, c1,
                [](uint8_t* row, int32_t left, const uint8_t* bits, int32_t from, int32_t to, int32_t, int32_t) {
                    forEachSetRun(bits, from, to, [&](int32_t a, int32_t b) { std::memset(row + (a - left), 0, size_t(b - a)); });
                });
        else
            writeGlyphInTiles(*mask, glyph, x0, y0, r0, r1, c0, c1,
                [](uint8_t* row, int32_t left, const uint8_t* bits, int32_t from, int32_t to, int32_t, int32_t) {
                    forEachSetRun(bits, from, to, [&](int32_t a, int32_t b) { clearBitRun(row, a - left, b - left); });
                });
    }
    // Color holds red in its low byte and blue in its third, while the image stores blue first.
    // For an 8-bit image the low byte is the pixel value itself.
    const uint8_t blue = uint8_t(glyph.Color >> 16), green = uint8_t(glyph.Color >> 8), red = uint8_t(glyph.Color);
    if (eightBit) {
        writeGlyphInTiles(*canvas.Image, glyph, x0, y0, r0, r1, c0, c1,
            [red](uint8_t* row, int32_t left, const uint8_t* bits, int32_t from, int32_t to, int32_t, int32_t) {
                forEachSetRun(bits, from, to, [&](int32_t a, int32_t b) { std::memset(row + (a - left), red, size_t(b - a)); });
            });
        return;
    }
    // Four pixels of the colour, stored 12 bytes at a time.
    uint8_t four[12];
    for (int i = 0; i < 12; i += 3)
        four[i] = blue, four[i + 1] = green, four[i + 2] = red;
    writeGlyphInTiles(*canvas.Image, glyph, x0, y0, r0, r1, c0, c1,
        [&](uint8_t* row, int32_t left, const uint8_t* bits, int32_t from, int32_t to, int32_t, int32_t) {
            forEachSetRun(bits, from, to, [&](int32_t a, int32_t b) {
                uint8_t* p = row + size_t(a - left) * 3;
                uint8_t* const end = p + size_t(b - a) * 3;
                if (b - a < 4) {
                    for (; p < end; p += 3)
                        p[0] = blue, p[1] = green, p[2] = red;
                    return;
                }
                // A run of 5 pixels is 15 bytes: one block covers bytes 0 to 11, and the closing
                // block starts at byte 3. Any overlap is a multiple of 3 bytes, so the colour
                // bytes stay in step. The closing block needs at least 12 bytes, which is why
                // shorter runs go pixel by pixel.
                for (; end - p > 12; p += 12)
                    std::memcpy(p, four, 12);
                // The last four pixels, overlapping the ones before if need be.
                std::memcpy(end - 12, four, 12);
            });
        });
}

// Copies bits [a, b) of a 1-bit row from before.
void copyBitRun(uint8_t* row, const uint8_t* before, int32_t a, int32_t b)
{
    // Uses the same end masks as clearBitRun and needs b > a too. Bits of the end bytes outside
    // the run keep their present value: for [10, 14) both ends lie in byte 1 and the combined mask
    // is 0x3C, so four bits are taken from before.
    const int32_t first = a >> 3, last = (b - 1) >> 3;
    const uint8_t head = uint8_t(0xFFu >> (a & 7)), tail = uint8_t(0xFF00u >> (((b - 1) & 7) + 1));
    const auto take = [&](int32_t i, uint8_t bits) { row[i] = uint8_t((row[i] & ~bits) | (before[i] & bits)); };
    if (first == last) {
        take(first, uint8_t(head & tail));
        return;
    }
    take(first, head);
    std::memcpy(row + first + 1, before + first + 1, size_t(last - first - 1));
    take(last, tail);
}

// Copies the before-state back under the glyph's bits, each tile written and
// its before-state read where they lie (the undo step selected). Without a
// before-state of the mask the mask is cleared there.
void eraseGlyphInPlace(const TTextCanvas& canvas, const TTextGlyph& glyph, int32_t x0, int32_t y0, int32_t r0,
    int32_t r1, int32_t c0, int32_t c1)
{
    TUnionBitmap& image = *canvas.Image;
    // ErasesInPlace has made sure that a pixel is a whole number of bytes.
    const size_t pixelBytes = size_t(image.BitsPerPixel / 8);
    writeGlyphInTiles(image, glyph, x0, y0, r0, r1, c0, c1,
        [&](uint8_t* row, int32_t left, const uint8_t* bits, int32_t from, int32_t to, int32_t tile, int32_t y) {
            // A row with no before-state is left as it is.
            const uint8_t* before = image.ReadUndoTileRow(tile, y);
            if (!before)
                return;
            forEachSetRun(bits, from, to, [&](int32_t a, int32_t b) {
                const size_t at = size_t(a - left) * pixelBytes;
                std::memcpy(row + at, before + at, size_t(b - a) * pixelBytes);
            });
        });
    TUnionBitmap* mask = canvas.Mask;
    if (!mask)
        return;
    const bool eightBit = mask->BitsPerPixel == 8;
    // The before-state is read through mask itself, as ErasesInPlace allows a separate UndoMask
    // only when there is no mask to restore. A row that should have a before-state but gives none
    // is left alone, not cleared.
    const bool restore = canvas.UndoMask != nullptr;
    writeGlyphInTiles(*mask, glyph, x0, y0, r0, r1, c0, c1,
        [&](uint8_t* row, int32_t left, const uint8_t* bits, int32_t from, int32_t to, int32_t tile, int32_t y) {
            const uint8_t* before = restore ? mask->ReadUndoTileRow(tile, y) : nullptr;
            if (restore && !before)
                return;
            forEachSetRun(bits, from, to, [&](int32_t a, int32_t b) {
                if (eightBit) {
                    if (before)
                        std::memcpy(row + (a - left), before + (a - left), size_t(b - a));
                    else
                        std::memset(row + (a - left), 0, size_t(b - a));
                } else if (before) {
                    copyBitRun(row, before, a - left, b - left);
                } else {
                    clearBitRun(row, a - left, b - left);
                }
            });
        });
}

// Copies the before-state back under the glyph's bits, row by row through
// the line buffers.
void eraseGlyphByLines(const TTextCanvas& canvas, const TTextGlyph& glyph, int32_t x0, int32_t y0, int32_t r0,
    int32_t r1, int32_t c0, int32_t c1)
{
    TUnionBitmap* image = canvas.Image;
    TUnionBitmap* mask = canvas.Mask;
    const bool eightBit = image->BitsPerPixel == 8;
    const size_t rowBytes = size_t(glyph.RowBytes());
    for (int32_t r = r0; r < r1; ++r) {
        const int32_t y = y0 + r;
        const uint8_t* bits = glyph.Bitmap.data() + size_t(r) * rowBytes;
        // The span read and written back runs from the row's first set bit to its last. With bits
        // in columns 3 to 5 and 9 and x0 = 20, it starts at 23 and is 7 pixels long. A row without
        // set bits touches no line.
        int32_t first = -1, last = -1;
        forEachSetRun(bits, c0, c1, [&](int32_t a, int32_t b) {
            if (first < 0)
                first = a;
            last = b - 1;
        });
        if (first < 0)
            continue;
        const int32_t spanX = x0 + first, spanLength = last - first + 1;
        // The span pointers are indexed by image x, not from the start of the span, which is why
        // the loops below use x directly. If the line, its before-state or the line of an existing
        // mask is not available, the row is skipped; a missing mask before-state means clearing
        // the mask instead.
        uint8_t* line = image->ReadLineSpan(y, spanX, spanLength);
        uint8_t* maskLine = mask ? mask->ReadLineSpan(y, spanX, spanLength) : nullptr;
        const uint8_t* before = canvas.UndoImage ? canvas.UndoImage->ReadUndoLineSpan(y, spanX, spanLength) : nullptr;
        const uint8_t* beforeMask = mask && canvas.UndoMask ? canvas.UndoMask->ReadUndoLineSpan(y, spanX, spanLength) : nullptr;
        if (!line || (mask && !maskLine) || !before)
            continue;
        forEachSetRun(bits, first, last + 1, [&](int32_t a, int32_t b) {
            for (int32_t x = x0 + a; x < x0 + b; ++x) {
                if (eightBit) {
                    line[x] = before[x];
                    if (maskLine)
                        maskLine[x] = beforeMask ? beforeMask[x] : 0;
                    continue;
                }
                std::memcpy(line + size_t(x) * 3, before + size_t(x) * 3, 3);
                if (maskLine) {
                    const uint8_t bit = uint8_t(0x80u >> (x & 7));
                    const bool set = beforeMask && (beforeMask[x >> 3] & bit);
                    maskLine[x >> 3] = set ? uint8_t(maskLine[x >> 3] | bit) : uint8_t(maskLine[x >> 3] & ~bit);
                }
            }
        });
        image->WriteLineSpan(y, spanX, spanLength);
        if (maskLine)
            mask->WriteLineSpan(y, spanX, spanLength);
    }
}

} // namespace

// Chooses between the two ways of erasing. Tiles can be restored where they lie when the
// before-state belongs to the very bitmap being written and pixels fill whole bytes. beginErase,
// selectBeforeState and WriteGlyphBits each ask this, so Canvas must not change between them
// during one layout.
bool ErasesInPlace(const TTextCanvas& canvas)
{
    return canvas.Image && canvas.UndoImage == canvas.Image && canvas.Image->BitsPerPixel % 8 == 0
        && (!canvas.Mask || !canvas.UndoMask || canvas.UndoMask == canvas.Mask);
}

// Puts a glyph's bitmap on the canvas with its top-left at (x0, y0), or takes it off again. Glyphs
// that are not rendered, have no width or hold fewer bytes than their size calls for are passed
// over. When erasing, the caller must have selected the before-state first.
void WriteGlyphBits(const TTextCanvas& canvas, const TTextGlyph& glyph, int32_t x0, int32_t y0, bool erase)
{
    TUnionBitmap* image = canvas.Image;
    if (!image || !glyph.Rendered || glyph.BlackBoxX == 0 || glyph.Bitmap.empty())
        return;
    if (glyph.Bitmap.size() < size_t(glyph.RowBytes()) * glyph.BlackBoxY)
        return;
    // The part of the bitmap that lands inside the image.
    const int32_t c0 = std::max(0, -x0), c1 = int32_t(std::min<int64_t>(glyph.BlackBoxX, int64_t(image->Width) - x0));
    // On an image 100 rows high, a glyph of 20 rows at y0 = -4 gives rows 4 to 20, and at y0 = 90
    // rows 0 to 10. The 64-bit subtraction cannot overflow for a position far outside.
    const int32_t r0 = std::max(0, -y0), r1 = int32_t(std::min<int64_t>(glyph.BlackBoxY, int64_t(image->Height) - y0));
    if (c1 <= c0 || r1 <= r0)
        return;
    if (erase && ErasesInPlace(canvas))
        eraseGlyphInPlace(canvas, glyph, x0, y0, r0, r1, c0, c1);
    else if (erase)
        eraseGlyphByLines(canvas, glyph, x0, y0, r0, r1, c0, c1);
    else
        drawGlyphInPlace(canvas, glyph, x0, y0, r0, r1, c0, c1);
}

namespace {

// The glyph record of the character at text[i], advancing i past it.
std::unique_ptr<TTextGlyph> nextGlyphOf(const QString& text, qsizetype& i)
{
    // Position ends up as the 1-based index of the character's last code unit. A letter, a
    // surrogate pair and another letter get 1, 3 and 4, so it can be compared directly with a
    // caret counted in code units. An unpaired surrogate becomes a glyph of its own.
    auto glyph = std::make_unique<TTextGlyph>();
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        glyph->Character = QChar::surrogateToUcs4(c, text[i + 1]);
        ++i;
    } else {
        glyph->Character = c.unicode();
    }
    glyph->Position = int32_t(i + 1);
    ++i;
    return glyph;
}

// The character at text[i] and the index after it.
uint32_t characterAt(const QString& text, qsizetype i, qsizetype* next)
{
    // Must split the text exactly as nextGlyphOf does, or keptGlyphCount would compare the wrong
    // characters with the list.
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *next = i + 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *next = i + 1;
    return c.unicode();
}

} // namespace

// Builds fresh records, neither rendered nor coloured. The code unit count is an upper bound for
// the number of glyphs, as a pair takes two units.
TGlyphList SplitTextToGlyphs(const QString& text)
{
    TGlyphList list;
    list.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size();)
        list.push_back(nextGlyphOf(text, i));
    return list;
}

// ---- paths -----------------------------------------------------------------------------

double PathLength(const std::vector<QPoint>& path)
{
    // A path of one point or none has length 0.
    double length = 0;
    for (size_t i = 1; i < path.size(); ++i)
        length += std::hypot(double(path[i].x() - path[i - 1].x()), double(path[i].y() - path[i - 1].y()));
    return length;
}

// Gives the point at distance s along the path by using up one segment after another, with
// coordinates truncated to whole pixels. On (0, 0), (10, 0), (10, 10) with s = 14, the first
// segment takes 10 and the remaining 4 lead to (10, 4). An empty path gives the origin.
QPoint PathPointAt(const std::vector<QPoint>& path, double s)
{
    if (path.empty())
        return {};
    if (path.size() == 1)
        return path.front();
    for (size_t i = 1; i < path.size(); ++i) {
        const QPoint a = path[i - 1], b = path[i];
        const double h = std::hypot(double(b.x() - a.x()), double(b.y() - a.y()));
        if (s <= h) {
            // A segment of length 0 is the point itself.
            if (h == 0)
                return a;
            return QPoint(int(std::trunc((a.x() * (h - s) + s * b.x()) / h)), int(std::trunc((a.y() * (h - s) + s * b.y()) / h)));
        }
        s -= h;
    }
    // Past the end: along the last segment of non-zero length.
    size_t last = path.size() - 1;
    // Repeated points at the end give no direction and would divide by zero, so they are stepped
    // over; if no two neighbours differ, the end point is returned.
    while (last > 0 && path[last] == path[last - 1])
        --last;
    if (last == 0)
        return path.back();
    const QPoint a = path[last - 1], b = path[last];
    const double h = std::hypot(double(b.x() - a.x()), double(b.y() - a.y()));
    // Here s is what is left beyond the end, and the last segment is extended by it. On the path
    // (0, 0), (10, 0), (10, 10) with s = 23, 3 is left and the result is (10, 13).
    return QPoint(int(std::trunc((-s * a.x() + (s + h) * b.x()) / h)), int(std::trunc((-s * a.y() + (s + h) * b.y()) / h)));
}

// Takes the direction from the point at s to the one 10 pixels further on, which evens out the
// short steps of a path made of whole pixels. Travel to the right gives 0 and travel up the screen
// pi/2. Near the end PathPointAt extends the path, so there is still a second point to aim at.
double PathAngleAt(const std::vector<QPoint>& path, double s)
{
    const QPoint p = PathPointAt(path, s), q = PathPointAt(path, s + 10.0);
    if (p == q)
        return TextPi;
    return TextPi - std::atan2(double(p.y() - q.y()), double(p.x() - q.x()));
}

// ---- line access --------------------------------------------------------------------------

bool TTextLayout::beginAccess(bool undoRead)
{
    // Each flag records one access that really opened. After a false return some may be open, so
    // the caller still has to call endAccess.
    imageOpen_ = maskOpen_ = undoOpen_ = undoMaskOpen_ = false;
    if (undoRead) {
        undoOpen_ = Canvas.UndoImage && Canvas.UndoImage->BeginUndoRead(nullptr);
        if (!undoOpen_)
            return false;
        if (Canvas.UndoMask && !(undoMaskOpen_ = Canvas.UndoMask->BeginUndoRead(nullptr)))
            return false;
    }
    if (!Canvas.Image || !(imageOpen_ = Canvas.Image->BeginLineAccess()))
        return false;
    if (Canvas.Mask && !(maskOpen_ = Canvas.Mask->BeginLineAccess()))
        return false;
    return true;
}

// Closes what the flags say is open, in the reverse order of beginAccess, and clears them. With no
// flag set it does nothing, so the layouts can call it on every way out, even if nothing was
// erased.
void TTextLayout::endAccess()
{
    if (maskOpen_)
        Canvas.Mask->EndLineAccess();
    if (imageOpen_)
        Canvas.Image->EndLineAccess();
    if (undoMaskOpen_)
        Canvas.UndoMask->EndUndoLineAccess();
    if (undoOpen_)
        Canvas.UndoImage->EndUndoLineAccess();
    imageOpen_ = maskOpen_ = undoOpen_ = undoMaskOpen_ = false;
}

// Opened at the first glyph to erase (a text that only grows reads no
// before-state), then selected again before each: tiles this layout wrote
// since are read in their before-state too.
bool TTextLayout::beginErase()
{
    // Erasing by lines opens image and mask here, while the before-state is opened by
    // selectBeforeState. Erasing in place opens no line access; it just checks for the undo
    // managers that selectBeforeState uses without a test of its own.
    if (!ErasesInPlace(Canvas))
        return beginAccess(false);
    return Canvas.UndoImage->UndoManager && (!Canvas.Mask || !Canvas.UndoMask || Canvas.UndoMask->UndoManager);
}

bool TTextLayout::selectBeforeState()
{
    // Must come before each WriteGlyphBits that erases. On the line route the image's flag is set
    // before the mask is tried, so a failure there still lets endAccess close the first one.
    if (!Canvas.UndoImage)
        return false;
    if (ErasesInPlace(Canvas)) {
        Canvas.UndoImage->UndoManager->BeginUndoRead(nullptr);
        if (Canvas.UndoMask && Canvas.Mask)
            Canvas.UndoMask->UndoManager->BeginUndoRead(nullptr);
        return true;
    }
    if (!Canvas.UndoImage->BeginUndoRead(nullptr))
        return false;
    undoOpen_ = true;
    if (Canvas.UndoMask && Canvas.Mask) {
        if (!Canvas.UndoMask->BeginUndoRead(nullptr))
            return false;
        undoMaskOpen_ = true;
    }
    return true;
}

TMessageCode TTextLayout::renderGlyph(TTextGlyph& glyph, double angle)
{
    if (!Source)
        return WarnNoGlyphOutline;
    // A glyph takes the current colour the first time it is rendered and keeps it through later
    // renders, so changing Colour affects new characters and not those already typed.
    if (glyph.Color == TTextGlyph::NoColor)
        glyph.Color = Colour;
    const TMessageCode code = Source->Render(glyph, GlyphRotation(angle));
    // A failed render is dropped, so no later step takes the glyph for one that is on the canvas.
    if (code)
        glyph.DropRender();
    return code;
}

// ---- glyph lists -------------------------------------------------------------------------------

size_t TTextLayout::keptGlyphCount(const QString& text, qsizetype* at) const
{
    // Text before both the old and the new caret cannot have been touched by the edit. Typing one
    // character after the second moves the caret from 2 to 3, so m is 2 and the first two glyphs
    // can stay.
    const int32_t m = std::min(PreviousCaret, Caret);
    // A list the straight layout laid shows laidText_: its glyphs up to the
    // earlier caret stay when the text's code units up to there do.
    if (penStamp_ != 0) {
        // Positions rise along the list, so a binary search finds the candidates, and one
        // comparison of the text replaces checking them one at a time.
        const size_t count = size_t(std::partition_point(GlyphList.begin(), GlyphList.end(),
                                        [m](const std::unique_ptr<TTextGlyph>& g) { return g->Position <= m; })
            - GlyphList.begin());
        if (count > 0 && GlyphList[count - 1]->PenStamp == penStamp_) {
            const qsizetype end = GlyphList[count - 1]->Position;
            // A high surrogate at the end of the kept part could pair up with the code unit now
            // following it and become another character, so that case goes to the slower
            // comparison.
            if (end <= text.size() && end <= laidText_.size() && !laidText_[end - 1].isHighSurrogate()
                && QStringView(text).left(end) == QStringView(laidText_).left(end)) {
                *at = end;
                return count;
            }
        }
    }
    // Compares character by character up to the first difference. This serves lists not laid by
    // the straight layout and texts that changed before the earlier caret. On return, at is the
    // first code unit the kept glyphs do not cover.
    size_t i = 0;
    qsizetype from = 0;
    for (; i < GlyphList.size() && from < text.size(); ++i) {
        qsizetype next = 0;
        const uint32_t character = characterAt(text, from, &next);
        const TTextGlyph& old = *GlyphList[i];
        if (old.Position > m || old.Character != character)
            break;
        from = next;
    }
    *at = from;
    return i;
}

// Moves glyphs out of GlyphList, leaving empty entries at its front; the caller has to replace
// GlyphList with the result or hand the glyphs back.
TGlyphList TTextLayout::MakeTextList(const QString& text)
{
    qsizetype at = 0;
    const size_t kept = keptGlyphCount(text, &at);
    return makeTextList(text, kept, at);
}

TGlyphList TTextLayout::makeTextList(const QString& text, size_t kept, qsizetype at)
{
    TGlyphList list;
    list.reserve(size_t(text.size()));
    const int32_t oldCount = int32_t(GlyphList.size());
    // The leading glyphs up to the earlier caret that show the same
    // characters move over whole, bitmaps and all.
    const int32_t i = int32_t(kept);
    for (int32_t k = 0; k < i; ++k)
        list.push_back(std::move(GlyphList[size_t(k)]));
    while (at < text.size())
        list.push_back(nextGlyphOf(text, at));
    const int32_t n = int32_t(list.size());
    // The rest is matched from the end backwards, so text after an insertion keeps its colours
    // and, beyond the caret, its bitmaps. Inserting x into abcd after b gives abxcd with the caret
    // at 3: d meets d and c meets c, and the limit 4 - (5 - 3) = 2 lies below their old positions
    // 4 and 3, so both renders move over.
    if (i < n - 1 && i < oldCount) {
        const int32_t oldLast = GlyphList.back()->Position, newLast = list.back()->Position;
        for (int32_t j = oldCount - 1, k = n - 1; j >= i && k >= 0; --j, --k) {
            TTextGlyph& old = *GlyphList[size_t(j)];
            TTextGlyph& now = *list[size_t(k)];
            if (old.Character != now.Character)
                continue;
            now.Color = old.Color;
            if (oldLast - (newLast - Caret) < old.Position)
                old.MoveRenderTo(now);
        }
    }
    return list;
}

void TTextLayout::putBackMovedGlyphs(TGlyphList& list)
{
    // The moved glyphs are the empty entries at the front, so the loop ends at the first entry
    // that still holds one.
    for (size_t k = 0; k < GlyphList.size() && k < list.size() && !GlyphList[k]; ++k)
        GlyphList[k] = std::move(list[k]);
}

// ---- cursor -------------------------------------------------------------------------------------

void TTextLayout::cursorFromPen(double x, double y, double a)
{
    // The cursor runs at right angles to the base line, from the descent below it up through the
    // cell height. At angle 0 with the pen at (50, 100), height 20 and descent 4, it goes from
    // (50, 104) to (50, 84). Without a Source it shrinks to the pen point.
    const int h = Source ? Source->Height() : 0, e = Source ? Source->Descent() : 0;
    const double c = std::cos(a + TextHalfPi), s = std::sin(a + TextHalfPi);
    CursorStart = QPoint(int(std::trunc(x - c * e)), int(std::trunc(y + s * e)));
    CursorEnd = QPoint(int(std::trunc(CursorStart.x() + c * h)), int(std::trunc(CursorStart.y() - s * h)));
}

void TTextLayout::cursorOnCircle(double a, double radius)
{
    // On the circle the cursor lies along the radius. At angle 0 with centre (200, 200), radius
    // 100, descent 4 and height 20, it goes from (296, 200) out to (316, 200).
    const int h = Source ? Source->Height() : 0, e = Source ? Source->Descent() : 0;
    CursorStart = QPoint(int(std::trunc(std::cos(a) * (radius - e) + P2.x())), int(std::trunc(P2.y() - std::sin(a) * (radius - e))));
    CursorEnd = QPoint(int(std::trunc(CursorStart.x() + std::cos(a) * h)), int(std::trunc(CursorStart.y() - std::sin(a) * h)));
}

void TTextLayout::drawOnCircle(const TTextGlyph& glyph, QPoint centre, double a, double radius, bool erase)
{
    // The pen is the point at angle a on the circle, with y turned over for the screen; the
    // glyph's origin offsets lead from there to its top-left pixel.
    const int32_t x0 = int32_t(std::trunc(radius * std::cos(a) + centre.x() + glyph.OriginX));
    const int32_t y0 = int32_t(std::trunc(centre.y() - radius * std::sin(a) - glyph.OriginY));
    WriteGlyphBits(Canvas, glyph, x0, y0, erase);
}

// ---- straight text ---------------------------------------------------------------------------------

bool TTextLayout::pensHold(int32_t interval) const
{
    // Stored pens depend on the base line and the interval, so they count only while both are what
    // they were when the pens were stamped. Stamp 0 means that no straight layout stands.
    return penStamp_ != 0 && P1 == penP1_ && P2 == penP2_ && interval == penInterval_;
}

// Brings the straight text on the canvas up to date: erase what no longer holds, build the new
// list, then draw from the first glyph that needs it. Typing c after ab keeps both glyphs, erases
// nothing and renders just the c. Without a before-state nothing can be erased, so it returns
// early.
TMessageCode TTextLayout::ViewOblique(const QString& text, int32_t interval)
{
    // The old glyphs were spaced with the old interval, so erasing has to walk with that one while
    // drawing uses the new.
    const int32_t previousInterval = PixelInterval;
    PixelInterval = interval;
    const double a = textAngleBetween(P1, P2);
    if (!Canvas.UndoImage)
        return NoError;
    const double ca = std::cos(a), sa = std::sin(a);
    // Every glyph after the ones kept is erased: those past the earlier
    // caret and any before it whose character changed (a selection typed
    // over). The first to erase takes its pen from the glyph before it.
    qsizetype at = 0;
    const size_t kept = keptGlyphCount(text, &at);
    size_t first = kept;
    double px = P1.x(), py = P1.y();
    // With valid pens the walk can begin right after the last kept glyph. Otherwise it starts at
    // the first glyph, and the kept ones merely move the pen along.
    if (kept > 0 && kept < GlyphList.size() && pensHold(previousInterval) && GlyphList[kept - 1]->PenStamp == penStamp_)
        px = GlyphList[kept - 1]->PenX, py = GlyphList[kept - 1]->PenY;
    else if (kept < GlyphList.size())
        first = 0;
    bool erased = false;
    for (size_t i = first; i < GlyphList.size(); ++i) {
        const TTextGlyph& glyph = *GlyphList[i];
        if (i >= kept && glyph.Rendered) {
            // Access is opened once, at the first glyph to erase, but the before-state is selected
            // anew for each.
            if (!erased && !beginErase()) {
                endAccess();
                return ErrNoMemory;
            }
            erased = true;
            if (!selectBeforeState()) {
                endAccess();
                return ErrNoMemory;
            }
            WriteGlyphBits(Canvas, glyph, int32_t(std::trunc(px + glyph.OriginX)), int32_t(std::trunc(py - glyph.OriginY)), true);
        }
        const double step = previousInterval + glyph.Advance();
        px += ca * step;
        py -= sa * step;
    }

    // When every glyph stays (typing at the end), the new ones join the list
    // in place; the glyphs that stay are not drawn again and their pens hold
    // unless the base line or the interval changed.
    const bool pensKept = pensHold(interval);
    const size_t oldCount = GlyphList.size();
    const bool inPlace = kept == oldCount;
    TGlyphList madeList;
    if (inPlace) {
        while (at < text.size())
            GlyphList.push_back(nextGlyphOf(text, at));
    } else {
        madeList = makeTextList(text, kept, at);
    }
    TGlyphList& list = inPlace ? GlyphList : madeList;
    // On failure GlyphList gets its kept glyphs back, or loses the ones just appended. Clearing
    // the stamp makes the next call work out all pens again.
    const auto fail = [&](TMessageCode code) {
        if (inPlace)
            GlyphList.resize(oldCount);
        else
            putBackMovedGlyphs(list);
        penStamp_ = 0;
        endAccess();
        return code;
    };

    // The cursor stands at the pen after the last glyph up to the caret that
    // left the pen inside the image; it is placed once, at the end.
    const int32_t width = Canvas.Image ? Canvas.Image->Width : 0, height = Canvas.Image ? Canvas.Image->Height : 0;
    const auto inside = [&](double x, double y) { return x > 0 && x < width && y > 0 && y < height; };
    px = P1.x(), py = P1.y();
    double cursorX = px, cursorY = py;
    // The glyphs kept lie before the earlier caret (at most at it, and the
    // caret is never before it), so they only move the pen and the cursor;
    // the last of them is drawn again only where an erased neighbour may
    // have taken some of its pixels.
    const size_t redrawn = erased && kept > 0 ? kept - 1 : kept;
    size_t start = 0;
    // The stored pens replace a walk over the kept glyphs. The search backwards finds the last pen
    // that lay inside the image, which is where the cursor would have stopped in a full walk.
    if (pensKept && kept > 0 && list[kept - 1]->PenStamp == penStamp_) {
        start = redrawn;
        if (start > 0) {
            const TTextGlyph& last = *list[start - 1];
            px = last.PenX, py = last.PenY;
            CursorVisible = inside(px, py);
            for (size_t k = start; k-- > 0;)
                if (inside(list[k]->PenX, list[k]->PenY)) {
                    cursorX = list[k]->PenX, cursorY = list[k]->PenY;
                    break;
                }
        }
    } else {
        // A new stamp makes the pens of all older layouts invalid at once, without visiting the
        // glyphs. On wrapping round, 0 is passed over because it marks a glyph that was never
        // laid.
        if (++lastPenStamp_ == 0)
            ++lastPenStamp_;
        penStamp_ = lastPenStamp_;
        penP1_ = P1;
        penP2_ = P2;
        penInterval_ = interval;
    }
    for (size_t i = start; i < list.size(); ++i) {
        TTextGlyph& glyph = *list[i];
        if (glyph.Rendered) {
            // A glyph that brought its bitmap along from the old tail is drawn at its new place
            // without rendering. Those before redrawn are still on the canvas and only advance the
            // pen.
            if (i >= redrawn)
                WriteGlyphBits(Canvas, glyph, int32_t(std::trunc(px)) + glyph.OriginX, int32_t(std::trunc(py)) - glyph.OriginY, false);
        } else {
            if (const TMessageCode code = renderGlyph(glyph, a)) {
                cursorFromPen(cursorX, cursorY, a);
                return fail(code);
            }
            WriteGlyphBits(Canvas, glyph, int32_t(std::trunc(px)) + glyph.OriginX, int32_t(std::trunc(py)) - glyph.OriginY, false);
        }
        const double step = PixelInterval + glyph.Advance();
        px += ca * step;
        py -= sa * step;
        // The pen is stored after the step, so PenX and PenY are where the following glyph starts.
        glyph.PenX = px, glyph.PenY = py;
        glyph.PenStamp = penStamp_;
        if (glyph.Position <= Caret) {
            CursorVisible = inside(px, py);
            if (CursorVisible)
                cursorX = px, cursorY = py;
        }
    }
    cursorFromPen(cursorX, cursorY, a);
    endAccess();
    if (!inPlace)
        GlyphList = std::move(madeList);
    // Noted only on success; after a failure the cleared stamp keeps keptGlyphCount from looking
    // at the old text.
    laidText_ = text;
    return NoError;
}

// ---- circle text ---------------------------------------------------------------------------------------

TMessageCode TTextLayout::ViewCircle(const QString& text, int32_t interval)
{
    // Cleared before keptGlyphCount is called, so the comparison goes glyph by glyph and no pen of
    // an earlier straight layout is used.
    penStamp_ = 0;
    const int32_t previousInterval = PixelInterval;
    PixelInterval = interval;
    const double radius = std::hypot(double(P1.x() - P2.x()), double(P1.y() - P2.y()));
    // P2 is the centre and P1 the point on the circle where the text starts. The angle falls with
    // each glyph, so the text runs clockwise.
    const double start = textAngleBetween(P2, P1);
    if (!Canvas.UndoImage)
        return NoError;
    // A circle of radius 0 has no room for a glyph; its steps stay finite.
    const double r = std::max(radius, 1e-9);
    double a = start;
    bool erased = false;
    qsizetype at = 0;
    const size_t kept = keptGlyphCount(text, &at);
    for (size_t i = 0; i < GlyphList.size(); ++i) {
        const auto& glyph = GlyphList[i];
        if (i >= kept && glyph->Rendered) {
            if (!erased && !beginErase()) {
                endAccess();
                return ErrNoMemory;
            }
            erased = true;
            if (!selectBeforeState()) {
                endAccess();
                return ErrNoMemory;
            }
            drawOnCircle(*glyph, P2, a, radius, true);
        }
        // An advance along the arc becomes an angle by dividing by the radius: 12 pixels on a
        // radius of 100 turn by 0.12.
        a -= (previousInterval + glyph->Advance()) / r;
        if (a < 0)
            a += TextTwoPi;
    }
    TGlyphList list = makeTextList(text, kept, at);
    a = start;
    double used = 0;
    cursorOnCircle(a, radius);
    const int32_t width = Canvas.Image ? Canvas.Image->Width : 0, height = Canvas.Image ? Canvas.Image->Height : 0;
    // The glyphs kept stay as they are but the last, laid again where an
    // erased neighbour may have taken some of its pixels.
    const size_t redrawn = erased && kept > 0 ? kept - 1 : kept;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& glyph = list[i];
        bool drawn = false;
        if (glyph->Rendered && i < redrawn) {
            drawn = true;
        } else {
            // A glyph's bitmap is turned to suit its place on the circle, so a render carried over
            // from another place is of no use and is made again. Taking off pi/2 sets the glyph
            // along the tangent: at the top of the circle, where a is pi/2, it stands upright.
            glyph->DropRender();
            double turn = a - TextHalfPi;
            if (turn < 0)
                turn += TextTwoPi;
            if (const TMessageCode code = renderGlyph(*glyph, turn)) {
                putBackMovedGlyphs(list);
                endAccess();
                return code;
            }
        }
        const double step = (PixelInterval + glyph->Advance()) / r;
        if (!drawn) {
            // Text stops short of a full turn. With steps of 0.12 the 52nd glyph ends at 6.24 and
            // is drawn, while the 53rd would end at 6.36, past 2 pi. Dropping the render of a
            // glyph left out keeps the next call from erasing something that was never drawn.
            if (step + used < TextTwoPi && radius > 0) {
                drawOnCircle(*glyph, P2, a, radius, false);
                drawn = true;
            } else {
                glyph->DropRender();
            }
        }
        a -= step;
        if (a < 0)
            a += TextTwoPi;
        used += step;
        // Glyphs left out do not move the cursor, so it stays after the last one drawn up to the
        // caret.
        if (drawn && glyph->Position <= Caret) {
            cursorOnCircle(a, radius);
            CursorVisible = CursorEnd.x() > 0 && CursorEnd.x() < width && CursorEnd.y() > 0 && CursorEnd.y() < height;
        }
    }
    endAccess();
    GlyphList = std::move(list);
    return NoError;
}

// ---- curve text ------------------------------------------------------------------------------------------

TMessageCode TTextLayout::CurveTextOut(
    const QString& text, const std::vector<QPoint>& path, int32_t interval, bool repeat, QString* shown)
{
    // Nothing is erased here: the text is drawn over what the canvas holds, and a path of fewer
    // than two points draws nothing.
    if (path.size() < 2 || !Source)
        return NoError;
    const double length = PathLength(path);
    QString work = text;
    // Ten doublings make 1024 copies, which the cut below brings back to about what the path can
    // take.
    if (repeat && !work.isEmpty())
        for (int i = 0; i < 10; ++i)
            work += work;
    double acc = 0;
    qsizetype count = 0;
    // A first estimate from unturned widths. On a path of 100 pixels with widths of 10 and no
    // interval, 11 characters are counted and trunc(11 * 1.41) = 15 are kept; the margin leaves it
    // to the drawing loop to find the real end. The string handed to shown is this one, so it may
    // reach past the last glyph drawn.
    while (acc <= length && count < work.size()) {
        acc += interval + Source->CharWidth(work[count].unicode());
        ++count;
    }
    const qsizetype cut = qsizetype(std::trunc(double(count) * 1.41));
    if (cut < work.size())
        work.truncate(cut);
    if (shown)
        *shown = work;
    TGlyphList list = SplitTextToGlyphs(work);
    if (!beginAccess(false)) {
        endAccess();
        return ErrNoMemory;
    }
    double s = 0;
    for (const auto& glyph : list) {
        // The path point is turned into an angle and a distance from the image's origin so that
        // drawOnCircle can serve here with centre (0, 0). For (30, 40) the distance is 50 and the
        // angle -0.927 + 2 pi, which lead back to the same point.
        const QPoint q = PathPointAt(path, s);
        double p = q.isNull() ? 0.0 : -std::atan2(double(q.y()), double(q.x()));
        if (p < 0)
            p += TextTwoPi;
        const double rho = std::hypot(double(q.x()), double(q.y()));
        double turn = PathAngleAt(path, s);
        if (turn < 0)
            turn += TextTwoPi;
        if (const TMessageCode code = renderGlyph(*glyph, turn)) {
            endAccess();
            return code;
        }
        if (s < length)
            drawOnCircle(*glyph, QPoint(0, 0), p, rho, false);
        // The exact advance is added up here, as truncated ones would let the error grow along the
        // path.
        s += interval + glyph->ExactAdvance();
        if (s >= length)
            break;
    }
    endAccess();
    // The list is replaced only once the drawing loop has ended without an error. Its glyphs have
    // no straight pens, hence the cleared stamp.
    GlyphList = std::move(list);
    penStamp_ = 0;
    return NoError;
}
