#include "effects/ScratchPass.h"
#include "effects/ScratchRun.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "imaging/WorkArea.h"

#include <QRegion>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// Draws from a script, then zeros.
struct ScriptedDraws {
    std::vector<int32_t> values;
    size_t next = 0;
    int32_t operator()() { return next < values.size() ? values[next++] : 0; }
};

// An 8-bit region whose every pixel has its own index.
struct Region8 {
    int32_t w, h;
    std::vector<uint8_t> source, work;
    Region8(int32_t width, int32_t height) : w(width), h(height), source(size_t(width * height)), work()
    {
        for (int32_t i = 0; i < w * h; ++i)
            source[size_t(i)] = uint8_t(10 + i);
        work = source;
    }
    uint8_t s(int32_t x, int32_t y) const { return source[size_t(y * w + x)]; }
    TScratchPlanes planes()
    {
        TScratchPlanes p;
        p.Right = w;
        p.Bottom = h;
        p.Source = source.data();
        p.Work = work.data();
        p.Stride = w;
        return p;
    }
};

std::vector<std::pair<int, int>> linePoints(int x1, int y1, int x2, int y2)
{
    std::vector<std::pair<int, int>> out;
    ScratchLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { out.emplace_back(x, y); });
    return out;
}

} // namespace

TEST(ScratchLineTest, WritesEachSegmentKindFromTheSmallerEnd)
{
    using P = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        P points;
    };
    const Case cases[] = {
        { "vertical", 3, 5, 3, 2, P { { 3, 2 }, { 3, 3 }, { 3, 4 }, { 3, 5 } } },
        { "horizontal", 4, 1, 1, 1, P { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } } },
        { "shallow", 0, 0, 4, 2, P { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 } } },
        { "steep", 0, 0, 2, 4, P { { 0, 0 }, { 1, 1 }, { 1, 2 }, { 2, 3 }, { 2, 4 } } },
        { "steep reversed", 2, 4, 0, 0, P { { 0, 0 }, { 1, 1 }, { 1, 2 }, { 2, 3 }, { 2, 4 } } },
        { "single pixel", 7, 7, 7, 7, P { { 7, 7 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(linePoints(c.x1, c.y1, c.x2, c.y2), c.points) << c.name;
}

TEST(ScratchLineTest, NegativeValuesAreCutTowardsZero)
{
    // Slope -0.7: at x = 1 the row is trunc(-0.7 + 0.5) = 0, not -1.
    const auto points = linePoints(0, 0, 10, -7);
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points[0], std::make_pair(0, 0));
    EXPECT_EQ(points[1], std::make_pair(1, 0));
    EXPECT_EQ(points[2], std::make_pair(2, 0));
    // The far end as well: trunc(-7 + 0.5) is -6.
    EXPECT_EQ(points.back(), std::make_pair(10, -6));
}

TEST(ScratchPassTest, AnglesChooseTheirSweepAndSegment)
{
    EXPECT_EQ(ScratchSweepOf(0), TScratchSweep::Horizontal);
    EXPECT_EQ(ScratchSweepOf(90), TScratchSweep::Vertical);
    EXPECT_EQ(ScratchSweepOf(45), TScratchSweep::SlantedRows);
    EXPECT_EQ(ScratchSweepOf(135), TScratchSweep::SlantedRows);
    EXPECT_EQ(ScratchSweepOf(44), TScratchSweep::SlantedColumns);
    EXPECT_EQ(ScratchSweepOf(136), TScratchSweep::SlantedColumns);

    // Reaches back 0, ahead 2 (draws 0 and 2 with Length 3) and no decision
    // inside a line (Width 30): the outer lines are 0, 3 and 6, and each
    // source pixel paints the pixels at the listed offsets.
    struct Case {
        double angle;
        bool rows;
        std::vector<std::pair<int, int>> offsets;
    };
    const Case cases[] = {
        { 0, false, { { 0, 0 }, { 1, 0 }, { 2, 0 } } },
        { 90, true, { { 0, 0 }, { 0, 1 }, { 0, 2 } } },
        { 45, true, { { 0, 0 }, { 1, 1 } } },
        { 44, false, { { 0, 0 }, { 1, 1 } } },
        { 136, false, { { 0, 0 }, { -1, 1 }, { -2, 1 } } },
    };
    for (const Case& c : cases) {
        Region8 r(7, 7);
        ScriptedDraws draws { { 0, 2 } };
        const TScratchSettings settings { c.angle, 5, 3, 30 };
        std::vector<int32_t> lines;
        ScratchPass(r.planes(), settings, std::ref(draws), [&](int32_t at, int32_t) { lines.push_back(at); });
        EXPECT_EQ(lines, (std::vector<int32_t> { 0, 3, 6 })) << c.angle;
        EXPECT_EQ(draws.next, 2u) << c.angle << ": no decision falls inside a line";

        std::vector<uint8_t> expected = r.source;
        for (int32_t outer : { 0, 3, 6 })
            for (int32_t inner = 0; inner < 7; ++inner) {
                const int32_t x = c.rows ? inner : outer, y = c.rows ? outer : inner;
                for (const auto& [dx, dy] : c.offsets)
                    if (x + dx >= 0 && x + dx < 7 && y + dy >= 0 && y + dy < 7)
                        expected[size_t((y + dy) * 7 + x + dx)] = r.s(x, y);
            }
        EXPECT_EQ(r.work, expected) << c.angle;
        EXPECT_EQ(r.source[8], 18) << "the source plane is never written";
    }
}

TEST(ScratchPassTest, BandsDecideEveryWidthPixelsAndCarryOverLines)
{
    // Width 2, Density 5, Length 3, angle 0 over 4 x 6. Column 0 starts
    // scratching with back 0, ahead 1; at row 2 the draw 7 (7 mod 10 >= 5)
    // stops it, at row 4 the draw 13 starts it again with back 0, ahead 2.
    // The next column is 0 + 1 + 2 = 3: column 1 and 2 are never sources.
    Region8 r(4, 6);
    ScriptedDraws draws { { 0, 1, 7, 13, 0, 2 } };
    ScratchPass(r.planes(), TScratchSettings { 0, 5, 3, 2 }, std::ref(draws));
    std::vector<uint8_t> expected = r.source;
    auto set = [&](int x, int y, uint8_t v) { expected[size_t(y * 4 + x)] = v; };
    set(1, 0, r.s(0, 0));
    set(1, 1, r.s(0, 1));
    set(1, 4, r.s(0, 4));
    set(2, 4, r.s(0, 4));
    set(1, 5, r.s(0, 5));
    set(2, 5, r.s(0, 5));
    EXPECT_EQ(r.work, expected);
}

TEST(ScratchPassTest, LengthOneChangesNothing)
{
    for (double angle : { 0.0, 30.0, 90.0, 120.0 }) {
        Region8 r(9, 9);
        ScratchPass(r.planes(), TScratchSettings { angle, 5, 1, 1 }, [] { return 12345; });
        EXPECT_EQ(r.work, r.source) << angle;
    }
}

TEST(ScratchPassTest, SourcesOutsideTheMaskReachIntoIt)
{
    // One row of six; the mask selects columns 1 and 2 only. Column 0 (not
    // selected) is the source of a scratch that reaches columns 1 and 2;
    // column 3's scratch falls on unselected pixels and is dropped.
    for (const bool bits : { false, true }) {
        const int32_t depth = bits ? 24 : 8, bytes = depth / 8;
        std::vector<uint8_t> source(size_t(6 * bytes)), work;
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t(100 + i);
        work = source;
        const std::vector<uint8_t> byteMask { 0, 255, 255, 0, 0, 0 };
        const std::vector<uint8_t> bitMask { 0x60 };
        TScratchPlanes p;
        p.Left = 10;
        p.Top = 20;
        p.Right = 16;
        p.Bottom = 21;
        p.BitsPerPixel = depth;
        p.Source = source.data();
        p.Work = work.data();
        p.Stride = 6 * bytes;
        p.Mask = bits ? bitMask.data() : byteMask.data();
        p.MaskStride = bits ? 1 : 6;
        p.MaskBits = bits;
        ScriptedDraws draws { { 0, 2 } };
        ScratchPass(p, TScratchSettings { 0, 5, 3, 30 }, std::ref(draws));
        std::vector<uint8_t> expected = source;
        for (int32_t x : { 1, 2 })
            for (int b = 0; b < bytes; ++b)
                expected[size_t(x * bytes + b)] = source[size_t(b)];
        EXPECT_EQ(work, expected) << depth;
    }
}

TEST(ScratchRunTest, AFailedWriteLeavesTheImageAsItWas)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(40, 30, nullptr, 24));
    image.FillRect(0x123456, 0, 0, 20, 30);
    const TScratchRegion region = ScratchRegionOf(image, nullptr);
    EXPECT_EQ(region.Rect.right, 40);
    EXPECT_EQ(region.Rect.bottom, 30);
    const TScratchSettings settings { 0, 5, 20, 1 };
    const uint32_t before = image.GetPixel(20, 5);
    const auto refuse = [](TUnionBitmap&, const VQBitmap&, const TScratchRegion&) { return false; };
    EXPECT_EQ(RunScratch(image, region, settings, [] { return 3; }, refuse), TScratchResult::Write);
    EXPECT_EQ(image.GetPixel(20, 5), before);

    EXPECT_EQ(RunScratch(image, region, settings, [] { return 3; }), TScratchResult::Done);
    // Every band on (3 mod 10 < 5), back and ahead 3: the sweep visits
    // columns 0, 4, 8 ...; column 20 (unfilled) paints 17..23 after column
    // 16 painted 13..19 in the fill colour.
    EXPECT_EQ(image.GetPixel(16, 5), 0x123456u);
    EXPECT_EQ(image.GetPixel(17, 5), before);
    EXPECT_EQ(image.GetPixel(19, 5), before);
}

