// Grouping a full-colour image into chosen colours and the two-colour
// halftone, each against a plain reference that follows the rules pixel by
// pixel on a vector image; the colour reads of the pickers.
#include "grouping/ColorGrouping.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QRegion>
#include <cmath>
#include <random>

namespace {

using namespace lumora::test;
using Image = std::vector<uint32_t>;  // 0x00BBGGRR, row by row

// Runs the grouping, halftone, softening and picker functions on small known images and on seeded
// random ones. A test builds a plain vector of colours, copies it into a bitmap, runs the function
// on it and compares what comes out. The expected result is either worked out by hand or comes
// from a slow reference that works on the vector alone. Whole images are compared for exact
// equality, so the references share the tested code's integer truncation, tie order and float
// rounding, and a change to one of these has to be made on both sides.
class ColorGroupingTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // Fills rows through the pointer from ReadLine, three bytes a pixel, so the bitmap has to be
    // 24 bits deep. ASSERT works here because the function returns void; it leaves only this
    // helper, and the calling test goes on.
    static void put(TUnionBitmap& b, const Image& pixels)
    {
        ASSERT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < b.Height; ++y) {
            uint8_t* row = b.ReadLine(y);
            for (int32_t x = 0; x < b.Width; ++x) {
                const TPixel3 p = PixelOfColor(pixels[size_t(y * b.Width + x)]);
                std::copy(p.begin(), p.end(), row + x * 3);
            }
            // The changed row has to be handed back before the next one is read; get only reads,
            // so it has no such step.
            b.WriteLine(y);
        }
        b.EndLineAccess();
    }
    // Returns a value, which rules out ASSERT, so a failed access is recorded by EXPECT and the
    // loop still runs.
    static Image get(TUnionBitmap& b)
    {
        Image out;
        EXPECT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < b.Height; ++y) {
            const uint8_t* row = b.ReadLine(y);
            for (int32_t x = 0; x < b.Width; ++x)
                out.push_back(ColorOfPixel(row + x * 3));
        }
        b.EndLineAccess();
        return out;
    }
    static std::unique_ptr<TUnionBitmap> bitmap(int w, int h, const Image& pixels)
    {
        auto b = std::make_unique<TUnionBitmap>();
        EXPECT_TRUE(b->Create(w, h, nullptr, 24));
        put(*b, pixels);
        return b;
    }

    ScratchDir scratch;
};

int channel(uint32_t c, int ch) { return int(c >> (16 - 8 * ch)) & 255; }  // ch 0 blue, 1 green, 2 red

// The inverse of channel. Values must lie in 0 to 255: a larger one would spill into the bits of
// the next channel, which is why the noise in the tests is clamped first.
uint32_t fromChannels(const int v[3]) { return uint32_t(v[2]) | uint32_t(v[1]) << 8 | uint32_t(v[0]) << 16; }

