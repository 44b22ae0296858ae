/*
 * Holds a colour as whole-number hue, lightness and saturation beside its COLORREF and RGB forms,
 * and paints the picker for it. The component setters change one value and let ChangeColor rebuild
 * the colour, while SetColor goes the other way and derives the components. Each paint runs in a
 * fixed order: CalculatePosition fills geo_, PaintHLS draws colour fields and then markers into
 * the images, and SetPosition copies them to the widget. The drawing methods read geo_ and rely on
 * that order.
 */
#include "colour_controls/VQHLS.h"

#include "colour/ColorConversions.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace {

constexpr double Degrees = 180.0 / std::numbers::pi;

// Direct pixel access to a 32-bit image; points outside are not written.
class TRaster {
public:
    // The raster keeps a bare pointer into the image, so the image must outlive it and must not be
    // replaced meanwhile. The stride is counted in pixels, four bytes each.
    explicit TRaster(QImage& image)
        : bits_(reinterpret_cast<uint32_t*>(image.bits()))
        , stride_(int(image.bytesPerLine() / 4))
        , width_(image.width())
        , height_(image.height())
    {
    }
    void Put(int x, int y, double hue, double lightness, double saturation)
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        uint8_t r, g, b;
        HLSToRGB(hue, lightness, saturation, r, g, b);
        bits_[y * stride_ + x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }

private:
    uint32_t* bits_;
    int stride_;
    int width_;
    int height_;
};

int clampPercent(int v) { return std::clamp(v, 0, 100); }

// Markers invert what lies beneath them: a white pen in XOR mode.
void beginXor(QPainter& p)
{
    // XOR with white flips every colour bit, so a marker changes the pixels under it whatever the
    // colour; where two marker shapes overlap, the pixel returns to its first colour.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::white, 0));
    p.setBrush(Qt::NoBrush);
}

// A filled inverted ellipse in the bounding box (l, t)-(r, b), right and bottom excluded.
void xorEllipse(QPainter& p, int l, int t, int r, int b)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(l, t, r - l, b - t));
}

} // namespace

VQHLS::VQHLS(QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer clears the background with this attribute, so the paint has to cover the whole
    // widget; SetPosition begins with a full fill for that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(300, 200);
}

void VQHLS::SetHue(int value)
{
    if (value == Hue)
        return;
    // Values above 360 become 359, but 360 itself is kept. The test above compares the value as
    // given, so SetHue(400) at hue 359 still fires the events.
    Hue = value < 0 ? 0 : value > 360 ? 359 : value;
    update();
    // The component's event comes before ChangeColor, so its handler sees the new Hue but still
    // the former Color; OnColorChange follows once both agree.
    fire(OnHueChange);
    ChangeColor();
}

void VQHLS::SetLig(int value)
{
    if (value == Lig)
        return;
    Lig = clampPercent(value);
    update();
    fire(OnLigChange);
    ChangeColor();
}

void VQHLS::SetSat(int value)
{
    if (value == Sat)
        return;
    Sat = clampPercent(value);
    update();
    fire(OnSatChange);
    ChangeColor();
}

// Color keeps the given value: it is not rebuilt from the truncated Hue, Lig, Sat.
void VQHLS::SetColor(uint32_t colorRef)
{
    if (colorRef != Color) {
        Color = colorRef;
        RGBQuad = ColorRefToRGBQuad(colorRef);
        double hue, lightness, saturation;
        RGBQuadToHLS(RGBQuad, hue, lightness, saturation);
        // A grey has no hue and black has neither hue nor saturation, so the components that the
        // colour cannot tell keep their former values. Choosing a grey therefore leaves the hue
        // shown in the picker where it was.
        if (lightness != 0 && saturation != 0) {
            Hue = int(hue);
            Lig = int(lightness * 100);
            Sat = int(saturation * 100);
        } else if (saturation == 0) {
            Sat = 0;
            Lig = int(lightness * 100);
        } else {
            Lig = 0;
        }
    }
    // These events fire even when the colour was already set.
    fire(OnColorChange);
    fire(OnHueChange);
    fire(OnLigChange);
    fire(OnSatChange);
    update();
}

void VQHLS::SetHLSKind(TKindHLS kind)
{
    if (kind == Kind)
        return;
    Kind = kind;
    update();
}

void VQHLS::ChangeColor()
{
    // The conversions take hue in degrees and the other two as fractions, hence the division by
    // 100.0; an integer division would leave just 0 or 1.
    RGBQuad = HLSToRGBQuad(Hue, Lig / 100.0, Sat / 100.0);
    Color = HLSToColorRef(Hue, Lig / 100.0, Sat / 100.0);
    fire(OnColorChange);
}

void VQHLS::CRunHLS() { RGBQuad = HLSToRGBQuad(Hue, Lig / 100.0, Sat / 100.0); }

