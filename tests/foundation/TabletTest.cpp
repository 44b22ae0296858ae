// Pen pressure from Qt tablet events into the tablet's pressure fields; the
// range from the device or the registry; mouse input without a tablet.
#include "FoundationFixture.h"
#include "foundation/Tablet.h"
#include "platform/RegistryIniFile.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTest>

namespace {

const QString Key = QStringLiteral("\\Software\\Haldmere\\LumoraViewer\\11.0");

// A canvas stand-in that counts what reaches it and ignores tablet events, as
// a widget that paints from mouse events does.
class Canvas : public QWidget {
public:
    // Counts presses alone, so a full mouse click adds one.
    int mousePresses = 0;
    int tabletEvents = 0;
    // The pressure is sampled inside the press handler, because a painting widget would read it at
    // that moment. It stays 0 while the global Tablet is null.
    uint32_t pressureAtMouse = 0;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        ++mousePresses;
        if (Tablet)
            pressureAtMouse = Tablet->CurrentPressure;
    }
    void tabletEvent(QTabletEvent* event) override
    {
        ++tabletEvents;
        event->ignore();
    }
};

struct TabletTest : FoundationFixture {
    // Sends the event straight to the target, so no pen hardware is needed. A move reports no
    // changed button but the left one still held; a release reports the left button as changed and
    // none held.
    void sendPen(QWidget* target, QEvent::Type type, double pressure)
    {
        QTabletEvent event(type, &stylus, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), pressure, 0, 0, 0, 0,
            0, Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(target, &event);
    }
    // Stores the value as text, so that cases can also write something that is no number. A failed
    // assertion here leaves this helper alone, not the test that called it.
    void setRegistryPressure(const QString& value)
    {
        platform::TRegistryIniFile registry(Key);
        registry.WriteString("Common", "MaxNPressure", value);
        ASSERT_TRUE(registry.UpdateFile());
    }

    QPointingDevice stylus{"pen", 7, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2};
};

// The predicate given to the tablet answers whether a pen device is present, which lets Open
// succeed on a machine without one.
TEST_F(TabletTest, PenPressureReachesThePressureSeam)
{
    TTablet tablet([] { return true; });
    Canvas canvas;
    ASSERT_TRUE(tablet.Open(&canvas, Key));
    EXPECT_TRUE(tablet.IsOpen());
    EXPECT_EQ(tablet.MaxNPressure, TTablet::DevicePressureRange);
    EXPECT_EQ(tablet.CurrentPressure, 0u);
    // Pressure is scaled by 1023 and rounded to nearest, so 0.5 gives 511.5 and then 512. A
    // pressure above 1.0 is held at 1023 instead of running past the range.
    const struct {
        QEvent::Type type;
        double pressure;
        uint32_t expected;
    } steps[] = {
        {QEvent::TabletPress, 0.25, 256},  // 0.25 * 1023 = 255.75
        {QEvent::TabletMove, 0.5, 512},
        {QEvent::TabletMove, 1.0, 1023},
        {QEvent::TabletMove, 1.5, 1023},
        {QEvent::TabletRelease, 0.0, 0},
    };
    for (const auto& s : steps) {
        sendPen(&canvas, s.type, s.pressure);
        EXPECT_EQ(tablet.CurrentPressure, s.expected) << s.pressure;
    }
    // The canvas still got every tablet event: the tablet only watches.
    EXPECT_EQ(canvas.tabletEvents, int(std::size(steps)));
    EXPECT_TRUE(tablet.Overlap());
}

// A light pen press leaves 102 behind (0.1 * 1023 = 102.3). A mouse press that follows must lift
// the pressure to the maximum before the canvas handles it, or the mouse would paint with the
// pen's last faint pressure.
TEST_F(TabletTest, MousePressAfterThePenPaintsAtFullPressure)
{
    TTablet tablet([] { return true; });
    Canvas canvas;
    ASSERT_TRUE(tablet.Open(&canvas, Key));
    // The canvas reads the pressure through this global, which is set back to null before the
    // local tablet goes out of scope.
    Tablet = &tablet;
    sendPen(&canvas, QEvent::TabletPress, 0.1);
    ASSERT_EQ(tablet.CurrentPressure, 102u);
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    Tablet = nullptr;
    EXPECT_EQ(canvas.mousePresses, 1);
    EXPECT_EQ(canvas.pressureAtMouse, tablet.MaxNPressure);
}

TEST_F(TabletTest, RegistryValueOverridesTheDeviceRange)
{
    // Spaces around a number are accepted. Text that is no number and a negative value make Open
    // fail; they do not fall back to the device range.
    const struct {
        const char* value;
        bool opens;
        uint32_t max;
    } cases[] = {{"512", true, 512}, {" 2047 ", true, 2047}, {"soft", false, 0}, {"-1", false, 0}};
    for (const auto& c : cases) {
        setRegistryPressure(c.value);
        TTablet tablet([] { return true; });
        // The range is settled without a widget to watch, so a null canvas is enough here.
        EXPECT_EQ(tablet.Open(nullptr, Key), c.opens) << c.value;
        EXPECT_EQ(tablet.IsOpen(), c.opens) << c.value;
        if (c.opens) {
            EXPECT_EQ(tablet.MaxNPressure, c.max) << c.value;
        }
    }
    // Without a key the device range stands.
    TTablet tablet([] { return true; });
    // The registry still holds "-1" from the last case, so success here shows that an empty key
    // leaves the stored value unread.
    ASSERT_TRUE(tablet.Open(nullptr, QString()));
    EXPECT_EQ(tablet.MaxNPressure, TTablet::DevicePressureRange);
}

TEST_F(TabletTest, WithoutATabletOpenFailsAndTheMouseWorksAsEver)
{
    // The offscreen window system reports no tablet.
    TTablet tablet;
    Canvas canvas;
    EXPECT_FALSE(tablet.Open(&canvas, Key));
    EXPECT_FALSE(tablet.IsOpen());
    // After a failed Open nothing watches the canvas, so neither the pen event nor the mouse click
    // below changes the pressure from 0.
    sendPen(&canvas, QEvent::TabletPress, 0.7);
    EXPECT_EQ(tablet.CurrentPressure, 0u);
    QTest::mouseClick(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(canvas.mousePresses, 1);
    EXPECT_EQ(tablet.CurrentPressure, 0u);
}

TEST_F(TabletTest, ClosingStopsWatchingThePen)
{
    Canvas canvas;
    // Held by pointer so that the tablet can be destroyed while the canvas it watched lives on.
    auto tablet = std::make_unique<TTablet>([] { return true; });
    ASSERT_TRUE(tablet->Open(&canvas, QString()));
    tablet.reset();
    sendPen(&canvas, QEvent::TabletPress, 0.5);  // no filter left behind to touch freed memory
    EXPECT_EQ(canvas.tabletEvents, 1);
}

} // namespace