// Grouping written straight from the rules, on a vector image.
Image referenceGrouping(Image img, int w, int h, const std::vector<uint32_t>& colours)
{
    // The means below must come from unsoftened values. Without the copy, each pixel would read
    // left-over results of the row above.
    const Image copy = img;
    // Softens each pixel with its right neighbour and the two above it. Row 0 and the last column
    // lack one of these and keep their values.
    for (int y = 1; y < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            int v[3];
            for (int ch = 0; ch < 3; ++ch)
                v[ch] = (channel(copy[y * w + x], ch) + channel(copy[y * w + x + 1], ch)
                            + channel(copy[(y - 1) * w + x], ch) + channel(copy[(y - 1) * w + x + 1], ch))
                    >> 2;
            img[y * w + x] = fromChannels(v);
        }
    // For each pixel, idx holds the place of the nearest chosen colour in the list and cls tells
    // how far away its nearest shade is. Both are fixed here, before repainting starts, and are
    // not updated by it.
    std::vector<int> cls(img.size()), idx(img.size());
    for (size_t i = 0; i < img.size(); ++i) {
        // 195075 is 3 * 255 * 255, the largest squared distance two colours can have. The strict
        // comparison below keeps the first of equal matches, so the earlier colour wins, then the
        // lower level.
        int best = 195075;
        for (size_t m = 0; m < colours.size(); ++m)
            for (int k = 0; k < 10; ++k) {
                int d = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const int v = channel(colours[m], ch);
                    // Even levels move toward white and odd ones toward black, with integer
                    // division. For v 100, level 2 gives 100 + 310 / 40 = 107 and level 1 gives
                    // 100 - 200 / 40 = 95. Level 0 is the colour itself.
                    const int shade = k % 2 == 0 ? v + k * (255 - v) / 40 : v - (k + 1) * v / 40;
                    d += (shade - channel(img[i], ch)) * (shade - channel(img[i], ch));
                }
                if (d < best) {
                    best = d;
                    idx[i] = int(m);
                }
            }
        // The distance is cut into classes 23 wide. The largest possible one, about 441.7, falls
        // in class 19, so the 20 sweeps below reach every class.
        cls[i] = int(std::sqrt(double(best)) * (1.0 / 23));
    }
    // Without an inner pixel there is nothing to repaint, so the softened image is the result.
    if (w < 3 || h < 3)
        return img;
    // Sweeps go from the closest class to the farthest and write into img itself, so later pixels
    // compare against neighbours that may already be repainted. Changing the order of the sweeps
    // or the loops changes the result.
    for (int n = 0; n < 20; ++n)
        for (int y = 1; y <= h - 2; ++y) {
            for (int x = 1; x <= w - 2; ++x) {
                if (cls[y * w + x] != n)
                    continue;
                // The centre is among the nine candidates at distance 0, so the search ends on the
                // first pixel whose current value equals the centre's. Candidates go column by
                // column, left to right and top to bottom, which decides between equal ones.
                int best = 195075, at = y * w + x;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int j = (y + dy) * w + x + dx;
                        int d = 0;
                        for (int ch = 0; ch < 3; ++ch)
                            d += (channel(img[j], ch) - channel(img[y * w + x], ch))
                                * (channel(img[j], ch) - channel(img[y * w + x], ch));
                        if (d < best) {
                            best = d;
                            at = j;
                        }
                    }
                // The colour comes from idx of the pixel found, not from its current value, so
                // only chosen colours are painted.
                img[y * w + x] = colours[size_t(idx[at])];
                if (x == 1)
                    img[y * w] = img[y * w + 1];
                if (x == w - 2)
                    img[y * w + w - 1] = img[y * w + w - 2];
            }
            // Border rows are copied in every sweep, even one that painted nothing in the row, so
            // the next sweep already sees them. With h 3, row 1 also equals h - 2 and the first
            // branch is the one taken.
            if (y == 1)
                std::copy(img.begin() + w, img.begin() + 2 * w, img.begin());
            else if (y == h - 2)
                std::copy(img.begin() + (h - 2) * w, img.begin() + (h - 1) * w, img.begin() + (h - 1) * w);
        }
    return img;
}

TEST_F(ColorGroupingTest, GroupingMatchesTheReferenceOnRandomImagesOfFewColours)
{
    // A fixed seed gives the same numbers on each run, so a failing round can be repeated. Sizes
    // start at 3, the smallest that gets repainted.
    std::mt19937 random(66);
    for (int round = 0; round < 40; ++round) {
        const int w = 3 + int(random() % 14), h = 3 + int(random() % 11);
        const int groups = 2 + int(random() % 4);
        std::vector<uint32_t> palette;
        for (int i = 0; i < groups; ++i)
            palette.push_back(random() & 0xFFFFFF);
        // Noisy patches of the palette colours, so shades, ties and the
        // relaxation all have work.
        Image img(size_t(w * h));
        for (auto& p : img) {
            const uint32_t base = palette[random() % palette.size()];
            int v[3];
            for (int ch = 0; ch < 3; ++ch)
                v[ch] = std::clamp(channel(base, ch) + int(random() % 41) - 20, 0, 255);
            p = random() % 3 == 0 ? base : fromChannels(v);
        }
        // Takes the first 1 to all of the palette colours. Patches of a colour left out have to go
        // to the nearest one that was chosen.
        std::vector<uint32_t> chosen(palette.begin(), palette.begin() + 1 + random() % palette.size());
        if (round % 5 == 0)
            chosen.push_back(chosen.front());  // a tie between equal colours goes to the first
        auto b = bitmap(w, h, img);
        ASSERT_TRUE(GroupImageColors(*b, chosen, nullptr));
        EXPECT_EQ(get(*b), referenceGrouping(img, w, h, chosen)) << "round " << round << " " << w << "x" << h;
    }
}

