// The CMY picker: bar geometry, setters and their events, drags that begin
// in a bar, and what the bars and their percentage texts look like.
#include "colour/ColorConversions.h"
#include "colour_controls/PickerTestSupport.h"
#include "colour_controls/VQCMY.h"

#include <gtest/gtest.h>
#include <string>

using namespace picker_test;

namespace {

// Drives the three ink bars of the picker by setters and by mouse events, and checks values,
// events and painted pixels. An ink is 255 minus its colour channel: cyan against red, magenta
// against green, yellow against blue. A drag turns the position along a bar into an ink value,
// which changes the colour and then fires the events. The handlers add letters to one shared
// string, so a single comparison checks both which events fired and their order.
class CMYTest : public ::testing::Test {
protected:
    // Events in firing order: C colour, c cyan, m magenta, y yellow.
    void record(VQCMY& cmy)
    {
        cmy.OnColorChange = [this](QObject*) { events += 'C'; };
        cmy.OnCyanChange = [this](QObject*) { events += 'c'; };
        cmy.OnMagentaChange = [this](QObject*) { events += 'm'; };
        cmy.OnYellowChange = [this](QObject*) { events += 'y'; };
    }

    // Grows until a test clears it, so tests clear it before the step they want to look at.
    std::string events;
};

// The bars are 2 units wide and start 3 units apart: with unit 18 they begin at 0, 54 and 108. The
// length is 300 less a margin of 5 at both ends.
TEST_F(CMYTest, BarGeometryOfBothKinds)
{
    VQCMY cmy;
    cmy.CalculatePosition(); // 300 x 150, horizontal
    EXPECT_EQ(cmy.BarUnit(), 18);
    EXPECT_EQ(cmy.BarLength(), 290);
    EXPECT_EQ(cmy.BarRect(VQCMY::CyanInk), QRect(QPoint(5, 0), QPoint(295, 36)));
    EXPECT_EQ(cmy.BarRect(VQCMY::MagentaInk), QRect(QPoint(5, 54), QPoint(295, 90)));
    EXPECT_EQ(cmy.BarRect(VQCMY::YellowInk), QRect(QPoint(5, 108), QPoint(295, 144)));

    cmy.SetCMYKind(TKindCMY::Vertical);
    cmy.resize(150, 300);
    // Called by hand after the resize, so the rectangles are up to date without waiting for a
    // paint.
    cmy.CalculatePosition();
    EXPECT_EQ(cmy.BarLength(), 290);
    EXPECT_EQ(cmy.BarRect(VQCMY::CyanInk), QRect(QPoint(0, 5), QPoint(36, 295)));
    EXPECT_EQ(cmy.BarRect(VQCMY::YellowInk), QRect(QPoint(108, 5), QPoint(144, 295)));
    // Positions include the margin: value 255 lies at 5 + 290, value 0 at 5.
    EXPECT_EQ(cmy.GetLength(255), 295);
    EXPECT_EQ(cmy.GetLength(0), 5);
}

TEST_F(CMYTest, SetColorGivesInksTextsAndEventsInOrder)
{
    VQCMY cmy;
    record(cmy);
    cmy.SetColor(0xFFFFFF);
    EXPECT_EQ(cmy.GetCyan(), 0);
    EXPECT_EQ(cmy.GetText(VQCMY::YellowInk), "0%");
    EXPECT_EQ(events, "Ccmy");

    cmy.SetColor(0);
    EXPECT_EQ(cmy.GetMagenta(), 255);
    EXPECT_EQ(cmy.GetText(VQCMY::CyanInk), "100%");

    cmy.SetColor(PackRGB(127, 0, 255));
    // Cyan is 255 - 127 = 128, and 128 of 255 is 50.2 percent, shown as 50%.
    EXPECT_EQ(cmy.GetCyan(), 128);
    EXPECT_EQ(cmy.GetYellow(), 0);
    EXPECT_EQ(cmy.GetText(VQCMY::CyanInk), "50%");

    events.clear();
    cmy.SetColor(PackRGB(127, 0, 255));
    EXPECT_EQ(events, "") << "an unchanged colour fires nothing";
}

TEST_F(CMYTest, InkSettersChangeTheColourThenFireTheInk)
{
    VQCMY cmy;
    record(cmy);
    cmy.SetMagenta(128);
    EXPECT_EQ(cmy.GetColor(), PackRGB(255, 127, 255));
    EXPECT_EQ(cmy.GetText(VQCMY::MagentaInk), "50%");
    // A setter fires the colour event and its own ink's event, while SetColor fires those of all
    // three inks.
    EXPECT_EQ(events, "Cm");

    events.clear();
    cmy.SetMagenta(128);
    EXPECT_EQ(events, "");

    cmy.SetYellow(300);
    EXPECT_EQ(cmy.GetYellow(), 300) << "kept as given";
    EXPECT_EQ(cmy.GetColor() >> 24, 0u) << "the colour value keeps to its three bytes";
    cmy.SetYellow(10);
    EXPECT_EQ(cmy.GetYellow(), 300) << "an ink out of range takes no new value";
}

TEST_F(CMYTest, HorizontalDragChangesOnlyTheInkWhereItBegan)
{
    VQCMY cmy; // horizontal 300 x 150, L = 290
    record(cmy);

    move(cmy, { 150, 20 }, Qt::NoButton);
    EXPECT_EQ(cmy.GetCyan(), 0);
    EXPECT_EQ(events, "c") << "a move in a bar fires its event even without a drag";

    events.clear();
    press(cmy, { 100, 20 });
    EXPECT_EQ(events, "") << "a button-down changes nothing";
    move(cmy, { 150, 20 }, Qt::LeftButton);
    // The margin of 5 is taken off first: 150 - 5 = 145, and 145 * 255 / 290 is 127 after the
    // fraction is dropped.
    EXPECT_EQ(cmy.GetCyan(), 145 * 255 / 290);
    EXPECT_EQ(cmy.GetColor(), PackRGB(255 - 127, 255, 255));
    EXPECT_EQ(events, "Cc");

    move(cmy, { 1000, 20 }, Qt::LeftButton);
    EXPECT_EQ(cmy.GetCyan(), 255) << "clamped to the bar's end";
    move(cmy, { -40, 20 }, Qt::LeftButton);
    EXPECT_EQ(cmy.GetCyan(), 0);

    events.clear();
    // The drag began in the cyan bar, so over the magenta bar the event fires but the value stays
    // 0.
    move(cmy, { 150, 60 }, Qt::LeftButton);
    EXPECT_EQ(cmy.GetMagenta(), 0);
    EXPECT_EQ(events, "m");

    events.clear();
    move(cmy, { 150, 45 }, Qt::LeftButton);
    EXPECT_EQ(events, "") << "between two bars";

    release(cmy, { 150, 20 });
    // The move still reports the left button as down, so it is the ended drag and not the button
    // state that keeps cyan at 0; a live drag would give 171.
    move(cmy, { 200, 20 }, Qt::LeftButton);
    EXPECT_EQ(cmy.GetCyan(), 0) << "button-up ends the drag";

    press(cmy, { 5, 54 }); // the magenta bar's corner counts
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&cmy, &leave);
    move(cmy, { 200, 60 }, Qt::LeftButton);
    EXPECT_EQ(cmy.GetMagenta(), 0) << "leaving the control ends the drag";
}

