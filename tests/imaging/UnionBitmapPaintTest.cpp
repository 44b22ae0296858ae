// Painting a union bitmap onto device contexts: level choice, nearest sampling
// at several zooms, seams at tile edges, blank tiles, masks and blits.
#include "imaging/UnionBitmap.h"

#include "support/TestSupport.h"

#include <QImage>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// 1056 x 672 is 3 x 2 tiles whose partial edge tiles shrink exactly on every
// level, so nearest sampling has one right answer at the zooms used below.
constexpr int32_t PaintW = 1056;
// Tiles are 480 pixels on a side, so the last column is 1056 - 960 = 96 wide and the last row 672
// - 480 = 192 high. Both divide by 8, which leaves 12 x 24 pixels at level 3 with no rounding.
constexpr int32_t PaintH = 672;
constexpr QRgb Sentinel = 0xFFFF00FF;  // never a pattern pixel: pattern green is >= 0x80

// The pattern codes its own position: blue and red give x, green and red y.
uint32_t patternBgr(int32_t x, int32_t y)
{
    // For (1000, 500) blue is 1000 & 0xFF = 0xE8, green is 0x80 | 0x74 = 0xF4 and red is 3 | 3 <<
    // 3 = 0x1B, so the result is 0x1BF4E8. Red sits in the high byte here, the reverse of the
    // values that GetPixel and SetBackgroundColor use.
    const uint8_t b = uint8_t(x & 0xFF);
    const uint8_t g = uint8_t(0x80 | (y & 0x7F));
    // x >> 8 reaches 4 at x = 1055 and must stay below 8, or it would run into the y bits above
    // it. With y >> 7 at most 5, red peaks at 44.
    const uint8_t r = uint8_t((x >> 8) | ((y >> 7) << 3));
    return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
}

QRgb patternRgb(int32_t x, int32_t y)
{
    const uint32_t v = patternBgr(x, y);
    // qRgb sets alpha to 0xFF, as QImage::pixel() does for an RGB32 view, so whole QRgb values can
    // be compared.
    return qRgb(int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF);
}

bool paintDecode(QRgb p, int32_t& x, int32_t& y)
{
    // The top green bit marks a drawn pixel. XORed once onto black it stays set; XORed twice it is
    // gone. On false, x and y keep the caller's values.
    if ((qGreen(p) & 0x80) == 0)
        return false;
    // This undoes patternBgr: blue 0xE8 with red 0x1B gives 0xE8 | 3 << 8 = 1000, and green 0xF4
    // with the same red gives 0x74 | 3 << 7 = 500.
    x = qBlue(p) | (qRed(p) & 7) << 8;
    y = (qGreen(p) & 0x7F) | (qRed(p) >> 3) << 7;
    return true;
}

using PixelFn = std::function<void(uint8_t* line, int32_t x, int32_t y)>;

// Writes the rectangle line by line through span access.
void writeRect(TUnionBitmap& image, const TileRect& r, const PixelFn& pixel)
{
    // A failed ASSERT returns from this helper only. The calling test records the failure but runs
    // on.
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y = r.top; y < r.bottom; ++y) {
        // The callback gets the absolute x, so the pointer has to stand for column 0 of the image
        // even though only the span from r.left holds valid pixels. Callbacks must stay inside
        // that span.
        uint8_t* line = image.ReadLineSpan(y, r.left, r.width());
        for (int32_t x = r.left; x < r.right; ++x)
            pixel(line, x, y);
        // The span must match the one read above: pixels outside it were not fetched and must not
        // be written back.
        image.WriteLineSpan(y, r.left, r.width());
    }
    image.EndLineAccess();
}

void put24(uint8_t* line, int32_t x, uint32_t bgr)
{
    // Bytes go down blue, green, red, so 0x123456 is stored as 56 34 12 and reads back as red
    // 0x12, green 0x34, blue 0x56.
    line[3 * x] = uint8_t(bgr);
    line[3 * x + 1] = uint8_t(bgr >> 8);
    line[3 * x + 2] = uint8_t(bgr >> 16);
}

void fillPattern(TUnionBitmap& image, const TileRect& r)
{
    writeRect(image, r, [](uint8_t* line, int32_t x, int32_t y) { put24(line, x, patternBgr(x, y)); });
}

