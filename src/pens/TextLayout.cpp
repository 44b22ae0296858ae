/*
 * Lays out and draws text glyph by glyph along a line, a circle or a path. ViewOblique and
 * ViewCircle serve text being edited: they erase the old glyphs behind the lower of the two caret
 * positions from the undo before-state, let MakeTextList carry renders over to the new list, draw
 * what changed and place the cursor. CurveTextOut draws a whole text once along a path and erases
 * nothing. Glyph bits go through WriteGlyphBits, which needs the line access opened by
 * beginAccess; endAccess must follow on each way out, a failed opening included. The new list
 * replaces GlyphList at the end.
 */
#include "pens/TextLayout.h"

#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double TextPi = 3.141592653589793;
constexpr double TextTwoPi = 6.283185307179586;
constexpr double TextHalfPi = 1.5707963267948966;

// Angles run counter-clockwise from 0 up to a full turn. Image y grows downwards, hence the minus:
// from (0,0) to (0,-10), straight up, gives a quarter turn. Equal points give 0.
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

void WriteGlyphBits(const TTextCanvas& canvas, const TTextGlyph& glyph, int32_t x0, int32_t y0, bool erase)
{
    // x0, y0 is where the bitmap's top left corner lands; parts outside the image are cut off.
    // Drawing sets the glyph's colour and clears the mask, erasing copies both back from the undo
    // bitmaps. Line access must be open, and for erasing the before-state selected.
    TUnionBitmap* image = canvas.Image;
    if (!image || !glyph.Rendered || glyph.BlackBoxX == 0 || glyph.Bitmap.empty())
        return;
    const bool eightBit = image->BitsPerPixel == 8;
    TUnionBitmap* mask = canvas.Mask;
    const int32_t width = image->Width, height = image->Height;
    // Columns of the bitmap that land inside the image.
    const int32_t c0 = std::max(0, -x0);
    // A 10 wide bitmap at x0 = -3 keeps columns 3 to 9. Clipping here spares the pixel loop its
    // own bounds test.
    const int32_t c1 = std::min(int32_t(glyph.BlackBoxX), width - x0);
    if (c1 <= c0)
        return;
    const int32_t rowBytes = glyph.RowBytes();
    const uint8_t blue = uint8_t(glyph.Color >> 16), green = uint8_t(glyph.Color >> 8), red = uint8_t(glyph.Color);
    for (uint32_t r = 0; r < glyph.BlackBoxY; ++r) {
        const int32_t y = y0 + int32_t(r);
        if (y < 0 || y >= height)
            continue;
        const uint8_t* bits = glyph.Bitmap.data() + size_t(r) * size_t(rowBytes);
        // Finds the first and last set column, so that only this span is read and written back.
        // Rows without a set bit are skipped.
        int32_t first = -1, last = -1;
        for (int32_t c = c0; c < c1; ++c)
            if (bits[c >> 3] & (0x80u >> (c & 7))) {
                if (first < 0)
                    first = c;
                last = c;
            }
        if (first < 0)
            continue;
        const int32_t spanX = x0 + first, spanLength = last - first + 1;
        uint8_t* line = image->ReadLineSpan(y, spanX, spanLength);
        uint8_t* maskLine = mask ? mask->ReadLineSpan(y, spanX, spanLength) : nullptr;
        const uint8_t* before = erase && canvas.UndoImage ? canvas.UndoImage->ReadUndoLineSpan(y, spanX, spanLength) : nullptr;
        const uint8_t* beforeMask
            = erase && mask && canvas.UndoMask ? canvas.UndoMask->ReadUndoLineSpan(y, spanX, spanLength) : nullptr;
        // A row is left alone if a line it needs is not there. A missing before-state of the mask
        // does not stop it: the mask is then cleared.
        if (!line || (mask && !maskLine) || (erase && !before))
            continue;
        for (int32_t c = first; c <= last; ++c) {
            if (!(bits[c >> 3] & (0x80u >> (c & 7))))
                continue;
            const int32_t x = x0 + c;
            if (eightBit) {
                // In an 8 bit image the low byte of Color is the palette entry.
                line[x] = erase ? before[x] : red;
                // beforeMask is null when drawing, so one expression serves both cases.
                if (maskLine)
                    maskLine[x] = beforeMask ? beforeMask[x] : 0;
            } else {
                uint8_t* p = line + size_t(x) * 3;
                if (erase) {
                    const uint8_t* b = before + size_t(x) * 3;
                    p[0] = b[0], p[1] = b[1], p[2] = b[2];
                } else {
                    p[0] = blue, p[1] = green, p[2] = red;
                }
                if (maskLine) {
                    // The leftmost pixel is the high bit: x = 10 is byte 1, bit 0x20. The other
                    // seven bits belong to neighbouring pixels and must be kept.
                    const uint8_t bit = uint8_t(0x80u >> (x & 7));
                    const bool set = beforeMask && (beforeMask[x >> 3] & bit);
                    maskLine[x >> 3] = set ? uint8_t(maskLine[x >> 3] | bit) : uint8_t(maskLine[x >> 3] & ~bit);
                }
            }
        }
        image->WriteLineSpan(y, spanX, spanLength);
        if (maskLine)
            mask->WriteLineSpan(y, spanX, spanLength);
    }
}