void VQHLS::CalculatePosition()
{
    TGeometry g;
    if (Kind == TKindHLS::Union) {
        const int w = width(), h = height();
        int s = std::min(w, h);
        // Leaves a margin of 2 pixels and makes the side even: 200 and 201 both give 196.
        s -= (s % 2) ? 5 : 4;
        s = std::max(s, 0);
        g.ImageSize = s;
        g.HSRect = QRect(2, 2, s, s);
        // An equilateral triangle sits inside the ring's inner radius Ri. For a side of 196, R is
        // 98, Ri 78 and Rm, the middle of the ring, 88. The upright edge is at X0 = 59 and reaches
        // Ht = 67 above and below the centre; the point lies 117 further right.
        g.R = s / 2;
        g.Ri = int(g.R * 0.8);
        g.Rh = (g.R - g.Ri) / 2;
        g.Rm = g.Ri + g.Rh;
        const double ht = std::sqrt(double(g.Ri) * g.Ri - double(g.Ri / 2) * (g.Ri / 2)) - 0.5;
        g.Ht = std::max(0, int(ht));
        g.X0 = g.R - g.Ri + g.Ri / 2;
        const int base = g.Ri + g.Ri / 2;
        // K is the slope of the slanted sides and C0 their offset: at distance p from the middle
        // row, a side is at x = (C0 - p) / K.
        g.K = base > 0 ? double(g.Ht) / base : 0.0;
        g.C0 = int(g.X0 * g.K + g.Ht);
    } else {
        const bool horizontal = Kind == TKindHLS::HSeparation;
        // Seven units along the main axis: an image of three, a gap of one and an image of three.
        // A width of 300 gives a = 42, sides of 126 and a second image at 168.
        const int a = (horizontal ? width() : height()) / 7;
        const int side = 3 * a;
        g.ImageSize = side;
        g.HSRect = QRect(0, 0, side, side);
        g.LRect = horizontal ? QRect(4 * a, 0, side, side) : QRect(0, 4 * a, side, side);
        // The disc and triangle span 2 * R + 1 pixels, which this keeps within the side: 126 gives
        // R = 62 and 125 pixels.
        g.R = std::max(0, (side % 2) ? (side - 1) / 2 : (side - 2) / 2);
    }
    geo_ = g;
}

void VQHLS::paintEvent(QPaintEvent*)
{
    CalculatePosition();
    PaintHLS();
    QPainter painter(this);
    SetPosition(painter);
}

void VQHLS::PaintHLS()
{
    const QColor face = palette().color(QPalette::Button);
    const QSize size(geo_.ImageSize, geo_.ImageSize);
    for (QImage* image : { &hsImage_, &lImage_ }) {
        if (image->size() != size)
            *image = QImage(size, QImage::Format_RGB32);
        image->fill(face);
    }
    // With no area there are no pixels to draw on, and the painters below need a real image.
    if (size.isEmpty())
        return;
    if (Kind == TKindHLS::Union) {
        // The colour fields come first because the markers invert the pixels they find.
        Draw_Circle();
        Draw_TriAngle();
        Draw_RingPoint();
        Draw_TPoint();
    } else {
        CDrawHS();
        CDrawL();
        CDrawHSBar();
        CDrawLBar();
    }
}

// The images onto the control; the rest of the control shows the button face.
void VQHLS::SetPosition(QPainter& painter)
{
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.drawImage(geo_.HSRect.topLeft(), hsImage_);
    if (Kind != TKindHLS::Union)
        painter.drawImage(geo_.LRect.topLeft(), lImage_);
}

// Hue runs counter-clockwise from the right (0) over the top (90); saturation
// grows from the centre outwards.
void VQHLS::CDrawHS()
{
    TRaster raster(hsImage_);
    const int R = geo_.R;
    if (R <= 0)
        return;
    // Each pass draws the row i above the centre and its mirror below. The lower row turns the
    // angle by 180 degrees, which takes it into 180 to 360: straight down gives 90 + 180 = 270.
    for (int i = 0; i < R; ++i) {
        const int half = int(std::sqrt(double(R) * R - double(i) * i));
        for (int x = -half; x <= half; ++x) {
            const double sat = std::sqrt(double(i) * i + double(x) * x) / R;
            raster.Put(R + x, R - i, std::atan2(double(i), double(x)) * Degrees, 0.5, sat);
            raster.Put(R + x, R + i, std::atan2(double(i), double(-x)) * Degrees + 180, 0.5, sat);
        }
    }
}

