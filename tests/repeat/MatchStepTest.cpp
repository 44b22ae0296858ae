// The match steps: where a forward step puts each unit pixel (worked out
// from the mapping of the three match modes, not from the copies), that a
// backward step undoes it for every size and drop, with a layer mask
// following the image, and that a failed step changes nothing.
#include "RepeatCanvas.h"

#include "repeat/MatchStep.h"

namespace {

using repeattest::fillPlane;
using repeattest::Plane;
using repeattest::readPlane;

int32_t modOf(int32_t a, int32_t m)
{
    return ((a % m) + m) % m;
}

// The forward mapping as the tool documents it.
QPoint forwardTarget(uint8_t mode, int32_t w, int32_t h, int32_t dropX, int32_t dropY, int32_t x, int32_t y)
{
    const int32_t hw = w / 2, hh = h / 2, W2 = w - hw, H2 = h - hh;
    switch (mode) {
    case mrMatchHor:
        if (y < hh)
            return { modOf(x + dropX - hw, w), y + H2 };
        return { modOf(x + W2, w), y - hh };
    case mrMatchVer:
        if (x < hw)
            return { x + W2, modOf(y + dropY - hh, h) };
        return { x - hw, modOf(y + H2, h) };
    default:
        return { modOf(x + W2, w), modOf(y + H2, h) };
    }
}

std::unique_ptr<TUnionBitmap> makeBitmap(int32_t width, int32_t height, uint16_t bpp)
{
    auto b = std::make_unique<TUnionBitmap>();
    std::array<RGBQUAD, 256> quads {};
    const RGBQUAD blackWhite[2] = { RGBQUAD { 0, 0, 0, 0 }, RGBQUAD { 255, 255, 255, 0 } };
    EXPECT_TRUE(b->Create(width, height, bpp == 8 ? quads.data() : bpp == 1 ? blackWhite : nullptr, bpp));
    return b;
}

// Every pixel of a 24-bit plane has its own value; the mask a pattern.
uint32_t uniqueValue(int32_t x, int32_t y)
{
    return uint32_t(x + 1) | uint32_t(y + 1) << 12;
}

constexpr TileRect kUnitAt(int32_t w, int32_t h)
{
    return TileRect { 3, 2, 3 + w, 2 + h };
}

class FailingScratch : public TMatchStep {
protected:
    bool CreateScratch(TUnionBitmap&, int32_t, int32_t, const TUnionBitmap&) override { return false; }
};

TEST(MatchStepTest, SevenByFiveNormalMovesCornerAndCentre)
{
    auto image = makeBitmap(12, 9, 24);
    fillPlane(*image, uniqueValue);
    const Plane before = readPlane(*image);
    const TileRect unit = kUnitAt(7, 5);
    TMatchStep step;
    ASSERT_EQ(step.Run(*image, nullptr, unit, mrMatchNormal, 0, 0, true), NoError);
    const Plane after = readPlane(*image);
    EXPECT_EQ(after[2 + 3][3 + 4], before[2 + 0][3 + 0]) << "(0, 0) lands on (4, 3)";
    EXPECT_EQ(after[2 + 0][3 + 0], before[2 + 2][3 + 3]) << "(3, 2) lands on (0, 0)";
    // Outside the unit nothing moves.
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 12; ++x)
            if (x < unit.left || x >= unit.right || y < unit.top || y >= unit.bottom) {
                ASSERT_EQ(after[size_t(y)][size_t(x)], before[size_t(y)][size_t(x)]) << x << ", " << y;
            }
    ASSERT_EQ(step.Run(*image, nullptr, unit, mrMatchNormal, 0, 0, false), NoError);
    EXPECT_EQ(readPlane(*image), before);
}

