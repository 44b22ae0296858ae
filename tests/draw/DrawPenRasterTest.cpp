// The round pen the draw tool's routines render through in tests and
// benchmarks.
#include "draw/DrawPenRaster.h"

#include "draw/DrawStroke.h"
#include "pens/DrawPolygonCoverage.h"
#include "pens/DrawPolygonFill.h"
#include "pens/DrawSpanWriter.h"
#include "pens/DrawTestCanvas.h"
#include "support/PinHash.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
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

// A pen size below 1 (a pen window's empty or negative box) draws as size 1,
// plain or tapered.
TEST(DrawPenRaster, SizesBelowOneDrawAsOne)
{
    for (const int32_t size : { 0, -3 }) {
        SCOPED_TRACE(size);
        TestCanvas t(8, 30, 20);
        DrawPenRaster pen(t.Canvas(), DrawPen {}, size);
        pen.MirrorSegment(2, 3, kit::paletteIndexColor(7), 3, 8);
        pen.DrawTaperedSegment(2, 10, 7, 1.0, 0.0, size, size - 2, 10, 8);
        pen.EndStroke();
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                const bool on = (y == 3 || y == 10) && x >= 2 && x <= 8;
                ASSERT_EQ(t.Pixel(x, y), on ? 7u : 1u) << x << "," << y;
            }
    }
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
    std::vector<uint8_t> cells(size_t(width) * size_t(height), 0);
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
        for (const auto& [y, run] : hull) {
            const int64_t from = std::max<int64_t>(run.first, 0);
            const int64_t to = std::min<int64_t>(run.second, width - 1);
            if (y >= 0 && y < height && from <= to)
                std::memset(cells.data() + size_t(y) * size_t(width) + size_t(from), 1, size_t(to - from + 1));
        }
    }
    RowRuns rows;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (!cells[size_t(y) * size_t(width) + size_t(x)])
                continue;
            std::vector<DrawSpan>& runs = rows[y];
            if (!runs.empty() && runs.back().Right + 1 == x)
                runs.back().Right = x;
            else
                runs.push_back(DrawSpan { x, x });
        }
    return rows;
}

// Draws the segments as one stroke (the tapering ones as tapered segments)
// and returns the rows the pen wrote.
RowRuns drawnStroke(TestCanvas& t, const std::vector<Segment>& segments)
{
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
    return written;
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
        EXPECT_EQ(drawnStroke(t, segments), strokeByStamps(segments, W, H));
    }
}

// Single segments in every direction (shallow, steep, diagonal, level,
// upright, of no length), short and long, at the sizes the pens use, plain
// and tapering up and down, inside the image and cut by each of its edges or
// wholly off it; then strokes of such segments. The pen's rows equal every
// stamp's footprint united, and their hash is pinned.
TEST(DrawPenRaster, SegmentsOfEveryDirectionAndSizeEqualEveryStamp)
{
    constexpr int32_t W = 300, H = 260;
    TestCanvas t(8, W, H);
    const DrawPoint directions[] = { { 7, 0 }, { 7, 2 }, { 7, 5 }, { 7, 7 }, { 5, 7 }, { 2, 7 }, { 0, 7 },
        { -2, 7 }, { -7, 7 }, { -7, 2 }, { -7, 0 }, { -7, -3 }, { -7, -7 }, { -3, -7 }, { 0, -7 }, { 3, -7 },
        { 7, -7 }, { 7, -6 }, { 0, 0 } };
    const int32_t lengths[] = { 1, 2, 5, 40, 170 };
    const std::pair<int32_t, int32_t> sizes[] = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 12, 12 }, { 29, 29 }, { 30, 30 },
        { 50, 50 }, { 200, 200 }, { 30, 10 }, { 10, 30 }, { 1, 12 }, { 12, 1 }, { 2, 3 }, { 30, 29 },
        { 50, 200 }, { 200, 50 }, { 1, 50 } };
    // Inside, at each edge, past the corners, and off the image.
    const DrawPoint starts[] = { { 150, 130 }, { 1, 120 }, { 298, 140 }, { 160, 0 }, { 140, 259 }, { -8, -6 },
        { 305, 270 }, { -60, 100 }, { 150, 330 } };

    lumora::test::PinHash hash;
    const auto mix = [&](const RowRuns& rows) {
        for (const auto& [y, runs] : rows)
            for (const DrawSpan& run : runs) {
                hash.mix(uint64_t(y));
                hash.mix(uint64_t(run.Left));
                hash.mix(uint64_t(run.Right));
            }
    };
    size_t drawn = 0;
    size_t index = 0;
    for (const DrawPoint& d : directions)
        for (const auto& [startSize, endSize] : sizes)
            for (const int32_t length : lengths) {
                const DrawPoint from = starts[index++ % std::size(starts)];
                const int32_t major = std::max(std::abs(d.x), std::abs(d.y));
                const int32_t dx = major == 0 ? 0 : int32_t(std::lround(double(d.x) * length / major));
                const int32_t dy = major == 0 ? 0 : int32_t(std::lround(double(d.y) * length / major));
                const std::vector<Segment> segment { { from.x, from.y, from.x + dx, from.y + dy, startSize, endSize } };
                SCOPED_TRACE(testing::Message() << "from " << from.x << "," << from.y << " by " << dx << "," << dy
                                                << ", sizes " << startSize << " to " << endSize);
                const RowRuns written = drawnStroke(t, segment);
                ASSERT_EQ(written, strokeByStamps(segment, W, H));
                drawn += written.empty() ? 0 : 1;
                mix(written);
                hash.mix(uint64_t(index));
            }
    EXPECT_GT(drawn, index / 2) << "most segments reach the image";

    // Strokes: segments chained end to end, each a size of the list or
    // tapering between two, some off the image.
    std::mt19937 random(92);
    std::uniform_int_distribution<size_t> pick(0, std::size(sizes) - 1);
    std::uniform_int_distribution<int32_t> step(-60, 60);
    std::uniform_int_distribution<int32_t> x(-40, W + 40);
    std::uniform_int_distribution<int32_t> y(-40, H + 40);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<Segment> segments;
        DrawPoint at { x(random), y(random) };
        for (int i = 0; i < 8; ++i) {
            const DrawPoint next { at.x + step(random), at.y + step(random) };
            const auto [a, b] = sizes[pick(random)];
            segments.push_back(Segment { at.x, at.y, next.x, next.y, a, b });
            at = next;
        }
        const RowRuns written = drawnStroke(t, segments);
        ASSERT_EQ(written, strokeByStamps(segments, W, H));
        mix(written);
    }
    EXPECT_EQ(hash.value, 0x3EF52E011CE27538ull);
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

