// The move/copy tool's builds on plain buffers: mirrors as permutations,
// rotation sizes and quarter turns, the pointer's angle, the paste styles'
// transfer, the fan and tube bends, and the state record's phase rules.
#include "imaging/Rotation.h"
#include "selection/MoveCopyFigures.h"
#include "selection/MoveCopyImage.h"
#include "selection/MoveCopyState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;

// A w x h selection at (10, 20) whose pixel (r, c) is 2 + r * w + c (8 bits,
// wrapping) or a colour made of r and c (24 bits); every pixel inside.
TMoveCopySource numbered(int32_t w, int32_t h, int bpp)
{
    TMoveCopySource s;
    EXPECT_TRUE(s.Create(10, 20, w, h, bpp));
    s.Background = 0xFFFFFF;
    for (int32_t r = 0; r <= h; ++r)
        for (int32_t c = 0; c <= w; ++c) {
            uint8_t* p = s.PixelAt(r, c);
            if (bpp == 8) {
                *p = uint8_t(2 + (r * w + c) % 250);
            } else {
                p[0] = uint8_t(r * 10);
                p[1] = uint8_t(c * 10);
                p[2] = 7;
            }
        }
    std::fill(s.Inside.begin(), s.Inside.end(), 1);
    return s;
}

bool samePixel(const TFloatPiece& piece, int32_t row, int32_t column, const TMoveCopySource& s, int32_t sr,
    int32_t sc)
{
    return std::memcmp(piece.Pixel(row, column), s.Pixel(sr, sc), size_t(s.Bytes())) == 0;
}

class MoveCopyDepthTest : public ::testing::TestWithParam<int> {};

TEST_P(MoveCopyDepthTest, MirrorsAreExactPermutations)
{
    const TMoveCopySource s = numbered(5, 3, GetParam());
    for (int type = 0; type < 4; ++type) {
        TFloatPiece piece;
        ASSERT_TRUE(BuildMirrorImage(s, type, psOff, piece));
        ASSERT_EQ(piece.Width, 5);
        ASSERT_EQ(piece.Height, 3);
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 5; ++j) {
                const int32_t sr = type & 1 ? 2 - i : i, sc = type & 2 ? 4 - j : j;
                EXPECT_TRUE(samePixel(piece, i, j, s, sr, sc)) << "type " << type << " at " << i << "," << j;
                EXPECT_TRUE(piece.Opaque(i, j));
            }
    }
}

TEST_P(MoveCopyDepthTest, QuarterTurnsAndTheirSizes)
{
    const TMoveCopySource s = numbered(5, 3, GetParam());
    struct Case {
        long double degrees;
        int32_t width, height;
    };
    for (const Case& c : { Case { 0, 6, 4 }, Case { 90, 4, 6 }, Case { 180, 6, 4 }, Case { 270, 4, 6 } }) {
        const long double angle = DegreesToRadians(c.degrees);
        const TRotateGeometry box = RotateCorners(s, -angle);
        TFloatPiece piece;
        ASSERT_TRUE(MakeRotateImage(s, angle, box, psOff, piece));
        EXPECT_EQ(piece.Width, c.width) << double(c.degrees);
        EXPECT_EQ(piece.Height, c.height) << double(c.degrees);
    }
    // 0: the plain copy with an empty last row and column.
    TFloatPiece zero, half;
    ASSERT_TRUE(MakeRotateImage(s, 0, RotateCorners(s, 0), psOff, zero));
    for (int32_t j = 0; j < 6; ++j)
        EXPECT_FALSE(zero.Opaque(3, j));
    EXPECT_TRUE(samePixel(zero, 2, 4, s, 2, 4));
    // 180: the both-ways mirror shifted one pixel; first row and column empty.
    ASSERT_TRUE(MakeRotateImage(s, Pi, RotateCorners(s, -Pi), psOff, half));
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 5; ++j)
            EXPECT_TRUE(samePixel(half, i + 1, j + 1, s, 2 - i, 4 - j)) << i << "," << j;
    EXPECT_FALSE(half.Opaque(0, 3));
    EXPECT_FALSE(half.Opaque(2, 0));
    // 90: the top row ends up in the left column, read upward.
    TFloatPiece quarter;
    const long double a = DegreesToRadians(90);
    ASSERT_TRUE(MakeRotateImage(s, a, RotateCorners(s, -a), psOff, quarter));
    int found = 0;
    for (int32_t i = 0; i < quarter.Height; ++i)
        found += quarter.Opaque(i, 0) && samePixel(quarter, i, 0, s, 0, 4 - (i - 1));
    EXPECT_EQ(found, 5);
}