TEST(MatchStepTest, ForwardFollowsTheMappingAndBackwardRestoresForEverySizeAndDrop)
{
    const uint8_t modes[] = { mrMatchNormal, mrMatchVer, mrMatchHor };
    for (bool withMask : { false, true })
        for (int32_t w = 1; w <= 9; ++w)
            for (int32_t h = 1; h <= 9; ++h)
                for (uint8_t mode : modes) {
                    const int32_t drops = mode == mrMatchHor ? w : mode == mrMatchVer ? h : 1;
                    for (int32_t drop = 0; drop < drops; ++drop) {
                        SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " " << w << "x" << h << " drop "
                                                        << drop << (withMask ? " masked" : ""));
                        auto image = makeBitmap(w + 5, h + 4, 24);
                        fillPlane(*image, uniqueValue);
                        auto mask = withMask ? makeBitmap(w + 5, h + 4, 1) : nullptr;
                        if (mask)
                            fillPlane(*mask, [](int32_t x, int32_t y) { return uint32_t((x * 3 + y) % 4 == 0); });
                        const Plane before = readPlane(*image);
                        const Plane maskBefore = mask ? readPlane(*mask) : Plane();
                        const TileRect unit = kUnitAt(w, h);
                        ASSERT_LE(MatchCopies(mode, w, h, drop, drop, true).size(), 5u);
                        TMatchStep step;
                        ASSERT_EQ(step.Run(*image, mask.get(), unit, mode, drop, drop, true), NoError);
                        const Plane after = readPlane(*image);
                        const Plane maskAfter = mask ? readPlane(*mask) : Plane();
                        for (int32_t y = 0; y < h; ++y)
                            for (int32_t x = 0; x < w; ++x) {
                                const QPoint t = forwardTarget(mode, w, h, drop, drop, x, y);
                                ASSERT_EQ(after[size_t(unit.top + t.y())][size_t(unit.left + t.x())],
                                    before[size_t(unit.top + y)][size_t(unit.left + x)])
                                    << "(" << x << ", " << y << ")";
                                if (mask) {
                                    ASSERT_EQ(maskAfter[size_t(unit.top + t.y())][size_t(unit.left + t.x())],
                                        maskBefore[size_t(unit.top + y)][size_t(unit.left + x)]);
                                }
                            }
                        ASSERT_EQ(step.Run(*image, mask.get(), unit, mode, drop, drop, false), NoError);
                        ASSERT_EQ(readPlane(*image), before);
                        if (mask) {
                            ASSERT_EQ(readPlane(*mask), maskBefore);
                        }
                    }
                }
}

