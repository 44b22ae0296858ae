/*
 * Draws a graduated strip for each axis into an off-screen image and shows that image when the
 * widget paints. A setter that changes a value ends in repaintNow, which calls Paint or, between
 * BeginUpdate and EndUpdate, notes that one is due. Paint clears what the last one drew, lets
 * ScaleFor choose the tick spacing and has drawStrip place the ticks and labels. The pointer marks
 * are inverted straight into the same image, so a repaint wipes them and markShown_ must drop with
 * it.
 */
#include "views/VQRuler2D.h"

#include "foundation/Fraction.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr QRgb RulerWhite = 0xFFFFFFFF;
constexpr QRgb RulerBlack = 0xFF000000;
// Dotted pen: three pixels on, three off.
constexpr int DotRun = 3;

QRgb rulerButtonFace()
{
    return QPalette().color(QPalette::Button).rgb();
}

// Converting a floating value beyond int's range is undefined, so far-off coordinates are held at
// a billion either way. In range the fraction is cut towards zero.
int truncated(long double v)
{
    if (v > 1e9L)
        return 1000000000;
    if (v < -1e9L)
        return -1000000000;
    return int(v);
}

// A line from a to b without b, as the platform's lines are drawn; the
// ruler's lines are all horizontal or vertical.
void lineTo(QImage& image, QPoint a, QPoint b, QRgb colour)
{
    // Only the sign of each difference is used, so a slanted pair could step past b and the loop
    // would not end. Equal points draw nothing, and points off the image are skipped.
    const int dx = b.x() > a.x() ? 1 : (b.x() < a.x() ? -1 : 0);
    const int dy = b.y() > a.y() ? 1 : (b.y() < a.y() ? -1 : 0);
    for (QPoint p = a; p != b; p += QPoint(dx, dy))
        if (image.rect().contains(p))
            image.setPixel(p, colour);
}

} // namespace

VQRuler2D::VQRuler2D(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(200, 200);
}

VQRuler2D::~VQRuler2D() = default;

// ---- properties ---------------------------------------------------------------------

void VQRuler2D::repaintNow()
{
    // Dropped even when the paint is held, because the paint to come will wipe the marks and
    // inverting them again would then draw them.
    markShown_ = false;
    if (updateDepth_ > 0) {
        paintHeld_ = true;
        return;
    }
    Paint();
}

void VQRuler2D::BeginUpdate()
{
    ++updateDepth_;
}

void VQRuler2D::EndUpdate()
{
    // Calls nest, and only the outermost one paints. The zero test comes first so that an
    // unmatched call cannot take the depth below zero.
    if (updateDepth_ == 0 || --updateDepth_ > 0 || !paintHeld_)
        return;
    paintHeld_ = false;
    repaintNow();
}

void VQRuler2D::SetDPI(int value)
{
    // 0 would make no scale; a design never has more than 16 bits of DPI.
    if (value == DPI || value < MinDPI || value > MaxDPI)
        return;
    DPI = value;
    repaintNow();
}

void VQRuler2D::SetCoordinateSystem(TCoordinateSystem value)
{
    if (value == CoordinateSystem)
        return;
    CoordinateSystem = value;
    repaintNow();
}

void VQRuler2D::SetStartX(int value)
{
    if (value == StartX)
        return;
    StartX = value;
    repaintNow();
}

void VQRuler2D::SetStartY(int value)
{
    if (value == StartY)
        return;
    StartY = value;
    repaintNow();
}

void VQRuler2D::SetThick(int value)
{
    if (value == Thick || value < 1)
        return;
    Thick = value;
    repaintNow();
}

void VQRuler2D::SetUnit(TUnit value)
{
    if (value == AUnit)
        return;
    AUnit = value;
    repaintNow();
}

void VQRuler2D::SetZoom(double value)
{
    // Written as !(value > 0) so that NaN is refused along with zero and negatives; an infinite
    // zoom would give no finite step.
    if (value == Zoom || !(value > 0) || !std::isfinite(value))
        return;
    Zoom = value;
    repaintNow();
}

void VQRuler2D::SetDegree(bool value)
{
    if (value == Degree)
        return;
    Degree = value;
    repaintNow();
}

// ---- the scale ------------------------------------------------------------------------

