/*
 * Draws a text's glyphs from cached outlines. Draw picks the branch: a straight text moves a pen
 * from glyph to glyph and line to line, while a path text places each glyph by its own stored
 * point and tangent. The straight branch chooses for each glyph between a picture kept by stampOf
 * and an outline filled by fillGlyph; the path branch fills outlines. The pictures live in static
 * storage shared by all painters. Both branches change the painter's transform as they go and put
 * the starting one back at the end.
 */
#include "vector/RichTextPainter.h"

#include "platform/gdi/GlyphCache.h"
#include "vector/RichTextLayout.h"
#include "vector/SaturatedInt.h"
#include "vector/VecData.h"
#include "vector/WordList.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// The glyph's outline at the pen (baseline origin) on the painter's current
// transform; the pen's x and the baseline in target pixels.
void fillGlyph(QPainter& painter, const QTransform& at, const gdi::GlyphStyle& style, const GlyphRecord& glyph,
    const QColor& color)
{
    gdi::GlyphCache& cache = gdi::GlyphCache::Instance();
    painter.setTransform(at);
    const QString text = GlyphText(glyph);
    double x = 0;
    // A glyph can hold more than one code point: each is placed after the one before by that one's
    // cached advance. A code point the cache has no entry for takes no room.
    for (const uint c : text.toUcs4())
        if (const gdi::CachedGlyph* outline = cache.Glyph(style, c)) {
            if (!outline->Outline.isEmpty())
                painter.fillPath(x == 0 ? outline->Outline : outline->Outline.translated(x, 0), color);
            x += outline->Advance;
        }
}

// Smoothed glyphs drawn upright on a colour target come from pictures kept
// per face, size, glyph and colour; the pen's x is taken to whole pixels.
struct StampKey {
    QString Face;
    int Cell;
    bool Bold;
    bool Italic;
    uint Code;
    QRgb Colour;
    bool operator==(const StampKey&) const = default;
};

// Every field that operator== compares goes into the hash, so equal keys hash alike; keys that
// collide are told apart by the comparison.
struct StampKeyHash {
    size_t operator()(const StampKey& k) const noexcept
    {
        return qHash(k.Face) ^ (size_t(k.Cell) * 1000003u) ^ (size_t(k.Code) * 7919u) ^ size_t(k.Colour)
            ^ (k.Bold ? 0x5bd1e995u : 0) ^ (k.Italic ? 0x27d4eb2du : 0);
    }
};

// Picture stays null for a glyph without an outline, while Advance still moves the pen past it.
struct Stamp {
    QImage Picture;
    QPoint Offset;  // of the picture's corner from the pen on the baseline
    double Advance = 0;
};

// Stamps pay for themselves on the many small glyphs of a text; a glyph
// taller than this is filled on the target instead, where only what the
// target shows costs work. The kept stamps start afresh past either limit.
constexpr int MaxStampCell = 512;
constexpr size_t StampLimit = 20000;
constexpr qsizetype StampByteLimit = qsizetype(64) << 20;

// The reference points into the map and holds only until a later call clears it, so use it before
// asking for the next stamp. Both limits are tested before a new entry goes in, so the store can
// pass either by one entry.
const Stamp& stampOf(const gdi::GlyphStyle& style, uint code, const QColor& colour)
{
    static std::unordered_map<StampKey, Stamp, StampKeyHash> stamps;
    static qsizetype stampBytes = 0;
    const StampKey key { style.Face, style.CellHeight, style.Bold, style.Italic, code, colour.rgba() };
    auto found = stamps.find(key);
    if (found != stamps.end())
        return found->second;
    if (stamps.size() > StampLimit || stampBytes > StampByteLimit) {
        stamps.clear();
        stampBytes = 0;
    }
    Stamp stamp;
    if (const gdi::CachedGlyph* glyph = gdi::GlyphCache::Instance().Glyph(style, code)) {
        stamp.Advance = glyph->Advance;
        // The outline's box is rounded outwards and widened by a pixel on each side, leaving room
        // for smoothed edges. An outline from (0.3, -9.6) to (5.2, 0.4) gives the box (0, -10) of
        // 6 x 11, then (-1, -11) of 8 x 13.
        const QRect box = glyph->Outline.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
        if (!glyph->Outline.isEmpty() && box.width() > 0 && box.height() > 0) {
            stamp.Picture = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
            stamp.Picture.fill(Qt::transparent);
            QPainter p(&stamp.Picture);
            p.setRenderHint(QPainter::Antialiasing);
            // Brings the box's corner to the picture's (0, 0); Offset keeps that corner so that
            // drawing can put it back relative to the pen.
            p.translate(-box.topLeft());
            p.fillPath(glyph->Outline, colour);
            stamp.Offset = box.topLeft();
        }
    }
    stampBytes += stamp.Picture.sizeInBytes();
    return stamps.emplace(key, std::move(stamp)).first->second;
}

