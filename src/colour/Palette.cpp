/*
 * Changes palette entries in place and keeps the use colour and the colour count. The setters for
 * one entry go through GetColorData, which keeps only the low 8 bits of the index, so 256 reaches
 * entry 0 and -1 entry 255, and leave the work to the entry's own method. They touch neither
 * number, so a caller that fills entries this way has to set them itself. SetUseColor and
 * AddGradation can raise the count to cover the use colour.
 */
#include "colour/Palette.h"

#include <algorithm>

TPalette::TPalette() = default;
TPalette::~TPalette() = default;

void TPalette::Assign(const TPalette& other)
{
    if (&other == this)
        return;
    for (int i = 0; i < EntryCount; ++i)
        Entries[size_t(i)].Assign(other.Entries[size_t(i)]);
    // Copied as they stand, not through SetUseColor, which could raise the count: a use colour of
    // 9 with a count of 5 arrives unchanged.
    UseColor = other.UseColor;
    ColorCount = other.ColorCount;
}

// The use colour is held to 256 and the count to the 256 entries, which is
// all a reader takes back. 0 stays 0 for palettes used as a list of colours;
// a design's palette holds at least 1 (its loader and paste see to it).
void TPalette::SetUseColor(uint16_t value)
{
    UseColor = std::min<uint16_t>(value, EntryCount);
    // A use colour of 20 raises a count of 10 to 21, while 5 leaves it at 10. At 255 and 256 the
    // count stops at 256.
    if (UseColor >= ColorCount)
        ColorCount = uint16_t(std::min<int>(UseColor + 1, EntryCount));
}

void TPalette::GetRGBQuads(uint32_t* destination, int n) const
{
    // A negative n writes nothing and an n above 256 writes 256 values, so the destination needs
    // room for no more than that.
    const int count = std::clamp(n, 0, EntryCount);
    for (int i = 0; i < count; ++i)
        destination[i] = Entries[size_t(i)].GetRGBQuad();
}

void TPalette::SetRGB(int index, uint8_t red, uint8_t green, uint8_t blue)
{
    GetColorData(index).SetRGB(red, green, blue);
}

void TPalette::SetPrinterColor(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    GetColorData(index).SetPrinterColor(page, number, red, green, blue);
}

void TPalette::SetPantone1000(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    GetColorData(index).SetPantone1000(page, number, red, green, blue);
}

void TPalette::SetPantoneDezudez(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green,
    uint8_t blue)
{
    GetColorData(index).SetPantoneDezudez(page, number, red, green, blue);
}

void TPalette::SetVQStandardColor(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green,
    uint8_t blue)
{
    GetColorData(index).SetVQStandardColor(page, number, red, green, blue);
}

void TPalette::SetVQDezudezColor(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green,
    uint8_t blue)
{
    GetColorData(index).SetVQDezudezColor(page, number, red, green, blue);
}

void TPalette::SetPantoneColor(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    GetColorData(index).SetPantoneColor(page, number, red, green, blue);
}

void TPalette::SetUserColor(int index, uint16_t unused, uint16_t page, uint8_t number, uint8_t red, uint8_t green,
    uint8_t blue, const QString* fileName, const QString* colorName, const QString* unused2, const QString* unused3)
{
    GetColorData(index).SetUserColor(unused, page, number, red, green, blue, fileName, colorName, unused2, unused3);
}

void TPalette::SetUserColor(int index, const TColorData& color) { GetColorData(index).AssignUserColor(color); }

void TPalette::SetPantoneColor2(int index, const TColorData& color)
{
    GetColorData(index).AssignPantoneColor(color);
}

void TPalette::GetHLS(int index, double& hue, double& lightness, double& saturation) const
{
    const TColorData& c = GetColorData(index);
    RGBToHLS(c.Red, c.Green, c.Blue, hue, lightness, saturation);
}

void TPalette::SetHLS(int index, double hue, double lightness, double saturation)
{
    uint8_t r, g, b;
    HLSToRGB(hue, lightness, saturation, r, g, b);
    // The colour is kept as whole 8-bit parts, so GetHLS may return slightly different values
    // afterwards.
    SetRGB(index, r, g, b);
}

void TPalette::SetOldEntries(const uint8_t* records, int count)
{
    SetRGB(0, 0, 0, 0);
    for (int i = 1; i < EntryCount; ++i) {
        // 225 records fill entries 1 to 225, and 226 to 255 become grey. With null records all of
        // 1 to 255 become grey.
        if (records && i <= count)
            Entries[size_t(i)].SetLegacyRecord(records + size_t(i - 1) * LegacyRecordSize);
        else
            SetRGB(i, uint8_t(i), uint8_t(i), uint8_t(i));
    }
}

void TPalette::AddGradation(int n, const uint8_t* indices, const uint8_t* steps)
{
    if (n <= 0 || !indices || !steps)
        return;
    // Each gradation takes as many entries as its step count, and the closing colour takes one
    // more: steps 4 and 3 need 8.
    int total = 1;
    for (int k = 0; k < n; ++k)
        total += steps[k];
    // For step counts of 1 or more the last entry written is UseColor + total. This is tested
    // before the first write, because GetColorData would wrap a higher index round to the start of
    // the palette.
    if (UseColor + total > EntryCount - 1)
        return;
    int d = UseColor + 1;
    for (int k = 0; k < n; ++k) {
        // Start and end colours are copied as whole entries; the steps between them get only red,
        // green and blue.
        const TColorData from = GetColorData(indices[k]);
        GetColorData(d++).Assign(from);
        const TColorData to = GetColorData(indices[k + 1]);
        const int s = steps[k];
        for (int i = 1; i < s; ++i) {
            // The division drops the fraction towards zero: 10 to 20 in 4 steps gives 12, 15 and
            // 17 between the ends, and 20 to 10 gives 18, 15 and 13.
            const auto step = [&](uint8_t c0, uint8_t c1) { return uint8_t(c0 + i * (c1 - c0) / s); };
            SetRGB(d++, step(from.Red, to.Red), step(from.Green, to.Green), step(from.Blue, to.Blue));
        }
    }
    GetColorData(d).Assign(GetColorData(indices[n]));
    UseColor = uint16_t(UseColor + total);
    if (UseColor >= ColorCount)
        ColorCount = uint16_t(UseColor + 1);
    if (ColorCount > 252)
        ColorCount = 252;
}
