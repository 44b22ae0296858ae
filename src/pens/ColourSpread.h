// The colour spread on a palette: a run of graded colours from a first to a
// second colour appended after the palette's last used entry. Design colours
// live at indices up to 251, so the run never goes beyond 251: a grade that
// does not fit is shortened, and a palette whose use colour is already 251
// (or beyond) has no room at all.
#pragma once

#include "foundation/MessageCode.h"

#include <cstdint>

class TPalette;

constexpr TMessageCode InfoNoPaletteRoom = 0xC0000001u;
constexpr int32_t SpreadGradeLimit = 70;
constexpr int32_t LastDesignColour = 251;

// min(70, 251 - use colour), never below 0.
int32_t SpreadGradeMax(const TPalette& palette);

struct TSpreadResult {
    bool Made = false;  // the run was appended
    uint8_t First = 0;  // the run's ends, when made
    uint8_t Second = 0;
    int32_t Grade = 0;  // the grade used (shortened when it did not fit)
    TMessageCode Message = 0;  // InfoNoPaletteRoom when shortened or impossible
};

// Appends a copy of first, grade - 2 colours graded towards second and a
// copy of second after the use colour, which grows by the grade.
TSpreadResult MakeSpreadColors(TPalette& palette, uint8_t first, uint8_t second, int32_t grade);

// After an undo or redo: the two ends are taken back from the history;
// when their colours are no longer the swatches' (COLORREFs), they are looked
// for among entries 0..count (the last match wins), and a colour not found is
// added after the use colour. True when the ends had to be found again, in
// which case the caller appends the run anew.
bool FindSpreadEnds(TPalette& palette, uint8_t& first, uint8_t& second, int32_t count, uint32_t firstSwatch,
    uint32_t secondSwatch);
