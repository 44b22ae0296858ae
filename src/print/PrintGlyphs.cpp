/*
 * Draws small button pictures with QPainter and hands them out as QIcon objects. The drawing
 * functions sit in one table keyed by button name; PrintToolGlyph looks a name up and passes the
 * function it finds to DrawnGlyph. AllPartsGlyph does not use the table: it draws two pictures and
 * joins them into one icon with an off and an on state. Order matters inside a picture, because
 * filled shapes cover what was drawn before them and a pen or brush stays set until it is changed.
 */
#include "print/PrintGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QString>

#include <functional>
#include <map>

namespace {

using namespace glyph_colour;

QPen ink(qreal width = 1.0)
{
    return GlyphPen(width, Ink);
}

// Rows are 2.5 units apart, so 3 rows from 8.5 lie at 8.5, 11 and 13.5. The grey pen stays set on
// the painter afterwards.
void writtenLines(QPainter& p, qreal left, qreal right, qreal top, int rows)
{
    p.setPen(GlyphPen(0.8, QColor(120, 120, 120)));
    for (int i = 0; i < rows; ++i)
        p.drawLine(QPointF(left, top + i * 2.5), QPointF(right, top + i * 2.5));
}

using Picture = std::function<void(QPainter&)>;

// The table is built on the first call and kept until the program ends, so references and
// iterators into it stay valid between calls.
const std::map<QString, Picture>& pictures()
{
    static const std::map<QString, Picture> all = {
        // a blank sheet with a star of newness
        { QStringLiteral("tbNew"),
            [](QPainter& p) {
                GlyphSheet(p, QRectF(3.5, 1.5, 9, 13));
                p.setPen(GlyphPen(1.4, Yellow));
                // The strokes cross at (12, 3.5), over the sheet's top right corner, so they have
                // to follow the sheet.
                p.drawLine(QPointF(12, 1), QPointF(12, 6));
                p.drawLine(QPointF(9.5, 3.5), QPointF(14.5, 3.5));
            } },
        { QStringLiteral("tbOpen"), GlyphOpenFolder },
        { QStringLiteral("tbSave"), GlyphDisk },
        // a printer with its sheet
        { QStringLiteral("rbPrint"),
            [](QPainter& p) {
                p.setPen(ink());
                p.setBrush(Qt::white);
                p.drawRect(QRectF(4.5, 1.5, 7, 5));
                p.setBrush(QColor(150, 150, 150));
                p.drawRect(QRectF(1.5, 6.5, 13, 6));
                p.setBrush(Qt::white);
                // The outgoing sheet runs from 10.5 to 14.5 while the body ends at 12.5; drawn
                // before the body, its upper half would be hidden.
                p.drawRect(QRectF(4.5, 10.5, 7, 4));
            } },
        // a sheet under a magnifier
        { QStringLiteral("tbPreview"),
            [](QPainter& p) {
                GlyphSheet(p, QRectF(1.5, 1.5, 9, 12));
                p.setPen(ink(1.2));
                p.setBrush(QColor(200, 230, 255));
                p.drawEllipse(QRectF(6, 6, 6, 6));
                p.setPen(ink(2.0));
                // The lens has its centre at (9, 9) and radius 3, so its rim crosses the diagonal
                // near 11.1 and the handle starts just outside it.
                p.drawLine(QPointF(11.5, 11.5), QPointF(14.5, 14.5));
            } },
        // scissors
        { QStringLiteral("tbCut"),
            [](QPainter& p) {
                p.setPen(ink(1.1));
                p.drawLine(QPointF(4, 1.5), QPointF(10, 10));
                p.drawLine(QPointF(12, 1.5), QPointF(6, 10));
                // Without a brush the finger loops stay open and the blade ends show through them.
                p.setBrush(Qt::NoBrush);
                p.setPen(GlyphPen(1.2, Red));
                p.drawEllipse(QRectF(2, 10, 4, 4.5));
                p.drawEllipse(QRectF(10, 10, 4, 4.5));
            } },
        // two sheets, one over the other
        { QStringLiteral("tbCopy"),
            [](QPainter& p) {
                GlyphSheet(p, QRectF(1.5, 1.5, 8, 10));
                GlyphSheet(p, QRectF(6.5, 4.5, 8, 10));
                writtenLines(p, 8.5, 12.5, 8.5, 3);
            } },
        // a clipboard with a sheet on it
        { QStringLiteral("tbPaste"),
            [](QPainter& p) {
                p.setPen(ink());
                p.setBrush(QColor(190, 140, 80));
                p.drawRect(QRectF(2.5, 2.5, 9, 12));
                p.setBrush(QColor(150, 150, 150));
                p.drawRect(QRectF(5, 1, 4, 3));
                // Drawn last so that it overlaps the lower right corner of the board.
                GlyphSheet(p, QRectF(7.5, 6.5, 7, 8));
            } },
        // an arrow
        { QStringLiteral("tbArrow"),
            [](QPainter& p) {
                p.setPen(GlyphPen(1.4, Red));
                p.drawLine(QPointF(2, 14), QPointF(13.5, 2.5));
                // The direction (0.7, -0.7) follows the shaft, which rises as far as it runs to
                // the right.
                GlyphArrowHead(p, QPointF(13.5, 2.5), 0.7, -0.7);
            } },
        // a straight line between two points
        { QStringLiteral("tbLine"),
            [](QPainter& p) {
                p.setPen(ink(1.4));
                p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
                p.setBrush(Blue);
                // With no pen the end dots are plain blue discs, without the dark outline left
                // from the line.
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPointF(2.5, 13.5), 1.6, 1.6);
                p.drawEllipse(QPointF(13.5, 2.5), 1.6, 1.6);
            } },
        // a framed landscape
        { QStringLiteral("tbImage"),
            [](QPainter& p) {
                p.setPen(ink());
                p.setBrush(QColor(200, 230, 255));
                p.drawRect(QRectF(1.5, 2.5, 13, 11));
                p.setBrush(Green);
                p.drawPolygon(QPolygonF({ { 2, 13 }, { 6.5, 7 }, { 9.5, 10.5 }, { 11.5, 8.5 }, { 14, 13 } }));
                p.setBrush(Yellow);
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPointF(11, 5.5), 1.6, 1.6);
            } },
        // a text box with its lines
        { QStringLiteral("tbText"),
            [](QPainter& p) {
                QPen frame = ink();
                // Qt counts a dash pattern in pen widths, so a wider frame pen would stretch the
                // dashes too.
                frame.setDashPattern({ 2, 1.5 });
                p.setPen(frame);
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(1.5, 2.5, 13, 11));
                writtenLines(p, 4, 12, 5.5, 3);
            } },
        // a capital drawn in strokes over a size scale
        { QStringLiteral("tbFont"),
            [](QPainter& p) {
                p.setPen(ink(1.6));
                p.drawLine(QPointF(2.5, 13.5), QPointF(6.5, 2.5));
                p.drawLine(QPointF(6.5, 2.5), QPointF(10.5, 13.5));
                // At height 9 the legs are at about 4.1 and 8.9, so the bar ends just inside them.
                p.drawLine(QPointF(4.2, 9), QPointF(8.8, 9));
                p.setPen(GlyphPen(1.2, Blue));
                p.drawLine(QPointF(13, 4), QPointF(13, 13));
                GlyphArrowHead(p, QPointF(13, 3), 0, -1);
            } },
    };
    return all;
}