TEST_F(CMYTest, VerticalBarsFillUpwards)
{
    VQCMY cmy;
    cmy.SetCMYKind(TKindCMY::Vertical);
    cmy.resize(150, 300);
    press(cmy, { 20, 100 });
    move(cmy, { 20, 150 }, Qt::LeftButton);
    // Measured from the lower end: y = 150 is 145 below the top of the bar, which leaves 145 of
    // 290, or 127.
    EXPECT_EQ(cmy.GetCyan(), (290 - 145) * 255 / 290);
    move(cmy, { 20, 0 }, Qt::LeftButton);
    EXPECT_EQ(cmy.GetCyan(), 255);

    // Cyan 128 fills 128 * 290 / 255 = 145 pixels up from 295, so the border lies near y = 150.
    // The samples at x = 20, 72 and 126 fall inside the three bars.
    cmy.SetColor(PackRGB(127, 255, 0)); // cyan 128, magenta 0, yellow 255
    const QImage image = render(cmy);
    EXPECT_EQ(rgbAt(image, 20, 100), rgb(255, 255, 255)) << "above the cyan fill";
    EXPECT_EQ(rgbAt(image, 20, 149), 0u) << "the line between empty and filled";
    EXPECT_EQ(rgbAt(image, 20, 200), rgb(0, 255, 255));
    EXPECT_EQ(rgbAt(image, 72, 250), rgb(255, 255, 255)) << "magenta is empty";
    EXPECT_EQ(rgbAt(image, 126, 20), rgb(255, 255, 0)) << "yellow is full";
}

TEST_F(CMYTest, HorizontalBarsAndPercentageTexts)
{
    VQCMY cmy;
    cmy.SetColor(PackRGB(127, 255, 255)); // cyan 128: filled to x = 150
    const QImage image = render(cmy);
    EXPECT_EQ(rgbAt(image, 20, 30), rgb(0, 255, 255));
    EXPECT_EQ(rgbAt(image, 5, 20), 0u) << "outline";
    EXPECT_EQ(rgbAt(image, 149, 20), 0u) << "fill and empty part share this line";
    EXPECT_EQ(rgbAt(image, 200, 30), rgb(255, 255, 255));
    EXPECT_EQ(rgbAt(image, 294, 30), 0u);
    EXPECT_EQ(rgbAt(image, 20, 84), rgb(255, 255, 255)) << "magenta 0 is all empty";

    // "0%" of magenta is centred in its bar: dark pixels there, none in the bar's far end.
    auto darkIn = [&](const QRect& r) {
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(darkIn(QRect(100, 60, 90, 26)), 0);
    EXPECT_EQ(darkIn(QRect(220, 60, 60, 26)), 0);
}

// At 8 x 8 the two margins of 5 already need more than the whole side, so no length is left for a
// bar. There are no expectations: the test passes if painting, dragging and setting an ink all
// return.
TEST_F(CMYTest, TinyControlsPaintAndDragWithoutFault)
{
    for (TKindCMY kind : { TKindCMY::Horizontal, TKindCMY::Vertical }) {
        VQCMY cmy;
        cmy.SetCMYKind(kind);
        cmy.resize(8, 8);
        render(cmy);
        press(cmy, { 2, 2 });
        move(cmy, { 3, 3 }, Qt::LeftButton);
        cmy.SetCyan(200);
        render(cmy);
    }
}

} // namespace
