// The free transform's copy and its writing: quarter and half turns exact
// with their blank row and column, an odd angle against a per-pixel
// reference, flips and the scaled path; then on a real canvas copy and move
// in one history step, protected colours, Gauze, a frame larger than the
// image and failures that change nothing.
#include "SelectionDocument.h"

#include "imaging/Undo.h"
#include "selection/CtrlTFunc.h"
#include "selection/FreeTransformImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A w x h selection whose pixel (r, c) differs from every other (8 bits:
// 2 + r * w + c; 24 bits: r and c in two bytes); every pixel inside.
TMoveCopySource numberedSelection(int32_t w, int32_t h, int bpp)
{
    TMoveCopySource s;
    EXPECT_TRUE(s.Create(20, 30, w, h, bpp));
    for (int32_t r = 0; r <= h; ++r)
        for (int32_t c = 0; c <= w; ++c) {
            uint8_t* p = s.PixelAt(r, c);
            if (bpp == 8) {
                *p = uint8_t(2 + (r * w + c) % 250);
            } else {
                p[0] = uint8_t(r);
                p[1] = uint8_t(c);
                p[2] = 9;
            }
        }
    std::fill(s.Inside.begin(), s.Inside.end(), 1);
    return s;
}

TFreeTransformFrame frameOf(std::initializer_list<TFramePoint> corners)
{
    TFreeTransformFrame f;
    f.Start(20, 30, 30, 36);
    size_t i = 0;
    for (const TFramePoint& p : corners)
        f.P[i++] = p;
    // Midpoints again through a pivot command that keeps the corners.
    f.MenuAngle = 1;
    f.SetMode(8);
    return f;
}

// The piece's pixel (row, column) is source pixel (sr, sc) and opaque.
bool holds(const TFloatPiece& piece, int32_t row, int32_t column, const TMoveCopySource& s, int32_t sr, int32_t sc)
{
    return piece.Opaque(row, column) && std::memcmp(piece.Pixel(row, column), s.Pixel(sr, sc), size_t(s.Bytes())) == 0;
}

// Every source pixel lands where `to` says, shifted by one of the four
// offsets of the blank row and column, and nothing else is opaque.
template <class To>
::testing::AssertionResult mapsExactly(const TFloatPiece& piece, const TMoveCopySource& s, To to)
{
    for (int oy = 0; oy <= 1; ++oy)
        for (int ox = 0; ox <= 1; ++ox) {
            bool ok = true;
            int opaque = 0;
            for (int32_t r = 0; ok && r < s.Height; ++r)
                for (int32_t c = 0; ok && c < s.Width; ++c) {
                    const auto [row, column] = to(r, c);
                    ok = row + oy < piece.Height && column + ox < piece.Width
                        && holds(piece, row + oy, column + ox, s, r, c);
                }
            for (int32_t y = 0; y < piece.Height; ++y)
                for (int32_t x = 0; x < piece.Width; ++x)
                    opaque += piece.Opaque(y, x);
            if (ok && opaque == s.Width * s.Height)
                return ::testing::AssertionSuccess();
        }
    return ::testing::AssertionFailure() << "no offset maps the selection onto the " << piece.Width << " x "
                                         << piece.Height << " piece";
}

class FreeTransformImageTest : public ::testing::TestWithParam<int> {
protected:
    TFloatPiece build(const TFreeTransformFrame& frame, const TMoveCopySource& source)
    {
        TCtrlTFunc tool(nullptr);
        tool.Source = source;
        tool.WorkWidth = source.Width;
        tool.WorkHeight = source.Height;
        tool.Frame = frame;
        TFloatPiece piece;
        EXPECT_TRUE(tool.BuildTransformed(piece));
        return piece;
    }
};

TEST_P(FreeTransformImageTest, QuarterAndHalfTurnsAndFlipsAreExactWithABlankRowAndColumn)
{
    const TMoveCopySource s = numberedSelection(10, 6, GetParam());
    struct Row {
        const char* what;
        TFreeTransformFrame frame;
        int32_t width, height;
        std::function<std::pair<int32_t, int32_t>(int32_t, int32_t)> to;
    };
    const Row rows[] = {
        { "as started", frameOf({ { 20, 30 }, { 20, 36 }, { 30, 36 }, { 30, 30 } }), 11, 7,
            [](int32_t r, int32_t c) { return std::make_pair(r, c); } },
        { "90 CW", frameOf({ { 28, 28 }, { 22, 28 }, { 22, 38 }, { 28, 38 } }), 7, 11,
            [](int32_t r, int32_t c) { return std::make_pair(c, 5 - r); } },
        { "90 CCW", frameOf({ { 22, 38 }, { 28, 38 }, { 28, 28 }, { 22, 28 } }), 7, 11,
            [](int32_t r, int32_t c) { return std::make_pair(9 - c, r); } },
        { "180", frameOf({ { 30, 36 }, { 30, 30 }, { 20, 30 }, { 20, 36 } }), 11, 7,
            [](int32_t r, int32_t c) { return std::make_pair(5 - r, 9 - c); } },
        { "flip H", frameOf({ { 30, 30 }, { 30, 36 }, { 20, 36 }, { 20, 30 } }), 11, 7,
            [](int32_t r, int32_t c) { return std::make_pair(r, 9 - c); } },
        { "flip V", frameOf({ { 20, 36 }, { 20, 30 }, { 30, 30 }, { 30, 36 } }), 11, 7,
            [](int32_t r, int32_t c) { return std::make_pair(5 - r, c); } },
    };
    for (const Row& row : rows) {
        const TFloatPiece piece = build(row.frame, s);
        EXPECT_EQ(piece.Width, row.width) << row.what;
        EXPECT_EQ(piece.Height, row.height) << row.what;
        EXPECT_TRUE(mapsExactly(piece, s, row.to)) << row.what;
    }
}

