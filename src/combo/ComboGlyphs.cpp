#include "combo/ComboGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QToolButton>

#include <functional>
#include <map>

namespace {

using namespace glyph_colour;

QPen ink(qreal width = 1.0) { return GlyphPen(width, Ink); }

// An arrow head at `tip` pointing along (dx, dy).
void arrowHead(QPainter& p, QPointF tip, qreal dx, qreal dy)
{
    const QPointF back(-dx * 3, -dy * 3);
    const QPointF side(-dy * 2.2, dx * 2.2);
    p.drawLine(tip, tip + back + side);
    p.drawLine(tip, tip + back - side);
}

void swatch(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(ink());
    p.setBrush(c);
    p.drawRect(r);
}

const std::map<QString, std::function<void(QPainter&)>>& pictures()
{
    static const std::map<QString, std::function<void(QPainter&)>> all = {
        // two colours trading places
        { QStringLiteral("sbChange"), [](QPainter& p) {
             swatch(p, QRectF(1.5, 1.5, 5, 5), Red);
             swatch(p, QRectF(9.5, 9.5, 5, 5), Blue);
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(8, 4), QPointF(12.5, 4));
             p.drawLine(QPointF(12.5, 4), QPointF(12.5, 7.5));
             arrowHead(p, QPointF(12.5, 7.5), 0, 1);
             p.drawLine(QPointF(8, 12), QPointF(3.5, 12));
             p.drawLine(QPointF(3.5, 12), QPointF(3.5, 8.5));
             arrowHead(p, QPointF(3.5, 8.5), 0, -1);
         } },
        // a colour wheel
        { QStringLiteral("sbHue"), [](QPainter& p) {
             const QColor colours[] = { Red, Yellow, Green, QColor(40, 170, 200), Blue, QColor(170, 50, 190) };
             p.setPen(Qt::NoPen);
             for (int i = 0; i < 6; ++i) {
                 p.setBrush(colours[i]);
                 p.drawPie(QRectF(1.5, 1.5, 13, 13), i * 60 * 16, 60 * 16);
             }
             p.setBrush(Qt::white);
             p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
         } },
        // a folder
        { QStringLiteral("sbFile"), [](QPainter& p) {
             p.setPen(ink());
             p.setBrush(Yellow);
             QPainterPath folder;
             folder.moveTo(1.5, 4.5);
             folder.lineTo(6, 4.5);
             folder.lineTo(7.5, 6);
             folder.lineTo(14.5, 6);
             folder.lineTo(14.5, 13.5);
             folder.lineTo(1.5, 13.5);
             folder.closeSubpath();
             p.drawPath(folder);
         } },
        // a printer with its sheet
        { QStringLiteral("sbPrint"), [](QPainter& p) {
             p.setPen(ink());
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4.5, 1.5, 7, 5));
             p.setBrush(QColor(150, 150, 150));
             p.drawRect(QRectF(1.5, 6.5, 13, 6));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4.5, 10.5, 7, 4));
         } },
        // a new slot: a plus
        { QStringLiteral("sbComboNew"), [](QPainter& p) {
             p.setPen(GlyphPen(2.0, Green));
             p.drawLine(QPointF(8, 3), QPointF(8, 13));
             p.drawLine(QPointF(3, 8), QPointF(13, 8));
         } },
        // every slot: four swatches
        { QStringLiteral("sbComboAll"), [](QPainter& p) {
             swatch(p, QRectF(1.5, 1.5, 5.5, 5.5), Red);
             swatch(p, QRectF(9, 1.5, 5.5, 5.5), Yellow);
             swatch(p, QRectF(1.5, 9, 5.5, 5.5), Green);
             swatch(p, QRectF(9, 9, 5.5, 5.5), Blue);
         } },
        // a block of colours held together by a frame
        { QStringLiteral("sbComboBlock"), [](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.fillRect(QRectF(3, 3, 5, 10), Red);
             p.fillRect(QRectF(8, 3, 5, 10), Blue);
             p.setPen(ink(1.4));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
         } },
        // a colour going in between two others
        { QStringLiteral("sbComboDelete"), [](QPainter& p) {
             swatch(p, QRectF(1.5, 9.5, 4, 5), Red);
             swatch(p, QRectF(10.5, 9.5, 4, 5), Blue);
             swatch(p, QRectF(6, 9.5, 4, 5), Yellow);
             p.drawLine(QPointF(8, 1.5), QPointF(8, 7.5));
             arrowHead(p, QPointF(8, 7.5), 0, 1);
         } },
        // back to the colours before: a turning arrow round a swatch
        { QStringLiteral("sbBefore"), [](QPainter& p) {
             swatch(p, QRectF(5.5, 5.5, 5, 5), Green);
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(2, 2, 12, 12), 100 * 16, 260 * 16);
             arrowHead(p, QPointF(6.6, 2.2), -1, 0.15);
         } },
    };
    return all;
}

} // namespace

QIcon ComboGlyph(const QString& buttonName)
{
    const auto found = pictures().find(buttonName);
    return found == pictures().end() ? QIcon() : DrawnGlyph(found->second);
}

void SetComboGlyph(QToolButton* button)
{
    PutGlyphOnButton(button, ComboGlyph(button->objectName()));
}
