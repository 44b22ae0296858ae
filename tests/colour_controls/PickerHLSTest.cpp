// The HLS picker: layout geometry, setters and their events, mouse mapping in
// both layout families, and spot checks of the drawn disc, triangle and ring.
#include "colour/ColorConversions.h"
#include "colour_controls/VQHLS.h"
#include "colour_controls/PickerTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

using namespace picker_test;

namespace {

class HLSTest : public ::testing::Test {
protected:
    // Records the events in the order they fire: H, L, S, C.
    void record(VQHLS& hls)
    {
        // The handlers capture the fixture, and tests call this after any setup whose events
        // should not be counted.
        hls.OnHueChange = [this](QObject*) { events += 'H'; };
        hls.OnLigChange = [this](QObject*) { events += 'L'; };
        hls.OnSatChange = [this](QObject*) { events += 'S'; };
        hls.OnColorChange = [this](QObject*) { events += 'C'; };
    }

    // Expected colour in the same 0x00RRGGBB form as rgbAt. Hue is in degrees, lightness and
    // saturation are fractions from 0 to 1, unlike the whole percentages of the setters.
    static uint32_t hlsPixel(double hue, double lightness, double saturation)
    {
        uint8_t r, g, b;
        HLSToRGB(hue, lightness, saturation, r, g, b);
        return rgb(r, g, b);
    }

