// The lattice warp: a run right after the grid is set changes nothing, a
// parallelogram cell maps affinely, coincident corners fill nothing without
// dividing by zero, shared edges are drawn once, and protection and the
// mask area keep their pixels.
#include "RepeatCanvas.h"

#include "repeat/Lattice.h"

namespace {

using repeattest::fillPlane;
using repeattest::Plane;
using repeattest::readPlane;

std::unique_ptr<TUnionBitmap> latticePlane(int32_t width, int32_t height, uint16_t bpp)
{
    auto b = std::make_unique<TUnionBitmap>();
    std::array<RGBQUAD, 256> quads {};
    EXPECT_TRUE(b->Create(width, height, bpp == 24 ? nullptr : quads.data(), bpp));
    return b;
}

uint32_t latticeValue(int32_t x, int32_t y)
{
    return uint32_t(x + 1) | uint32_t(y + 1) << 8;
}

TEST(LatticeTest, RunRightAfterInitChangesNothing)
{
    for (uint16_t bpp : { uint16_t(8), uint16_t(24) }) {
        auto image = latticePlane(30, 20, bpp);
        fillPlane(*image, [bpp](int32_t x, int32_t y) { return bpp == 8 ? uint32_t(x * 8 + y) & 0xFF : latticeValue(x, y); });
        const Plane before = readPlane(*image);
        TLattice lattice;
        lattice.Init({ 3, 2 }, { 23, 2 }, { 23, 17 }, { 3, 17 });
        int undoCalls = 0;
        TLatticeTarget target;
        target.Image = image.get();
        target.SaveUndo = [&undoCalls](const QRect&) { return ++undoCalls > 0; };
        ASSERT_EQ(lattice.Run(target), NoError);
        EXPECT_EQ(undoCalls, 1);
        EXPECT_EQ(readPlane(*image), before) << bpp;
    }
}

TEST(LatticeTest, ParallelogramMapsAffinely)
{
    // The cell 20 x 10 at (0, 0); its right corners moved 10 down: (x, y)
    // of the sheared cell shows the source (x, y - x / 2), rounded down.
    auto image = latticePlane(24, 24, 24);
    fillPlane(*image, latticeValue);
    TLattice lattice;
    lattice.Init({ 0, 0 }, { 20, 0 }, { 20, 10 }, { 0, 10 });
    lattice.Current({ 20, 0 }) = QPoint(20, 10);
    lattice.Current({ 20, 10 }) = QPoint(20, 20);
    TLatticeTarget target;
    target.Image = image.get();
    ASSERT_EQ(lattice.Run(target), NoError);
    const Plane after = readPlane(*image);
    const struct {
        QPoint at, source;
    } probes[] = { { { 1, 1 }, { 1, 0 } }, { { 5, 5 }, { 5, 2 } }, { { 11, 12 }, { 11, 6 } }, { { 19, 19 }, { 19, 9 } },
        { { 7, 10 }, { 7, 6 } } };
    for (const auto& p : probes)
        EXPECT_EQ(after[size_t(p.at.y())][size_t(p.at.x())], latticeValue(p.source.x(), p.source.y()))
            << p.at.x() << ", " << p.at.y();
    EXPECT_EQ(after[21][5], latticeValue(5, 21)) << "below the cell nothing changes";
}

TEST(LatticeTest, CoincidentCornersFillNothingAndEdgeLineHasLengthOne)
{
    double a[1], b[1], l[1], c[1];
    TLattice::EdgeLine({ 4, 7 }, { 4, 7 }, 0, a, b, l, c);
    EXPECT_EQ(l[0], 1.0);
    EXPECT_EQ(c[0], 4.0);
    auto image = latticePlane(20, 20, 8);
    fillPlane(*image, [](int32_t x, int32_t y) { return uint32_t(x + y); });
    const Plane before = readPlane(*image);
    TLattice lattice;
    lattice.Init({ 2, 2 }, { 12, 2 }, { 12, 12 }, { 2, 12 });
    for (QPoint corner : { QPoint(2, 2), QPoint(12, 2), QPoint(12, 12), QPoint(2, 12) })
        lattice.Current(corner) = QPoint(6, 6);
    TLatticeTarget target;
    target.Image = image.get();
    ASSERT_EQ(lattice.Run(target), NoError);
    EXPECT_EQ(readPlane(*image), before);
}

TEST(LatticeTest, SharedEdgesAreDrawnOnce)
{
    // A 2 x 2 lattice sharing its inner vertices.
    TLattice lattice;
    const QPoint p[3][3] = { { { 0, 0 }, { 10, 0 }, { 20, 0 } }, { { 0, 10 }, { 10, 10 }, { 20, 10 } },
        { { 0, 20 }, { 10, 20 }, { 20, 20 } } };
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            lattice.Cells.push_back(Tetragon { { p[r][c], p[r][c + 1], p[r + 1][c + 1], p[r + 1][c] } });
    lattice.ResetVertices();
    EXPECT_EQ(lattice.Vertices.size(), 9u);
    EXPECT_EQ(lattice.PaintEdges(1.0f, 0, 0).size(), 12u);
    // Moving the centre moves it in all four cells.
    lattice.Current({ 10, 10 }) = QPoint(12, 11);
    const TEdgeSet edges = lattice.PaintEdges(2.0f, -4, 0);
    EXPECT_EQ(edges.size(), 12u);
    EXPECT_EQ(edges.count({ QPoint(20, 22), QPoint(36, 20) }), 1u) << "centre to right middle, scaled by 2";
}

TEST(LatticeTest, ProtectionAndMaskAreaKeepTheirPixels)
{
    auto image = latticePlane(20, 10, 8);
    // Columns hold 10 + x; the cell is warped so that every pixel changes.
    fillPlane(*image, [](int32_t x, int32_t) { return uint32_t(10 + x); });
    auto maskArea = latticePlane(20, 10, 8);
    fillPlane(*maskArea, [](int32_t, int32_t y) { return uint32_t(y == 3 ? 255 : 0); });
    std::array<bool, 256> protectedEntries {};
    protectedEntries[25] = true;  // the colour of column 15
    TLattice lattice;
    lattice.Init({ 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 });
    lattice.Current({ 10, 0 }) = QPoint(20, 0);
    lattice.Current({ 10, 10 }) = QPoint(20, 10);
    TLatticeTarget target;
    target.Image = image.get();
    target.MaskArea = maskArea.get();
    target.Protected = protectedEntries.data();
    ASSERT_EQ(lattice.Run(target), NoError);
    const Plane after = readPlane(*image);
    EXPECT_EQ(after[0][15], 25u) << "protected colour kept";
    EXPECT_EQ(after[0][17], 18u) << "column 17 shows source column 8";
    EXPECT_EQ(after[3][8], 18u) << "masked row kept";
    EXPECT_EQ(after[0][8], 14u) << "stretched twice: column 8 shows source column 4";
}

} // namespace