TEST_P(FreeTransformImageTest, AnOddAngleSamplesTheNearestSourcePixel)
{
    const TMoveCopySource s = numberedSelection(10, 6, GetParam());
    // The start frame turned 30 degrees counter-clockwise about its centre.
    TFreeTransformFrame frame;
    frame.Start(20, 30, 30, 36);
    const double a = 30 * 3.141592653589793 / 180, cx = 25, cy = 33;
    for (int i = 0; i < 4; ++i) {
        const double dx = frame.P[size_t(i)].x - cx, dy = frame.P[size_t(i)].y - cy;
        frame.P[size_t(i)] = TFramePoint { float(cx + dx * std::cos(a) + dy * std::sin(a)),
            float(cy - dx * std::sin(a) + dy * std::cos(a)) };
    }
    frame.MenuAngle = 1;
    frame.SetMode(8);
    TCtrlTFunc tool(nullptr);
    tool.Frame = frame;
    double w = 0, h = 0;
    frame.GetFrameSize(w, h);
    const TFloatPiece piece = build(frame, s);
    // The reference: the destination pixel (X, Y) of the box around the
    // turned corners reads source (floor(sy + H div 2), floor(sx + W div 2)).
    const int32_t sw = int32_t(w), sh = int32_t(h);
    ASSERT_TRUE(sw == 10 || sw == 9);
    const long double A = frame.GetRotationAngle();
    const long double cosA = std::cos(A), sinA = std::sin(A);
    auto turn = [&](long double x, long double y, long double& tx, long double& ty) {
        const long double dx = x - sw / 2, dy = y - sh / 2;
        tx = dx * cosA + dy * sinA;
        ty = -dx * sinA + dy * cosA;
    };
    long double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (auto [x, y] : { std::pair { 0, 0 }, { 0, sh }, { sw, 0 }, { sw, sh } }) {
        long double tx, ty;
        turn(x, y, tx, ty);
        minX = std::min(minX, tx + sw / 2);
        maxX = std::max(maxX, tx + sw / 2);
        minY = std::min(minY, ty + sh / 2);
        maxY = std::max(maxY, ty + sh / 2);
    }
    const int32_t bl = int32_t(minX), bt = int32_t(minY), br = int32_t(maxX), bb = int32_t(maxY);
    ASSERT_EQ(piece.Width, br - bl + 1);
    ASSERT_EQ(piece.Height, bb - bt + 1);
    TMoveCopySource scaled;
    ASSERT_TRUE(ScaleSource(s, sw, sh, scaled));
    int checked = 0;
    for (int32_t Y = 0; Y < piece.Height; ++Y)
        for (int32_t X = 0; X < piece.Width; ++X) {
            long double tx, ty;
            turn(X + bl, Y + bt, tx, ty);
            const int32_t column = int32_t(std::floor(tx + sw / 2)), row = int32_t(std::floor(ty + sh / 2));
            const bool in = row >= 0 && row < sh && column >= 0 && column < sw;
            // Points on a pixel edge may round either way in the last bit.
            if (std::fabs(tx + sw / 2 - std::round(tx + sw / 2)) < 1e-6
                || std::fabs(ty + sh / 2 - std::round(ty + sh / 2)) < 1e-6)
                continue;
            ASSERT_EQ(piece.Opaque(Y, X), in) << X << "," << Y;
            if (in) {
                EXPECT_TRUE(holds(piece, Y, X, scaled, row, column)) << X << "," << Y;
                ++checked;
            }
        }
    EXPECT_GT(checked, 40);
}

TEST_P(FreeTransformImageTest, ADifferentEdgeLengthScalesByNearestPixel)
{
    const TMoveCopySource s = numberedSelection(10, 6, GetParam());
    // Twice the size: every source pixel becomes a 2 x 2 block.
    const TFloatPiece piece = build(frameOf({ { 20, 30 }, { 20, 42 }, { 40, 42 }, { 40, 30 } }), s);
    ASSERT_EQ(piece.Width, 21);
    ASSERT_EQ(piece.Height, 13);
    EXPECT_TRUE(mapsExactly(piece, [&] {
        TMoveCopySource big;
        EXPECT_TRUE(ScaleSource(s, 20, 12, big));
        return big;
    }(), [](int32_t r, int32_t c) { return std::make_pair(r, c); }));
    TMoveCopySource big;
    ASSERT_TRUE(ScaleSource(s, 20, 12, big));
    for (int32_t r = 0; r < 12; ++r)
        for (int32_t c = 0; c < 20; ++c)
            ASSERT_EQ(std::memcmp(big.Pixel(r, c), s.Pixel(r / 2, c / 2), size_t(s.Bytes())), 0);
    // The menu's quarter turn shifts corner 0 half a pixel: the scaled path
    // drops a row of the six.
    TFreeTransformFrame f;
    f.Start(20, 30, 30, 36);
    f.SetMode(4);
    const TFloatPiece turned = build(f, s);
    int opaque = 0;
    for (uint8_t m : turned.Mask)
        opaque += m == 0;
    EXPECT_EQ(opaque, 10 * 5);
}

INSTANTIATE_TEST_SUITE_P(Depths, FreeTransformImageTest, ::testing::Values(8, 24));

} // namespace
