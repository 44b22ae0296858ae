// Measuring on the canvas while the overview's Ruler or Angle button is on.
// The left button draws a measuring line over the active design (inverted,
// so it shows on any colour) and the window's TempLabel beside its end tells
// what it measures; the line stays until the next press, a mode change or a
// change of design. Measuring reads the design and changes nothing in it.
//   horizontal / vertical ruler  the line keeps the start's row / column;
//                                the text is its length
//   oblique ruler                a free line; its length
//   angle view                   a free line; its direction, degrees
//                                counterclockwise from a level line
//   angle rotate                 a free line; the turn (counterclockwise
//                                positive) that lays it level or upright,
//                                whichever is nearer
// Lengths are in the design's measuring unit, at its DPI.
#include "viewer/FullView.h"

#include "imaging/UnionBitmap.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QLabel>
#include <algorithm>
#include <cmath>

namespace {

enum { Press, Move, Release };

constexpr double Degrees = 180.0 / 3.14159265358979323846;

// A length in design pixels in the unit: 0 pixels, 1 inches, 2 centimetres.
double lengthInUnit(double pixels, uint8_t unit, int dpi)
{
    if (dpi <= 0 || unit == 0)
        return pixels;
    return unit == 1 ? pixels / dpi : pixels * 2.54 / dpi;
}

} // namespace

double TFullViewForm::MeasureAngle(const QPoint& from, const QPoint& to)
{
    if (from == to)
        return 0.0;
    // Design rows count downward; an angle counts up from a level line.
    const double angle = std::atan2(double(from.y() - to.y()), double(to.x() - from.x())) * Degrees;
    return angle <= -180.0 ? angle + 360.0 : angle;
}

double TFullViewForm::LevellingTurn(double angle)
{
    // The nearest multiple of a right angle lies within 45 degrees.
    double turn = std::fmod(-angle, 90.0);
    if (turn > 45.0)
        turn -= 90.0;
    else if (turn < -45.0)
        turn += 90.0;
    return turn == 0.0 ? 0.0 : turn;  // no "-0.00"
}

QString TFullViewForm::MeasureText() const
{
    if (!MainImageForm)
        return QString();
    const int dx = measureEnd_.x() - measureStart_.x(), dy = measureEnd_.y() - measureStart_.y();
    if (MeasureMode >= 1 && MeasureMode <= 3) {
        const double pixels = std::hypot(double(dx), double(dy));
        const uint8_t unit = MainImageForm->UnitType;
        const double length = lengthInUnit(pixels, unit, MainImageForm->CanvasSize.DPI);
        return StringTable.GetString(11)
            .arg(QString::number(length, 'f', unit == 0 ? 1 : 2), TMainImageForm::UnitToText(unit));
    }
    const double angle = MeasureAngle(measureStart_, measureEnd_);
    if (MeasureMode == 4)
        return StringTable.GetString(12).arg(QString::number(angle, 'f', 2));
    return StringTable.GetString(13).arg(QString::number(LevellingTurn(angle), 'f', 2));
}

bool TFullViewForm::MeasureMouse(TMainImageForm* form, int kind, Qt::MouseButton button, const QPoint& point)
{
    // Measuring acts only while its buttons can be seen.
    if (!MeasureMode || !isVisible() || !form || !form->iMainImage || !form->iMainImage->CurrentBitmap)
        return false;
    if (kind == Press) {
        if (button != Qt::LeftButton)
            return false;
        ClearMeasure();
        form->BeforeZoomChange();
        measureForm_ = form;
        measureStart_ = clampToDesign(form, point);
        measureEnd_ = measureStart_;
        measureDragging_ = true;
        MeasureLineShown = true;
        showMeasure();
        return true;
    }
    if (!measureDragging_ || form != measureForm_)
        return false;
    QPoint end = clampToDesign(form, point);
    if (MeasureMode == 1)
        end.setY(measureStart_.y());
    else if (MeasureMode == 2)
        end.setX(measureStart_.x());
    measureEnd_ = end;
    if (kind == Release && button == Qt::LeftButton)
        measureDragging_ = false;
    showMeasure();
    return true;
}

bool TFullViewForm::MeasureLine(const TMainImageForm* form, QPoint& from, QPoint& to) const
{
    if (!MeasureLineShown || !form || form != measureForm_)
        return false;
    from = measureStart_;
    to = measureEnd_;
    return true;
}

QPoint TFullViewForm::clampToDesign(const TMainImageForm* form, const QPoint& point)
{
    const TUnionBitmap& image = *form->iMainImage->CurrentBitmap;
    return QPoint(std::clamp(point.x(), 0, std::max(0, image.Width - 1)),
        std::clamp(point.y(), 0, std::max(0, image.Height - 1)));
}

void TFullViewForm::showMeasure()
{
    TMainImageForm* form = measureForm_;
    if (!form)
        return;
    VQLayerImage* view = form->iMainImage;
    if (QLabel* label = form->TempLabel) {
        label->setText(MeasureText());
        label->adjustSize();
        const QPoint end(view->BitmapToCanvasX(measureEnd_.x()) + 12, view->BitmapToCanvasY(measureEnd_.y()) + 12);
        label->move(view->mapTo(label->parentWidget(), end));
        label->show();
        label->raise();
        MeasureTextShown = true;
    }
    view->Invalidate();
}
