/*
 * Draws frames, lines, marks, texts and pictures for the document elements through a painter the
 * caller owns. The frame helpers build on DrawFrame, which draws with the plain pen from gdiPen,
 * and each helper leaves the painter's state as it found it. Texts go through two static caches,
 * one of fonts with metrics and one of laid-out strings, which have no locking and so belong to
 * one thread. Pictures are first copied into a 32-bit image.
 */
#include "print/DocDraw.h"

#include "imaging/SarvikBitmap.h"
#include "platform/AnsiCodec.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>
#include <tuple>

QFont TDocFont::ToQFont() const
{
    QFont font;
    const bool oldFace = Name == "MS Sans Serif" || Name == "Microsoft Sans Serif" || Name.isEmpty();
    font.setFamily(oldFace ? QStringLiteral("DejaVu Sans") : platform::decodeAnsi(Name));
    // A negative size counts by its magnitude; widened, as a file may hold
    // the most negative int.
    const int points = int(std::clamp<int64_t>(std::abs(int64_t(Size)), 1, 1000));
    // Points become pixels at 96 dots per inch, with 36 added to round to the nearest: 9 points
    // give (864 + 36) / 72 = 12.
    font.setPixelSize(std::max(1, (points * 96 + 36) / 72));
    font.setBold(Style & 1);
    font.setItalic(Style & 2);
    font.setUnderline(Style & 4);
    font.setStrikeOut(Style & 8);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// The lowest byte is red, so 0x0000FF is pure red; the top byte is ignored.
QColor DocColor(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

uint32_t DocColorRef(const QColor& color)
{
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

namespace {

QPen gdiPen(const QColor& color, int width, Qt::PenStyle style)
{
    QPen pen(color, width, style, Qt::FlatCap, Qt::MiterJoin);
    // A cosmetic pen stays one device pixel wide whatever the painter's scale, while wider pens
    // grow with it.
    pen.setCosmetic(width <= 1);
    return pen;
}

// Pixels from (l, t) to (r, b) inclusive as an outline.
void outline(QPainter& dc, int32_t l, int32_t t, int32_t r, int32_t b)
{
    // Corners may come in either order; a negative width would otherwise reach the rectangle.
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // A 1-pixel pen covers one column and row more than the QRect's size, so l = 10 and r = 20
    // give a width of 10 and paint columns 10 to 20.
    dc.drawRect(QRect(l, t, r - l, b - t));
}

} // namespace

void DrawFrame(QPainter& dc, const TDocRect& r, const QColor& color, int width, Qt::PenStyle style)
{
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(gdiPen(color, width, style));
    dc.setBrush(Qt::NoBrush);
    outline(dc, r.Left, r.Top, r.Right, r.Bottom);
    dc.restore();
}

// Style 1 is a single frame, 2 a double one with the inner frame 4 pixels in, 3 a frame 3 wide.
// Other codes draw nothing.
void DrawBorder(QPainter& dc, uint8_t style, uint32_t color, const TDocRect& r)
{
    const QColor c = DocColor(color);
    switch (style) {
    case 1:
        DrawFrame(dc, r, c);
        break;
    case 2:
        DrawFrame(dc, r, c);
        DrawFrame(dc, { r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4 }, c);
        break;
    case 3:
        DrawFrame(dc, r, c, 3);
        break;
    default:
        break;
    }
}

void DrawDashedFrame(QPainter& dc, const TDocRect& r) { DrawFrame(dc, r, Qt::black, 1, Qt::DashLine); }

// The corners lie 2 pixels either side of the point, which makes a hollow mark of 5 by 5 pixels.
void DrawHandleMark(QPainter& dc, int32_t x, int32_t y) { DrawFrame(dc, { x - 2, y - 2, x + 2, y + 2 }, Qt::black); }

void DrawEightMarks(QPainter& dc, const TDocRect& r)
{
    const int32_t mx = (r.Left + r.Right) / 2;
    const int32_t my = (r.Top + r.Bottom) / 2;
    for (const TDocPoint p : { TDocPoint { r.Left, r.Top }, { mx, r.Top }, { r.Right, r.Top }, { r.Left, my },
             { r.Right, my }, { r.Left, r.Bottom }, { mx, r.Bottom }, { r.Right, r.Bottom } })
        DrawHandleMark(dc, p.x, p.y);
}

void DrawSelection(QPainter& dc, const TDocRect& r)
{
    DrawDashedFrame(dc, r);
    DrawEightMarks(dc, r);
}

void DrawLine(QPainter& dc, TDocPoint a, TDocPoint b, const QColor& color, int width, Qt::PenStyle style)
{
    // A line without its last pixel has nothing left when both ends meet.
    if (a == b)
        return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(gdiPen(color, width, style));
    // A flat-capped 1-pixel line leaves out its last pixel, as the old device did.
    dc.drawLine(a.x, a.y, b.x, b.y);
    dc.restore();
}

void DrawInvertFrame(QPainter& dc, QPoint topLeft, QPoint bottomRightOut)
{
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    // The pixels under the pen are inverted whatever its colour, so drawing the same frame a
    // second time removes it.
    dc.setCompositionMode(QPainter::RasterOp_NotDestination);
    dc.setPen(gdiPen(Qt::black, 1, Qt::SolidLine));
    dc.setBrush(Qt::NoBrush);
    // The given corner lies one past the outline, while outline() takes inclusive edges.
    outline(dc, topLeft.x(), topLeft.y(), bottomRightOut.x() - 1, bottomRightOut.y() - 1);
    dc.restore();
}

void DrawInvertLine(QPainter& dc, QPoint a, QPoint b)
{
    if (a == b)
        return;
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setCompositionMode(QPainter::RasterOp_NotDestination);
    dc.setPen(gdiPen(Qt::black, 1, Qt::SolidLine));
    dc.drawLine(a, b);
    dc.restore();
}

namespace {

// Fonts and their metrics by face, size and style: a sheet draws with a few
// fonts many times, and making a font and its metrics costs more than the
// text it draws.
struct FontEntry {
    QFont font;
    QFontMetrics metrics;
};

// The colour is not part of the key because DrawText sets it on the pen. The returned reference
// holds until a later call finds the cache full and clears it, so don't keep it across calls for
// other fonts.
const FontEntry& fontEntry(const TDocFont& font)
{
    static std::map<std::tuple<QByteArray, int32_t, uint8_t>, FontEntry> cache;
    const auto key = std::make_tuple(font.Name, font.Size, font.Style);
    auto at = cache.find(key);
    if (at == cache.end()) {
        // Emptying the whole cache at 64 entries bounds its size without tracking use; the fonts
        // still needed are simply made again.
        if (cache.size() >= 64)
            cache.clear();
        const QFont q = font.ToQFont();
        at = cache.emplace(key, FontEntry { q, QFontMetrics(q) }).first;
    }
    return at->second;
}

// Laid-out texts: a sheet draws the same texts on every paint.
const QStaticText& staticText(const QString& text, const QFont& font)
{
    // The font belongs in the key because the stored layout is made for it. As with the fonts, a
    // reference lasts only until the full cache is cleared, so DrawText uses each one at once.
    static std::map<std::pair<QString, QString>, QStaticText> cache;
    const auto key = std::make_pair(text, font.key());
    auto at = cache.find(key);
    if (at == cache.end()) {
        if (cache.size() >= 1024)
            cache.clear();
        QStaticText made(text);
        // Plain text keeps a sheet text that looks like markup from being read as rich text.
        made.setTextFormat(Qt::PlainText);
        made.setPerformanceHint(QStaticText::AggressiveCaching);
        made.prepare(QTransform(), font);
        at = cache.emplace(key, std::move(made)).first;
    }
    return at->second;
}

} // namespace

QString SheetText(const QByteArray& text)
{
    // Bytes below 0x80 are the same in Latin-1, so the converter is needed only once a higher byte
    // turns up.
    for (const char c : text)
        if (uchar(c) >= 0x80)
            return platform::decodeAnsi(text);
    return QString::fromLatin1(text);
}

int LineHeight(const TDocFont& font) { return fontEntry(font).metrics.height(); }

int TextWidth(const TDocFont& font, const QString& text) { return fontEntry(font).metrics.horizontalAdvance(text); }

QStringList DocLines(const QString& text)
{
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', from)) {
        // The character before the line feed is dropped, which is the carriage return in "A\r\nB",
        // giving "A" and "B". The bound at 0 covers a line feed with nothing before it.
        lines << text.mid(from, std::max<qsizetype>(0, at - from - 1));
        from = at + 1;
    }
    // Runs even when nothing follows, so an empty text gives one empty line and a closing line
    // feed adds one.
    lines << text.mid(from);
    return lines;
}

// The placement code fixes an anchor point and an alignment; each line is then set from that
// anchor, one line height below the last. Empty text and unknown codes return before the painter
// is touched.
void DrawText(QPainter& dc, const TDocFont& font, const QByteArray& text, uint8_t placement, const TDocRect& r,
    bool multiLine)
{
    if (text.isEmpty())
        return;
    const FontEntry& entry = fontEntry(font);
    const QFont& qfont = entry.font;
    const QFontMetrics& metrics = entry.metrics;
    const int h = metrics.height();
    const QString whole = SheetText(text);
    // In 64 bits: a file's rectangle, font size and text length together
    // may reach past int; the places are held within it afterwards.
    const int64_t left = r.Left, top = r.Top, right = r.Right, bottom = r.Bottom;
    const int64_t cx = (left + right) / 2;
    const int64_t middle = (top + bottom - h) / 2;
    int64_t x = left + 2;
    int64_t y = top + 2;
    int align = 0;  // 0 left, 1 centre, 2 right
    switch (placement) {
    case 0: x = left + 2, y = top + 2, align = 0; break;
    case 1: x = cx, y = top + 2, align = 1; break;
    case 2: x = right - 2, y = top + 2, align = 2; break;
    case 3: x = left + 2, y = middle, align = 0; break;
    case 4: x = cx, y = middle, align = 1; break;
    case 5: x = right - 2, y = middle, align = 2; break;
    case 6: x = left + 2, y = bottom - h - 2, align = 0; break;
    case 7: x = cx, y = bottom - h - 2, align = 1; break;
    case 8: x = right - 2, y = bottom - h - 2, align = 2; break;
    // Each character becomes a line of its own and the column is centred as a whole: 4 characters
    // of height 12 between 0 and 100 start at (100 - 48) / 2 = 26.
    case 9: x = cx, y = (top + bottom - int64_t(whole.size()) * h) / 2, align = 1; break;
    default: return;  // files may hold other codes: they draw nothing
    }
    QStringList lines;
    if (placement == 9)
        for (const QChar c : whole)
            lines << QString(c);
    else if (multiLine)
        lines = DocLines(whole);
    else
        lines << whole;
    // Half the int range leaves room for the ascent that is subtracted again when drawing.
    const auto place = [](int64_t v) { return int(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); };
    // Clipping costs more than the text: only a text that leaves its
    // rectangle is clipped to it.
    std::vector<std::pair<QPoint, int>> places;  // left baseline point, line
    // The bottom edge is inclusive, hence the 1: rows 0 to 11 hold a line of height 12 exactly.
    // The right edge is tested the same way below.
    bool fits = y >= top && y + int64_t(lines.size()) * h <= bottom + 1;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const int64_t w = metrics.horizontalAdvance(lines[k]);
        const int64_t at = align == 0 ? x : align == 1 ? x - w / 2 : x - w;
        fits = fits && at >= left && at + w <= right + 1;
        places.push_back({ QPoint(place(at), place(y + int64_t(k) * h + metrics.ascent())), int(k) });
    }
    // Font and pen are kept by hand so that the common, unclipped case needs no full save and
    // restore of the painter.
    const QFont oldFont = dc.font();
    const QPen oldPen = dc.pen();
    if (!fits) {
        dc.save();
        // Intersecting keeps the caller's own clip in force as well.
        dc.setClipRect(
            QRect(place(left), place(top), place(right - left), place(bottom - top)), Qt::IntersectClip);
    }
    dc.setFont(qfont);
    dc.setPen(DocColor(font.Color));
    // drawStaticText takes the top left corner, not the baseline, so the ascent added above comes
    // off again.
    for (const auto& [at, k] : places)
        dc.drawStaticText(at - QPoint(0, metrics.ascent()), staticText(lines[k], qfont));
    if (!fits) {
        dc.restore();
    } else {
        dc.setFont(oldFont);
        dc.setPen(oldPen);
    }
}

QImage PictureImage(const TSarvikBitmap* picture)
{
    // No picture, one without pixels and a failed allocation all give a null image, which
    // DrawImageFitted takes as nothing to draw.
    if (!picture || !HasPixels(*picture))
        return {};
    const kit::KitBitmap& k = picture->KitHandle;
    QImage image(k.width, k.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int32_t y = 0; y < k.height; ++y) {
        const uint8_t* src = k.row(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < k.width; ++x) {
            switch (k.bitsPerPixel) {
            case 24:
                // The stored bytes run blue, green, red, so they are turned round for qRgb.
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            case 32:
                dst[x] = qRgb(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
                break;
            default: {
                int index = 0;
                // Packed pixels start at the high bits: at 4 bits, x = 5 is the low half of byte
                // 2; at 1 bit, x = 10 is bit 5 of byte 1. Depths not named here are read as 1 bit.
                if (k.bitsPerPixel == 8)
                    index = src[x];
                else if (k.bitsPerPixel == 4)
                    index = (src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                else
                    index = (src[x / 8] >> (7 - x % 8)) & 1;
                const kit::RgbQuad& q = k.palette[size_t(index)];
                dst[x] = qRgb(q.red, q.green, q.blue);
            }
            }
        }
    }
    return image;
}

void DrawImageFitted(QPainter& dc, const TSarvikBitmap* picture, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const QImage image = PictureImage(picture);
    if (image.isNull())
        return;
    const int bw = image.width();
    const int bh = image.height();
    // The smaller ratio keeps the whole picture inside the box in its own proportions. Pictures
    // are shrunk but never enlarged.
    const double s = std::min(double(w) / bw, double(h) / bh);
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (s < 1) {
        const int sw = int(bw * s);
        const int sh = int(bh * s);
        // What the shrunk picture leaves free is split evenly: 400 by 200 in a box of 100 by 100
        // gives s = 0.25, a size of 100 by 50 and a top offset of 25.
        const double ox = (w - bw * s) / 2;
        const double oy = (h - bh * s) / 2;
        // A very thin picture may shrink to no width or height at all, and then nothing is drawn.
        if (sw > 0 && sh > 0)
            dc.drawImage(QRect(ox > 0 ? x + int(ox) : x, oy > 0 ? y + int(oy) : y, sw, sh), image);
    } else {
        dc.drawImage(QPoint(x + (w - bw) / 2, y + (h - bh) / 2), image);
    }
    dc.restore();
}
