// The canvas ruler: tick spacing, levels and labels for dots, centimetres
// and inches at several zooms and DPIs, the strips drawn for each
// coordinate system, and the inverting position marks.
#include "views/VQRuler2D.h"

#include <QPalette>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr QRgb Black = 0xFF000000;
constexpr QRgb White = 0xFFFFFFFF;

struct TickCase {
    const char* name;
    TUnit unit;
    int dpi;
    double zoom;
    double step;  // screen pixels between ticks
    int64_t labelEvery;  // tick numbers between labels
    std::vector<std::pair<int64_t, QString>> labels;
    std::vector<std::pair<int64_t, int>> levels;
};

TEST(VQRuler2DTicks, SpacingLevelsAndLabels)
{
    const TickCase cases[] = {
        {"cm 300 dpi 1:1: a tick a millimetre", uCm, 300, 1.0, 300 / 2.54 / 10, 10,
            {{10, "1.00"}, {20, "2.00"}, {0, "0.00"}}, {{0, 0}, {5, 2}, {1, 3}, {15, 2}, {20, 0}}},
        {"cm 300 dpi 4:1: a tick every 0.1 mm", uCm, 300, 4.0, 4 * 300 / 2.54 / 100, 10,
            {{10, "0.10"}, {20, "0.20"}}, {{10, 0}, {5, 2}}},
        {"cm 300 dpi 1:4: a tick a centimetre", uCm, 300, 0.25, 0.25 * 300 / 2.54, 10,
            {{10, "10.00"}, {20, "20.00"}}, {{5, 2}, {10, 0}}},
        {"inch 300 dpi 1:1: a tick every 1/64", uInch, 300, 1.0, 300.0 / 64, 8,
            {{8, "1/8"}, {16, "1/4"}, {24, "3/8"}, {32, "1/2"}, {40, "5/8"}, {48, "3/4"}, {56, "7/8"}, {64, "1"},
                {72, "9/8"}},
            {{8, 1}, {9, 2}, {64, 1}}},
        {"inch 160 dpi 1:2", uInch, 160, 0.5, 80.0 / 8, 8, {{8, "1"}, {16, "2"}}, {{8, 1}, {4, 2}}},
        {"dots 1:1: a tick every 10 dots", uDot, 160, 1.0, 10, 10, {{10, "1.00"}, {20, "2.00"}},
            {{5, 2}, {10, 0}, {3, 3}}},
        {"dots 1:8: ticks every 100 dots", uDot, 160, 0.125, 12.5, 10, {{10, "10.00"}}, {{10, 0}}},
        {"dots 16:1: every dot", uDot, 160, 16, 16, 10, {{10, "0.10"}}, {{10, 0}}},
        {"cm 1000 dpi exactly 1:1 subdivides", uCm, 1000, 1.0, 1000 / 2.54 / 100, 10, {{10, "0.10"}}, {}},
        {"cm 1000 dpi just below 1:1 does not", uCm, 1000, 0.999, 0.999 * 1000 / 2.54 / 10, 10, {{10, "1.00"}}, {}},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TRulerScale scale = VQRuler2D::ScaleFor(c.unit, c.dpi, c.zoom);
        EXPECT_NEAR(double(scale.Step), c.step, 1e-9);
        EXPECT_EQ(scale.Divisions, c.labelEvery);
        for (const auto& [number, text] : c.labels)
            EXPECT_EQ(VQRuler2D::TickLabel(c.unit, scale, number), text) << number;
        EXPECT_EQ(VQRuler2D::TickLabel(c.unit, scale, c.labelEvery + 1), QString());
        for (const auto& [number, level] : c.levels)
            EXPECT_EQ(VQRuler2D::TickLevel(c.unit, number), level) << number;
    }
}

TEST(VQRuler2DTicks, TheFirstTickIsAtTheOriginOrTheNextOne)
{
    const TRulerScale dots = VQRuler2D::ScaleFor(uDot, 160, 1.0);
    std::vector<TRulerTick> ticks = VQRuler2D::TicksFor(dots, 20, 1.0, 35);
    ASSERT_EQ(ticks.size(), 4u);  // 0, 10, 20, 30
    EXPECT_EQ(ticks[0].Number, 2);
    EXPECT_EQ(double(ticks[0].Offset), 0.0);
    EXPECT_EQ(ticks[3].Number, 5);

    ticks = VQRuler2D::TicksFor(dots, 15, 1.0, 30);
    ASSERT_EQ(ticks.size(), 3u);  // 5, 15, 25
    EXPECT_EQ(ticks[0].Number, 2);
    EXPECT_EQ(double(ticks[0].Offset), 5.0);

    // At 1:4 the start counts in screen pixels: 400 dots are 100 pixels.
    const TRulerScale quarter = VQRuler2D::ScaleFor(uDot, 160, 0.25);
    ticks = VQRuler2D::TicksFor(quarter, 400, 0.25, 1);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].Number * quarter.Value * 100, 400);
}

