/*
 * Draws three ink bars and lets the mouse drag them, keeping a COLORREF in step: each ink is 255
 * less the matching colour byte. The single-ink setters and the drags write Values, rebuild the
 * percent text and then call ChangeColor, so OnColorChange fires before the ink's own event.
 * CalculatePosition derives bars_, u_, L and the text image size from the widget's size and Kind;
 * painting, pressing, moving and setting one ink call it before they use that geometry. Painting
 * composes the bars in an off-screen buffer and then copies it to the widget.
 */
#include "colour_controls/VQCMY.h"

#include "colour/ColorConversions.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Ink fills as COLORREF values.
constexpr uint32_t InkFill[3] = { 0xFFFF00, 0xFF00FF, 0x00FFFF };
// Bar offsets in bar units.
constexpr int InkUnit[3] = { 0, 3, 6 };

// A COLORREF holds red in its lowest byte and blue in its third, so 0xFFFF00 becomes (0, 255,
// 255), which is cyan.
QColor fromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A rectangle as the device context draws one: outline in the pen on the
// pixels left..right-1 and top..bottom-1, filled with the brush.
void gdiRectangle(QPainter& p, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    // drawRect with a one-pixel pen covers one pixel more than the given width and height, hence
    // the extra minus one: left 5 and right 150 paint pixels 5 to 149.
    p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

} // namespace

VQCMY::VQCMY(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    for (int ink = 0; ink < 3; ++ink)
        rebuildText(TInk(ink));
    resize(300, 150);
}

const VQCMY::TNotifyEvent& VQCMY::inkEvent(TInk ink) const
{
    return ink == CyanInk ? OnCyanChange : ink == MagentaInk ? OnMagentaChange : OnYellowChange;
}

void VQCMY::rebuildText(TInk ink) { Texts[ink] = QString::number(GetPercentage(Values[ink])) + QLatin1Char('%'); }

void VQCMY::SetColor(uint32_t colorRef)
{
    // An unchanged colour fires nothing. Otherwise all the state is updated before the first
    // event, so a handler reads a consistent set, and all three ink events fire even if just one
    // ink differs.
    if (colorRef == Color)
        return;
    Color = colorRef;
    Values[CyanInk] = 255 - int(colorRef & 0xFF);
    Values[MagentaInk] = 255 - int((colorRef >> 8) & 0xFF);
    Values[YellowInk] = 255 - int((colorRef >> 16) & 0xFF);
    for (int ink = 0; ink < 3; ++ink)
        rebuildText(TInk(ink));
    update();
    fire(OnColorChange);
    fire(OnCyanChange);
    fire(OnMagentaChange);
    fire(OnYellowChange);
}

// A value out of 0..255 is kept as given; an ink that holds one no longer
// takes new values through its setter.
void VQCMY::setInk(TInk ink, int value)
{
    const int current = Values[ink];
    if (value == current || current < 0 || current > 255)
        return;
    Values[ink] = value;
    rebuildText(ink);
    ChangeColor();
    // The redraw area below is built from bars_ and the text image size, so the geometry has to be
    // current first.
    CalculatePosition();
    update(bars_[ink].united(textRect(ink)));
    fire(inkEvent(ink));
}

void VQCMY::SetCMYKind(TKindCMY kind)
{
    if (kind == Kind)
        return;
    Kind = kind;
    update();
}

// Each component is kept to its byte so that an ink outside 0..255 cannot
// spill into the neighbouring bytes of the colour value.
void VQCMY::ChangeColor()
{
    Color = PackRGB(255 - Values[CyanInk], 255 - Values[MagentaInk], 255 - Values[YellowInk]);
    fire(OnColorChange);
}

// Splits the cross axis into eight units: three bars of two units with one-unit gaps. At 300 by
// 150 in the horizontal layout u_ is 18, the bars start at y 0, 54 and 108, and L is 290, the
// width less a 5-pixel margin at both ends.
void VQCMY::CalculatePosition()
{
    const int w = width(), h = height();
    if (Kind == TKindCMY::Vertical) {
        u_ = w / 8;
        for (int ink = 0; ink < 3; ++ink)
            bars_[ink] = QRect(QPoint(InkUnit[ink] * u_, 5), QPoint((InkUnit[ink] + 2) * u_, h - 5));
        L = h - 10;
    } else {
        u_ = h / 8;
        for (int ink = 0; ink < 3; ++ink)
            bars_[ink] = QRect(QPoint(5, InkUnit[ink] * u_), QPoint(w - 5, (InkUnit[ink] + 2) * u_));
        L = w - 10;
    }
    const QFontMetrics metrics(font());
    const QSize textSize(metrics.horizontalAdvance(QStringLiteral("100 %")), metrics.height());
    // The image is sized for the widest text and made anew only when the font metrics change that
    // size.
    if (textImage_.size() != textSize)
        textImage_ = QImage(textSize, QImage::Format_RGB32);
}

QRect VQCMY::textRect(TInk ink) const
{
    const int textWidth = QFontMetrics(font()).horizontalAdvance(Texts[ink]);
    QPoint at;
    // The text is centred by its own width, while the other axis assumes a height of about 10
    // pixels: with u_ at 18 the first text starts at y 13.
    if (Kind == TKindCMY::Horizontal)
        at = QPoint((L - textWidth) / 2, (2 * u_ - 10) / 2 + InkUnit[ink] * u_);
    else
        at = QPoint((2 * u_ - textWidth) / 2 + InkUnit[ink] * u_, (L - 10) / 2);
    return QRect(at, textImage_.size());
}

