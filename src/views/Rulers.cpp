/*
 * Draws a graduated strip into the buffer image_ and copies it to the widget in paint events. A
 * setter that changes a value only marks the buffer stale; the next paint event, pixels() or
 * PositionBar rebuilds it through Paint, which lays down white, then the bevels, then ticks and
 * labels. The position mark is inverted straight into the same buffer, so bDraw and Pos record
 * which mark must be inverted again to remove it.
 */
#include "views/Rulers.h"

#include "views/VQRuler2D.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace {

constexpr QRgb StripWhite = 0xFFFFFFFF;
constexpr QRgb StripBlack = 0xFF000000;
// With runs of 3, pixels 0 to 2 of the line are inverted, 3 to 5 are left, 6 to 8 are inverted,
// and so on.
constexpr int MarkDotRun = 3;

// Clamps before converting, because turning a floating value beyond the int range into int is
// undefined. The cut is towards zero: 7.9 gives 7 and -7.9 gives -7.
int cutToInt(long double v)
{
    if (v > 1e9L)
        return 1000000000;
    if (v < -1e9L)
        return -1000000000;
    return int(v);
}

// A line from a to b without b; the ruler's lines are horizontal or vertical.
void stripLine(QImage& image, QPoint a, QPoint b, QRgb colour)
{
    // The loop stops only when p meets b exactly, so a slanted line could step past b and never
    // end.
    const int dx = b.x() > a.x() ? 1 : (b.x() < a.x() ? -1 : 0);
    const int dy = b.y() > a.y() ? 1 : (b.y() < a.y() ? -1 : 0);
    for (QPoint p = a; p != b; p += QPoint(dx, dy))
        if (image.rect().contains(p))
            image.setPixel(p, colour);
}

// The dotted inverting line of the mark.
void invertDotted(QImage& image, QPoint a, QPoint b)
{
    const int dx = b.x() > a.x() ? 1 : (b.x() < a.x() ? -1 : 0);
    const int dy = b.y() > a.y() ? 1 : (b.y() < a.y() ? -1 : 0);
    int k = 0;
    // The count k also advances over points outside the image, so the pattern depends on a alone
    // and a second pass hits the same pixels. The XOR flips the colour bits and leaves alpha as it
    // is.
    for (QPoint p = a; p != b; p += QPoint(dx, dy), ++k)
        if ((k / MarkDotRun) % 2 == 0 && image.rect().contains(p))
            image.setPixel(p, image.pixel(p) ^ 0x00FFFFFFu);
}

} // namespace

TRuler::TRuler(QWidget* parent) : QWidget(parent)
{
    // Qt need not clear the background first, since the buffer covers the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 20);
}

TRuler::~TRuler() = default;

void TRuler::changed()
{
    bDraw = false;
    stale_ = true;
    update();
}

void TRuler::SetStart(int value)
{
    if (value == FStart)
        return;
    FStart = value;
    changed();
}

void TRuler::SetOrientations(TROrientations value)
{
    if (value == FOrientations)
        return;
    FOrientations = value;
    changed();
}

void TRuler::SetDPI(int value)
{
    if (value == FDPI)
        return;
    FDPI = value;
    changed();
}

void TRuler::SetZoom(double value)
{
    if (value == FZoom)
        return;
    FZoom = value;
    changed();
}

void TRuler::SetUnit(TUnit value)
{
    if (value == FUnit)
        return;
    FUnit = value;
    changed();
}

void TRuler::SetVisible(bool value)
{
    setVisible(value);
    bDraw = false;
    stale_ = true;
}

bool TRuler::bufferCurrent() const
{
    // Uses the same minimum of 1 by 1 as Paint; otherwise a widget of zero size would never count
    // as current.
    return !stale_ && image_.size() == QSize(std::max(width(), 1), std::max(height(), 1));
}

const QImage& TRuler::pixels()
{
    if (!bufferCurrent())
        Paint();
    return image_;
}

void TRuler::Paint()
{
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (image_.size() != size)
        image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(StripWhite);
    labelRects_.clear();
    stale_ = false;
    drawBevels();
    // Without a scale there is nothing to count.
    if (FZoom > 0 && FDPI > 0 && std::isfinite(FZoom))
        drawTicks();
}

void TRuler::drawBevels()
{
    const int w = image_.width(), h = image_.height();
    const QRgb shadow = QPalette().color(QPalette::Dark).rgb();
    if (FOrientations == soRHori) {
        stripLine(image_, {0, 0}, {w, 0}, StripWhite);
        stripLine(image_, {0, h - 1}, {w, h - 1}, StripBlack);
        stripLine(image_, {0, h - 2}, {w, h - 2}, shadow);
    } else {
        stripLine(image_, {0, 0}, {0, h}, StripWhite);
        stripLine(image_, {w - 1, 0}, {w - 1, h}, StripBlack);
        stripLine(image_, {w - 2, 0}, {w - 2, h}, shadow);
    }
}

