/*
 * Turns mouse positions and spin values into a hue, lightness and saturation, and recolours a pool
 * of palette entries with them. A drag on a picture sets the spins, a spin change stores its value
 * and repaints, and ApplyHLSShift then writes the shifted entries into the target palette. Open
 * must come first: it keeps the target and the pool and copies the target into HueBasePalette,
 * from which later shifts start. After CloseBase spin changes still repaint but shift nothing.
 * Drawing and reading share one geometry, so a point reads back as roughly the colour drawn there.
 */
#include "combo/HuePanel.h"

#include "colour/ColorConversions.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int PictureSize = 65;
constexpr int Centre = 32;

QRgb hlsPixel(double hue, double lightness, double saturation)
{
    uint8_t r, g, b;
    HLSToRGB(hue, lightness, saturation, r, g, b);
    return qRgb(r, g, b);
}

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

} // namespace

QImage HueSatDisc(const QColor& background)
{
    QImage disc(PictureSize, PictureSize, QImage::Format_RGB32);
    disc.fill(background);
    // Upper and lower half are filled together, i rows from the middle. Rows 0 and 64 would need i
    // = 32 and keep the background.
    for (int i = 0; i < Centre; ++i) {
        const int e = int(std::sqrt(double(1024 - i * i)));
        for (int x = -e; x <= e; ++x) {
            const double r = std::sqrt(double(i * i + x * x)) / Centre;
            disc.setPixel(Centre + x, Centre - i, hlsPixel(degrees(std::atan2(i, x)), 0.5, r));
            // The lower half's hue runs on from 180: at i = 10, x = 10 atan2 gives 135, and adding
            // 180 makes 315.
            disc.setPixel(Centre + x, Centre + i, hlsPixel(degrees(std::atan2(i, -x)) + 180, 0.5, r));
        }
    }
    return disc;
}

QImage LightnessTriangle(int hue, const QColor& background)
{
    QImage triangle(PictureSize, PictureSize, QImage::Format_RGB32);
    triangle.fill(background);
    for (int i = 0; i <= Centre; ++i) {
        const int w = 64 - 2 * i;
        for (int j = 0; j <= w; ++j) {
            const double s = w == 0 ? 0 : double(j) / w;
            triangle.setPixel(j, Centre - i, hlsPixel(hue, 0.5 + i / 64.0, s));
            triangle.setPixel(j, Centre + i, hlsPixel(hue, 0.5 - i / 64.0, s));
        }
    }
    return triangle;
}

QPoint HueSatFromPoint(int x, int y)
{
    const int dx = x - Centre, dy = y - Centre;
    int hue;
    if (dy < 0)
        hue = int(degrees(std::atan2(-dy, dx)));
    else if (dx == 0 && dy == 0)
        hue = 180;
    else
        hue = int(degrees(std::atan2(dy, -dx)) + 180);
    // The radius of 32 scales to 100 and points outside the disc stay at 100, so a drag past the
    // rim still steers the hue.
    const int saturation = std::min(int(std::sqrt(double(dx * dx + dy * dy)) * 100 * 0.03125), 100);
    return QPoint(hue, saturation);
}

// In whole numbers y = 0 gives 100, y = 32 gives 50 and y = 63 gives 0; y = 64 would give -1 and
// is clamped.
int LightnessFromPoint(int y) { return std::clamp(100 - (y * 100 / 63), 0, 100); }

// ---- picture --------------------------------------------------------------------

THuePicture::THuePicture(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void THuePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Picture);
    if (DrawMarker) {
        // XOR with white inverts the picture under the marker, so it shows on light and dark
        // colours.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        p.setBrush(Qt::NoBrush);
        DrawMarker(p);
    }
}

void THuePicture::mousePressEvent(QMouseEvent* event)
{
    if (OnMove)
        OnMove(event->position().toPoint(), event->button() == Qt::LeftButton);
}

void THuePicture::mouseMoveEvent(QMouseEvent* event)
{
    // A move event has no button of its own, so the held buttons are tested here.
    if (OnMove)
        OnMove(event->position().toPoint(), event->buttons() & Qt::LeftButton);
}

// ---- panel ----------------------------------------------------------------------

