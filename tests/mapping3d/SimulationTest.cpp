/*
 * Checks the fabric simulation on small HLS images, from single pixels worked out by hand to whole
 * images pinned by hash. A design supplies grids, slots and fabrics, and a context points at the
 * source, target and mask planes; Run then paints the fabrics into the target, which starts as a
 * copy of the source. One test recomputes each pixel with a slow reference, which shows the
 * arithmetic in full. The hash tests cover two fixed overlapping grids and forty seeded random
 * designs, so their inputs must not change while the hashes stand.
 */
#include "Mapping3DFixtures.h"

#include "imaging/PlaneVertex.h"
#include "mapping3d/Simulation.h"
#include "support/PinHash.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace m3d;

namespace {

// At 64 pixels a row takes 192 bytes of colour and 8 bytes of mask, both multiples of four, so no
// padding is needed.
constexpr int32_t Side = 64;

// A 64 x 64 photograph and its target, HLS pixels from a function.
struct Photo {
    std::vector<uint8_t> source, target, mask;
    // The planes point into this object's own vectors. A copied Photo would still refer to the
    // vectors of the first one.
    TSimulationContext context;

    template <typename F>
    explicit Photo(F pixel) : source(size_t(Side * Side * 3)), mask(size_t(8 * Side), 0)
    {
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                const auto p = pixel(x, y);
                for (int k = 0; k < 3; ++k)
                    source[size_t((y * Side + x) * 3 + k)] = uint8_t(p[k]);
            }
        // The assignment gives target its storage, so it has to come before target.data() is taken
        // for the context.
        target = source;
        context.Source = { source.data(), Side, Side, Side * 3 };
        context.Target = { target.data(), Side, Side, Side * 3 };
        // The mask starts at zero, which protects nothing. Tests may set bits after construction,
        // because the plane refers to this same storage.
        context.Mask = { mask.data(), 8 };
    }
    const uint8_t* at(int x, int y) const { return &target[size_t((y * Side + x) * 3)]; }
};

// One slot (0) carrying fabric 1 on the grids given.
void useFabric(TData3D& d, TFabricData fabric)
{
    // The new fabric is number 1 only while Fabrics was empty before the call, so this helper is
    // meant for one call per design.
    d.Fabrics.push_back(std::move(fabric));
    d.Slots[0].FabricNo = 1;
    d.Slots[0].Average |= AverageEffectOff;
    d.ResolveSlot(0);
}

// With the same lightness of 100 everywhere, the deviation from the average is zero and smoothing
// adds nothing.
std::array<int, 3> even(int, int) { return { 10, 100, 60 }; }

} // namespace

TEST(Simulation, EvenLightnessKeepsTheFabricsOwnLightness)
{
    TData3D d;
    addGrid(d, makeGrid(4, 4, 20, 20), 0);
    useFabric(d, makeFabric(7, 5, [](int x, int) { return std::array<int, 3> { x, 150, 100 }; }));
    Photo photo(even);
    TFabricSimulation sim(d);
    ASSERT_TRUE(sim.Run(photo.context, d.Grids, false));
    const double l = 150 / 256.0;
    // The fabric's saturation is weighted by 4 * l * (1 - l), which is 1 at middle lightness and
    // falls to 0 at black. Here it is about 0.97, so 100 becomes 97.
    const uint8_t saturation = uint8_t(100 * 4 * l * (1 - l));
    EXPECT_EQ(photo.at(25, 30)[1], 150);
    EXPECT_EQ(photo.at(25, 30)[2], saturation);
    // The pixel lies 5 pixels into the second cell, so it takes fabric column 25. The fabric is 7
    // wide and repeats, which gives column 4.
    EXPECT_EQ(photo.at(25, 30)[0], (20 + 5) % 7);
    EXPECT_EQ(photo.at(63, 63)[1], 100) << "the bottom-right edge of the last cell is not painted";
}

