// Pins the corner detector's exact corners on random images: rectangles,
// discs and strokes of many greys over each other, noise, odd sizes down to
// a row or a column. The hashes were taken from the plain row-by-row
// detector; a faster one has to find every corner in the same order.
#include "VectorizerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace cornerrandom {

// A seeded linear congruential generator, so one seed repeats the same scene on every platform.
// The order and number of draws decide the picture: an added, dropped or moved draw changes all
// that follow and invalidates the recorded hashes.
struct Source {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the top 31 bits, because the low bits of such a generator repeat in short cycles
        // and below() takes a remainder.
        return uint32_t(state >> 33);
    }
    // Gives 0 to n - 1; n must be positive.
    int below(int n) { return int(next() % uint32_t(n)); }
};

void put(TVectorizerImage& image, int x, int y, uint8_t value)
{
    // Shapes may reach past every edge, discs even to negative coordinates, so clipping happens
    // here.
    if (image.Contains(x, y))
        image.Row(y)[x] = value;
}

TVectorizerImage scene(Source& rnd, int w, int h, bool noisy)
{
    TVectorizerImage image = vzt::blank8(w, h);
    const int shapes = 2 + rnd.below(10);
    for (int i = 0; i < shapes; ++i) {
        // A quarter of the shapes are forced to value 0, so shapes of equal value often meet or
        // overlap; a second draw happens only for the others.
        const uint8_t value = uint8_t(rnd.below(4) == 0 ? 0 : rnd.below(256));
        const int x0 = rnd.below(w), y0 = rnd.below(h), size = 1 + rnd.below(40);
        switch (rnd.below(3)) {
        case 0:
            for (int y = y0; y < y0 + size; ++y)
                for (int x = x0; x < x0 + size / 2 + 1; ++x)
                    put(image, x, y, value);
            break;
        case 1:
            for (int y = -size; y <= size; ++y)
                for (int x = -size; x <= size; ++x)
                    if (x * x + y * y <= size * size)
                        put(image, x0 + x, y0 + y, value);
            break;
        default: {
            // With dx 0, dy is forced to 1, so a stroke never stays on one spot, and no third
            // direction draw is made. Width is added along x, except for horizontal strokes, which
            // widen along y.
            const int dx = rnd.below(3) - 1, dy = dx == 0 ? 1 : rnd.below(3) - 1, width = 1 + rnd.below(6);
            for (int s = 0; s < 3 * size; ++s)
                for (int t = 0; t < width; ++t)
                    put(image, x0 + s * dx + t * (dy != 0), y0 + s * dy + t * (dy == 0), value);
            break;
        }
        }
    }
    // One noise pixel per 200 pixels, rounded down: 97 x 83 gives 40, while 5 x 6 gives none.
    const int noise = noisy ? w * h / 200 : 0;
    for (int i = 0; i < noise; ++i)
        put(image, rnd.below(w), rnd.below(h), uint8_t(rnd.below(256)));
    return image;
}

uint64_t cornersOf(const TVectorizerImage& image, bool full)
{
    vzt::Tracing t;
    ImageVectorizer& tracer = full ? t.make24(vzt::fullColour(image)) : t.make8(image);
    tracer.DetectCorners(tracer.Image());
    vzt::TraceHash hash;
    const auto mix = [&](double v) { hash.mix(v); };
    // The count and then the points in list order go into the hash, so the same corners found in
    // another order also fail.
    mix(double(tracer.JunctionList.size()));
    for (const tagDPOINT& p : tracer.JunctionList) {
        mix(p.x);
        mix(p.y);
    }
    return hash.value;
}

} // namespace cornerrandom

namespace {

TEST(CornerRandom, RandomImagesGiveExactlyTheCornersOfBefore)
{
    struct Case {
        uint64_t seed;
        int w, h;
        uint64_t palette, full;
    };
    // Image size is not hashed, only the corner list, which is why the small or thin cases 7, 8,
    // 9, 11 and 13 can share one value.
    const Case cases[] = {
        { 1, 97, 83, 0xe2d8634f65fefe8ull, 0xe2d8634f65fefe8ull },
        { 2, 130, 171, 0xcc48c6086c2e7781ull, 0xcc48c6086c2e7781ull },
        { 3, 203, 64, 0x7c3c129b80b7219full, 0x7c3c129b80b7219full },
        { 4, 64, 64, 0xf81eec94031845f6ull, 0xf81eec94031845f6ull },
        { 5, 255, 129, 0x4e1df90f2c796b66ull, 0x4e1df90f2c796b66ull },
        { 6, 71, 300, 0x400de0414bc17f7eull, 0x400de0414bc17f7eull },
        { 7, 1, 50, 0x47fe0d7eaf8e51e3ull, 0x47fe0d7eaf8e51e3ull },
        { 8, 50, 1, 0x47fe0d7eaf8e51e3ull, 0x47fe0d7eaf8e51e3ull },
        { 9, 9, 40, 0x47fe0d7eaf8e51e3ull, 0x47fe0d7eaf8e51e3ull },
        { 10, 333, 77, 0x2b30139b89b04708ull, 0x2b30139b89b04708ull },
        { 11, 5, 6, 0x47fe0d7eaf8e51e3ull, 0x47fe0d7eaf8e51e3ull },
        { 12, 190, 210, 0x5aa9d60ca1856399ull, 0x5aa9d60ca1856399ull },
        { 21, 200, 240, 0x6dceaff2cbd89abaull, 0x6dceaff2cbd89abaull },
        { 22, 160, 90, 0xa0ef2662acb67803ull, 0xa0ef2662acb67803ull },
        { 23, 300, 300, 0xce7ee6871893a2b3ull, 0xce7ee6871893a2b3ull },
        { 13, 40, 3, 0x47fe0d7eaf8e51e3ull, 0x47fe0d7eaf8e51e3ull },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        // Each case starts its own generator, so cases can be added or reordered without
        // disturbing the others.
        cornerrandom::Source rnd { c.seed };
        // Seeds from 20 up draw the shapes without noise.
        const TVectorizerImage image = cornerrandom::scene(rnd, c.w, c.h, c.seed < 20);
        // Full colour rounds its greys where the palette truncates, so its
        // corners may differ from the palette image's.
        const uint64_t palette = cornerrandom::cornersOf(image, false), full = cornerrandom::cornersOf(image, true);
        EXPECT_EQ(palette, c.palette) << std::hex << "0x" << palette;
        EXPECT_EQ(full, c.full) << std::hex << "0x" << full;
    }
}

} // namespace