void VQHLS::CDrawHSBar()
{
    const int R = geo_.R;
    const double h = Hue * std::numbers::pi / 180;
    QPainter p(&hsImage_);
    beginXor(p);
    p.drawLine(R, R, R + int(std::cos(h) * R), R - int(std::sin(h) * R));
    // The square marks the saturation along the hue line: with R = 62, hue 90 and Sat 50 put its
    // centre at (62, 31).
    const int px = int(Sat * std::cos(h) * R * 0.01 + R);
    const int py = int(R - Sat * std::sin(h) * R * 0.01);
    p.fillRect(QRect(px - 2, py - 2, 4, 4), Qt::white);
}

// The triangle for the current hue: white at the top left, black at the
// bottom left, full saturation at the point on the right.
void VQHLS::CDrawL()
{
    TRaster raster(lImage_);
    const int R = geo_.R;
    if (R <= 0)
        return;
    // Works outwards from the middle row, where lightness is 0.5. With R = 62, the row 31 above
    // has lightness 0.75 and is 62 pixels long, so saturation reaches 0.5 at i = 31. At p = R the
    // row is a single pixel, and n == 0 avoids the division by zero.
    for (int p = 0; p <= R; ++p) {
        const double up = 0.5 + double(p) / (2 * R);
        const double down = 0.5 - double(p) / (2 * R);
        const int n = 2 * R - 2 * p;
        for (int i = 0; i <= n; ++i) {
            const double sat = n == 0 ? 0.0 : double(i) / n;
            raster.Put(i, R - p, Hue, up, sat);
            raster.Put(i, R + p, Hue, down, sat);
        }
    }
}

void VQHLS::CDrawLBar()
{
    const int R = geo_.R;
    // Image rows count downwards, so the lightness is subtracted: with R = 62, Lig 25 gives 124 -
    // 31 = 93.
    const int y = 2 * R - (2 * R * Lig) / 100;
    QPainter p(&lImage_);
    beginXor(p);
    p.drawLine(0, y, 2 * R, y);
}

void VQHLS::Draw_Circle()
{
    TRaster raster(hsImage_);
    const int R = geo_.R, Ri = geo_.Ri;
    for (int y = -R; y < R; ++y) {
        const int half = int(std::sqrt(double(R) * R - double(y) * y));
        for (int x = -half; x <= half; ++x) {
            // Skips the inside of the ring, which stays button face until the triangle is drawn
            // there.
            if (int(std::sqrt(double(x) * x + double(y) * y)) < Ri)
                continue;
            const double hue = y < 0 ? std::atan2(double(-y), double(x)) * Degrees
                                     : std::atan2(double(y), double(-x)) * Degrees + 180;
            // At y = 0 the rightmost point is x = 2 * R, one past the image, and Put drops it.
            raster.Put(R + x, R + y, hue, 0.5, 1.0);
        }
    }
}

void VQHLS::Draw_TriAngle()
{
    TRaster raster(hsImage_);
    const int R = geo_.R, Ht = geo_.Ht, X0 = geo_.X0, C0 = geo_.C0;
    if (Ht <= 0 || geo_.K <= 0)
        return;
    for (int p = 0; p <= Ht; ++p) {
        // The width of the row from the upright edge to the slanted side. Truncation in C0 can
        // make it negative near the corners, and the loop then draws nothing.
        const double w = (C0 - p) / geo_.K - X0;
        for (int a = 0; a <= w; ++a) {
            const double sat = w == 0 ? 0.0 : a / w;
            const int x = int(X0 + a);
            raster.Put(x, R + p, Hue, double(Ht - p) / (2 * Ht), sat);
            raster.Put(x, R - p, Hue, double(Ht + p) / (2 * Ht), sat);
        }
    }
}

void VQHLS::Draw_RingPoint()
{
    // The marker is centred on Rm, with b as its radius: for a side of 196 and hue 90, it fills
    // the box from (93, 5) to (103, 15).
    const int R = geo_.R, Rm = geo_.Rm, b = geo_.Rh / 2;
    const double h = Hue * std::numbers::pi / 180;
    QPainter p(&hsImage_);
    beginXor(p);
    xorEllipse(p, int(R - b + std::cos(h) * Rm), int(R - b - std::sin(h) * Rm), int(R + b + std::cos(h) * Rm),
        int(R + b - std::sin(h) * Rm));
}

void VQHLS::Draw_TPoint()
{
    const int R = geo_.R, Ht = geo_.Ht, b = geo_.Rh / 2;
    if (geo_.K <= 0)
        return;
    const int y = R + Ht - (2 * Ht * Lig) / 100;
    // Uses the same row width as Draw_TriAngle, so the two must change together or the marker
    // leaves its colour. For a side of 196, Lig 50 and Sat 50 give y = 98 and x = 59 + 115 * 50 /
    // 100 = 116.
    const int x = geo_.X0 + (int((geo_.C0 - std::abs(y - R)) / geo_.K - geo_.X0) * Sat) / 100;
    QPainter p(&hsImage_);
    beginXor(p);
    xorEllipse(p, x - b, y - b, x + b, y + b);
}