// Images across the bitmap's tile edges (480 pixels), in patches of a few
// colours with noise, so every sweep of the relaxation meets rows that
// cross tiles; the taller ones have more rows of tiles than the run keeps
// of its class image in memory.
TEST_F(ColorGroupingTest, GroupingAcrossTileEdgesMatchesTheReference)
{
    const struct {
        int w, h;
    } sizes[] = { { 1000, 490 }, { 483, 962 }, { 490, 1450 } };
    std::mt19937 random(4242);
    for (const auto& size : sizes) {
        std::vector<uint32_t> palette;
        for (int i = 0; i < 6; ++i)
            palette.push_back(random() & 0xFFFFFF);
        Image img(size_t(size.w) * size_t(size.h));
        for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
                // One patch down adds 5, which modulo 6 is one step back, so colours run along
                // diagonals: the patch at x 37, y 23 gives (1 + 5) % 6 = 0, the same as the one at
                // the origin.
                const uint32_t base = palette[size_t((x / 37 + y / 23 * 5) % 6)];
                int v[3];
                for (int ch = 0; ch < 3; ++ch)
                    v[ch] = std::clamp(channel(base, ch) + int(random() % 61) - 30, 0, 255);
                img[size_t(y) * size_t(size.w) + size_t(x)] = random() % 4 == 0 ? base : fromChannels(v);
            }
        // Two of the six colours are left out, so their patches must be matched to one of the
        // other four.
        const std::vector<uint32_t> chosen(palette.begin(), palette.begin() + 4);
        auto b = bitmap(size.w, size.h, img);
        ASSERT_TRUE(GroupImageColors(*b, chosen, nullptr));
        EXPECT_TRUE(get(*b) == referenceGrouping(img, size.w, size.h, chosen)) << size.w << "x" << size.h;
    }
}

TEST_F(ColorGroupingTest, GroupingEdgeCases)
{
    // One colour fills the image, edges included.
    std::mt19937 random(5);
    Image img(5 * 4);
    for (auto& p : img)
        p = random() & 0xFFFFFF;
    auto b = bitmap(5, 4, img);
    ASSERT_TRUE(GroupImageColors(*b, { 0x123456 }, nullptr));
    EXPECT_EQ(get(*b), Image(20, 0x123456));

    // Two rows: softened, not repainted.
    const Image two = { 0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x808080 };
    // Two rows leave no inner pixel, so the grouping stops after the softening and the chosen
    // black is not painted.
    auto flat = bitmap(3, 2, two);
    ASSERT_TRUE(GroupImageColors(*flat, { 0x000000 }, nullptr));
    EXPECT_EQ(get(*flat), referenceGrouping(two, 3, 2, { 0x000000 }));
    EXPECT_EQ(get(*flat)[0], 0x000000u) << "row 0 keeps its value";
    // Blue is (255 + 255 + 0 + 0) >> 2 = 127, green (0 + 255 + 0 + 0) >> 2 = 63 and red (0 + 255 +
    // 0 + 255) >> 2 = 127.
    EXPECT_EQ(get(*flat)[3], 0x7F3F7Fu) << "the mean of itself, its right neighbour and the two above";

    // A value as near to two colours goes to the earlier one in the list.
    for (const auto& order : { std::vector<uint32_t> { 0x000000, 0x000002 }, std::vector<uint32_t> { 0x000002, 0x000000 } }) {
        // Softening leaves a flat image as it is, so red stays 1, at squared distance 1 from both
        // 0 and 2. Running both orders shows that the place in the list decides, not the value.
        auto tie = bitmap(4, 4, Image(16, 0x000001));
        ASSERT_TRUE(GroupImageColors(*tie, order, nullptr));
        EXPECT_EQ(get(*tie), Image(16, order.front()));
    }

    // Nothing changes for an empty list or one past the shade table's room.
    auto kept = bitmap(5, 4, img);
    // The refused calls share one bitmap, and the comparison after them shows that neither got as
    // far as softening it. A list of exactly MaxGroupingColors is still accepted.
    EXPECT_FALSE(GroupImageColors(*kept, {}, nullptr));
    EXPECT_FALSE(GroupImageColors(*kept, std::vector<uint32_t>(MaxGroupingColors + 1, 0x10), nullptr));
    EXPECT_EQ(get(*kept), img);
    EXPECT_TRUE(GroupImageColors(*kept, std::vector<uint32_t>(MaxGroupingColors, 0x10), nullptr));
}

