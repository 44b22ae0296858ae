// Progress blocks in a status-bar panel: where they go, how many, and the
// clearing at the end of a run.
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

const QRgb Navy = qRgb(0, 0, 128);

class StatusProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.resize(600, 22);
        bar.Panels = {TStatusPanel {100, {}}, TStatusPanel {50, {}}, TStatusPanel {126, {}}};
    }

    QRgb at(int x, int y) { return bar.Canvas().pixel(x, y); }

    // Left edges of the navy runs on row 10.
    std::vector<int> blockLefts()
    {
        std::vector<int> lefts;
        for (int x = 0; x < bar.Canvas().width(); ++x)
            if (at(x, 10) == Navy && (x == 0 || at(x - 1, 10) != Navy))
                lefts.push_back(x);
        return lefts;
    }

    TStatusBar bar;
};

TEST_F(StatusProgressTest, AreaFollowsThePanelsBeforeIt)
{
    TStatusProgress progress(&bar, 2);
    EXPECT_EQ(progress.AreaLeft(), 154);
    EXPECT_EQ(progress.AreaWidth(), 126);
    bar.Panels[0].Width = 80;
    progress.UpdatePanel();
    EXPECT_EQ(progress.AreaLeft(), 134);
}

TEST_F(StatusProgressTest, AFullRunDrawsTenNineWideBlocks)
{
    TStatusProgress progress(&bar, 2);
    progress.SetMax(50);
    for (int i = 1; i <= 50; ++i)
        progress.SetPosition(progress.Position + 1);

    std::vector<int> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back(154 + 12 * i);
    EXPECT_EQ(blockLefts(), expected);
    EXPECT_EQ(at(154 + 8, 10), Navy);
    EXPECT_NE(at(154 + 9, 10), Navy);  // 3-pixel gap
    EXPECT_EQ(at(154, 4), Navy);
    EXPECT_EQ(at(154, 16), Navy);
    EXPECT_NE(at(154, 3), Navy);
    EXPECT_NE(at(154, 17), Navy);
    EXPECT_EQ(progress.Position, 50);
}

TEST_F(StatusProgressTest, BlocksGrowInProportionAlsoBeyondTheMaximum)
{
    TStatusProgress progress(&bar, 2);
    progress.SetMax(100);
    progress.SetPosition(50);  // span 60: 5 blocks
    EXPECT_EQ(blockLefts().size(), 5u);
    progress.SetPosition(200);  // span 240: 20 blocks, past the panel's share
    EXPECT_EQ(blockLefts().size(), 20u);
}

TEST_F(StatusProgressTest, FinishDrawsTheRestThenClearsToTheFace)
{
    TStatusProgress progress(&bar, 2);
    progress.SetMax(10);
    progress.SetPosition(3);
    progress.Finish();
    EXPECT_TRUE(blockLefts().empty());
    EXPECT_EQ(at(154, 10), bar.ButtonFace().rgb());
    EXPECT_EQ(at(154 + 12 * 9 + 8, 10), bar.ButtonFace().rgb());
    EXPECT_EQ(progress.Position, 0);
    EXPECT_EQ(progress.BlockCounter(), 9);  // kept until the next SetMax
}

TEST_F(StatusProgressTest, ANonPositiveMaximumDrawsNothing)
{
    TStatusProgress progress(&bar, 2);
    for (const double maximum : {0.0, -5.0}) {
        progress.SetMax(maximum);
        progress.SetPosition(1000);
        EXPECT_TRUE(blockLefts().empty());
    }
}

TEST_F(StatusProgressTest, ANewRunStartsAgainFromTheFirstBlockAfterSetMax)
{
    TStatusProgress progress(&bar, 2);
    progress.SetMax(10);
    progress.Finish();
    // Without SetMax the counter still stands at the last block: nothing new.
    progress.SetPosition(5);
    EXPECT_TRUE(blockLefts().empty());
    progress.SetMax(10);
    progress.SetPosition(5);  // span 60: 5 blocks
    EXPECT_EQ(blockLefts(), (std::vector<int> {154, 166, 178, 190, 202}));
}

TEST_F(StatusProgressTest, AFarOvershootStopsAtTheBarsEdge)
{
    TStatusProgress progress(&bar, 2);
    progress.SetMax(1);
    progress.SetPosition(1e12);
    // Blocks from 154 in steps of 12 up to the last that starts inside 600.
    EXPECT_EQ(blockLefts().size(), 38u);
    EXPECT_EQ(progress.BlockCounter(), 37);
    EXPECT_EQ(progress.Position, 1e12);
    progress.SetMax(1);
    progress.Clear();
    progress.SetPosition(std::nan(""));
    EXPECT_TRUE(blockLefts().empty());
}

} // namespace
