// Pins surface mode's exact output on random drawings: overlapping discs,
// rectangles and triangles of several colours, holes, shapes cut by the
// border, lines one pixel wide, diagonal chains, single pixels, protected
// colours and a minimum point count. The hashes were taken from the plain
// per-pixel tracer; a faster tracer has to reproduce every point of them.
#include "VectorizerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace surfacetrace {

using vzt::Random;
using vzt::dot;

const uint8_t Inks[] = { 0, 0, 1, 2, 5, 7, 9 };

uint8_t ink(Random& rnd)
{
    return Inks[rnd.below(int(sizeof Inks))];
}

void disc(TVectorizerImage& image, Random& rnd)
{
    const int cx = rnd.below(image.Width), cy = rnd.below(image.Height), r = 1 + rnd.below(40);
    const uint8_t value = ink(rnd);
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r)
                dot(image, cx + x, cy + y, value);
}

void rectangle(TVectorizerImage& image, Random& rnd)
{
    const int x0 = rnd.below(image.Width) - 10, y0 = rnd.below(image.Height) - 10;
    const int w = 1 + rnd.below(60), h = 1 + rnd.below(60);
    const uint8_t value = ink(rnd);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            dot(image, x, y, value);
}

// A right triangle: slanted edges give staircase outlines.
void triangle(TVectorizerImage& image, Random& rnd)
{
    const int x0 = rnd.below(image.Width), y0 = rnd.below(image.Height), size = 3 + rnd.below(50);
    const bool flip = rnd.below(2) != 0;
    const uint8_t value = ink(rnd);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x <= (flip ? size - y : y); ++x)
            dot(image, x0 + x, y0 + y, value);
}

// A line one pixel wide, straight or diagonal.
void line(TVectorizerImage& image, Random& rnd)
{
    const int x0 = rnd.below(image.Width), y0 = rnd.below(image.Height), length = 2 + rnd.below(80);
    const int dx = rnd.below(3) - 1, dy = dx == 0 ? 1 : rnd.below(3) - 1;
    const uint8_t value = ink(rnd);
    for (int i = 0; i < length; ++i)
        dot(image, x0 + i * dx, y0 + i * dy, value);
}

TVectorizerImage surfaceDrawing(Random& rnd, int w, int h)
{
    TVectorizerImage image = vzt::blank8(w, h);
    const int shapes = 3 + rnd.below(12);
    for (int i = 0; i < shapes; ++i) {
        switch (rnd.below(4)) {
        case 0: disc(image, rnd); break;
        case 1: rectangle(image, rnd); break;
        case 2: triangle(image, rnd); break;
        default: line(image, rnd); break;
        }
    }
    const int specks = w * h / 300;
    for (int i = 0; i < specks; ++i)
        dot(image, rnd.below(w), rnd.below(h), ink(rnd));
    return image;
}

using Hash = vzt::TraceHash;

struct Settings {
    int minimumPoints;
    std::vector<int32_t> protectedIndexes;
};

// Objects, their points, flags and colours, the undo records and the
// pixels marked done of one run.
uint64_t surfaceRun(const TVectorizerImage& image, const Settings& settings, bool full)
{
    vzt::Tracing t;
    ImageVectorizer& tracer = full ? t.make24(vzt::fullColour(image)) : t.make8(image);
    if (!settings.protectedIndexes.empty()) {
        std::vector<int32_t> values;
        const auto palette = vzt::greyPalette();
        for (const int32_t i : settings.protectedIndexes) {
            // Full colour reads blue, green, red as one value, blue lowest.
            const uint32_t c = palette[size_t(i)];
            values.push_back(full ? int32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)) : i);
        }
        tracer.SetProtectedColors(values);
    }
    tracer.VectorizeSurfaces(settings.minimumPoints);
    Hash h;
    h.mix(uint64_t(t.objects.size()));
    for (const auto& o : t.objects)
        h.mixObject(*o);
    h.mix(uint64_t(t.records.size()));
    for (const auto& [index, bundle] : t.records)
        h.mix(uint64_t(index) << 1 | uint64_t(bundle));
    h.mix(uint64_t(tracer.DonePixels));
    h.mix(uint64_t(tracer.ObjectCounter));
    return h.value;
}

} // namespace surfacetrace

namespace {

using namespace surfacetrace;

TEST(SurfaceTraceRandom, RandomDrawingsTraceExactlyAsBefore)
{
    struct Case {
        uint64_t seed;
        int w, h;
        Settings settings;
        uint64_t hash;
    };
    const Case cases[] = {
        { 1, 97, 83, { 1, {} }, 0xd011b965046dbe2ull },
        { 2, 130, 171, { 1, {} }, 0x4836c90a98dc8e73ull },
        { 3, 203, 64, { 1, { 1 } }, 0xada0e048eeda236cull },
        { 4, 64, 64, { 8, {} }, 0xc4c84bedcb66a164ull },
        { 5, 255, 129, { 1, { 1, 5 } }, 0x3c2821d432480565ull },
        { 6, 71, 300, { 1, {} }, 0x4c818c41661b512cull },
        { 7, 1, 50, { 1, {} }, 0x907603ffdc41197cull },
        { 8, 160, 160, { 20, { 1 } }, 0xa10a396860d973aull },
        { 9, 9, 40, { 1, {} }, 0xe69b9f971ddde8abull },
        { 10, 333, 77, { 1, { 0 } }, 0x757e9b06ca46595bull },
        { 11, 129, 129, { 1, {} }, 0x8de0858fc474b354ull },
        { 12, 190, 210, { 4, { 1, 2 } }, 0x74d4e611669ce7abull },
        { 13, 5, 5, { 1, {} }, 0x4eea73a08ab5fcfbull },
        { 14, 70, 1, { 1, {} }, 0x3bbc483f5b7ffc6bull },
        { 15, 300, 300, { 1, { 1 } }, 0x765eea9678321717ull },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        surfacetrace::Random rnd { c.seed };
        const TVectorizerImage image = surfaceDrawing(rnd, c.w, c.h);
        const uint64_t eight = surfaceRun(image, c.settings, false);
        EXPECT_EQ(eight, c.hash) << std::hex << "0x" << eight;
        EXPECT_EQ(surfaceRun(image, c.settings, true), eight);
    }
}

} // namespace
