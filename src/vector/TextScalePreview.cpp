/*
 * Builds a scaled copy of a text's glyphs and paints it as flat translucent outlines, leaving the
 * text itself untouched. Scaling happens in the text's own coordinates; drawing maps the result to
 * the view through mapPoint and walks the glyphs with a pen. The glyphs form one flat run, so line
 * breaks within it are what move drawing on to the next entry of LineHeights.
 */
#include "vector/TextScalePreview.h"

#include "platform/gdi/GlyphCache.h"
#include "vector/RichTextLayout.h"
#include "vector/SaturatedInt.h"
#include "vector/VecData.h"
#include "vector/VecReach.h"
#include "vector/WordList.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>

// The anchor stays put: with anchor x 100 and s 1.5, a left edge at 140 moves to 160.
TTextScalePreview MakeTextScalePreview(const TVecData& text, const QPointF& anchor, double s)
{
    TTextScalePreview preview;
    const TileRect& b = text.Bounds;
    preview.Origin = QPointF(anchor.x() + (b.left - anchor.x()) * s, anchor.y() + (b.top - anchor.y()) * s);
    for (size_t i = 0; i < preview.Box.size() && i < text.Points.size(); ++i) {
        const QPointF& p = text.Points[i];
        preview.Box[i] = QPointF(anchor.x() + (p.x() - anchor.x()) * s, anchor.y() + (p.y() - anchor.y()) * s);
    }
    if (!text.Words)
        return preview;
    for (const auto& line : text.Words->Lines) {
        int32_t height = 0;
        for (const auto& source : line->Glyphs) {
            auto glyph = CopyGlyph(*source);
            int32_t& h = glyph->GlyphFont.lfHeight;
            // The sign is kept because a LOGFONT height means character height when negative and
            // cell height when positive; the size never drops below 1.
            h = (h < 0 ? -1 : 1) * std::max(1, FontHeightInReach(std::abs(double(h)) * s));
            // Must follow the new height: CellHeight is read next, and drawing steps by Advance.
            RemeasureGlyph(*glyph);
            height = std::max(height, glyph->CellHeight);
            preview.Glyphs.push_back(std::move(glyph));
        }
        // No glyph gives a height here, so the old line height is scaled.
        if (line->Glyphs.empty())
            height = std::max(1, SaturatedInt(std::trunc(line->LineHeight * s)));
        preview.LineHeights.push_back(height);
    }
    return preview;
}

QColor TextScalePreviewColor()
{
    return QColor::fromRgba(0x80545FD3u);
}

namespace {

void fillOutline(QPainter& painter, const QTransform& at, const gdi::GlyphStyle& style, const GlyphRecord& glyph)
{
    gdi::GlyphCache& cache = gdi::GlyphCache::Instance();
    painter.setTransform(at);
    double x = 0;
    // UCS-4 turns a surrogate pair into one code point.
    for (const uint c : GlyphText(glyph).toUcs4())
        if (const gdi::CachedGlyph* outline = cache.Glyph(style, c)) {
            if (!outline->Outline.isEmpty())
                painter.fillPath(outline->Outline.translated(x, 0), TextScalePreviewColor());
            x += outline->Advance;
        }
}

} // namespace

void DrawTextScalePreview(QPainter& painter, const TVecPaintSettings& settings, const TVecData& text,
    const TTextScalePreview& preview, const std::function<QPointF(const QPointF&)>& mapPoint)
{
    // LineHeights[0] and size() - 1 below need at least one entry.
    if (preview.Glyphs.empty() || preview.LineHeights.empty())
        return;
    const int32_t zoomIn = settings.ZoomIn, zoomOut = std::max(1, settings.ZoomOut);
    const double ratio = double(zoomIn) / zoomOut;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, !settings.Palette && settings.PaletteCount == 0);
    const QTransform base = painter.transform();
    const QPointF origin = mapPoint(preview.Origin);
    const QPointF p0 = mapPoint(preview.Box[0]), p2 = mapPoint(preview.Box[2]);
    const QPointF centre((p0.x() + p2.x()) / 2, (p0.y() + p2.y()) / 2);
    size_t line = 0;
    double lineHeight = preview.LineHeights[0];
    double penX = origin.x();
    double baseline = origin.y() + ratio * lineHeight;
    for (const auto& glyphPtr : preview.Glyphs) {
        const GlyphRecord& glyph = *glyphPtr;
        if (IsLineBreak(glyph)) {
            line = std::min(line + 1, preview.LineHeights.size() - 1);
            lineHeight = preview.LineHeights[line];
            penX = origin.x();
            // The break supplies the spacing, the line it opens the height: height 20, spacing 1
            // and ratio 2 step 32 pixels.
            baseline += std::max(1, int(lineHeight * 0.8 * double(glyph.LineSpacingFactor) * ratio));
            continue;
        }
        const double x = penX;
        penX += ratio * glyph.Advance * double(glyph.SpacingFactor);
        // Widened to 64 bits so the product with the zoom cannot overflow.
        const int cell = std::max(1, int(int64_t(std::abs(glyph.GlyphFont.lfHeight)) * zoomIn / zoomOut));
        // Starting afresh from base keeps turns from adding up across glyphs.
        QTransform at = base;
        if (glyph.GlyphFont.lfEscapement != 0) {
            at.translate(centre.x(), centre.y());
            at.rotate(360.0 - text.TextAngle);
            at.translate(-centre.x(), -centre.y());
        }
        // Added last, so it applies first: the glyph is placed on the unturned line, then rotated
        // about the centre.
        at.translate(x, baseline - 0.15 * lineHeight * double(glyph.LineSpacingFactor) * ratio);
        fillOutline(painter, at, GlyphStyleOf(glyph, cell), glyph);
    }
    painter.setTransform(base);
    painter.restore();
}
