#include "files/DesignPalette.h"

#include "colour/BuiltInPalette.h"
#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/SarvikFileDetail.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/StatusProgress.h"
#include "imaging/UnionBitmap.h"
#include "platform/kit/KitBitmap.h"
#include "platform/kit/KitColor.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int ReducedColours = 250;

// The 20 fixed colours of a palette display at their places (entries 0 to
// 9 and 246 to 255); a full-colour display reports nothing in between.
struct FixedColour {
    int index;
    uint8_t red, green, blue;
};
constexpr FixedColour SystemColours[] = {
    { 0, 0, 0, 0 }, { 1, 128, 0, 0 }, { 2, 0, 128, 0 }, { 3, 128, 128, 0 }, { 4, 0, 0, 128 },
    { 5, 128, 0, 128 }, { 6, 0, 128, 128 }, { 7, 192, 192, 192 }, { 8, 192, 220, 192 }, { 9, 166, 202, 240 },
    { 246, 255, 251, 240 }, { 247, 160, 160, 164 }, { 248, 128, 128, 128 }, { 249, 255, 0, 0 },
    { 250, 0, 255, 0 }, { 251, 255, 255, 0 }, { 252, 0, 0, 255 }, { 253, 255, 0, 255 }, { 254, 0, 255, 255 },
    { 255, 255, 255, 255 },
};

void systemPalette(TPalette& palette)
{
    for (int i = 3; i <= 254; ++i)
        palette.SetRGB(i, 0, 0, 0);
    for (const FixedColour& c : SystemColours)
        if (c.index >= 3 && c.index <= 254)
            palette.SetRGB(c.index, c.red, c.green, c.blue);
    palette.SetRGB(0, 0, 0, 0);
    palette.SetRGB(1, 255, 255, 255);
    palette.SetRGB(2, 0, 0, 0);
    palette.SetRGB(255, 255, 255, 255);
}

} // namespace

QString DefaultPaletteFile()
{
    return ColorFolder + QStringLiteral("/Dezudez.fcr");
}

void PushPaletteToImage(TDesignDocument& document)
{
    document.ColorTable = designfile::PaletteQuads(*document.Palette);
    VQLayerImage* view = document.Layers;
    if (!view)
        return;
    view->RGBPalette = document.ColorTable;
    for (auto& layer : view->Layers)
        for (TUnionBitmap* bitmap : { layer->Image.get(), layer->Mask.get() })
            if (bitmap && bitmap->BitsPerPixel == 8 && !bitmap->Tiles[0].empty())
                bitmap->SetPalette(0, 256, document.ColorTable.data());
}

void SetImagePalette(TDesignDocument& document, bool shift)
{
    TUnionBitmap* image = document.Image();
    TPalette& palette = *document.Palette;
    std::array<RGBQUAD, 256> colours {};
    image->GetPalette(0, 256, colours.data());
    palette.SetRGB(0, 0, 0, 0);
    const int first = shift ? 2 : 0;
    for (int i = 0; i < ReducedColours; ++i) {
        const RGBQUAD& c = colours[size_t(i)];
        palette.SetRGB(first + i, c.red, c.green, c.blue);
    }
    palette.SetRGB(255, 255, 255, 255);
    PushPaletteToImage(document);
}

namespace {

// Runs visit(row, width) over every stored row of the level-0 tiles of an
// 8-bit image; changed tiles are marked. A loaded image has no history to
// keep, so this works on the stored rows. Blank tiles stay blank: their
// background index is visited once, as a row of one pixel, and takes the
// value the visit gives it. False when a tile cannot be had.
template <typename Visit>
bool forEachRow(TUnionBitmap& image, bool changes, Visit visit)
{
    if (image.BitsPerPixel != 8 || image.Tiles[0].empty() || !image.ActiveList)
        return false;
    const int32_t tiles = image.TileColumns * image.TileRows;
    const auto& states = image.TileStates[0];
    if (std::any_of(states.begin(), states.begin() + tiles, [](const TileState& s) { return s.Blank != 0; })) {
        uint8_t background = uint8_t(image.BackgroundColor & 0xFF);
        visit(&background, 1);
        if (changes)
            image.BackgroundColor = (image.BackgroundColor & ~0xFFu) | background;
    }
    for (int32_t tile = 0; tile < tiles; ++tile) {
        if (states[size_t(tile)].Blank)
            continue;
        if (image.ActiveList->OrderCount() > image.ActiveList->KeepCount)
            image.ReleaseTiles(-1);
        image.LockTile(tile);
        kit::KitBitmap& bitmap = image.Tiles[0][size_t(tile)]->KitHandle;
        const TileRect& rect = image.TileRects[0][size_t(tile)];
        if (!bitmap.allocated) {
            image.ReleaseTiles(0);
            return false;
        }
        for (int32_t y = 0; y < rect.height(); ++y)
            visit(bitmap.row(y), rect.width());
        if (changes)
            image.MarkTileChanged(tile);
    }
    image.ReleaseTiles(0);
    return true;
}

} // namespace

