// Damaged or hostile vector records, as a design mailed by someone else may
// hold: far points, stored bounds at the ends of int, masks asked for by
// bounds the points never reach, dash counts and lengths out of any range.
// Each file is refused with the read code or painted in bounded time and
// memory.
#include "VecPaintTestSupport.h"
#include "VecTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecBitmapRender.h"
#include "vector/VecDash.h"
#include "vector/VecPainter.h"
#include "vector/VecPatternMask.h"

#include <QElapsedTimer>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vectest;

namespace {

constexpr qint64 OneSecondMs = 1000;

// A dashed Bezier from (10, 10) whose first control point is at far.
std::unique_ptr<TVecData> farDashedCurve(QPointF far, double width = 2.0)
{
    auto object = curve({ { 10, 10 }, far, { 40, 40 }, { 50, 10 } });
    object->Kind = VecBezier;
    object->DashStyle = 5;
    object->DashCount = 2;
    object->DashLengths = { 1, 1, 0, 0, 0, 0 };
    object->LineWidth = width;
    object->AntiAlias = 1;
    object->UpdateBounds();
    return object;
}

TVecList hostileList(std::unique_ptr<TVecData> object)
{
    TVecList list;
    list.push_back(std::move(object));
    return list;
}

// A 2 x 2 tile, so that a record carries a pattern.
std::unique_ptr<TSarvikBitmap> hostileTile()
{
    auto tile = std::make_unique<TSarvikBitmap>();
    EXPECT_TRUE(tile->Create(2, 2, nullptr, 24));
    std::fill(tile->KitHandle.pixels.begin(), tile->KitHandle.pixels.end(), uint8_t(0x40));
    return tile;
}

// The design's thumbnail road: the objects fitted into a small picture.
qint64 thumbnailMs(TVecList& list, const TileRect& source)
{
    kit::KitBitmap picture = vecpaint::target(64, 64, 24);
    gdi::DeviceContext dc(picture);
    TVecBitmapJob job;
    QElapsedTimer clock;
    clock.start();
    DrawObjectsToBitmap(dc, 64, 64, source, list, job);
    dc.endPaint();
    return clock.elapsed();
}

int64_t heldPatternBytes(const TVecData& object)
{
    int64_t bytes = 0;
    for (const TSarvikBitmap* b : { object.PatternImage.get(), object.PatternMask.get() })
        if (b)
            bytes += int64_t(b->KitHandle.pixels.size());
    return bytes;
}

} // namespace

TEST(VecHostileRecord, PointsBeyondReachAreRefusedWithTheReadCode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        QPointF far;
        TMessageCode code;
    } cases[] = { { { 1e9, 10 }, ErrReadFile }, { { 10, -1e9 }, ErrReadFile }, { { nan, 10 }, ErrReadFile },
        { { 10, inf }, ErrReadFile }, { { -MaxVecCoordinate - 1, 10 }, ErrReadFile },
        { { MaxVecCoordinate, -MaxVecCoordinate }, NoError }, { { -1000, 45000 }, NoError } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.far.x() << ", " << c.far.y());
        TVecList list = hostileList(farDashedCurve(c.far));
        list.push_back(line({ 0, 0 }, { 30, 0 }));
        const QByteArray bytes = block(list, 303);
        TVecList back;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(readBlock(bytes, back), c.code);
        EXPECT_LT(clock.elapsed(), OneSecondMs);
        if (c.code == NoError) {
            ASSERT_EQ(back.size(), 2u);
            EXPECT_EQ(back[0]->Points[1], c.far);
        }
    }
}

TEST(VecHostileRecord, StoredBoundsAtTheEndsOfIntAreHeldWithinReach)
{
    // The record's box is written as it is held: the ends of int.
    TVecList list = hostileList(vecpaint::polygonPath({ { 0, 0 }, { 30, 0 }, { 0, 20 } }, true));
    list[0]->HasPattern = 1;
    list[0]->PatternTile = hostileTile();
    list[0]->Bounds = { std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max() };
    TVecList back;
    ASSERT_EQ(readBlock(block(list, 303), back), NoError);
    const TileRect& b = back[0]->Bounds;
    EXPECT_GT(b.left, -(int32_t(1) << 29));
    EXPECT_LT(b.right, int32_t(1) << 29);
    EXPECT_GT(int64_t(b.right) - b.left, 0);
    // The pattern covers the points, not the claimed box.
    EXPECT_EQ(PatternArea(*back[0]), (TileRect { 0, 0, 30, 20 }));
    ASSERT_TRUE(EnsureObjectMask(*back[0], b));
    EXPECT_EQ(back[0]->PatternBox, (TileRect { 0, 0, 30, 20 }));
}

