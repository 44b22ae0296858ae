/*
 * Supplies the button pictures of the grouping workspace. GroupingGlyph picks by enumerator: some
 * pictures are painted by the small functions here, which are handed to DrawnGlyph as callbacks,
 * and the others are borrowed from the tool, selector and palette glyph sets. The painters set
 * their own pen and brush before they draw.
 */
#include "grouping/GroupingGlyphs.h"

#include "colour_controls/SelectorGlyphs.h"
#include "foundation/DrawnGlyph.h"
#include "palette/PaletteGlyphs.h"
#include "tools/ToolButtonGlyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QTransform>

namespace {

using namespace glyph_colour;

// A soft spot fading into the tile: the blur.
void blur(QPainter& p)
{
    // The gradient ends at radius 7 while the ellipse reaches 7.5. Beyond its last stop a gradient
    // keeps the final colour, here with alpha 0, so the rim of the ellipse does not show.
    QRadialGradient soft(QPointF(8, 8), 7);
    soft.setColorAt(0, Blue);
    soft.setColorAt(0.45, QColor(40, 80, 200, 170));
    soft.setColorAt(1, QColor(40, 80, 200, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(soft);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
}

// A funnel letting a few specks through: the clean-up filters.
void filter(QPainter& p)
{
    p.setPen(GlyphPen(1.0, Ink));
    p.setBrush(QColor(200, 200, 200));
    p.drawPolygon(
        QPolygonF({ { 1.5, 1.5 }, { 14.5, 1.5 }, { 9.5, 8 }, { 9.5, 13.5 }, { 6.5, 14.5 }, { 6.5, 8 } }));
    // The specks come after the funnel so that they lie on top of it.
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawEllipse(QPointF(5, 4), 1.2, 1.2);
    p.drawEllipse(QPointF(9.5, 4.5), 1.2, 1.2);
}

// Dots growing from light to dark: the halftone.
void halftone(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // The radii run 0.5, 0.85, 1.2, 1.55 from left to right. At a spacing of 3.7 even the
            // largest dots, 3.1 across, stay apart.
            const qreal radius = 0.5 + column * 0.35;
            p.drawEllipse(QPointF(2.5 + column * 3.7, 2.5 + row * 3.7), radius, radius);
        }
}

// A loop of rope with its tail: the lasso.
void lasso(QPainter& p)
{
    QPen rope = GlyphPen(1.3, Ink);
    // Dash lengths count in pen widths: at width 1.3 this gives 3.25 units drawn and 1.95 left
    // open.
    rope.setDashPattern({ 2.5, 1.5 });
    p.setPen(rope);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 9));
    p.setPen(GlyphPen(1.5, QColor(190, 140, 80)));
    p.drawLine(QPointF(5, 10), QPointF(4, 15));
}

QIcon mirrored(const QIcon& icon)
{
    // Scaling by -1 needs no shift back, because QPixmap::transformed makes up for the
    // translation. The pixel ratio is set again so that the flipped picture keeps its logical
    // size.
    const QPixmap face = icon.pixmap(QSize(32, 32));
    QPixmap turned = face.transformed(QTransform::fromScale(-1, 1));
    turned.setDevicePixelRatio(face.devicePixelRatio());
    return QIcon(turned);
}

} // namespace

QIcon GroupingGlyph(TGroupingGlyph glyph)
{
    switch (glyph) {
    case TGroupingGlyph::Blur:
        return DrawnGlyph(blur);
    case TGroupingGlyph::Filter:
        return DrawnGlyph(filter);
    case TGroupingGlyph::ColorChange:
        return ToolButtonGlyph(TToolTag::sbColorChange);
    case TGroupingGlyph::WorkArea:
        return ToolButtonGlyph(TToolTag::sbWindow);
    case TGroupingGlyph::Grouping:
        return ToolButtonGlyph(TToolTag::sbGrouping);
    case TGroupingGlyph::Halftone:
        return DrawnGlyph(halftone);
    case TGroupingGlyph::Undo:
        return ToolButtonGlyph(TToolTag::sbUndo);
    case TGroupingGlyph::Redo:  // the undo arrow turning the other way
        return mirrored(ToolButtonGlyph(TToolTag::sbUndo));
    case TGroupingGlyph::All:
        return SelectorGlyph(TSelectorGlyph::All);
    case TGroupingGlyph::Clear:
        return PaletteGlyph(TPaletteGlyph::ClearList);
    case TGroupingGlyph::Insert:
        return SelectorGlyph(TSelectorGlyph::Insert);
    case TGroupingGlyph::Block:
        return SelectorGlyph(TSelectorGlyph::Block);
    case TGroupingGlyph::Last:
        return SelectorGlyph(TSelectorGlyph::Before);
    case TGroupingGlyph::Lasso:
        return DrawnGlyph(lasso);
    }
    // Reached only by a value that is no enumerator; the caller then gets a null icon.
    return {};
}
