// What a Fill click takes and writes, on a small real canvas.
#include "fill/FillRegion.h"

#include "pens/DrawTestCanvas.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/SarvikRandom.h"
#include "imaging/VQBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using drawtest::TestCanvas;
using Picture = std::vector<std::string>;

// '.' index 1, '#' 5, 'o' 7, '*' 9 (the fill colour); a '~' in a coverage
// picture is a pixel the layer does not cover.
uint8_t fillIndexOf(char c)
{
    // A character outside the list becomes ground 1 as well, so a slip in a picture draws ground
    // instead of failing.
    return c == '#' ? 5 : c == 'o' ? 7 : c == '*' ? 9 : 1;
}

char fillCharOf(uint32_t v)
{
    // An index outside the four gives '?', which the expected pictures do not use, so a stray
    // value fails the comparison instead of passing for ground.
    return v == 5 ? '#' : v == 7 ? 'o' : v == 9 ? '*' : v == 1 ? '.' : '?';
}

// A test draws pictures into the image and the layer mask, clicks, and reads the image back as a
// picture to compare. The pictures write one byte a pixel, so draw and read serve 8-bit canvases;
// the 24-bit tests paint and compare pixels themselves.
class FillRegionTest : public ::testing::Test {
protected:
    // Both bitmaps are written each time, so a second draw on one canvas also clears the coverage
    // an earlier click changed. The coverage is either empty, which covers every pixel, or at
    // least as large as the picture, since it is indexed with the picture's own rows and columns.
    void draw(TestCanvas& canvas, const Picture& picture, const Picture& coverage = {})
    {
        drawtest::paint(canvas.Image(), [&](int32_t y, uint8_t* row) {
            for (size_t x = 0; x < picture[size_t(y)].size(); ++x)
                row[x] = fillIndexOf(picture[size_t(y)][x]);
        });
        drawtest::paint(canvas.LayerMask(), [&](int32_t y, uint8_t* row) {
            // The layer mask is set where the layer is absent: 255 is uncovered and 0 is covered.
            for (size_t x = 0; x < picture[size_t(y)].size(); ++x)
                row[x] = !coverage.empty() && coverage[size_t(y)][x] == '~' ? 255 : 0;
        });
    }

    static Picture read(TestCanvas& canvas)
    {
        Picture out(size_t(canvas.Height), std::string(size_t(canvas.Width), '?'));
        for (int32_t y = 0; y < canvas.Height; ++y)
            for (int32_t x = 0; x < canvas.Width; ++x)
                out[size_t(y)][size_t(x)] = fillCharOf(canvas.Pixel(x, y));
        return out;
    }

    // A click at (x, y) filled with index 9, as the tool does it.
    static bool click(TestCanvas& canvas, int32_t x, int32_t y, const FillSource& source,
        const FillSelection& selection = {})
    {
        VQBitmap marking;
        TileRect region;
        // Leaves before the write, so a click that takes nothing leaves the canvas as it was and
        // false is the only sign of it.
        if (!MarkFillRegion(canvas.Image(), &canvas.LayerMask(), selection, x, y, source, marking, region))
            return false;
        DrawPen pen;
        // On 8 bits the low byte is the palette index, here 9, which read shows as '*'. On 24 bits
        // the colour is pure green, whose one set byte is the middle one, so it compares the same
        // whichever end red is on.
        pen.Color = canvas.Bpp == 8 ? 0x01000009u : 0x0000FF00u;
        EXPECT_EQ(WriteFillRegion(canvas.Canvas(), pen, marking, region), 0u);
        return true;
    }
};

// Chosen has to be set along with the entries, because the table of entries counts only under that
// flag.
FillSource chosen(std::initializer_list<int> indexes)
{
    FillSource s;
    s.Chosen = true;
    for (int i : indexes)
        s.ChosenIndex[size_t(i)] = true;
    return s;
}

// Without Chosen the source is still the clicked colour; AllArea only drops the need to be
// connected to the click.
FillSource allArea()
{
    FillSource s;
    s.AllArea = true;
    return s;
}

