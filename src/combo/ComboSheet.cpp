/*
 * Keeps four colourings of one region and steps them through the arrangements of a colour pool.
 * Init must come first, as it sizes the marks and copies the design palette into each slot.
 * PrepareRun then sets the target and combination counts that NextCombo and ShowCombination depend
 * on. These two change the slots only, and the copy methods carry the colours over to the design
 * palette.
 */
#include "combo/ComboSheet.h"

#include "combo/Permutation.h"

#include <algorithm>

bool TComboSheet::Init(const std::vector<uint8_t>& used, const TPalette& design)
{
    // Tested before anything is changed, so a refused call leaves the sheet as it was.
    if (used.size() > size_t(MaxUsed))
        return false;
    Used = used;
    for (int k = 0; k < SlotCount; ++k) {
        Slots[size_t(k)].Assign(design);
        Marks[size_t(k)].assign(used.size(), false);
        Fixed[size_t(k)] = false;
        ShownPage[size_t(k)] = 0;
    }
    CurrentSlot = 0;
    RunPoolCount = RunTargets = ComboCount = ComboStep = ShownCombo = 0;
    return true;
}

void TComboSheet::CopySlotToPalette(int k, TPalette& design) const
{
    const int n = UsedCount();
    for (int i = 0; i < n; ++i)
        design.AssignColor(ReservedEntry(n, k, i), Slots[size_t(k)].GetColorData(Used[size_t(i)]));
}

void TComboSheet::CopyAllToPalette(TPalette& design) const
{
    for (int k = 0; k < SlotCount; ++k)
        CopySlotToPalette(k, design);
}

bool TComboSheet::PaletteChanged(int a, const TPalette& design)
{
    const int n = UsedCount();
    if (a < 0 || a >= 252)
        return false;
    if (a < ReservedBase(n)) {
        for (TPalette& slot : Slots)
            slot.AssignColor(a, design.GetColorData(a));
        return true;
    }
    // With 5 used colours the block starts at 232, so entry 245 has offset 13: slot 2, colour 3.
    // With none the block starts at 252 and the branch above has returned, so n is not 0 here.
    const int o = a - ReservedBase(n);
    const int k = o / n;
    CurrentSlot = k;
    Slots[size_t(k)].AssignColor(Used[size_t(o % n)], design.GetColorData(a));
    return true;
}

int TComboSheet::FixedCount() const { return int(std::count(Fixed.begin(), Fixed.end(), true)); }

bool TComboSheet::PrepareRun(int poolCount)
{
    ComboStep = 0;
    // The current slot's marks set the target count for the whole run.
    RunTargets = int32_t(std::count(Marks[size_t(CurrentSlot)].begin(), Marks[size_t(CurrentSlot)].end(), true));
    if (poolCount > MaxUsed || RunTargets == 0) {
        ComboCount = 0;
        return false;
    }
    RunPoolCount = poolCount;
    ComboCount = PermutationCount(poolCount, RunTargets);
    return ComboCount > 0;
}

void TComboSheet::ShowCombination(int k, int32_t r, const std::vector<const TColorData*>& pool)
{
    uint8_t positions[MaxUsed] = {};
    PermutationAt(positions, int32_t(pool.size()), r, RunTargets);
    // Marked colours take the chosen pool colours in order. The loop ends at the run's target
    // count, even if this slot has more marks.
    int j = 0;
    const std::vector<bool>& marks = Marks[size_t(k)];
    for (size_t i = 0; i < marks.size() && j < RunTargets; ++i)
        if (marks[i])
            Slots[size_t(k)].AssignColor(Used[i], *pool[positions[j++]]);
    ShownPage[size_t(k)] = r + 1;
}

bool TComboSheet::NextCombo(const std::vector<const TColorData*>& pool, uint8_t direction)
{
    const int32_t p = int32_t(pool.size());
    const int f = SlotCount - FixedCount();
    if (p < RunTargets || p > MaxUsed || p == 0 || f == 0 || ComboCount <= 0 || RunTargets <= 0)
        return false;
    // The last step from 0. Ten combinations over four free slots give (10 - 1) / 4 = 2, and
    // stepping past either end wraps to the other.
    const int32_t last = (ComboCount - 1) / f;
    if (ComboStep < 0)
        ComboStep = last;
    else if (ComboStep > last)
        ComboStep = 0;
    int j = 0;
    for (int k = 0; k < SlotCount; ++k) {
        if (Fixed[size_t(k)])
            continue;
        // Free slots show consecutive combinations. In the example above step 2 shows 8, 9, 0 and
        // 1, the remainder filling up the last step from the start.
        ShowCombination(k, (f * ComboStep + j) % ComboCount, pool);
        ShownCombo = f * ComboStep + j + 1;
        ++j;
    }
    // Moved after showing, so ComboStep is the step the next call will show.
    if (direction == 2)
        ++ComboStep;
    else if (direction == 1)
        --ComboStep;
    return true;
}