QImage view(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    // Any pixel that a paint call leaves out still shows Sentinel afterwards, which lets tests
    // tell "not painted" from "painted with the background".
    image.fill(Sentinel);
    return image;
}

// One array shared by all tests and refilled by each testPalette() call. Tests also read it
// directly for expected colours, so testPalette() has to run first.
RGBQUAD palette8[256];

const RGBQUAD* testPalette()
{
    for (int i = 0; i < 256; ++i)
        palette8[i] = RGBQUAD {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    // This must follow the loop, which would otherwise leave entry 1 as B 1, G 254, R 0.
    palette8[1] = RGBQUAD {30, 200, 10, 0};  // background role: B 30, G 200, R 10
    return palette8;
}

class UnionBitmapPaintTest : public ::testing::Test {
protected:
    // gtest runs this before the test body, so every image a test creates comes after the
    // redirect. Images are locals of the body or members of a derived fixture, so they are
    // destroyed before scratch.
    void SetUp() override { scratch.redirectUserFolders(); }

    void makePattern(TUnionBitmap& image)
    {
        ASSERT_TRUE(image.Create(PaintW, PaintH, nullptr, 24));
        // The rectangle covers all six tiles, so none stays blank and PaintRect has a drawn tile
        // wherever it looks.
        fillPattern(image, TileRect {0, 0, PaintW, PaintH});
    }

    lumora::test::ScratchDir scratch;
};

TEST_F(UnionBitmapPaintTest, ChoosesTheCoarsestLevelNotBelowTheZoom)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(20, 20, nullptr, 24));
    struct Case {
        double x, y;
        int32_t level;
    };
    // The smaller of the two zooms decides, and an exact match takes the coarser level: (0.25,
    // 0.9) gives level 2, whose scale is 0.25, while 0.126 is just above 0.125 and stays at level
    // 2. Level 3 is the coarsest, so 0.01 ends there too.
    const Case cases[] = {{0.5, 1.0, 1}, {0.51, 0.51, 0}, {1.0, 1.0, 0}, {4.0, 3.0, 0}, {0.26, 0.3, 1},
        {0.25, 0.9, 2}, {0.126, 0.2, 2}, {0.125, 0.125, 3}, {0.01, 0.01, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(image.ChooseLevel(c.x, c.y), c.level) << c.x << " x " << c.y;
    EXPECT_EQ(TUnionBitmap::LevelScale(0), 1.0);
    EXPECT_EQ(TUnionBitmap::LevelScale(3), 0.125);
}

// Each view pixel must show the image pixel that nearest sampling of the
// chosen level gives: level pixel floor(X / (zoom x 2^level)) past the origin.
TEST_F(UnionBitmapPaintTest, PaintRectEqualsNearestSamplingOfItsLevel)
{
    TUnionBitmap image;
    makePattern(image);
    struct Case {
        int num, den;  // zoom
        int32_t sx, sy, sw, sh;
        int32_t level;
    };
    // Every size divides exactly by its zoom, for example 576 / 3 = 192, so the view's real scale
    // is num/den without rounding. Each origin is also a multiple of its level's block size, which
    // the expected position below relies on.
    const Case cases[] = {
        {2, 1, 100, 37, 300, 200, 0},
        {1, 1, 400, 300, 656, 372, 0},
        {1, 2, 0, 0, PaintW, PaintH, 1},
        {1, 3, 0, 0, PaintW, PaintH, 1},
        {1, 3, 480, 0, 576, 672, 1},
        {1, 4, 0, 0, PaintW, PaintH, 2},
        {1, 16, 0, 0, PaintW, PaintH, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.num << "/" << c.den << " from " << c.sx << "," << c.sy);
        const int vw = c.sw * c.num / c.den, vh = c.sh * c.num / c.den;
        QImage target = view(vw, vh);
        gdi::DeviceContext dc(target);
        // The tests here use three results: 1 when a drawn tile was painted, 0 when only blank
        // tiles were met, -1 on failure. The first flag asks for blank tiles to be painted as
        // well.
        EXPECT_EQ(image.PaintRect(&dc, vw, vh, c.sx, c.sy, c.sw, c.sh, true, nullptr, false), 1);
        EXPECT_EQ(image.PaintLevel, c.level);
        EXPECT_EQ(image.PaintScale, TUnionBitmap::LevelScale(c.level));
        const int f = 1 << c.level;
        int bad = 0;
        for (int Y = 0; Y < vh && bad < 5; ++Y)
            for (int X = 0; X < vw && bad < 5; ++X) {
                // Integer division does the floor. At zoom 1/3 on level 1, f is 2 and X = 5 gives
                // 5 * 3 / 2 = 7, so image column 14 is expected, not 15: level pixel n stands for
                // image pixel f * n, not for an average.
                const int32_t x = f * (X * c.den / (c.num * f)) + c.sx;
                const int32_t y = f * (Y * c.den / (c.num * f)) + c.sy;
                // Both loop conditions test bad, so a broken case reports five pixels at most
                // instead of flooding the log.
                if (target.pixel(X, Y) != patternRgb(x, y)) {
                    ADD_FAILURE() << "view " << X << "," << Y << " expected image " << x << "," << y;
                    ++bad;
                }
            }
    }
}

// At zooms that put tile edges between view pixels every view pixel is drawn
// exactly once: an XOR paint over black shows a gap as black and an overlap
// as a pixel whose marker bit cancelled out.
TEST_F(UnionBitmapPaintTest, TilesMeetWithoutGapOrOverlapAtAnyZoom)
{
    TUnionBitmap image;
    makePattern(image);
    struct Case {
        double zoom;
        int32_t sx, sy, sw, sh;
    };
    const Case cases[] = {{1.0 / 3, 101, 55, 900, 600}, {0.37, 0, 0, PaintW, PaintH}, {0.7, 13, 7, 1000, 650},
        {1.3, 333, 222, 700, 430}, {0.13, 0, 0, PaintW, PaintH}, {0.2, 5, 3, 1051, 669}, {2.6, 470, 470, 30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " from " << c.sx << "," << c.sy);
        const int vw = int(c.sw * c.zoom + 0.5), vh = int(c.sh * c.zoom + 0.5);
        QImage target(vw, vh, QImage::Format_RGB32);
        // The view starts black rather than Sentinel because XOR with zero leaves the source pixel
        // as it is, ready for paintDecode.
        target.fill(0xFF000000);
        gdi::DeviceContext dc(target);
        ASSERT_TRUE(image.StretchPaint(&dc, 0, 0, vw, vh, c.sx, c.sy, c.sw, c.sh, gdi::SRCINVERT));
        // At zoom 0.37 the view is int(390.72 + 0.5) = 391 wide, so one view pixel spans 1056 /
        // 391 = 2.70 image pixels. That selects level 1, and slack becomes 2.70 + 2 + 1 = 5.70:
        // one view pixel, one level block and one pixel of rounding.
        const double perPixel = double(c.sw) / vw;
        const double slack = perPixel + (1 << image.ChooseLevel(1.0 / perPixel, 1.0 / perPixel)) + 1;
        int bad = 0;
        for (int Y = 0; Y < vh && bad < 5; ++Y)
            for (int X = 0; X < vw && bad < 5; ++X) {
                int32_t x = 0, y = 0;
                const bool drawn = paintDecode(target.pixel(X, Y), x, y);
                // The expected place is taken at the centre of the view pixel, and slack absorbs
                // the difference from the sample really used. The check is about gaps, overlaps
                // and misplaced tiles, not exact sampling.
                const double ix = c.sx + (X + 0.5) * perPixel, iy = c.sy + (Y + 0.5) * double(c.sh) / vh;
                if (!drawn || std::abs(x - ix) > slack || std::abs(y - iy) > slack) {
                    ADD_FAILURE() << "view " << X << "," << Y << (drawn ? " shows the wrong place" : " not drawn once");
                    ++bad;
                }
            }
    }
}

TEST_F(UnionBitmapPaintTest, StretchPaintReadsTheLevelOfItsScale)
{
    TUnionBitmap image;
    makePattern(image);
    // With every tile paged out, an allocated tile afterwards proves that the paint loaded that
    // level.
    image.PageOutAll();
    QImage target = view(240, 240);
    gdi::DeviceContext dc(target);
    ASSERT_TRUE(image.StretchPaint(&dc, 0, 0, 240, 240, 0, 0, 480, 480, gdi::SRCCOPY));
    EXPECT_TRUE(image.IsTileAllocated(0, 1));
    EXPECT_FALSE(image.IsTileAllocated(0, 2));
    EXPECT_EQ(target.pixel(239, 239), patternRgb(478, 478));  // 1:1 from level 1
    // 100 / 480 is about 0.21, below the 0.25 of level 2 but above the 0.125 of level 3, so level
    // 2 has to be loaded and level 3 left alone.
    ASSERT_TRUE(image.StretchPaint(&dc, 0, 0, 100, 100, 0, 0, 480, 480, gdi::SRCCOPY));
    EXPECT_TRUE(image.IsTileAllocated(0, 2));
    EXPECT_FALSE(image.IsTileAllocated(0, 3));

    // Nothing to paint is no failure; a missing context is.
    QImage untouched = target;
    EXPECT_TRUE(image.StretchPaint(&dc, 0, 0, 0, 50, 0, 0, 480, 480, gdi::SRCCOPY));
    EXPECT_TRUE(image.StretchPaint(&dc, 0, 0, 50, 50, 0, 0, 480, 0, gdi::SRCCOPY));
    EXPECT_EQ(target, untouched);
    EXPECT_FALSE(image.StretchPaint(nullptr, 0, 0, 50, 50, 0, 0, 480, 480, gdi::SRCCOPY));
}

TEST_F(UnionBitmapPaintTest, BlankTilesShowTheBackgroundColour)
{
    // 8 bits: palette entry 1, whatever index the blank tiles hold.
    TUnionBitmap indexed;
    ASSERT_TRUE(indexed.Create(PaintW, PaintH, testPalette(), 8));
    // Only tile 0 is written. The other five stay blank and have to appear in the background
    // colour.
    writeRect(indexed, TileRect {0, 0, 480, 480}, [](uint8_t* line, int32_t x, int32_t) { line[x] = 77; });
    QImage target = view(PaintW / 2, PaintH / 2);
    gdi::DeviceContext dc(target);
    EXPECT_EQ(indexed.PaintRect(&dc, PaintW / 2, PaintH / 2, 0, 0, PaintW, PaintH, true, nullptr, false), 1);
    const QRgb entry77 = qRgb(palette8[77].red, palette8[77].green, palette8[77].blue);
    EXPECT_EQ(target.pixel(0, 0), entry77);
    EXPECT_EQ(target.pixel(239, 239), entry77);
    // At half size these stand for image positions (480, 0), the first column of tile 1, then
    // (1054, 670) in the last tile, (0, 480) in the first column of tile 3, and (600, 200) inside
    // tile 1.
    for (const QPoint p : {QPoint(240, 0), QPoint(527, 335), QPoint(0, 240), QPoint(300, 100)})
        EXPECT_EQ(target.pixel(p), qRgb(10, 200, 30)) << p.x() << "," << p.y();

    // Blank and drawn tiles share their edges too, at any zoom and origin.
    for (const auto& [zoom, origin] : {std::pair {0.37, 1}, {0.7, 5}, {1.3, 5}, {0.3, 5}}) {
        // An origin of 1 or 5 is off the tile grid, so the edge at 480 falls at a fractional view
        // position. The 700 x 500 area crosses that edge in both directions.
        const int32_t sx = origin, sy = origin, sw = 700, sh = 500;
        const int vw = int(sw * zoom + 0.5), vh = int(sh * zoom + 0.5);
        QImage seams = view(vw, vh);
        gdi::DeviceContext seamDC(seams);
        ASSERT_EQ(indexed.PaintRect(&seamDC, vw, vh, sx, sy, sw, sh, true, nullptr, false), 1);
        for (int Y = 0; Y < vh; ++Y)
            for (int X = 0; X < vw; ++X)
                ASSERT_NE(seams.pixel(X, Y), Sentinel) << "zoom " << zoom << " at " << X << "," << Y;
    }

    // 24 bits: white, or the colour the blank tiles were given.
    // Given another background index, blank tiles show that entry.
    indexed.SetBackgroundColor(kit::paletteIndexColor(5));
    target.fill(Sentinel);
    EXPECT_EQ(indexed.PaintRect(&dc, PaintW / 2, PaintH / 2, 0, 0, PaintW, PaintH, true, nullptr, false), 1);
    EXPECT_EQ(target.pixel(0, 0), entry77);
    EXPECT_EQ(target.pixel(527, 335), qRgb(palette8[5].red, palette8[5].green, palette8[5].blue));
    EXPECT_EQ(indexed.GetPixel(1000, 700), 5u);  // what the blank tile holds

    for (const uint32_t background : {0xFFFFFFu, 0x336699u}) {
        TUnionBitmap colour;
        ASSERT_TRUE(colour.Create(PaintW, PaintH, nullptr, 24));
        colour.SetBackgroundColor(background);
        QImage blank = view(PaintW / 4, PaintH / 4);
        gdi::DeviceContext blankDC(blank);
        // The result is 0 although the whole view gets filled: it tells whether a drawn tile was
        // painted, not whether the view changed.
        EXPECT_EQ(colour.PaintRect(&blankDC, PaintW / 4, PaintH / 4, 0, 0, PaintW, PaintH, true, nullptr, false), 0);
        QImage expected(PaintW / 4, PaintH / 4, QImage::Format_RGB32);
        // Background colours keep red in the low byte, so 0x336699 must show as red 0x99, green
        // 0x66, blue 0x33.
        expected.fill(qRgb(int(background) & 0xFF, int(background >> 8) & 0xFF, int(background >> 16) & 0xFF));
        EXPECT_EQ(blank, expected);
    }
}

TEST_F(UnionBitmapPaintTest, RepaintShowsEditsAtAWarmLevel)
{
    TUnionBitmap image;
    makePattern(image);
    QImage target = view(PaintW / 2, PaintH / 2);
    gdi::DeviceContext dc(target);
    ASSERT_EQ(image.PaintRect(&dc, PaintW / 2, PaintH / 2, 0, 0, PaintW, PaintH, true, nullptr, false), 1);
    // The first paint has already built level 1, and this edit goes to level 0. The next paint
    // must refresh the stale part of level 1, even with the paint-all flag off.
    writeRect(image, TileRect {500, 100, 600, 200}, [](uint8_t* line, int32_t x, int32_t) { put24(line, x, 0x123456); });
    ASSERT_EQ(image.PaintRect(&dc, PaintW / 2, PaintH / 2, 0, 0, PaintW, PaintH, false, nullptr, false), 1);
    // At half size (275, 75) is image (550, 150), inside the edited rectangle, and (200, 75) is
    // (400, 150), in the untouched tile to its left.
    EXPECT_EQ(target.pixel(275, 75), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(target.pixel(200, 75), patternRgb(400, 150));
}

TEST_F(UnionBitmapPaintTest, WithoutPaintAllAnUntouchedImageLeavesTheView)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(PaintW, PaintH, nullptr, 24));
    QImage target = view(100, 100);
    gdi::DeviceContext dc(target);
    EXPECT_EQ(image.PaintRect(&dc, 100, 100, 0, 0, 400, 400, false, nullptr, false), 0);
    EXPECT_EQ(target.pixel(50, 50), Sentinel);
    // Writing 8 x 8 pixels is enough to make tile 0 count as drawn, so the same call now paints
    // and returns 1.
    fillPattern(image, TileRect {0, 0, 8, 8});
    EXPECT_EQ(image.PaintRect(&dc, 100, 100, 0, 0, 400, 400, false, nullptr, false), 1);
    EXPECT_EQ(target.pixel(0, 0), patternRgb(0, 0));
}