TRulerScale VQRuler2D::ScaleFor(TUnit unit, int dpi, double zoom)
{
    TRulerScale scale;
    long double base;
    switch (unit) {
    case uInch:
        scale.Divisions = 8;
        scale.Divisor = 3;
        base = (long double)dpi * zoom;
        break;
    case uCm:
        base = (long double)dpi * zoom * (1.0L / 2.54L);
        break;
    default:
        base = (long double)zoom * 100;
        break;
    }
    const int m = scale.Divisions;
    scale.Step = base / m;
    scale.Value = 1.0L / m;
    // Zero stays zero when multiplied and infinity stays infinite when divided, so either could
    // keep a loop below running for ever.
    if (!(scale.Step > 0) || !std::isfinite(double(scale.Step)))
        return scale;
    if (zoom < 1) {
        // Ticks are thinned until they stand more than Divisions pixels apart. In dots at zoom
        // 0.5, Step starts at 5 and Value at 0.1; one pass makes them 50 and 1.
        while (m >= scale.Step) {
            scale.Step *= m;
            scale.Value *= m;
        }
    } else {
        // Ticks are refined while the spacing is at least three times Divisions. In dots at zoom
        // 4, Step 40 is not below 30, so it becomes 4 and Value goes from 0.1 to 0.01.
        while (3 * m <= scale.Step) {
            scale.Step /= m;
            scale.Value /= m;
        }
    }
    // A resolution of a few dots per inch gives less than a pixel a tick.
    while (scale.Step < 1) {
        scale.Step *= m;
        scale.Value *= m;
    }
    return scale;
}

std::vector<TRulerTick> VQRuler2D::TicksFor(const TRulerScale& scale, int start, double zoom, long double limit)
{
    std::vector<TRulerTick> ticks;
    if (!(scale.Step > 0))
        return ticks;
    // Where the strip's origin falls, counted in ticks. With start 25, zoom 1 and Step 10 this is
    // 2.5, so first is 2 and fraction 0.5; k starts at 1 and the first tick is number 3, 5 pixels
    // in. Rounding down also suits a negative start: -25 gives tick -2, again at 5 pixels.
    const long double position = start * (long double)zoom / scale.Step;
    const long double first = std::floor(position);
    const long double fraction = position - first;
    for (int64_t k = fraction > 0 ? 1 : 0;; ++k) {
        const long double offset = (k - fraction) * scale.Step;
        if (offset >= limit)
            break;
        ticks.push_back(TRulerTick {int64_t(first) + k, offset});
    }
    return ticks;
}

// drawStrip multiplies the level by Thick / Divisor and measures from the strip's outer edge, so a
// higher level stops earlier and makes a shorter line. With Thick 24 in dots the unit is 6: level
// 0 runs out to the edge and level 3 stops 18 pixels short of it.
int VQRuler2D::TickLevel(TUnit unit, int64_t number)
{
    if (unit == uInch)
        return number % 8 == 0 ? 1 : 2;
    const int64_t r = number % 10;
    return r == 0 ? 0 : (r == 5 ? 2 : 3);
}

QString VQRuler2D::TickLabel(TUnit unit, const TRulerScale& scale, int64_t number)
{
    // Ticks between multiples of Divisions stay bare. In dots with Value 0.1, tick 10 reads 1.00
    // with the locale's decimal sign, standing for 100 dots; in inches with Value 1/64, tick 8 is
    // worth 0.125.
    if (number % scale.Divisions != 0)
        return QString();
    const long double value = number * scale.Value;
    if (unit == uInch) {
        TFraction fraction(10);
        fraction.Value(double(value));
        return fraction.denominator == 1 ? QString::number(fraction.numerator)
                                         : QStringLiteral("%1/%2").arg(fraction.numerator).arg(fraction.denominator);
    }
    QString text = QString::number(double(value), 'f', 2);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// ---- drawing --------------------------------------------------------------------------------

QImage& VQRuler2D::image()
{
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (image_.size() != size) {
        image_ = QImage(size, QImage::Format_RGB32);
        // A new QImage has undefined pixels. Zero matches no face colour, as QColor::rgb() gives
        // an opaque value, so the next clearDrawn fills everything.
        drawnOn_ = 0;
    }
    return image_;
}

// Back to the button face: only what was drawn on, where the rest holds it.
void VQRuler2D::clearDrawn(QRgb face)
{
    if (drawnOn_ != face) {
        image_.fill(face);
    } else {
        for (const QRect& area : drawn_) {
            const QRect r = area.intersected(image_.rect());
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image_.scanLine(y)) + r.left();
                std::fill(row, row + r.width(), face);
            }
        }
    }
    // The strips, their outlines, ticks and marks lie within Thick + 1
    // pixels of an edge; labels add their cells as they are drawn.
    const int w = image_.width(), h = image_.height(), band = Thick + 1;
    // Replaced only after the old areas are wiped, so a strip that was thicker at the last paint
    // is cleared at its old width.
    drawn_ = {QRect(0, 0, w, band), QRect(0, h - band, w, band), QRect(0, 0, band, h), QRect(w - band, 0, band, h)};
    drawnOn_ = face;
}

