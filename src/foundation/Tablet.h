// The pen tablet. Open succeeds when the window system reports a tablet; from
// then on the pen's pressure, read from every tablet event the program gets,
// is kept in CurrentPressure on a scale of 0..MaxNPressure for the pens. A
// press of a real mouse sets full pressure, so the mouse paints as it does
// without a tablet. Tablet events are only watched, never taken: a widget
// that does not handle them still gets the mouse events Qt makes from them.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

class TTablet {
public:
    // True when the window system offers a pen tablet. The default looks for
    // a stylus, airbrush or puck among the input devices.
    using TTabletService = std::function<bool()>;

    explicit TTablet(TTabletService tabletService = {});
    virtual ~TTablet();
    TTablet(const TTablet&) = delete;
    TTablet& operator=(const TTablet&) = delete;

    // Starts watching the pen and settles the pressure range: the device's
    // levels, or "MaxNPressure" of "Common" under registryKey when set. False
    // without a tablet or when that value is not a whole number.
    bool Open(QWidget* window, const QString& registryKey);
    // Nothing to reorder here: the window system routes the pen to the window
    // under it. True.
    bool Overlap();
    bool IsOpen() const;

    // Pressure levels the device range is expressed in (tablet events carry
    // pressure as a fraction).
    static constexpr uint32_t DevicePressureRange = 1023;

    uint32_t MaxNPressure = 0;
    uint32_t CurrentPressure = 0;

private:
    class PacketFilter;
    TTabletService tabletService_;
    std::unique_ptr<PacketFilter> context_;
};

// The frame's tablet; null when none could be opened.
extern TTablet* Tablet;