TEST(Simulation, LightnessDeviationIsScaledBySmoothRatio)
{
    TData3D d;
    addGrid(d, makeGrid(2, 2, 63, 63), 0);
    useFabric(d, makeFabric(4, 4, [](int, int) { return std::array<int, 3> { 0, 150, 0 }; }));
    d.Slots[0].SmoothRatio = 0.8;
    // Columns alternate 120 and 80: the average is exactly 100.
    Photo photo([](int x, int) { return std::array<int, 3> { 0, x % 2 ? 80 : 120, 0 }; });
    TFabricSimulation sim(d);
    ASSERT_TRUE(sim.Run(photo.context, d.Grids, false));
    // The 64 columns 0 to 63 hold 32 of each value. This exact average needs the cell's right edge
    // at 63 to be counted as well.
    EXPECT_EQ(sim.LightAverage[0], 100);
    // The photograph's deviation times the ratio is added to the fabric's lightness: 150 + (80 -
    // 100) * 0.8 = 134, and 150 + (120 - 100) * 0.8 = 166 in the next check.
    EXPECT_EQ(photo.at(11, 5)[1], 134);
    EXPECT_EQ(photo.at(10, 5)[1], 166);
}

TEST(Simulation, RatioScalesTheFabricPiecePerCell)
{
    struct Case {
        int32_t ratioX;
        int x;
        int fabricColumn;
    };
    for (const Case& c : { Case { 100, 30, 30 }, Case { 200, 30, 15 }, Case { 200, 20, 10 }, Case { 100, 45, 45 } }) {
        SCOPED_TRACE(c.ratioX);
        TData3D d;
        addGrid(d, makeGrid(4, 4, 20, 20), 0);
        // The hue equals the fabric column, so the painted hue tells which column was read. The
        // fabric is wide enough that none of the cases wraps.
        useFabric(d, makeFabric(Side, Side, [](int x, int) { return std::array<int, 3> { x, 128, 0 }; }));
        d.Slots[0].RatioX = c.ratioX;
        Photo photo(even);
        TFabricSimulation sim(d);
        ASSERT_TRUE(sim.Run(photo.context, d.Grids, false));
        // At ratio 200 a cell of 20 pixels takes 20 * 100 / 200 = 10 fabric columns. Pixel 30 is
        // halfway through the second cell: 10 + 5 = 15.
        EXPECT_EQ(photo.at(c.x, 7)[0], c.fabricColumn);
    }
}

TEST(Simulation, MaskedPixelsAndGauzeHolesKeepThePhotograph)
{
    TData3D d;
    addGrid(d, makeGrid(4, 4, 20, 20), 0);
    // Hue 200 against the photograph's 10 makes it plain which of the two a pixel came from.
    useFabric(d, makeFabric(5, 5, [](int, int) { return std::array<int, 3> { 200, 200, 200 }; }));
    Photo photo(even);
    for (int y = 0; y < Side; ++y)
        photo.mask[size_t(y * 8)] = 0xFF;  // columns 0..7 protected
    photo.context.SeeThroughMode = stGauze;
    TFabricSimulation sim(d);
    ASSERT_TRUE(sim.Run(photo.context, d.Grids, false));
    // The grid's last points are at 60, and the cells are painted up to but not including that
    // line.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // Gauze maps the pixels whose x + y is odd and leaves the others as holes, in a
            // chessboard pattern.
            const bool mapped = x >= 8 && (x + y) % 2 == 1;
            EXPECT_EQ(photo.at(x, y)[0], mapped ? 200 : 10) << x << "," << y;
        }
}