TEST_F(UnionBitmapPaintTest, FullViewPaintsAtTheLevelTheMainViewChose)
{
    TUnionBitmap image;
    makePattern(image);
    QImage main = view(PaintW / 4, PaintH / 4);
    gdi::DeviceContext mainDC(main);
    ASSERT_EQ(image.PaintRect(&mainDC, PaintW / 4, PaintH / 4, 0, 0, PaintW, PaintH, true, nullptr, false), 1);
    ASSERT_EQ(image.PaintLevel, 2);
    // At 1/8 the overview would pick level 3 by its own zoom. Paging that level out makes it
    // visible if PaintFullView loads it instead of using the main view's level 2.
    image.PageOutLevel(3);
    QImage overview = view(PaintW / 8, PaintH / 8);
    gdi::DeviceContext dc(overview);
    EXPECT_EQ(image.PaintFullView(&dc, PaintW / 8, PaintH / 8, true, nullptr), 1);
    EXPECT_FALSE(image.IsTileAllocated(0, 3));  // level 2, halved by the blit
    // View pixel X reads level 2 pixel 2 * X, which stands for image pixel 8 * X.
    for (int Y = 0; Y < PaintH / 8; ++Y)
        for (int X = 0; X < PaintW / 8; ++X)
            ASSERT_EQ(overview.pixel(X, Y), patternRgb(8 * X, 8 * Y)) << X << "," << Y;
}

