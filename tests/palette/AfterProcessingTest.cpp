// The after-processing pixel work: shading a full-colour layer by a tiled
// table through its history step, the pattern's scale, and Rearrange's
// lightness ranks, levels, grey ramp and work-area rule.
#include "palette/AfterProcessing.h"
#include "palette/ShadePattern.h"

#include "colour/ColorConversions.h"
#include "colour/Palette.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "support/HugeFiles.h"
#include "support/TestSupport.h"
#include "views/VQLayerImage.h"

#include <gtest/gtest.h>
#include <QRegion>
#include <algorithm>
#include <tuple>
#include <memory>
#include <vector>

namespace {

// HLS lightness is the mean of the largest and smallest channel: (200 + 60) / 2 / 255 is about
// 0.51. Being near the middle, it leaves room to shift both up and down before the ends of the
// range.
constexpr uint8_t Red = 200, Green = 120, Blue = 60;

double lightnessOf(uint8_t r, uint8_t g, uint8_t b)
{
    double h = 0, l = 0, s = 0;
    RGBToHLS(r, g, b, h, l, s);
    return l;
}

// Fixture with a 16 x 10 full-colour view of one flat colour, a work area and a history bound to
// both. A test paints, calls push, then shades: the shading works through the step recorded last,
// so push has to come before ShadeWithPattern. Results are read back as lightness, not as bytes,
// because that is the quantity the levels move.
class ShadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        view = std::make_unique<VQLayerImage>();
        ASSERT_TRUE(view->Create(W, H, 24, PackRGB(Red, Green, Blue), nullptr));
        workArea = std::make_unique<VQWorkArea>(&view->CurrentBitmap);
        workArea->MaskDepth = 1;
        history = std::make_unique<TUndo>();
        history->Bind(view.get(), &palette, workArea.get());
        history->SetDepth(20);
        paintAll(Red, Green, Blue);
    }
    void TearDown() override
    {
        // The history was bound to raw pointers to the view and the work area, so it goes first.
        // The view outlives both and is destroyed with the fixture's members.
        history.reset();
        workArea.reset();
    }
    TUnionBitmap& image() { return *view->CurrentBitmap; }
    void paintAll(uint8_t r, uint8_t g, uint8_t b)
    {
        ASSERT_TRUE(image().BeginLineAccess());
        for (int32_t y = 0; y < H; ++y) {
            uint8_t* row = image().ReadLine(y);
            for (int32_t x = 0; x < W; ++x) {
                // A 24-bit row holds blue, green, red; lightnessAt reads the bytes back in the
                // same order.
                row[3 * x] = b;
                row[3 * x + 1] = g;
                row[3 * x + 2] = r;
            }
            image().WriteLine(y);
        }
        image().EndLineAccess();
    }
    double lightnessAt(int32_t x, int32_t y)
    {
        EXPECT_TRUE(image().BeginLineAccess());
        const uint8_t* p = image().ReadLine(y) + 3 * x;
        const double l = lightnessOf(p[2], p[1], p[0]);
        image().EndLineAccess();
        return l;
    }
    static std::unique_ptr<TSarvikBitmap> pattern(int32_t w, int32_t h, const std::vector<uint8_t>& levels)
    {
        auto p = std::make_unique<TSarvikBitmap>();
        EXPECT_TRUE(p->Create(w, h, nullptr, 8));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                p->KitHandle.row(y)[x] = levels[size_t(y * w + x)];
        return p;
    }
    void push() { ASSERT_TRUE(history->Push(hkImage, TileRect { 0, 0, W, H })); }

    static constexpr int32_t W = 16, H = 10;
    lumora::test::ScratchDir scratch;
    TPalette palette;
    std::unique_ptr<VQLayerImage> view;
    std::unique_ptr<VQWorkArea> workArea;
    std::unique_ptr<TUndo> history;
};

} // namespace

TEST_F(ShadeTest, LevelsMoveTheLightnessByTheirDistanceFromTwentySix)
{
    const double l0 = lightnessOf(Red, Green, Blue);
    struct Case {
        uint8_t level;
        int density;
        double shift;
    };
    // The shifts follow (level - 26) * density / 5000: level 52 at density 50 gives 26 * 50 / 5000
    // = 0.26, and level 2 gives -0.24. Level 255 at density 100 would pass white, so the expected
    // value is clamped to 1.
    for (const Case& c : { Case { 26, 50, 0.0 }, Case { 52, 50, 0.26 }, Case { 2, 50, -0.24 }, Case { 52, 0, 0.0 },
             Case { 36, 100, 0.2 }, Case { 255, 100, 1.0 } }) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " density " << c.density);
        // Each case starts from the plain colour with a step of its own; without both, a case
        // would build on the one before.
        paintAll(Red, Green, Blue);
        push();
        ASSERT_EQ(ShadeWithPattern(image(), nullptr, *pattern(1, 1, { c.level }), c.density), NoError);
        // The tolerance is about one step of an 8-bit channel (1 / 255 = 0.0039), since the result
        // is stored as rounded bytes.
        EXPECT_NEAR(lightnessAt(5, 5), std::clamp(l0 + c.shift, 0.0, 1.0), 0.004);
    }
}