TEST(VQRuler2DTicks, NoScaleMeansNoTicksAndNoEndlessLoop)
{
    const TRulerScale none = VQRuler2D::ScaleFor(uCm, 0, 1.0);
    EXPECT_EQ(double(none.Step), 0.0);
    EXPECT_TRUE(VQRuler2D::TicksFor(none, 10, 1.0, 500).empty());
    EXPECT_TRUE(VQRuler2D::TicksFor(VQRuler2D::ScaleFor(uDot, 160, 0.0), 0, 0.0, 500).empty());

    VQRuler2D ruler;
    ruler.SetDPI(0);
    ruler.SetDPI(65536);
    EXPECT_EQ(ruler.DPI, 160);
    ruler.SetDPI(1);
    EXPECT_EQ(ruler.DPI, 1);
    ruler.SetDPI(65535);
    EXPECT_EQ(ruler.DPI, 65535);
    ruler.SetZoom(0);
    ruler.SetZoom(-2);
    ruler.SetZoom(std::nan(""));
    EXPECT_EQ(ruler.Zoom, 1.0);
}

// Every resolution a design may have keeps the ticks at least a pixel
// apart, so a strip draws no more ticks than it has pixels.
TEST(VQRuler2DTicks, AnyResolutionGivesAtMostATickAPixel)
{
    for (TUnit unit : { uDot, uInch, uCm })
        for (int dpi : { 1, 2, 7, 50, 1200, 2400, 65535 })
            for (double zoom : { 1.0 / 16, 0.5, 1.0, 4.0, 16.0 }) {
                SCOPED_TRACE(testing::Message() << int(unit) << " " << dpi << " dpi at " << zoom);
                const TRulerScale scale = VQRuler2D::ScaleFor(unit, dpi, zoom);
                EXPECT_GE(double(scale.Step), 1.0);
                EXPECT_LE(VQRuler2D::TicksFor(scale, 100000, zoom, 2000).size(), 2000u);
                EXPECT_GT(double(scale.Value), 0.0);
            }
    VQRuler2D ruler;
    ruler.resize(400, 300);
    ruler.SetUnit(uCm);
    ruler.SetZoom(16);
    ruler.SetDPI(1);
    ruler.SetDPI(65535);
    ruler.SetZoom(1.0 / 16);
    ruler.SetDPI(1);
    EXPECT_FALSE(ruler.pixels().isNull());
}

class VQRuler2DDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ruler.resize(200, 150);
        ruler.Paint();
    }

    QRgb at(int x, int y) const { return ruler.pixels().pixel(x, y); }

    VQRuler2D ruler;
};

TEST_F(VQRuler2DDrawing, TopLeftStripsWithTicksOfEachLevel)
{
    const QRgb face = QPalette().color(QPalette::Button).rgb();
    EXPECT_EQ(at(10, 10), face);  // the corner square
    EXPECT_EQ(at(60, 20), White);
    for (const QPoint p : {QPoint(24, 0), QPoint(199, 0), QPoint(199, 23), QPoint(120, 23), QPoint(0, 149),
             QPoint(23, 149), QPoint(0, 80)})
        EXPECT_EQ(at(p.x(), p.y()), Black) << p.x() << "," << p.y();
    // Dots at 1:1: a tick every 10 pixels from x 24. Tick 6 (level 3) ends
    // 18 pixels from the outer edge, tick 5 (level 2) 12, tick 10 (level 0)
    // spans the strip; each line leaves out its end point. (Ticks under the
    // labels are not looked at: the labels cover them.)
    EXPECT_EQ(at(84, 19), Black);
    EXPECT_EQ(at(84, 18), White);
    EXPECT_EQ(at(74, 13), Black);
    EXPECT_EQ(at(74, 12), White);
    EXPECT_EQ(at(124, 1), Black);
    // The vertical strip the same way from y 24.
    EXPECT_EQ(at(19, 54), Black);
    EXPECT_EQ(at(18, 54), White);
    EXPECT_EQ(at(13, 74), Black);
    EXPECT_EQ(at(12, 74), White);

    // Without degrees the strips stay, the ticks go.
    ruler.SetDegree(false);
    EXPECT_EQ(at(84, 19), White);
    EXPECT_EQ(at(74, 13), White);
    EXPECT_EQ(at(199, 0), Black);
}

TEST_F(VQRuler2DDrawing, BottomLeftStripsCountUpwards)
{
    ruler.SetCoordinateSystem(csBottomLeft);
    // Horizontal strip along the bottom, vertical strip from the bottom up.
    EXPECT_EQ(at(24, 126), Black);
    EXPECT_EQ(at(199, 149), Black);
    EXPECT_EQ(at(0, 0), Black);
    EXPECT_EQ(at(10, 140), QPalette().color(QPalette::Button).rgb());
    // Tick 6 of the horizontal strip at x 84 from the inner edge y 126 down
    // to y 150 - 18 = 132, left out.
    EXPECT_EQ(at(84, 131), Black);
    EXPECT_EQ(at(84, 132), White);
    // Tick 3 of the vertical strip at y = 150 - 24 - 1 - 30 = 95.
    EXPECT_EQ(at(19, 95), Black);
    EXPECT_EQ(at(18, 95), White);
}