THuePanel::THuePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HuePanel"));
    setFixedSize(204, 99);
    ComboImageHS = new THuePicture(this);
    ComboImageHS->setObjectName(QStringLiteral("ComboImageHS"));
    ComboImageHS->setGeometry(4, 5, 65, 65);
    ComboImageL = new THuePicture(this);
    ComboImageL->setObjectName(QStringLiteral("ComboImageL"));
    ComboImageL->setGeometry(76, 5, 65, 65);
    const char* captions[] = { "H", "L", "S" };
    QSpinBox** spins[] = { &comboseHue, &comboseLig, &comboseSat };
    const char* names[] = { "comboseHue", "comboseLig", "comboseSat" };
    for (int r = 0; r < 3; ++r) {
        auto* label = new QLabel(QString::fromLatin1(captions[r]), this);
        label->setGeometry(145, 5 + 22 * r, 10, 21);
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QString::fromLatin1(names[r]));
        spin->setGeometry(156, 3 + 23 * r, 45, 21);
        spin->setRange(0, r == 0 ? 359 : 100);
        *spins[r] = spin;
    }
    rzbitBefore = new QPushButton(tr("Before"), this);
    rzbitBefore->setObjectName(QStringLiteral("rzbitBefore"));
    rzbitBefore->setGeometry(6, 74, 192, 22);

    const QColor face = palette().color(QPalette::Button);
    ComboImageHS->Picture = HueSatDisc(face);
    // The line ends on the rim at the hue's angle and the square sits on it at the saturation: hue
    // 90 with 50% puts the square around (32, 16).
    ComboImageHS->DrawMarker = [this](QPainter& p) {
        const double a = HueValue * std::numbers::pi / 180;
        const double cx = 32 * std::cos(a), cy = 32 * std::sin(a);
        p.drawLine(Centre, Centre, Centre + int(cx), Centre - int(cy));
        const int x = int(SaturationValue * cx * 0.01 + 32), y = int(32 - SaturationValue * cy * 0.01);
        p.drawRect(x - 2, y - 2, 4, 4);
    };
    ComboImageL->DrawMarker = [this](QPainter& p) {
        const int y = 63 - LightnessValue * 63 / 100;
        p.drawLine(0, y, 64, y);
    };
    ComboImageHS->OnMove = [this](const QPoint& at, bool left) {
        MarkerDragged = true;
        if (!left)
            return;
        const QPoint hs = HueSatFromPoint(at.x(), at.y());
        // On the row to the right of the centre HueSatFromPoint returns 360, above the spin's 359;
        // the remainder makes it 0.
        comboseHue->setValue(hs.x() % 360);
        comboseSat->setValue(hs.y());
    };
    ComboImageL->OnMove = [this](const QPoint& at, bool left) {
        MarkerDragged = true;
        if (left)
            comboseLig->setValue(LightnessFromPoint(at.y()));
    };
    // The triangle is drawn for a single hue and must be made anew; the disc's picture does not
    // depend on it, so there just the marker moves.
    connect(comboseHue, &QSpinBox::valueChanged, this, [this](int v) {
        HueValue = v;
        ComboImageL->Picture = LightnessTriangle(v, palette().color(QPalette::Button));
        ComboImageHS->update();
        ComboImageL->update();
        ApplyHLSShift();
    });
    connect(comboseLig, &QSpinBox::valueChanged, this, [this](int v) {
        LightnessValue = v;
        ComboImageL->update();
        ApplyHLSShift();
    });
    connect(comboseSat, &QSpinBox::valueChanged, this, [this](int v) {
        SaturationValue = v;
        ComboImageHS->update();
        ApplyHLSShift();
    });
}

void THuePanel::setSpins(double hue, double lightness, double saturation)
{
    // The values in use keep the fractions; the spins show their integers
    // and the shift follows the integers once.
    opening_ = true;
    // With the signals blocked the valueChanged handlers do not run, so the stored values, the
    // triangle and the repaints are set by hand below. The conversion cuts fractions: a lightness
    // of 0.499 shows as 49.
    for (QSpinBox* spin : { comboseHue, comboseLig, comboseSat }) {
        const QSignalBlocker block(spin);
        spin->setValue(spin == comboseHue ? int(hue) : spin == comboseLig ? int(lightness * 100) : int(saturation * 100));
    }
    HueValue = comboseHue->value();
    LightnessValue = comboseLig->value();
    SaturationValue = comboseSat->value();
    // Values set here are where the designer's shift starts.
    StartHue = HueValue;
    StartLightness = LightnessValue;
    StartSaturation = SaturationValue;
    ComboImageL->Picture = LightnessTriangle(HueValue, palette().color(QPalette::Button));
    ComboImageHS->update();
    ComboImageL->update();
    opening_ = false;
    // Runs once with all three values in place. The means keep their fractions, so a mean hue of
    // 120.6 shown as 120 already moves the pool by -0.6 degrees.
    ApplyHLSShift();
}

// The copy and the means must be taken before setSpins, whose closing shift writes into the
// target. A null target or an empty pool changes nothing.
bool THuePanel::Open(TPalette* target, const std::vector<int>& pool)
{
    if (!target || pool.empty())
        return false;
    target_ = target;
    pool_ = pool;
    HueBasePalette.Assign(*target);
    Means = PoolHLSMeans(HueBasePalette, pool_);
    setSpins(Means.Hue, Means.Lightness, Means.Saturation);
    return true;
}

void THuePanel::ComputePoolHLS(TPalette* target)
{
    if (!target || pool_.empty())
        return;
    target_ = target;
    HueBasePalette.Assign(*target);
    Means = PoolHLSMeans(HueBasePalette, pool_);
    setSpins(Means.Hue, Means.Lightness, Means.Saturation);
}

void THuePanel::CloseBase()
{
    target_ = nullptr;
    pool_.clear();
}

// Reads the base and writes the target, so the result does not depend on earlier shifts. Without a
// target, or while setSpins fills the values, it neither shifts nor reports.
void THuePanel::ApplyHLSShift()
{
    if (!target_ || opening_)
        return;
    ::ApplyHLSShift(HueBasePalette, pool_, Means, HueValue, LightnessValue, SaturationValue, *target_);
    // Any shift the designer made, typed or dragged, saturation too, is a
    // recolouring the close step must not drop.
    const bool changed =
        LightnessValue != StartLightness || HueValue != StartHue || SaturationValue != StartSaturation;
    if (OnShifted)
        OnShifted(changed);
}