TEST(Simulation, EveryPixelMatchesAPerPixelReference)
{
    TData3D d;
    // A skewed grid reaching past the image's right and bottom edges.
    TGridData g = makeGrid(4, 3, 25, 30, 3, 4);
    g.At(0, 1).X += 6;
    g.At(1, 1).Y -= 5;
    g.At(1, 2) = { 1, 58, 40 };
    // One hole takes out the cells that use this point as a corner. Here that is the lower left
    // cell, so five of the six are painted.
    g.At(2, 0).State = 0;
    addGrid(d, g, 0);
    useFabric(d, makeFabric(9, 11, [](int x, int y) { return std::array<int, 3> { x * 20, 60 + y * 15, 90 }; }));
    d.Slots[0].SmoothRatio = 0.5;
    d.Slots[0].RatioY = 150;
    auto pixel = [](int x, int y) { return std::array<int, 3> { x, (x * 7 + y * 3) % 256, y }; };
    Photo photo(pixel);
    TFabricSimulation sim(d);
    ASSERT_TRUE(sim.Run(photo.context, d.Grids, false));

    // The reference, pixel by pixel: the grid's average over every counted
    // pixel of its cells, then each cell's box.
    std::vector<uint8_t> expected = photo.source;
    const TGridData& grid = d.Grids[0];
    const VQBitmap& f = *d.Fabrics[0].Bitmap;
    // The fabric size of one cell: 25 columns at ratio 100, and 30 * 100 / 150 = 20 rows for
    // RatioY 150.
    const double ctx = 25.0, cty = 30 * 100.0 / 150;
    // Each complete cell with its corners and its rasterised polygon.
    auto forEachCell = [&grid](const auto& visit) {
        for (int r = 0; r + 1 < grid.Rows; ++r)
            for (int c = 0; c + 1 < grid.Columns; ++c) {
                // The corners run round the cell from the top left: top right, bottom right,
                // bottom left. The edge distances below rely on this order.
                const TCoordi q[4] = { grid.At(r, c), grid.At(r, c + 1), grid.At(r + 1, c + 1), grid.At(r + 1, c) };
                if (!q[0].State || !q[1].State || !q[2].State || !q[3].State)
                    continue;
                TPlaneVertex poly;
                poly.MakeMask({ q[0].X, q[0].Y }, { q[1].X, q[1].Y }, { q[2].X, q[2].Y }, { q[3].X, q[3].Y });
                visit(r, c, q, poly);
            }
    };
    int64_t sum = 0, count = 0;
    forEachCell([&](int, int, const TCoordi*, const TPlaneVertex& poly) {
        // The average counts the bottom row and right column of the polygon's box, unlike the
        // painting below. A pixel inside two polygons is added once for each.
        for (int y = poly.Top; y <= poly.Bottom; ++y)
            for (int x = poly.Left; x <= poly.Right; ++x)
                if (x >= 0 && y >= 0 && x < Side && y < Side && poly.PtInPolygon(x, y))
                    sum += pixel(x, y)[1], ++count;
    });
    // Whole-number division drops the fraction, and the deviations below are taken from this
    // truncated value.
    const int average = int(sum / count);
    EXPECT_EQ(sim.LightAverage[0], average);
    // The distance from the line through p and q, its coefficients divided
    // by the line's length first.
    auto dist = [](TCoordi p, TCoordi q, int x, int y) {
        const double a = q.Y - p.Y, b = p.X - q.X, cc = double(q.X) * p.Y - double(p.X) * q.Y;
        const double inverse = 1.0 / std::sqrt(a * a + b * b);
        // Keep the grouping of these terms: the results are truncated later, so a difference in
        // the last bit of a double could pick another fabric pixel.
        return std::fabs(a * inverse * x + (b * inverse * y + cc * inverse));
    };
    forEachCell([&](int r, int c, const TCoordi* q, const TPlaneVertex& poly) {
            // Painting stops before the box's last row and column. Where polygons share pixels,
            // the cell visited later overwrites the earlier one.
            for (int y = poly.Top; y < poly.Bottom; ++y)
                for (int x = poly.Left; x < poly.Right; ++x) {
                    if (x < 0 || y < 0 || x >= Side || y >= Side || !poly.PtInPolygon(x, y))
                        continue;
                    // The distances to the top and bottom edges, then to the left and right ones,
                    // give the pixel's relative place in a bent cell.
                    const double dT = dist(q[1], q[0], x, y), dB = dist(q[3], q[2], x, y);
                    const double dL = dist(q[0], q[3], x, y), dR = dist(q[2], q[1], x, y);
                    // Opposite distances that are both zero would divide by zero below, so such a
                    // pixel keeps the photograph.
                    if (dL + dR == 0 || dT + dB == 0)
                        continue;
                    // In column 1, with distances 10 to the left edge and 15 to the right, the
                    // column is 25 + 10 * 25 / 25 = 35, and 35 % 9 = 8. The inner and outer
                    // truncation both belong to the rule.
                    const int fx = int(std::trunc(c * ctx + std::trunc(dL * ctx / (dL + dR)))) % 9;
                    const int fy = int(std::trunc(r * cty + std::trunc(dT * cty / (dT + dB)))) % 11;
                    const uint8_t* fp = f.Bits + fy * f.BytesPerLine + fx * 3;
                    uint8_t* e = &expected[size_t((y * Side + x) * 3)];
                    const double light = fp[1] + (pixel(x, y)[1] - average) * 0.5;
                    // For a fabric pixel with lightness 60 and saturation 90 the weight is about
                    // 0.718, so the result is 64.6, stored as 64.
                    const double l = fp[1] / 256.0, s = fp[2] * 4 * l * (1 - l);
                    e[0] = fp[0];
                    // The range is limited before the cast, because converting a double outside
                    // uint8_t's range is undefined in C++.
                    e[1] = uint8_t(light < 0 ? 0 : light >= 256 ? 255 : light);
                    e[2] = uint8_t(s < 0 ? 0 : s >= 256 ? 255 : s);
                }
    });
    // Counting the differing bytes yields one failure with a total instead of a message for each
    // byte.
    int differing = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        differing += expected[i] != photo.target[i];
    EXPECT_EQ(differing, 0);
    // Guards against a pass in which neither side painted anything.
    EXPECT_NE(photo.target, photo.source);
}