// Upright glyphs at whole-pixel pens through their stamps.
void stampGlyph(QPainter& painter, double x, double baseline, const gdi::GlyphStyle& style, const GlyphRecord& glyph,
    const QColor& colour)
{
    // Rounds halves upwards on both sides of zero: 10.5 becomes 11 and -0.5 becomes 0.
    const QPoint pen(SaturatedInt(std::floor(x + 0.5)), SaturatedInt(std::floor(baseline + 0.5)));
    double dx = 0;
    const QList<uint> codes = glyph.GlyphFlag == 2 ? GlyphText(glyph).toUcs4() : QList<uint> { glyph.Character[0] };
    for (const uint c : codes) {
        const Stamp& stamp = stampOf(style, c, colour);
        if (!stamp.Picture.isNull())
            painter.drawImage(pen + QPoint(SaturatedInt(dx), 0) + stamp.Offset, stamp.Picture);
        dx += stamp.Advance;
    }
}

} // namespace

TRichTextPainter::TRichTextPainter(
    QPainter& painter, const TVecPaintSettings& settings, ColorOf colorOf, PointOf mapPoint)
    : painter_(painter), settings_(settings), colorOf_(std::move(colorOf)), mapPoint_(std::move(mapPoint))
{
    // Target pixels for one image pixel: ZoomIn 1 with ZoomOut 4 gives 0.25. A ZoomOut of 0 counts
    // as 1, which keeps the division defined.
    ratio_ = double(settings.ZoomIn) / double(std::max(1, settings.ZoomOut));
}

void TRichTextPainter::Draw(const TVecData& text)
{
    // drawStraight reads Lines[0] and both branches follow Words without a test of their own, so
    // these checks must come first.
    if (text.Kind != VecPathText || !text.Words || text.Words->LineCount() == 0)
        return;
    painter_.save();
    painter_.setPen(Qt::NoPen);
    if (text.Words->Path)
        drawOnPath(text);
    else
        drawStraight(text);
    painter_.restore();
}