TEST(MatchStepTest, AUnitOverSeveralTilesMovesEveryPixelAndComesBack)
{
    // Tiles are 480 pixels: the unit crosses two tile edges each way, and
    // the scratch holds more than one tile too.
    const TileRect unit { 101, 50, 101 + 901, 50 + 703 };
    struct Case {
        uint16_t bpp, maskBpp;
        uint8_t mode;
        int32_t drop;
    };
    const Case cases[] = { { 24, 1, mrMatchVer, 250 }, { 8, 8, mrMatchHor, 600 }, { 8, 8, mrMatchNormal, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, mode " << int(c.mode));
        auto image = makeBitmap(1100, 1000, c.bpp);
        auto mask = makeBitmap(1100, 1000, c.maskBpp);
        const auto value = [&c](int32_t x, int32_t y) { return c.bpp == 8 ? uint32_t(x * 3 + y * 7) & 0xFF : uniqueValue(x, y); };
        fillPlane(*image, value);
        fillPlane(*mask, [](int32_t x, int32_t y) { return uint32_t((x * 3 + y) % 5 == 0); });
        const Plane before = readPlane(*image), maskBefore = readPlane(*mask);
        TMatchStep step;
        ASSERT_EQ(step.Run(*image, mask.get(), unit, c.mode, c.drop, c.drop, true), NoError);
        const Plane after = readPlane(*image), maskAfter = readPlane(*mask);
        int misses = 0;
        for (int32_t y = 0; y < unit.height(); ++y)
            for (int32_t x = 0; x < unit.width(); ++x) {
                const QPoint t = forwardTarget(c.mode, unit.width(), unit.height(), c.drop, c.drop, x, y);
                const size_t ty = size_t(unit.top + t.y()), tx = size_t(unit.left + t.x());
                const size_t fy = size_t(unit.top + y), fx = size_t(unit.left + x);
                misses += after[ty][tx] != before[fy][fx] || maskAfter[ty][tx] != maskBefore[fy][fx];
            }
        EXPECT_EQ(misses, 0);
        ASSERT_EQ(step.Run(*image, mask.get(), unit, c.mode, c.drop, c.drop, false), NoError);
        EXPECT_TRUE(readPlane(*image) == before);
        EXPECT_TRUE(readPlane(*mask) == maskBefore);
    }
}

// A step on whole-byte pixels moves them in the tile buffers themselves:
// every tile under the unit must be in the open undo step, once, before it
// changes, so that undo brings the whole unit back.
TEST(MatchStepTest, AStepIsUndoneWithEachTileUnderTheUnitCapturedOnce)
{
    // 3 x 2 tiles; an even height lets the cycles be followed side by side.
    const TileRect unit { 101, 50, 101 + 900, 50 + 700 };
    struct Case {
        uint16_t bpp;
        uint8_t mode;
        int32_t drop;
    };
    const Case cases[] = { { 8, mrMatchVer, 250 }, { 24, mrMatchHor, 600 }, { 8, mrMatchNormal, 0 } };
    TMatchStep step;  // one for all: it keeps its scratch rows between steps
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, mode " << int(c.mode));
        auto image = makeBitmap(1100, 1000, c.bpp);
        auto mask = makeBitmap(1100, 1000, 8);
        fillPlane(*image, [&c](int32_t x, int32_t y) { return c.bpp == 8 ? uint32_t(x * 3 + y * 7) & 0xFF : uniqueValue(x, y); });
        fillPlane(*mask, [](int32_t x, int32_t y) { return uint32_t((x * 3 + y) % 5 == 0 ? 255 : 0); });
        const Plane before = readPlane(*image), maskBefore = readPlane(*mask);
        image->UndoManager->BeginStep(0);
        mask->UndoManager->BeginStep(0);
        ASSERT_EQ(step.Run(*image, mask.get(), unit, c.mode, c.drop, c.drop, true), NoError);
        ASSERT_NE(readPlane(*image), before);
        EXPECT_EQ(image->UndoManager->Steps.back()->BeforeList.size(), 6u);
        EXPECT_EQ(mask->UndoManager->Steps.back()->BeforeList.size(), 6u);
        ASSERT_TRUE(image->UndoManager->Undo());
        ASSERT_TRUE(mask->UndoManager->Undo());
        EXPECT_TRUE(readPlane(*image) == before);
        EXPECT_TRUE(readPlane(*mask) == maskBefore);
    }
}

using RawTiles = std::vector<std::vector<uint8_t>>;

// Every byte of the level-0 tiles, row padding included.
RawTiles rawTiles(TUnionBitmap& b)
{
    RawTiles out;
    for (int32_t tile = 0; tile < b.TileColumns * b.TileRows; ++tile) {
        EXPECT_TRUE(b.LoadTile(tile, 0));
        const kit::PixelBuffer& pixels = b.Tiles[0][size_t(tile)]->KitHandle.pixels;
        out.emplace_back(pixels.begin(), pixels.end());
    }
    return out;
}

// Row padding with a mark of its own, which a step must keep.
void markPadding(TUnionBitmap& b)
{
    for (int32_t tile = 0; tile < b.TileColumns * b.TileRows; ++tile) {
        ASSERT_TRUE(b.LoadTile(tile, 0));
        kit::KitBitmap& k = b.Tiles[0][size_t(tile)]->KitHandle;
        const size_t used = size_t(b.TileRects[0][size_t(tile)].width()) * size_t(b.BitsPerPixel / 8);
        for (int32_t y = 0; y < k.height; ++y)
            std::memset(k.row(y) + used, 0xA5, size_t(k.bytesPerLine) - used);
    }
}

