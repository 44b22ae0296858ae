// The fan bend's output, pixel for pixel and mask byte for mask byte, over
// noisy selections: both depths, both orientations, the pointer on either
// side, narrow and wide angles, the pie case, thin bands and the paste
// styles. The hashes were taken from the first per-pixel build of the fan
// (the full-colour ones again once the pixels outside the band held the
// background inverted instead of black, nothing else changed); any faster
// build must give the very same pieces.
#include "selection/FastAcos.h"
#include "selection/MoveCopyImage.h"
#include "support/PinHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace movecopyfan {

constexpr long double Pi = 3.141592653589793238462643383279502884L;

uint32_t next(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Noise with some background pixels (8 bits: indices 0 and 1; 24 bits:
// the background colour) and some pixels outside the work area.
TMoveCopySource noisy(int32_t left, int32_t top, int32_t w, int32_t h, int bpp, uint32_t seed)
{
    TMoveCopySource s;
    EXPECT_TRUE(s.Create(left, top, w, h, bpp));
    s.Background = 0x30C0F0;
    uint32_t state = seed;
    for (int32_t r = 0; r <= h; ++r)
        for (int32_t c = 0; c <= w; ++c) {
            uint8_t* p = s.PixelAt(r, c);
            const uint32_t v = next(state);
            const bool background = v % 7 == 0;
            if (bpp == 8) {
                *p = background ? uint8_t(v >> 8 & 1) : uint8_t(v >> 8);
            } else if (background) {
                p[0] = 0xF0;  // B, G, R of 0x30C0F0 (red in the low byte)
                p[1] = 0xC0;
                p[2] = 0x30;
            } else {
                p[0] = uint8_t(v >> 8);
                p[1] = uint8_t(v >> 16);
                p[2] = uint8_t(v >> 24);
            }
        }
    for (uint8_t& inside : s.Inside)
        inside = next(state) % 11 != 0;
    return s;
}

uint64_t pieceHash(const TFloatPiece& piece, long double angle)
{
    uint64_t hash = lumora::test::FnvOffset;
    const int32_t size[2] { piece.Width, piece.Height };
    hash = lumora::test::Fnv1a(hash, size, sizeof size);
    hash = lumora::test::Fnv1a(hash, piece.Pixels.data(), piece.Pixels.size());
    hash = lumora::test::Fnv1a(hash, piece.Mask.data(), piece.Mask.size());
    const double written = double(angle);
    return lumora::test::Fnv1a(hash, &written, sizeof written);
}

struct FanCase {
    const char* name;
    int32_t left, top, w, h;
    int32_t dx, dy;
    long double angle, radius;  // a radius under 0: taken from the pointer
    int style;
    uint64_t hash8, hash24;
};

// The pointer (centre - pointer) as the drag gives it, or an explicit angle
// and radius where the case needs one.
TBendInput bendFor(const FanCase& c, const TMoveCopySource& s)
{
    if (c.radius >= 0)
        return TBendInput { c.dx, c.dy, c.angle, c.radius };
    const int32_t cx = int32_t(s.Left + s.Width * 0.5), cy = int32_t(s.Top + s.Height * 0.5);
    return BendFromPointer(s, cx - c.dx, cy - c.dy, true);
}

const FanCase Cases[] = {
    { "vertical pointer above, quarter turn", 13, 7, 121, 47, 0, 15, 0, -1, psNormal,
        0x29fa9246824d20a7ull, 0x21948aa1d7bacd1eull },
    { "vertical pointer below, quarter turn", 13, 7, 121, 47, 3, -15, 0, -1, psNormal,
        0x94f0804defec6314ull, 0x8f57d4dfe1713653ull },
    { "horizontal pointer left, quarter turn", 5, 11, 47, 121, 15, 2, 0, -1, psNormal,
        0xc87047d4d8b04c97ull, 0x80692c20f39775f7ull },
    { "horizontal pointer right, quarter turn", 5, 11, 47, 121, -15, 0, 0, -1, psNormal,
        0x7cf4b87d4fd88cefull, 0xa9c2426937b5f9feull },
    { "vertical above, three quarters", 0, 0, 160, 30, 0, 60, 0, -1, psOverlap,
        0x78aeba7a8ff5ad46ull, 0x5efdea5e807116c7ull },
    { "vertical below, three quarters", 0, 0, 160, 30, 0, -60, 0, -1, psOff,
        0x3bc48168989ffa1cull, 0x316813271f25ab8cull },
    { "horizontal left, three quarters", 3, 4, 30, 160, 60, 1, 0, -1, psOff,
        0xc14d02d639790085ull, 0x802a62ba63e6d107ull },
    { "horizontal right, three quarters", 3, 4, 30, 160, -60, 1, 0, -1, psNormal,
        0x56e3017f8310f5b0ull, 0x82eff7eba49554c9ull },
    { "vertical above, pie", 9, 2, 100, 80, 0, 40, 0, -1, psNormal, 0x41f9506d0a8d78adull, 0xd20aea3fd04d51b5ull },
    { "vertical below, pie", 9, 2, 100, 80, 0, -40, 0, -1, psOff, 0xeadab954026ebfc1ull, 0x910ea49fce6e2015ull },
    { "horizontal left, pie", 2, 9, 80, 100, 40, 0, 0, -1, psOverlap, 0x65b5361ba5b2b464ull, 0x8717f5468cee4203ull },
    { "horizontal right, pie", 2, 9, 80, 100, -40, 0, 0, -1, psNormal, 0xc34af08df2bb53a1ull, 0x83d3846549315f2cull },
    { "vertical above, whole turn", 1, 1, 90, 12, 0, 45, 0, -1, psNormal,
        0x838e0228a1b55c0bull, 0x6d6ed10171371592ull },
    { "horizontal right, whole turn", 1, 1, 12, 90, -45, 0, 0, -1, psOff,
        0x8e1ccc79272bfe8cull, 0x6f680d475034159cull },
    { "vertical above, slight", 20, 30, 200, 41, 0, 3, 0, -1, psNormal, 0x815394811c2b4322ull, 0x5d1034406605bd54ull },
    { "horizontal left, slight", 20, 30, 41, 200, 3, 0, 0, -1, psOff, 0xdde78530e6bb274full, 0x20f8b8c152a1d749ull },
    { "vertical below, half turn exactly", 0, 0, 64, 20, 0, -10, Pi, 64 / Pi, psNormal,
        0xf7f512c21c6de1c0ull, 0x5324e5b6467555a6ull },
    { "horizontal left, just past a half turn", 0, 0, 20, 64, 10, 0, Pi + 0.01L, 64 / (Pi + 0.01L), psOff,
        0xe4286fd6b7e6db1aull, 0x17fa1ac9d1068ecfull },
    { "vertical above, one-pixel band", 4, 4, 70, 1, 0, 9, Pi / 3, 70 / (Pi / 3), psOff,
        0xd7562311fa3f0414ull, 0x4e806d264558de8cull },
    { "horizontal right, two-pixel band", 4, 4, 2, 70, -9, 0, 5 * Pi / 4, 70 / (5 * Pi / 4), psNormal,
        0xce4495f410d48acbull, 0x6cb40e42be9dfd6aull },
    { "vertical below, radius at half the thickness", 0, 0, 50, 40, 0, -8, 2.5L, 20, psNormal,
        0xac9a238e465d22bdull, 0xd57e8b6747ecf5f2ull },
    { "horizontal left, even sides", 6, 6, 64, 64, 20, 5, Pi / 2, 30, psOverlap,
        0xa62bc39552bdc871ull, 0xf249630bcce0cee7ull },
    { "vertical, larger", 17, 23, 331, 157, 1, 80, 0, -1, psNormal, 0x8423869db711f316ull, 0xfe025083f2a7035aull },
    // So slight an angle that every pixel takes the library's arc cosine,
    // and so large a radius that squared distances round.
    { "vertical above, hairline angle", 3, 5, 60, 10, 0, 5, 4e-7L, 60 / 4e-7L, psNormal,
        0x1f6f4c3ece481c3aull, 0x6075bf338425bb4full },
    { "horizontal right, hairline angle", 3, 5, 10, 60, -5, 0, 4e-7L, 60 / 4e-7L, psOff, 0x64ce1aa2431bfa53ull,
        0x18e85f12733854ddull },
    { "horizontal, larger pie", 17, 23, 157, 331, -130, 0, 0, -1, psNormal,
        0xba4f311ef6672884ull, 0x5a44565a221c501cull },
};

TEST(MoveCopyFanTest, PiecesMatchTheFirstPerPixelBuild)
{
    for (const FanCase& c : Cases)
        for (int bpp : { 8, 24 }) {
            const TMoveCopySource s = noisy(c.left, c.top, c.w, c.h, bpp, uint32_t(0x9E3779B9u ^ (c.w * 131 + c.h)));
            TBendInput bend = bendFor(c, s);
            TFloatPiece piece;
            ASSERT_TRUE(BendFan(s, bend, c.style, piece)) << c.name;
            ASSERT_GT(piece.Width, 0) << c.name;
            const uint64_t got = pieceHash(piece, bend.Angle);
            const uint64_t want = bpp == 8 ? c.hash8 : c.hash24;
            EXPECT_EQ(got, want) << c.name << ", " << bpp << " bits: 0x" << std::hex << got;
        }
}

// The fan takes the library's arc cosine only where the fast one could
// change a pixel, trusting the two to stay within FastAcosError: checked
// over a fine grid, near the approximation's switch points, and near the
// ends where the slope is steep.
TEST(MoveCopyFanTest, FastArcCosineStaysWithinItsBound)
{
    std::vector<double> xs { -1.0, 1.0, 0.0, -0.0, 0.5, -0.5 };
    constexpr int Grid = 1 << 21;
    for (int i = 0; i <= Grid; ++i)
        xs.push_back(-1.0 + 2.0 * i / Grid);
    for (int k = 1; k < 53; ++k)
        for (double edge : { 1.0, -1.0, 0.5, -0.5 }) {
            const double step = std::ldexp(1.0, -k);
            xs.push_back(edge - step * (edge > 0 ? 1 : -1));
            if (std::fabs(edge) < 1)
                xs.push_back(edge + step * (edge > 0 ? 1 : -1));
        }
    for (double x : { 0.5, -0.5 }) {
        xs.push_back(std::nextafter(x, 0.0));
        xs.push_back(std::nextafter(x, 2 * x));
    }
    // Both lanes of the two-wide form, each beside another value.
    double worst = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
        alignas(16) double lanes[2];
        _mm_store_pd(lanes, FastAcos2(_mm_set_pd(xs[(i + 1) % xs.size()], xs[i])));
        worst = std::max(worst, std::fabs(lanes[0] - std::acos(xs[i])));
        worst = std::max(worst, std::fabs(lanes[1] - std::acos(xs[(i + 1) % xs.size()])));
    }
    EXPECT_LT(worst, FastAcosError / 8);
}

} // namespace movecopyfan