TEST_F(ColorGroupingTest, ShadeLevelsMoveTowardWhiteOnEvenAndBlackOnOddLevels)
{
    const struct {
        int v, level, expected;
    } rows[] = { { 100, 0, 100 }, { 100, 2, 107 }, { 100, 8, 131 }, { 100, 1, 95 }, { 100, 9, 75 }, { 0, 1, 0 },
        { 255, 8, 255 }, { 255, 9, 192 }, { 3, 1, 3 } };
    for (const auto& r : rows)
        EXPECT_EQ(ShadeChannel(r.v, r.level), r.expected) << r.v << " level " << r.level;
}

TEST_F(ColorGroupingTest, ProjectionOnTheColourSegment)
{
    // t is 0 at the first colour and 1 at the last. The function does not clamp: 40 on a segment
    // from 0 to 20 gives 2.0, and the bytes off the segment's axis do not count. Equal ends give 0
    // instead of a division by zero.
    const struct {
        TPixel3 pixel, first, last;
        double t;
    } rows[] = {
        { { 0, 0, 0 }, { 0, 0, 0 }, { 255, 255, 255 }, 0.0 },
        { { 255, 255, 255 }, { 0, 0, 0 }, { 255, 255, 255 }, 1.0 },
        { { 51, 51, 51 }, { 0, 0, 0 }, { 255, 255, 255 }, 0.2 },
        { { 10, 0, 0 }, { 0, 0, 0 }, { 20, 0, 0 }, 0.5 },
        { { 40, 99, 7 }, { 0, 0, 0 }, { 20, 0, 0 }, 2.0 },
        { { 7, 7, 7 }, { 9, 9, 9 }, { 9, 9, 9 }, 0.0 },
    };
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(ProjectOnColorSegment(r.pixel, r.first, r.last), r.t);
}

// The halftone written from the rules.
Image referenceHalftone(Image target, const Image& source, int w, int h, const std::vector<bool>& selected,
    const std::vector<uint32_t>& colours, float spread)
{
    std::vector<float> tone(size_t(w * h));
    std::vector<bool> mask(size_t(w * h));
    const TPixel3 first = PixelOfColor(colours.front()), last = PixelOfColor(colours.back());
    for (int i = 0; i < w * h; ++i) {
        // Only selected pixels that already hold one of the listed colours are repainted. The mask
        // is taken in full before target changes.
        mask[i] = selected[i] && std::find(colours.begin(), colours.end(), target[i]) != colours.end();
        tone[i] = float(std::clamp(ProjectOnColorSegment(PixelOfColor(source[i]), first, last), 0.0, 1.0));
    }
    // A masked pixel passes its error right, down and diagonally, so its own tone is final when
    // the row order reaches it. The last row and column pass nothing on.
    for (int y = 0; y < h - 1; ++y)
        for (int x = 0; x < w - 1; ++x)
            if (mask[y * w + x]) {
                const double t = tone[y * w + x];
                // The error is the tone less the end it rounds to. With spread 0, tone 0.4 adds
                // 0.15 right and below and 0.1 diagonally; tone 0.8 has error -0.2 and takes 0.075
                // and 0.05 away.
                const double e = t > 0.5 ? t - 1 : t;
                // The sum is done in double and stored as float at each step. Keeping it in double
                // could tip a tone near 0.5 the other way.
                tone[y * w + x + 1] = float(tone[y * w + x + 1] + 0.375 * e * (1 - spread));
                tone[(y + 1) * w + x] = float(tone[(y + 1) * w + x] + 0.375 * e * (1 - spread));
                tone[(y + 1) * w + x + 1] = float(tone[(y + 1) * w + x + 1] + 0.25 * e * (1 - spread));
            }
    // Only the first and last colours are painted; those between them just widen the mask.
    for (int i = 0; i < w * h; ++i)
        if (mask[i])
            target[i] = tone[i] > 0.5f ? colours.back() : colours.front();
    return target;
}

