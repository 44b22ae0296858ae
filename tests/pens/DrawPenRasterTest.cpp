// The round pen the draw tool's routines render through in tests and
// benchmarks.
#include "pens/DrawPenRaster.h"

#include "pens/DrawPolygonCoverage.h"
#include "pens/DrawPolygonFill.h"
#include "pens/DrawTestCanvas.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <random>
#include <set>

using namespace drawtest;

TEST(DrawPenRaster, FootprintRows)
{
    const struct {
        int32_t size;
        std::vector<int32_t> widths;
    } cases[] = {
        { 1, { 1 } },
        { 2, { 2, 2 } },
        { 3, { 3, 3, 3 } },
        { 5, { 3, 5, 5, 5, 3 } },
        { 6, { 4, 6, 6, 6, 6, 4 } },
    };
    for (const auto& c : cases) {
        std::vector<int32_t> widths;
        for (const auto& row : DrawPenRaster::Footprint(c.size))
            widths.push_back(row.Right - row.Left + 1);
        EXPECT_EQ(widths, c.widths) << c.size;
    }
}

TEST(DrawPenRaster, SegmentsOfOneColourAreWrittenWhenTheStrokeEnds)
{
    TestCanvas t(8, 30, 20);
    const Bytes blank = pixels(t.Image());
    DrawPenRaster pen(t.Canvas(), DrawPen {}, 5);
    pen.MirrorSegment(5, 10, kit::paletteIndexColor(7), 10, 20);
    EXPECT_EQ(pixels(t.Image()), blank) << "gathered, not written yet";
    pen.EndStroke();
    // A size-5 round pen along a level line: rows 8..12, the round ends
    // one pixel shorter on the outer rows.
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            const bool inner = y >= 9 && y <= 11 && x >= 3 && x <= 22;
            const bool outer = (y == 8 || y == 12) && x >= 4 && x <= 21;
            EXPECT_EQ(t.Pixel(x, y), inner || outer ? 7u : 1u) << x << "," << y;
        }
    EXPECT_EQ(t.LayerMask().GetPixel(10, 10), 0u);

    // A change of colour writes what was gathered first.
    pen.MirrorSegment(0, 0, kit::paletteIndexColor(8), 0, 0);
    pen.MirrorSegment(29, 19, kit::paletteIndexColor(9), 19, 29);
    EXPECT_EQ(t.Pixel(0, 0), 8u);
    pen.EndStroke();
    EXPECT_EQ(t.Pixel(29, 19), 9u);
}

TEST(DrawPenRaster, TaperedSegmentTakesThePaletteColourOnFullColour)
{
    TestCanvas t(24, 30, 20);
    t.Palette.SetRGB(12, 0x10, 0x20, 0x30);
    DrawPenRaster pen(t.Canvas(), DrawPen {}, 1);
    pen.DrawTaperedSegment(2, 10, 12, 1.0, 0.0, 9, 1, 10, 25);
    pen.EndStroke();
    EXPECT_EQ(t.Pixel(2, 10), 0x302010u) << "COLORREF of entry 12";
    EXPECT_EQ(t.Pixel(2, 12), 0xFFFFFFu) << "size 1 at the start";
    EXPECT_EQ(t.Pixel(25, 14), 0x302010u) << "size 9 at the end";
}

