// The propagation of edits over a repeat canvas, checked against the
// reference of which unit pixel each window pixel shows, on tiny images
// with 16-pixel tiles so that tile skipping shows.
#include "RepeatCanvas.h"

#include "imaging/UnionBitmap.h"
#include "repeat/RepeatGeometry.h"
#include "repeat/RepeatPropagation.h"
#include "repeat/RepeatStrips.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

using repeattest::Plane;
using repeattest::planeValue;
using repeattest::putPlaneValue;
using repeattest::readPlane;

void writePixel(TUnionBitmap& bitmap, int32_t x, int32_t y, uint32_t v)
{
    ASSERT_TRUE(bitmap.BeginLineAccess());
    uint8_t* line = bitmap.ReadLine(y);
    putPlaneValue(line, bitmap.BitsPerPixel, x, v);
    bitmap.WriteLineSpan(y, x, 1);
    bitmap.EndLineAccess();
}

std::unique_ptr<TUnionBitmap> makeBitmap(int32_t w, int32_t h, int bpp)
{
    auto bitmap = std::make_unique<TUnionBitmap>();
    bitmap->TileSize = 16;
    RGBQUAD palette[256] {};
    EXPECT_TRUE(bitmap->Create(w, h, bpp == 8 ? palette : nullptr, uint16_t(bpp)));
    return bitmap;
}

uint32_t randomValue(std::mt19937& random, int bpp)
{
    if (bpp == 1)
        return random() & 1u;
    return bpp == 8 ? random() % 7 : random() % 5 * 0x010203u;
}

// Fills the bitmap so that the window already repeats: each pixel of the
// window holds the value of its unit pixel; outside it a fixed value.
void fillRepeating(TUnionBitmap& bitmap, const TRepeatGeometry& g, std::mt19937& random)
{
    const int bpp = bitmap.BitsPerPixel;
    const TileRect window = RepeatWindow(g.Unit);
    Plane unit(size_t(g.Height()), std::vector<uint32_t>(size_t(g.Width())));
    for (auto& row : unit)
        for (auto& v : row)
            v = randomValue(random, bpp);
    ASSERT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        uint8_t* line = bitmap.ReadLine(y);
        for (int32_t x = 0; x < bitmap.Width; ++x) {
            uint32_t v = bpp == 1 ? 0 : 3;
            if (x >= window.left && x < window.right && y >= window.top && y < window.bottom) {
                const QPoint u = UnitPixelFor(g, x, y);
                v = unit[size_t(u.y() - g.Unit.top)][size_t(u.x() - g.Unit.left)];
            }
            putPlaneValue(line, bpp, x, v);
        }
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
}

// Each window pixel equals its unit pixel.
void expectRepeats(const Plane& plane, const TRepeatGeometry& g)
{
    const TileRect window = RepeatWindow(g.Unit);
    int wrong = 0;
    for (int32_t y = window.top; y < window.bottom; ++y)
        for (int32_t x = window.left; x < window.right; ++x) {
            const QPoint u = UnitPixelFor(g, x, y);
            if (plane[size_t(y)][size_t(x)] != plane[size_t(u.y())][size_t(u.x())] && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << "," << y << ") differs from unit pixel (" << u.x() << "," << u.y() << ")";
        }
}

size_t capturedTiles(const TUnionBitmap& bitmap)
{
    return bitmap.UndoManager->Steps.back()->BeforeList.size();
}

class RepeatPropagationTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }
    lumora::test::ScratchDir scratch;
};

struct OracleCase {
    int8_t mode;
    int32_t w, h, drop;
};

// A half drop of a unit at the drops that choose its strips: 0, below half,
// half, above half, side - 1.
void addHalfDrops(std::vector<OracleCase>& cases, int8_t mode, QSize side)
{
    const int32_t s = mode == rmHalfDropVertical ? side.height() : side.width();
    for (int32_t drop : { 0, s / 2 - 1, s / 2, s / 2 + 1, s - 1 })
        cases.push_back({ mode, side.width(), side.height(), drop });
}

std::vector<OracleCase> oracleCases()
{
    std::vector<OracleCase> cases { { rmNormal, 7, 5, 0 }, { rmNormal, 8, 6, 0 }, { rmNormal, 1, 1, 0 } };
    for (int8_t mode : { rmHalfDropVertical, rmHalfDropHorizontal })
        for (QSize side : { QSize(7, 9), QSize(8, 6), QSize(9, 7) })
            addHalfDrops(cases, mode, side);
    return cases;
}

// Layer-mask kinds: none, a layer mask whose values travel, or the view mask
// worked on instead of the image.
enum class MaskUse { None, Layer, View };

