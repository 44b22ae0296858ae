// The arrangements an automatic colour-way run steps through and what a step
// does to the working palette.
#include "colour/Palette.h"
#include "combo/ColorWayRun.h"
#include "combo/Permutation.h"
#include "platform/RandomSource.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

namespace {

TEST(PermutationTest, RanksListTheOrderedSelectionsLexicographically)
{
    const std::array<std::pair<int, int>, 6> expected { { { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 2 }, { 2, 0 }, { 2, 1 } } };
    for (int rank = 0; rank < 6; ++rank) {
        // 99 is no valid position, so a slot left unwritten would show.
        uint8_t out[2] = { 99, 99 };
        // Each first choice has two followers, so rank 3 is 3 / 2 = 1 with remainder 1: first 1,
        // then the second of the remaining 0 and 2, giving (1, 2).
        PermutationAt(out, 3, rank, 2);
        EXPECT_EQ(std::make_pair(int(out[0]), int(out[1])), expected[size_t(rank)]) << "rank " << rank;
    }
    std::set<std::vector<uint8_t>> seen;
    // 10 * 9 * 8 * 7 = 5040 ordered selections, so a set of that size leaves no room for a repeat.
    for (int rank = 0; rank < 5040; ++rank) {
        std::vector<uint8_t> out(4);
        PermutationAt(out.data(), 10, rank, 4);
        seen.insert(out);
    }
    EXPECT_EQ(seen.size(), 5040u) << "10 over 4: every rank a different arrangement";
}

TEST(PermutationTest, StepCountsOfRuns)
{
    struct Row {
        int pool, targets, steps;
        bool random;
    };
    // Counts are ordered selections: 3 * 2 = 6 and 13 * 12 = 156. A pool of 12 still runs in order
    // while 13 goes random, however few its steps. 20 over 20 is held at 12 factorial, 479001600,
    // and too small a pool gives 0 steps though the start succeeds.
    for (const Row& row : { Row { 3, 2, 6, false }, Row { 12, 12, 479001600, false }, Row { 13, 2, 156, true },
             Row { 2, 3, 0, false }, Row { 20, 20, 479001600, true } }) {
        TColorWayRun run;
        ASSERT_TRUE(run.Start(row.targets, row.pool));
        EXPECT_EQ(run.StepCount, row.steps) << row.pool << "/" << row.targets;
        EXPECT_EQ(run.RandomMode(row.targets), row.random) << row.pool << "/" << row.targets;
    }
    TColorWayRun run;
    EXPECT_FALSE(run.Start(0, 3)) << "no targets";
    EXPECT_FALSE(run.Start(2, 0)) << "no pool";
}

// Each pool colour has its own red value, so a colour found in the palette tells which pool
// position it came from. The pool points into the array, so shortening it drops pointers and
// leaves the colours in place.
class ColorWayStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < int(colours.size()); ++i) {
            colours[size_t(i)].SetRGB(uint8_t(10 * i + 5), uint8_t(i), 200);
            pool.push_back(&colours[size_t(i)]);
        }
    }
    uint32_t poolRef(int i) const { return colours[size_t(i)].GetColorRef(); }
    std::array<TColorData, 16> colours;
    std::vector<const TColorData*> pool;
    TPalette work;
};

TEST_F(ColorWayStepTest, OrderedStepsGiveTheTargetsThePoolPositionsAndWrap)
{
    pool.resize(3);
    TColorWayRun run;
    ASSERT_TRUE(run.Start(2, 3));
    const std::vector<int> targets { 7, 4 };
    const std::array<std::pair<int, int>, 6> expected { { { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 2 }, { 2, 0 }, { 2, 1 } } };
    for (int step = 0; step < 6; ++step) {
        ASSERT_EQ(run.Next(targets, pool, work, TColorWayRun::dirForward), TColorWayRun::srShown);
        EXPECT_EQ(run.ShownStep, step + 1);
        EXPECT_EQ(work.GetColorRef(7), poolRef(expected[size_t(step)].first)) << step;
        EXPECT_EQ(work.GetColorRef(4), poolRef(expected[size_t(step)].second)) << step;
    }
    // A step is shown first and the direction applied afterwards. Six forward calls left the step
    // at 6, which wraps to 0 and shows as 1; moving back then leaves -1.
    run.Next(targets, pool, work, TColorWayRun::dirBackward);
    EXPECT_EQ(run.ShownStep, 1) << "forward past the last wraps to the first";
    EXPECT_EQ(run.Step, -1);
    // The -1 wraps to 5, shown as 6.
    run.Next(targets, pool, work, TColorWayRun::dirStopped);
    EXPECT_EQ(run.ShownStep, 6) << "backward from the first wraps to the last";
    EXPECT_EQ(run.Step, 5) << "stopped: the step stays";
}