TEST_F(FillRegionTest, ClickFillsByModeOnAPaletteCanvas)
{
    struct Case {
        const char* name;
        Picture before;
        int32_t x, y;
        FillSource source;
        Picture after;
    };
    // An empty source means the clicked colour, connected. In the second case (3, 0) touches the
    // filled (4, 1) only at a corner and has walls left, right and below, so it stays '.'. In the
    // case from (0, 0) with 5 and 7 chosen, the fill crosses from 'o' to '#' and ends at (3, 1),
    // as (4, 2) is again only a corner away.
    const std::vector<Case> cases {
        {"S to S: the connected pixels of the clicked colour, diagonals apart",
            {"..#.#.", "..##..", "###...", ".....#"}, 0, 0, {},
            {"**#.#.", "**##..", "###...", ".....#"}},
        {"S to S: a pixel walled in by diagonals stays apart", {"..#.#.", "..##..", "###...", ".....#"}, 5, 1, {},
            {"..#.#*", "..##**", "###***", "*****#"}},
        {"All area: every pixel of the clicked colour", {"..#.#.", "..##..", "###...", ".....#"}, 2, 0, allArea(),
            {"..*.*.", "..**..", "***...", ".....*"}},
        {"M to S: connected pixels of any chosen colour", {"o.#...", "o##o..", "....oo", "###..."}, 0, 0,
            chosen({5, 7}), {"*.*...", "****..", "....oo", "###..."}},
        {"M to S: a click on a colour not chosen takes nothing", {"o.#...", "o##o..", "....oo", "###..."}, 1, 0,
            chosen({5, 7}), {"o.#...", "o##o..", "....oo", "###..."}},
        {"S to S onto the colour it starts from ends and changes nothing", {"**#", "*##"}, 0, 0, {},
            {"**#", "*##"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(8, int32_t(c.before[0].size()), int32_t(c.before.size()));
        draw(canvas, c.before);
        // The result is not checked here, because the click on a colour not chosen returns false;
        // the unchanged picture is what that case compares.
        click(canvas, c.x, c.y, c.source);
        EXPECT_EQ(read(canvas), c.after);
    }
}

TEST_F(FillRegionTest, ATransparentClickTakesTheConnectedTransparentPixelsAndTheLayerOwnsThem)
{
    TestCanvas canvas(8, 5, 2);
    draw(canvas, {"#.#o.", "....."}, {"~~~.~", "...~~"});
    // The three pixels taken hold '#', '.' and '#': a click on an uncovered pixel goes by coverage
    // and ignores the colours beneath. (4, 0) is uncovered too, but the covered (3, 0) parts it
    // from the click.
    ASSERT_TRUE(click(canvas, 0, 0, {}));
    EXPECT_EQ(read(canvas), (Picture {"***o.", "....."}));
    // The filled pixels are covered now; the other transparent ones not.
    const drawtest::Bytes mask = drawtest::pixels(canvas.LayerMask());
    // The bytes run row after row, five to a row. The first three went from 255 to 0 with the
    // fill, while (4, 0), (3, 1) and (4, 1) keep their 255.
    EXPECT_EQ(mask, (drawtest::Bytes {0, 0, 0, 0, 255, 0, 0, 0, 255, 255}));

    // A covered click does not run into transparent pixels of its colour.
    draw(canvas, {".....", "....."}, {"..~..", "..~.."});
    // Column 2 has the same index as the ground but is uncovered, so it stops the fill, and the
    // covered columns 3 and 4 beyond it are never reached.
    ASSERT_TRUE(click(canvas, 0, 0, {}));
    EXPECT_EQ(read(canvas), (Picture {"**...", "**..."}));
}

TEST_F(FillRegionTest, TheWorkAreaSelectionHoldsTheRegion)
{
    TestCanvas canvas(8, 6, 3);
    draw(canvas, {"......", "......", "......"});
    // Selected: columns 1..4 of rows 0..1, except (2, 0).
    TSarvikBitmap mask;
    // The mask is as large as the selection's bounds, not the canvas, and is indexed from their
    // corner: mask (1, 0) is canvas (2, 0) because the bounds start at column 1.
    ASSERT_TRUE(mask.Create(4, 2, nullptr, 8));
    ASSERT_TRUE(mask.BeginLineAccess());
    for (int32_t y = 0; y < 2; ++y) {
        uint8_t* row = mask.GetRow(y);
        for (int32_t x = 0; x < 4; ++x)
            row[x] = (y == 0 && x == 1) ? 0 : 255;
        mask.PutRow(y);
    }
    mask.EndLineAccess();
    const FillSelection selection {&mask, QRect(1, 0, 4, 2)};
    // (3, 0) and (4, 0) are reached only by way of row 1, around the hole at (2, 0).
    ASSERT_TRUE(click(canvas, 1, 0, {}, selection));
    EXPECT_EQ(read(canvas), (Picture {".*.**.", ".****.", "......"}));
    EXPECT_FALSE(click(canvas, 2, 0, {}, selection)) << "a click outside the selection";
    // This click lies outside the bounds, where the mask has no pixel to ask; the one before was
    // inside them on a mask value of 0.
    EXPECT_FALSE(click(canvas, 0, 2, {}, selection));
    FillSource all = allArea();
    draw(canvas, {".#....", "#.#...", "......"});
    // (1, 1) is shut in by '#' and is taken only because the whole area is asked for. The '.'
    // pixels at (0, 0) and (2, 0) and those of column 5 and row 2 are not selected and stay.
    ASSERT_TRUE(click(canvas, 4, 1, all, selection));
    EXPECT_EQ(read(canvas), (Picture {".#.**.", "#*#**.", "......"}));
}

TEST_F(FillRegionTest, AOneBitSelectionOfAFullColourDesignIsReadBitByBit)
{
    // A staircase widening downwards to the left over columns 1..12, at a
    // 1-bit mask as the work area keeps it on full-colour designs, and at
    // 8 bits: a click at its top right takes it all and nothing beside it.
    const auto selected = [](int32_t x, int32_t y) { return y < 3 && x <= 12 && x >= 9 - 4 * y; };
    // The same shape and the same expectations run at both depths, so a mask must give the same
    // fill however it is stored. The rows start at columns 9, 5 and 1 and end at column 12.
    for (const uint16_t depth : {uint16_t(1), uint16_t(8)}) {
        SCOPED_TRACE(depth);
        TestCanvas canvas(24, 16, 4);
        TSarvikBitmap mask;
        ASSERT_TRUE(mask.Create(12, 3, nullptr, depth));
        ASSERT_TRUE(mask.BeginLineAccess());
        for (int32_t y = 0; y < 3; ++y) {
            uint8_t* row = mask.GetRow(y);
            // Twelve pixels take 2 bytes at one bit each and 12 bytes at 8 bits. The row is
            // cleared first because the loop below only sets selected pixels.
            std::memset(row, 0, depth == 1 ? 2 : 12);
            for (int32_t x = 0; x < 12; ++x)
                if (selected(x + 1, y)) {
                    // The leftmost pixel is the highest bit. The clicked column 12 is mask column
                    // 11, which is byte 1, bit 0x80 >> 3 = 0x10.
                    if (depth == 1)
                        row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
                    else
                        row[x] = 255;
                }
            mask.PutRow(y);
        }
        mask.EndLineAccess();
        const FillSelection selection {&mask, QRect(1, 0, 12, 3)};
        ASSERT_TRUE(click(canvas, 12, 0, {}, selection));
        // Nothing is painted before the click, so this also relies on a new 24-bit canvas being
        // white. Row 3 lies below the selection and must stay white throughout.
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 16; ++x)
                EXPECT_EQ(canvas.Pixel(x, y), selected(x, y) ? 0x00FF00u : 0xFFFFFFu) << x << ", " << y;
        // Column 2 is inside the bounds and still white, so only its clear mask bit can turn the
        // click away.
        EXPECT_FALSE(click(canvas, 2, 0, {}, selection)) << "a click on an unselected pixel";
    }
}

TEST_F(FillRegionTest, FullColourClickMatchesAllThreeChannels)
{
    TestCanvas canvas(24, 4, 1);
    drawtest::paint(canvas.Image(), [](int32_t, uint8_t* row) {
        const uint8_t bgr[4][3] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 4}, {1, 2, 3}};
        for (int x = 0; x < 4; ++x)
            std::copy_n(bgr[x], 3, row + 3 * x);
    });
    // The layer mask is left as the canvas starts it and has to cover the pixels, as an uncovered
    // click would ignore the colours this test is about.
    ASSERT_TRUE(click(canvas, 0, 0, {}));
    EXPECT_EQ(canvas.Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(canvas.Pixel(1, 0), 0x00FF00u);
    // Pixel gives the bytes with blue highest and red lowest, so the bytes 1, 2, 4 read 0x010204.
    EXPECT_EQ(canvas.Pixel(2, 0), 0x010204u) << "red differs";
    EXPECT_EQ(canvas.Pixel(3, 0), 0x010203u) << "not connected";
    // The pixel has been filled by now, but its colour does not matter: a source of chosen entries
    // is refused outright at 24 bits.
    EXPECT_FALSE(click(canvas, 0, 0, chosen({1}))) << "several colours only on palette canvases";
}