namespace {

struct Segment {
    int32_t x0, y0, x1, y1;
    int32_t startSize, endSize;
};

using RowRuns = std::map<int32_t, std::vector<DrawSpan>>;

// The runs of a stroke by the pen's definition, stamp by stamp: each
// segment's stamps at x0 + floor(i dx / steps + 1/2) (likewise y), their size
// running from the start to the end size; a segment covers in each row the
// columns from its stamps' leftmost to their rightmost, within the image.
RowRuns strokeByStamps(const std::vector<Segment>& segments, int32_t width, int32_t height)
{
    std::map<int32_t, std::set<int32_t>> cells;
    for (const Segment& s : segments) {
        const int64_t dx = int64_t(s.x1) - s.x0;
        const int64_t dy = int64_t(s.y1) - s.y0;
        const int64_t steps = std::max(std::abs(dx), std::abs(dy));
        std::map<int64_t, std::pair<int64_t, int64_t>> hull;
        for (int64_t i = 0; i <= steps; ++i) {
            const double f = steps == 0 ? 0.0 : double(i) / double(steps);
            const int64_t cx = steps == 0 ? s.x0 : s.x0 + int64_t(std::floor(double(i) * double(dx) / double(steps) + 0.5));
            const int64_t cy = steps == 0 ? s.y0 : s.y0 + int64_t(std::floor(double(i) * double(dy) / double(steps) + 0.5));
            const double size = std::trunc(s.startSize + (s.endSize - s.startSize) * f);
            for (const auto& row : DrawPenRaster::Footprint(int32_t(std::clamp(size, 1.0, 4096.0)))) {
                auto [it, added] = hull.try_emplace(cy + row.Dy, cx + row.Left, cx + row.Right);
                it->second.first = std::min(it->second.first, cx + row.Left);
                it->second.second = std::max(it->second.second, cx + row.Right);
            }
        }
        for (const auto& [y, run] : hull)
            if (y >= 0 && y < height)
                for (int64_t x = std::max<int64_t>(run.first, 0); x <= std::min<int64_t>(run.second, width - 1); ++x)
                    cells[int32_t(y)].insert(int32_t(x));
    }
    RowRuns rows;
    for (const auto& [y, xs] : cells)
        for (const int32_t x : xs) {
            std::vector<DrawSpan>& runs = rows[y];
            if (!runs.empty() && runs.back().Right + 1 == x)
                runs.back().Right = x;
            else
                runs.push_back(DrawSpan { x, x });
        }
    return rows;
}

} // namespace

// The pen gathers each row's runs across segments and writes their union:
// the same pixels as stamping every footprint, for segments that overlap,
// leave a row and come back, change size, and reach past the image's edges.
// (The pen skips the stamps that cannot touch the image; these strokes keep
// their stamps' centres on or next to it.)
TEST(DrawPenRaster, GatheredStrokeEqualsEveryStamp)
{
    constexpr int32_t W = 70, H = 50;
    TestCanvas t(8, W, H);
    std::mt19937 random(2024);
    std::uniform_int_distribution<int32_t> size(1, 24);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int32_t> step(-12, 12);
    const auto onImage = [&](int32_t x, int32_t y) {
        return DrawPoint { std::clamp(x, -1, W), std::clamp(y, -1, H) };
    };
    std::uniform_int_distribution<int32_t> coordinate(-1, W);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::vector<Segment> segments;
        DrawPoint at = onImage(coordinate(random), coordinate(random));
        for (int i = 0; i < 12; ++i) {
            // Mostly a running stroke, sometimes a jump elsewhere.
            const DrawPoint next = kind(random) == 0 ? onImage(coordinate(random), coordinate(random))
                                                     : onImage(at.x + step(random), at.y + step(random));
            const int32_t a = size(random);
            const int32_t b = kind(random) == 0 ? a : size(random);
            segments.push_back(Segment { at.x, at.y, next.x, next.y, a, b });
            at = next;
        }
        RowRuns written;
        DrawPenRaster pen(t.Canvas(), DrawPen {}, 5);
        pen.SetRowObserver([&](int32_t y, const DrawSpan* s, size_t n) {
            EXPECT_FALSE(written.count(y)) << "row " << y << " written twice";
            written[y].assign(s, s + n);
        });
        for (const Segment& s : segments) {
            if (s.startSize == s.endSize) {
                pen.SetPenSize(s.startSize);
                pen.MirrorSegment(s.x0, s.y0, kit::paletteIndexColor(7), s.y1, s.x1);
            } else {
                pen.DrawTaperedSegment(s.x0, s.y0, 7, 1.0, 0.0, s.endSize, s.startSize, s.y1, s.x1);
            }
        }
        pen.EndStroke();
        const RowRuns expected = strokeByStamps(segments, W, H);
        EXPECT_EQ(written, expected);
    }
}

