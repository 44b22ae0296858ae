// Tunnel text: the guide splines, the upper line and the control points,
// the height fit, and the stretched glyphs on a small real canvas.
#include "pens/DrawTestCanvas.h"

#include "imaging/HistoryData.h"
#include "text/TunnelText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TGuideRow row(std::initializer_list<QPoint> points)
{
    TGuideRow r {};
    size_t i = 0;
    for (const QPoint& p : points)
        r[i++] = p;
    return r;
}

TEST(TunnelTextTest, GuideAtAnAbscissa)
{
    // A straight guide from the midpoint of the first two points (5) to that
    // of the last two (35), and a bowed one.
    const TGuideRow flat = row({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
    const TGuideRow bowed = row({{0, 0}, {10, -20}, {20, -20}, {30, 0}});
    const TGuideRow tight = row({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const struct {
        const TGuideRow* guide;
        int n;
        double x;
        int result;
        QPoint point;
    } cases[] = {
        {&flat, 5, 20, 0, {20, 0}},  // a root in range
        {&flat, 5, 2, 0, {2, 0}},  // before the start: along the first points
        {&flat, 5, 50.7, 0, {50, 0}},  // after the end
        {&bowed, 4, 15, 0, {15, -20}},
        {&bowed, 4, 2, 0, {2, -4}},  // start (5, -10), slope of (0, 0)
        // The truncated start lies at 0: x 0.2 has no root in 0..1; the one
        // nearest 0.5 (t = -0.3) gives the point.
        {&tight, 4, 0.2, 0, {0, 0}},
        {&flat, 2, 20, -1, {0, 0}},  // too few points: no segment
    };
    for (const auto& c : cases) {
        QPoint p;
        EXPECT_EQ(FrameCurveAt(*c.guide, c.n, c.x, p), c.result) << c.x;
        if (c.result == 0) {
            EXPECT_EQ(p, c.point) << c.x;
        }
    }
    // A guide whose first points share an x extrapolates flat.
    const TGuideRow steep = row({{5, 0}, {5, 10}, {20, 10}, {30, 10}});
    QPoint p;
    EXPECT_EQ(FrameCurveAt(steep, 4, 1, p), 0);
    EXPECT_EQ(p, QPoint(1, 5));
}

TEST(TunnelTextTest, UpperLineAndControlPoints)
{
    const double pi = 3.141592653589793;
    const struct {
        QPoint p1, p2;
        double angle;
        QPoint p3, p4;
        QPoint lower1, lower2, lower3;
    } cases[] = {
        {{10, 10}, {10, 50}, pi / 2, {30, 10}, {30, 50}, {10, 20}, {10, 30}, {10, 40}},  // down
        {{10, 50}, {10, 10}, pi / 2, {-10, 50}, {-10, 10}, {10, 40}, {10, 30}, {10, 20}},  // up
        {{10, 50}, {90, 50}, 0, {10, 30}, {90, 30}, {30, 50}, {50, 50}, {70, 50}},  // right
        {{90, 50}, {10, 50}, 0, {90, 70}, {10, 70}, {70, 50}, {50, 50}, {30, 50}},  // left
        // Sloped: 20 px a step across, 6.75 px a step up, truncated.
        {{0, 100}, {80, 73}, std::atan(27.0 / 80.0), {-6, 81}, {73, 54}, {20, 94}, {40, 87}, {60, 80}},
    };
    for (const auto& c : cases) {
        QPoint p3, p4;
        const double a = MakeTunnelFrame(c.p1, c.p2, 20, p3, p4);
        EXPECT_DOUBLE_EQ(a, c.angle);
        EXPECT_EQ(p3, c.p3);
        EXPECT_EQ(p4, c.p4);
        TGuideRow lower {}, upper {};
        PlaceTunnelPoints(a, 5, c.p1, c.p2, p3, p4, lower, upper);
        EXPECT_EQ(lower[0], c.p1);
        EXPECT_EQ(lower[1], c.lower1);
        EXPECT_EQ(lower[2], c.lower2);
        EXPECT_EQ(lower[3], c.lower3);
        EXPECT_EQ(lower[4], c.p2);
        EXPECT_EQ(upper[2] - p3, c.lower2 - c.p1);
        EXPECT_EQ(upper[4], p4);
    }
    // A base line of length 0 places every point on P1.
    QPoint p3, p4;
    TGuideRow lower {}, upper {};
    PlaceTunnelPoints(MakeTunnelFrame({5, 5}, {5, 5}, 10, p3, p4), 7, {5, 5}, {5, 5}, p3, p4, lower, upper);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(lower[size_t(i)], QPoint(5, 5));
}

TEST(TunnelTextTest, HeightFittedToAWidth)
{
    int calls = 0;
    auto measure = [&](int32_t h) {
        ++calls;
        return 3 * h + h / 7;
    };
    EXPECT_EQ(FitHeightToWidth(300, measure), 96);  // 95 gives 298, 96 gives 301
    EXPECT_EQ(FitHeightToWidth(3100, measure), 987);  // 986 gives 3098, 987 3102
    EXPECT_EQ(FitHeightToWidth(0, measure), 1);
    EXPECT_EQ(FitHeightToWidth(300, [](int32_t) { return 0; }), 1);  // nothing measured
    EXPECT_LT(calls, 20);
}

// A 3 x 4 block per character, 4 above the base line, advancing 6.
class TunnelBlocks : public IGlyphSource {
public:
    TMessageCode Render(TTextGlyph& glyph, const TGlyphMatrix&) override
    {
        glyph.BlackBoxX = 3;
        glyph.BlackBoxY = 4;
        glyph.OriginX = 1;
        glyph.OriginY = 4;
        glyph.CellIncX = 6;
        glyph.Bitmap.assign(16, 0);
        for (int r = 0; r < 4; ++r)
            glyph.Bitmap[size_t(r) * 4] = 0xE0;
        glyph.Rendered = true;
        return NoError;
    }
    bool IsTrueType() const override { return true; }
    void SetPointSize(int) override {}
    void SetCellHeight(int) override {}
    int Height() const override { return 5; }
    int Descent() const override { return 1; }
    int CharWidth(uint32_t) override { return 6; }
};

TEST(TunnelTextTest, StraightGuidesStretchTheCellAndRaisedOnesMakeItTaller)
{
    drawtest::TestCanvas canvas(8, 100, 80);
    TunnelBlocks blocks;
    TTextLayout layout;
    layout.Source = &blocks;
    layout.Canvas = TTextCanvas {&canvas.Image(), nullptr, nullptr, nullptr};
    layout.Colour = 0x01000009u;
    TTunnel tunnel;
    tunnel.Count = 5;
    tunnel.P1 = {10, 50};
    tunnel.P2 = {90, 50};
    const double a = MakeTunnelFrame(tunnel.P1, tunnel.P2, 10, tunnel.P3, tunnel.P4);
    PlaceTunnelPoints(a, 5, tunnel.P1, tunnel.P2, tunnel.P3, tunnel.P4, tunnel.Lower, tunnel.Upper);
    ASSERT_EQ(TunnelTextOut(layout, tunnel, QStringLiteral("ab"), 10, 2), NoError);
    // The cell from 10 above the base line to 2 below spans the band of 10:
    // the block's rows land 1.2 times apart, from 5 above the base line.
    auto inkedRows = [&](int x) {
        std::vector<int> rows;
        for (int y = 0; y < 80; ++y)
            if (canvas.Pixel(x, y) == 9)
                rows.push_back(y);
        return rows;
    };
    EXPECT_EQ(inkedRows(11), (std::vector<int> {45, 46, 47, 48}));
    EXPECT_EQ(inkedRows(13), (std::vector<int> {45, 46, 47, 48}));
    EXPECT_TRUE(inkedRows(14).empty());
    EXPECT_EQ(inkedRows(19), (std::vector<int> {45, 46, 47, 48}));  // the next glyph, 8 on

    // The upper guide's middle points raised by 10: the band there is twice
    // as high, and so are the middle glyphs.
    drawtest::TestCanvas raised(8, 100, 80);
    layout.Canvas = TTextCanvas {&raised.Image(), nullptr, nullptr, nullptr};
    for (int i = 1; i < 4; ++i)
        tunnel.Upper[size_t(i)].ry() -= 10;
    ASSERT_EQ(TunnelTextOut(layout, tunnel, QStringLiteral("aaaaaaaaa"), 10, 2), NoError);
    int tallest = 0;
    for (int x = 0; x < 100; ++x) {
        int count = 0;
        for (int y = 0; y < 80; ++y)
            count += raised.Pixel(x, y) == 9 ? 1 : 0;
        tallest = std::max(tallest, count);
    }
    EXPECT_GE(tallest, 6);
}

} // namespace