    // One letter for each event since the last clear, so a comparison checks both the order and
    // the absence of extra events.
    std::string events;
};

// The expected values fit a unit a = (long side - 6) / 7, with each image 3a wide and a gap of a
// between them. For 174 that is 24, so the images are 72 wide and the second starts at 96. The
// radius is (side - 1) / 2 in whole numbers: 35 for 72 and 37 for 75.
TEST_F(HLSTest, SeparationGeometry)
{
    VQHLS hls;
    hls.resize(174, 80);
    hls.CalculatePosition();
    EXPECT_EQ(hls.Geometry().HSRect, QRect(0, 0, 72, 72));
    EXPECT_EQ(hls.Geometry().LRect, QRect(96, 0, 72, 72));
    EXPECT_EQ(hls.Geometry().R, 35);

    hls.SetHLSKind(TKindHLS::VSeparation);
    hls.resize(80, 181); // a = 25: 75 is odd
    hls.CalculatePosition();
    EXPECT_EQ(hls.Geometry().HSRect, QRect(0, 0, 75, 75));
    EXPECT_EQ(hls.Geometry().LRect, QRect(0, 100, 75, 75));
    EXPECT_EQ(hls.Geometry().R, 37);
}

// The smaller side, 155, is odd and loses 5, which keeps the image size even at 150. The ring runs
// from Ri = 60 to R = 75 with its middle at Rm = 60 + 7.
TEST_F(HLSTest, UnionGeometry)
{
    VQHLS hls;
    hls.SetHLSKind(TKindHLS::Union);
    hls.resize(156, 155);
    hls.CalculatePosition();
    const VQHLS::TGeometry& g = hls.Geometry();
    EXPECT_EQ(g.HSRect, QRect(2, 2, 150, 150));
    EXPECT_EQ(g.R, 75);
    EXPECT_EQ(g.Ri, 60);
    EXPECT_EQ(g.Rh, 7);
    EXPECT_EQ(g.Rm, 67);
    // The triangle stands in the inner circle of radius 60: half its height is 60 sin 60° = 51.96,
    // cut to 51, and its left edge is at 75 - 30 = 45. It narrows to a tip at x = 135, so the
    // slope K is 51 over 90, and C0 is 135 K = 76.5, cut to 76.
    EXPECT_EQ(g.Ht, 51);
    EXPECT_EQ(g.X0, 45);
    EXPECT_DOUBLE_EQ(g.K, 51.0 / 90);
    EXPECT_EQ(g.C0, 76);

    hls.resize(160, 160); // even: minus 4
    hls.CalculatePosition();
    EXPECT_EQ(hls.Geometry().ImageSize, 156);
}

TEST_F(HLSTest, SettersClampAndFireTheirEventThenColour)
{
    VQHLS hls;
    record(hls);
    const struct {
        // Each value must differ from the hue left by the row before, since an unchanged hue fires
        // nothing. Too large a value becomes 359, yet 360 itself is accepted.
        int value, hue;
    } hues[] = { { 361, 359 }, { 360, 360 }, { -5, 0 }, { 200, 200 } };
    for (const auto& c : hues) {
        hls.SetHue(c.value);
        EXPECT_EQ(hls.GetHue(), c.hue) << c.value;
    }
    EXPECT_EQ(events, "HCHCHCHC");

    events.clear();
    hls.SetHue(200);
    EXPECT_EQ(events, "") << "an unchanged value fires nothing";

    hls.SetLig(120);
    hls.SetSat(-3);
    EXPECT_EQ(hls.GetLig(), 100);
    EXPECT_EQ(hls.GetSat(), 0);
    EXPECT_EQ(events, "LCSC") << "-3 differs from 0 before it is clamped";

    hls.SetLig(50);
    hls.SetSat(100);
    hls.SetHue(0);
    // The two getters hold the same red in opposite byte orders: COLORREF keeps red in the lowest
    // byte, the quad in the third.
    EXPECT_EQ(hls.GetColor(), 0x0000FFu) << "pure red as COLORREF";
    EXPECT_EQ(hls.GetRGBQuad(), 0xFF0000u);
}

TEST_F(HLSTest, SetColorTakesHLSButKeepsHueOfGreys)
{
    VQHLS hls;
    // Set before recording, so the string holds only the events of SetColor.
    hls.SetHue(120);
    record(hls);

    // A grey has no hue of its own, so the 120 set above has to survive. The colour event comes
    // first here, while the single setters fire it last.
    hls.SetColor(PackRGB(128, 128, 128));
    EXPECT_EQ(hls.GetHue(), 120);
    EXPECT_EQ(hls.GetSat(), 0);
    EXPECT_EQ(hls.GetLig(), 50);
    EXPECT_EQ(hls.GetColor(), PackRGB(128, 128, 128)) << "the given colour stays";
    EXPECT_EQ(events, "CHLS");

    hls.SetColor(PackRGB(0, 0, 255));
    EXPECT_EQ(hls.GetHue(), 240);
    EXPECT_EQ(hls.GetLig(), 50);
    EXPECT_EQ(hls.GetSat(), 100);

    // Black is a grey as well, so the hue stays at the 240 of the blue before it.
    hls.SetColor(0);
    EXPECT_EQ(hls.GetLig(), 0);
    EXPECT_EQ(hls.GetSat(), 0);
    EXPECT_EQ(hls.GetHue(), 240);

    events.clear();
    hls.SetColor(0);
    EXPECT_EQ(events, "CHLS") << "an unchanged colour still fires every event";
}

TEST_F(HLSTest, SeparationClicksMapToHueSaturationAndLightness)
{
    VQHLS hls;
    hls.resize(174, 80); // R = 35, lightness image at x 96
    record(hls);

    // At the centre both offsets are 0. The arctangent is then 0, and a point not to the right of
    // the centre has 180 added.
    press(hls, { 35, 35 });
    EXPECT_EQ(hls.GetHue(), 180);
    EXPECT_EQ(hls.GetSat(), 0);
    EXPECT_EQ(events, "HSC");

    press(hls, { 35, 0 });
    EXPECT_EQ(hls.GetHue(), 90);
    EXPECT_EQ(hls.GetSat(), 100);

    press(hls, { 10, 60 }); // lower left: atan2(25, 25) + 180
    EXPECT_EQ(hls.GetHue(), 225);
    EXPECT_EQ(hls.GetSat(), 100) << "35.4 pixels from the centre of a radius of 35";
    // The offset is 10 right and 10 down, which is 315 degrees. The distance of 14.14 over the
    // radius of 35 gives 40.4, cut to 40.
    press(hls, { 45, 45 });
    EXPECT_EQ(hls.GetHue(), 315);
    EXPECT_EQ(hls.GetSat(), int(std::sqrt(200.0) * 100 / 35));

    events.clear();
    // In the lightness image only the row counts: the lightness is 50% plus the height above row
    // 35 over 70. Row 71 would give 50 - 36 * 100 / 70, just under 0, hence the clamp.
    press(hls, { 96 + 5, 35 });
    EXPECT_EQ(hls.GetLig(), 50);
    EXPECT_EQ(events, "LC");
    press(hls, { 96 + 5, 71 });
    EXPECT_EQ(hls.GetLig(), 0) << "below the triangle clamps to 0";
    press(hls, { 96, 0 });
    EXPECT_EQ(hls.GetLig(), 100);

    events.clear();
    press(hls, { 80, 75 }); // between and below the images
    EXPECT_EQ(events, "C");
    // This point would set lightness 50 with the left button, so a value still at 100 shows the
    // click was ignored.
    press(hls, { 96 + 5, 35 }, Qt::RightButton);
    EXPECT_EQ(hls.GetLig(), 100) << "only the left button picks";
}

TEST_F(HLSTest, MovesPickOnlyWithTheLeftButtonAlone)
{
    VQHLS hls;
    hls.resize(174, 80);
    record(hls);

    // Each rejected move aims at a point that would set hue 90, so a hue still at 0 proves that
    // nothing was picked.
    move(hls, { 35, 0 }, Qt::NoButton);
    EXPECT_EQ(hls.GetHue(), 0);
    move(hls, { 35, 0 }, Qt::LeftButton | Qt::RightButton);
    move(hls, { 35, 0 }, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(hls.GetHue(), 0);
    EXPECT_EQ(events, "");

    move(hls, { 35, 0 }, Qt::LeftButton);
    EXPECT_EQ(hls.GetHue(), 90);
    EXPECT_EQ(events, "HSC");
}

TEST_F(HLSTest, UnionButtonDownChoosesRingOrTriangleDrag)
{
    VQHLS hls;
    hls.SetHLSKind(TKindHLS::Union);
    hls.resize(156, 155); // image at (2, 2), R 75, ring from 60
    record(hls);
    const QPoint centre(2 + 75, 2 + 75);

    // The distance of 67 falls between the inner radius 60 and the outer 75, so this press takes
    // the ring.
    press(hls, centre + QPoint(0, -67));
    EXPECT_EQ(hls.GetHue(), 90);
    EXPECT_EQ(events, "HC");

    events.clear();
    // A press inside the ring starts a triangle drag, and the moves below go on with it until the
    // next press.
    press(hls, centre);
    EXPECT_EQ(hls.GetLig(), 50);
    // The saturation is the distance from the triangle's left edge, 75 - 45 = 30, over the full
    // width of about 90 at the middle row, cut to 33.
    EXPECT_EQ(hls.GetSat(), (75 - 45) * 100 / int(51 / (51.0 / 90)));
    EXPECT_EQ(events, "LSC");

    events.clear();
    move(hls, centre + QPoint(-67, 0), Qt::LeftButton);
    EXPECT_EQ(hls.GetHue(), 90) << "the ring does not move during a triangle drag";
    EXPECT_EQ(events, "HC") << "but its event fires";

    events.clear();
    move(hls, centre + QPoint(0, -20), Qt::LeftButton);
    EXPECT_EQ(hls.GetLig(), (51 + 20) * 100 / 102);
    EXPECT_EQ(events, "LSC");

    events.clear();
    const int lig = hls.GetLig(), sat = hls.GetSat(), hue = hls.GetHue();
    // The point is 73 left and 73 above the centre, about 103 away and so past the radius of 75.
    press(hls, { 4, 4 }); // inside the image, beyond the ring
    EXPECT_EQ(events, "C");
    EXPECT_EQ(hls.GetLig(), lig);
    EXPECT_EQ(hls.GetSat(), sat);
    EXPECT_EQ(hls.GetHue(), hue);
}

TEST_F(HLSTest, SeparationDrawsDiscTriangleAndInvertingMarkers)
{
    VQHLS hls;
    hls.resize(174, 80);
    hls.SetLig(50);
    // Hue 0 at full saturation puts the marker at the disc's right edge, x = 35 + 35, away from
    // the plain disc pixels read below.
    hls.SetSat(100); // hue 0: marker box around (70, 35)
    const QImage image = render(hls);
    const uint32_t face = hls.palette().color(QPalette::Button).rgb() & 0xFFFFFF;
    const double deg = 180 / std::numbers::pi;

    EXPECT_EQ(rgbAt(image, 0, 0), face) << "outside the disc";
    EXPECT_EQ(rgbAt(image, 80, 40), face) << "between the images";
    EXPECT_EQ(rgbAt(image, 35, 15), hlsPixel(90, 0.5, 20 / 35.0)) << "above the centre";
    // This point is left of and below the centre, so its angle is atan2(20, 10) + 180, about 243
    // degrees.
    EXPECT_EQ(rgbAt(image, 35 - 10, 35 + 20), hlsPixel(std::atan2(20.0, 10.0) * deg + 180, 0.5,
                                                  std::sqrt(500.0) / 35));
    // Markers are drawn by inverting, so the expected value is the disc's own colour at 34 right
    // and 2 up with all its 24 bits flipped.
    EXPECT_EQ(rgbAt(image, 69, 33), 0xFFFFFF ^ hlsPixel(std::atan2(2.0, 34.0) * deg, 0.5, std::sqrt(1160.0) / 35))
        << "the saturation marker inverts the disc";

    // Lightness triangle of hue 0: row 35 - p has lightness 0.5 + p / 70.
    EXPECT_EQ(rgbAt(image, 96 + 0, 35 - 10), hlsPixel(0, 0.5 + 10 / 70.0, 0.0));
    // Row 35 - p is 70 - 2p pixels wide and saturation runs from 0 to 1 across it. For p = 10 the
    // width is 50, so 10 pixels in give 0.2.
    EXPECT_EQ(rgbAt(image, 96 + 10, 35 - 10), hlsPixel(0, 0.5 + 10 / 70.0, 10 / 50.0));
    EXPECT_EQ(rgbAt(image, 96 + 10, 35), 0xFFFFFF ^ hlsPixel(0, 0.5, 10 / 70.0)) << "the lightness bar";
    // At 60 pixels in, this row of width 50 has already ended.
    EXPECT_EQ(rgbAt(image, 96 + 60, 35 - 10), face) << "beyond the triangle's slope";
}

TEST_F(HLSTest, UnionDrawsRingAndTriangle)
{
    VQHLS hls;
    hls.SetHLSKind(TKindHLS::Union);
    hls.resize(156, 155);
    hls.SetHue(120);
    const QImage image = render(hls);
    hls.CalculatePosition();
    const VQHLS::TGeometry& g = hls.Geometry();
    const uint32_t face = hls.palette().color(QPalette::Button).rgb() & 0xFFFFFF;
    const int cx = 2 + g.R, cy = 2 + g.R;

    EXPECT_EQ(rgbAt(image, cx, cy - 65), hlsPixel(90, 0.5, 1.0)) << "top of the ring";
    EXPECT_EQ(rgbAt(image, cx - 65, cy + 1), hlsPixel(std::atan2(1.0, 65.0) * 180 / std::numbers::pi + 180, 0.5, 1.0));
    EXPECT_EQ(rgbAt(image, 3, 3), face) << "outside the ring";

    // Row p of the triangle ends at (C0 - p) / K from the image's left, and saturation is the
    // share of the way there from X0. The middle row is 76 / (51 / 90) - 45, about 89 wide; 20
    // rows up it is about 54.
    const double w = g.C0 / g.K - g.X0;
    EXPECT_EQ(rgbAt(image, 2 + g.X0 + 10, cy), hlsPixel(120, 0.5, 10 / w)) << "middle row of the triangle";
    const double w20 = (g.C0 - 20) / g.K - g.X0;
    EXPECT_EQ(rgbAt(image, 2 + g.X0 + 5, cy - 20), hlsPixel(120, (g.Ht + 20) / (2.0 * g.Ht), 5 / w20));
    EXPECT_EQ(rgbAt(image, 2 + g.X0 - 3, cy), face) << "left of the triangle";

    // Hue 120: the ring marker is centred at (R + cos h Rm, R - sin h Rm).
    const double h = 120 * std::numbers::pi / 180;
    // The marker's centre is cut to a whole pixel, (41, 16) in the image, so the colour beneath
    // must be worked out from that pixel and not from hue 120 itself.
    const int mx = 2 + int(g.R + std::cos(h) * g.Rm), my = 2 + int(g.R - std::sin(h) * g.Rm);
    const uint32_t under = hlsPixel(std::atan2(double(g.R - (my - 2)), double(mx - 2 - g.R)) * 180 / std::numbers::pi,
        0.5, 1.0);
    EXPECT_EQ(rgbAt(image, mx, my), 0xFFFFFF ^ under);
}

TEST_F(HLSTest, TinySizesPaintAndPickWithoutFault)
{
    // The sizes go down to 1 x 1, which is less than the margins the geometry takes off, so
    // painting and picking run with images that have no room.
    for (TKindHLS kind : { TKindHLS::HSeparation, TKindHLS::VSeparation, TKindHLS::Union }) {
        for (const QSize size : { QSize(1, 1), QSize(6, 6), QSize(12, 9) }) {
            VQHLS hls;
            hls.SetHLSKind(kind);
            hls.resize(size);
            render(hls);
            press(hls, { 1, 1 });
            move(hls, { 2, 2 }, Qt::LeftButton);
            EXPECT_GE(hls.GetLig(), 0);
        }
    }
}

} // namespace