void runOracle(int bpp, MaskUse use)
{
    std::mt19937 random(7);
    for (const OracleCase& c : oracleCases()) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " " << c.w << "x" << c.h << " drop " << c.drop
                                        << " bpp " << bpp << " mask use " << int(use));
        TRepeatGeometry g;
        g.Mode = c.mode;
        g.Unit = TileRect { 13, 11, 13 + c.w, 11 + c.h };
        (c.mode == rmHalfDropHorizontal ? g.HorzDrop : g.VertDrop) = c.drop;
        auto image = makeBitmap(40, 36, bpp);
        const int maskBpp = bpp == 8 ? 8 : 1;
        auto mask = use == MaskUse::None ? nullptr : makeBitmap(40, 36, maskBpp);
        fillRepeating(*image, g, random);
        if (mask)
            fillRepeating(*mask, g, random);
        TUnionBitmap& worked = use == MaskUse::View ? *mask : *image;
        image->UndoManager->BeginStep(0);
        if (mask)
            mask->UndoManager->BeginStep(0);
        const Plane before = readPlane(worked);
        const TileRect window = RepeatWindow(g.Unit);
        for (int i = 0; i < 6; ++i) {
            const int32_t x = window.left + int32_t(random() % uint32_t(window.right - window.left));
            const int32_t y = window.top + int32_t(random() % uint32_t(window.bottom - window.top));
            writePixel(worked, x, y, randomValue(random, worked.BitsPerPixel) ^ (worked.BitsPerPixel == 1 ? 1 : 0x10));
            if (use == MaskUse::Layer)
                writePixel(*mask, x, y, randomValue(random, maskBpp));
        }
        TRepeatTarget target;
        target.Geometry = g;
        target.Image = image.get();
        target.LayerMask = use == MaskUse::Layer ? mask.get() : nullptr;
        target.ViewMask = use == MaskUse::View ? mask.get() : nullptr;
        ASSERT_EQ(PropagateRepeat(target, use == MaskUse::View), 0u);
        expectRepeats(readPlane(worked), g);
        if (use == MaskUse::Layer)
            expectRepeats(readPlane(*mask), g);
        ASSERT_TRUE(worked.UndoManager->Undo());
        EXPECT_EQ(readPlane(worked), before);
    }
}

TEST_F(RepeatPropagationTest, EveryWindowPixelFollowsItsUnitPixelOn8Bits)
{
    runOracle(8, MaskUse::None);
}

TEST_F(RepeatPropagationTest, EveryWindowPixelFollowsItsUnitPixelOn24Bits)
{
    runOracle(24, MaskUse::None);
}

TEST_F(RepeatPropagationTest, LayerMaskValuesTravelWithTheirPixels)
{
    runOracle(8, MaskUse::Layer);
    runOracle(24, MaskUse::Layer);
}

TEST_F(RepeatPropagationTest, WithTheMaskFlagOnlyTheViewMaskRepeats)
{
    runOracle(8, MaskUse::View);
    runOracle(24, MaskUse::View);
}

struct Tie {
    int8_t mode;
    std::vector<int> painted;  // copies painted, with colours 20, 21, ...
    int winner;  // the copy whose colour all take
};

// The four copies of one group: the normal repeat's numbering, or the first
// group of the half drops' first strip.
std::vector<QPoint> groupOf(const TRepeatGeometry& g)
{
    if (g.Mode == rmHalfDropVertical) {
        const TColumnStrip s = HalfDropVerticalStrips(g)[0];
        return { s.P[0], s.P[1], s.P[2], s.P[3] };
    }
    if (g.Mode == rmHalfDropHorizontal) {
        const TRowStrip s = HalfDropHorizontalStrips(g)[0];
        const QPoint d(g.Width(), 0);
        return { s.A, s.A + d, s.B, s.B + d };
    }
    const QPoint unit(g.Unit.left + 1, g.Unit.top + 1);
    return { unit, unit + QPoint(0, g.Height()), unit + QPoint(g.Width(), 0), unit + QPoint(g.Width(), g.Height()) };
}

TEST_F(RepeatPropagationTest, TwoCopiesPaintedInOneStepFollowTheTieBreaks)
{
    const Tie ties[] = {
        { rmNormal, { 1, 2 }, 1 },  // the lower copy number wins
        { rmNormal, { 3, 0 }, 0 },
        { rmHalfDropVertical, { 0, 1 }, 0 },  // rule 11: copy 0 painted
        { rmHalfDropVertical, { 2, 3 }, 2 },  // rule 6
        { rmHalfDropVertical, { 1, 3 }, 1 },  // rule 8
        { rmHalfDropVertical, { 1, 2 }, 1 },  // rule 10
        { rmHalfDropHorizontal, { 0, 2 }, 0 },  // rule 11
        { rmHalfDropHorizontal, { 2, 3 }, 2 },  // rule 6
    };
    std::mt19937 random(3);
    for (const Tie& tie : ties) {
        TRepeatGeometry g;
        g.Mode = tie.mode;
        g.Unit = TileRect { 12, 10, 19, 19 };
        g.VertDrop = 2;
        g.HorzDrop = 2;
        auto image = makeBitmap(40, 36, 8);
        fillRepeating(*image, g, random);
        image->UndoManager->BeginStep(0);
        const std::vector<QPoint> copies = groupOf(g);
        for (size_t i = 0; i < tie.painted.size(); ++i) {
            const QPoint p = copies[size_t(tie.painted[i])];
            writePixel(*image, p.x(), p.y(), 20 + uint32_t(i));
        }
        TRepeatTarget target;
        target.Image = image.get();
        target.Geometry = g;
        ASSERT_EQ(PropagateRepeat(target, false), 0u);
        const Plane after = readPlane(*image);
        const size_t winnerIndex = size_t(std::find(tie.painted.begin(), tie.painted.end(), tie.winner) - tie.painted.begin());
        for (const QPoint& p : copies)
            EXPECT_EQ(after[size_t(p.y())][size_t(p.x())], 20 + winnerIndex) << "mode " << int(tie.mode);
    }
}