TEST_F(FillRegionTest, AirbrushFillsWholeNozzleCellsByChanceAndRepeatsWithItsSeed)
{
    // Each call builds its own canvas and fills all 400 pixels of one colour, so two results can
    // differ only through nozzle, density and seed.
    auto sprayed = [&](int32_t nozzle, int32_t density, uint32_t seed) {
        TestCanvas canvas(8, 20, 20);
        drawtest::paint(canvas.Image(), [](int32_t, uint8_t* row) { std::memset(row, 1, 20); });
        VQBitmap marking;
        TileRect region;
        EXPECT_TRUE(MarkFillRegion(canvas.Image(), &canvas.LayerMask(), {}, 0, 0, {}, marking, region));
        // The generator is shared by the whole program, so it is seeded right before the write;
        // random numbers drawn earlier then cannot shift the pattern.
        TSarvikRandom::SetSeed(seed);
        const FillAirbrush air {nozzle, density};
        DrawPen pen;
        pen.Color = 0x01000009u;
        EXPECT_EQ(WriteFillRegion(canvas.Canvas(), pen, marking, region, &air), 0u);
        return drawtest::pixels(canvas.Image());
    };
    const drawtest::Bytes full = sprayed(2, 5, 1);
    EXPECT_EQ(std::count(full.begin(), full.end(), 9), 400) << "density 5 fills every cell";
    const drawtest::Bytes some = sprayed(2, 2, 7);
    int cells = 0;
    // The canvas splits into 10 x 10 cells of 2 x 2 pixels, counted from its top left corner.
    for (int32_t cy = 0; cy < 10; ++cy)
        for (int32_t cx = 0; cx < 10; ++cx) {
            const uint8_t v = some[size_t(cy * 2) * 20 + size_t(cx * 2)];
            // The offsets 1, 2 and 3 give the pixel to the right, the one below and the one
            // diagonal to the cell's first pixel, as d % 2 is the column and d / 2 the row.
            for (int32_t d = 1; d < 4; ++d)
                ASSERT_EQ(some[size_t(cy * 2 + d / 2) * 20 + size_t(cx * 2 + d % 2)], v) << "a cell is whole";
            cells += v == 9;
        }
    // The limits are wide on purpose of the check: 16 to 64 of the 100 cells may be filled, so it
    // shows that chance leaves some out without pinning an exact share.
    EXPECT_GT(cells, 15);
    EXPECT_LT(cells, 65);
    EXPECT_EQ(sprayed(2, 2, 7), some) << "the same seed sprays the same cells";
}

