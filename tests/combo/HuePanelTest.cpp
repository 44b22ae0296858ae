// The hue panel: its two pictures and the points on them, and shifts that
// always start from the base copy so that going back restores the colours.
#include "colour/ColorConversions.h"
#include "colour/Palette.h"
#include "combo/HuePanel.h"

#include <QSpinBox>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Reads the hue in degrees. It says nothing useful about a grey, so the disc's centre is tested by
// comparing channels instead.
double hueOf(QRgb c)
{
    double h, l, s;
    RGBToHLS(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)), h, l, s);
    return h;
}

TEST(HuePanelTest, DiscAndTrianglePixels)
{
    const QColor face(0xF0, 0xF0, 0xF0);
    const QImage disc = HueSatDisc(face);
    ASSERT_EQ(disc.size(), QSize(65, 65));
    // The probes sit about two pixels inside the rim. EXPECT_NEAR does not wrap at 360, so the
    // probe for hue 0 lies exactly in the centre's row, where the angle cannot slip to 359.
    struct Probe {
        int x, y;
        double hue;
    };
    // Hue is the mathematical angle: 0 right, 90 up, 180 left, 270 down.
    for (const Probe& p : { Probe { 62, 32, 0 }, Probe { 32, 2, 90 }, Probe { 2, 33, 180 }, Probe { 32, 62, 270 } })
        EXPECT_NEAR(hueOf(disc.pixel(p.x, p.y)), p.hue, 3) << p.x << "," << p.y;
    EXPECT_EQ(QColor(disc.pixel(64, 32)), QColor(255, 0, 0)) << "full saturation at the rim";
    EXPECT_EQ(QColor(disc.pixel(0, 0)), face) << "corners stay button face";
    EXPECT_EQ(QColor(disc.pixel(32, 0)), face) << "row 0 stays button face";
    const QRgb centre = disc.pixel(32, 32);
    EXPECT_TRUE(qRed(centre) == qGreen(centre) && qGreen(centre) == qBlue(centre)) << "grey at the centre";

    const QImage triangle = LightnessTriangle(120, face);
    EXPECT_EQ(QColor(triangle.pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(triangle.pixel(0, 64)), QColor(Qt::black));
    EXPECT_EQ(QColor(triangle.pixel(64, 32)), QColor(0, 255, 0)) << "the full colour of hue 120";
    EXPECT_EQ(QColor(triangle.pixel(64, 0)), face) << "outside the triangle";
}

TEST(HuePanelTest, PointsOfThePictures)
{
    struct Row {
        int x, y, hue, saturation;
    };
    // Saturation is the distance from the centre (32, 32) as a percentage of the radius 32, cut to
    // an integer and capped at 100. For (48, 16) the distance is 22.6, giving 70. The right end of
    // the centre row reports hue 360, not 0, and the centre itself 180.
    for (const Row& r : { Row { 64, 32, 360, 100 }, Row { 32, 0, 90, 100 }, Row { 0, 32, 180, 100 },
             Row { 32, 64, 270, 100 }, Row { 32, 32, 180, 0 }, Row { 48, 16, 45, 70 }, Row { 100, 100, 315, 100 } }) {
        const QPoint hs = HueSatFromPoint(r.x, r.y);
        EXPECT_EQ(hs.x(), r.hue) << r.x << "," << r.y;
        EXPECT_EQ(hs.y(), r.saturation) << r.x << "," << r.y;
    }
    // Lightness falls from 100 at y 0 to 0 at y 63 and is held at those ends outside the picture.
    // Row 31 gives 100 - 49.2, expected as 51.
    for (auto [y, lightness] : { std::pair { 0, 100 }, std::pair { 63, 0 }, std::pair { 80, 0 }, std::pair { 31, 51 },
             std::pair { -5, 100 } })
        EXPECT_EQ(LightnessFromPoint(y), lightness) << "y " << y;
}

TEST(HuePanelTest, ShiftsStartFromTheBaseAndComeBackWithoutDrift)
{
    TPalette palette;
    palette.SetRGB(5, 200, 40, 30);
    palette.SetRGB(6, 30, 90, 200);
    palette.SetRGB(7, 128, 128, 128);
    palette.SetRGB(8, 1, 2, 3);
    const TPalette original = palette;
    THuePanel panel(nullptr);
    int shifts = 0;
    bool changed = false;
    // Keeps a true once seen, so a later call with false cannot hide it.
    panel.OnShifted = [&](bool c) {
        ++shifts;
        changed = changed || c;
    };
    // An empty pool is refused, and the count of one shift below shows that this call applied
    // none.
    ASSERT_FALSE(panel.Open(&palette, {}));
    ASSERT_TRUE(panel.Open(&palette, { 5, 6, 7 }));
    EXPECT_EQ(shifts, 1) << "opening applies the truncated means once";
    // Opening may already move a colour, because the means are cut to whole percents. The value to
    // return to is therefore this one, not the original.
    const uint32_t opened5 = palette.GetColorRef(5);
    const int hue = panel.comboseHue->value();
    // The rounds pass through saturation 0, where hue is lost. Shifts stacked on the current
    // colours could not recover from that.
    for (int round = 0; round < 20; ++round) {
        panel.comboseHue->setValue((hue + 37 * (round + 1)) % 360);
        panel.comboseLig->setValue(round % 2 ? 90 : 10);
        panel.comboseSat->setValue(round % 3 ? 0 : 100);
    }
    EXPECT_NE(palette.GetColorRef(5), opened5);
    // The means are fractions, so they are scaled and truncated to whole percents to reach the
    // start values again.
    panel.comboseSat->setValue(int(panel.Means.Saturation * 100));
    panel.comboseLig->setValue(int(panel.Means.Lightness * 100));
    panel.comboseHue->setValue(hue);
    EXPECT_EQ(palette.GetColorRef(5), opened5) << "back at the start values, the colour is the opened one";
    EXPECT_EQ(palette.GetColorRef(8), original.GetColorRef(8)) << "entries outside the pool stay";
    EXPECT_TRUE(changed) << "typed values count as a change, saturation too";

    changed = false;
    // Height 0 in the lightness picture stands for 100. The flag was cleared just before, so only
    // this drag can set it.
    panel.ComboImageL->OnMove(QPoint(10, 0), true);
    EXPECT_EQ(panel.comboseLig->value(), 100);
    EXPECT_TRUE(changed) << "a drag that moves the lightness counts";
    double h, l, s;
    palette.GetHLS(6, h, l, s);
    EXPECT_NEAR(l, 1.0, 0.01) << "lightness stops at white";
}

} // namespace
