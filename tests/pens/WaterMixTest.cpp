// The water pen's mix on a 5 x 5 full-colour picture whose blue channel is
// 10 x column^2 + 20 x row (green and red zero), pen colour blue 200.
#include "pens/WaterMix.h"

#include "platform/RandomSource.h"

#include <gtest/gtest.h>

namespace {

WaterRows picture()
{
    WaterRows rows;
    rows.Width = rows.Height = rows.ImageWidth = rows.ImageHeight = 5;
    rows.Pixels.assign(5 * 5 * 3, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            rows.Pixels[size_t(y * 5 + x) * 3] = uint8_t(10 * x * x + 20 * y);
    return rows;
}

// Blue of row y after mixing columns first .. last of it.
std::vector<int> mixRow(const WaterSettings& settings, int y, int first, int last)
{
    const WaterRows before = picture();
    std::vector<uint8_t> row(before.At(0, y), before.At(0, y) + 15);
    WaterMixRun(before, y, first, last, settings, row.data());
    std::vector<int> blue;
    for (int x = 0; x < 5; ++x) {
        blue.push_back(row[size_t(x) * 3]);
        EXPECT_EQ(row[size_t(x) * 3 + 1], 0);
        EXPECT_EQ(row[size_t(x) * 3 + 2], 0);
    }
    return blue;
}

WaterSettings settingsOf(int mode, double c, double e, int density = 3)
{
    WaterSettings s;
    s.Mode = mode;
    s.Color = c;
    s.Effect = e;
    s.Density = density;
    s.Pen[0] = 200;
    return s;
}

TEST(WaterMixTest, FunctionsMixAsTheirFormulasSay)
{
    // Row 2 reads blue 40, 50, 80, 130, 200; means read the rows as they were.
    struct Case {
        const char* name;
        WaterSettings settings;
        int first, last;
        std::vector<int> blue;
    };
    const Case cases[] = {
        // Pure: (1 - e) p + e ((1 - c) p + c pen) = p + e c (pen - p).
        { "pure half", settingsOf(wmPure, 0.5, 1.0), 0, 4, { 120, 125, 140, 165, 200 } },
        { "pure no effect", settingsOf(wmPure, 0.5, 0.0), 0, 4, { 40, 50, 80, 130, 200 } },
        // Simple, no colour: the 3 x 3 mean; at the edge only pixels inside.
        { "simple mean", settingsOf(wmSimple, 0.0, 1.0), 0, 4, { 45, 57, 87, 137, 165 } },
        // Simple, half effect, only columns 1 .. 3 written.
        { "simple half", settingsOf(wmSimple, 0.0, 0.5), 1, 3, { 40, 53, 83, 133, 200 } },
        // Diffuse, no colour: the 7 x 7 mean, here the whole picture.
        { "diffuse mean", settingsOf(wmDiffuse, 0.0, 1.0), 2, 2, { 40, 50, 100, 130, 200 } },
        // Average with density 1 is the 3 x 3 mean whatever c and e are.
        { "average", settingsOf(wmAverage, 0.9, 0.1, 1), 0, 4, { 45, 57, 87, 137, 165 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixRow(c.settings, 2, c.first, c.last), c.blue) << c.name;
}

TEST(WaterMixTest, SpatterTakesAPixelWithinTwoAndRepeatsWhenSeeded)
{
    const WaterSettings settings = settingsOf(wmSpatter, 0.0, 1.0);
    platform::SeedRandom(5);
    const std::vector<int> first = mixRow(settings, 2, 0, 4);
    platform::SeedRandom(5);
    EXPECT_EQ(mixRow(settings, 2, 0, 4), first);
    // Every value is one the picture holds within two pixels.
    for (int x = 0; x < 5; ++x) {
        bool found = false;
        for (int v = 0; v < 5; ++v)
            for (int u = std::max(0, x - 2); u <= std::min(4, x + 2); ++u)
                found = found || first[size_t(x)] == 10 * u * u + 20 * v;
        EXPECT_TRUE(found) << "column " << x << " got " << first[size_t(x)];
    }
}

} // namespace