TEST_F(UnionBitmapPaintTest, RowRepaintDrawsOnlyTilesWhoseCoarsestLevelChanged)
{
    TUnionBitmap image;
    makePattern(image);
    QImage overview = view(PaintW / 8, PaintH / 8);
    gdi::DeviceContext dc(overview);
    for (int32_t row = 0; row < image.TileRows; ++row)
        EXPECT_EQ(image.PaintFullViewRow(&dc, PaintW / 8, PaintH / 8, row, nullptr), 1);
    EXPECT_EQ(overview.pixel(131, 83), patternRgb(1048, 664));
    // This resets the change marks over the whole image, so that the row repaints below react only
    // to the edit that follows.
    image.ClearCoarseChanged(0, 0, PaintW, PaintH);

    overview.fill(Sentinel);
    // The rectangle lies wholly in tile 4, the middle column of the second row. It covers image
    // pixel 504 = 8 * 63 in both directions, which is the sample that view pixel (63, 63) shows.
    writeRect(image, TileRect {500, 500, 510, 510}, [](uint8_t* line, int32_t x, int32_t) { put24(line, x, 0); });
    EXPECT_EQ(image.PaintFullViewRow(&dc, PaintW / 8, PaintH / 8, 0, nullptr), 0);
    EXPECT_EQ(image.PaintFullViewRow(&dc, PaintW / 8, PaintH / 8, 1, nullptr), 1);
    EXPECT_EQ(overview.pixel(63, 63), qRgb(0, 0, 0));  // tile 4 repainted
    EXPECT_EQ(overview.pixel(59, 63), Sentinel);  // tile 3 left alone
    EXPECT_EQ(overview.pixel(10, 10), Sentinel);  // row 0 left alone

    // A single pixel of tile 4 is enough to clear the mark of the whole tile, so the row repaint
    // after it finds nothing to draw.
    image.ClearCoarseChanged(480, 480, 1, 1);
    overview.fill(Sentinel);
    EXPECT_EQ(image.PaintRectRow(&dc, PaintW / 8, PaintH / 8, 0, 0, PaintW, PaintH, 1, nullptr), 0);
    EXPECT_EQ(overview.pixel(63, 63), Sentinel);
}