TEST_F(FillRegionTest, WithoutALayerMaskTheClickMarksWhatTheCoveredClickMarks)
{
    // 1100 pixels wide: runs cross the 480-pixel tile columns. Walls with
    // gaps make the region wind, so runs are entered from both sides.
    const int32_t width = 1100, height = 9;
    Picture wide(size_t(height), std::string(size_t(width), '.'));
    for (int32_t x = 0; x < width; ++x) {
        // Row 2 is open at columns 7, 307, 607 and 907, and row 5 at 477 and 977. A fill gets from
        // one band of rows to the next only through these gaps.
        wide[2][size_t(x)] = x % 300 == 7 ? '.' : '#';
        wide[5][size_t(x)] = x % 500 == 477 ? '.' : '#';
        if (x % 97 == 3)
            wide[7][size_t(x)] = 'o';
    }
    // These two walls meet at a corner on the edge between the first two tiles and cut rows 0 and
    // 1 in two. A fill from (1099, 0) reaches the left part only by going down through 907 or 607
    // and up again through 307 or 7.
    wide[0][479] = '#';
    wide[1][480] = '#';
    // This wall sits on the first column of the third tile, so the run along row 8 ends exactly at
    // a tile edge and goes on only by way of row 7.
    wide[8][960] = '#';
    struct Case {
        const char* name;
        Picture picture;
        int32_t x, y;
        FillSource source;
    };
    const std::vector<Case> cases {
        {"diagonals apart", {"..#.#.", "..##..", "###...", ".....#"}, 5, 1, {}},
        {"from the left edge", {"..#.#.", "..##..", "###...", ".....#"}, 0, 0, {}},
        {"all area", {"..#.#.", "..##..", "###...", ".....#"}, 2, 0, allArea()},
        {"winding across tiles from the right", wide, 1099, 0, {}},
        {"winding across tiles from the middle", wide, 600, 8, {}},
        {"a wall pixel across tiles", wide, 10, 2, {}},
        {"all area across tiles", wide, 100, 7, allArea()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(8, int32_t(c.picture[0].size()), int32_t(c.picture.size()));
        draw(canvas, c.picture);
        VQBitmap covered, plain;
        TileRect coveredRegion, plainRegion;
        // draw was given no coverage, so this mask is all zero, which must mean the same as the
        // null mask of the next call. Marking does not write to the canvas, so both calls see the
        // same picture.
        ASSERT_TRUE(MarkFillRegion(canvas.Image(), &canvas.LayerMask(), {}, c.x, c.y, c.source, covered, coveredRegion));
        ASSERT_TRUE(MarkFillRegion(canvas.Image(), nullptr, {}, c.x, c.y, c.source, plain, plainRegion));
        EXPECT_EQ(plainRegion.left, coveredRegion.left);
        EXPECT_EQ(plainRegion.top, coveredRegion.top);
        EXPECT_EQ(plainRegion.right, coveredRegion.right);
        EXPECT_EQ(plainRegion.bottom, coveredRegion.bottom);
        // Whole rows are compared, with the bits past the design's width, so those must agree as
        // well.
        const size_t bytes = size_t(covered.BytesPerLine) * size_t(covered.Height);
        EXPECT_EQ(std::memcmp(plain.Bits, covered.Bits, bytes), 0);
    }
}

// ---- against a plain reference fill -------------------------------------------------------

// A picture, its layer's coverage and the work area's selection, drawn from
// a seed, with what a simple queue fill takes from a click on them.
struct FillFixture {
    int32_t Width, Height;
    int Bpp;
    std::vector<uint8_t> Value;  // 8-bit index, or one channel repeated on 24 bits
    // Here 1 means covered, the reverse of the layer mask; drawFixture turns it round.
    std::vector<uint8_t> Covered;
    std::vector<uint8_t> Selected;  // over SelectionBounds
    QRect SelectionBounds;

    bool CoveredAt(int32_t x, int32_t y) const { return Covered[size_t(y) * size_t(Width) + size_t(x)] != 0; }
    uint8_t ValueAt(int32_t x, int32_t y) const { return Value[size_t(y) * size_t(Width) + size_t(x)]; }
    bool SelectedAt(int32_t x, int32_t y) const
    {
        // Empty bounds mean that there is no selection, not that nothing is selected; Selected is
        // then empty too and must not be indexed.
        if (SelectionBounds.isEmpty())
            return true;
        if (!SelectionBounds.contains(x, y))
            return false;
        return Selected[size_t(y - SelectionBounds.top()) * size_t(SelectionBounds.width())
                   + size_t(x - SelectionBounds.left())]
            != 0;
    }

    // The pixels a click takes (empty: none), 4-connected unless allArea.
    std::vector<uint8_t> Reference(int32_t x, int32_t y, const FillSource& source) const
    {
        // An empty result stands for a click that takes nothing. Otherwise the result has a byte a
        // pixel with at least the clicked one set.
        std::vector<uint8_t> taken(Value.size(), 0);
        if (!SelectedAt(x, y))
            return {};
        const bool covered = CoveredAt(x, y);
        const uint8_t v = ValueAt(x, y);
        // Chosen entries are refused at 24 bits even on an uncovered pixel. At 8 bits an uncovered
        // click goes through whatever entry lies beneath it.
        if (source.Chosen && (Bpp != 8 || (covered && !source.ChosenIndex[v])))
            return {};
        // A pixel has to be selected and on the same side of the coverage as the click before its
        // colour is looked at, and for an uncovered click the colour is not looked at.
        auto passes = [&](int32_t px, int32_t py) {
            if (!SelectedAt(px, py) || CoveredAt(px, py) != covered)
                return false;
            if (!covered)
                return true;
            return source.Chosen ? source.ChosenIndex[ValueAt(px, py)] : ValueAt(px, py) == v;
        };
        if (source.AllArea) {
            for (int32_t py = 0; py < Height; ++py)
                for (int32_t px = 0; px < Width; ++px)
                    taken[size_t(py) * size_t(Width) + size_t(px)] = passes(px, py) ? 1 : 0;
            return taken;
        }
        std::vector<std::pair<int32_t, int32_t>> queue {{x, y}};
        taken[size_t(y) * size_t(Width) + size_t(x)] = 1;
        // The queue grows while it is walked, so it is walked by index and its entry is copied
        // out; an iterator or reference into it could dangle after push_back.
        for (size_t i = 0; i < queue.size(); ++i) {
            const auto [qx, qy] = queue[i];
            const int32_t near[4][2] = {{qx - 1, qy}, {qx + 1, qy}, {qx, qy - 1}, {qx, qy + 1}};
            for (const auto& n : near) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= Width || n[1] >= Height)
                    continue;
                uint8_t& t = taken[size_t(n[1]) * size_t(Width) + size_t(n[0])];
                if (t || !passes(n[0], n[1]))
                    continue;
                // Marked when queued rather than when visited, so a pixel with several taken
                // neighbours enters the queue once.
                t = 1;
                queue.push_back({n[0], n[1]});
            }
        }
        return taken;
    }
};