TEST(Simulation, NoSlotTakingPartIsReportedAndScaleErrorsStop)
{
    TData3D d;
    addGrid(d, makeGrid(2, 2, 20, 20), 0);
    Photo photo(even);
    TFabricSimulation sim(d);
    // The grid is on slot 0's list, but the slot has no fabric yet, so there is nothing to paint
    // and the target must stay as it was.
    EXPECT_FALSE(sim.Run(photo.context, d.Grids, false));
    EXPECT_TRUE(sim.NothingToSimulate);
    EXPECT_EQ(photo.target, photo.source);

    useFabric(d, makeFabric(4, 4, [](int, int) { return std::array<int, 3> { 1, 2, 3 }; }));
    d.SizeMode = 2;
    d.ImageSize = 50;
    d.ModelSize = 100;
    // In this mode the scale is the image size as a percentage of the model size: 50 * 100 / 100 =
    // 50 in both directions.
    const TPatternScale half = sim.GetPatternScale(0, 4, false);
    EXPECT_EQ(half.X, 50);
    EXPECT_EQ(half.Y, 50);
    d.ModelSize = 0;
    // A model size of zero gives no usable scale, so Run fails and leaves the reason in
    // ScaleMessage.
    EXPECT_FALSE(sim.Run(photo.context, d.Grids, false));
    EXPECT_EQ(sim.ScaleMessage, TScaleMessage::ModelSizeWrong);
    // The same zero is reported as InputWrong when the last argument is true.
    EXPECT_EQ(sim.GetPatternScale(0, 4, true).Message, TScaleMessage::InputWrong);
}

TEST(Simulation, OverlapBlendsByTheOverlapValueOutsideTheBackground)
{
    std::vector<uint8_t> photo { 255, 255, 255, 0, 0, 63 };
    std::vector<uint8_t> target { 9, 9, 9, 63, 63, 0 };
    const TPixelPlane p { photo.data(), 2, 1, 6 }, t { target.data(), 2, 1, 6 };
    // The first photograph pixel equals the background, so the result is the background and not a
    // blend. In the second, the fabric's 63 contributes 21 and the photograph's 63 contributes 42,
    // about one third to two thirds.
    TFabricSimulation::ApplyOverlap(p, t, TMaskPlane(), { 255, 255, 255 }, 21);
    EXPECT_EQ(target, (std::vector<uint8_t> { 255, 255, 255, 21, 21, 42 }));
}