// The base is created but never written to, so what shows through the mask can only come from the
// layer or from what the target held before.
class MaskedPaintTest : public UnionBitmapPaintTest {
protected:
    // Mask: tile columns 0 and 2 black (show the layer), column 1 white (keep).
    static bool keepsDc(int32_t x) { return x >= 480 && x < 960; }

    // A 1-bit mask is what colour layers carry: set bits are white (keep).
    void makeLayers(int bpp, int maskBpp = 0)
    {
        // Zero means that the mask has the same depth as the layers.
        maskBpp = maskBpp ? maskBpp : bpp;
        const RGBQUAD* palette = bpp == 8 ? testPalette() : nullptr;
        ASSERT_TRUE(base.Create(PaintW, PaintH, palette, bpp));
        ASSERT_TRUE(layer.Create(PaintW, PaintH, palette, bpp));
        ASSERT_TRUE(mask.Create(PaintW, PaintH, maskBpp == 8 ? palette : nullptr, uint16_t(maskBpp)));
        const int bytes = bpp / 8;
        // Layer tile 2 (top right) stays blank: it must draw nothing.
        writeRect(layer, TileRect {0, 0, 960, PaintH}, [bytes](uint8_t* line, int32_t x, int32_t y) {
            if (bytes == 3)
                put24(line, x, patternBgr(x, y));
            else
                line[x] = uint8_t(2 + (x + y) % 200);
        });
        // Together with the rectangle above this fills every layer tile but tile 2. Indexed pixels
        // run from 2 to 201, so none of them equals the background entry 1.
        writeRect(layer, TileRect {960, 480, PaintW, PaintH}, [bytes](uint8_t* line, int32_t x, int32_t y) {
            if (bytes == 3)
                put24(line, x, patternBgr(x, y));
            else
                line[x] = uint8_t(2 + (x + y) % 200);
        });
        if (maskBpp == 1) {
            writeRect(mask, TileRect {0, 0, PaintW, PaintH}, [](uint8_t* line, int32_t x, int32_t) {
                // The leftmost pixel is the top bit: x = 10 is bit 0x20 of byte 1. The byte is
                // read, changed and stored so that its seven other pixels survive.
                const uint8_t bit = uint8_t(0x80u >> (x & 7));
                line[x >> 3] = keepsDc(x) ? uint8_t(line[x >> 3] | bit) : uint8_t(line[x >> 3] & ~bit);
            });
            return;
        }
        const int maskBytes = maskBpp / 8;
        writeRect(mask, TileRect {0, 0, PaintW, PaintH}, [maskBytes](uint8_t* line, int32_t x, int32_t) {
            // White is all bits set, index 255 on 8 bits and FF FF FF on 24 bits; black is all
            // zero.
            std::memset(line + maskBytes * x, keepsDc(x) ? 0xFF : 0x00, size_t(maskBytes));
        });
    }