// Random values of a few colours (dense enough that regions wind), patches
// the layer does not cover, and a selection with holes.
FillFixture randomFixture(int bpp, int32_t width, int32_t height, uint32_t seed, bool withCoverage, bool withSelection)
{
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat after a few steps, the very lowest just
        // alternating, so they are dropped before the remainders are taken.
        return state >> 8;
    };
    FillFixture f {width, height, bpp, {}, {}, {}, {}};
    f.Value.resize(size_t(width) * size_t(height));
    f.Covered.assign(f.Value.size(), 1);
    for (int32_t y = 0; y < height; ++y) {
        // Some rows run in one colour for long stretches, so runs cross tiles.
        const bool longRuns = y % 5 == 1;
        for (int32_t x = 0; x < width; ++x) {
            uint8_t& v = f.Value[size_t(y) * size_t(width) + size_t(x)];
            if (longRuns && next() % 64 != 0)
                v = 1;
            else
                v = next() % 10 < 6 ? 1 : (next() % 2 ? 5 : 7);
        }
    }
    // Coverage and selection are drawn after all the values, so fixtures of one size and seed have
    // the same values whether or not they ask for these.
    if (withCoverage)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                f.Covered[size_t(y) * size_t(width) + size_t(x)] = ((x / 13 + y / 3) % 4 == 0 || next() % 17 == 0) ? 0 : 1;
    if (withSelection) {
        // At 1100 x 21 this is columns 3 to 1093 and rows 1 to 19, so some clicks fall outside the
        // bounds on each side.
        f.SelectionBounds = QRect(3, 1, width - 9, height - 2);
        f.Selected.resize(size_t(f.SelectionBounds.width()) * size_t(f.SelectionBounds.height()));
        for (uint8_t& s : f.Selected)
            s = next() % 11 == 0 ? 0 : 200;
    }
    return f;
}