TEST_F(ShadeTest, PatternTilesFromTheAreasTopLeftAndOnlySelectedPixelsChange)
{
    ASSERT_TRUE(workArea->SetRegionHandle(QRegion(QRect(3, 2, 9, 6)) - QRegion(QRect(8, 5, 1, 1))));
    push();
    ASSERT_EQ(ShadeWithPattern(image(), workArea.get(), *pattern(2, 2, { 26, 52, 2, 26 }), 50), NoError);
    const double l0 = lightnessOf(Red, Green, Blue);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const bool selected = x >= 3 && x < 12 && y >= 2 && y < 8 && !(x == 8 && y == 5);
            double want = l0;
            if (selected) {
                // The pattern counts from the region's corner (3, 2), not from the image's. Pixel
                // (4, 2) gives px 1, py 0 and takes level 52, so it is lighter by 0.26; pixel (3,
                // 3) takes level 2 and is darker by 0.24. The two cells with px equal to py hold
                // 26, which changes nothing.
                const int px = (x - 3) % 2, py = (y - 2) % 2;
                want += px == py ? 0.0 : px == 1 ? 0.26 : -0.24;
            }
            ASSERT_NEAR(lightnessAt(x, y), want, 0.004) << x << "," << y;
        }
}

TEST_F(ShadeTest, ASecondRunOnTheSameStepReplacesTheFirst)
{
    push();
    ASSERT_EQ(ShadeWithPattern(image(), nullptr, *pattern(1, 1, { 52 }), 100), NoError);
    // This run starts from the pixels kept in the step, not from the result of the first. Alone it
    // adds (36 - 26) * 50 / 5000 = 0.1; on top of the first run's 0.52 the pixels would be near
    // white.
    ASSERT_EQ(ShadeWithPattern(image(), nullptr, *pattern(1, 1, { 36 }), 50), NoError);
    EXPECT_NEAR(lightnessAt(0, 0), lightnessOf(Red, Green, Blue) + 0.1, 0.004);
    EXPECT_NEAR(lightnessAt(W - 1, H - 1), lightnessOf(Red, Green, Blue) + 0.1, 0.004);
}

// The pattern scaled nearest-neighbour, cut to the area it covers; an 8-bit
// source maps each value through the levels, a 24-bit one greys its pixels.
TEST(ShadePatternMaking, ScalesAndCutsToTheArea)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    TUnionBitmap source;
    RGBQUAD colours[256] {};
    ASSERT_TRUE(source.Create(10, 6, colours, 8));
    ASSERT_TRUE(source.BeginLineAccess());
    for (int32_t y = 0; y < 6; ++y) {
        // Each of the 60 pixels gets its own value, 10 * y + x, so a wrong value in the pattern
        // tells which source pixel was read.
        uint8_t* row = source.ReadLine(y);
        for (int32_t x = 0; x < 10; ++x)
            row[x] = uint8_t(10 * y + x);
        source.WriteLine(y);
    }
    source.EndLineAccess();
    std::array<uint8_t, 256> levels = TableLevels();
    levels[11] = 200;
    struct Case {
        int percent, areaW, areaH, w, h;
    };
    // The scaled size is rounded down, but is at least 1: at 33 percent, 10 x 6 becomes 3 x 1
    // (from 3.3 and 1.98), and at 0 percent 1 x 1. The area then cuts it, so 30 x 18 becomes 7 x
    // 5; an empty area still leaves one pixel.
    for (const Case& c : { Case { 100, 64, 48, 10, 6 }, Case { 150, 64, 48, 15, 9 }, Case { 33, 64, 48, 3, 1 },
             Case { 0, 64, 48, 1, 1 }, Case { 5, 64, 48, 1, 1 }, Case { 300, 64, 48, 30, 18 },
             Case { 300, 7, 5, 7, 5 }, Case { 100, 0, 0, 1, 1 } }) {
        SCOPED_TRACE(c.percent);
        TSarvikBitmap p;
        ASSERT_TRUE(MakeShadePattern(source, levels, c.percent, c.areaW, c.areaH, p));
        ASSERT_EQ(p.Width, c.w);
        ASSERT_EQ(p.Height, c.h);
        const int32_t scaledW = std::max(1, 10 * c.percent / 100), scaledH = std::max(1, 6 * c.percent / 100);
        for (int32_t y = 0; y < p.Height; ++y)
            for (int32_t x = 0; x < p.Width; ++x) {
                // The source position comes from the scaled size before the cut. At 300 percent in
                // a 7 x 5 area, column 6 reads source column 6 * 10 / 30 = 2; dividing by the cut
                // width would squeeze the whole source into the area.
                const int value = 10 * (y * 6 / scaledH) + x * 10 / scaledW;
                ASSERT_EQ(p.KitHandle.row(y)[x], levels[size_t(value)]) << x << "," << y;
            }
    }

    TUnionBitmap full;
    ASSERT_TRUE(full.Create(2, 1, nullptr, 24));
    full.FillRect(PackRGB(30, 60, 90), 0, 0, 1, 1);
    full.FillRect(PackRGB(255, 255, 254), 1, 0, 2, 1);
    TSarvikBitmap grey;
    // The channel means are 60 and 764 / 3 = 254.67, and the second comes out as 254: the fraction
    // is dropped, not rounded.
    ASSERT_TRUE(MakeShadePattern(full, levels, 100, 10, 10, grey));
    EXPECT_EQ(grey.KitHandle.row(0)[0], 60);
    EXPECT_EQ(grey.KitHandle.row(0)[1], 254);
}

