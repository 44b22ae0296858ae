// The automatic colour-way run: which pool colour each target colour gets at
// a step. Steps over at most 12 pool colours and 12 targets list every
// ordered selection once; larger runs give each step a pseudo-random
// arrangement drawn from the step number, so a step always looks the same.
#pragma once

#include <cstdint>
#include <vector>

class TColorData;
class TPalette;

class TColorWayRun {
public:
    enum TStepResult { srNothing, srShown, srBackToStart };
    enum TDirection : uint8_t { dirStopped = 0, dirBackward = 1, dirForward = 2 };

    // False (the run cancelled, nothing changed) without targets or pool.
    bool Start(int32_t targetCount, int32_t poolCount);

    // Shows Step: the target entries of work (palette indices in chip
    // order) take pool colours. srBackToStart: a random run came back to
    // step 0, and the caller restores the starting colours.
    TStepResult Next(const std::vector<int>& targets, const std::vector<const TColorData*>& pool, TPalette& work,
        uint8_t direction);

    bool RandomMode(int32_t targetCount) const { return targetCount > 12 || PoolCount > 12; }

    int32_t PoolCount = 0;
    int32_t StepTargets = 0;
    int32_t StepCount = 0;
    int32_t Step = 0;
    int32_t ShownStep = 0;

private:
    void ordered(const std::vector<int>& targets, const std::vector<const TColorData*>& pool, TPalette& work);
    void random(const std::vector<int>& targets, const std::vector<const TColorData*>& pool, TPalette& work);
};

// The steps "Auto" keeps: first (0 or 1) entries stand for a way already
// kept, then distinct step numbers drawn from the program's random source
// until count numbers are held; none when the run has fewer steps than count.
std::vector<int32_t> AutoWaySteps(int32_t first, int32_t count, int32_t stepCount);
// The track-bar position that shows step a of a run of stepCount steps.
int32_t AutoWayPosition(int32_t a, int32_t stepCount);