// With an undo step open the step writes the tiles anew out of their old
// buffers, which the step keeps: the tiles must come out byte for byte as a
// step without undo leaves them (bytes outside the unit and row padding
// too), and undo and redo must bring back every byte, whether the copies
// stay in memory or go to the undo file at once; a second step in the same
// undo step moves the captured tiles in place.
TEST(MatchStepTest, AStepInAnUndoStepWritesWhatAStepOutsideOneDoesAndUndoRedoEveryByte)
{
    // 3 x 2 tiles under the unit, which ends inside the last tile column,
    // 41 pixels wide: its rows are padded at 8 and 24 bits.
    const TileRect unit { 101, 50, 101 + 881, 50 + 703 };
    struct Case {
        uint16_t bpp;
        uint8_t mode;
        int32_t drop;
        bool spilled;
    };
    const Case cases[] = { { 8, mrMatchVer, 250, false }, { 24, mrMatchHor, 600, false },
        { 8, mrMatchNormal, 0, true }, { 24, mrMatchVer, 99, true } };
    lumora::test::ScratchDir scratch;  // where the undo files go
    scratch.redirectUserFolders();
    TMatchStep step;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, mode " << int(c.mode) << (c.spilled ? ", spilled" : ""));
        const auto value = [&c](int32_t x, int32_t y) {
            return c.bpp == 8 ? uint32_t(x * 3 + y * 7) & 0xFF : uniqueValue(x, y);
        };
        const auto maskValue = [](int32_t x, int32_t y) { return uint32_t((x * 3 + y) % 5 == 0 ? 255 : 0); };
        auto image = makeBitmap(1001, 1000, c.bpp), mask = makeBitmap(1001, 1000, 8);
        auto plain = makeBitmap(1001, 1000, c.bpp), plainMask = makeBitmap(1001, 1000, 8);
        for (TUnionBitmap* b : { image.get(), plain.get() }) {
            fillPlane(*b, value);
            markPadding(*b);
        }
        for (TUnionBitmap* b : { mask.get(), plainMask.get() }) {
            fillPlane(*b, maskValue);
            markPadding(*b);
        }
        if (c.spilled) {
            image->UndoManager->CopyBudget = 0;
            mask->UndoManager->CopyBudget = 0;
        }
        const RawTiles before = rawTiles(*image), maskBefore = rawTiles(*mask);
        image->UndoManager->BeginStep(0);
        mask->UndoManager->BeginStep(0);
        ASSERT_EQ(step.Run(*image, mask.get(), unit, c.mode, c.drop, c.drop, true), NoError);
        ASSERT_EQ(step.Run(*plain, plainMask.get(), unit, c.mode, c.drop, c.drop, true), NoError);
        EXPECT_TRUE(rawTiles(*image) == rawTiles(*plain));
        EXPECT_TRUE(rawTiles(*mask) == rawTiles(*plainMask));
        EXPECT_EQ(image->UndoManager->Steps.back()->BeforeList.size(), 6u);
        if (c.spilled) {
            EXPECT_EQ(image->UndoManager->HeldCopyBytes(), 0);
        }
        ASSERT_EQ(step.Run(*image, mask.get(), unit, c.mode, c.drop, c.drop, true), NoError);
        ASSERT_EQ(step.Run(*plain, plainMask.get(), unit, c.mode, c.drop, c.drop, true), NoError);
        const RawTiles after = rawTiles(*plain), maskAfter = rawTiles(*plainMask);
        EXPECT_TRUE(rawTiles(*image) == after);
        EXPECT_TRUE(rawTiles(*mask) == maskAfter);
        EXPECT_EQ(image->UndoManager->Steps.back()->BeforeList.size(), 6u);
        ASSERT_TRUE(image->UndoManager->Undo());
        ASSERT_TRUE(mask->UndoManager->Undo());
        EXPECT_TRUE(rawTiles(*image) == before);
        EXPECT_TRUE(rawTiles(*mask) == maskBefore);
        ASSERT_TRUE(image->UndoManager->Redo());
        ASSERT_TRUE(mask->UndoManager->Redo());
        EXPECT_TRUE(rawTiles(*image) == after);
        EXPECT_TRUE(rawTiles(*mask) == maskAfter);
        EXPECT_FALSE(image->FileError());
    }
}

