/*
 * Turns a step number into colours for the target palette entries. Start fixes the sizes of a run;
 * Next then shows Step through either the ordered listing or a seeded random arrangement, notes it
 * in ShownStep and moves Step. AutoWaySteps and AutoWayPosition choose step numbers without
 * touching a run.
 */
#include "combo/ColorWayRun.h"

#include "colour/Palette.h"
#include "combo/Permutation.h"
#include "platform/RandomSource.h"

#include <algorithm>

bool TColorWayRun::Start(int32_t targetCount, int32_t poolCount)
{
    if (targetCount <= 0 || poolCount <= 0)
        return false;
    Step = 0;
    ShownStep = 0;
    StepTargets = targetCount;
    PoolCount = poolCount;
    StepCount = AutoStepCount(poolCount, targetCount);
    return true;
}

TColorWayRun::TStepResult TColorWayRun::Next(const std::vector<int>& targets,
    const std::vector<const TColorData*>& pool, TPalette& work, uint8_t direction)
{
    const int32_t targetCount = int32_t(targets.size());
    if (RandomMode(targetCount)) {
        // ShownStep is cleared and Step stays 0, so this call assigns no colours and the following
        // one shows step 0.
        if (Step == 0 && ShownStep != 0) {
            ShownStep = 0;
            return srBackToStart;
        }
        random(targets, pool, work);
    } else if (PoolCount >= StepTargets && StepTargets <= 12 && PoolCount > 0 && StepCount > 0
        && targetCount == StepTargets && int32_t(pool.size()) >= PoolCount) {
        // Step was moved after the last showing, so it may lie one outside the run: with 6 steps,
        // -1 becomes 5 and 6 becomes 0.
        if (Step < 0)
            Step = StepCount - 1;
        if (Step > StepCount - 1)
            Step = 0;
        ordered(targets, pool, work);
    } else {
        return srNothing;
    }
    ShownStep = Step + 1;
    if (direction == dirForward)
        ++Step;
    else if (direction == dirBackward)
        --Step;
    return srShown;
}

void TColorWayRun::ordered(const std::vector<int>& targets, const std::vector<const TColorData*>& pool, TPalette& work)
{
    uint8_t positions[48] = {};
    PermutationAt(positions, PoolCount, Step % StepCount, StepTargets);
    for (size_t j = 0; j < targets.size(); ++j)
        work.AssignColor(targets[j], *pool[positions[j]]);
}

void TColorWayRun::random(const std::vector<int>& targets, const std::vector<const TColorData*>& pool, TPalette& work)
{
    const int32_t m = int32_t(pool.size());
    if (m == 0)
        return;
    std::vector<bool> used(size_t(m), false);
    int32_t left = m;
    // Seeding with the step number makes a step repeat its arrangement when the run returns to it.
    platform::SeedRandom(uint32_t(Step));
    for (int target : targets) {
        // Once every pool colour is given, the next targets reuse them.
        if (left == 0) {
            std::fill(used.begin(), used.end(), false);
            left = m;
        }
        int32_t r = platform::Random31() % m;
        // Redrawing ends because left above 0 means some pool entry is still free.
        while (used[size_t(r)])
            r = platform::Random31() % m;
        used[size_t(r)] = true;
        --left;
        work.AssignColor(target, *pool[size_t(r)]);
    }
}

std::vector<int32_t> AutoWaySteps(int32_t first, int32_t count, int32_t stepCount)
{
    std::vector<int32_t> drawn;
    if (stepCount < count || stepCount <= 0)
        return drawn;
    std::vector<int32_t> held(size_t(std::max(count, 1)), 0);
    held[0] = first;
    for (int32_t i = first; i < count; ++i) {
        int32_t a = platform::Random15() % stepCount;
        while (std::find(held.begin(), held.begin() + i, a) != held.begin() + i)
            a = platform::Random15() % stepCount;
        held[size_t(i)] = a;
        drawn.push_back(a);
    }
    return drawn;
}

int32_t AutoWayPosition(int32_t a, int32_t stepCount)
{
    // Draws have 15 bits, so longer runs stretch them: with 95040 steps the factor is 2, and 1000
    // becomes 2000.
    return stepCount <= 40320 ? a : (stepCount / 32767) * a;
}
