// The combination sheet: four colourings (slots) of one design region. Each
// slot is a palette over the region's own indices; the design palette keeps
// a mirror of every slot's colours in a reserved block just below entry 252,
// so the palette window can show and edit them. A run permutes pool colours
// over the marked used colours of the free slots.
#pragma once

#include "colour/Palette.h"

#include <array>
#include <cstdint>
#include <vector>

class TColorData;

class TComboSheet {
public:
    static constexpr int SlotCount = 4;
    static constexpr int MaxUsed = 12;

    // The design-palette entry mirroring used colour i of slot k, for n used
    // colours; the block runs from 252 - 4n to 251.
    static int ReservedBase(int n) { return 252 - SlotCount * n; }
    static int ReservedEntry(int n, int slot, int i) { return ReservedBase(n) + slot * n + i; }

    // Every slot a copy of design; false (nothing kept) above 12 used colours.
    bool Init(const std::vector<uint8_t>& used, const TPalette& design);
    int UsedCount() const { return int(Used.size()); }
    // Slot k's used colours into its reserved entries of design.
    void CopySlotToPalette(int k, TPalette& design) const;
    void CopyAllToPalette(TPalette& design) const;
    // The design palette's entry a changed: below the block every slot takes
    // it; inside, the slot colour it mirrors (that slot becomes current).
    // Entries from 252 on are no slot's and are ignored (false).
    bool PaletteChanged(int a, const TPalette& design);

    int FixedCount() const;
    // Run state from the pool size and the current slot's marks; false when
    // there is nothing to permute.
    bool PrepareRun(int poolCount);
    // One play step: every free slot shows its combination of pool colours.
    // direction 2 forward, 1 backward, anything else stays.
    bool NextCombo(const std::vector<const TColorData*>& pool, uint8_t direction);
    // Slot k shows combination r (0-based) of the pool.
    void ShowCombination(int k, int32_t r, const std::vector<const TColorData*>& pool);

    std::vector<uint8_t> Used;  // palette indices of the region's used colours
    std::array<TPalette, SlotCount> Slots;
    std::array<std::vector<bool>, SlotCount> Marks;  // by used colour
    std::array<bool, SlotCount> Fixed {};
    std::array<int32_t, SlotCount> ShownPage {};  // 1-based, 0 = none yet
    int CurrentSlot = 0;
    int32_t RunPoolCount = 0;
    int32_t RunTargets = 0;
    int32_t ComboCount = 0;
    int32_t ComboStep = 0;
    int32_t ShownCombo = 0;
};