// Tables and library items of a few kilobytes that claim a 24000 x 24000
// image: a 24-bit table is refused from its head, the others make the
// pattern of a small area, each within 1.5 times the file's size, the tiled
// image's tables and the pattern.
TEST(ShadePatternMaking, SmallFilesClaimingHugeImagesCostWhatTheAreaNeeds)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    constexpr int32_t Side = 24000;
    constexpr int32_t AreaW = 300, AreaH = 200;
    struct Case {
        const char* name;
        uint16_t bpp;
        bool table;
        TMessageCode code;
        int neutral;
    };
    const Case cases[] = {
        { "huge8.apt", 8, true, NoError, AptNeutralLevel },
        { "huge24.apt", 24, true, ErrReadFile, AptNeutralLevel },
        { "huge8.tlf", 8, false, NoError, LibraryNeutralLevel },
        { "huge24.tlf", 24, false, NoError, LibraryNeutralLevel },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratch.file(QString::fromLatin1(c.name));
        if (c.table)
            lumora::test::writeHugeContainer(path, c.bpp, Side);
        else
            lumora::test::writeHugeLibraryItem(path, c.bpp, Side);
        const qint64 fileSize = lumora::test::fileBytes(path);
        ASSERT_LT(fileSize, 256 * 1024);

        // Enlarged, the area reaches the top-left tiles; reduced to 240 x 240,
        // every tile.
        for (const auto& [percent, w, h] : { std::tuple { 300, AreaW, AreaH }, std::tuple { 1, 240, AreaH } }) {
            SCOPED_TRACE(percent);
            lumora::test::ResetPeakResident();
            // Peak and starting level are taken afresh for each load, so a load is charged only
            // with the memory it adds itself. The image claims 24000 x 24000 pixels, 576 million
            // bytes even at 8 bits, so unpacking it whole would far exceed the budget.
            const uint64_t before = lumora::test::ResidentBytes();
            TSarvikBitmap pattern;
            int neutral = 0;
            const TMessageCode code = LoadShadePattern(path, percent, AreaW, AreaH, pattern, neutral);
            [[maybe_unused]] const uint64_t peak = lumora::test::PeakResidentBytes() - before;
            ASSERT_EQ(code, c.code);
            // Checked before the code is looked at: the refused table reports its neutral level
            // too.
            EXPECT_EQ(neutral, c.neutral);
            if (code == NoError) {
                EXPECT_EQ(pattern.Width, w);
                EXPECT_EQ(pattern.Height, h);
            }
#if !defined(__SANITIZE_ADDRESS__)  // its allocator and shadow memory cost more
            EXPECT_LT(peak, lumora::test::hugeFileBudget(path, Side, uint64_t(AreaW) * AreaH));
#endif
        }
    }
}

TEST(Rearrange, RanksGiveTheLevelsWithoutFloatingPoint)
{
    // The 52 ranks share the levels 2 to 51, so one level at each end serves two ranks: 0 and 1
    // give 2, 50 and 51 give 51. The other ranks listed give rank + 1.
    const std::pair<int, int> cases[] = { { 0, 2 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 25, 26 }, { 49, 50 }, { 50, 51 },
        { 51, 51 } };
    for (auto [rank, level] : cases)
        EXPECT_EQ(RearrangeLevel(rank), level) << rank;
}

