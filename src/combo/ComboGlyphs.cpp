/*
 * Finds a button's picture by object name, first in a table that points to the glyphs shared with
 * the colour selector, then in a table of painter functions drawn here. Both tables are
 * function-local statics, built on first use and then only read. A name in neither gives a null
 * icon, which is still handed on to the button.
 */
#include "combo/ComboGlyphs.h"

#include "colour_controls/SelectorGlyphs.h"
#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QString>
#include <QToolButton>

#include <functional>
#include <map>

namespace {

using namespace glyph_colour;

QPen ink(qreal width = 1.0) { return GlyphPen(width, Ink); }


const std::map<QString, std::function<void(QPainter&)>>& pictures()
{
    static const std::map<QString, std::function<void(QPainter&)>> all = {
        // two colours trading places
        { QStringLiteral("sbChange"), [](QPainter& p) {
             GlyphSwatch(p, QRectF(1.5, 1.5, 5, 5), Red);
             GlyphSwatch(p, QRectF(9.5, 9.5, 5, 5), Blue);
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(8, 4), QPointF(12.5, 4));
             p.drawLine(QPointF(12.5, 4), QPointF(12.5, 7.5));
             GlyphArrowHead(p, QPointF(12.5, 7.5), 0, 1);
             p.drawLine(QPointF(8, 12), QPointF(3.5, 12));
             p.drawLine(QPointF(3.5, 12), QPointF(3.5, 8.5));
             GlyphArrowHead(p, QPointF(3.5, 8.5), 0, -1);
         } },
        // a colour wheel
        { QStringLiteral("sbHue"), [](QPainter& p) {
             const QColor colours[] = { Red, Yellow, Green, QColor(40, 170, 200), Blue, QColor(170, 50, 190) };
             p.setPen(Qt::NoPen);
             // Qt counts pie angles in sixteenths of a degree, so each sector spans 60 * 16 = 960
             // units; sector 2 starts at 1920, which is 120 degrees.
             for (int i = 0; i < 6; ++i) {
                 p.setBrush(colours[i]);
                 p.drawPie(QRectF(1.5, 1.5, 13, 13), i * 60 * 16, 60 * 16);
             }
             // Painted last, the white disc covers the sectors' inner tips and leaves a ring.
             p.setBrush(Qt::white);
             p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
         } },
        // a folder
        { QStringLiteral("sbFile"), GlyphFolder },
        // a printer with its sheet
        { QStringLiteral("sbPrint"), [](QPainter& p) {
             p.setPen(ink());
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4.5, 1.5, 7, 5));
             p.setBrush(QColor(150, 150, 150));
             p.drawRect(QRectF(1.5, 6.5, 13, 6));
             // The outgoing sheet spans y 10.5 to 14.5 and the body ends at 12.5, so it has to be
             // drawn after the body to lie over it.
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4.5, 10.5, 7, 4));
         } },
    };
    return all;
}

} // namespace

QIcon ComboGlyph(const QString& buttonName)
{
    static const std::map<QString, TSelectorGlyph> selector = {
        { QStringLiteral("sbComboNew"), TSelectorGlyph::New },
        { QStringLiteral("sbComboAll"), TSelectorGlyph::All },
        { QStringLiteral("sbComboBlock"), TSelectorGlyph::Block },
        { QStringLiteral("sbComboDelete"), TSelectorGlyph::Insert },
        { QStringLiteral("sbBefore"), TSelectorGlyph::Before },
    };
    // The shared glyphs are searched first, so a name put in both tables would take the shared
    // one.
    if (const auto shared = selector.find(buttonName); shared != selector.end())
        return SelectorGlyph(shared->second);
    const auto found = pictures().find(buttonName);
    return found == pictures().end() ? QIcon() : DrawnGlyph(found->second);
}

void SetComboGlyph(QToolButton* button)
{
    PutGlyphOnButton(button, ComboGlyph(button->objectName()));
}