TEST(VecHostileRecord, PatternMasksWaitForThePaintAndCoverOnlyThePointsOnTheTarget)
{
    // Three records whose stored boxes each ask for 2^26 pixels: two over a
    // small triangle, one whose points do spread over a huge box.
    TVecList list;
    for (int i = 0; i < 3; ++i) {
        auto object = i < 2 ? vecpaint::polygonPath({ { 5, 5 }, { 60, 5 }, { 5, 50 } }, true)
                            : vecpaint::polygonPath({ { -150000, -150000 }, { 150000, -150000 }, { 0, 150000 } }, true);
        object->Filled = 1;
        object->HasPattern = 1;
        object->PatternTile = hostileTile();
        object->Bounds = { 0, 0, 1 << 13, 1 << 13 };
        list.push_back(std::move(object));
    }
    const QByteArray bytes = block(list, 303);
    ASSERT_LT(bytes.size(), 2000);
    TVecList back;
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(readBlock(bytes, back), NoError);
    EXPECT_LT(clock.elapsed(), OneSecondMs);
    for (const auto& object : back)
        EXPECT_FALSE(object->PatternImage || object->PatternMask);

    // Painted onto a 100 x 100 target at scale 1: each mask covers at most
    // the target's part of the points' box.
    kit::KitBitmap canvas = vecpaint::target(100, 100, 24);
    gdi::DeviceContext dc(canvas);
    clock.restart();
    TVecPainter painter(dc.painter(), TVecPaintSettings {});
    for (const auto& object : back)
        painter.Draw(*object);
    dc.endPaint();
    EXPECT_LT(clock.elapsed(), OneSecondMs);
    EXPECT_EQ(back[0]->PatternBox, (TileRect { 5, 5, 60, 50 }));
    int64_t held = 0;
    for (const auto& object : back) {
        ASSERT_TRUE(object->PatternImage);
        EXPECT_LE(object->PatternBox.width(), 104);
        EXPECT_LE(object->PatternBox.height(), 104);
        held += heldPatternBytes(*object);
    }
    EXPECT_LT(held, 200 * 1024);
    // The tile shows inside the triangle.
    EXPECT_EQ(vecpaint::pixel(canvas, 10, 10), 0x404040u);
}

TEST(VecHostileRecord, APartlyMadeMaskIsMadeAgainWhereAPaintNeedsMore)
{
    auto object = vecpaint::polygonPath({ { 0, 0 }, { 3000, 0 }, { 3000, 3000 }, { 0, 3000 } }, true);
    object->Filled = 1;
    object->HasPattern = 1;
    object->PatternTile = hostileTile();
    ASSERT_TRUE(EnsureObjectMask(*object, { 0, 0, 100, 100 }));
    EXPECT_EQ(object->PatternBox, (TileRect { 0, 0, 100, 100 }));
    // A second target further on: the mask follows, its tile phase kept.
    ASSERT_TRUE(EnsureObjectMask(*object, { 1001, 1001, 1101, 1101 }));
    EXPECT_EQ(object->PatternBox, (TileRect { 1001, 1001, 1101, 1101 }));
    object->PatternTile->KitHandle.row(1)[3] = 0x99;  // tile pixel (1, 1)
    BuildObjectMask(*object, { 1001, 1001, 1101, 1101 });
    // Document pixel (1001, 1001) takes tile pixel (1, 1) counted from the
    // object's corner (0, 0).
    EXPECT_EQ(object->PatternImage->KitHandle.row(0)[0], 0x99);
    EXPECT_EQ(object->PatternImage->KitHandle.row(1)[3], 0x40);
    EXPECT_EQ(object->PatternImage->KitHandle.row(2)[6], 0x99);
    // A box small enough is kept whole after the first paint.
    auto small = vecpaint::polygonPath({ { 0, 0 }, { 300, 0 }, { 300, 300 } }, true);
    small->HasPattern = 1;
    small->PatternTile = hostileTile();
    ASSERT_TRUE(EnsureObjectMask(*small, { 0, 0, 50, 50 }));
    EXPECT_EQ(small->PatternBox, (TileRect { 0, 0, 300, 300 }));
}