    // The layer shows nothing in tile column 1, where the mask is white, nor in tile 2, where the
    // layer itself is blank.
    bool layerShows(int32_t x, int32_t y) const { return !keepsDc(x) && !(x >= 960 && y < 480); }

    TUnionBitmap base, layer, mask;
};

TEST_F(MaskedPaintTest, ColourLayerShowsWhereTheMaskIsBlack)
{
    for (const auto& [maskBpp, den] : {std::pair {24, 1}, {24, 2}, {1, 1}, {1, 3}}) {
        SCOPED_TRACE(testing::Message() << maskBpp << "-bit mask at 1/" << den);
        // Each round creates the same three images again, so Create must start over: tile 2 of the
        // layer has to be blank every time.
        makeLayers(24, maskBpp);
        const QRgb dcColour = qRgb(0x11, 0x22, 0x33);
        QImage target(PaintW / den, PaintH / den, QImage::Format_RGB32);
        target.fill(dcColour);
        gdi::DeviceContext dc(target);
        EXPECT_EQ(base.PaintRectLayerMasked(&dc, PaintW / den, PaintH / den, &layer, &mask, 0, 0, PaintW, PaintH, true, nullptr, false), 1);
        const int f = 1 << base.ChooseLevel(1.0 / den, 1.0 / den);
        // The steps 7 and 5 sample the view to keep the loop short, yet still reach all six tiles.
        for (int Y = 0; Y < PaintH / den; Y += 7)
            for (int X = 0; X < PaintW / den; X += 5) {
                // Nearest sampling of the level: the level pixel under X.
                const int32_t x = f * (X * den / f), y = f * (Y * den / f);
                ASSERT_EQ(target.pixel(X, Y), layerShows(x, y) ? patternRgb(x, y) : dcColour) << x << "," << y;
            }
    }
}