// The turn pixel by pixel in extended precision, as the rotation object maps
// each destination point: what the row-wise build must reproduce exactly.
TFloatPiece turnedPerPixel(const TMoveCopySource& s, long double phi, const TRotateGeometry& box, bool mirrored)
{
    TFloatPiece piece;
    EXPECT_TRUE(piece.Create(box.OutputWidth(), box.OutputHeight(), s.Bpp, s.Background));
    VQRotation rotation;
    rotation.Translate(-(s.Left + s.Width / 2), -(s.Top + s.Height / 2));
    rotation.Rotate(phi);
    const long double hw = s.Width / 2, hh = s.Height / 2;
    for (int32_t y = 0; y < piece.Height; ++y)
        for (int32_t x = 0; x < piece.Width; ++x) {
            long double tx = 0, ty = 0;
            rotation.TransformPoint(tx, ty, x + box.BoxLeft, y + box.BoxTop);
            const int32_t column = int32_t(std::floor(hw + tx)), row = int32_t(std::floor(hh + ty));
            if (row < 0 || row >= s.Height || column < 0 || column >= s.Width)
                continue;
            const int32_t from = mirrored ? s.Height - 1 - row : row;
            if (!s.IsInside(from, column))
                continue;
            std::memcpy(piece.Pixel(y, x), s.Pixel(from, column), size_t(s.Bytes()));
            piece.Mask[size_t(y) * size_t(piece.Width) + size_t(x)] = s.IsForeground(from, column) ? 0 : 255;
        }
    return piece;
}

TEST_P(MoveCopyDepthTest, RowWiseTurnsReadWhatThePerPixelTransformReads)
{
    // Odd and even sizes, a hole in the work area and background pixels;
    // angles on and off pixel edges, tiny and near a full turn.
    for (const auto [w, h] : { std::pair { 37, 23 }, std::pair { 64, 9 }, std::pair { 1, 40 } }) {
        TMoveCopySource s = numbered(w, h, GetParam());
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c) {
                s.Inside[size_t(r) * size_t(w) + size_t(c)] = (r * 7 + c * 3) % 11 != 0;
                if ((r + c) % 13 == 0)
                    std::memset(s.PixelAt(r, c), GetParam() == 8 ? 1 : 0xFF, size_t(s.Bytes()));
            }
        for (const long double degrees : { 0.0L, 30.0L, 45.0L, 90.0L, 180.0L, 270.0L, 0.0001L, 12.5L, 359.9L, -60.0L }) {
            for (const bool mirrored : { false, true }) {
                const long double phi = DegreesToRadians(degrees) * (mirrored ? 2 : 1);
                const TRotateGeometry box = RotateCorners(s, -phi);
                TFloatPiece built;
                ASSERT_TRUE(mirrored ? MakeRotatingMirrorImage(s, DegreesToRadians(degrees), box, psNormal, built)
                                     : MakeRotateImage(s, phi, box, psNormal, built));
                const TFloatPiece expected = turnedPerPixel(s, phi, box, mirrored);
                EXPECT_EQ(built.Pixels, expected.Pixels) << w << "x" << h << " at " << double(degrees) << " mirror " << mirrored;
                EXPECT_EQ(built.Mask, expected.Mask) << w << "x" << h << " at " << double(degrees) << " mirror " << mirrored;
            }
        }
    }
}

TEST_P(MoveCopyDepthTest, PasteStylesCarryOrDropTheBackground)
{
    TMoveCopySource s = numbered(3, 1, GetParam());
    // Column 0 background, column 1 drawn, column 2 outside the work area.
    if (GetParam() == 8)
        *s.PixelAt(0, 0) = 1;
    else
        std::memset(s.PixelAt(0, 0), 0xFF, 3);
    s.Inside[2] = 0;
    struct Case {
        int style;
        bool opaque[3];
    };
    for (const Case& c : { Case { psOff, { true, true, false } }, Case { psNormal, { false, true, false } },
             Case { psGauze, { false, true, false } }, Case { psOverlap, { false, true, false } } }) {
        TFloatPiece piece;
        ASSERT_TRUE(BuildMirrorImage(s, 0, c.style, piece));
        for (int32_t j = 0; j < 3; ++j)
            EXPECT_EQ(piece.Opaque(0, j), c.opaque[j]) << "style " << c.style << " column " << j;
    }
    TFloatPiece none;
    EXPECT_FALSE(BuildMirrorImage(s, 0, 4, none)) << "no build for an unknown style";
}