TEST_F(RepeatPropagationTest, AnEditOutsideTheWindowWritesNothing)
{
    for (int8_t mode : { rmNormal, rmHalfDropVertical, rmHalfDropHorizontal }) {
        std::mt19937 random(5);
        TRepeatGeometry g;
        g.Mode = mode;
        g.Unit = TileRect { 20, 20, 26, 25 };
        g.VertDrop = 1;
        g.HorzDrop = 4;
        auto image = makeBitmap(64, 64, 8);
        fillRepeating(*image, g, random);
        image->UndoManager->BeginStep(0);
        writePixel(*image, 60, 60, 40);
        const Plane edited = readPlane(*image);
        TRepeatTarget target;
        target.Image = image.get();
        target.Geometry = g;
        TPropagationCounts counts;
        ASSERT_EQ(PropagateRepeat(target, false, &counts), 0u);
        EXPECT_EQ(readPlane(*image), edited);
        EXPECT_EQ(capturedTiles(*image), 1u) << int(mode);
    }
}

TEST_F(RepeatPropagationTest, OnlyTheTilesOfChangedCopiesAreCapturedAndUntouchedBandsSkipped)
{
    for (int8_t mode : { rmNormal, rmHalfDropVertical, rmHalfDropHorizontal }) {
        std::mt19937 random(11);
        TRepeatGeometry g;
        g.Mode = mode;
        g.Unit = TileRect { 96, 96, 256, 256 };  // window 16..336 over 16-pixel tiles
        g.VertDrop = 40;
        g.HorzDrop = 40;
        auto image = makeBitmap(352, 352, 8);
        fillRepeating(*image, g, random);
        image->UndoManager->BeginStep(0);
        writePixel(*image, 100, 101, 60);
        TRepeatTarget target;
        target.Image = image.get();
        target.Geometry = g;
        TPropagationCounts counts;
        ASSERT_EQ(PropagateRepeat(target, false, &counts), 0u);
        const Plane after = readPlane(*image);
        expectRepeats(after, g);
        std::set<std::pair<int, int>> tiles;
        for (int32_t y = 0; y < 352; ++y)
            for (int32_t x = 0; x < 352; ++x)
                if (after[size_t(y)][size_t(x)] == 60)
                    tiles.insert({ x / 16, y / 16 });
        EXPECT_EQ(tiles.size(), 4u) << int(mode);
        EXPECT_EQ(capturedTiles(*image), tiles.size()) << int(mode);
        if (mode == rmNormal) {
            // The changed tile mapped into the unit, cut at most once each
            // way by the unit's edges: no more than its rows twice.
            EXPECT_LE(counts.RowsWorked, 32) << "only the changed tile's rows are walked";
        } else {
            EXPECT_EQ(counts.RowsWorked + counts.RowsSkipped, mode == rmHalfDropVertical ? 320 : 480);
            EXPECT_GT(counts.RowsSkipped, counts.RowsWorked) << int(mode);
        }
    }
}

TEST_F(RepeatPropagationTest, ALineAccessThatCannotBeginKeepsTheEditAndSaysWhy)
{
    for (int8_t mode : { rmNormal, rmHalfDropVertical, rmHalfDropHorizontal }) {
        std::mt19937 random(2);
        TRepeatGeometry g;
        g.Mode = mode;
        g.Unit = TileRect { 10, 10, 16, 15 };
        auto image = makeBitmap(40, 40, 8);
        fillRepeating(*image, g, random);
        image->UndoManager->BeginStep(0);
        writePixel(*image, 11, 11, 50);
        const Plane edited = readPlane(*image);
        TUnionBitmap noMask;  // never created: its line access cannot begin
        TRepeatTarget target;
        target.Image = image.get();
        target.LayerMask = &noMask;
        target.Geometry = g;
        EXPECT_EQ(PropagateRepeat(target, false), 0x40000010u);
        EXPECT_EQ(readPlane(*image), edited);
        EXPECT_EQ(image->LineAccessCount, 0) << "the image's access was ended";
        EXPECT_EQ(image->UndoManager->UndoLineAccessCount, 0);
    }
}

