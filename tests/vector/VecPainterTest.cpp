// The object painter on 24-bit and 8-bit targets: what each kind inks, fill
// rules, dashes of the plain-line road, text heights at a zoom, mirror
// copies and the visibility test of the screen.
#include "VecPaintTestSupport.h"
#include "VecTestSupport.h"

#include "vector/LogFont.h"
#include "vector/VecPainter.h"
#include "vector/VecScreenPaint.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace vecpaint;

// Settings arrive by value, so the palette set here for an 8-bit bitmap never reaches the caller's
// copy. Painting ends before the return, so callers read pixels only after endPaint.
void paint(kit::KitBitmap& bitmap, const TVecData& object, TVecPaintSettings settings = {})
{
    gdi::DeviceContext dc(bitmap);
    if (bitmap.bitsPerPixel == 8) {
        settings.Palette = bitmap.palette;
        // All 256 entries are offered. Those past the five design colours are zero, so they are
        // black like entry 0.
        settings.PaletteCount = 256;
    }
    TVecPainter(dc.painter(), settings).Draw(object);
    dc.endPaint();
}

// A negative height comes out one nearer zero than the plain product: -13 * 2 = -26 gives -25. A
// positive one is exact: 20 / 2 = 10. Both 8 / 16 and -3 / 8 truncate to 0 and must give 1,
// because a LOGFONT height of 0 asks for the default size.
TEST(ScaledFontHeight, FollowsTheZoomAndNeverReachesZero)
{
    struct Case {
        int32_t height, in, out, expected;
    };
    for (const Case c : { Case { -13, 2, 1, -25 }, Case { -13, 1, 1, -12 }, Case { 8, 1, 16, 1 }, Case { 20, 1, 2, 10 },
             Case { -3, 1, 8, 1 } })
        EXPECT_EQ(ScaledFontHeight(c.height, c.in, c.out), c.expected) << c.height << " at " << c.in << "/" << c.out;
}

// Lengths count in line widths: 2 and 1 at width 4 are 8 and 4 pixels. Round caps add half a width
// at each end of a dash, so the dash gives up 4 and the gap gains 4, which keeps the inked length
// at 8.
TEST(SpeedDashPattern, RoundCapsShortenDashesAndWidenGaps)
{
    TVecData object(0);
    object.DashStyle = 5;
    object.DashCount = 2;
    object.DashLengths = { 2, 1 };
    object.LineWidth = 4;
    object.RoundCaps = 1;
    EXPECT_EQ(SpeedDashPattern(object), (std::vector<int> { 4, 8 }));
    object.RoundCaps = 0;
    EXPECT_EQ(SpeedDashPattern(object), (std::vector<int> { 8, 4 }));
    // A dash no longer than the width keeps one pixel.
    object.RoundCaps = 1;
    // 0.5 * 4 = 2, less the width 4, would be -2, so the dash is held at 1. The gap is still 4 + 4
    // = 8.
    object.DashLengths = { 0.5, 1 };
    EXPECT_EQ(SpeedDashPattern(object), (std::vector<int> { 1, 8 }));
}

// The parameter is the target's bits per pixel. The colours come back in the form pixel() reads: a
// palette index on 8 bits, 0x00BBGGRR on 24.
class PainterByDepth : public ::testing::TestWithParam<int> {
protected:
    uint32_t red() const { return GetParam() == 8 ? 2u : 0x0000FFu; }
    uint32_t blue() const { return GetParam() == 8 ? 3u : 0xFF0000u; }
};

TEST_P(PainterByDepth, OpenClosedAndFilledPaths)
{
    // A triangle drawn as a poly-line: its third side only when closed.
    for (const bool closed : { false, true }) {
        kit::KitBitmap b = target(40, 40, GetParam());
        auto object = vectest::curve({ { 5, 5 }, { 35, 5 }, { 35, 35 }, { 5, 35 } });
        object->Count = 3;  // vertices in entries 0 .. 3
        object->ResizePoints(10);
        object->Points[0] = { 5, 5 };
        object->Points[1] = { 35, 5 };
        object->Points[2] = { 35, 35 };
        object->Points[3] = { 5, 35 };
        // The four corners give three drawn sides. The fourth, from (5, 35) back to (5, 5), exists
        // only through this flag, and (5, 20) lies on it.
        object->Closed = closed;
        object->AntiAlias = 0;
        paint(b, *object);
        EXPECT_EQ(pixel(b, 20, 5), red());
        EXPECT_EQ(pixel(b, 5, 20) == red(), closed) << "closed " << closed;
    }
    // A filled square path: the inside takes the fill colour, only when filled.
    for (const bool filled : { false, true }) {
        kit::KitBitmap b = target(40, 40, GetParam());
        auto square = polygonPath({ { 5, 5 }, { 35, 5 }, { 35, 35 }, { 5, 35 } }, true);
        square->Filled = filled;
        paint(b, *square);
        EXPECT_EQ(pixel(b, 20, 5), red());
        EXPECT_EQ(pixel(b, 5, 20), red());
        EXPECT_EQ(pixel(b, 20, 20), filled ? blue() : (GetParam() == 8 ? 1u : 0xFFFFFFu));
    }
}

TEST_P(PainterByDepth, WindingAndAlternateFillOfAStar)
{
    std::vector<QPointF> star;
    for (int i = 0; i < 5; ++i) {
        // Each step turns 144 degrees, so every line skips a corner and the five lines cross into
        // a star.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back({ 50 + 40 * std::cos(a), 50 + 40 * std::sin(a) });
    }
    for (const bool winding : { false, true }) {
        kit::KitBitmap b = target(100, 100, GetParam());
        auto object = polygonPath(star, true);
        object->Filled = 1;
        object->WindingFill = winding;
        paint(b, *object);
        // The centre lies in the pentagon the star's points wind around twice.
        EXPECT_EQ(pixel(b, 50, 52) == blue(), winding) << "winding " << winding;
        // A point of the star is inside either way.
        EXPECT_EQ(pixel(b, 50, 20), blue());
    }
}

