// Pins the fitting's exact output on random point runs: free-hand strokes
// of real coordinates with jitter, and pixel-centre paths as the tracer
// makes them, under several tolerances. The hashes were taken from the
// plain fitting; a faster one has to reproduce every bit of every record.
#include "support/PinHash.h"
#include "vectorizer/BezierCurveApproximator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace bezierrandom {

struct Generator {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    int below(int n) { return int(next() % uint32_t(n)); }
    double unit() { return double(next()) / 4294967296.0; }
};

// From the start the recorded hashes were taken with.
struct FitHash : lumora::test::PinHash {
    FitHash() : PinHash(1469598103934665603ull) {}
    using PinHash::mix;
    void mix(const BezierCurvePoints& c)
    {
        for (const tagDPOINT& p : { c.P0, c.P1, c.P2, c.P3 }) {
            mix(p.x);
            mix(p.y);
        }
        mix(c.StartBend);
        mix(c.EndBend);
        mix(c.JoinBend);
        mix(uint64_t(c.StartStraight) << 8 | c.EndStraight);
    }
};

// A stroke of real coordinates turning slowly, with jitter; or a path of
// pixel centres stepping to one of the eight neighbours.
void fill(BezierCurveApproximator& fit, Generator& g, int count, bool pixels)
{
    double x = 100 * g.unit(), y = 100 * g.unit(), heading = 6.283 * g.unit();
    int px = g.below(50), py = g.below(50), d = g.below(8);
    for (int i = 0; i < count; ++i) {
        if (pixels) {
            static constexpr int Dx[8] = { 1, 1, 0, -1, -1, -1, 0, 1 }, Dy[8] = { 0, -1, -1, -1, 0, 1, 1, 1 };
            if (g.below(4) == 0)
                d = (d + (g.below(2) ? 1 : 7)) % 8;
            px += Dx[d], py += Dy[d];
            fit.AddPoint({ px + 0.5, py + 0.5 });
        } else {
            heading += (g.unit() - 0.5) * 0.4;
            const double step = 0.5 + 3 * g.unit();
            x += step * std::cos(heading) + (g.unit() - 0.5) * 0.8;
            y += step * std::sin(heading) + (g.unit() - 0.5) * 0.8;
            fit.AddPoint({ x, y });
        }
    }
}

} // namespace bezierrandom

namespace {

using namespace bezierrandom;

TEST(BezierFitRandom, RandomRunsFitExactlyAsBefore)
{
    struct Case {
        uint64_t seed;
        int count;
        bool pixels;
        int16_t tolerance;
        uint64_t hash;
    };
    const Case cases[] = {
        { 1, 40, false, 1, 0x6ff82019815f0423ull },
        { 2, 300, false, 1, 0x2d6362bf0db51ac3ull },
        { 3, 300, false, 5, 0x4dfba96fdd42c0eull },
        { 4, 1000, false, 20, 0x86f239f951fe6340ull },
        { 5, 300, true, 1, 0x483c14fbd56b315bull },
        { 6, 2000, true, 1, 0x2213ae6af6a7be43ull },
        { 7, 500, true, 3, 0x61b5f6e913fef82full },
        { 8, 100, false, 0, 0xb18662f35b3d2447ull },
        { 9, 5, true, 1, 0xd0ab2385717fba6dull },
        { 10, 700, false, -2, 0xa219c23de4837462ull },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Generator g { c.seed };
        BezierCurveApproximator fit;
        fit.Tolerance = c.tolerance;
        bezierrandom::fill(fit, g, c.count, c.pixels);
        const int n = int(fit.Points.size());
        FitHash h;
        // Whole runs and pieces of them, as the emitters split paths.
        fit.FitRange(0, n);
        fit.FitRange(n / 3, n - n / 5);
        for (const BezierCurvePoints& curve : fit.Curves)
            h.mix(curve);
        h.mix(uint64_t(fit.Curves.size()));
        // Single spans, refused ones included.
        for (int k = 0; k < 40; ++k) {
            const int first = g.below(n), last = first + g.below(n - first + 1);
            BezierCurvePoints record;
            h.mix(uint64_t(fit.FitSegment(first, last, record)));
            h.mix(record);
        }
        EXPECT_EQ(h.value, c.hash) << std::hex << "0x" << h.value;
    }
}

} // namespace