namespace {

uint64_t fnv1a(const std::vector<uint8_t>& bytes)
{
    return lumora::test::Fnv1a(lumora::test::FnvOffset, bytes.data(), bytes.size());
}

// Two overlapping bent grids in two slots with their own fabrics and
// ratios, the first reaching past the photograph's right and bottom edges,
// smoothing on, a protected block, and background patches in the photograph.
struct GoldenDesign {
    // Unlike useFabric, this design does not set AverageEffectOff on its slots, so the hashes
    // cover Run without that flag.
    TData3D d;
    GoldenDesign()
    {
        TGridData a = makeGrid(4, 3, 18, 17, 2, 1);
        a.At(0, 2).X += 4;
        a.At(1, 1) = { 1, 17, 22 };
        a.At(1, 2).Y += 5;
        a.At(2, 3) = { 1, 70, 41 };
        addGrid(d, a, 0);
        TGridData b = makeGrid(3, 3, 20, 20, 30, 25);
        b.At(1, 1).X -= 6;
        b.At(0, 2).Y += 3;
        // The last point moves from (70, 65) to (66, 69), which is still beyond both the right and
        // the bottom edge of the 64 x 64 image.
        b.At(2, 2) = { 1, 66, 69 };
        addGrid(d, b, 1);
        d.Fabrics.push_back(makeFabric(13, 9, [](int x, int y) {
            return std::array<int, 3> { x * 19, 40 + y * 20, 200 - x * 9 };
        }));
        d.Fabrics.push_back(makeFabric(7, 11, [](int x, int y) {
            return std::array<int, 3> { 250 - y * 20, 90 + x * 22, 130 };
        }));
        for (int s = 0; s < 2; ++s) {
            d.Slots[size_t(s)].FabricNo = s + 1;
            d.ResolveSlot(s);
        }
        d.Slots[0].RatioX = 130;
        d.Slots[0].RatioY = 80;
        d.Slots[0].SmoothRatio = 0.6;
        d.Slots[1].SmoothRatio = 1.3;
        // Grid 1 is fitted by its cell in column 0, row 1, which spans about x 30 to 50 and y 45
        // to 65, so the image point (40, 52) lies inside it. These values matter for the fitted
        // case.
        d.FittingCells[1] = { 0, 1 };
        d.FittingImagePoints[1] = { 40, 52 };
        d.FittingPatternPoints[1] = { 3, 4 };
    }
};

std::array<int, 3> goldenPixel(int x, int y)
{
    // Blocks of 8 x 8 pixels along diagonals get the background colour. It must equal
    // context.Background in the test below, or the see-through modes would find no background
    // here.
    if ((x / 8 + y / 8) % 5 == 0)
        return { 10, 100, 60 };
    return { (x * 5 + y * 3) % 256, (x * 7 + y * 11) % 256, ((x ^ y) * 4) % 256 };
}

} // namespace

// Pins the whole simulated image, so that faster cell code keeps every pixel.
TEST(Simulation, SimulatedImagesStayPixelForPixel)
{
    struct Case {
        int mode;
        bool fit;
        uint64_t hash;
    };
    for (const Case& c : {
             Case { stOff, false, 0x447618f522a50f58ull },
             Case { stNormal, false, 0x16244047bc1f0ad1ull },
             Case { stGauze, false, 0x29a8c245bf587309ull },
             Case { stOverlap, false, 0x16244047bc1f0ad1ull }, // blending comes later, on RGB
             Case { stOff, true, 0xc772059c5a5a5afaull },
         }) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.fit ? " fitted" : ""));
        GoldenDesign g;
        Photo photo(goldenPixel);
        // The highest bit of a mask byte is its leftmost pixel, so 0xF0 protects the left four of
        // eight columns.
        for (int y = 40; y < 48; ++y)
            photo.mask[size_t(y * 8 + 1)] = photo.mask[size_t(y * 8 + 2)] = 0xF0; // columns 8..11, 16..19
        photo.context.SeeThroughMode = c.mode;
        photo.context.Background = { 10, 100, 60 };
        TFabricSimulation sim(g.d);
        ASSERT_TRUE(sim.Run(photo.context, g.d.Grids, c.fit));
        EXPECT_NE(photo.target, photo.source);
        // A mismatch prints the hash obtained in hex, the notation of the table.
        EXPECT_EQ(fnv1a(photo.target), c.hash) << std::hex << fnv1a(photo.target);
    }
}

