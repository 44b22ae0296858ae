// A tool window that fits nowhere on a small screen (taller or wider than
// the screen's free area, or with no place clear of the others) comes on
// screen with its top and left edges inside the area, wherever it was left
// or started: below or right of the screen too.
#include "viewer/ToolWindowPlaces.h"

#include <gtest/gtest.h>

namespace {

const QRect SmallScreenArea(0, 38, 1366, 700);  // a 1366 x 768 screen below a 38-pixel menu bar
const QRect SmallScreenPalette(8, 60, 206, 127);
constexpr int NowhereGap = 8;

struct NowhereCase {
    const char* what;
    QRect kept;
    QRect start;
    QList<QRect> tools;
    QRect expected;
};

class FitsNowhereTest : public ::testing::TestWithParam<NowhereCase> {};

TEST_P(FitsNowhereTest, ComesOnScreenWithItsTopAndLeftInside)
{
    const NowhereCase& c = GetParam();
    const QRect place
        = TToolWindowPlaces::ChoosePlace(c.kept, c.start, c.tools, {}, {}, c.tools.value(0), SmallScreenArea, SmallScreenArea, NowhereGap);
    EXPECT_EQ(place, c.expected) << c.what;
    EXPECT_GE(place.top(), SmallScreenArea.top()) << c.what;
    EXPECT_GE(place.left(), SmallScreenArea.left()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, FitsNowhereTest,
    ::testing::Values(
        NowhereCase { "taller than the screen, started below it", {}, QRect(8, 900, 383, 900), { SmallScreenPalette },
            QRect(8, 38, 383, 900) },
        NowhereCase { "taller than the screen, left below it", QRect(600, 1200, 383, 900), QRect(8, 195, 383, 900),
            { SmallScreenPalette }, QRect(600, 38, 383, 900) },
        NowhereCase { "taller than the screen, started above it", {}, QRect(8, -400, 383, 900), { SmallScreenPalette },
            QRect(8, 38, 383, 900) },
        NowhereCase { "wider than the screen, started right of it", {}, QRect(1400, 200, 1500, 300), { SmallScreenPalette },
            QRect(0, 200, 1500, 300) },
        NowhereCase { "as tall as the screen, every place taken, started below it", {}, QRect(300, 800, 383, 700),
            { SmallScreenPalette, QRect(222, 38, 1144, 700) }, QRect(300, 38, 383, 700) }));

// Shown, a window off the screen is brought in below the menu bar, and cut
// to the free area there when it is too big.
TEST(ToolWindowFit, AWindowOffTheScreenComesInUnderTheMenu)
{
    const struct {
        const char* what;
        QRect place;
        QRect expected;
    } cases[] = {
        { "below the screen", QRect(8, 900, 383, 900), QRect(8, 38, 383, 700) },
        { "under the menu bar", QRect(8, 0, 383, 900), QRect(8, 38, 383, 700) },
        { "right of the screen, brought in over the menu bar", QRect(1400, 800, 1500, 900), QRect(0, 38, 1366, 700) },
        { "right of the screen, short", QRect(1400, 10, 200, 100), QRect(1166, 38, 200, 100) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TToolWindowPlaces::Fit(c.place, QRect(0, 0, 1366, 738), 37, 0, 1365), c.expected) << c.what;
}

} // namespace