void VQCMY::paintEvent(QPaintEvent*)
{
    CalculatePosition();
    if (buffer_.size() != size())
        buffer_ = QImage(size(), QImage::Format_RGB32);
    buffer_.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&buffer_);
        painter.setPen(QPen(Qt::black, 0));
        CyanPaint(painter);
        MagentaPaint(painter);
        YellowPaint(painter);
    }
    QPainter(this).drawImage(0, 0, buffer_);
}

// Paints one bar as two outlined boxes, ink and white, that meet at GetLength of the value. With L
// at 290, a value of 128 gives 145 + 5 = 150.
void VQCMY::PaintBar(QPainter& p, TInk ink)
{
    const QRect bar = bars_[ink];
    const int n = GetLength(Values[ink]);
    const QBrush fill(fromColorRef(InkFill[ink]));
    if (Kind == TKindCMY::Horizontal) {
        const int top = bar.top(), bottom = bar.bottom();
        p.setBrush(fill);
        gdiRectangle(p, bar.left(), top, n, bottom);
        p.setBrush(Qt::white);
        // The white box starts one pixel early so that both outlines share a line. At value 0, n
        // is 5, the ink box is empty and the white one starts at the margin itself.
        gdiRectangle(p, n == 5 ? n : n - 1, top, L + 5, bottom);
    } else {
        const int left = bar.left(), right = bar.right();
        // The vertical bar grows from the bottom, so the length is measured back from the height;
        // a full ink gives y = 5 and an empty white box.
        const int y = height() - n;
        p.setBrush(Qt::white);
        gdiRectangle(p, left, bar.top(), right, y);
        p.setBrush(fill);
        gdiRectangle(p, left, y == 5 ? y : y - 1, right, bar.bottom());
    }
    if (textImage_.isNull())
        return;
    textImage_.fill(Qt::white);
    {
        QPainter text(&textImage_);
        text.setFont(font());
        text.setPen(Qt::black);
        text.drawText(0, QFontMetrics(font()).ascent(), Texts[ink]);
    }
    p.save();
    // ANDing leaves the bar unchanged under the white background and turns it black under the
    // black text, so the label needs no transparency.
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(textRect(ink).topLeft(), textImage_);
    p.restore();
}

bool VQCMY::barContains(TInk ink, const QPoint& pos) const { return bars_[ink].contains(pos); }

void VQCMY::mousePressEvent(QMouseEvent* event)
{
    CalculatePosition();
    const QPoint pos = event->position().toPoint();
    for (int ink = 0; ink < 3; ++ink) {
        if (!barContains(TInk(ink), pos))
            continue;
        // Setting all three flags leaves a single bar in drag; a press outside the bars leaves the
        // flags as they are.
        for (int other = 0; other < 3; ++other)
            drag_[other] = other == ink;
        return;
    }
}

// The event of the ink under the pointer fires on every move; the value
// changes only during a drag that began in that bar.
void VQCMY::mouseMoveEvent(QMouseEvent* event)
{
    CalculatePosition();
    QPoint pos = event->position().toPoint();
    // Clamping along the bar's axis keeps a drag alive past either end. The other axis is not
    // clamped, so the value stops following once the pointer leaves the bar sideways. The inner
    // max keeps the clamp bounds in order when the control is under 10 pixels long and L is
    // negative.
    if (Kind == TKindCMY::Horizontal)
        pos.setX(std::clamp(pos.x(), 5, std::max(5, L + 5)));
    else
        pos.setY(std::clamp(pos.y(), 5, std::max(5, L + 5)));
    for (int ink = 0; ink < 3; ++ink) {
        if (!barContains(TInk(ink), pos))
            continue;
        switch (ink) {
        case 0:
            CyanMove(pos);
            break;
        case 1:
            MagentaMove(pos);
            break;
        default:
            YellowMove(pos);
            break;
        }
        fire(inkEvent(TInk(ink)));
        return;
    }
}

// Turns a position into a value, the inverse of GetLength up to truncation: with L at 290, x = 150
// gives 145 * 255 / 290 = 127. It writes Values directly, so a drag also brings an out-of-range
// ink back into 0..255. The ink's event is left to mouseMoveEvent.
void VQCMY::InkMove(TInk ink, const QPoint& pos)
{
    if (!drag_[ink] || L <= 0)
        return;
    // The vertical bar is full at the top, so the distance is taken from the lower end.
    if (Kind == TKindCMY::Vertical)
        Values[ink] = (L - std::clamp(pos.y() - 5, 0, L)) * 255 / L;
    else
        Values[ink] = std::clamp(pos.x() - 5, 0, L) * 255 / L;
    rebuildText(ink);
    ChangeColor();
    update(bars_[ink].united(textRect(ink)));
}

void VQCMY::mouseReleaseEvent(QMouseEvent*) { drag_[0] = drag_[1] = drag_[2] = false; }

void VQCMY::leaveEvent(QEvent*) { drag_[0] = drag_[1] = drag_[2] = false; }
