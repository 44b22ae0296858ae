// Pins line mode's exact output on random drawings: thick strokes at any
// angle, rings, specks of ink and pinholes, several ink colours, ink on the
// border, odd image sizes. The hashes were taken from the plain per-pixel
// tracer; a faster tracer has to reproduce every point of them.
#include "VectorizerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using vzt::Random;
using vzt::dot;

void stroke(TVectorizerImage& image, Random& rnd, uint8_t value)
{
    const int x0 = rnd.below(image.Width), y0 = rnd.below(image.Height);
    const int x1 = rnd.below(image.Width), y1 = rnd.below(image.Height);
    const int width = 1 + rnd.below(7);
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int i = 0; i <= steps; ++i) {
        const int cx = x0 + (x1 - x0) * i / steps, cy = y0 + (y1 - y0) * i / steps;
        for (int dy = 0; dy < width; ++dy)
            for (int dx = 0; dx < width; ++dx)
                dot(image, cx + dx - width / 2, cy + dy - width / 2, value);
    }
}

void ring(TVectorizerImage& image, Random& rnd, uint8_t value)
{
    const int cx = rnd.below(image.Width), cy = rnd.below(image.Height);
    const int r = 4 + rnd.below(30), width = 1 + rnd.below(6);
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            const int d = x * x + y * y;
            if (d <= r * r && d >= (r - width) * (r - width))
                dot(image, cx + x, cy + y, value);
        }
}

// Specks of ink (despeckled or kept) and holes punched into the ink.
void specks(TVectorizerImage& image, Random& rnd, int count)
{
    for (int i = 0; i < count; ++i) {
        const int x = rnd.below(image.Width), y = rnd.below(image.Height);
        const int size = 1 + rnd.below(3);
        const uint8_t value = rnd.below(3) == 0 ? 1 : 0;
        for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size - (dy & 1); ++dx)
                dot(image, x + dx, y + dy, value);
    }
}

TVectorizerImage drawing(uint64_t seed, int w, int h)
{
    Random rnd { seed };
    TVectorizerImage image = vzt::blank8(w, h);
    const uint8_t inks[] = { 0, 0, 0, 2, 5 };
    const int strokes = 3 + rnd.below(8), rings = 1 + rnd.below(4);
    for (int i = 0; i < strokes; ++i)
        stroke(image, rnd, inks[rnd.below(5)]);
    for (int i = 0; i < rings; ++i)
        ring(image, rnd, inks[rnd.below(5)]);
    specks(image, rnd, w * h / 400);
    // Pixel (1, 1) set stops the run; keep it clear in all but the drawings
    // that ask for it.
    if (seed % 7 != 3)
        image.Row(1)[1] = 1;
    return image;
}

using Hash = vzt::TraceHash;

// Objects, their points, flags and colours, the passes, branch points and
// warnings of one run.
uint64_t lineRun(const TVectorizerImage& image, bool full)
{
    vzt::Tracing t;
    t.retry = true;
    ImageVectorizer& tracer = full ? t.make24(vzt::fullColour(image)) : t.make8(image);
    tracer.VectorizeLines();
    Hash h;
    h.mix(uint64_t(t.objects.size()));
    for (const auto& o : t.objects)
        h.mixObject(*o);
    h.mix(uint64_t(tracer.ThinningPasses));
    h.mix(uint64_t(tracer.BranchCount));
    h.mix(uint64_t(t.warnings.size()));
    h.mix(uint64_t(t.questions.size()));
    return h.value;
}

TEST(LineTraceRandom, RandomDrawingsTraceExactlyAsBefore)
{
    struct Case {
        uint64_t seed;
        int w, h;
        uint64_t hash;
    };
    const Case cases[] = {
        { 1, 97, 83, 0xfa19b14739fe205dull },
        { 2, 130, 171, 0xcd92d93efa106c39ull },
        { 3, 203, 64, 0xffc9b1cb81113971ull },
        { 4, 64, 64, 0xc334eec3e35a9cbdull },
        { 5, 255, 129, 0xa8629dcf369ffbebull },
        { 6, 71, 300, 0xa9eec0f3e9d25ee1ull },
        { 8, 160, 160, 0x4efb055403646966ull },
        { 9, 9, 40, 0xe636c173f71c7103ull },
        { 10, 333, 77, 0x7a5c5bfdf639284eull },
        { 11, 129, 129, 0xc4704898356910f1ull },
        { 12, 190, 210, 0x9d7cea03d4c1d6f3ull },
        { 13, 5, 5, 0xe2108d784e3ceb22ull },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const TVectorizerImage image = drawing(c.seed, c.w, c.h);
        const uint64_t eight = lineRun(image, false);
        EXPECT_EQ(eight, c.hash) << std::hex << "0x" << eight;
        EXPECT_EQ(lineRun(image, true), eight);
    }
}

} // namespace

namespace {

// The same drawings on a black background with white and grey ink: the
// corner detector's greys are then not white where the image is empty.
TEST(LineTraceRandom, DarkBackgroundsTraceExactlyAsBefore)
{
    struct Case {
        uint64_t seed;
        int w, h;
        uint64_t hash;
    };
    const Case cases[] = {
        { 21, 120, 90, 0x15bc8a259f4b25e0ull },
        { 22, 200, 160, 0x62aa9661b1a39499ull },
        { 23, 77, 211, 0xfbbd68f65952547cull },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const TVectorizerImage image = drawing(c.seed, c.w, c.h);
        auto palette = vzt::greyPalette();
        palette[0] = 0xFFFFFF;
        palette[1] = 0;
        vzt::Tracing t;
        t.retry = true;
        ImageVectorizer8 tracer(image, palette, t.output(), t.hooks());
        tracer.SetBackground(1);
        tracer.VectorizeLines();
        Hash h;
        h.mix(uint64_t(t.objects.size()));
        for (const auto& o : t.objects) {
            h.mix(uint64_t(o->Count));
            h.mix(uint64_t(o->LineColor));
            for (const QPointF& p : o->Points) {
                h.mix(p.x());
                h.mix(p.y());
            }
        }
        h.mix(uint64_t(tracer.BranchCount));
        EXPECT_EQ(h.value, c.hash) << std::hex << "0x" << h.value;
    }
}

} // namespace