// The tiles (16-pixel) in which two planes differ.
std::set<std::pair<int, int>> tilesDiffering(const Plane& a, const Plane& b)
{
    std::set<std::pair<int, int>> tiles;
    for (size_t y = 0; y < a.size(); ++y)
        for (size_t x = 0; x < a[y].size(); ++x)
            if (a[y][x] != b[y][x])
                tiles.insert({ int(x / 16), int(y / 16) });
    return tiles;
}

// The window positions of each unit pixel's copies, by unit pixel.
std::vector<std::vector<QPoint>> copyGroups(const TRepeatGeometry& g)
{
    std::vector<std::vector<QPoint>> groups(size_t(g.Width()) * size_t(g.Height()));
    const TileRect window = RepeatWindow(g.Unit);
    for (int32_t y = window.top; y < window.bottom; ++y)
        for (int32_t x = window.left; x < window.right; ++x) {
            const QPoint u = UnitPixelFor(g, x, y);
            groups[size_t(u.y() - g.Unit.top) * size_t(g.Width()) + size_t(u.x() - g.Unit.left)].push_back(
                QPoint(x, y));
        }
    return groups;
}

const std::vector<QPoint>& copiesOf(
    const std::vector<std::vector<QPoint>>& groups, const TRepeatGeometry& g, int32_t x, int32_t y)
{
    const QPoint u = UnitPixelFor(g, x, y);
    return groups[size_t(u.y() - g.Unit.top) * size_t(g.Width()) + size_t(u.x() - g.Unit.left)];
}

// A pixel by pixel model of the propagation: every window pixel joins the
// group of its unit pixel; a group whose changed copies agree (value and
// travelling mask value) takes what they hold. Groups whose changed copies
// disagree are left to the tie-break rules (the half drops decide by the
// values of all four copies, so there at most two copies may change); their
// pixels are marked unchecked.
struct Reference {
    Plane image;
    Plane mask;
    std::vector<std::vector<bool>> checked;
};

Reference referencePropagation(const TRepeatGeometry& g, const Plane& before, const Plane& edited,
    const Plane* editedMask)
{
    Reference r { edited, editedMask ? *editedMask : Plane {},
        std::vector<std::vector<bool>>(edited.size(), std::vector<bool>(edited[0].size(), true)) };
    const auto at = [](const Plane& plane, QPoint p) { return plane[size_t(p.y())][size_t(p.x())]; };
    for (const std::vector<QPoint>& copies : copyGroups(g)) {
        EXPECT_EQ(copies.size(), 4u);
        std::vector<QPoint> changed;
        for (const QPoint& p : copies)
            if (at(edited, p) != at(before, p))
                changed.push_back(p);
        if (changed.empty())
            continue;
        bool agree = g.Mode == rmNormal || changed.size() <= 2;
        for (const QPoint& p : changed)
            agree = agree && at(edited, p) == at(edited, changed[0])
                && (!editedMask || at(*editedMask, p) == at(*editedMask, changed[0]));
        for (const QPoint& p : copies) {
            r.checked[size_t(p.y())][size_t(p.x())] = agree;
            r.image[size_t(p.y())][size_t(p.x())] = at(edited, changed[0]);
            if (editedMask)
                r.mask[size_t(p.y())][size_t(p.x())] = at(*editedMask, changed[0]);
        }
    }
    return r;
}

// How many checked pixels of a plane differ from the model's; the first few
// are reported.
int differencesFrom(const Plane& plane, const Plane& model, const std::vector<std::vector<bool>>& checked)
{
    int wrong = 0;
    for (size_t y = 0; y < plane.size(); ++y)
        for (size_t x = 0; x < plane[y].size(); ++x)
            if (checked[y][x] && plane[y][x] != model[y][x] && ++wrong <= 5)
                ADD_FAILURE() << "(" << x << "," << y << ") holds " << plane[y][x] << ", the model "
                              << model[y][x];
    return wrong;
}

// Propagates an edit made over `before` in the image's open step, checks
// every pixel the model knows against it and that one Undo gives `before`
// back.
void expectPropagationFollowsModel(TUnionBitmap& image, const TRepeatGeometry& g, const Plane& before)
{
    const Plane edited = readPlane(image);
    TRepeatTarget target;
    target.Image = &image;
    target.Geometry = g;
    ASSERT_EQ(PropagateRepeat(target, false), 0u);
    const Reference model = referencePropagation(g, before, edited, nullptr);
    EXPECT_EQ(differencesFrom(readPlane(image), model.image, model.checked), 0);
    ASSERT_TRUE(image.UndoManager->Undo());
    EXPECT_EQ(readPlane(image), before);
}

struct StrokeCase {
    int8_t mode;
    int32_t left, top, w, h;  // the unit, placed so that its window crosses tile edges
};

