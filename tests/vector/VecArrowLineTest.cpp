// Lines with arrow heads on the plain-line road: where the heads sit, what
// is left of the path under filled heads, paths shorter than a head, open
// heads, and the heads of the mirror copy.
#include "VecPaintTestSupport.h"
#include "VecTestSupport.h"

#include "vector/VecArrowLine.h"
#include "vector/VecPainter.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace vecpaint;

// A straight line with heads 4 x 4 pixels long and wide per unit: width 2,
// width scale 2, so heads of 4 x cap size.
std::unique_ptr<TVecData> arrowLine(const std::vector<QPointF>& corners, bool filled, bool both, bool closed = false)
{
    auto object = polygonPath(corners, closed);
    object->LineWidth = 2;
    object->SetArrowFlag(0, 1);
    object->ArrowCap->Fill = filled ? 1 : 0;
    object->ArrowCap->Both = both ? 1 : 0;
    object->ArrowCap->WidthScale = 2;
    object->ArrowCap->Width = 2;
    object->ArrowCap->Height = 5;  // heads 20 long, 8 wide
    object->SetArrowFlag(1, both ? 1 : 0);
    return object;
}

TEST(FindPointAtChord, TheFirstPointFartherThanTheDistanceFromEitherEnd)
{
    auto object = polygonPath({ { 0, 0 }, { 100, 0 } }, false);
    const TChordPoint start = FindPointAtChord(*object, false, 20);
    ASSERT_TRUE(start.Found);
    EXPECT_NEAR(start.At.x(), 20, 0.2);
    const TChordPoint end = FindPointAtChord(*object, true, 20);
    ASSERT_TRUE(end.Found);
    EXPECT_NEAR(end.At.x(), 80, 0.2);
    EXPECT_FALSE(FindPointAtChord(*object, false, 150).Found);
    EXPECT_EQ(FindPointAtChord(*object, false, 150).At, QPointF(-1, -1));
}

TEST(ArrowHeadCorners, HalfTheWidthEachSideOfTheBase)
{
    const auto [a, b] = ArrowHeadCorners(0.25, { 10, 0 }, { 0, 0 });
    EXPECT_EQ(a, QPointF(10, 2.5));
    EXPECT_EQ(b, QPointF(10, -2.5));
}

TEST(ArrowLineOf, FilledHeadsCutThePathBackToTheirBases)
{
    const struct {
        const char* name;
        std::vector<QPointF> corners;
        bool closed;
        bool both;
        bool drawn;
        std::vector<double> pathEnds;  // x of the path's first and last point; empty: no path
        std::vector<QPointF> tips;
        std::vector<double> baseX;
    } rows[] = {
        { "start head", { { 0, 0 }, { 100, 0 } }, false, false, true, { 20, 100 }, { { 0, 0 } }, { 20 } },
        { "both heads", { { 0, 0 }, { 100, 0 } }, false, true, true, { 20, 80 }, { { 0, 0 }, { 100, 0 } },
            { 20, 80 } },
        { "shorter than a head: on the chord", { { 0, 0 }, { 10, 0 } }, false, true, true, {},
            { { 0, 0 }, { 10, 0 } }, { 20, -10 } },
        { "short and closed: nothing", { { 0, 0 }, { 5, 5 }, { 10, 0 } }, true, false, false, {}, {}, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto object = arrowLine(row.corners, true, row.both, row.closed);
        const TArrowLine line = ArrowLineOf(*object);
        EXPECT_EQ(line.Drawn, row.drawn);
        if (row.pathEnds.empty()) {
            EXPECT_TRUE(line.Path.empty());
        } else {
            ASSERT_GE(line.Path.size(), 4u);
            EXPECT_NEAR(line.Path.front().x(), row.pathEnds[0], 0.2);
            EXPECT_NEAR(line.Path.back().x(), row.pathEnds[1], 0.2);
        }
        ASSERT_EQ(line.Heads.size(), row.tips.size());
        for (size_t i = 0; i < line.Heads.size(); ++i) {
            EXPECT_EQ(line.Heads[i].Tip, row.tips[i]);
            EXPECT_NEAR(line.Heads[i].Base.x(), row.baseX[i], 0.2);
        }
    }
}

// The cap's both-ends byte decides the heads; the second arrow flag, which
// writers keep equal to it but older files may not, changes nothing.
TEST(ArrowLineOf, TheCapNotTheSecondFlagGivesTheHeadAtTheEnd)
{
    for (const int flag : { 0, 1 })
        for (const bool both : { false, true }) {
            SCOPED_TRACE(testing::Message() << "flag " << flag << ", both " << both);
            auto object = arrowLine({ { 0, 0 }, { 100, 0 } }, true, both);
            object->SetArrowFlag(1, flag);
            EXPECT_EQ(ArrowLineOf(*object).Heads.size(), both ? 2u : 1u);
        }
}

TEST(ArrowLineOf, OpenHeadsSitOverTheWholePathAtTheFirstPoint)
{
    auto object = arrowLine({ { 0, 0 }, { 100, 0 } }, false, false);
    const TArrowLine line = ArrowLineOf(*object);
    ASSERT_EQ(line.Heads.size(), 1u);
    EXPECT_EQ(line.Heads[0].Tip, QPointF(0, 0));
    EXPECT_NEAR(line.Heads[0].Base.x(), 20, 1e-9);
    EXPECT_EQ(line.Path.front(), QPointF(0, 0));
    EXPECT_EQ(line.Path.back(), QPointF(100, 0));
    EXPECT_EQ(line.OpenStroke, 4);
}

// The open end head (20 long here) is left out where its tip and base lie
// farther apart, either way, than the image is wide or high; the start head
// is not held to the image.
TEST(ArrowLineOf, AnOpenEndHeadLargerThanTheImageIsLeftOut)
{
    struct Row {
        QPointF to;
        int32_t width, height;
        size_t heads;
    };
    const Row rows[] = {
        { { 100, 0 }, 0, 0, 2 },  // the image not known
        { { 100, 0 }, 20, 20, 2 },
        { { 100, 0 }, 19, 100, 1 },
        { { 0, 100 }, 100, 20, 2 },
        { { 0, 100 }, 100, 19, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.to.x() << "," << row.to.y() << " in " << row.width << " x " << row.height);
        auto object = arrowLine({ { 0, 0 }, row.to }, false, true);
        const TArrowLine line = ArrowLineOf(*object, row.width, row.height);
        ASSERT_EQ(line.Heads.size(), row.heads);
        EXPECT_EQ(line.Heads[0].Tip, QPointF(0, 0));
    }
}

TEST(ArrowLineOf, TheMirrorCopyGetsItsHeadsOnThePlainRoad)
{
    kit::KitBitmap b = target(100, 40, 24);
    auto object = arrowLine({ { 10, 20 }, { 40, 20 } }, true, false);
    object->AntiAlias = 0;
    TVecPaintSettings settings;
    settings.SpeedRoad = true;
    settings.MirrorMode = 1;
    settings.MirrorAxis = 50;
    {
        gdi::DeviceContext dc(b);
        TVecPainter(dc.painter(), settings).Draw(*object);
        dc.endPaint();
    }
    // Beside the 2-pixel line, inside the 8-pixel-wide head near its base.
    EXPECT_EQ(pixel(b, 28, 17), 0x0000FFu);
    EXPECT_EQ(pixel(b, 72, 17), 0x0000FFu);
    EXPECT_TRUE(background(b, 35, 17));
    EXPECT_TRUE(background(b, 65, 17));
}

} // namespace