namespace {

// The reference renderer: every segment written on its own, at once, as its
// stamps cover it (strokeByStamps of that segment alone), through the span
// writer. Overlapping segments rewrite the same pixels.
class StampByStampPen : public DrawPenHost {
public:
    StampByStampPen(const DrawCanvas& canvas, const DrawPen& pen, int32_t size)
        : canvas_(canvas), pen_(pen), size_(size)
    {
    }
    void MirrorSegment(int32_t x0, int32_t y0, uint32_t color, int32_t y1, int32_t x1) override
    {
        write(Segment { x0, y0, x1, y1, size_, size_ }, color);
    }
    void DrawTaperedSegment(int32_t x0, int32_t y0, uint8_t colorIndex, double endFraction, double startFraction,
        int32_t endSize, int32_t startSize, int32_t y1, int32_t x1) override
    {
        const auto sizeAt = [&](double f) {
            return int32_t(std::clamp(std::trunc(startSize + double(endSize - startSize) * f), 1.0, 4096.0));
        };
        const uint32_t color = canvas_.EightBit() ? 0x01000000u | colorIndex : canvas_.Palette->GetColorRef(colorIndex);
        write(Segment { x0, y0, x1, y1, sizeAt(startFraction), sizeAt(endFraction) }, color);
    }
    int32_t PenSize() const override { return size_; }
    uint8_t ChosenIndex() const override { return 44; }

private:
    void write(const Segment& segment, uint32_t color)
    {
        DrawPen pen = pen_;
        pen.Color = color;
        DrawSpanWriter writer(canvas_, pen);
        ASSERT_EQ(writer.Begin(), 0u);
        for (const auto& [y, runs] : strokeByStamps({ segment }, canvas_.Image->Width, canvas_.Image->Height))
            writer.WriteRow(y, runs.data(), runs.size());
        writer.End();
    }

    DrawCanvas canvas_;
    DrawPen pen_;
    int32_t size_;
};

struct CanvasCase {
    const char* name;
    int bpp;
    bool maskPen;
    bool deleteChecked;
    bool maskArea;
    bool protect;
};

// Patterned pixels, a view mask on every third row and a few columns, the
// layer mask set, entries 5 to 9 protected.
void prepare(TestCanvas& t)
{
    const bool eight = t.Bpp == 8;
    paint(t.Image(), [&](int32_t y, uint8_t* row) {
        for (int32_t x = 0; x < t.Width; ++x) {
            if (eight) {
                row[x] = uint8_t((x / 3 + y) % 12);
            } else {
                row[3 * x] = uint8_t(x);
                row[3 * x + 1] = uint8_t(y);
                row[3 * x + 2] = 0x80;
            }
        }
    });
    paint(t.ViewMask(), [&](int32_t y, uint8_t* row) {
        std::memset(row, 0, rowBytes(t.ViewMask()));
        for (int32_t x = 0; x < t.Width; ++x)
            if (y % 3 == 0 || x % 17 < 3) {
                if (eight)
                    row[x] = 15;
                else
                    row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
            }
    });
    paint(t.LayerMask(), [&](int32_t, uint8_t* row) { std::memset(row, 0xFF, rowBytes(t.LayerMask())); });
    for (int i = 5; i <= 9; ++i)
        t.Palette.GetColorData(i).SetProtect(true);
}

struct Bitmaps {
    Bytes image, layer, view;
    friend bool operator==(const Bitmaps&, const Bitmaps&) = default;
};

Bitmaps bitmapsOf(TestCanvas& t)
{
    return Bitmaps { pixels(t.Image()), pixels(t.LayerMask()), pixels(t.ViewMask()) };
}

} // namespace