// Strokes of 1 to 24 pixels (several tiles wide) painted anywhere in the
// window, against the model, then undone.
void runStrokes(int bpp, MaskUse use)
{
    const StrokeCase units[] = {
        { rmNormal, 25, 21, 13, 11 },
        { rmNormal, 24, 24, 20, 16 },
        { rmHalfDropVertical, 25, 21, 13, 11 },
        { rmHalfDropVertical, 23, 26, 22, 17 },
        { rmHalfDropHorizontal, 25, 21, 13, 11 },
        { rmHalfDropHorizontal, 26, 23, 17, 22 },
    };
    std::mt19937 random(17);
    int checkedPixels = 0;
    for (const StrokeCase& c : units) {
        const int32_t side = c.mode == rmHalfDropHorizontal ? c.w : c.h;
        const std::vector<int32_t> drops = c.mode == rmNormal
            ? std::vector<int32_t> { 0 }
            : std::vector<int32_t> { 0, side / 2 - 1, side / 2, side / 2 + 1, side - 1 };
        for (int32_t drop : drops)
            for (int strokes : { 1, 3 }) {
                SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " " << c.w << "x" << c.h << " drop "
                                                << drop << " strokes " << strokes << " bpp " << bpp << " mask use "
                                                << int(use));
                TRepeatGeometry g;
                g.Mode = c.mode;
                g.Unit = TileRect { c.left, c.top, c.left + c.w, c.top + c.h };
                (c.mode == rmHalfDropHorizontal ? g.HorzDrop : g.VertDrop) = drop;
                auto image = makeBitmap(72, 68, bpp);
                const int maskBpp = bpp == 8 ? 8 : 1;
                auto mask = use == MaskUse::None ? nullptr : makeBitmap(72, 68, maskBpp);
                fillRepeating(*image, g, random);
                if (mask)
                    fillRepeating(*mask, g, random);
                TUnionBitmap& worked = use == MaskUse::View ? *mask : *image;
                const Plane before = readPlane(worked);
                const Plane maskBefore = use == MaskUse::Layer ? readPlane(*mask) : Plane {};
                image->UndoManager->BeginStep(0);
                if (mask)
                    mask->UndoManager->BeginStep(0);
                const TileRect window = RepeatWindow(g.Unit);
                std::set<std::pair<int, int>> strokeTiles;  // a 1-bit stroke may leave a pixel as it was
                for (int i = 0; i < strokes; ++i) {
                    const int32_t length = 1 + int32_t(random() % 24);
                    const int32_t x = window.left + int32_t(random() % uint32_t(window.right - window.left - length + 1));
                    const int32_t y = window.top + int32_t(random() % uint32_t(window.bottom - window.top));
                    const uint32_t v = randomValue(random, worked.BitsPerPixel) ^ (worked.BitsPerPixel == 1 ? 1 : 0x10);
                    const uint32_t m = randomValue(random, maskBpp);
                    for (int32_t j = 0; j < length; ++j) {
                        writePixel(worked, x + j, y, v);
                        strokeTiles.insert({ (x + j) / 16, y / 16 });
                        if (use == MaskUse::Layer)
                            writePixel(*mask, x + j, y, m);
                    }
                }
                const Plane edited = readPlane(worked);
                const Plane maskEdited = use == MaskUse::Layer ? readPlane(*mask) : Plane {};
                TRepeatTarget target;
                target.Geometry = g;
                target.Image = image.get();
                target.LayerMask = use == MaskUse::Layer ? mask.get() : nullptr;
                target.ViewMask = use == MaskUse::View ? mask.get() : nullptr;
                ASSERT_EQ(PropagateRepeat(target, use == MaskUse::View), 0u);
                const Reference model
                    = referencePropagation(g, before, edited, use == MaskUse::Layer ? &maskEdited : nullptr);
                const Plane after = readPlane(worked);
                EXPECT_EQ(differencesFrom(after, model.image, model.checked), 0);
                if (use == MaskUse::Layer)
                    EXPECT_EQ(differencesFrom(readPlane(*mask), model.mask, model.checked), 0);
                for (const auto& row : model.checked)
                    checkedPixels += int(std::count(row.begin(), row.end(), true));
                // Only tiles the strokes or the propagation changed are in the
                // step (a lost tie may put a stroke's tile back as it was),
                // and undoing it gives back every byte.
                std::set<std::pair<int, int>> changedTiles = tilesDiffering(before, after);
                changedTiles.insert(strokeTiles.begin(), strokeTiles.end());
                EXPECT_EQ(capturedTiles(worked), changedTiles.size());
                ASSERT_TRUE(worked.UndoManager->Undo());
                EXPECT_EQ(readPlane(worked), before);
                if (use == MaskUse::Layer) {
                    ASSERT_TRUE(mask->UndoManager->Undo());
                    EXPECT_EQ(readPlane(*mask), maskBefore);
                }
            }
    }
    EXPECT_GT(checkedPixels, 0);
}