void drawFixture(TestCanvas& canvas, const FillFixture& f)
{
    // At 24 bits the value is repeated in the three channels, so two pixels match there exactly
    // when their values match.
    const size_t step = f.Bpp == 8 ? 1 : 3;
    drawtest::paint(canvas.Image(), [&](int32_t y, uint8_t* row) {
        for (int32_t x = 0; x < f.Width; ++x)
            std::memset(row + size_t(x) * step, f.ValueAt(x, y), step);
    });
    drawtest::paint(canvas.LayerMask(), [&](int32_t y, uint8_t* row) {
        // The 1-bit rows are cleared first because the loop only sets bits; the 8-bit rows have
        // each pixel written.
        if (f.Bpp != 8)
            std::memset(row, 0, drawtest::rowBytes(canvas.LayerMask()));
        for (int32_t x = 0; x < f.Width; ++x) {
            const bool open = !f.CoveredAt(x, y);
            if (f.Bpp == 8)
                row[x] = open ? uint8_t(255 - (x & 1)) : 0;
            else if (open)
                row[x >> 3] = uint8_t(row[x >> 3] | (0x80u >> (x & 7)));
        }
    });
}

TEST_F(FillRegionTest, MarksWhatAPlainQueueFillTakesOnPlainMaskedAndSelectedLayers)
{
    struct Case {
        const char* name;
        int bpp;
        int32_t width, height;
        // layerMask says whether the mask is handed to the fill, coverage whether it has holes. A
        // case with coverage needs layerMask too, or the reference would see holes the fill is
        // never told of.
        bool layerMask, coverage, selection;
        FillSource source;
    };
    // A width of 448 is seven times 64, and 544 is one 480-pixel tile and 64 more. The other
    // widths leave a last word only partly used.
    const std::vector<Case> cases {
        {"plain layer, small", 8, 37, 23, false, false, false, {}},
        {"plain layer across tiles", 8, 1100, 21, false, false, false, {}},
        // Tile rows that fill their last word of bits to the end.
        {"a tile of whole words, mask and selection", 8, 448, 19, true, true, true, {}},
        {"a last tile of whole words", 8, 544, 19, true, true, false, {}},
        {"layer mask covering all", 8, 1100, 21, true, false, false, {}},
        {"layer mask with holes", 8, 1100, 21, true, true, false, {}},
        {"selection", 8, 1100, 21, false, false, true, {}},
        {"layer mask with holes and selection", 8, 1100, 21, true, true, true, {}},
        {"all area, mask and selection", 8, 1100, 21, true, true, true, allArea()},
        {"all area, plain", 8, 1100, 21, false, false, false, allArea()},
        {"several colours, mask and selection", 8, 1100, 21, true, true, true, chosen({1, 7})},
        {"full colour, 1-bit mask and selection", 24, 1100, 21, true, true, true, {}},
        {"full colour, plain", 24, 530, 17, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The seed comes from the size alone, so the 1100 x 21 cases all use 34121 and differ in
        // coverage, selection and source, not in their values.
        const FillFixture f = randomFixture(c.bpp, c.width, c.height, uint32_t(c.width * 31 + c.height), c.coverage,
            c.selection);
        TestCanvas canvas(c.bpp, c.width, c.height);
        drawFixture(canvas, f);
        TSarvikBitmap selectionMask;
        FillSelection selection;
        if (c.selection) {
            const QRect& b = f.SelectionBounds;
            ASSERT_TRUE(selectionMask.Create(b.width(), b.height(), nullptr, 8));
            ASSERT_TRUE(selectionMask.BeginLineAccess());
            for (int32_t y = 0; y < b.height(); ++y) {
                std::memcpy(selectionMask.GetRow(y), f.Selected.data() + size_t(y) * size_t(b.width()),
                    size_t(b.width()));
                selectionMask.PutRow(y);
            }
            selectionMask.EndLineAccess();
            selection = FillSelection {&selectionMask, b};
        }
        // One marking reused click after click, cleared where the click before marked.
        VQBitmap reused;
        TileRect reusedRegion;
        // False until a click has marked something, as the first call has no earlier region to
        // clear. A click that takes nothing skips the reused marking, so its region still
        // describes what it holds.
        bool reusing = false;
        uint32_t state = 99;
        for (int click = 0; click < 24; ++click) {
            state = state * 1664525u + 1013904223u;
            const int32_t x = int32_t((state >> 8) % uint32_t(c.width));
            const int32_t y = int32_t((state >> 4) % uint32_t(c.height));
            SCOPED_TRACE(::testing::Message() << "click at " << x << ", " << y);
            const std::vector<uint8_t> expected = f.Reference(x, y, c.source);
            VQBitmap marking;
            TileRect region;
            const bool marked = MarkFillRegion(canvas.Image(), c.layerMask ? &canvas.LayerMask() : nullptr,
                selection, x, y, c.source, marking, region);
            ASSERT_EQ(marked, !expected.empty());
            if (!marked)
                continue;
            // The box starts inside out and the first wanted pixel sets all four sides. Right and
            // bottom lie one past the last pixel: a lone pixel at (5, 2) gives 5, 2, 6, 3.
            TileRect box {c.width, c.height, 0, 0};
            int32_t wrong = 0;
            for (int32_t py = 0; py < c.height; ++py)
                for (int32_t px = 0; px < c.width; ++px) {
                    const bool want = expected[size_t(py) * size_t(c.width) + size_t(px)] != 0;
                    const uint8_t* row = marking.Bits + size_t(py) * size_t(marking.BytesPerLine);
                    // Differences are counted and reported once, as a bad fill could otherwise
                    // raise a failure for each of 23100 pixels.
                    wrong += drawtest::bit(row, px) != want;
                    if (want) {
                        box.left = std::min(box.left, px);
                        box.top = std::min(box.top, py);
                        box.right = std::max(box.right, px + 1);
                        box.bottom = std::max(box.bottom, py + 1);
                    }
                }
            EXPECT_EQ(wrong, 0) << "pixels marked otherwise than the reference";
            EXPECT_EQ(region.left, box.left);
            EXPECT_EQ(region.top, box.top);
            EXPECT_EQ(region.right, box.right);
            EXPECT_EQ(region.bottom, box.bottom);
            TileRect again;
            ASSERT_TRUE(MarkFillRegion(canvas.Image(), c.layerMask ? &canvas.LayerMask() : nullptr, selection, x, y,
                c.source, reused, again, reusing ? &reusedRegion : nullptr));
            // A bit left over from the click before would show here, since the fresh marking has
            // only this click's bits.
            EXPECT_EQ(std::memcmp(reused.Bits, marking.Bits, size_t(marking.BytesPerLine) * size_t(c.height)), 0)
                << "a reused marking holds what a fresh one does";
            reusedRegion = again;
            reusing = true;
        }
    }
}

TEST_F(FillRegionTest, OneClickIsOneUndoStep)
{
    TestCanvas canvas(8, 4, 2);
    draw(canvas, {"..#.", "..#."});
    const drawtest::Bytes before = drawtest::pixels(canvas.Image());
    // The helper click records no history, so the step to undo has to be pushed before it.
    ASSERT_TRUE(canvas.History->PushWhole(hkImage));
    ASSERT_TRUE(click(canvas, 0, 0, {}));
    // Makes sure the fill changed something, or the comparison after the undo would prove nothing.
    EXPECT_NE(drawtest::pixels(canvas.Image()), before);
    ASSERT_TRUE(canvas.History->Undo(false));
    EXPECT_EQ(drawtest::pixels(canvas.Image()), before);
}

} // namespace
