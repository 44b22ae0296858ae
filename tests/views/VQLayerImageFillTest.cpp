// Flood fills of the current layer and the palette entries the view hands on.
#include "views/VQLayerImage.h"

#include "imaging/VQBitmap.h"
#include "support/TestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using viewtest::distinctPalette;

// A picture drawn as text: '#' is index 5, '.' index 0, 'o' index 7.
using Picture = std::vector<std::string>;

// Characters other than '#' and 'o' give 0, so a mistyped cell in a picture silently becomes
// background.
uint8_t indexOf(char c)
{
    return c == '#' ? 5 : c == 'o' ? 7 : 0;
}

class VQLayerImageFillTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // The first row sets the width, so the picture needs at least one row and all rows the same
    // length. A failed ASSERT here ends only this helper, not the calling test.
    void make(const Picture& picture)
    {
        const int32_t w = int32_t(picture[0].size()), h = int32_t(picture.size());
        ASSERT_TRUE(view.Create(w, h, 8, 0x01000000, palette.data()));
        viewtest::fill(*view.CurrentBitmap, [&](int32_t x, int32_t y) { return indexOf(picture[size_t(y)][size_t(x)]); });
    }

    // The picture back as text, index 9 drawn as '*'.
    Picture read()
    {
        const viewtest::Pixels p = viewtest::readAll(*view.CurrentBitmap);
        Picture out(size_t(p.height), std::string(size_t(p.width), '?'));
        for (int32_t y = 0; y < p.height; ++y)
            for (int32_t x = 0; x < p.width; ++x) {
                const uint32_t v = p.at(x, y);
                // An index outside the four known ones stays '?', which no expected picture
                // contains, so a stray write fails the comparison.
                out[size_t(y)][size_t(x)] = v == 5 ? '#' : v == 7 ? 'o' : v == 9 ? '*' : v == 0 ? '.' : '?';
            }
        return out;
    }

    // Draws the one-bit marking as text, '*' for set and '-' for clear. Only the size of like
    // matters, since its characters are overwritten; it must be at least as large as the marking.
    static Picture marksOf(VQBitmap& marking, const Picture& like)
    {
        Picture out = like;
        for (int32_t y = 0; y < marking.Height; ++y)
            for (int32_t x = 0; x < marking.Width; ++x) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 with 0x80 >> 2 =
                // 0x20.
                const bool set = marking.Bits[size_t(y) * size_t(marking.BytesPerLine) + size_t(x >> 3)] & (0x80u >> (x & 7));
                out[size_t(y)][size_t(x)] = set ? '*' : '-';
            }
        return out;
    }

    // Declared before the view, so the view is destroyed first, while this object still exists.
    lumora::test::ScratchDir scratch;
    std::array<RGBQUAD, 256> palette = distinctPalette();
    VQLayerImage view;
};

const TFloodTest isZero = [](const uint8_t* line, const uint8_t*, int32_t x) { return line[x] == 0; };
// A pixel set to 9 no longer passes isZero, so with this pair the test itself tells filled pixels
// from open ones.
const TFloodFill toNine = [](uint8_t* line, int32_t x) { line[x] = 9; };

// One row of the fill table. The bounds count only when bounded is set; otherwise the call gets a
// null pointer. Rectangles exclude their right and bottom edges, so columns 0 to 1 and rows 0 to 1
// are {0, 0, 2, 2}.
struct FillCase {
    const char* name;
    Picture before;
    int32_t x, y;
    bool bounded;
    TileRect bounds;
    Picture after;
    TileRect result;
};