void TRichTextPainter::drawStraight(const TVecData& text)
{
    const TWordList& words = *text.Words;
    const QTransform base = painter_.transform();
    const QPointF origin = mapPoint_(QPointF(text.TextOrigin));
    const QPointF centre = mapPoint_(QPointF(text.TextCentre));
    double penX = origin.x();
    double baseline = origin.y();
    double lineHeight = words.Lines[0]->LineHeight;
    // The height of the selection box: the line's advance.
    double rowHeight = ratio_ * lineHeight * 0.8;
    // Stamps on smoothed colour targets only; index targets and unsmoothed
    // texts fill the outlines. The glyph's baseline sits a little above the
    // line's (lift), as the stored texts were laid out from the cell top.
    const bool stamps = painter_.testRenderHint(QPainter::Antialiasing) && !settings_.Palette
        && settings_.PaletteCount == 0;
    for (int l = 0; l < words.LineCount(); ++l)
        for (const auto& glyphPtr : words.Lines[size_t(l)]->Glyphs) {
            const GlyphRecord& glyph = *glyphPtr;
            if (IsLineBreak(glyph)) {
                penX = origin.x();
                const TLineTextBox* next = l + 1 < words.LineCount() ? words.Lines[size_t(l + 1)].get() : nullptr;
                lineHeight = next ? next->LineHeight : lineHeight;
                rowHeight = ratio_ * lineHeight * 0.8 * double(glyph.LineSpacingFactor);
                baseline += rowHeight;
                continue;
            }
            // The pen moves on before anything is drawn, so both ways of drawing can leave the
            // loop body early; x keeps the glyph's own start.
            const double x = penX;
            const double advance = ratio_ * glyph.Advance * double(glyph.SpacingFactor);
            penX += advance;
            const gdi::GlyphStyle style
                = GlyphStyleOf(glyph, std::max(1, SaturatedInt(glyph.GlyphFont.lfHeight * ratio_)));
            const double lift = 0.142 * ratio_ * lineHeight * double(glyph.LineSpacingFactor);
            const QColor ink = glyph.GlyphSelected ? QColor(Qt::white) : colorOf_(glyph.GlyphColor);
            // A stamp is an upright picture, so a turned glyph, or a base transform that does more
            // than shift, has to go through the outline.
            if (glyph.GlyphFont.lfEscapement == 0 && stamps && style.CellHeight <= MaxStampCell
                && base.type() <= QTransform::TxTranslate) {
                painter_.setTransform(base);
                if (glyph.GlyphSelected)
                    painter_.fillRect(QRectF(x, baseline - rowHeight, advance, rowHeight), Qt::black);
                stampGlyph(painter_, x + base.dx(), baseline - lift + base.dy(), style, glyph, ink);
                painter_.setTransform(base);
                continue;
            }
            QTransform at = base;
            if (glyph.GlyphFont.lfEscapement != 0) {
                // TextAngle counts anticlockwise while rotate turns clockwise on a target whose y
                // grows downwards, hence 360 minus the angle. The two shifts make the text's
                // centre the fixed point.
                at.translate(centre.x(), centre.y());
                at.rotate(360.0 - text.TextAngle);
                at.translate(-centre.x(), -centre.y());
            }
            if (glyph.GlyphSelected) {
                painter_.setTransform(at);
                painter_.fillRect(QRectF(x, baseline - rowHeight, advance, rowHeight), Qt::black);
            }
            // Comes after the turn, so x and the baseline are still those of the unturned text.
            at.translate(x, baseline - lift);
            fillGlyph(painter_, at, style, glyph, ink);
        }
    painter_.setTransform(base);
}

void TRichTextPainter::drawOnPath(const TVecData& text)
{
    const QTransform base = painter_.transform();
    for (const auto& line : text.Words->Lines)
        for (const auto& glyphPtr : line->Glyphs) {
            const GlyphRecord& glyph = *glyphPtr;
            if (!glyph.OnPath || IsLineBreak(glyph))
                continue;
            const gdi::GlyphStyle style
                = GlyphStyleOf(glyph, std::max(1, SaturatedInt(glyph.GlyphFont.lfHeight * ratio_)));
            const QPointF anchor = mapPoint_(QPointF(glyph.PathX, glyph.PathY));
            // Rounding can leave a unit tangent slightly above 1, for which acos gives NaN; the
            // clamp prevents that. acos covers only 0 to 180 degrees, so the sign of TangentY
            // picks the half: (0, -1) gives 90, then 270.
            const double degrees = std::acos(std::clamp(glyph.TangentX, -1.0, 1.0)) * 180.0 / M_PI;
            const double theta = glyph.TangentY >= 0 ? degrees : 360.0 - degrees;
            const double advance = ratio_ * glyph.Advance * double(glyph.SpacingFactor);
            QTransform at = base;
            at.translate(anchor.x(), anchor.y());
            at.rotate(theta);
            // The anchor is the glyph's centre, whereas outlines start at the pen, so the start
            // goes back half an advance along the tangent.
            at.translate(-advance / 2, 0);
            if (glyph.GlyphSelected) {
                const double ascent = gdi::GlyphCache::Instance().Metrics(style).Ascent;
                painter_.setTransform(at);
                painter_.fillRect(QRectF(0, -ascent, advance, ascent), Qt::black);
            }
            fillGlyph(painter_, at, style, glyph, glyph.GlyphSelected ? QColor(Qt::white) : colorOf_(glyph.GlyphColor));
        }
    painter_.setTransform(base);
}