TEST(Rearrange, MapSortsEntriesTwoToFiftyThreeByLightness)
{
    TPalette palette;
    // Entry k (2..53) grey (k * 37) mod 256 after a scramble: lightness order
    // differs from index order.
    std::vector<int> greys;
    for (int k = 2; k <= 53; ++k) {
        // 37 is odd, so the 52 greys are all different and each entry has one clear rank, the
        // count of darker greys. Entry 7 gets 259 mod 256 = 3, the darkest of them, and so goes to
        // level 2.
        const int g = (k * 37) % 256;
        palette.SetRGB(k, uint8_t(g), uint8_t(g), uint8_t(g));
        greys.push_back(g);
    }
    // Darker than all the greys above: if entries past 53 were ranked as well, each expected level
    // taken from the ranks would be at risk of moving up.
    palette.SetRGB(60, 1, 2, 3);
    const std::array<uint8_t, 256> map = RearrangeMap(palette);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[1], 52);
    EXPECT_EQ(map[60], 60) << "values above 53 stay";
    for (int k = 2; k <= 53; ++k) {
        const int g = (k * 37) % 256;
        const int rank = int(std::count_if(greys.begin(), greys.end(), [g](int o) { return o < g; }));
        EXPECT_EQ(map[size_t(k)], RearrangeLevel(rank)) << k;
    }
    // Two entries of one colour go to the first of them in the sorted order.
    palette.SetRGB(9, 100, 100, 100);
    palette.SetRGB(40, 100, 100, 100);
    const std::array<uint8_t, 256> twins = RearrangeMap(palette);
    EXPECT_EQ(twins[9], twins[40]);
}

TEST(Rearrange, GreyRampAndBlackBackground)
{
    TPalette palette;
    palette.SetRGB(53, 10, 20, 30);
    RearrangeGreyPalette(palette);
    EXPECT_EQ(palette.GetColorRef(1), 0u);
    // The ramp climbs 4.9 per entry from entry 2, rounded down: entry 3 has 4, entry 4 has 9 (from
    // 9.8), and entry 52 has 50 * 4.9 = 245. Entry 53 lies past the ramp and keeps its colour.
    const int want[] = { 0, 4, 9, 14, 19, 24, 29, 34, 39, 44, 49, 53 };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(palette.GetColorRef(2 + i), PackRGB(want[i], want[i], want[i])) << i;
    EXPECT_EQ(palette.GetColorRef(51), PackRGB(240, 240, 240));
    EXPECT_EQ(palette.GetColorRef(52), PackRGB(245, 245, 245));
    EXPECT_EQ(palette.GetColorRef(53), PackRGB(10, 20, 30));
    EXPECT_EQ(palette.GetUseColor(), 52);
}

TEST(Rearrange, WithAWorkAreaTheRectangleIsRemappedAndTheRestBecomesBackground)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    RGBQUAD colours[256] {};
    VQLayerImage view;
    ASSERT_TRUE(view.Create(10, 8, 8, 0x01000001, colours));
    VQWorkArea workArea(&view.CurrentBitmap);
    workArea.MaskDepth = 8;
    TUnionBitmap& image = *view.CurrentBitmap;
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < 8; ++y) {
        uint8_t* row = image.ReadLine(y);
        for (int32_t x = 0; x < 10; ++x)
            row[x] = uint8_t(2 + (x + y) % 5);
        image.WriteLine(y);
    }
    image.EndLineAccess();
    // An L shape: its bounding rectangle 2..7 x 1..5 includes unselected pixels.
    ASSERT_TRUE(workArea.SetRegionHandle(QRegion(QRect(2, 1, 6, 2)) + QRegion(QRect(2, 3, 2, 3))));
    std::array<uint8_t, 256> map {};
    // Adding 100 keeps mapped pixels (102 to 106) apart from unmapped ones (2 to 6) and from the
    // background value 1. Pixel (6, 4) is outside the L but inside its rectangle, so it becomes
    // 102; pixels outside the rectangle become 1 itself, not map[1], which is 101.
    for (int v = 0; v < 256; ++v)
        map[size_t(v)] = uint8_t(v + 100);
    ASSERT_EQ(RearrangePixels(image, &workArea, map), NoError);
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < 8; ++y) {
        const uint8_t* row = image.ReadLine(y);
        for (int32_t x = 0; x < 10; ++x) {
            const bool inRect = x >= 2 && x < 8 && y >= 1 && y < 6;
            EXPECT_EQ(row[x], inRect ? 102 + (x + y) % 5 : 1) << x << "," << y;
        }
    }
    image.EndLineAccess();
}
