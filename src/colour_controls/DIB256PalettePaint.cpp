// Painting of the palette grid. Rectangles follow the GDI convention of the
// cell layout: a rectangle (left, top, right, bottom) covers left .. right - 1
// and top .. bottom - 1, outline included.
#include "colour_controls/DIB256Palette.h"

#include "colour/Palette.h"

#include <QPainter>
#include <QPolygon>

namespace {

QColor ToQColor(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// Outline and fill of the GDI rectangle (left, top, right, bottom) with the
// painter's pen and brush.
void GdiRectangle(QPainter& painter, int left, int top, int right, int bottom)
{
    if (right - left < 1 || bottom - top < 1)
        return;
    painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

} // namespace

void TDIB256Palette::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rect(), Qt::white);
    const int w = width();
    const int h = height();
    painter.setPen(QPen(ToQColor(Silver), 1));
    painter.setBrush(Qt::NoBrush);
    const QPolygon outline({ QPoint(w - 2, 0), QPoint(w - 2, h - 1), QPoint(0, h - 1), QPoint(0, 0),
        QPoint(w - 2, 0) });
    painter.drawPolyline(outline);
    const int cells = xSquares_ * ySquares_;
    for (int k = 0; k < cells; ++k)
        PaintCell(painter, k);
}

void TDIB256Palette::PaintCell(QPainter& painter, int k) const
{
    const int p = k + GetTopIndex();
    const QRect r = ColorRect(k);
    if (p > LastIndex) {
        painter.fillRect(r, Qt::white);
        return;
    }
    const int left = r.left();
    const int top = r.top();
    const int right = left + r.width();
    const int bottom = top + r.height();
    if (p >= GetColorCount()) {
        painter.setPen(QPen(ToQColor(diagonalBorderColor_), 1));
        painter.setBrush(QBrush(ToQColor(diagonalColor_), Qt::FDiagPattern));
        GdiRectangle(painter, left, top, right + 1, bottom + 1);
        return;
    }
    const TColorData& entry = palette_->GetColorData(p);
    if (p == choiceIndex_) {
        PaintChosenCell(painter, r, entry);
        return;
    }
    const uint32_t colour = entry.GetColorRef();
    painter.setPen(QPen(ToQColor(colour == White ? diagonalBorderColor_ : colour), 1));
    painter.setBrush(ToQColor(colour));
    GdiRectangle(painter, left, top, right + 1, bottom + 1);
}

// The chosen cell is drawn enlarged, with an outline SelectionWidth wide.
void TDIB256Palette::PaintChosenCell(QPainter& painter, const QRect& r, const TColorData& entry) const
{
    const uint32_t colour = entry.GetColorRef();
    uint32_t outline = colour;
    if (useSelectionColor_)
        outline = selectionColor_;
    else if (colour == White)
        outline = diagonalBorderColor_;
    const int penWidth = std::max(1, selectionWidth_);
    QPen pen(ToQColor(outline), penWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(ToQColor(colour));
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    GdiRectangle(painter, r.left() - selectionWidth_, r.top() - selectionWidth_, right + tab_ + 1,
        bottom + tab_ + 1);
}
