#include "foundation/Tablet.h"

#include "platform/RegistryIniFile.h"

#include <QCoreApplication>
#include <QInputDevice>
#include <QMouseEvent>
#include <QTabletEvent>
#include <cmath>

TTablet* Tablet = nullptr;

namespace {

bool windowSystemHasTablet()
{
    for (const QInputDevice* device : QInputDevice::devices()) {
        switch (device->type()) {
        case QInputDevice::DeviceType::Stylus:
        case QInputDevice::DeviceType::Airbrush:
        case QInputDevice::DeviceType::Puck:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool fromRealMouse(const QMouseEvent* event)
{
    const QPointingDevice* device = event->pointingDevice();
    return !device || device->type() == QInputDevice::DeviceType::Mouse ||
        device->type() == QInputDevice::DeviceType::TouchPad;
}

} // namespace

class TTablet::PacketFilter : public QObject {
public:
    explicit PacketFilter(TTablet& tablet) : tablet_(tablet) { QCoreApplication::instance()->installEventFilter(this); }
    ~PacketFilter() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::TabletPress:
        case QEvent::TabletMove: {
            const double pressure = std::clamp(static_cast<QTabletEvent*>(event)->pressure(), 0.0, 1.0);
            tablet_.CurrentPressure = uint32_t(std::lround(pressure * DevicePressureRange));
            break;
        }
        case QEvent::TabletRelease:
            tablet_.CurrentPressure = 0;
            break;
        case QEvent::MouseButtonPress:
            if (fromRealMouse(static_cast<QMouseEvent*>(event)))
                tablet_.CurrentPressure = tablet_.MaxNPressure;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TTablet& tablet_;
};

TTablet::TTablet(TTabletService tabletService)
    : tabletService_(tabletService ? std::move(tabletService) : TTabletService(windowSystemHasTablet))
{
}

TTablet::~TTablet() = default;

bool TTablet::Open(QWidget* window, const QString& registryKey)
{
    if (!QCoreApplication::instance() || !tabletService_())
        return false;
    uint32_t range = DevicePressureRange;
    if (!registryKey.isEmpty()) {
        const platform::TRegistryIniFile registry(registryKey);
        const QString text = registry.ReadString(
            QStringLiteral("Common"), QStringLiteral("MaxNPressure"), QString::asprintf("%u", range));
        bool ok = false;
        range = text.trimmed().toUInt(&ok);
        if (!ok)
            return false;
    }
    MaxNPressure = range;
    context_ = std::make_unique<PacketFilter>(*this);
    return true;
}

bool TTablet::Overlap() { return true; }

bool TTablet::IsOpen() const { return context_ != nullptr; }
