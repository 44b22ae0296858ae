// The grey pattern the after-processing tool shades with, read from a table
// (".apt") or a library item. The pattern repeats from the area's top-left
// corner, so only the part the area reaches is made: a source that claims a
// huge size is read a row at a time from its tiles and never costs more than
// one byte per pixel of the area.
#pragma once

#include "foundation/MessageCode.h"

#include <QString>
#include <array>
#include <cstdint>

class TPalette;
class TSarvikBitmap;
class TUnionBitmap;

// The level of each 8-bit source value: a table's values are its levels.
std::array<uint8_t, 256> TableLevels();
// A library item's value v takes the grey (b + g + r) / 3 of its palette's
// entry v + 1.
std::array<uint8_t, 256> LibraryItemLevels(const TPalette& palette);

// The source scaled to trunc(width x percent / 100) x trunc(height x percent
// / 100), at least 1 x 1, nearest neighbour, as levels (8 bits: levels of
// the value; 24 bits: (b + g + r) / 3), cut to areaWidth x areaHeight (at
// least 1 x 1). False for an empty source, another depth, or a failed read or
// allocation.
bool MakeShadePattern(TUnionBitmap& source, const std::array<uint8_t, 256>& levels, int percent,
    int32_t areaWidth, int32_t areaHeight, TSarvikBitmap& pattern);

// Reads path (a table by its extension, else a library item) into the
// pattern for an area, and the level that keeps the lightness: 0,
// ErrNoMemory, or the reader's code (ErrReadFile for an item without a
// raster piece).
TMessageCode LoadShadePattern(const QString& path, int percent, int32_t areaWidth, int32_t areaHeight,
    TSarvikBitmap& pattern, int& neutral);