TEST_F(ColorWayStepTest, MoreTargetsThanPoolChangeNothing)
{
    pool.resize(2);
    TColorWayRun run;
    ASSERT_TRUE(run.Start(3, 2));
    const uint32_t before = work.GetColorRef(5);
    // Three targets over two colours give no steps, so the palette is left alone.
    EXPECT_EQ(run.Next({ 5, 6, 7 }, pool, work, TColorWayRun::dirForward), TColorWayRun::srNothing);
    EXPECT_EQ(work.GetColorRef(5), before);
}

TEST_F(ColorWayStepTest, ARandomStepRepeatsAndStepZeroGoesBackToTheStart)
{
    pool.resize(13);
    TColorWayRun run;
    ASSERT_TRUE(run.Start(2, 13));
    const std::vector<int> targets { 3, 9 };
    run.Step = 40;
    platform::SeedRandom(1);
    ASSERT_EQ(run.Next(targets, pool, work, TColorWayRun::dirStopped), TColorWayRun::srShown);
    const std::pair first { work.GetColorRef(3), work.GetColorRef(9) };
    EXPECT_NE(first.first, first.second) << "distinct pool colours";
    // Another seed must not matter: the arrangement depends on the step, so stepping back to it
    // brings the same colours again.
    platform::SeedRandom(777);
    run.Next(targets, pool, work, TColorWayRun::dirStopped);
    EXPECT_EQ(std::make_pair(work.GetColorRef(3), work.GetColorRef(9)), first);
    run.Step = 0;
    // In a random run step 0 is not an arrangement but the return to the starting colours, so
    // nothing wraps here.
    EXPECT_EQ(run.Next(targets, pool, work, TColorWayRun::dirForward), TColorWayRun::srBackToStart);
    EXPECT_EQ(run.ShownStep, 0);
}

TEST_F(ColorWayStepTest, RandomTargetsBeyondThePoolReuseItsColours)
{
    pool.resize(13);
    TColorWayRun run;
    std::vector<int> targets;
    for (int i = 0; i < 20; ++i)
        targets.push_back(20 + i);
    ASSERT_TRUE(run.Start(20, 13));
    // Unlike an ordered run, a random one accepts 20 targets over 13 colours.
    run.Step = 3;
    ASSERT_EQ(run.Next(targets, pool, work, TColorWayRun::dirStopped), TColorWayRun::srShown);
    std::set<uint32_t> firstThirteen;
    // Only the first 13 targets are collected, since the other seven must repeat colours.
    for (int i = 0; i < 13; ++i)
        firstThirteen.insert(work.GetColorRef(20 + i));
    EXPECT_EQ(firstThirteen.size(), 13u) << "every pool colour once before any repeats";
}

TEST(AutoWaysTest, StyleNumberSixKeepsDistinctStepsOnlyWhenTheRunHasEnough)
{
    platform::SeedRandom(5);
    // The first argument is 1 when a way was kept before; step 1 is then left out of the draw and
    // five ways are asked for instead of six.
    EXPECT_TRUE(AutoWaySteps(1, 6, 5).empty()) << "5 steps: only the way kept before";
    const std::vector<int32_t> steps = AutoWaySteps(1, 6, 20);
    ASSERT_EQ(steps.size(), 5u) << "with the current colouring, six ways";
    std::set<int32_t> distinct(steps.begin(), steps.end());
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_EQ(distinct.count(1), 0u);
    EXPECT_EQ(AutoWaySteps(0, 6, 20).size(), 6u);
    EXPECT_EQ(AutoWayPosition(7, 40320), 7);
    // A large count is spread by dividing first: 479001600 / 32767 is 14618 in whole numbers,
    // times 7 is 102326. The smaller count above leaves 7 as it is.
    EXPECT_EQ(AutoWayPosition(7, 479001600), 7 * (479001600 / 32767));
}

} // namespace
