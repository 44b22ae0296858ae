// The hue panel of the combo tool: a hue/saturation disc, a lightness
// triangle and three spin boxes. Every change shifts the pool colours of
// the target palette from one base copy taken when the panel opened, so
// repeated changes never accumulate rounding.
#pragma once

#include "colour/Palette.h"
#include "combo/HueShift.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

class QPushButton;
class QSpinBox;

// The 65 x 65 pictures: disc of radius 32 (hue the angle, 0 to the right
// and 90 up; saturation from the centre out) and the triangle of the given
// hue (white top left, black bottom left, the full colour at (64, 32)).
QImage HueSatDisc(const QColor& background);
QImage LightnessTriangle(int hue, const QColor& background);
// A point of the disc as (hue, saturation%) and of the triangle as
// lightness%.
QPoint HueSatFromPoint(int x, int y);
int LightnessFromPoint(int y);

// One picture the mouse drags on.
class THuePicture : public QWidget {
    Q_OBJECT
public:
    explicit THuePicture(QWidget* parent);
    QImage Picture;
    std::function<void(const QPoint&, bool leftDown)> OnMove;
    std::function<void(QPainter&)> DrawMarker;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

class THuePanel : public QWidget {
    Q_OBJECT
public:
    explicit THuePanel(QWidget* parent);

    // Takes the base copy of target and the means of pool; false for an
    // empty pool.
    bool Open(TPalette* target, const std::vector<int>& pool);
    // The base again from the target (another slot became current); the
    // start values stay.
    void ComputePoolHLS(TPalette* target);
    void ApplyHLSShift();
    bool IsOpen() const { return target_ != nullptr; }
    void CloseBase();

    THuePicture* ComboImageHS = nullptr;
    THuePicture* ComboImageL = nullptr;
    QSpinBox* comboseHue = nullptr;
    QSpinBox* comboseLig = nullptr;
    QSpinBox* comboseSat = nullptr;
    QPushButton* rzbitBefore = nullptr;

    TPalette HueBasePalette;
    THLSMeans Means;
    int HueValue = 0, LightnessValue = 0, SaturationValue = 0;
    int StartHue = 0, StartLightness = 0, StartSaturation = 0;
    bool MarkerDragged = false;
    // After every shift: whether hue or lightness moved away from the start
    // by a drag (the combination then counts as changed).
    std::function<void(bool changed)> OnShifted;

private:
    void setSpins(double hue, double lightness, double saturation);
    TPalette* target_ = nullptr;
    std::vector<int> pool_;
    bool opening_ = false;
};
