// A pattern fill shown far smaller than its size: a shape whose visible part
// holds more than 2048 x 2048 document pixels, drawn at 1/8 or smaller, is
// filled with its tile's mean colour; at exactly that many pixels, or at a
// larger scale, the tile itself shows.
#include "VecPaintTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecPainter.h"
#include "vector/VecPatternMask.h"

#include <gtest/gtest.h>

namespace {

using namespace vecpaint;

constexpr uint32_t Red = 0x0000FF, Blue = 0xFF0000;
// Three red columns and one blue: red 191, blue 63 (0x00BBGGRR).
constexpr uint32_t Mean = 0x3F00BF;

// A closed square path filled with a 4 x 4 tile of three red columns and
// one blue.
std::unique_ptr<TVecData> patternedSquare(int width, int height)
{
    auto object = polygonPath({ { 0, 0 }, { double(width), 0 }, { double(width), double(height) }, { 0, double(height) } },
        true);
    object->LineWidth = 0.5;
    object->LineColor = 0;
    object->HasPattern = 1;
    object->PatternTile = std::make_unique<TSarvikBitmap>();
    EXPECT_TRUE(object->PatternTile->Create(4, 4, nullptr, 24));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = object->PatternTile->KitHandle.row(y) + 3 * x;
            p[0] = x < 3 ? 0 : 255, p[1] = 0, p[2] = x < 3 ? 255 : 0;
        }
    return object;
}

struct Shown {
    const char* name;
    int width, height;  // of the square, in document pixels
    int zoomIn, zoomOut;
    bool mean;
};

const Shown Cases[] = {
    { "2048 x 2049 at 1/8", 2048, 2049, 1, 8, true },
    { "2048 x 2048 at 1/8: the tile", 2048, 2048, 1, 8, false },
    { "2049 x 2048 at 1/8", 2049, 2048, 1, 8, true },
    { "3000 x 3000 at 1/7: the tile", 3000, 3000, 1, 7, false },
    { "3000 x 3000 at 2/16", 3000, 3000, 2, 16, true },
    { "3000 x 3000 at 1/16", 3000, 3000, 1, 16, true },
};

void PrintTo(const Shown& c, std::ostream* os) { *os << c.name; }

class PatternFarOut : public testing::TestWithParam<Shown> {};

TEST_P(PatternFarOut, TakesTheTilesMeanColourOnlyPastBothThresholds)
{
    const Shown& c = GetParam();
    auto object = patternedSquare(c.width, c.height);
    kit::KitBitmap b = target(420, 420, 24);
    gdi::DeviceContext dc(b);
    TVecPaintSettings s;
    s.ZoomIn = c.zoomIn;
    s.ZoomOut = c.zoomOut;
    TVecPainter(dc.painter(), s).Draw(*object);
    dc.endPaint();
    // Well inside the square's picture.
    const int inside = c.width * c.zoomIn / c.zoomOut / 2;
    std::set<uint32_t> found;
    for (int y = inside - 8; y < inside + 8; ++y)
        for (int x = inside - 8; x < inside + 8; ++x)
            found.insert(pixel(b, x, y));
    if (c.mean) {
        EXPECT_EQ(found, (std::set<uint32_t> { Mean }));
    } else {
        // The tile's own colours, sampled at the scale.
        for (uint32_t v : found)
            EXPECT_TRUE(v == Red || v == Blue) << std::hex << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PatternFarOut, testing::ValuesIn(Cases),
    [](const testing::TestParamInfo<Shown>& info) { return std::to_string(info.index); });

TEST(PatternMeanColour, IsTheTilesAverageInColorRefOrder)
{
    auto object = patternedSquare(10, 10);
    EXPECT_EQ(PatternMeanColour(*object), Mean);
    object->PatternTile.reset();
    EXPECT_EQ(PatternMeanColour(*object), 0u);
}

} // namespace