TEST_F(ColorGroupingTest, HalftoneMatchesTheReferenceWithAndWithoutASelection)
{
    std::mt19937 random(7);
    const int w = 23, h = 17;
    Image source(size_t(w * h)), target(size_t(w * h));
    for (int i = 0; i < w * h; ++i) {
        // A ramp from 0 in the first column to 255 in the last, the same in each row, so tones
        // cover the whole range.
        const int grey = (i % w) * 255 / (w - 1);
        source[size_t(i)] = fromChannels(std::array<int, 3> { grey, grey, grey }.data());
        target[size_t(i)] = i % 7 == 0 ? 0x0000FF : (i % 3 ? 0x112233 : 0x445566);
    }
    auto src = bitmap(w, h, source);
    struct Case {
        std::vector<uint32_t> colours;
        float spread;
        bool selection;
    };
    const Case cases[] = {
        { { 0x000000, 0x112233, 0xFFFFFF }, 0.2f, false },
        { { 0x112233, 0x445566 }, 0.0f, false },
        { { 0x112233, 0x445566 }, 1.0f, false },  // a plain threshold
        { { 0x445566, 0x112233 }, 0.5f, true },
        { { 0x0000FF }, 0.2f, false },  // one colour: tone 0, all masked pixels take it
    };
    for (const Case& c : cases) {
        auto b = bitmap(w, h, target);
        std::vector<bool> selected(size_t(w * h), true);
        VQWorkArea area(nullptr);
        if (c.selection) {
            TUnionBitmap* carrier = b.get();
            VQWorkArea own(&carrier);
            own.SetRect(QRect(4, 3, 10, 8));
            ASSERT_TRUE(own.Mask);
            // The reference gets the same rectangle as the work area, columns 4 to 13 and rows 3
            // to 10. The other cases leave each pixel selected, matching a work area without an
            // image.
            for (int i = 0; i < w * h; ++i)
                selected[size_t(i)] = QRect(4, 3, 10, 8).contains(i % w, i / w);
            ASSERT_TRUE(HalftoneImage(*b, *src, &own, c.colours, c.spread));
        } else {
            ASSERT_TRUE(HalftoneImage(*b, *src, &area, c.colours, c.spread));
        }
        EXPECT_EQ(get(*b), referenceHalftone(target, source, w, h, selected, c.colours, c.spread))
            << c.colours.size() << " colours, spread " << c.spread;
    }
    // Spread value 1 is a plain threshold on the source's tone.
    auto b = bitmap(w, h, Image(size_t(w * h), 0x000000));
    ASSERT_TRUE(HalftoneImage(*b, *src, nullptr, { 0x000000, 0xFFFFFF }, 1.0f));
    const Image out = get(*b);
    // Column 11 has grey 2805 / 22 = 127, just under half, and stays black; column 12 has 139 and
    // turns white.
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(out[size_t(x)], x * 255 / (w - 1) > 127 ? 0xFFFFFFu : 0u) << x;
    // An empty list changes nothing.
    auto kept = bitmap(w, h, target);
    // Unlike GroupImageColors, an empty list counts as success here.
    EXPECT_TRUE(HalftoneImage(*kept, *src, nullptr, {}, 0.2f));
    EXPECT_EQ(get(*kept), target);
}

