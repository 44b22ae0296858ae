// The pen tablet of the main window. Qt reports a stylus's pressure as a
// fraction 0..1; the program counts pressure as integers up to a device
// maximum, so the fraction is scaled to PressureRange. The tablet watches the
// application's tablet events (install it as an application event filter);
// it takes no event away from the widget it was meant for.
#pragma once

#include <QObject>
#include <cstdint>

class QTabletEvent;

class TTablet : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t PressureRange = 1023;

    explicit TTablet(QObject* parent = nullptr);

    // A stylus is known to the platform or has sent an event.
    bool IsOpen() const;
    // Takes the pressure of one packet.
    void TakeTabletEvent(const QTabletEvent& event);

    uint32_t MaxNormalPressure = PressureRange;
    uint32_t NormalPressure = 0;  // of the last packet

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool seen_ = false;
};