// Position is the caret position just behind the glyph, counted in UTF-16 units. For "A", a
// surrogate pair and "B" the positions are 1, 3 and 4, so they can differ from the list index.
TGlyphList SplitTextToGlyphs(const QString& text)
{
    TGlyphList list;
    list.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        auto glyph = std::make_unique<TTextGlyph>();
        const QChar c = text[i];
        // Only a complete pair is joined; a lone surrogate becomes a glyph of its own.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            glyph->Character = QChar::surrogateToUcs4(c, text[i + 1]);
            ++i;
        } else {
            glyph->Character = c.unicode();
        }
        glyph->Position = int32_t(i + 1);
        list.push_back(std::move(glyph));
    }
    return list;
}

// ---- paths -----------------------------------------------------------------------------

double PathLength(const std::vector<QPoint>& path)
{
    double length = 0;
    for (size_t i = 1; i < path.size(); ++i)
        length += std::hypot(double(path[i].x() - path[i - 1].x()), double(path[i].y() - path[i - 1].y()));
    return length;
}

QPoint PathPointAt(const std::vector<QPoint>& path, double s)
{
    // Walks the segments, taking each length off s until s falls within one. On (0,0), (10,0),
    // (10,10), s = 15 leaves 5 on the second segment and gives (10,5). An empty path gives (0,0).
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
    // s is now the distance past the last point, and the last segment is extended by it: s = 25 on
    // the path above leaves 5 and gives (10,15). Repeated end points are stepped over because they
    // have no direction.
    while (last > 0 && path[last] == path[last - 1])
        --last;
    if (last == 0)
        return path.back();
    const QPoint a = path[last - 1], b = path[last];
    const double h = std::hypot(double(b.x() - a.x()), double(b.y() - a.y()));
    return QPoint(int(std::trunc((-s * a.x() + (s + h) * b.x()) / h)), int(std::trunc((-s * a.y() + (s + h) * b.y()) / h)));
}

double PathAngleAt(const std::vector<QPoint>& path, double s)
{
    // Takes the direction from s to a point 10 further on, which smooths small corners.
    // PathPointAt runs on past the end, so the end of the path has a direction as well. A path
    // running right gives 0, one running up a quarter turn.
    const QPoint p = PathPointAt(path, s), q = PathPointAt(path, s + 10.0);
    if (p == q)
        return TextPi;
    return TextPi - std::atan2(double(p.y() - q.y()), double(p.x() - q.x()));
}

// ---- line access --------------------------------------------------------------------------

