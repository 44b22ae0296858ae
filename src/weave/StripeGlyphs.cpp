/*
 * Draws the pictures of the stripe designer's buttons with QPainter code kept in a map from object
 * name to drawing function. StripeGlyph looks a name up and has DrawnGlyph turn the function into
 * an icon, and SetStripeGlyph does this for a button by its own object name. The delete pictures
 * are put together from the shared helpers stripes and cross.
 */
#include "weave/StripeGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QString>
#include <QToolButton>

#include <functional>
#include <map>

namespace {

using namespace glyph_colour;

// Stripes running across (weft) or down (warp) a 16 x 16 square.
void stripes(QPainter& p, bool down)
{
    const QColor colours[] = { Red, Blue, Yellow };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // Three bands of 4 fill the square from 2 to 14; the frame's 1-wide line, centred on 1.5
        // and 14.5, runs just outside them.
        const QRectF band = down ? QRectF(2 + 4 * i, 2, 4, 12) : QRectF(2, 2 + 4 * i, 12, 4);
        p.fillRect(band, colours[i]);
    }
    p.setPen(GlyphPen(1.0, Ink));
    // Without this a brush left in the painter would fill the frame over the bands.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
}

// The red cross of the delete buttons, over the lower right corner.
void cross(QPainter& p)
{
    p.setPen(GlyphPen(2.0, Red));
    p.drawLine(QPointF(9, 9), QPointF(14.5, 14.5));
    p.drawLine(QPointF(14.5, 9), QPointF(9, 14.5));
}

const std::map<QString, std::function<void(QPainter&)>>& pictures()
{
    // Built on the first call and not changed afterwards, so the reference and the iterators
    // StripeGlyph compares stay valid. The keys must match the buttons' object names exactly.
    static const std::map<QString, std::function<void(QPainter&)>> all = {
        // a stripe row and a plus
        { QStringLiteral("spbtnAdd"), [](QPainter& p) {
             GlyphSwatch(p, QRectF(1.5, 2.5, 8, 4), Blue);
             GlyphSwatch(p, QRectF(1.5, 9.5, 8, 4), Red);
             p.setPen(GlyphPen(2.0, Green));
             p.drawLine(QPointF(12.75, 5.5), QPointF(12.75, 10.5));
             p.drawLine(QPointF(10.25, 8), QPointF(15.25, 8));
         } },
        // a stripe row and a minus
        { QStringLiteral("spbtnDelete"), [](QPainter& p) {
             GlyphSwatch(p, QRectF(1.5, 2.5, 8, 4), Blue);
             GlyphSwatch(p, QRectF(1.5, 9.5, 8, 4), Red);
             p.setPen(GlyphPen(2.0, Red));
             p.drawLine(QPointF(10.5, 8), QPointF(15, 8));
         } },
        // one list copied onto the other
        { QStringLiteral("spbtnMakeSame"), [](QPainter& p) {
             GlyphSwatch(p, QRectF(1.5, 1.5, 4, 13), Green);
             GlyphSwatch(p, QRectF(10.5, 1.5, 4, 13), Green);
             p.drawLine(QPointF(6.5, 8), QPointF(9.5, 8));
             GlyphArrowHead(p, QPointF(9.5, 8), 1, 0);
         } },
        { QStringLiteral("spbtnDeleteWarp"), [](QPainter& p) {
             stripes(p, true);
             cross(p);
         } },
        { QStringLiteral("spbtnDeleteWeft"), [](QPainter& p) {
             stripes(p, false);
             cross(p);
         } },
        // warp and weft crossed, and the cross
        { QStringLiteral("spbtnDeleteAll"), [](QPainter& p) {
             stripes(p, true);
             // The weft is laid on half transparent so the warp shows through; full opacity
             // returns before the cross, which would otherwise be faded too.
             p.setOpacity(0.6);
             stripes(p, false);
             p.setOpacity(1.0);
             cross(p);
         } },
        { QStringLiteral("spbtnFile"), GlyphFolder },
        { QStringLiteral("spbtnExit"), GlyphExit },
    };
    return all;
}

} // namespace

QIcon StripeGlyph(const QString& buttonName)
{
    const auto found = pictures().find(buttonName);
    return found == pictures().end() ? QIcon() : DrawnGlyph(found->second);
}

void SetStripeGlyph(QToolButton* button)
{
    // The object name must be set before this call, since it alone selects the picture.
    PutGlyphOnButton(button, StripeGlyph(button->objectName()));
}