TEST_F(VQLayerImageFillTest, FillsTheFourConnectedRegionOfTheSeed)
{
    // The last two cases fix the seed's special role: it is filled without passing the test, and
    // the fill then spreads from it. Seed 'o' at (2, 1) opens onto (2, 0), and from there the
    // whole top row is taken, giving {0, 0, 5, 2}.
    const std::vector<FillCase> cases {
        {"diagonals are not joined",
            {"..#...", "..#...", "###...", "...#..", "....#."}, 0, 0, false, {},
            {"**#...", "**#...", "###...", "...#..", "....#."}, {0, 0, 2, 2}},
        {"a winding region is followed up and down",
            {"......", ".####.", ".#..#.", ".#.##.", ".#...."}, 2, 2, false, {},
            {"******", "*####*", "*#**#*", "*#*##*", "*#****"}, {0, 0, 6, 5}},
        {"bounds hold the fill",
            {"......", "......", "......", "......"}, 2, 1, true, {1, 1, 4, 3},
            {"......", ".***..", ".***..", "......"}, {1, 1, 4, 3}},
        {"the seed is filled although it fails the test",
            {"..#..", ".###.", "..#.."}, 2, 1, false, {},
            {"..#..", ".#*#.", "..#.."}, {2, 1, 3, 2}},
        {"a failing seed still opens onto passing neighbours",
            {".....", "##o##", "#####"}, 2, 1, false, {},
            {"*****", "##*##", "#####"}, {0, 0, 5, 2}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.before);
        TileRect result;
        ASSERT_TRUE(view.FloodFill(c.x, c.y, isZero, toNine, result, c.bounded ? &c.bounds : nullptr));
        EXPECT_EQ(read(), c.after);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(VQLayerImageFillTest, MaskVariantMarksWithoutWritingAndEndsOnATestThatKnowsNoFill)
{
    const Picture before {"..#...", "..#...", "###.o.", "...#..", "....#."};
    make(before);
    VQBitmap marking;
    TileRect result;
    int fills = 0;
    // The fill sees row buffers only: the image keeps its pixels.
    const TFloodFill counting = [&](uint8_t* line, int32_t x) {
        line[x] = 9;
        ++fills;
    };
    // The filled value 9 still passes this test, unlike with isZero, so the fill must remember by
    // itself where it has been or it would never end.
    const TFloodTest notHash = [](const uint8_t* line, const uint8_t*, int32_t x) { return line[x] != 5; };
    ASSERT_TRUE(view.FloodFillMask(5, 0, notHash, counting, result, &marking));
    EXPECT_EQ(read(), before);
    EXPECT_EQ(marksOf(marking, before), (Picture {"---***", "---***", "---***", "----**", "-----*"}));
    // Each region pixel is filled exactly once: 3 + 3 + 3 + 2 + 1 over the five rows. The 'o'
    // counts, being 7 and not 5.
    EXPECT_EQ(fills, 12);
    EXPECT_EQ(result, (TileRect {3, 0, 6, 5}));

    // Without a fill only marks; the bounds limit it.
    const TileRect bounds {0, 0, 6, 2};
    // The marking of the first call is reused. Rows 2 to 4 must come back clear, so old marks may
    // not survive, and the marking keeps the size of the whole image although the bounds cover two
    // rows.
    ASSERT_TRUE(view.FloodFillMask(5, 0, notHash, nullptr, result, &marking, &bounds));
    EXPECT_EQ(marksOf(marking, before), (Picture {"---***", "---***", "------", "------", "------"}));
    EXPECT_EQ(result, (TileRect {3, 0, 6, 2}));

    EXPECT_FALSE(view.FloodFillMask(0, 0, notHash, nullptr, result, nullptr)) << "no marking bitmap";
    EXPECT_FALSE(view.FloodFillMask(9, 0, notHash, nullptr, result, &marking)) << "seed outside the image";
    // The pixel (1, 1) passes the test and lies in the image, so only the left edge 2 of these
    // bounds can refuse it.
    const TileRect right {2, 0, 6, 2};
    EXPECT_FALSE(view.FloodFillMask(1, 1, notHash, nullptr, result, &marking, &right)) << "seed outside the bounds";
}

TEST_F(VQLayerImageFillTest, TheTestSeesTheLayerMaskWhereTheLayerHasOne)
{
    // A layer above the bottom one has a mask: the region stops where the
    // layer does not cover (mask 255), as a fill of covered pixels wants.
    make({"......", "......"});
    // The new layer becomes the current one, so the bitmap and mask filled below are those of the
    // top layer.
    ASSERT_TRUE(view.AddLayer(QStringLiteral("top"), 6, 2, 8, 0x01000000, palette.data()));
    ASSERT_NE(view.CurrentMask, nullptr);
    // The image is 0 throughout, so nothing but the mask can stop the fill.
    viewtest::fill(*view.CurrentBitmap, [](int32_t, int32_t) { return 0; });
    viewtest::fill(*view.CurrentMask, [](int32_t x, int32_t) { return x == 3 ? 255 : 0; });
    const TFloodTest covered = [](const uint8_t* line, const uint8_t* mask, int32_t x) {
        // A missing mask fails the test, so a fill that did not hand the mask on would stop at the
        // seed.
        return mask && mask[x] == 0 && line[x] == 0;
    };
    TileRect result;
    ASSERT_TRUE(view.FloodFill(0, 0, covered, toNine, result));
    // Columns 4 and 5 are covered too, but column 3 cuts them off from the seed.
    EXPECT_EQ(read(), (Picture {"***...", "***..."}));
}

TEST_F(VQLayerImageFillTest, SelectionOfEveryMatchOrAnInvertedRectangle)
{
    const Picture before {"o.....", "......", "...o..", ".....o"};
    make(before);
    const TFloodTest isSeven = [](const uint8_t* line, const uint8_t*, int32_t x) { return line[x] == 7; };
    VQBitmap marking;
    TileRect result;
    // There is no seed here: with a null area all three separate matches are marked, and the
    // result spans them.
    ASSERT_TRUE(view.FloodFillMask3(nullptr, isSeven, nullptr, result, &marking));
    EXPECT_EQ(marksOf(marking, before), (Picture {"*-----", "------", "---*--", "-----*"}));
    EXPECT_EQ(result, (TileRect {0, 0, 6, 4}));

    const TileRect area {1, 1, 6, 4};
    const TileRect bounds {0, 0, 5, 4};
    // Only matches inside both rectangles count. (0, 0) lies outside the area, (5, 3) lies beyond
    // the bounds' right edge 5, and (3, 2) remains.
    ASSERT_TRUE(view.FloodFillMask3(&area, isSeven, nullptr, result, &marking, &bounds));
    EXPECT_EQ(marksOf(marking, before), (Picture {"------", "------", "---*--", "------"}));
    EXPECT_EQ(result, (TileRect {3, 2, 4, 3}));

    const TFloodTest never = [](const uint8_t*, const uint8_t*, int32_t) { return false; };
    ASSERT_TRUE(view.FloodFillMask3(&area, never, nullptr, result, &marking));
    // Without a match the rectangle comes back inverted: left and top are the area's right and
    // bottom (6, 4), right and bottom its left and top plus one (2, 2). The call still returns
    // true, so a caller must look at the rectangle to learn that nothing was marked.
    EXPECT_EQ(result, (TileRect {6, 4, 2, 2}));
    EXPECT_LE(result.right, result.left);
}

// A square spiral corridor of m x m cells, image side 2m + 1: the cells in
// the order of a spiral walk, each joined to the next only, so the corridor
// is one path winding inward.
class Spiral {
public:
    explicit Spiral(int32_t cells) : m_(cells) { }
    // Cells sit at odd coordinates with a wall or link between neighbours and a wall all round: 3
    // cells give side 7, with cells at 1, 3 and 5.
    int32_t Side() const { return 2 * m_ + 1; }

    // Tells corridor from wall by parity: both odd is a cell, both even a wall post, and one of
    // each a possible link between two cells, decided by their rings. Coordinates on or outside
    // the border give false, so callers may probe neighbours unchecked.
    bool Path(int32_t X, int32_t Y) const
    {
        const bool xOdd = X & 1, yOdd = Y & 1;
        if (X <= 0 || Y <= 0 || X >= Side() - 1 || Y >= Side() - 1 || (!xOdd && !yOdd))
            return false;
        if (xOdd && yOdd)
            return true;
        if (!xOdd) {  // between cells (r, c - 1) and (r, c)
            const int32_t r = (Y - 1) / 2, c = X / 2;
            const int32_t a = ring(r, c - 1), b = ring(r, c);
            if (a == b)
                return r == a || r == m_ - 1 - a;
            // The only way inward: from ring a's left column to the right, one row below its top.
            // For a = 0 it joins cell (1, 0) to (1, 1).
            return a + 1 == b && r == a + 1 && c - 1 == a;  // into the next ring
        }
        const int32_t r = Y / 2, c = (X - 1) / 2;  // between (r - 1, c) and (r, c)
        const int32_t a = ring(r - 1, c), b = ring(r, c);
        if (a != b)
            return false;
        // The right side is joined throughout, but the left side lacks its topmost link, between
        // rows a and a + 1. That gap keeps each ring from closing into a loop, so the walk goes
        // along the top, down, back along the bottom and up to the passage inward.
        return c == m_ - 1 - a || (c == a && r - 1 >= a + 1);
    }

    void Row(int32_t Y, uint8_t* line) const
    {
        for (int32_t X = 0; X < Side(); ++X)
            line[X] = Path(X, Y) ? 0 : 5;
    }

private:
    // Distance of a cell from the nearest edge, 0 for the outermost ring: with m_ = 5, cell (1, 3)
    // is in ring 1.
    int32_t ring(int32_t r, int32_t c) const { return std::min(std::min(r, c), std::min(m_ - 1 - r, m_ - 1 - c)); }
    int32_t m_;
};

// Counts whole bytes, padding bits at the line ends included, so a match with the path length also
// shows that the padding is clear.
int64_t markedCount(const VQBitmap& marking)
{
    int64_t n = 0;
    for (int32_t y = 0; y < marking.Height; ++y)
        for (int32_t i = 0; i < marking.BytesPerLine; ++i)
            n += __builtin_popcount(marking.Bits[size_t(y) * size_t(marking.BytesPerLine) + size_t(i)]);
    return n;
}

// Returns the count through a parameter because the ASSERT macros need a void function. The count
// is taken from the row just drawn, not from a formula.
void drawSpiral(TUnionBitmap& image, const Spiral& spiral, int64_t& pathPixels)
{
    pathPixels = 0;
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < spiral.Side(); ++y) {
        uint8_t* line = image.ReadLine(y);
        ASSERT_NE(line, nullptr);
        spiral.Row(y, line);
        for (int32_t x = 0; x < spiral.Side(); ++x)
            pathPixels += line[x] == 0;
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

void fillSpiral(VQLayerImage& view, const std::array<RGBQUAD, 256>& palette, int32_t cells)
{
    const Spiral spiral(cells);
    ASSERT_TRUE(view.Create(spiral.Side(), spiral.Side(), 8, 0x01000000, palette.data()));
    int64_t pathPixels = 0;
    drawSpiral(*view.CurrentBitmap, spiral, pathPixels);
    // The path ends at the outer corner cell: the whole corridor is behind it.
    VQBitmap marking;
    TileRect result;
    ASSERT_TRUE(view.FloodFillMask(1, 1, isZero, nullptr, result, &marking));
    EXPECT_EQ(markedCount(marking), pathPixels);
    // The outer ring touches the first and last column and row inside the border wall, so the
    // filled corridor spans everything but that wall.
    EXPECT_EQ(result, (TileRect {1, 1, spiral.Side() - 1, spiral.Side() - 1}));
}

TEST_F(VQLayerImageFillTest, SpiralCorridorIsOnePathFilledWhole)
{
    // The corridor is checked against a plain breadth-first walk, for small
    // spirals of each shape of centre.
    for (int32_t cells = 1; cells <= 9; ++cells) {
        SCOPED_TRACE(cells);
        const Spiral spiral(cells);
        const int32_t side = spiral.Side();
        std::vector<uint8_t> seen(size_t(side) * size_t(side), 0);
        std::deque<std::pair<int32_t, int32_t>> queue {{1, 1}};
        seen[size_t(side) + 1] = 1;
        int64_t reached = 0, path = 0;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                path += spiral.Path(x, y);
        while (!queue.empty()) {
            auto [x, y] = queue.front();
            queue.pop_front();
            ++reached;
            for (auto [dx, dy] : {std::pair {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int32_t nx = x + dx, ny = y + dy;
                // Queued pixels are never on the border, so their neighbours stay within the seen
                // array. Marking on queueing, not on removal, keeps a pixel from being counted
                // twice.
                if (spiral.Path(nx, ny) && !seen[size_t(ny) * size_t(side) + size_t(nx)]) {
                    seen[size_t(ny) * size_t(side) + size_t(nx)] = 1;
                    queue.push_back({nx, ny});
                }
            }
        }
        EXPECT_EQ(reached, path);
        // There are cells² cells and one link fewer, for example 9 + 8 = 17 for 3. Together with
        // the reached count this rules out both loops and cut-off parts.
        EXPECT_EQ(path, int64_t(cells) * cells * 2 - 1);  // cells and the links of one path
        fillSpiral(view, palette, cells);
    }
}

TEST_F(VQLayerImageFillTest, LargeSpiralFillsWithoutRecursion)
{
    // The full 40000-pixel spiral pages most of its tiles: run it with
    // LUMORA_LARGE_TESTS set.
    const bool large = std::getenv("LUMORA_LARGE_TESTS") != nullptr;
    // A recursive fill would go as deep as the path is long: 1500 cells give a side of 3001 and
    // 4,499,999 path pixels in one winding line.
    fillSpiral(view, palette, large ? 19999 : 1500);
}

TEST_F(VQLayerImageFillTest, FillsALayerWithoutMaskAndRefusesWhatItCannotFill)
{
    make({"...", "..."});
    ASSERT_EQ(view.CurrentMask, nullptr);
    TileRect result;
    EXPECT_TRUE(view.FloodFill(1, 1, isZero, toNine, result));
    EXPECT_FALSE(view.FloodFill(3, 0, isZero, toNine, result)) << "seed outside";
    EXPECT_FALSE(view.FloodFill(-1, 0, isZero, toNine, result));
    // A view on which Create was never called has no image, and all three fills must refuse it.
    VQLayerImage empty;
    VQBitmap marking;
    EXPECT_FALSE(empty.FloodFill(0, 0, isZero, toNine, result));
    EXPECT_FALSE(empty.FloodFillMask(0, 0, isZero, nullptr, result, &marking));
    EXPECT_FALSE(empty.FloodFillMask3(nullptr, isZero, nullptr, result, &marking));
}

// ---- palette entries -------------------------------------------------------------------

TEST_F(VQLayerImageFillTest, EntryOneLeavingBlackRedrawsTheWholeOverview)
{
    struct Case {
        const char* name;
        RGBQUAD entryOneBefore;
        int index;
        bool dirty;
    };
    // Only entry 1 itself changing from black sets the flag; the third case shows that a black
    // entry 1 is not enough when another entry changes.
    const std::vector<Case> cases {
        {"entry 1 black to red", {0, 0, 0, 0}, 1, true},
        {"entry 1 grey to red", {9, 9, 9, 0}, 1, false},
        {"entry 2 while entry 1 is black", {0, 0, 0, 0}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VQLayerImage v;
        auto pal = palette;
        pal[1] = c.entryOneBefore;
        ASSERT_TRUE(v.Create(4, 4, 8, 0x01000000, pal.data()));
        ASSERT_TRUE(v.AddLayer(QStringLiteral("top"), 4, 4, 8, 0x01000000, pal.data()));
        // Cleared after the layers are set up, so that a set flag below can only come from
        // ColorChange.
        v.FullViewDirty = false;
        // The members run blue, green, red, so this is pure red.
        pal[size_t(c.index)] = RGBQUAD {0, 0, 255, 0};
        v.ColorChange(c.index, pal.data());
        EXPECT_EQ(v.FullViewDirty, c.dirty);
        EXPECT_EQ(v.RGBPalette[size_t(c.index)].red, 255);
        // Every layer's image and mask take the entry.
        for (auto& layer : v.Layers) {
            std::array<RGBQUAD, 256> got {};
            layer->Image->GetPalette(0, 256, got.data());
            EXPECT_EQ(got[size_t(c.index)].red, 255);
            // index ^ 3 swaps 1 and 2, which picks a neighbouring entry that was not changed.
            EXPECT_EQ(got[size_t(c.index ^ 3)].red, pal[size_t(c.index ^ 3)].red) << "one entry only";
            if (layer->Mask) {
                layer->Mask->GetPalette(0, 256, got.data());
                EXPECT_EQ(got[size_t(c.index)].red, 255);
            }
        }
    }
}

// Create gets no palette at 24 bits, yet ColorChange must still update the view's own table. The
// background colour, by contrast, also reaches the current bitmap.
TEST_F(VQLayerImageFillTest, FullColourViewKeepsAChangedEntryOnlyInItsTable)
{
    ASSERT_TRUE(view.Create(4, 4, 24, 0xFFFFFF, nullptr));
    auto pal = palette;
    pal[3] = RGBQUAD {1, 2, 3, 0};
    view.ColorChange(3, pal.data());
    EXPECT_EQ(view.RGBPalette[3].red, 3);
    view.SetBackgroundColor(0x00FF00, pal.data());
    EXPECT_EQ(view.BackgroundColor, 0x00FF00u);
    EXPECT_EQ(view.CurrentBitmap->BackgroundColor, 0x00FF00u);
}

} // namespace
