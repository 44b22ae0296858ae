// The range run of the image assembly: equal source and target points put
// the piece back unchanged, scale 2 and the quarter turns land where worked
// out by hand, a piece reaching off the image is clipped, the old place is
// erased to the background, and segments shorter than a pixel are refused.
#include "RepeatCanvas.h"

#include "repeat/AssembleRange.h"

namespace {

using repeattest::fillPlane;
using repeattest::Plane;
using repeattest::readPlane;

std::unique_ptr<TUnionBitmap> assemblePlane(int32_t width, int32_t height, uint16_t bpp)
{
    auto b = std::make_unique<TUnionBitmap>();
    std::array<RGBQUAD, 256> quads {};
    EXPECT_TRUE(b->Create(width, height, bpp == 24 ? nullptr : quads.data(), bpp));
    return b;
}

// A 40 x 40 design with 50 + x + 3y inside the piece at (10, 10) .. (20, 16)
// and 7 elsewhere; the whole rectangle is selected.
struct PieceDesign {
    explicit PieceDesign(uint16_t bpp = 8) : Image(assemblePlane(40, 40, bpp)), Inside(size_t(10 * 6), 1)
    {
        fillPlane(*Image, [](int32_t x, int32_t y) {
            return x >= 10 && x < 20 && y >= 10 && y < 16 ? uint32_t(50 + (x - 10) + 3 * (y - 10)) : 7u;
        });
        In.Image = Image.get();
        In.WorkRect = TileRect { 10, 10, 20, 16 };
        In.AreaInside = Inside.data();
        In.Background = bpp == 8 ? 1u : 0xFFFFFFu;
    }
    uint32_t source(int32_t dx, int32_t dy) const { return uint32_t(50 + dx + 3 * dy); }
    std::unique_ptr<TUnionBitmap> Image;
    std::vector<uint8_t> Inside;
    TAssembleInput In;
};

TEST(AssembleRangeTest, EqualPointsPasteThePieceUnchanged)
{
    PieceDesign d;
    d.In.Points[0] = d.In.Points[1] = QPoint(11, 11);
    d.In.Points[2] = d.In.Points[3] = QPoint(18, 14);
    const Plane before = readPlane(*d.Image);
    int undoSteps = 0;
    d.In.SaveUndo = [&undoSteps](const TileRect&) { return ++undoSteps > 0; };
    ASSERT_EQ(AssembleRange(d.In), TAssembleResult::Done);
    EXPECT_EQ(undoSteps, 1);
    EXPECT_EQ(readPlane(*d.Image), before);
}

TEST(AssembleRangeTest, ScaleTwoLandsWhereWorkedOut)
{
    // Source segment (10, 10)-(12, 10), target (15, 20)-(19, 20): scale
    // 2, no turn; the piece's top-left lands on (15, 20), each pixel
    // doubled.
    PieceDesign d;
    d.In.Points[0] = { 10, 10 };
    d.In.Points[2] = { 12, 10 };
    d.In.Points[1] = { 15, 20 };
    d.In.Points[3] = { 19, 20 };
    TAssembleGeometry g;
    ASSERT_EQ(AssembleRange(d.In, &g), TAssembleResult::Done);
    EXPECT_DOUBLE_EQ(g.PieceScale, 2.0);
    const Plane after = readPlane(*d.Image);
    EXPECT_EQ(after[20][15], d.source(0, 0));
    EXPECT_EQ(after[21][16], d.source(0, 0));
    EXPECT_EQ(after[22][19], d.source(2, 1));
    EXPECT_EQ(after[31][34], d.source(9, 5));
    EXPECT_EQ(after[32][34], 7u) << "below the scaled piece";
}

// The source segment (10, 10)-(10, 12) runs up the piece's left edge; each
// target turns it. Every pixel of the 10 x 6 piece must land, none lost at
// the window's edge: pixel (dx, dy) covers the unit square at its corner, so
// the turned square names the target pixel.
TEST(AssembleRangeTest, TurnsLandEveryPiecePixel)
{
    struct Turn {
        const char* name;
        QPoint p1, p3;
        QPoint (*land)(int32_t dx, int32_t dy);
    };
    const Turn turns[] = {
        { "quarter", { 30, 10 }, { 28, 10 }, [](int32_t dx, int32_t dy) { return QPoint(29 - dy, 10 + dx); } },
        { "half", { 30, 30 }, { 30, 28 }, [](int32_t dx, int32_t dy) { return QPoint(29 - dx, 29 - dy); } },
        { "three quarters", { 10, 30 }, { 12, 30 }, [](int32_t dx, int32_t dy) { return QPoint(10 + dy, 29 - dx); } },
    };
    for (const Turn& t : turns) {
        for (uint16_t bpp : { uint16_t(8), uint16_t(24) }) {
            SCOPED_TRACE(testing::Message() << t.name << " turn, " << bpp << " bits");
            PieceDesign d(bpp);
            d.In.Points[0] = { 10, 10 };
            d.In.Points[2] = { 10, 12 };
            d.In.Points[1] = t.p1;
            d.In.Points[3] = t.p3;
            TAssembleGeometry g;
            ASSERT_EQ(AssembleRange(d.In, &g), TAssembleResult::Done);
            EXPECT_DOUBLE_EQ(g.PieceScale, 1.0);
            const Plane after = readPlane(*d.Image);
            for (int32_t dy = 0; dy < 6; ++dy)
                for (int32_t dx = 0; dx < 10; ++dx) {
                    const QPoint to = t.land(dx, dy);
                    EXPECT_EQ(after[size_t(to.y())][size_t(to.x())], d.source(dx, dy))
                        << "piece (" << dx << ", " << dy << ") at (" << to.x() << ", " << to.y() << ")";
                }
            // Just beside the landed piece the design is untouched.
            const QPoint a = t.land(0, 0), b = t.land(9, 5);
            const QPoint low(std::min(a.x(), b.x()) - 1, std::min(a.y(), b.y()) - 1);
            const QPoint high(std::max(a.x(), b.x()) + 1, std::max(a.y(), b.y()) + 1);
            for (const QPoint& beside : { low, high })
                EXPECT_EQ(after[size_t(beside.y())][size_t(beside.x())], 7u)
                    << "(" << beside.x() << ", " << beside.y() << ")";
        }
    }
}

TEST(AssembleRangeTest, OldPlaceErasedToBackgroundAndPieceClippedAtTheEdge)
{
    for (uint16_t bpp : { uint16_t(8), uint16_t(24) }) {
        PieceDesign d(bpp);
        // Moved 15 up and 12 left: the upper part would lie above the image.
        d.In.Points[0] = { 12, 12 };
        d.In.Points[2] = { 15, 12 };
        d.In.Points[1] = { 0, -3 };
        d.In.Points[3] = { 3, -3 };
        ASSERT_EQ(AssembleRange(d.In), TAssembleResult::Done) << bpp;
        const Plane after = readPlane(*d.Image);
        const uint32_t background = bpp == 8 ? 1u : 0xFFFFFFu;
        EXPECT_EQ(after[14][15], background) << bpp << ": the old place";
        EXPECT_EQ(after[0][0], d.source(2, 5)) << bpp << ": piece (2, 5) at (0, 0)";
        EXPECT_EQ(after[0][7], d.source(9, 5)) << bpp;
        EXPECT_EQ(after[1][0], 7u) << bpp << ": below the piece";
    }
}

TEST(AssembleRangeTest, ShortSegmentsAndRefusedUndoChangeNothing)
{
    PieceDesign d;
    const Plane before = readPlane(*d.Image);
    d.In.Points[0] = d.In.Points[2] = QPoint(12, 12);
    d.In.Points[1] = QPoint(20, 20);
    d.In.Points[3] = QPoint(25, 20);
    EXPECT_EQ(AssembleRange(d.In), TAssembleResult::PointsTooClose);
    d.In.Points[2] = QPoint(14, 12);
    d.In.Points[3] = d.In.Points[1];
    EXPECT_EQ(AssembleRange(d.In), TAssembleResult::PointsTooClose);
    d.In.Points[3] = QPoint(25, 20);
    d.In.SaveUndo = [](const TileRect&) { return false; };
    EXPECT_EQ(AssembleRange(d.In), TAssembleResult::NoUndo);
    EXPECT_EQ(readPlane(*d.Image), before);
}

} // namespace
