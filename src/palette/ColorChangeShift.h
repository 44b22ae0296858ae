// The pixel and palette work of the colour change tool's HLS/CMY shifts.
//
// 256 colours: the chosen colours' pixels move once to working entries above
// the palette's used entries; every later shift rewrites only those entries,
// always computed from the copy of the palette taken after the move, never
// from the previous shift.
//
// Full colour: every eligible pixel moves by one offset (reference colour
// minus target colour), read from the image as it was before the open
// history step, so repeated previews never accumulate.
//
// Invariant: the full-colour preview reads the before-state of the bitmap's
// current tile-undo step; the caller makes sure that step is the one the
// tool recorded.
#pragma once

#include "foundation/MessageCode.h"
#include "palette/ColorChangeArea.h"

#include <array>
#include <cstdint>

class TPalette;

// Working entries would pass entry 250.
constexpr TMessageCode ShiftInfoPaletteFull = 0xC0000001u;
// The current layer has no history step to read the before-state from.
constexpr TMessageCode ShiftWarnNoStep = 0x80000001u;

// Reference hue (degrees), lightness and saturation (0..1) of a group of
// palette entries.
struct ShiftReference {
    double Hue = 0;
    double Lightness = 0;
    double Saturation = 0;
};

// What the full-colour preview does to each eligible pixel.
struct ShiftOffsets {
    int Red = 0, Green = 0, Blue = 0;  // subtracted from each channel, then held within 0..255
    bool OneColour = false;  // only pixels of exactly Only move; others get their before-state
    std::array<uint8_t, 3> Only {};  // blue, green, red
};

class ColorChangeShift {
public:
    explicit ColorChangeShift(const ColorChangeTarget& target);

    // 8-bit image: every pixel inside the work-area mask (everywhere without
    // one; the layer mask is not consulted) becomes table[index]. Every
    // visited row is written back whole. 0 or ErrNoMemory (nothing changed).
    TMessageCode MoveToWorkingEntries(const std::array<uint8_t, 256>& table);

    // 24-bit image: the average colour (blue, green, red) of the pixels
    // inside the work-area mask (all without one), with 64-bit sums; black
    // when no pixel counts. 0 or ErrNoMemory (black).
    TMessageCode AverageColour(std::array<uint8_t, 3>& bgr);

    // 24-bit image: each visited pixel outside the layer mask and inside the
    // work-area mask gets its before-state colour moved by the offsets; the
    // others keep their current value. Every tile the visited rectangle
    // reaches is captured into the open step and marked changed. 0 or
    // ErrNoMemory (no pixel changed).
    TMessageCode Preview(const ShiftOffsets& offsets);

    // The rectangle the passes visit: the work area's, or the whole image.
    TileRect VisitedRect() const;

    // The reference of entries first .. first + n - 1: greys add only their
    // lightness, hues are kept within 180 degrees of the running mean; all
    // three are divided by n and the hue brought into 0..360.
    static ShiftReference Reference(const TPalette& palette, int first, int n);
    // Entries first .. first + n - 1 of palette become those of originals
    // shifted by (hue - reference hue, lightness - reference, saturation -
    // reference), lightness and saturation held within 0..1, as plain colours.
    static void ShiftHLS(const TPalette& originals, TPalette& palette, int first, int n, const ShiftReference& ref,
        double hue, double lightness, double saturation);
    // The same, moving red, green and blue by the difference between
    // (255 - c, 255 - m, 255 - y) and the reference colour, held within 0..255.
    static void ShiftCMY(const TPalette& originals, TPalette& palette, int first, int n, const ShiftReference& ref,
        double cyan, double magenta, double yellow);

private:
    ColorChangeTarget target_;
};