bool TTextLayout::beginAccess(bool undoRead)
{
    // The flags record what has really been opened. On failure the earlier ones stay open, so the
    // caller must still call endAccess.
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

void TTextLayout::endAccess()
{
    // Ends only what the flags show as open and then clears them, so a second call does nothing.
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
bool TTextLayout::selectBeforeState()
{
    if (!Canvas.UndoImage)
        return false;
    if (!Canvas.UndoImage->BeginUndoRead(nullptr))
        return false;
    // Set before the mask is tried, so endAccess ends the image's undo read even if the mask
    // fails.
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
    // A glyph takes the layout's colour once; a colour it already has is kept, so changing Colour
    // leaves earlier glyphs as they were.
    if (glyph.Color == TTextGlyph::NoColor)
        glyph.Color = Colour;
    // A failed render is dropped, so the glyph is not taken for a drawable one later.
    const TMessageCode code = Source->Render(glyph, GlyphRotation(angle));
    if (code)
        glyph.DropRender();
    return code;
}

// ---- glyph lists -------------------------------------------------------------------------------

TGlyphList TTextLayout::MakeTextList(const QString& text)
{
    // Builds the new list and reuses renders where the text is unchanged: first from the front up
    // to the lower caret, then from the back. Renders are moved out of GlyphList, so the old
    // glyphs must be erased before this is called.
    TGlyphList list = SplitTextToGlyphs(text);
    const int32_t m = std::min(PreviousCaret, Caret);
    const int32_t n = int32_t(list.size()), oldCount = int32_t(GlyphList.size());
    int32_t i = 0;
    for (; i < oldCount && i < n; ++i) {
        TTextGlyph& old = *GlyphList[size_t(i)];
        if (old.Position > m || old.Character != list[size_t(i)]->Character)
            break;
        old.MoveRenderTo(*list[size_t(i)]);
        list[size_t(i)]->Color = old.Color;
    }
    if (i < n - 1 && oldCount > 0) {
        const int32_t oldLast = GlyphList.back()->Position, newLast = list.back()->Position;
        // Pairs both lists from their ends, as the text behind an edit keeps its distance from the
        // end. Pairs with different characters are passed over.
        for (int32_t j = oldCount - 1, k = n - 1; j >= i && k >= 0; --j, --k) {
            TTextGlyph& old = *GlyphList[size_t(j)];
            TTextGlyph& now = *list[size_t(k)];
            if (old.Character != now.Character)
                continue;
            now.Color = old.Color;
            // The left side is the caret's place in the old text; only glyphs behind it give up
            // their render. From "abcd" to "abXcd" with Caret 3 it is 4 - (5 - 3) = 2, so c and d
            // move.
            if (oldLast - (newLast - Caret) < old.Position)
                old.MoveRenderTo(now);
        }
    }
    return list;
}

// ---- cursor -------------------------------------------------------------------------------------

void TTextLayout::cursorFromPen(double x, double y, double a)
{
    // The cursor stands at right angles to the text, from the descent below the baseline to the
    // full height above that point. At (100,50) with angle 0, height 20 and descent 5 it runs from
    // (100,55) to (100,35). Without a Source it shrinks to the point.
    const int h = Source ? Source->Height() : 0, e = Source ? Source->Descent() : 0;
    const double c = std::cos(a + TextHalfPi), s = std::sin(a + TextHalfPi);
    CursorStart = QPoint(int(std::trunc(x - c * e)), int(std::trunc(y + s * e)));
    CursorEnd = QPoint(int(std::trunc(CursorStart.x() + c * h)), int(std::trunc(CursorStart.y() - s * h)));
}

void TTextLayout::cursorOnCircle(double a, double radius)
{
    const int h = Source ? Source->Height() : 0, e = Source ? Source->Descent() : 0;
    // Starts inside the circle by the descent and points away from the centre, since glyphs stand
    // on the outside.
    CursorStart = QPoint(int(std::trunc(std::cos(a) * (radius - e) + P2.x())), int(std::trunc(P2.y() - std::sin(a) * (radius - e))));
    CursorEnd = QPoint(int(std::trunc(CursorStart.x() + std::cos(a) * h)), int(std::trunc(CursorStart.y() - std::sin(a) * h)));
}

void TTextLayout::drawOnCircle(const TTextGlyph& glyph, QPoint centre, double a, double radius, bool erase)
{
    // OriginY counts upwards from the baseline, so it is subtracted, like the sine.
    const int32_t x0 = int32_t(std::trunc(radius * std::cos(a) + centre.x() + glyph.OriginX));
    const int32_t y0 = int32_t(std::trunc(centre.y() - radius * std::sin(a) - glyph.OriginY));
    WriteGlyphBits(Canvas, glyph, x0, y0, erase);
}

// ---- straight text ---------------------------------------------------------------------------------

TMessageCode TTextLayout::ViewOblique(const QString& text, int32_t interval)
{
    // The old glyphs were spaced by the previous interval, and the erasing walk has to retrace
    // those places. For the same reason P1 and P2 must still be those the old text was drawn with.
    const int32_t previousInterval = PixelInterval;
    PixelInterval = interval;
    const double a = textAngleBetween(P1, P2);
    if (!Canvas.UndoImage)
        return NoError;
    if (!beginAccess(false)) {
        endAccess();
        return ErrNoMemory;
    }
    const double ca = std::cos(a), sa = std::sin(a);
    const int32_t m = std::min(PreviousCaret, Caret);
    double px = P1.x(), py = P1.y();
    for (const auto& glyph : GlyphList) {
        if (glyph->Position > m && glyph->Rendered) {
            if (!selectBeforeState()) {
                endAccess();
                return ErrNoMemory;
            }
            WriteGlyphBits(Canvas, *glyph, int32_t(std::trunc(px + glyph->OriginX)), int32_t(std::trunc(py - glyph->OriginY)), true);
        }
        // The pen is kept as a double and truncated only for drawing, so rounding doesn't add up
        // along the line.
        const double step = previousInterval + glyph->Advance();
        px += ca * step;
        py -= sa * step;
    }
    // Must come after the erasing loop, which needs the renders that this call moves away.
    TGlyphList list = MakeTextList(text);
    px = P1.x(), py = P1.y();
    cursorFromPen(px, py, a);
    const int32_t width = Canvas.Image ? Canvas.Image->Width : 0, height = Canvas.Image ? Canvas.Image->Height : 0;
    for (const auto& glyph : list) {
        if (glyph->Rendered) {
            // Rendered glyphs before m were not erased and are still on the image.
            if (glyph->Position >= m)
                WriteGlyphBits(Canvas, *glyph, int32_t(std::trunc(px)) + glyph->OriginX, int32_t(std::trunc(py)) - glyph->OriginY, false);
        } else {
            if (const TMessageCode code = renderGlyph(*glyph, a)) {
                endAccess();
                return code;
            }
            WriteGlyphBits(Canvas, *glyph, int32_t(std::trunc(px)) + glyph->OriginX, int32_t(std::trunc(py)) - glyph->OriginY, false);
        }
        const double step = PixelInterval + glyph->Advance();
        px += ca * step;
        py -= sa * step;
        // The cursor follows the pen up to the caret. Where the pen is outside the image the
        // cursor is hidden and keeps its last place; with Caret 0 it stays at P1.
        if (glyph->Position <= Caret) {
            CursorVisible = px > 0 && px < width && py > 0 && py < height;
            if (CursorVisible)
                cursorFromPen(px, py, a);
        }
    }
    endAccess();
    GlyphList = std::move(list);
    return NoError;
}

// ---- circle text ---------------------------------------------------------------------------------------

TMessageCode TTextLayout::ViewCircle(const QString& text, int32_t interval)
{
    const int32_t previousInterval = PixelInterval;
    PixelInterval = interval;
    // P2 is the centre, and P1 gives both the radius and the place of the first glyph.
    const double radius = std::hypot(double(P1.x() - P2.x()), double(P1.y() - P2.y()));
    const double start = textAngleBetween(P2, P1);
    const int32_t m = std::min(PreviousCaret, Caret);
    if (!Canvas.UndoImage)
        return NoError;
    if (!beginAccess(false)) {
        endAccess();
        return ErrNoMemory;
    }
    // A circle of radius 0 has no room for a glyph; its steps stay finite.
    const double r = std::max(radius, 1e-9);
    double a = start;
    for (const auto& glyph : GlyphList) {
        if (glyph->Position > m && glyph->Rendered) {
            if (!selectBeforeState()) {
                endAccess();
                return ErrNoMemory;
            }
            drawOnCircle(*glyph, P2, a, radius, true);
        }
        // An advance in pixels divided by the radius is the angle in radians. It is subtracted, so
        // the text runs clockwise: at radius 100, an advance of 18 and an interval of 2 turn by
        // 0.2.
        a -= (previousInterval + glyph->Advance()) / r;
        if (a < 0)
            a += TextTwoPi;
    }
    TGlyphList list = MakeTextList(text);
    a = start;
    // Angle taken so far; unlike a it is never wrapped, so it can tell when the circle is full.
    double used = 0;
    cursorOnCircle(a, radius);
    const int32_t width = Canvas.Image ? Canvas.Image->Width : 0, height = Canvas.Image ? Canvas.Image->Height : 0;
    for (const auto& glyph : list) {
        bool drawn = false;
        if (glyph->Rendered && glyph->Position < m) {
            drawn = true;
        } else {
            // A glyph from the caret on may have moved round the circle and so needs another
            // rotation; a render carried over by MakeTextList would stand at the old one.
            glyph->DropRender();
            // The baseline is the tangent, a quarter turn behind the radius: at the top of the
            // circle the glyph is upright.
            double turn = a - TextHalfPi;
            if (turn < 0)
                turn += TextTwoPi;
            if (const TMessageCode code = renderGlyph(*glyph, turn)) {
                endAccess();
                return code;
            }
        }
        const double step = (PixelInterval + glyph->Advance()) / r;
        if (!drawn) {
            // A glyph is drawn only while it fits within one full turn. With steps of 0.2 that is
            // 31 glyphs, which use 6.2 of about 6.283.
            if (step + used < TextTwoPi && radius > 0) {
                drawOnCircle(*glyph, P2, a, radius, false);
                drawn = true;
            } else {
                // Without a render, the next call's erasing loop passes over this glyph, which was
                // never drawn.
                glyph->DropRender();
            }
        }
        a -= step;
        if (a < 0)
            a += TextTwoPi;
        used += step;
        // Glyphs without room don't move the cursor, so it stops behind the last one drawn.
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
    // Without a segment or a Source there is nothing to draw; this is no error, and shown and
    // GlyphList stay untouched.
    if (path.size() < 2 || !Source)
        return NoError;
    const double length = PathLength(path);
    QString work = text;
    if (repeat && !work.isEmpty())
        for (int i = 0; i < 10; ++i)
            work += work;
    double acc = 0;
    qsizetype count = 0;
    // Estimates how many characters fill the path, from their plain widths and the interval.
    while (acc <= length && count < work.size()) {
        acc += interval + Source->CharWidth(work[count].unicode());
        ++count;
    }
    // Keeps a reserve over the estimate, 141 characters for a count of 100, because the drawing
    // loop ends by the exact advances and not by these widths.
    const qsizetype cut = qsizetype(std::trunc(double(count) * 1.41));
    if (cut < work.size())
        work.truncate(cut);
    // This is the text after the cut; it can be longer than what is drawn.
    if (shown)
        *shown = work;
    TGlyphList list = SplitTextToGlyphs(work);
    if (!beginAccess(false)) {
        endAccess();
        return ErrNoMemory;
    }
    double s = 0;
    for (const auto& glyph : list) {
        const QPoint q = PathPointAt(path, s);
        // drawOnCircle takes polar coordinates, so the point is expressed as angle and distance
        // from (0,0), which is passed as the centre. (30,40) becomes radius 50 and angle 5.36. The
        // point (0,0) itself has no direction and takes angle 0.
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
        // The start of a glyph decides: one that begins before the end of the path is drawn whole,
        // even if it runs past it.
        if (s < length)
            drawOnCircle(*glyph, QPoint(0, 0), p, rho, false);
        s += interval + glyph->ExactAdvance();
        // The glyphs after this one stay in the list but are not rendered.
        if (s >= length)
            break;
    }
    endAccess();
    GlyphList = std::move(list);
    return NoError;
}