namespace {

// Small deterministic numbers that do not depend on the library's
// distributions.
struct Dice {
    // The state must not be zero, because the shifts and XORs would then return zero for ever. The
    // added 1 keeps seed 0 from starting there.
    uint64_t state;
    explicit Dice(uint64_t seed) : state(seed * 0x9e3779b97f4a7c15ull + 1) {}
    int roll(int from, int to)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Both ends are included: roll(0, 2) gives 0, 1 or 2. The upper bound must not be below
        // the lower one, or the remainder could be taken by zero.
        return from + int(state % uint64_t(to - from + 1));
    }
};

// A random photograph with random bent grids (cells that fold over, corners
// that meet, points left out, cells past the edges), fabrics, ratios,
// see-through mode, mask and fitting.
struct RandomDesign {
    TData3D d;
    int32_t w, h;
    std::vector<uint8_t> source, target, mask;
    TSimulationContext context;
    bool fit;

    explicit RandomDesign(uint64_t seed)
    {
        // The whole design comes from one sequence of rolls. Adding, removing or moving a roll
        // shifts all later values and so changes the pinned hashes.
        Dice dice(seed);
        w = dice.roll(90, 240);
        h = dice.roll(80, 200);
        // A width of 90 gives 270 bytes, rounded up to 272. The padding bytes are zero in both
        // images and are part of the hash.
        const int32_t stride = (w * 3 + 3) / 4 * 4;
        source.resize(size_t(stride) * size_t(h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = &source[size_t(y) * size_t(stride) + size_t(x) * 3];
                // Background blocks of 9 x 7 pixels use no rolls, so their pattern affects how
                // many values the photograph consumes.
                if ((x / 9 + y / 7) % 6 == 0)
                    p[0] = 10, p[1] = 100, p[2] = 60;
                else
                    p[0] = uint8_t(dice.roll(0, 255)), p[1] = uint8_t(dice.roll(0, 255)), p[2] = uint8_t(dice.roll(0, 255));
            }
        target = source;
        const int32_t maskStride = (w + 31) / 32 * 4;
        const bool masked = dice.roll(0, 2) != 0;
        mask.assign(size_t(maskStride) * size_t(h), 0);
        if (masked)
            for (uint8_t& b : mask)
                b = dice.roll(0, 3) == 0 ? uint8_t(dice.roll(0, 255)) : 0;
        context.Source = { source.data(), w, h, stride };
        context.Target = { target.data(), w, h, stride };
        // About one design in three runs with a null mask pointer instead of a mask, so both ways
        // are covered.
        context.Mask = { masked ? mask.data() : nullptr, maskStride };
        context.SeeThroughMode = dice.roll(0, 3);
        context.Background = { 10, 100, 60 };

        const int grids = dice.roll(1, 3);
        for (int g = 0; g < grids; ++g) {
            const int32_t cw = dice.roll(3, 45), ch = dice.roll(3, 45);
            TGridData grid = makeGrid(dice.roll(2, 9), dice.roll(2, 8), cw, ch, dice.roll(-30, w / 2),
                dice.roll(-30, h / 2));
            for (TCoordi& p : grid.Points) {
                p.X += dice.roll(-cw / 3, cw / 3);
                p.Y += dice.roll(-ch / 3, ch / 3);
                // One point in 41 on average becomes a hole, and another one in 41 is thrown
                // anywhere up to 20 pixels outside the image, which can fold its cells over.
                const int odd = dice.roll(0, 40);
                if (odd == 0)
                    p.State = 0;
                else if (odd == 1)
                    p = { 1, dice.roll(-20, w + 20), dice.roll(-20, h + 20) };
            }
            // The copy needs a third column. It makes the top edge of the second cell a single
            // point, whose length of zero the distance arithmetic has to cope with.
            if (dice.roll(0, 2) == 0 && grid.Columns > 2)
                grid.At(0, 1) = grid.At(0, 2); // an edge of no length
            addGrid(d, grid, dice.roll(0, 2));
        }
        // All three slots a grid can be put on get a fabric, so no grid drops out for want of one.
        // Several grids may share a slot.
        for (int s = 0; s < 3; ++s) {
            const int32_t fw = dice.roll(1, 60), fh = dice.roll(1, 60);
            // The colours are drawn beforehand, so they do not depend on the order in which
            // makeFabric asks for its pixels.
            std::vector<std::array<int, 3>> texels(size_t(fw * fh));
            for (auto& t : texels)
                t = { dice.roll(0, 255), dice.roll(0, 255), dice.roll(0, 255) };
            d.Fabrics.push_back(makeFabric(fw, fh, [&](int x, int y) { return texels[size_t(y * fw + x)]; }));
            TFabricSlot& slot = d.Slots[size_t(s)];
            slot.FabricNo = s + 1;
            slot.RatioX = dice.roll(20, 400);
            slot.RatioY = dice.roll(20, 400);
            // Ratios run from 0.0, which ignores the photograph's lightness, to 2.5 in steps of a
            // tenth.
            slot.SmoothRatio = dice.roll(0, 25) / 10.0;
            d.ResolveSlot(s);
        }
        d.Slots[0].Average = uint8_t(dice.roll(0, 3) == 0 ? 3 : 3 | AverageEffectOff);
        fit = dice.roll(0, 1) == 1;
        for (int g = 0; g < grids; ++g) {
            const TGridData& grid = d.Grids[size_t(g)];
            // A grid has one cell fewer than points in each direction, so the last cell index is
            // Columns - 2 or Rows - 2. X is the column and Y the row, hence the swapped order in
            // At.
            d.FittingCells[size_t(g)] = { dice.roll(0, grid.Columns - 2), dice.roll(0, grid.Rows - 2) };
            const TCoordi& corner = grid.At(d.FittingCells[size_t(g)].Y, d.FittingCells[size_t(g)].X);
            // Half the unbent cell size is added to the corner. As the points were moved, the
            // result need not lie inside the bent cell.
            d.FittingImagePoints[size_t(g)] = { corner.X + grid.CellWidth / 2, corner.Y + grid.CellHeight / 2 };
            d.FittingPatternPoints[size_t(g)] = { dice.roll(0, 20), dice.roll(0, 20) };
        }
    }
};

} // namespace