TEST_F(MaskedPaintTest, IndexedLayerComposesIndicesOnAnIndexedView)
{
    makeLayers(8);
    QImage target(PaintW / 2, PaintH / 2, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(palette8[i].red, palette8[i].green, palette8[i].blue));
    // The view's colour table equals the image palette, so indices can be copied unchanged and
    // compared through pixelIndex().
    target.setColorTable(table);
    target.fill(7);
    gdi::DeviceContext dc(target);
    ASSERT_EQ(base.PaintRect(&dc, PaintW / 2, PaintH / 2, 0, 0, PaintW, PaintH, true, nullptr, false), 0);  // all blank
    // The paint above filled the view with the background although it returned 0, so index 7 has
    // to be put back as the mark for "left alone".
    target.fill(7);
    EXPECT_EQ(base.PaintFullViewLayerMasked(&dc, PaintW / 2, PaintH / 2, &layer, &mask, true, nullptr), 1);
    for (int Y = 0; Y < PaintH / 2; Y += 3)
        for (int X = 0; X < PaintW / 2; X += 3) {
            const int32_t x = 2 * X, y = 2 * Y;
            const int expected = layerShows(x, y) ? 2 + (x + y) % 200 : 7;
            ASSERT_EQ(target.pixelIndex(X, Y), expected) << x << "," << y;
        }
}