// A tile an earlier edit of the same undo step captured keeps the copy made
// then: undo goes back past that edit too.
TEST(MatchStepTest, TilesCapturedBeforeTheStepKeepTheirFirstCopy)
{
    auto image = makeBitmap(1001, 1000, 8);
    fillPlane(*image, [](int32_t x, int32_t y) { return uint32_t(x * 3 + y * 7) & 0xFF; });
    const RawTiles before = rawTiles(*image);
    image->UndoManager->BeginStep(0);
    repeattest::writePixel(*image, 5, 5, 200);  // captures the top row of tiles
    TMatchStep step;
    ASSERT_EQ(step.Run(*image, nullptr, TileRect { 101, 50, 982, 753 }, mrMatchVer, 250, 250, true), NoError);
    EXPECT_EQ(image->UndoManager->Steps.back()->BeforeList.size(), 6u);
    ASSERT_TRUE(image->UndoManager->Undo());
    EXPECT_TRUE(rawTiles(*image) == before);
}

TEST(MatchStepTest, DropZeroEqualsMatchNormalAndEvenUnitsComeBackAfterTwoSteps)
{
    for (uint8_t mode : { uint8_t(mrMatchHor), uint8_t(mrMatchVer) }) {
        auto a = makeBitmap(10, 9, 24), b = makeBitmap(10, 9, 24);
        fillPlane(*a, uniqueValue);
        fillPlane(*b, uniqueValue);
        TMatchStep step;
        ASSERT_EQ(step.Run(*a, nullptr, kUnitAt(7, 5), mode, 0, 0, true), NoError);
        ASSERT_EQ(step.Run(*b, nullptr, kUnitAt(7, 5), mrMatchNormal, 0, 0, true), NoError);
        EXPECT_EQ(readPlane(*a), readPlane(*b)) << "mode " << int(mode);
    }
    for (int32_t side : { 6, 7 }) {
        auto image = makeBitmap(12, 12, 24);
        fillPlane(*image, uniqueValue);
        const Plane before = readPlane(*image);
        TMatchStep step;
        step.Run(*image, nullptr, kUnitAt(side, side), mrMatchNormal, 0, 0, true);
        step.Run(*image, nullptr, kUnitAt(side, side), mrMatchNormal, 0, 0, true);
        EXPECT_EQ(readPlane(*image) == before, side % 2 == 0) << side;
    }
}

TEST(MatchStepTest, FailedScratchLeavesImageAndMaskUnchanged)
{
    auto image = makeBitmap(10, 8, 8);
    fillPlane(*image, [](int32_t x, int32_t y) { return uint32_t(x * 10 + y); });
    auto mask = makeBitmap(10, 8, 8);
    fillPlane(*mask, [](int32_t x, int32_t y) { return uint32_t((x + y) % 3 == 0 ? 255 : 0); });
    const Plane before = readPlane(*image), maskBefore = readPlane(*mask);
    FailingScratch step;
    EXPECT_EQ(step.Run(*image, mask.get(), kUnitAt(6, 5), mrMatchVer, 2, 2, true), ErrNoMemory);
    EXPECT_EQ(readPlane(*image), before);
    EXPECT_EQ(readPlane(*mask), maskBefore);
}

TEST(MatchStepTest, PreviewModesAndEmptyUnitsMoveNothing)
{
    EXPECT_TRUE(MatchCopies(mrNormal, 7, 5, 0, 0, true).empty());
    EXPECT_TRUE(MatchCopies(mrHalfDropHor, 7, 5, 3, 0, true).empty());
    EXPECT_TRUE(MatchCopies(mrMatchNormal, 0, 5, 0, 0, true).empty());
}

} // namespace