TEST_F(ColorGroupingTest, SoftenedSourceIsTheMeanOfTheNeighboursInside)
{
    const Image img = { 0, 90, 0, 0, 0xFFFFFF, 0, 0, 0, 0 };
    auto src = bitmap(3, 3, img);
    auto out = bitmap(3, 3, Image(9, 0));
    ASSERT_TRUE(SoftenImage(*src, *out));
    const Image soft = get(*out);
    EXPECT_EQ(soft[4], 0x1C1C26u) << "centre: (255*1 + 90)/9 red, 255/9 the others";
    // The divisor is the number of pixels inside the image, here 4: red is (255 + 90) / 4 = 86 and
    // the others 255 / 4 = 63, both cut down.
    EXPECT_EQ(soft[0], 0x3F3F56u) << "corner: four neighbours";
    EXPECT_EQ(soft[8], 0x3F3F3Fu);
}

TEST_F(ColorGroupingTest, PickerReads)
{
    // 4 x 2: white, black, red, white / blue, green, white, white.
    const Image img = { 0xFFFFFF, 0x000000, 0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00, 0xFFFFFF, 0xFFFFFF };
    auto b = bitmap(4, 2, img);
    // Corners are inclusive. QRect keeps two points as given, so the second row really passes a
    // left edge greater than the right one. A rectangle wholly outside gives the colour 0, which
    // differs from the empty result of a failed read.
    const struct {
        QRect corners;
        uint32_t mean;
    } means[] = {
        { QRect(QPoint(0, 0), QPoint(1, 0)), 0x7F7F7F },  // white and black
        { QRect(QPoint(3, 1), QPoint(2, 1)), 0xFEFEFE },  // all white, corners in any order
        { QRect(QPoint(3, 0), QPoint(9, 9)), 0xFEFEFE },  // clamped to the last column and row
        { QRect(QPoint(-5, -5), QPoint(-1, -1)), 0 },  // nothing covered
        { QRect(QPoint(0, 1), QPoint(1, 1)), 0x7F7F00 },
    };
    for (const auto& m : means)
        EXPECT_EQ(AverageRectColor(*b, m.corners.left(), m.corners.top(), m.corners.right(), m.corners.bottom()),
            m.mean);
    // Lines that cannot be read give no colour, not black.
    GroupingLineReadFails = [] { return true; };
    EXPECT_EQ(AverageRectColor(*b, 0, 0, 1, 1), std::nullopt);
    // The hook is shared by later reads, so it must be cleared before the RectColors checks.
    GroupingLineReadFails = nullptr;
    // Half-open rectangles, scan order, no duplicates, white left out on request.
    EXPECT_EQ(RectColors(*b, 0, 0, 4, 2, false), (std::vector<uint32_t> { 0xFFFFFF, 0, 0x0000FF, 0xFF0000, 0x00FF00 }));
    EXPECT_EQ(RectColors(*b, 4, 2, 0, 0, true), (std::vector<uint32_t> { 0, 0x0000FF, 0xFF0000, 0x00FF00 }));
    EXPECT_EQ(RectColors(*b, 3, 1, 4, 2, false), (std::vector<uint32_t> { 0xFFFFFF }));
    // Left equals right, so the half-open rectangle has no width and yields no colours.
    EXPECT_TRUE(RectColors(*b, 2, 1, 2, 2, false).empty());
    EXPECT_EQ(RectColors(*b, -3, -3, 1, 1, false), (std::vector<uint32_t> { 0xFFFFFF }));
}

TEST_F(ColorGroupingTest, GroupedRowTestCountsTheMiddleRowsColours)
{
    // The row is 60 wide, so all 50 or 51 colours occur in it, and the grey rows around it would
    // raise the count if they were read. Together the two cases fix the limit at 50: 50 colours
    // are within it, 51 are past it.
    for (int distinct : { 50, 51 }) {
        const int w = 60;
        Image img(size_t(w * 3), 0x808080);
        for (int x = 0; x < w; ++x)
            img[size_t(w + x)] = uint32_t(x % distinct) * 3;
        auto b = bitmap(w, 3, img);
        EXPECT_EQ(CountRowColors(*b, 1, GroupedRowColorLimit), distinct);
        EXPECT_EQ(CountRowColors(*b, 1, GroupedRowColorLimit) > GroupedRowColorLimit, distinct == 51);
    }
}

} // namespace
