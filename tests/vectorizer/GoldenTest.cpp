// Pins the tracer's exact output on mid-sized drawings: the number of
// objects, their segment and point totals and a hash over every point, flag
// and colour. Any change of result, however small, breaks these; a faster
// tracer has to keep them.
#include "VectorizerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace golden {

constexpr int Side = 420;

void disc(TVectorizerImage& image, int cx, int cy, int r, uint8_t value)
{
    for (int y = std::max(0, cy - r); y < std::min(image.Height, cy + r + 1); ++y)
        for (int x = std::max(0, cx - r); x < std::min(image.Width, cx + r + 1); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                image.Row(y)[x] = value;
}

// Discs, rectangles, rings with holes and touching shapes of several
// colours, some reaching the border.
TVectorizerImage shapes()
{
    TVectorizerImage image = vzt::blank8(Side, Side);
    const int step = 42;
    for (int cy = step / 2; cy < Side; cy += step)
        for (int cx = step / 2; cx < Side; cx += step) {
            const int kind = (cx / step * 3 + cy / step) % 4;
            const uint8_t colour = uint8_t(kind == 3 ? 5 : 0);
            if (kind == 0) {
                disc(image, cx, cy, step / 3, colour);
            } else if (kind == 1) {
                vzt::fillRect(image, cx - step / 3, cy - step / 4, cx + step / 3, cy + step / 4, colour);
            } else {
                disc(image, cx, cy, step / 2 - 2, colour);
                disc(image, cx, cy, step / 6, 1);
                vzt::fillRect(image, cx + 4, cy - 3, cx + step / 2 + 1, cy + 3, 7);
            }
        }
    vzt::fillRect(image, 0, 0, 9, Side, 3);
    return image;
}

// Strokes 3 to 7 pixels wide across, down and on the diagonal, with rings,
// crossings and T-junctions.
TVectorizerImage strokes()
{
    TVectorizerImage image = vzt::blank8(Side, Side);
    const int step = 60;
    int width = 3;
    for (int c = step / 2; c < Side - step / 2; c += step, width = width == 7 ? 3 : width + 1) {
        for (int k = 4; k < Side - 4; ++k)
            for (int t = 0; t < width; ++t) {
                image.Row(c + t)[k] = 0;
                if (k < Side - c)
                    image.Row(k)[c + t] = 0;
            }
        const int r = step / 4;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                const int d = x * x + y * y;
                if (d <= r * r && d >= (r - width) * (r - width))
                    image.Row(c + step / 2 + y)[c + step / 2 + x] = 0;
            }
    }
    for (int k = 10; k < Side - 10; ++k)
        for (int t = 0; t < 4; ++t)
            image.Row(k)[std::min(Side - 1, k + t)] = 0;
    return image;
}

struct Summary : vzt::TraceHash {
    size_t objects = 0;
    int64_t segments = 0;
    size_t points = 0;
};

Summary summarise(const TVecList& list)
{
    Summary s;
    s.objects = list.size();
    for (const auto& o : list) {
        s.segments += o->Count;
        s.points += o->Points.size();
        s.mixObject(*o);
    }
    return s;
}

struct Golden {
    const char* name;
    bool surface;
    bool shapeImage;
    bool fullColour;
    size_t objects;
    int64_t segments;
    size_t points;
    uint64_t hash;
    int passes;  // thinning passes; past 20 the run asks once to go on
};

} // namespace golden

namespace {

using namespace golden;

TEST(Golden, TracesOfFixedDrawingsStayExactlyTheSame)
{
    const Golden cases[] = {
        { "surface shapes", true, true, false, 200, 994, 3182, 0xf88f891537e89cdull, 0 },
        { "line strokes", false, false, false, 53, 183, 602, 0x1cb38be2e75083f0ull, 35 },
        { "surface strokes", true, false, false, 34, 305, 949, 0xcad48f79a57a0e13ull, 0 },
        { "surface shapes 24", true, true, true, 200, 994, 3182, 0xf88f891537e89cdull, 0 },
        { "line strokes 24", false, false, true, 53, 183, 602, 0x1cb38be2e75083f0ull, 35 },
    };
    for (const Golden& g : cases) {
        SCOPED_TRACE(g.name);
        vzt::Tracing t;
        t.retry = true;
        TVectorizerImage image = g.shapeImage ? shapes() : strokes();
        ImageVectorizer& tracer = g.fullColour ? t.make24(vzt::fullColour(image)) : t.make8(std::move(image));
        if (g.surface)
            tracer.VectorizeSurfaces(1);
        else
            tracer.VectorizeLines();
        const Summary s = summarise(t.objects);
        EXPECT_TRUE(t.warnings.empty());
        EXPECT_EQ(s.objects, g.objects);
        EXPECT_EQ(s.segments, g.segments);
        EXPECT_EQ(s.points, g.points);
        EXPECT_EQ(s.value, g.hash) << std::hex << s.value;
        EXPECT_EQ(tracer.ThinningPasses, g.passes);
        EXPECT_EQ(t.questions.size(), g.passes > 20 ? 1u : 0u);
    }
}

} // namespace