TEST(VecHostileRecord, DashesAlongAHugeLengthStrokeInBoundedTime)
{
    // Read back, a curve within reach, dashed in tenths of a pixel.
    TVecList list = hostileList(farDashedCurve({ MaxVecCoordinate - 10000, MaxVecCoordinate - 10000 }, 0.05));
    TVecList back;
    ASSERT_EQ(readBlock(block(list, 303), back), NoError);
    EXPECT_LT(thumbnailMs(back, { 0, 0, 100, 100 }), OneSecondMs);

    // An object made in memory (a transform, a paste) is not bounded by the
    // reader: its control point 10^8 px out would be a hundred million
    // dashes. The thumbnail road and the vector tool's road onto the design
    // image, smoothed and not, stroke it in bounded time.
    TVecList far = hostileList(farDashedCurve({ 1e8, 1e8 }, 1.0));
    EXPECT_LT(thumbnailMs(far, { 0, 0, 100, 100 }), OneSecondMs);
    for (bool speed : { false, true }) {
        SCOPED_TRACE(speed);
        kit::KitBitmap canvas = vecpaint::target(100, 100, 24);
        gdi::DeviceContext dc(canvas);
        TVecPaintSettings settings;
        settings.SpeedRoad = speed;
        QElapsedTimer clock;
        clock.start();
        TVecPainter(dc.painter(), settings).Draw(*far[0]);
        dc.endPaint();
        EXPECT_LT(clock.elapsed(), OneSecondMs);
        EXPECT_FALSE(vecpaint::background(canvas, 10, 10));
    }
}

TEST(VecHostileRecord, BoundedDashPenKeepsDashesUpToTheLimit)
{
    QPen dashed(Qt::black, 1.0);
    dashed.setDashPattern({ 1, 1 });
    struct Case {
        double length;
        Qt::PenStyle style;
    };
    // 2 px a repeat: 200000 px is the last length dashed.
    for (const Case c : { Case { 1000, Qt::CustomDashLine }, Case { 2 * MaxDashRepeats, Qt::CustomDashLine },
             Case { 2 * MaxDashRepeats + 10, Qt::SolidLine }, Case { 1e100, Qt::SolidLine } }) {
        SCOPED_TRACE(c.length);
        QPainterPath path(QPointF(0, 0));
        path.lineTo(c.length, 0);
        EXPECT_EQ(BoundedDashPen(dashed, path).style(), c.style);
    }
    QPen solid(Qt::black, 3.0);
    QPainterPath far(QPointF(0, 0));
    far.lineTo(1e12, 0);
    EXPECT_EQ(BoundedDashPen(solid, far), solid);
}

TEST(VecHostileRecord, DashCountsAndLengthsOutOfRangeGiveNoDashesOrBoundedRuns)
{
    TVecData object(0);
    object.DashStyle = 5;
    object.LineWidth = 2;
    object.DashLengths = { 1e300, 1, 1, 1, 1, 1 };
    for (double count : { std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 7.0, -1.0 }) {
        SCOPED_TRACE(count);
        object.DashCount = count;
        EXPECT_TRUE(BuildDashArray(object).empty());
        const std::vector<int> runs = SpeedDashPattern(object);
        EXPECT_TRUE(runs.empty() || runs.size() == 6u);
    }
    object.DashCount = 2;
    for (uint8_t round : { 0, 1 }) {
        object.RoundCaps = round;
        for (int run : SpeedDashPattern(object)) {
            EXPECT_GE(run, 0);
            EXPECT_LE(run, 1000000);
        }
    }
    object.DashLengths = { std::numeric_limits<double>::quiet_NaN(), -5, 0, 0, 0, 0 };
    for (int run : SpeedDashPattern(object))
        EXPECT_GE(run, 0);
}

TEST(VecHostileRecord, GradientsAndGlyphsFarOutDrawInBoundedTime)
{
    // A gradient-filled path with a corner 10^12 px out, and a rich text
    // whose first glyph's spacing pushes the next 10^30 px on: their target
    // points are held within int and nothing reaches the 100 x 100 target
    // but what lies on it.
    auto gradient = vecpaint::polygonPath({ { 0, 0 }, { 1e12, 0 }, { 0, 80 } }, true);
    gradient->HasGradient = 1;
    gradient->GradientType = 1;
    gradient->GradientColors = { 0x000000FF, 0x00FF0000 };
    gradient->GradientColorCount = 2;
    auto words = text({ u"abc" });
    words->Words->GetChar(0)->SpacingFactor = 1e30f;
    words->TextOrigin = { std::numeric_limits<int32_t>::max() - 8, 10 };
    for (const TVecData* object : { static_cast<const TVecData*>(gradient.get()), static_cast<const TVecData*>(words.get()) }) {
        kit::KitBitmap canvas = vecpaint::target(100, 100, 24);
        gdi::DeviceContext dc(canvas);
        QElapsedTimer clock;
        clock.start();
        TVecPainter(dc.painter(), TVecPaintSettings {}).Draw(*object);
        dc.endPaint();
        EXPECT_LT(clock.elapsed(), OneSecondMs) << int(object->Kind);
    }
}