TEST_F(VQRuler2DDrawing, PositionMarksInvertAndComeOffAgain)
{
    const QImage plain = ruler.pixels();
    ruler.PositionBar(QPoint(30, 40));
    // x = 30 + 24: a dotted line down the horizontal strip.
    EXPECT_EQ(at(54, 0), plain.pixel(54, 0) ^ 0x00FFFFFF);
    EXPECT_EQ(at(54, 3), plain.pixel(54, 3));  // a gap of the dots
    EXPECT_EQ(at(0, 64), plain.pixel(0, 64) ^ 0x00FFFFFF);
    const QImage marked = ruler.pixels();

    ruler.PositionBar(QPoint(30, 40));  // the same point: removed and drawn again
    EXPECT_EQ(ruler.pixels(), marked);
    EXPECT_EQ(ruler.grab().toImage().convertToFormat(QImage::Format_RGB32), marked);  // what the screen shows
    ruler.PositionBar(QPoint(80, 90));
    EXPECT_EQ(at(54, 0), plain.pixel(54, 0));
    EXPECT_EQ(at(104, 0), plain.pixel(104, 0) ^ 0x00FFFFFF);

    // A setter with the value it has keeps the marks; a new value repaints
    // and forgets them, so the next marks do not disturb the new strips.
    const QImage before = ruler.pixels();
    ruler.SetStartX(0);
    EXPECT_EQ(ruler.pixels(), before);
    ruler.SetStartX(5);
    ruler.SetStartX(0);
    EXPECT_EQ(ruler.pixels(), plain);
    ruler.PositionBar(QPoint(30, 40));
    EXPECT_EQ(ruler.pixels(), marked);
}

// A ruler drawn afresh with the settings of `shown`, for comparing pixels.
QImage freshPixels(const VQRuler2D& shown)
{
    VQRuler2D fresh;
    fresh.resize(shown.size());
    fresh.SetThick(shown.Thick);
    fresh.SetCoordinateSystem(shown.CoordinateSystem);
    fresh.SetDPI(shown.DPI);
    fresh.SetZoom(shown.Zoom);
    fresh.SetStartX(shown.StartX);
    fresh.SetStartY(shown.StartY);
    fresh.Paint();
    return fresh.pixels();
}

TEST_F(VQRuler2DDrawing, SettersHeldForAZoomStepRepaintOnceAtTheEnd)
{
    const QImage before = ruler.pixels();
    {
        const TRulerUpdate once(&ruler);
        ruler.SetStartX(300);
        ruler.SetStartY(120);
        ruler.SetZoom(0.5);
        EXPECT_EQ(ruler.pixels(), before);  // nothing drawn halfway
    }
    EXPECT_NE(ruler.pixels(), before);
    EXPECT_EQ(ruler.pixels(), freshPixels(ruler));
    // A scope where nothing changed leaves the pixels, marks included.
    ruler.PositionBar(QPoint(30, 40));
    const QImage marked = ruler.pixels();
    {
        const TRulerUpdate once(&ruler);
        ruler.SetStartX(300);
    }
    EXPECT_EQ(ruler.pixels(), marked);
}

// Labels wider than a thin strip reach into the inside; a repaint that
// clears only what was drawn must still take away every old label.
TEST_F(VQRuler2DDrawing, RepaintsLeaveNothingOfEarlierLabels)
{
    ruler.resize(260, 220);
    ruler.SetThick(9);
    for (const TCoordinateSystem system : {csTopLeft, csBottomLeft, csBottomRight}) {
        ruler.SetCoordinateSystem(system);
        for (const int start : {0, 12345, 987654, 33, 7}) {
            ruler.PositionBar(QPoint(start + 20, start * 3 + 30));
            ruler.SetStartX(start);
            ruler.SetStartY(start * 3 + 1);
            ruler.SetZoom(start % 2 ? 0.25 : 3.0);
            ASSERT_EQ(ruler.pixels(), freshPixels(ruler)) << int(system) << " " << start;
        }
    }
}

TEST_F(VQRuler2DDrawing, TheStartScrollsTheTicks)
{
    ruler.SetStartX(15);  // the first tick is number 2, five pixels in
    EXPECT_EQ(at(29, 19), Black);
    EXPECT_EQ(at(34, 19), White);
    ruler.SetZoom(2);  // 20 pixels a tick: number 2 ten pixels in
    EXPECT_EQ(at(34, 19), Black);
    EXPECT_EQ(at(29, 19), White);
}

} // namespace
