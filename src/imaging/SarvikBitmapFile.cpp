// Raster files through the kit, with the depth normalisation every loaded
// bitmap gets: 8-bit palettes keep pure white, deep colour becomes 24 bits.
#include "imaging/SarvikBitmap.h"

#include "platform/kit/Kit.h"
#include "platform/kit/KitFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// Colours a loaded 8-bit image may keep; indices 2 to 251 of a design.
constexpr int LoadedPaletteColors = 250;

// The distinct colours the pixels of an 8-bit bitmap use.
int usedColourCount(const kit::KitBitmap& bitmap)
{
    // Marks which palette indices occur in the pixels, so entries that no pixel uses are not
    // counted.
    std::array<bool, 256> used {};
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* row = bitmap.row(y);
        for (int32_t x = 0; x < bitmap.width; ++x)
            used[row[x]] = true;
    }
    // Indices are merged by colour: if 3 and 7 are both used and hold the same red, green and
    // blue, they count as one.
    std::vector<uint32_t> colours;
    for (int i = 0; i < 256; ++i) {
        if (!used[size_t(i)])
            continue;
        const kit::RgbQuad& c = bitmap.palette[i];
        const uint32_t colour = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        if (std::find(colours.begin(), colours.end(), colour) == colours.end())
            colours.push_back(colour);
    }
    return int(colours.size());
}

} // namespace

void TSarvikBitmap::normaliseDepthAfterLoad()
{
    // The view is brought to top-left first, so that the flip below turns rows whose order is
    // already settled.
    if (KitHandle.viewPerspective != kit::TopLeft)
        kit::ChangeViewPerspective(KitHandle, kit::TopLeft);
    if (Flipped == 1)
        kit::Flip(KitHandle);
    // Depths of 8 bits and less pass through unchanged, as does 24; a 16-bit or 32-bit picture
    // becomes 24-bit.
    const int bpp = KitHandle.bitsPerPixel;
    if (bpp > 8 && bpp != 24)
        kit::ChangeColorResolution(KitHandle, KitHandle, 24, kit::ColorResByteOrderBgr, nullptr, 0);
}

int TSarvikBitmap::LoadFromFileEx(const QString& path, bool direct, const kit::RowProgress& rows, bool keepColours)
{
    // The old picture goes before the file is opened, so a failed load leaves the bitmap without
    // pixels rather than with its former ones.
    Free();
    ColoursReduced = false;
    kit::FileInfo info;
    bool haveInfo = false;
    int rc;
    if (direct) {
        rc = kit::LoadFile(path, KitHandle, 0, nullptr, rows);
    } else {
        if (kit::GetFileInfo(path, info) != kit::Success || info.width < 0 || info.height < 0)
            return 0;
        haveInfo = true;
        rc = kit::LoadFile(path, KitHandle, 0, &info, rows);
    }
    if (rc != kit::Success || !KitHandle.allocated) {
        kit::FreeBitmap(KitHandle);
        return 0;
    }
    normaliseDepthAfterLoad();
    // The count has to come before the reduction, which rewrites the palette. 250 used colours
    // leave ColoursReduced false, 251 set it.
    if (KitHandle.bitsPerPixel == 8 && !keepColours) {
        ColoursReduced = usedColourCount(KitHandle) > LoadedPaletteColors;
        RGBQUAD palette[256];
        kit::GetPalette(KitHandle, 0, 256, palette);
        for (RGBQUAD& e : palette)
            e.reserved = 2;
        protectedToEight(kit::ColorResOptimizedPalette, palette, LoadedPaletteColors);
    }
    // Read only now, because the steps above may have changed the depth.
    takeSizeFromHandle();
    // A direct load has no file info and takes the handle's resolution, as does a file whose info
    // gives none above zero.
    Resolution = haveInfo && info.xResolution > 0 ? info.xResolution : KitHandle.xResolution;
    return 1;
}

int TSarvikBitmap::LoadTileFromFile(const QString& path, int32_t x, int32_t y, int32_t width, int32_t height,
    uint16_t bpp, int32_t dpi)
{
    Free();
    if (kit::LoadFileTile(path, KitHandle, x, y, width, height) != kit::Success || !KitHandle.allocated) {
        kit::FreeBitmap(KitHandle);
        return 0;
    }
    normaliseDepthAfterLoad();
    // Unlike LoadFromFileEx, a tile passes no palette and no colour limit, and leaves
    // ColoursReduced alone.
    if (KitHandle.bitsPerPixel == 8)
        protectedToEight(kit::ColorResOptimizedPalette, nullptr, 0);
    Resolution = dpi;
    takeSizeFromHandle();
    return 1;
}

bool TSarvikBitmap::SaveToFile(const QString& path, kit::FileFormat format, int32_t dpi, int quality,
    const kit::RowProgress& rows)
{
    if (!KitHandle.allocated)
        return false;
    // The resolution is stamped on the handle, not just in the file, and stays there after the
    // save; the Resolution field keeps its value.
    KitHandle.xResolution = dpi;
    KitHandle.yResolution = dpi;
    return kit::SaveFile(path, KitHandle, format, BitsPerPixel, quality, rows) == kit::Success;
}