// Strokes and fills write the tiles in place: across tile edges every pixel
// lands, and one undo takes all of it back.
TEST(DrawPenRaster, InPlaceWritesAcrossTilesAreCapturedForUndo)
{
    constexpr int32_t W = 1100, H = 1000;  // 3 x 3 tiles
    TestCanvas t(8, W, H);
    const Bytes before = pixels(t.Image());
    const Bytes maskBefore = pixels(t.LayerMask());
    ASSERT_TRUE(t.History->PushWhole(hkImage));

    DrawPenRaster pen(t.Canvas(), DrawPen {}, 9);
    pen.MirrorSegment(10, 470, kit::paletteIndexColor(5), 490, 1090);  // along the first tile row edge
    pen.MirrorSegment(1090, 490, kit::paletteIndexColor(5), 990, 955);
    pen.EndStroke();
    const std::vector<DrawPoint> triangle { { 400, 300 }, { 1050, 620 }, { 470, 980 } };
    ASSERT_EQ(FillPolygon(triangle, t.Canvas(), DrawPen { false, false, kit::paletteIndexColor(6) }), 0u);

    RowRuns stroke = strokeByStamps({ { 10, 470, 1090, 490, 9, 9 }, { 1090, 490, 955, 990, 9, 9 } }, W, H);
    std::set<std::pair<int32_t, int32_t>> filled;
    ScanPolygon(triangle, 0, 0, W, H, [&](int32_t y, const DrawSpan* s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            for (int32_t x = s[i].Left; x <= s[i].Right; ++x)
                filled.insert({ y, x });
    });
    const Bytes after = pixels(t.Image());
    const Bytes mask = pixels(t.LayerMask());
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            bool stroked = false;
            for (const DrawSpan& s : stroke[y])
                stroked = stroked || (x >= s.Left && x <= s.Right);
            const uint8_t expected = filled.count({ y, x }) ? 6 : stroked ? 5 : 1;
            const size_t i = size_t(y) * W + size_t(x);
            ASSERT_EQ(after[i], expected) << x << "," << y;
            ASSERT_EQ(mask[i], expected == 1 ? maskBefore[i] : 0) << "layer mask at " << x << "," << y;
        }
    ASSERT_TRUE(t.History->Undo(false));
    EXPECT_EQ(pixels(t.Image()), before);
    EXPECT_EQ(pixels(t.LayerMask()), maskBefore);
}

// Every in-place rule lands on the covered pixels only, across tile edges
// (the tiles of a 1-bit mask start on a byte), and the colour rules clear
// the layer's mask there.
TEST(DrawPenRaster, InPlaceRulesAcrossTiles)
{
    constexpr int32_t W = 1000, H = 520;  // 3 x 2 tiles
    const std::vector<DrawPoint> band { { 3, 470 }, { 990, 476 }, { 985, 498 }, { 6, 493 } };
    std::set<std::pair<int32_t, int32_t>> covered;
    ScanPolygon(band, 0, 0, W, H, [&](int32_t y, const DrawSpan* s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            for (int32_t x = s[i].Left; x <= s[i].Right; ++x)
                covered.insert({ y, x });
    });
    const struct {
        const char* name;
        int bpp;
        DrawPen pen;
    } cases[] = {
        { "24-bit colour", 24, DrawPen { false, false, 0x00445566u } },
        { "8-bit mask pen", 8, DrawPen { true, false, 0 } },
        { "1-bit mask pen sets", 24, DrawPen { true, false, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas t(c.bpp, W, H);
        paint(t.LayerMask(), [&](int32_t, uint8_t* row) { std::memset(row, 0xFF, rowBytes(t.LayerMask())); });
        DrawCanvas canvas = t.Canvas();
        canvas.MaskValue = 9;
        ASSERT_EQ(FillPolygon(band, canvas, c.pen), 0u);
        const Bytes image = pixels(t.Image());
        const Bytes view = pixels(t.ViewMask());
        const Bytes layer = pixels(t.LayerMask());
        const size_t imageRow = rowBytes(t.Image());
        const size_t maskRow = rowBytes(t.ViewMask());
        for (int32_t y = 440; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const bool in = covered.count({ y, x }) != 0;
                if (!c.pen.MaskPen) {
                    const uint8_t* p = image.data() + size_t(y) * imageRow + size_t(x) * 3;
                    ASSERT_EQ(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2], in ? 0x445566u : 0xFFFFFFu) << x << "," << y;
                    ASSERT_EQ(bit(layer.data() + size_t(y) * maskRow, x), !in) << x << "," << y;
                } else if (c.bpp == 8) {
                    ASSERT_EQ(view[size_t(y) * maskRow + size_t(x)], in ? 9 : 0) << x << "," << y;
                } else {
                    ASSERT_EQ(bit(view.data() + size_t(y) * maskRow, x), in) << x << "," << y;
                }
            }
    }
}