// The round pen gathers a routine's segments and writes each row's united
// runs once; the reference writes every segment at once. Under every pixel
// rule both leave the same bitmaps, and one undo takes either back to the
// same start: for tapered and plain curves (one that turns back over its own
// rows), a dashed curve and a tapered segment, across a tile edge.
TEST(DrawPenRaster, MergedStrokeEqualsSegmentBySegmentUnderEveryRule)
{
    constexpr int32_t W = 560, H = 150;  // two tiles across
    const CanvasCase canvases[] = {
        { "8-bit colour, mask area, protect", 8, false, false, true, true },
        { "8-bit colour", 8, false, false, false, false },
        { "24-bit colour, mask area", 24, false, false, true, false },
        { "24-bit colour", 24, false, false, false, false },
        { "8-bit mask pen", 8, true, false, false, false },
        { "24-bit mask pen, delete", 24, true, true, false, false },
    };
    struct Stroke {
        const char* name;
        void (*draw)(DrawToolState&, DrawStroke&);
    };
    const Stroke strokes[] = {
        { "tapered curve",
            [](DrawToolState& s, DrawStroke& stroke) {
                s.Taper = true;
                s.StartSize = 17;
                s.EndSize = 2;
                s.Start = { 20, 20 };
                s.Third = { 300, 140 };
                s.End = { 540, 30 };
                stroke.DrawTaperCurve(0);
            } },
        { "tapered curve turning back",
            [](DrawToolState& s, DrawStroke& stroke) {
                s.Taper = true;
                s.StartSize = 4;
                s.EndSize = 21;
                s.Start = { 100, 20 };
                s.Third = { 520, 80 };
                s.End = { 90, 130 };
                stroke.DrawTaperCurve(0);
            } },
        { "plain curve",
            [](DrawToolState& s, DrawStroke& stroke) {
                s.Start = { 5, 140 };
                s.Third = { 470, 2 };
                s.End = { 555, 120 };
                stroke.DrawCurve(kit::paletteIndexColor(44));
            } },
        { "dashed curve",
            [](DrawToolState& s, DrawStroke& stroke) {
                s.Start = { 30, 100 };
                s.Third = { 250, 10 };
                s.End = { 530, 110 };
                stroke.DrawDotCurve(kit::paletteIndexColor(44), DotSetting { 1, 2, 1 });
            } },
        { "tapered segment",
            [](DrawToolState& s, DrawStroke& stroke) {
                s.Start = { 10, 75 };
                s.End = { 550, 60 };
                stroke.DrawTaperSegment(25, 3, 0, 1.0, 0.0);
            } },
    };
    for (const CanvasCase& c : canvases) {
        for (const Stroke& s : strokes) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << s.name);
            TestCanvas merged(c.bpp, W, H);
            TestCanvas reference(c.bpp, W, H);
            prepare(merged);
            prepare(reference);
            const Bitmaps before = bitmapsOf(merged);
            ASSERT_EQ(bitmapsOf(reference), before);
            const auto canvasOf = [&](TestCanvas& t) {
                DrawCanvas canvas = t.Canvas();
                canvas.MaskArea = c.maskArea;
                canvas.Protect = c.protect;
                canvas.MaskValue = 11;
                return canvas;
            };
            const uint32_t color = c.bpp == 8 ? kit::paletteIndexColor(44) : 0x00665544u;
            const DrawPen pen { c.maskPen, c.deleteChecked, color };
            // The mask pen writes the view's mask.
            const THistoryKind kind = c.maskPen ? hkViewMask : hkImage;
            ASSERT_TRUE(merged.History->PushWhole(kind));
            ASSERT_TRUE(reference.History->PushWhole(kind));
            {
                DrawPenRaster pen1(canvasOf(merged), pen, 7);
                pen1.SetChosenIndex(44);
                DrawToolState state;
                state.Settings.Function = dfCurve;
                DrawStroke stroke(state, pen1);
                s.draw(state, stroke);
                EXPECT_EQ(pen1.LastError(), 0u);
            }
            {
                StampByStampPen pen2(canvasOf(reference), pen, 7);
                DrawToolState state;
                state.Settings.Function = dfCurve;
                DrawStroke stroke(state, pen2);
                s.draw(state, stroke);
            }
            const Bitmaps drawn = bitmapsOf(merged);
            EXPECT_NE(drawn, before) << "the stroke drew something";
            EXPECT_TRUE(drawn == bitmapsOf(reference));
            ASSERT_TRUE(merged.History->Undo(false));
            ASSERT_TRUE(reference.History->Undo(false));
            EXPECT_TRUE(bitmapsOf(merged) == before);
            EXPECT_TRUE(bitmapsOf(reference) == before);
        }
    }
}