TEST(ScratchRunTest, OnALayerWithAMaskTheWholeRectangleBecomesOwnContent)
{
    // An 8-bit layer whose mask marks everything empty; the work area is a
    // ring, yet the mask clears over its whole bounding rectangle, and only
    // there. A failed run leaves the mask alone.
    TUnionBitmap image, mask;
    ASSERT_TRUE(image.Create(30, 20, nullptr, 8));
    ASSERT_TRUE(mask.Create(30, 20, nullptr, 8));
    mask.FillRect(255, 0, 0, 30, 20);
    TUnionBitmap* owner = &image;
    VQWorkArea area(&owner);
    const QRegion ring = QRegion(5, 4, 10, 8).subtracted(QRegion(7, 6, 6, 4));
    ASSERT_TRUE(area.SetRegion(&ring));
    const TScratchRegion region = ScratchRegionOf(image, &area);
    ASSERT_NE(region.Mask, nullptr);
    EXPECT_EQ(region.Rect.left, 5);
    EXPECT_EQ(region.Rect.bottom, 12);
    const TScratchSettings settings { 0, 5, 4, 2 };
    const auto refuse = [](TUnionBitmap&, const VQBitmap&, const TScratchRegion&) { return false; };
    EXPECT_EQ(RunScratch(image, region, settings, [] { return 1; }, refuse, &mask), TScratchResult::Write);
    EXPECT_EQ(mask.GetPixel(8, 7), 255u);
    EXPECT_EQ(RunScratch(image, region, settings, [] { return 1; }, WriteScratchBack, &mask), TScratchResult::Done);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inRect = x >= 5 && x < 15 && y >= 4 && y < 12;
            ASSERT_EQ(mask.GetPixel(x, y), inRect ? 0u : 255u) << x << "," << y;
        }
}