TEST_F(RepeatPropagationTest, StrokesAcrossTileEdgesMatchThePixelModel)
{
    for (int bpp : { 8, 24 })
        for (MaskUse use : { MaskUse::None, MaskUse::Layer, MaskUse::View })
            runStrokes(bpp, use);
}

// Units over several 16-pixel tiles, off the tile grid as a designer's unit
// lies: the normal repeat and both half drops, with even and odd sides.
std::vector<OracleCase> tileSpanningCases()
{
    std::vector<OracleCase> cases;
    for (QSize side : { QSize(40, 36), QSize(37, 29) }) {
        cases.push_back({ rmNormal, side.width(), side.height(), 0 });
        for (int8_t mode : { rmHalfDropVertical, rmHalfDropHorizontal })
            addHalfDrops(cases, mode, side);
    }
    return cases;
}

// The unit at (42, 38) of a 112 x 96 design of 16-pixel tiles: its window
// starts at (22, 20) or (23, 23) and covers six columns of tiles.
TRepeatGeometry tileSpanningGeometry(const OracleCase& c)
{
    TRepeatGeometry g;
    g.Mode = c.mode;
    g.Unit = TileRect { 42, 38, 42 + c.w, 38 + c.h };
    (c.mode == rmHalfDropHorizontal ? g.HorzDrop : g.VertDrop) = c.drop;
    return g;
}

uint32_t valueAt(TUnionBitmap& bitmap, QPoint p)
{
    EXPECT_TRUE(bitmap.BeginLineAccess());
    const uint32_t v = planeValue(bitmap.ReadLine(p.y()), bitmap.BitsPerPixel, p.x());
    bitmap.EndLineAccess();
    return v;
}

// Whether a sweep paints (x, y): every column on the window's first and last
// rows and those on either side of the unit's top and bottom edges; every
// fourth row of each tile's last column and of the window's first and last
// columns; and a sparse lattice over the rest, so that every row and column
// is met.
bool swept(const TRepeatGeometry& g, int32_t x, int32_t y)
{
    const TileRect w = RepeatWindow(g.Unit);
    for (int32_t row : { w.top, g.Unit.top - 1, g.Unit.top, g.Unit.bottom - 1, g.Unit.bottom, w.bottom - 1 })
        if (y == row)
            return true;
    if ((x % 16 == 15 || x == w.left || x == w.right - 1) && (y - w.top) % 4 == 0)
        return true;
    return (x + 3 * y) % 29 == 0;
}

// One pixel painted per step at the swept positions of the window, each
// step propagated on its own: every copy of the pixel takes its value, only
// the copies' tiles join the step, and the undos give the design back.
void sweepSinglePixels(int bpp, const OracleCase& c)
{
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " " << c.w << "x" << c.h << " drop " << c.drop
                                    << " bpp " << bpp);
    std::mt19937 random(41);
    const TRepeatGeometry g = tileSpanningGeometry(c);
    auto image = makeBitmap(112, 96, bpp);
    fillRepeating(*image, g, random);
    const Plane before = readPlane(*image);
    const std::vector<std::vector<QPoint>> groups = copyGroups(g);
    const TileRect window = RepeatWindow(g.Unit);
    TRepeatTarget target;
    target.Image = image.get();
    target.Geometry = g;
    const uint32_t valueMask = bpp == 8 ? 0xFFu : 0xFFFFFFu;
    int faults = 0;
    for (int32_t y = window.top; y < window.bottom; ++y)
        for (int32_t x = window.left; x < window.right; ++x) {
            if (!swept(g, x, y))
                continue;
            const uint32_t v = (before[size_t(y)][size_t(x)] ^ 0x101010u) & valueMask;
            image->UndoManager->BeginStep(0);
            writePixel(*image, x, y, v);
            ASSERT_EQ(PropagateRepeat(target, false), 0u);
            std::set<std::pair<int, int>> tiles;
            for (const QPoint& p : copiesOf(groups, g, x, y)) {
                tiles.insert({ p.x() / 16, p.y() / 16 });
                if (valueAt(*image, p) != v && ++faults <= 5)
                    ADD_FAILURE() << "(" << x << "," << y << ") painted, its copy (" << p.x() << "," << p.y()
                                  << ") kept its value";
            }
            if (capturedTiles(*image) != tiles.size() && ++faults <= 5)
                ADD_FAILURE() << "(" << x << "," << y << ") painted: " << capturedTiles(*image)
                              << " tiles in the step, its copies lie on " << tiles.size();
            ASSERT_TRUE(image->UndoManager->Undo());
        }
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(readPlane(*image), before);
}

TEST_F(RepeatPropagationTest, APixelPaintedAnywhereInTheWindowReachesEveryCopyAcrossTileEdges)
{
    for (int bpp : { 8, 24 })
        for (const OracleCase& c : tileSpanningCases())
            sweepSinglePixels(bpp, c);
}