TEST_P(PainterByDepth, EightBitTargetsHoldPaletteIndicesOnly)
{
    kit::KitBitmap b = target(60, 60, GetParam());
    auto ring = polygonPath({ { 5, 8 }, { 55, 20 }, { 30, 55 } }, true);
    ring->Filled = 1;
    ring->AntiAlias = 1;
    ring->LineWidth = 3.5;
    ring->LineColor = 0x0000F0;  // near red, not a palette entry
    paint(b, *ring);
    const std::set<uint32_t> found = values(b);
    // Smoothing is asked for, yet only background, red and blue may appear: 0x0000F0 has to land
    // on entry 2, and no blended edge may bring in black or green.
    if (GetParam() == 8)
        EXPECT_EQ(found, (std::set<uint32_t> { 1, 2, 3 }));
    else
        EXPECT_GT(found.size(), 3u);  // smoothed edges blend
}

TEST_P(PainterByDepth, MirrorCopiesAboutTheAxis)
{
    for (const int mode : { 1, 2 }) {
        kit::KitBitmap b = target(100, 100, GetParam());
        auto object = polygonPath({ { 10, 20 }, { 30, 20 } }, false);
        object->AntiAlias = 0;
        TVecPaintSettings settings;
        settings.MirrorMode = mode;
        settings.MirrorAxis = 50;
        // Mode 1 reflects x about the axis: 2 * 50 - 20 = 80. Mode 2 reflects y in the same way,
        // so the line at y = 20 shows again at y = 80. The original stays in both modes.
        paint(b, *object, settings);
        EXPECT_EQ(pixel(b, 20, 20), red());
        if (mode == 1) {
            EXPECT_EQ(pixel(b, 80, 20), red());
        } else {
            EXPECT_EQ(pixel(b, 20, 80), red());
        }
    }
}

TEST_P(PainterByDepth, SpeedRoadDashesRunInPixels)
{
    kit::KitBitmap b = target(80, 10, GetParam());
    auto object = polygonPath({ { 0, 5 }, { 80, 5 } }, false);
    object->DashStyle = 5;
    object->DashCount = 2;
    object->DashLengths = { 2, 1 };
    object->LineWidth = 4;
    TVecPaintSettings settings;
    settings.SpeedRoad = true;
    paint(b, *object, settings);
    // Flat caps: 8 inked, 4 clear, repeated.
    std::string row;
    // 24 columns hold two periods of 12, so the row shows both the dash lengths and that the
    // pattern starts with ink at the path's first point.
    for (int x = 0; x < 24; ++x)
        row += pixel(b, x, 5) == red() ? '#' : '.';
    EXPECT_EQ(row, "########....########....");
}

TEST_P(PainterByDepth, PlainTextIsDrawnAtTheZoomAndItsFontKept)
{
    kit::KitBitmap b = target(120, 60, GetParam());
    TVecData object(0);
    object.Kind = VecPlainText;
    object.Text = QStringLiteral("Lumora");
    object.Count = 6;
    object.Font.lfHeight = -13;
    SetFaceName(object.Font, QStringLiteral("DejaVu Sans"));
    object.LineColor = 0x0000FF;
    object.Bounds = { 2, 25, 60, 40 };
    TVecPaintSettings settings;
    // At this zoom the font height -13 becomes -25 and the box's top, 25, lands on row 50, the
    // lowest row ink may reach.
    settings.ZoomIn = 2;
    paint(b, object, settings);
    EXPECT_EQ(object.Font.lfHeight, -13);
    // Drawn above the box's top (the cell's bottom sits there), 25 pixels high.
    int top = b.height, bottom = -1;
    // Only pure red counts, so blended glyph edges are ignored. If nothing was drawn, bottom stays
    // -1 and the assertion below stops the test before the extent is judged.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (pixel(b, x, y) == red()) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_LE(bottom, 50);
    // A span above 12 rows rules out text drawn at the unscaled height.
    EXPECT_GT(bottom - top, 12);
}

INSTANTIATE_TEST_SUITE_P(Depths, PainterByDepth, ::testing::Values(24, 8));

TEST(ScreenVisibility, ABoxEndingLeftOfTheViewIsSkippedOneAtItsEdgeIsDrawn)
{
    kit::KitBitmap b = target(10, 10, 24);
    gdi::DeviceContext dc(b);
    TVecPainter painter(dc.painter(), {});
    struct Case {
        TileRect bounds;
        bool outside;
    };
    // The view's limits are inclusive: a box whose right edge is 0 or whose left edge is 10 still
    // counts as visible, although the columns run from 0 to 9. One pixel further out, at -1 or 11,
    // it is skipped.
    for (const Case c : { Case { { -50, 10, -1, 20 }, true }, Case { { -50, 10, 0, 20 }, false },
             Case { { 5, -30, 8, -1 }, true }, Case { { 5, 5, 8, 8 }, false }, Case { { 11, 5, 20, 8 }, true },
             Case { { 10, 5, 20, 8 }, false } }) {
        TVecData object(0);
        object.Kind = VecBezier;
        object.Bounds = c.bounds;
        EXPECT_EQ(OutsideView(VisibilityBox(painter, object), 10, 10), c.outside)
            << c.bounds.left << "," << c.bounds.top << "," << c.bounds.right << "," << c.bounds.bottom;
    }
}

} // namespace