void TRuler::drawTicks()
{
    const int w = image_.width(), h = image_.height();
    const TRulerScale scale = VQRuler2D::ScaleFor(FUnit, FDPI, FZoom);
    const bool horizontal = FOrientations == soRHori;
    const long double reach = (horizontal ? w : h) + 2;
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font = painter.font();
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(QColor(StripBlack));
    const QFontMetrics metrics(font);
    // The breaks below end the whole loop at the first tick past the strip, so they rely on
    // offsets that only grow.
    for (const TRulerTick& tick : VQRuler2D::TicksFor(scale, FStart, FZoom, reach)) {
        const int d = cutToInt(tick.Offset);
        const int level = VQRuler2D::TickLevel(FUnit, tick.Number);
        QPoint end;
        if (horizontal) {
            if (d > w)
                break;
            // A higher level gives a shorter tick. With h = 20, Divisor 4 and level 1 the end is y
            // = 5, so the line runs from row 20, which is clipped, up to row 6.
            end = QPoint(d, cutToInt((long double)h / scale.Divisor * level));
            stripLine(image_, {d, h}, end, StripBlack);
        } else {
            // soBVert counts from the bottom: offset 0 falls on row h - 1.
            const int y = FOrientations == soBVert ? h - d - 1 : d;
            if (FOrientations == soBVert ? y < 0 : y > h)
                break;
            end = QPoint(cutToInt((long double)w / scale.Divisor * level), y);
            stripLine(image_, {w, y}, end, StripBlack);
        }
        const QString label = VQRuler2D::TickLabel(FUnit, scale, tick.Number);
        if (label.isEmpty())
            continue;
        const QSize size(metrics.horizontalAdvance(label), metrics.height());
        // A vertical strip too narrow for a label turns it to read upward
        // along the strip, so that it shows whole.
        const bool turned = !horizontal && size.width() > w - 3;
        const QSize room = turned ? size.transposed() : size;
        QPoint at;
        if (horizontal)
            at = QPoint(end.x() + 3, 1);
        else if (FOrientations == soRVert)
            at = QPoint(1, end.y() + 2);
        else
            at = QPoint(1, end.y() - room.height() - 2);
        const QRect cell(at, room);
        // White goes down first so that bevels or ticks already drawn there do not show through
        // the text.
        painter.fillRect(cell, StripWhite);
        labelRects_.push_back(cell);
        if (!turned) {
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, label);
            continue;
        }
        painter.save();
        // After the move to the lower left corner and the quarter turn, x runs up the strip and y
        // runs to the right, so the unturned size fills the cell. QRect::bottom() is the last row
        // inside, hence the + 1.
        painter.translate(cell.left(), cell.bottom() + 1);
        painter.rotate(-90);
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop, label);
        painter.restore();
    }
}

void TRuler::invertMark(int p)
{
    const int w = image_.width(), h = image_.height();
    // With floor, a p just before FStart stays off the strip: a difference of -1 at zoom 0.5 gives
    // -0.5 and then -1, where plain truncation would mark position 0.
    const double at = std::floor((p - FStart) * FZoom);
    const int c = std::isfinite(at) ? cutToInt(at) : 0;
    switch (FOrientations) {
    case soRHori:
        invertDotted(image_, {c, 0}, {c, h});
        break;
    case soRVert:
        invertDotted(image_, {0, c}, {w, c});
        break;
    case soBVert:
        invertDotted(image_, {0, h - c - 1}, {w, h - c - 1});
        break;
    }
}

void TRuler::PositionBar(int p)
{
    // A strip waiting for its repaint gets it first, so the mark lands on it.
    if (!bufferCurrent()) {
        Paint();
        // Paint has wiped the old mark. With bDraw still set, the next step would draw a stray
        // line at Pos instead of removing one.
        bDraw = false;
    }
    // The old mark goes before the new one is drawn, so calling again with the same p leaves it
    // visible.
    if (bDraw)
        invertMark(Pos);
    invertMark(p);
    Pos = p;
    bDraw = true;
    update();
}

void TRuler::paintEvent(QPaintEvent* event)
{
    if (!bufferCurrent()) {
        Paint();
        bDraw = false;
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

void TRuler::resizeEvent(QResizeEvent* event)
{
    // A new size paints anew at the next paint event (bufferCurrent); the
    // same size, as on a first show, keeps the mark.
    QWidget::resizeEvent(event);
}