// Random designs of every kind keep the images they simulated to before the
// cell code was made faster.
TEST(Simulation, RandomDesignsStayPixelForPixel)
{
    // By seed 1, 2, ...
    const uint64_t expected[] = {
        12446539531394960210ull, 1901140496128606088ull, 13225469505147440587ull,
        14494810942728766232ull, 9308621428686704102ull, 10439126635259455364ull,
        14558343351298549295ull, 5137648404072064895ull, 11829774386070423283ull,
        5557854981189914576ull, 8507736680656976412ull, 16282090046104179527ull,
        17403578813151352077ull, 17363794410623457320ull, 16490973856383056171ull,
        1951405878833483377ull, 7800607347290818983ull, 5834046261349829852ull,
        5585780808241369723ull, 552472144688711347ull, 16591336472345190065ull,
        14076035199570070573ull, 13044375985109148045ull, 3679399203403518108ull,
        10779273662294146669ull, 4255527232246937860ull, 16322140723464996912ull,
        8789266509267070928ull, 8256748046271079117ull, 13733303880875020983ull,
        2496022565364692980ull, 13917263687376392373ull, 6039204999666173611ull,
        13423775334563050645ull, 14740126214402955472ull, 880310099484761102ull,
        7141338540340853639ull, 1220649241277719198ull, 15837257676441108434ull,
        18369911831831619429ull,
    };
    int changed = 0;
    // Seeds start at 1, so the hash of a seed is found at seed - 1.
    for (uint64_t seed = 1; seed <= std::size(expected); ++seed) {
        SCOPED_TRACE(seed);
        RandomDesign r(seed);
        TFabricSimulation sim(r.d);
        ASSERT_TRUE(sim.Run(r.context, r.d.Grids, r.fit));
        EXPECT_EQ(fnv1a(r.target), expected[seed - 1]) << fnv1a(r.target);
        changed += r.target != r.source;
    }
    // A few random designs may leave the photograph unchanged, but at least 36 of the 40 must
    // paint something, or the hashes would prove little.
    EXPECT_GE(changed, 36);
}