// Strokes, each its own step, over the tile edges of units spanning several
// tiles: across a column edge in the band above the unit, down a tile's last
// column into the unit, up to the window's last column, diagonally over a
// tile corner, and across an edge in the band below the unit.
TEST_F(RepeatPropagationTest, StrokesOverTheTileEdgesOfALargeUnitMatchThePixelModel)
{
    std::mt19937 random(43);
    for (int bpp : { 8, 24 })
        for (const OracleCase& c : tileSpanningCases()) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " " << c.w << "x" << c.h << " drop "
                                            << c.drop << " bpp " << bpp);
            const TRepeatGeometry g = tileSpanningGeometry(c);
            auto image = makeBitmap(112, 96, bpp);
            fillRepeating(*image, g, random);
            const Plane before = readPlane(*image);
            const TileRect w = RepeatWindow(g.Unit);
            struct Run {
                QPoint from, step;
                int32_t length;
            };
            const Run runs[] = {
                { { 40, w.top + 2 }, { 1, 0 }, 16 },
                { { 47, w.top }, { 0, 1 }, g.Unit.top - w.top + 3 },
                { { w.right - 12, g.Unit.top - 1 }, { 1, 0 }, 12 },
                { { 58, 26 }, { 1, 1 }, 12 },
                { { 72, g.Unit.bottom + 2 }, { 1, 0 }, 14 },
            };
            for (const Run& run : runs) {
                SCOPED_TRACE(testing::Message() << "from " << run.from.x() << "," << run.from.y());
                const uint32_t v = randomValue(random, bpp) ^ 0x10;
                image->UndoManager->BeginStep(0);
                for (int32_t i = 0; i < run.length; ++i)
                    writePixel(*image, run.from.x() + i * run.step.x(), run.from.y() + i * run.step.y(), v);
                expectPropagationFollowsModel(*image, g, before);
            }
        }
}

// Single pixels changed at every offset that matters to a search 16 and 64
// bytes at a time along runs of 128-pixel tiles: each is found, on 8 and
// 24 bits, in either repeat kind.
TEST_F(RepeatPropagationTest, PixelsChangedAnywhereAlongLongRunsAreFound)
{
    std::mt19937 random(31);
    for (int8_t mode : { rmNormal, rmHalfDropVertical, rmHalfDropHorizontal })
        for (int bpp : { 8, 24 }) {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " bpp " << bpp);
            TRepeatGeometry g;
            g.Mode = mode;
            g.Unit = TileRect { 200, 190, 330, 300 };  // window 135..395 x 135..355
            g.VertDrop = 40;
            g.HorzDrop = 50;
            auto image = std::make_unique<TUnionBitmap>();
            image->TileSize = 128;
            RGBQUAD palette[256] {};
            ASSERT_TRUE(image->Create(420, 380, bpp == 8 ? palette : nullptr, uint16_t(bpp)));
            fillRepeating(*image, g, random);
            const Plane before = readPlane(*image);
            image->UndoManager->BeginStep(0);
            // Offsets from the start of a tile and of the window's row.
            for (int32_t x : { 135, 150, 151, 156, 198, 199, 200, 255, 256, 257, 271, 272, 320, 383, 384, 394 })
                writePixel(*image, x, 140 + x % 7 * 30, randomValue(random, bpp) ^ 0x10);
            expectPropagationFollowsModel(*image, g, before);
        }
}

// A window over far more tiles than a bitmap holds at once: holds are let go
// and made again during the walk, and every change still reaches its copies.
TEST_F(RepeatPropagationTest, AWindowOverMoreTilesThanAreHeldAtOnceStillFollowsTheModel)
{
    std::mt19937 random(37);
    for (int8_t mode : { rmNormal, rmHalfDropVertical, rmHalfDropHorizontal }) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode));
        TRepeatGeometry g;
        g.Mode = mode;
        g.Unit = TileRect { 16, 110, 48, 310 };  // window 0..64 x 10..410: 4 x 26 tiles
        g.VertDrop = 70;
        g.HorzDrop = 9;
        auto image = makeBitmap(64, 420, 8);
        ASSERT_LT(image->ActiveList->KeepCount, 4 * 26);
        fillRepeating(*image, g, random);
        const Plane before = readPlane(*image);
        image->UndoManager->BeginStep(0);
        for (int i = 0; i < 40; ++i)
            writePixel(*image, int32_t(random() % 64), 10 + int32_t(random() % 400), 40 + uint32_t(i % 3));
        expectPropagationFollowsModel(*image, g, before);
    }
}