// Showing the background in the shape (the display mode Off) takes in the
// work area's background pixels and nothing outside the work area, whatever
// the background colour: every build leaves the pixels outside its shape as
// the floating-image iterator's erase leaves them (index 0, the background
// inverted). With no background pixel in the work area, each build's shape
// with the background shown is then the shape the Off build makes. Here the
// background is black, the colour of a blank full-colour pixel.
TEST_P(MoveCopyDepthTest, ShowingTheBackgroundTakesInNothingOutsideTheWorkArea)
{
    const int bpp = GetParam();
    TMoveCopySource s;
    ASSERT_TRUE(s.Create(10, 20, 23, 15, bpp));
    s.Background = 0;
    // No channel under 10, so no blend of two pixels is black either.
    for (int32_t r = 0; r <= s.Height; ++r)
        for (int32_t c = 0; c <= s.Width; ++c) {
            uint8_t* p = s.PixelAt(r, c);
            if (bpp == 8) {
                *p = uint8_t(2 + (r * 7 + c * 3) % 250);
            } else {
                p[0] = uint8_t(10 + r * 9);
                p[1] = uint8_t(10 + c * 7);
                p[2] = 60;
            }
        }
    // An ellipse: the corners of the box lie outside the work area.
    for (int32_t r = 0; r < s.Height; ++r)
        for (int32_t c = 0; c < s.Width; ++c) {
            const double u = (c + 0.5 - 11.5) / 11.5, v = (r + 0.5 - 7.5) / 7.5;
            s.Inside[size_t(r) * size_t(s.Width) + size_t(c)] = u * u + v * v <= 1;
        }
    ASSERT_FALSE(s.IsInside(0, 0));
    const long double turn = DegreesToRadians(30), mirror = DegreesToRadians(20);
    struct Build {
        const char* name;
        std::function<bool(int style, TFloatPiece& piece)> run;
    };
    const Build builds[] = {
        { "plain", [&](int style, TFloatPiece& p) { return BuildMirrorImage(s, 0, style, p); } },
        { "top-bottom", [&](int style, TFloatPiece& p) { return BuildMirrorImage(s, 1, style, p); } },
        { "left-right", [&](int style, TFloatPiece& p) { return BuildMirrorImage(s, 2, style, p); } },
        { "both ways", [&](int style, TFloatPiece& p) { return BuildMirrorImage(s, 3, style, p); } },
        { "turn", [&](int style, TFloatPiece& p) { return MakeRotateImage(s, turn, RotateCorners(s, -turn), style, p); } },
        { "rotating mirror",
            [&](int style, TFloatPiece& p) {
                return MakeRotatingMirrorImage(s, mirror, RotateCorners(s, -2 * mirror), style, p);
            } },
        { "tube",
            [&](int style, TFloatPiece& p) {
                TBendInput bend { 0, 10, Pi / 3, 0 };
                return BendTube(s, bend, style, p);
            } },
        { "fan",
            [&](int style, TFloatPiece& p) {
                TBendInput bend { 0, 10, Pi / 2, 23 / (Pi / 2) };
                return BendFan(s, bend, style, p);
            } },
        { "stretched",
            [&](int style, TFloatPiece& p) {
                TFloatPiece plain;
                return BuildMirrorImage(s, 0, style, plain) && StretchFloatPiece(plain, 31, 20, p);
            } },
    };
    for (const Build& build : builds) {
        TFloatPiece shown, off;
        ASSERT_TRUE(build.run(psNormal, shown)) << build.name;
        ASSERT_TRUE(build.run(psOff, off)) << build.name;
        ASSERT_TRUE(ShowBackgroundInPiece(shown, s.Background, true)) << build.name;
        ASSERT_EQ(shown.Mask.size(), off.Mask.size()) << build.name;
        int outside = 0;
        for (size_t i = 0; i < off.Mask.size(); ++i) {
            outside += off.Mask[i] != 0;
            EXPECT_EQ(shown.Mask[i], off.Mask[i]) << build.name << " pixel " << i % size_t(off.Width) << ","
                                                  << i / size_t(off.Width);
        }
        EXPECT_GT(outside, 0) << build.name << ": the corners lie outside";
    }
}

TEST_P(MoveCopyDepthTest, FanBoxesByOrientationAndAngle)
{
    const TMoveCopySource s = numbered(40, 10, GetParam());
    // Pointer below / above / right / left of the centre, theta under and over pi.
    struct Case {
        int32_t dx, dy;
        long double theta;
        bool wider;  // the box spans the whole outer diameter
    };
    for (const Case& c : { Case { 0, -30, Pi / 2, false }, Case { 0, 30, Pi / 2, false },
             Case { -30, 0, Pi / 2, false }, Case { 30, 0, Pi / 2, false }, Case { 0, -30, 3 * Pi / 2, true },
             Case { 0, 30, 3 * Pi / 2, true }, Case { -30, 0, 3 * Pi / 2, true }, Case { 30, 0, 3 * Pi / 2, true } }) {
        const bool vertical = c.dy != 0;
        const int32_t length = vertical ? 40 : 10, thickness = vertical ? 10 : 40;
        TBendInput bend { c.dx, c.dy, c.theta, length / c.theta };
        TFloatPiece piece;
        ASSERT_TRUE(BendFan(s, bend, psOff, piece));
        if (bend.Radius < thickness * 0.5L)
            continue;  // the pie case has its own test
        const double ro = double(bend.Radius) + thickness * 0.5;
        const int32_t across = vertical ? piece.Width : piece.Height;
        if (c.wider)
            EXPECT_NEAR(across, 2 * ro + 1, 2) << c.dx << "," << c.dy;
        else
            EXPECT_NEAR(across, 2 * std::sin(double(c.theta) / 2) * ro + 1, 2) << c.dx << "," << c.dy;
        int opaque = 0;
        for (uint8_t m : piece.Mask)
            opaque += m == 0;
        EXPECT_GT(opaque, 40 * 10 / 2) << "the band shows";
    }
}

