#include "vector/RichTextPainter.h"

#include "platform/gdi/GlyphCache.h"
#include "vector/RichTextLayout.h"
#include "vector/VecData.h"
#include "vector/WordList.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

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
    for (const uint c : text.toUcs4())
        if (const gdi::CachedGlyph* outline = cache.Glyph(style, c)) {
            if (!outline->Outline.isEmpty())
                painter.fillPath(x == 0 ? outline->Outline : outline->Outline.translated(x, 0), color);
            x += outline->Advance;
        }
}

} // namespace

TRichTextPainter::TRichTextPainter(
    QPainter& painter, const TVecPaintSettings& settings, ColorOf colorOf, PointOf mapPoint)
    : painter_(painter), settings_(settings), colorOf_(std::move(colorOf)), mapPoint_(std::move(mapPoint))
{
    ratio_ = double(settings.ZoomIn) / double(std::max(1, settings.ZoomOut));
}

void TRichTextPainter::Draw(const TVecData& text)
{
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
            const double x = penX;
            const double advance = ratio_ * glyph.Advance * double(glyph.SpacingFactor);
            penX += advance;
            const gdi::GlyphStyle style = GlyphStyleOf(glyph, std::max(1, int(glyph.GlyphFont.lfHeight * ratio_)));
            QTransform at = base;
            if (glyph.GlyphFont.lfEscapement != 0) {
                at.translate(centre.x(), centre.y());
                at.rotate(360.0 - text.TextAngle);
                at.translate(-centre.x(), -centre.y());
            }
            if (glyph.GlyphSelected) {
                painter_.setTransform(at);
                painter_.fillRect(QRectF(x, baseline - rowHeight, advance, rowHeight), Qt::black);
            }
            // The glyph's baseline sits a little above the line's, as the
            // stored texts were laid out from the cell top.
            const double lift = 0.142 * ratio_ * lineHeight * double(glyph.LineSpacingFactor);
            at.translate(x, baseline - lift);
            fillGlyph(painter_, at, style, glyph, glyph.GlyphSelected ? QColor(Qt::white) : colorOf_(glyph.GlyphColor));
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
            const gdi::GlyphStyle style = GlyphStyleOf(glyph, std::max(1, int(glyph.GlyphFont.lfHeight * ratio_)));
            const QPointF anchor = mapPoint_(QPointF(glyph.PathX, glyph.PathY));
            const double degrees = std::acos(std::clamp(glyph.TangentX, -1.0, 1.0)) * 180.0 / M_PI;
            const double theta = glyph.TangentY >= 0 ? degrees : 360.0 - degrees;
            const double advance = ratio_ * glyph.Advance * double(glyph.SpacingFactor);
            QTransform at = base;
            at.translate(anchor.x(), anchor.y());
            at.rotate(theta);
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