// Two copies of one group painted alike in the second of two steps: the
// half drops break that tie by copy 0's before-state, which must be read
// from the second step, not from whatever the first left selected.
TEST_F(RepeatPropagationTest, ASecondStepReadsItsOwnBeforeStates)
{
    std::mt19937 random(23);
    for (int8_t mode : { rmNormal, rmHalfDropVertical, rmHalfDropHorizontal }) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode));
        TRepeatGeometry g;
        g.Mode = mode;
        g.Unit = TileRect { 12, 10, 19, 19 };
        g.VertDrop = 2;
        g.HorzDrop = 2;
        auto image = makeBitmap(40, 36, 8);
        fillRepeating(*image, g, random);
        TRepeatTarget target;
        target.Image = image.get();
        target.Geometry = g;
        image->UndoManager->BeginStep(0);
        writePixel(*image, 18, 18, 30);  // another tile than the group's copies 0 and 1
        ASSERT_EQ(PropagateRepeat(target, false), 0u);
        image->UndoManager->BeginStep(0);
        const std::vector<QPoint> copies = groupOf(g);
        for (int k : { 0, 1 })
            writePixel(*image, copies[size_t(k)].x(), copies[size_t(k)].y(), 33);
        ASSERT_EQ(PropagateRepeat(target, false), 0u);
        const Plane after = readPlane(*image);
        for (const QPoint& p : copies)
            EXPECT_EQ(after[size_t(p.y())][size_t(p.x())], 33u) << p.x() << "," << p.y();
        expectRepeats(after, g);
    }
}

// An edit over more tiles than the normal repeat looks at row by row: every
// row of copies is then walked, and the result still follows the model.
TEST_F(RepeatPropagationTest, AnEditOverManyTilesFollowsThePixelModel)
{
    std::mt19937 random(29);
    for (int32_t tilesEdited : { 3, 24 }) {
        SCOPED_TRACE(testing::Message() << "tiles edited " << tilesEdited);
        TRepeatGeometry g;
        g.Unit = TileRect { 100, 100, 180, 180 };  // window 60..220 over 16-pixel tiles
        auto image = makeBitmap(288, 288, 8);
        fillRepeating(*image, g, random);
        const Plane before = readPlane(*image);
        image->UndoManager->BeginStep(0);
        // One pixel in each of tilesEdited tiles along two rows of the window.
        for (int32_t i = 0; i < tilesEdited; ++i)
            writePixel(*image, 61 + 16 * (i % 10), i < 10 ? 70 : 150 + 16 * (i / 10 - 1), 50);
        const Plane edited = readPlane(*image);
        TRepeatTarget target;
        target.Image = image.get();
        target.Geometry = g;
        TPropagationCounts counts;
        ASSERT_EQ(PropagateRepeat(target, false, &counts), 0u);
        const Plane after = readPlane(*image);
        const Reference model = referencePropagation(g, before, edited, nullptr);
        EXPECT_EQ(differencesFrom(after, model.image, model.checked), 0);
        expectRepeats(after, g);
        EXPECT_EQ(capturedTiles(*image), tilesDiffering(before, after).size());
        if (tilesEdited == 3)
            EXPECT_GT(counts.RowsSkipped, 0) << "rows of copies on no edited row are passed over";
        ASSERT_TRUE(image->UndoManager->Undo());
        EXPECT_EQ(readPlane(*image), before);
    }
}

} // namespace

#include "repeat/RepeatMargins.h"

namespace {

TEST_F(RepeatPropagationTest, MarginsShowTheUnitByKindAndDrop)
{
    std::mt19937 random(9);
    for (int bpp : { 8, 24, 1 })
        for (const OracleCase& c : oracleCases()) {
            SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " " << c.w << "x" << c.h << " drop "
                                            << c.drop << " bpp " << bpp);
            TRepeatGeometry g;
            g.Mode = c.mode;
            g.Unit = TileRect { 12, 10, 12 + c.w, 10 + c.h };
            (c.mode == rmHalfDropHorizontal ? g.HorzDrop : g.VertDrop) = c.drop;
            auto image = makeBitmap(40, 36, bpp);
            ASSERT_TRUE(image->BeginLineAccess());
            for (int32_t y = 0; y < 36; ++y) {
                uint8_t* line = image->ReadLine(y);
                for (int32_t x = 0; x < 40; ++x)
                    putPlaneValue(line, bpp, x, randomValue(random, bpp));
                image->WriteLine(y);
            }
            image->EndLineAccess();
            const Plane before = readPlane(*image);
            ASSERT_EQ(FillRepeatMargins(*image, g), 0u);
            const Plane after = readPlane(*image);
            expectRepeats(after, g);
            const TileRect window = RepeatWindow(g.Unit);
            for (int32_t y = 0; y < 36; ++y)
                for (int32_t x = 0; x < 40; ++x) {
                    const bool inWindow = x >= window.left && x < window.right && y >= window.top && y < window.bottom;
                    const bool inUnit = x >= g.Unit.left && x < g.Unit.right && y >= g.Unit.top && y < g.Unit.bottom;
                    if (!inWindow || inUnit)
                        ASSERT_EQ(after[size_t(y)][size_t(x)], before[size_t(y)][size_t(x)]) << x << "," << y;
                }
        }
}

} // namespace
