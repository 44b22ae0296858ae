/*
 * Turns a table or library picture into an 8-bit grey pattern scaled by a percentage and cut to
 * the area. LoadShadePattern picks the reader by file extension and sets the neutral level;
 * MakeShadePattern then samples the source row by row, mapping 8-bit values through a level table
 * and averaging 24-bit pixels.
 */
#include "palette/ShadePattern.h"

#include "colour/ColorConversions.h"
#include "colour/Palette.h"
#include "files/AptFile.h"
#include "files/FileType.h"
#include "files/LibraryData.h"
#include "imaging/SampledRows.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "palette/AfterProcessing.h"

#include <algorithm>
#include <cmath>
#include <vector>

std::array<uint8_t, 256> TableLevels()
{
    std::array<uint8_t, 256> levels {};
    for (size_t v = 0; v < levels.size(); ++v)
        levels[v] = uint8_t(v);
    return levels;
}

std::array<uint8_t, 256> LibraryItemLevels(const TPalette& palette)
{
    std::array<uint8_t, 256> levels {};
    for (int v = 0; v < 256; ++v) {
        uint8_t r = 0, g = 0, b = 0;
        // Value 255 wraps to entry 0. An entry of red 30, green 60, blue 90 gives level 60; the
        // sum is formed as int, so it can't overflow a byte.
        UnpackRGB(palette.GetColorRef((v + 1) & 0xFF), r, g, b);
        levels[size_t(v)] = uint8_t((b + g + r) / 3);
    }
    return levels;
}

bool MakeShadePattern(TUnionBitmap& source, const std::array<uint8_t, 256>& levels, int percent,
    int32_t areaWidth, int32_t areaHeight, TSarvikBitmap& pattern)
{
    const bool eight = source.BitsPerPixel == 8;
    if ((!eight && source.BitsPerPixel != 24) || source.Width <= 0 || source.Height <= 0)
        return false;
    areaWidth = std::max<int32_t>(1, areaWidth);
    areaHeight = std::max<int32_t>(1, areaHeight);
    const double s = percent * 0.01;
    // At 50 percent a width of 101 gives 50; a percentage that truncates to 0 still gives one
    // pixel.
    const int32_t scaledW = std::max<int32_t>(1, int32_t(std::trunc(source.Width * s)));
    const int32_t scaledH = std::max<int32_t>(1, int32_t(std::trunc(source.Height * s)));
    const int32_t w = std::min(scaledW, areaWidth), h = std::min(scaledH, areaHeight);
    if (!pattern.Create(w, h, nullptr, 8))
        return false;
    // Only the pattern's top-left w x h part is made: rows of the scaled
    // source, each cut to w.
    TSampledRows rows(source, scaledW, scaledH, w);
    std::vector<uint8_t> row(size_t(w) * (eight ? 1 : 3));
    for (int32_t y = 0; y < h; ++y) {
        // The pattern already exists here, so a failed read leaves it partly filled; callers must
        // not use it after false.
        if (!rows.Read(y, row.data()))
            return false;
        uint8_t* out = pattern.KitHandle.row(y);
        if (eight) {
            for (int32_t x = 0; x < w; ++x)
                out[x] = levels[row[size_t(x)]];
        } else {
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = row.data() + 3 * size_t(x);
                out[x] = uint8_t((p[0] + p[1] + p[2]) / 3);
            }
        }
    }
    return true;
}

TMessageCode LoadShadePattern(const QString& path, int percent, int32_t areaWidth, int32_t areaHeight,
    TSarvikBitmap& pattern, int& neutral)
{
    if (GetFileTypeFromExt(FileExtension(path)) == ftApt) {
        // Set before loading, so neutral is written even when the read fails.
        neutral = AptNeutralLevel;
        TUnionBitmap table;
        if (const TMessageCode code = LoadAptPattern(path, table))
            return code;
        return MakeShadePattern(table, TableLevels(), percent, areaWidth, areaHeight, pattern) ? NoError
                                                                                               : ErrNoMemory;
    }
    neutral = LibraryNeutralLevel;
    std::unique_ptr<LibraryData::LibData> item = LibraryData::LoadItemData(path);
    // The cast also yields null for a null item, so one test covers a failed load and an item of
    // another kind. The item owns the image and must outlive the call below.
    auto* bitmap = dynamic_cast<LibraryData::LibraryBitmapData*>(item.get());
    if (!bitmap || !bitmap->Image || !bitmap->Palette)
        return ErrReadFile;
    return MakeShadePattern(*bitmap->Image, LibraryItemLevels(*bitmap->Palette), percent, areaWidth, areaHeight,
               pattern)
        ? NoError
        : ErrNoMemory;
}