void VQRuler2D::Paint()
{
    QImage& target = image();
    clearDrawn(rulerButtonFace());
    const TRulerScale scale = ScaleFor(AUnit, DPI, Zoom);
    {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        QFont font = painter.font();
        font.setFamily(QStringLiteral("MS Sans Serif"));
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        drawStrip(painter, true, scale);
        drawStrip(painter, false, scale);
    }
    update();
}

// Both strips share one drawing loop; the lambdas hold what differs between axes and coordinate
// systems. coordinate turns a tick's offset into a pixel, outside tells when it has left the
// widget, inner and outer give the line's ends, and labelAt gives the text's corner. Each strip
// leaves the Thick by Thick corner where the two would meet free.
void VQRuler2D::drawStrip(QPainter& painter, bool horizontal, const TRulerScale& scale)
{
    const int w = image_.width(), h = image_.height(), t = Thick;
    const int unit = t / scale.Divisor;
    struct Geometry {
        QRect fill;
        std::vector<QPoint> outline;
    } g;
    // Where tick k lands, and its line from the inner edge to the end of its level.
    std::function<int(long double)> coordinate;
    std::function<bool(int)> outside;
    std::function<QPoint(int)> inner;
    std::function<QPoint(int, int)> outer;
    std::function<QPoint(QPoint, QSize)> labelAt;
    bool clearLabel = false;
    if (CoordinateSystem == csTopLeft) {
        if (horizontal) {
            g = {QRect(t, 0, w - t, t), {{t, 0}, {w - 1, 0}, {w - 1, t - 1}, {t, t - 1}, {t, 0}}};
            coordinate = [t](long double d) { return truncated(t + d); };
            outside = [w](int x) { return x > w - 1; };
            inner = [t](int x) { return QPoint(x, t - 1); };
            outer = [](int x, int end) { return QPoint(x, end); };
            labelAt = [](QPoint pen, QSize) { return QPoint(pen.x() + 3, 1); };
        } else {
            g = {QRect(0, t, t, h - t), {{0, t}, {0, h - 1}, {t - 1, h - 1}, {t - 1, t}, {0, t}}};
            coordinate = [t](long double d) { return truncated(t + d); };
            outside = [h](int y) { return y > h - 1; };
            inner = [t](int y) { return QPoint(t - 1, y); };
            outer = [](int y, int end) { return QPoint(end, y); };
            labelAt = [](QPoint pen, QSize) { return QPoint(1, pen.y() + 2); };
        }
    } else if (horizontal) {
        const bool left = CoordinateSystem == csBottomLeft;
        g.fill = left ? QRect(t, h - t, w - t, t) : QRect(0, h - t, w - t, t);
        g.outline = left ? std::vector<QPoint> {{t, h - t}, {w - 1, h - t}, {w - 1, h - 1}, {t, h - 1}, {t, h - t}}
                         : std::vector<QPoint> {{0, h - t}, {w - t, h - t}, {w - t, h - 1}, {0, h - 1}, {0, h - t}};
        if (left)
            coordinate = [t](long double d) { return truncated(t + d); };
        else
            coordinate = [w, t](long double d) { return truncated(w - t - d); };
        outside = [w, left](int x) { return left ? x > w - 1 : x < 0; };
        inner = [h, t](int x) { return QPoint(x, h - t); };
        outer = [h](int x, int end) { return QPoint(x, h - end); };
        if (left)
            labelAt = [h](QPoint pen, QSize text) { return QPoint(pen.x() + 3, h - text.height() - 1); };
        else
            labelAt = [h](QPoint pen, QSize text) { return QPoint(pen.x() - text.width() / 2, h - text.height() - 1); };
        // These labels are centred on their tick, and a white cell would wipe the line just drawn
        // under it, so the fill is left out.
        clearLabel = !left;
    } else {
        const bool left = CoordinateSystem == csBottomLeft;
        g.fill = left ? QRect(0, 0, t, h - t) : QRect(w - t, 0, t, h - t);
        g.outline = left ? std::vector<QPoint> {{0, 0}, {0, h - t}, {t - 1, h - t}, {t - 1, 0}, {0, 0}}
                         : std::vector<QPoint> {{w - t, 0}, {w - 1, 0}, {w - 1, h - t}, {w - t, h - t}, {w - t, 0}};
        coordinate = [h, t](long double d) { return truncated(h - t - 1 - d); };
        outside = [](int y) { return y < 0; };
        if (left) {
            inner = [t](int y) { return QPoint(t - 1, y); };
            outer = [](int y, int end) { return QPoint(end, y); };
            labelAt = [](QPoint pen, QSize text) { return QPoint(1, pen.y() - text.height() - 2); };
        } else {
            inner = [w, t](int y) { return QPoint(w - t, y); };
            outer = [w](int y, int end) { return QPoint(w - end, y); };
            labelAt = [w, t](QPoint pen, QSize text) { return QPoint(w - t + 1, pen.y() - text.height() / 2); };
        }
        clearLabel = !left;
    }

    painter.fillRect(g.fill, RulerWhite);
    painter.setPen(QPen(QColor(RulerBlack), 1));
    painter.drawPolyline(g.outline.data(), int(g.outline.size()));
    const int start = horizontal ? StartX : StartY;
    const long double reach = (horizontal ? w : h) + 2;
    const QFontMetrics metrics(painter.font());
    for (const TRulerTick& tick : TicksFor(scale, start, Zoom, reach)) {
        const int c = coordinate(tick.Offset);
        // Offsets rise from tick to tick, so once one falls outside, the rest do as well.
        if (outside(c))
            break;
        const QPoint end = outer(c, TickLevel(AUnit, tick.Number) * unit);
        if (Degree)
            lineTo(image_, inner(c), end, RulerBlack);
        const QString label = TickLabel(AUnit, scale, tick.Number);
        if (label.isEmpty())
            continue;
        const QSize size(metrics.horizontalAdvance(label), metrics.height());
        const QRect cell(labelAt(end, size), size);
        drawn_.push_back(cell);
        if (!clearLabel)
            painter.fillRect(cell, RulerWhite);
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, label);
    }
}

