// Button pictures drawn in code on a 16 x 16 grid (the program ships no
// bitmaps for its buttons), rendered at twice the size so that they stay sharp
// on fine screens.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <functional>

class QPainter;
class QToolButton;

// The picture `draw` paints, antialiased, on a transparent 16 x 16 grid.
QIcon DrawnGlyph(const std::function<void(QPainter&)>& draw);

// A pen with round caps and joins, as the pictures' lines use.
QPen GlyphPen(qreal width, const QColor& colour);

// An open arrow head at `tip` pointing along (dx, dy), in the painter's pen.
void GlyphArrowHead(QPainter& p, QPointF tip, qreal dx, qreal dy);
// A colour swatch: `r` filled with `colour`, edged in ink.
void GlyphSwatch(QPainter& p, const QRectF& r, const QColor& colour);
// A sheet of paper with a folded corner, filling `r`.
void GlyphSheet(QPainter& p, const QRectF& r);
// The whole 16 x 16 grid: a disk (saving) and an open folder (opening).
void GlyphDisk(QPainter& p);
void GlyphOpenFolder(QPainter& p);

// The colours the button pictures share.
namespace glyph_colour {
inline const QColor Ink(40, 40, 40);
inline const QColor Red(200, 40, 40);
inline const QColor Green(40, 150, 60);
inline const QColor Blue(40, 80, 200);
inline const QColor Yellow(230, 190, 30);
} // namespace glyph_colour

// Shows `icon` on `button` in place of its text, which becomes the tooltip
// where the button has none; a null icon leaves the button as it is.
void PutGlyphOnButton(QToolButton* button, const QIcon& icon);

// A closed folder: the picture of the buttons that open a file manager.
void GlyphFolder(QPainter& p);
// An arrow leaving through an open door: the picture of the buttons that
// close a tool.
void GlyphExit(QPainter& p);