TMessageCode findUsedColor(TDesignDocument& document, bool shift)
{
    TUnionBitmap* image = document.Image();
    std::array<bool, 256> used {};
    const bool walked = image && forEachRow(*image, shift, [&](uint8_t* row, int32_t width) {
        if (shift)
            for (int32_t x = 0; x < width; ++x)
                row[x] = uint8_t(row[x] + 2);
        for (int32_t x = 0; x < width; ++x)
            used[row[x]] = true;
    });
    if (!walked) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("DesignPalette"), QStringLiteral("TMainImageForm::findUsedColor"),
            __LINE__);
        return ErrNoMemory;
    }
    // The highest design colour in use becomes the use colour, and the
    // entries up to it count as the palette: the palette window whitens the
    // entries past the count, so no colour in use may lie there.
    for (int value = 251; value >= 1; --value)
        if (used[size_t(value)]) {
            document.Palette->SetUseColor(uint16_t(value));
            document.Palette->SetColorCount(uint16_t(value + 1));
            break;
        }
    return 0;
}

// A two-colour picture as an 8-bit image of the same two colours: a 1-bit
// image keeps only its indices through the conversions that follow, which
// would draw it in black.
TMessageCode TwoColoursToEight(TDesignDocument& document)
{
    TUnionBitmap* image = document.Image();
    if (!image || image->BitsPerPixel != 1)
        return 0;
    RGBQUAD palette[256] {};
    image->GetPalette(0, 2, palette);
    const int32_t width = image->Width, height = image->Height;
    // Rows as the 8-bit image lays them out, padded to four bytes: a
    // line write reads the whole padded row.
    const size_t stride = size_t(kit::bytesPerLineFor(width, 8));
    std::vector<uint8_t> indices(stride * size_t(height));
    if (!image->BeginLineAccess())
        return ErrNoMemory;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = image->ReadLine(y);
        if (!row) {
            image->EndLineAccess();
            return ErrNoMemory;
        }
        uint8_t* to = indices.data() + size_t(y) * stride;
        for (int32_t x = 0; x < width; ++x)
            to[x] = uint8_t(row[x >> 3] >> (7 - (x & 7)) & 1);
    }
    image->EndLineAccess();
    // The written tiles are held until the line access ends.
    if (!image->Create(width, height, palette, 8) || !image->BeginLineAccess())
        return ErrNoMemory;
    for (int32_t y = 0; y < height; ++y)
        image->WriteLineData(y, indices.data() + size_t(y) * stride);
    image->EndLineAccess();
    image->MarkAllChanged();
    return 0;
}

TMessageCode CompactForeignColours(TDesignDocument& document)
{
    TUnionBitmap* image = document.Image();
    std::array<bool, 256> used {};
    if (!image || !forEachRow(*image, false, [&](uint8_t* row, int32_t width) {
            for (int32_t x = 0; x < width; ++x)
                used[row[x]] = true;
        }))
        return ErrNoMemory;
    int highest = 0;
    for (int i = 0; i < 256; ++i)
        if (used[size_t(i)])
            highest = i;
    if (highest < ReducedColours)
        return 0;
    // The colours in use from 0, in index order; entries of one colour
    // become one.
    std::array<RGBQUAD, 256> old {}, renumbered {};
    image->GetPalette(0, 256, old.data());
    std::array<uint8_t, 256> map {};
    int count = 0;
    for (int i = 0; i < 256; ++i) {
        if (!used[size_t(i)])
            continue;
        const RGBQUAD& c = old[size_t(i)];
        int k = 0;
        while (k < count
            && !(renumbered[size_t(k)].red == c.red && renumbered[size_t(k)].green == c.green
                && renumbered[size_t(k)].blue == c.blue))
            ++k;
        if (k == count)
            renumbered[size_t(count++)] = c;
        map[size_t(i)] = uint8_t(k);
    }
    if (count > ReducedColours) {
        if (!image->ChangeColorResolution(8, kit::ColorResOptimizedPalette, ReducedColours, nullptr))
            return ErrNoMemory;
        document.LoadNotice = InfoPictureColoursReduced;
        return 0;
    }
    if (!forEachRow(*image, true, [&](uint8_t* row, int32_t width) {
            for (int32_t x = 0; x < width; ++x)
                row[x] = map[row[x]];
        }))
        return ErrNoMemory;
    image->SetPalette(0, 256, renumbered.data());
    return 0;
}

TMessageCode ReduceToPalette(TDesignDocument& document)
{
    TUnionBitmap* image = document.Image();
    if (!image->ChangeColorResolution(8, kit::ColorResOptimizedPalette, ReducedColours, nullptr, StatusProgress)) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("DesignPalette"), QStringLiteral("ReduceToPalette"), __LINE__);
        return ErrNoMemory;
    }
    SetImagePalette(document, true);
    return findUsedColor(document, true);
}

bool WidenToFullColour(TDesignDocument& document)
{
    TUnionBitmap* image = document.Image();
    if (image->BitsPerPixel == 24)
        return true;
    return image->ChangeColorResolution(24, kit::ColorResOptimizedPalette, 256, nullptr);
}

void ApplyDefaultFullColourPalette(TDesignDocument& document)
{
    TPalette& palette = *document.Palette;
    if (palette.GetColorRef(1) != 0)
        return;
    LoadDefaultPalette(palette);
}

void LoadDefaultPalette(TPalette& palette)
{
    if (!palette.LoadFromFile(DefaultPaletteFile()))
        systemPalette(palette);
}

void ApplyDesignPalette(TDesignDocument& document)
{
    if (!document.Palette->LoadFromFile(DefaultPaletteFile()))
        SetBuiltInDesignPalette(*document.Palette);
}