TEST(ScratchRunTest, EachRunTakesItsColoursFromItsOwnImage)
{
    // Runs one after another, the second and third over as many bytes as
    // the first: each must match the pass over a fresh copy of its own
    // image, never reading an earlier run's pixels.
    const struct {
        int32_t w, h, depth;
    } runs[] = { { 40, 30, 24 }, { 120, 30, 8 }, { 40, 30, 24 }, { 12, 9, 8 } };
    const TScratchSettings settings { 30, 5, 6, 3 };
    for (size_t k = 0; k < std::size(runs); ++k) {
        const auto& r = runs[k];
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(r.w, r.h, nullptr, uint16_t(r.depth)));
        for (int32_t x = 0; x < r.w; x += 3) {
            const uint32_t v = uint32_t(k * 40 + size_t(x) * 5 + 2) & 0xFF;
            image.FillRect(r.depth == 8 ? v : v * 0x010203u, x, 0, x + 3, r.h);
        }
        const int32_t stride = (r.w * r.depth / 8 + 3) & ~3;
        std::vector<uint8_t> source(size_t(stride) * size_t(r.h)), actual(source.size());
        ASSERT_TRUE(image.GetRect(source.data(), stride, 0, 0, r.w, r.h));
        std::vector<uint8_t> expected = source;
        TScratchPlanes planes;
        planes.Right = r.w;
        planes.Bottom = r.h;
        planes.BitsPerPixel = r.depth;
        planes.Source = source.data();
        planes.Work = expected.data();
        planes.Stride = stride;
        ScratchPass(planes, settings, [n = 0]() mutable { return (n++ * 7919) % 1000; });

        EXPECT_EQ(RunScratch(image, ScratchRegionOf(image, nullptr), settings, [n = 0]() mutable { return (n++ * 7919) % 1000; }),
            TScratchResult::Done);
        ASSERT_TRUE(image.GetRect(actual.data(), stride, 0, 0, r.w, r.h));
        EXPECT_EQ(actual, expected) << "run " << k;
        EXPECT_NE(actual, source) << "run " << k;
    }
}