// A grid of `across` x `down` sheets filling the tile.
void pages(QPainter& p, int across, int down)
{
    // For 2 x 2 the pitch is 13 / 2 = 6.5: sheets start at 1.5 and 8, and being one unit smaller
    // than the pitch they leave a gap between them.
    const qreal w = 13.0 / across, h = 13.0 / down;
    p.setPen(ink());
    p.setBrush(Qt::white);
    for (int r = 0; r < down; ++r)
        for (int c = 0; c < across; ++c)
            p.drawRect(QRectF(1.5 + c * w, 1.5 + r * h, w - 1, h - 1));
}

} // namespace

QIcon PrintToolGlyph(const QString& buttonName)
{
    const auto found = pictures().find(buttonName);
    // Both calls return the same map, which is what makes comparing the two iterators valid.
    return found == pictures().end() ? QIcon() : DrawnGlyph(found->second);
}

QIcon AllPartsGlyph()
{
    const QIcon one = DrawnGlyph([](QPainter& p) {
        GlyphSheet(p, QRectF(3.5, 1.5, 9, 13));
        writtenLines(p, 5.5, 10.5, 5.5, 3);
    });
    const QIcon every = DrawnGlyph([](QPainter& p) { pages(p, 2, 2); });
    QIcon both;
    const QSize side(32, 32);
    // The state is stored with each pixmap, so a checkable button swaps the pictures by itself
    // when it is toggled.
    both.addPixmap(one.pixmap(side), QIcon::Normal, QIcon::Off);
    both.addPixmap(every.pixmap(side), QIcon::Normal, QIcon::On);
    return both;
}