TEST_F(MaskedPaintTest, MismatchedLayerOrUnusableViewFails)
{
    makeLayers(24);
    TUnionBitmap small;
    ASSERT_TRUE(small.Create(100, 100, nullptr, 24));
    QImage target = view(100, 100);
    gdi::DeviceContext dc(target);
    EXPECT_EQ(base.PaintRectLayerMasked(&dc, 100, 100, &small, &mask, 0, 0, 100, 100, true, nullptr, false), -1);
    EXPECT_EQ(base.PaintRectLayerMasked(&dc, 100, 100, &layer, nullptr, 0, 0, 100, 100, true, nullptr, false), -1);
    QImage unsupported(100, 100, QImage::Format_RGB16);
    gdi::DeviceContext badDC(unsupported);
    // RGB16 is not a format the painter can draw on. That must give -1 and not 0, which would read
    // as "only blank tiles".
    EXPECT_EQ(layer.PaintRect(&badDC, 100, 100, 0, 0, 100, 100, true, nullptr, false), -1);
}

TEST_F(UnionBitmapPaintTest, BitBltDCCopiesAcrossTileEdgesBothWays)
{
    TUnionBitmap image;
    makePattern(image);
    QImage target = view(40, 30);
    gdi::DeviceContext dc(target);
    // The first position is the destination and the second the source; the last argument 0 copies
    // from image to context. The source spans columns 470 to 499 and rows 465 to 484, so it
    // crosses the tile edge at 480 both ways.
    ASSERT_TRUE(image.BitBltDC(&dc, 5, 7, 30, 20, 470, 465, gdi::SRCCOPY, 0));
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 40; ++X) {
            const bool inside = X >= 5 && X < 35 && Y >= 7 && Y < 27;
            ASSERT_EQ(target.pixel(X, Y), inside ? patternRgb(465 + X, 458 + Y) : Sentinel) << X << "," << Y;
        }

    // Into the tiles: from (2, 3) of the context to (470, 470), over four tiles,
    // clipped at the context's edge; tiles change without undo capture.
    TUnionBitmap blank;
    ASSERT_TRUE(blank.Create(PaintW, PaintH, nullptr, 24));
    QImage source(30, 30, QImage::Format_RGB32);
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 30; ++X)
            source.setPixel(X, Y, qRgb(X, Y, 9));
    gdi::DeviceContext sourceDC(source);
    // With 1 as last argument the first position lies in the image and the second in the context.
    // From (2, 3) a 30 x 30 context has only 28 x 27 pixels left, so the copy ends at image pixel
    // (497, 496).
    ASSERT_TRUE(blank.BitBltDC(&sourceDC, 470, 470, 40, 40, 2, 3, gdi::SRCCOPY, 1));
    for (const int32_t tile : {0, 1, 3, 4}) {
        EXPECT_EQ(blank.TileStates[0][size_t(tile)].Blank, 0) << tile;
        EXPECT_EQ(blank.TileStates[0][size_t(tile)].Changed, 1) << tile;
        EXPECT_EQ(blank.TileStates[0][size_t(tile)].Captured, 0) << tile;
    }
    EXPECT_EQ(blank.TileStates[0][2].Blank, 1);
    EXPECT_EQ(blank.GetPixel(470, 470), 0x090302u);
    // 497 - 470 + 2 = 29 and 496 - 470 + 3 = 29, so the last copied pixel has red and green 0x1D,
    // with blue 9 in the high byte.
    EXPECT_EQ(blank.GetPixel(497, 496), 0x091D1Du);
    EXPECT_EQ(blank.GetPixel(498, 470), 0xFFFFFFu);  // beyond the context
    EXPECT_FALSE(blank.BitBltDC(nullptr, 0, 0, 10, 10, 0, 0, gdi::SRCCOPY, 0));
}

} // namespace
