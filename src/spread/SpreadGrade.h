// The colour grade of the spread fill: two to five palette colours with a
// number of steps between neighbours, and the RGB table of every step.
// Plain data and rules, no window: the spread fill window edits it, the
// canvas side paints from its table.
//
// The colour count lives with the slider of the window (positions 0..n);
// position p in 1..n-1 stands for gap p-1.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class TPalette;

struct SpreadGrade {
    static constexpr int MaxColors = 5;
    static constexpr int LastEntry = 251;  // the highest palette entry a grade may take

    int Count = 2;  // n, 2..5
    std::array<uint8_t, MaxColors> Colors {1, 1, 1, 1, 1};
    std::array<uint8_t, MaxColors - 1> Gaps {1, 1, 1, 1};  // 1..255

    // 1 + the gaps of the n-1 segments.
    int StepCount() const;
    int GapSum() const;
    // Whether the grade may grow: always on full colour; on 256 colours the
    // use colour plus the gaps stays below 252.
    bool Fits(bool fullColour, int useColor) const;
    // Whether the whole table fits behind the use colour: base (use colour
    // + 1) + steps stays below 252.
    bool TableFits(bool fullColour, int useColor) const;

    // One palette pick at slider position p; returns the new position.
    int Pick(int position, uint8_t index);
    // "Delete" on the grade colour at slot (nothing with two colours).
    void DeleteSlot(int slot);
    // "Delete All": two colours of entry 1; gaps kept.
    void DeleteAll();
};

// The step colours (R in bits 0-7, G 8-15, B 16-23) of the grade over the
// RGB values of its colours: segment i runs c0 + k(c1 - c0)/g for k < g,
// then the last colour.
std::vector<uint32_t> BuildGradeTable(const SpreadGrade& grade, const std::array<uint32_t, SpreadGrade::MaxColors>& rgb);
std::vector<uint32_t> BuildGradeTable(const SpreadGrade& grade, const TPalette& palette);

// The slot of the grade strip under x for a strip of width px and n colours;
// the last pixels beyond n * (width / n) give slot n.
int GradeSlotAt(int x, int width, int count);

// What a gap edit showing v stores: v <= 2 gives 1, else v - 1, held to a
// byte. Also gives the value the edit should show after holding v to 1..255.
struct GapEditResult {
    int Shown = 0;
    uint8_t Gap = 1;
};
GapEditResult GapFromEdit(int shown);