// ---- position marks --------------------------------------------------------------------------

void VQRuler2D::invertLine(QPoint from, QPoint to)
{
    const int dx = to.x() > from.x() ? 1 : (to.x() < from.x() ? -1 : 0);
    const int dy = to.y() > from.y() ? 1 : (to.y() < from.y() ? -1 : 0);
    // k counts pixels from the start of the line, so the dots fall in the same places each time.
    // XOR flips the colour bits and leaves the top byte alone, so a second pass over the same line
    // restores it.
    int k = 0;
    for (QPoint p = from; p != to; p += QPoint(dx, dy), ++k)
        if ((k / DotRun) % 2 == 0 && image_.rect().contains(p))
            image_.setPixel(p, image_.pixel(p) ^ 0x00FFFFFFu);
}

void VQRuler2D::drawMarks(const QPoint& p)
{
    const int w = image_.width(), h = image_.height(), t = Thick;
    // With StartX 10 and Zoom 2, bitmap x 30 gives 40, and the top-left strip then adds Thick.
    // Marks can be erased only with the scroll, zoom and thickness they were drawn with, which is
    // why a setter's repaint drops markShown_.
    const int mx = int(std::floor((p.x() - StartX) * Zoom));
    const int my = int(std::floor((p.y() - StartY) * Zoom));
    switch (CoordinateSystem) {
    case csTopLeft:
        invertLine(QPoint(mx + t, 0), QPoint(mx + t, t - 1));
        invertLine(QPoint(0, my + t), QPoint(t - 1, my + t));
        break;
    case csBottomLeft:
        invertLine(QPoint(mx + t, h - t - 1), QPoint(mx + t, h - 1));
        invertLine(QPoint(0, h - t - 1 - my), QPoint(t - 1, h - t - 1 - my));
        break;
    case csBottomRight:
        invertLine(QPoint(mx, h - t - 1), QPoint(mx, h - 1));
        invertLine(QPoint(w - t, h - t - 1 - my), QPoint(w - 1, h - t - 1 - my));
        break;
    }
}

void VQRuler2D::PositionBar(const QPoint& p)
{
    if (image_.size() != QSize(std::max(width(), 1), std::max(height(), 1)))
        repaintNow();
    // After a repaint just above, markShown_ is false, so the old marks are not inverted onto
    // fresh pixels.
    if (markShown_)
        drawMarks(lastMark_);
    drawMarks(p);
    lastMark_ = p;
    markShown_ = true;
    update();
}

// ---- widget -----------------------------------------------------------------------------------

void VQRuler2D::paintEvent(QPaintEvent* event)
{
    // The buffer holds the strips and the marks as last drawn.
    if (image_.size() != QSize(std::max(width(), 1), std::max(height(), 1)))
        repaintNow();
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
}

void VQRuler2D::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A first show reports the size it already had: the marks stay then.
    if (image_.size() != QSize(std::max(width(), 1), std::max(height(), 1)))
        repaintNow();
}
