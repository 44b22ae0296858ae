/*
 * Turns stylus events into an integer pressure and tells whether a tablet is present. The event
 * filter hands each press, move and release to TakeTabletEvent, which stores the pressure and sets
 * seen_; IsOpen asks that flag before it searches Qt's device list.
 */
#include "foundation/Tablet.h"

#include <QInputDevice>
#include <QTabletEvent>
#include <cmath>

TTablet::TTablet(QObject* parent) : QObject(parent) {}

bool TTablet::IsOpen() const
{
    if (seen_)
        return true;
    for (const QInputDevice* device : QInputDevice::devices()) {
        const QInputDevice::DeviceType type = device->type();
        if (type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Airbrush
            || type == QInputDevice::DeviceType::Puck)
            return true;
    }
    return false;
}

void TTablet::TakeTabletEvent(const QTabletEvent& event)
{
    seen_ = true;
    MaxNormalPressure = PressureRange;
    const double pressure = std::clamp(event.pressure(), 0.0, 1.0);
    // Rounds to the nearest step, halves away from zero: 0.5 * 1023 = 511.5 gives 512.
    NormalPressure = uint32_t(std::lround(pressure * PressureRange));
}

bool TTablet::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        TakeTabletEvent(*static_cast<QTabletEvent*>(event));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