TEST(ScratchRunTest, ARunThatChangesNothingWritesNothingAndSaysSo)
{
    // Scratches of length 1 repeat each pixel onto itself; any length over
    // one colour does too. A layer mask still empty somewhere is a change.
    const auto refuse = [](TUnionBitmap&, const VQBitmap&, const TScratchRegion&) { return false; };
    TUnionBitmap striped, plain, mask;
    ASSERT_TRUE(striped.Create(40, 30, nullptr, 24));
    striped.FillRect(0x123456, 0, 0, 20, 30);
    ASSERT_TRUE(plain.Create(40, 30, nullptr, 8));
    plain.FillRect(7, 0, 0, 40, 30);
    ASSERT_TRUE(mask.Create(40, 30, nullptr, 8));
    mask.FillRect(0, 0, 0, 40, 30);
    const TScratchRegion region = ScratchRegionOf(striped, nullptr);
    EXPECT_EQ(RunScratch(striped, region, TScratchSettings { 0, 5, 1, 1 }, [] { return 3; }, refuse),
        TScratchResult::Unchanged);
    EXPECT_EQ(RunScratch(plain, region, TScratchSettings { 30, 5, 20, 1 }, [] { return 3; }, refuse),
        TScratchResult::Unchanged);
    EXPECT_EQ(RunScratch(plain, region, TScratchSettings { 30, 5, 20, 1 }, [] { return 3; }, refuse, &mask),
        TScratchResult::Unchanged);
    mask.FillRect(255, 10, 10, 11, 11);
    EXPECT_EQ(RunScratch(plain, region, TScratchSettings { 30, 5, 20, 1 }, [] { return 3; }, WriteScratchBack, &mask),
        TScratchResult::Done);
    EXPECT_EQ(mask.GetPixel(10, 10), 0u);
}