TEST_P(MoveCopyDepthTest, FanPieCaseNeverDividesByZero)
{
    const TMoveCopySource s = numbered(4, 30, GetParam());
    TBendInput bend { 0, -20, Pi, 1 };  // radius far under half the thickness
    TFloatPiece piece;
    ASSERT_TRUE(BendFan(s, bend, psOff, piece));
    EXPECT_NEAR(double(bend.Angle), 2.0 * 4 / 30, 1e-9) << "theta = 2L/T written back";
    TBendInput flat { 0, -20, 0, 0 };
    ASSERT_TRUE(BendFan(s, flat, psOff, piece));
    // A one-pixel selection bends without trouble.
    const TMoveCopySource dot = numbered(1, 1, GetParam());
    TBendInput tiny { 0, -5, Pi / 2, 0.5L };
    EXPECT_TRUE(BendFan(dot, tiny, psOff, piece));
    TBendInput tinyTube { 5, 0, Pi / 2, 0 };
    EXPECT_TRUE(BendTube(dot, tinyTube, psOff, piece));
}

TEST_P(MoveCopyDepthTest, TubeLimitsAndSmallSagitta)
{
    const TMoveCopySource s = numbered(20, 8, GetParam());
    TBendInput over { 0, 10, Pi, 0 };
    TFloatPiece piece;
    ASSERT_TRUE(BendTube(s, over, psOff, piece));
    EXPECT_EQ(over.Angle, 19 * Pi / 20);
    EXPECT_EQ(piece.Width, 20);
    EXPECT_GT(piece.Height, 8) << "the bulge grows the height";
    // A sagitta under one pixel leaves the work area as it was.
    TBendInput small { 0, -10, 0.05L, 0 };
    ASSERT_TRUE(BendTube(s, small, psOff, piece));
    ASSERT_EQ(piece.Width, 20);
    ASSERT_EQ(piece.Height, 8);
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 20; ++j)
            ASSERT_TRUE(samePixel(piece, i, j, s, i, j));
}

INSTANTIATE_TEST_SUITE_P(Depths, MoveCopyDepthTest, ::testing::Values(8, 24));

TEST(MoveCopyGeometryTest, PointerSidesGiveQuarterAngles)
{
    const TMoveCopySource s = numbered(10, 10, 8);  // centre (15, 25)
    struct Case {
        int32_t x, y;  // the floating image's top-left (10 x 10)
        long double degrees;
    };
    for (const Case& c : { Case { 10, -30, 0 }, Case { -40, 20, 90 }, Case { 10, 80, 180 }, Case { 60, 20, 270 } })
        EXPECT_NEAR(double(PointerAngle(s, c.x, c.y, 10, 10) * 180 / Pi), double(c.degrees), 1e-9);
}

TEST(MoveCopyGeometryTest, TooLargeASelectionIsRefused)
{
    TMoveCopySource s;
    EXPECT_FALSE(s.Create(0, 0, 100000, 100000, 24));
    TFloatPiece piece;
    EXPECT_FALSE(piece.Create(MaxFloatSide + 1, 1, 8, 0));
    EXPECT_FALSE(piece.Create(0, 5, 8, 0));
}

TEST(MoveCopyStateTest, PhaseRules)
{
    MoveCopyState st;
    st.SetPhaseBits(2);
    EXPECT_EQ(st.Phase(), 2);
    st.SetPhaseBits(1);
    EXPECT_EQ(st.Phase(), 3);
    st.ClearPhaseBitsOrFix(1);
    st.ClearPhaseBitsOrFix(2);
    EXPECT_EQ(st.Phase(), MoveCopyState::PhaseFixed);
    st.SetPhaseBits(2);
    EXPECT_EQ(st.Phase(), 2) << "a fixed phase is replaced";
    st.ClearPhaseBits(2);
    EXPECT_EQ(st.Phase(), 0);
    st.SetPlainCopy(1);
    st.SetStage(1);
    EXPECT_EQ(st.PlainCopy(), 1);
    st.SetStage(3);
    EXPECT_EQ(st.PlainCopy(), 0);
}

} // namespace
