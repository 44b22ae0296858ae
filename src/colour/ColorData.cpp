/*
 * Holds the copying, comparing and setting of one colour in memory. The public colour setters pass
 * through ResetForSetter, which wipes the previous texts, items and extra fields before the new
 * values go in. Flags carries the kind, the user and protect bits and the name flags together, so
 * most methods here either build it or have to preserve part of it.
 */
#include "colour/ColorData.h"

TColorData::TColorData() = default;
// Declaring the copy operations leaves the class without implicit moves, so std::move on a colour
// copies it.
TColorData::TColorData(const TColorData& other) = default;
TColorData& TColorData::operator=(const TColorData& other) = default;
TColorData::~TColorData() = default;

void TColorData::Assign(const TColorData& source)
{
    if (&source == this)
        return;
    *this = source;
    // Texts can be set without their flags, so a copy raises the flag of each text it holds. A
    // flag without a text is not lowered.
    if (ColorName)
        Flags |= ColorFlagColorName;
    if (FileName)
        Flags |= ColorFlagFileName;
}

void TColorData::AssignUserColor(const TColorData& source)
{
    Assign(source);
    Flags |= ColorFlagUser;
}

void TColorData::AssignPantoneColor(const TColorData& source)
{
    Assign(source);
    Flags |= ColorKindDtp;
}

bool TColorData::IsSame(const TColorData& other) const
{
    if (Flags != other.Flags || Page != other.Page || Number != other.Number)
        return false;
    const bool sameBytes = Red == other.Red && Green == other.Green && Blue == other.Blue;
    // Different bytes alone do not make two colours differ; Reserved1 or ColorValues must differ
    // as well. With equal bytes neither of those is looked at.
    if (!sameBytes && (Reserved1 != other.Reserved1 || ColorValues != other.ColorValues))
        return false;
    // Flags are equal by now, so testing one side is enough. An absent name and an empty one count
    // as different.
    if ((Flags & ColorFlagColorName) && ColorName != other.ColorName)
        return false;
    if ((Flags & ColorFlagFileName) && FileName != other.FileName)
        return false;
    return AdditionalData.Equals(other.AdditionalData);
}

void TColorData::ResetForSetter(uint16_t type, uint16_t page, uint8_t number, uint8_t red, uint8_t green,
    uint8_t blue)
{
    ClearNames();
    AdditionalData.Clear();
    Reserved1 = 0;
    Reserved2 = 0;
    Extra1 = Extra2 = Extra3 = 0;
    // Goes through SetType so that a protected colour stays protected when it is given a new
    // value.
    SetType(type);
    Page = page;
    Number = number;
    Red = red;
    Green = green;
    Blue = blue;
    Fourth = 0;
    ColorValues = { double(red), double(green), double(blue), NoColorValue };
}

void TColorData::SetRGB(uint8_t red, uint8_t green, uint8_t blue)
{
    ResetForSetter(ColorKindPlain, 0, 0, red, green, blue);
}

void TColorData::SetPrinterColor(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    // Shares the plain kind with SetRGB; a page other than 0 is what marks a printer colour.
    ResetForSetter(ColorKindPlain, page, number, red, green, blue);
}

void TColorData::SetPantone1000(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    ResetForSetter(ColorKindPantone1000Old, page, number, red, green, blue);
}

void TColorData::SetPantoneDezudez(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    ResetForSetter(ColorKindPantoneDezudezOld, page, number, red, green, blue);
}

void TColorData::SetVQStandardColor(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    ResetForSetter(ColorKindStandard, page, number, red, green, blue);
}

void TColorData::SetVQDezudezColor(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    ResetForSetter(ColorKindDezudez, page, number, red, green, blue);
}

void TColorData::SetPantoneColor(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue)
{
    ResetForSetter(ColorKindPantone, page, number, red, green, blue);
}

void TColorData::SetUserColor(uint16_t, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue,
    const QString* fileName, const QString* colorName, const QString*, const QString*)
{
    uint16_t type = ColorFlagUser;
    if (fileName)
        type |= ColorFlagFileName;
    if (colorName)
        type |= ColorFlagColorName;
    // The reset drops the old texts, so the new ones are stored after it. The pointers must
    // therefore not refer to this object's own FileName or ColorName.
    ResetForSetter(type, page, number, red, green, blue);
    if (fileName)
        FileName = *fileName;
    if (colorName)
        ColorName = *colorName;
}

void TColorData::SetLegacyRecord(const uint8_t record[8])
{
    // Fills the low bits from the high ones so that 63 reaches 255; a plain shift would stop at
    // 252.
    const auto widen = [](uint8_t v) { return uint8_t((v << 2) | (v >> 4)); };
    const uint8_t kind = record[0];
    // A record of an unknown kind keeps its colour but becomes plain, with page and number 0.
    const bool known = kind <= ColorKindPantoneDezudezOld;
    const uint16_t page = known ? uint16_t(record[4] | record[5] << 8) : 0;
    const uint8_t number = known ? record[6] : 0;
    ResetForSetter(0, page, number, widen(record[1]), widen(record[2]), widen(record[3]));
    // Assigned directly, which also clears the protect bit that ResetForSetter keeps. Flags and
    // Page both have to be in place before ConvertLegacyKind, which works from them.
    Flags = known ? kind : 0;
    ConvertLegacyKind();
}

void TColorData::SetLegacyFlags(uint16_t value)
{
    // Below 16 the value is a bare kind. 35 (0x23) becomes 0x4003, a user colour of kind 3, and
    // 131 (0x83) becomes 0xC003, the same with protection.
    if (value < 16)
        Flags = value;
    else if (value < 128)
        Flags = uint16_t((value & ColorKindMask) | ColorFlagUser);
    else
        Flags = uint16_t((value & ColorKindMask) | ColorFlagUser | ColorFlagProtect);
}

void TColorData::SetProtect(bool protect)
{
    Flags = protect ? uint16_t(Flags | ColorFlagProtect) : uint16_t(Flags & ~ColorFlagProtect);
}

void TColorData::ClearNames()
{
    FileName.reset();
    ColorName.reset();
}

uint32_t TColorData::GetRGBQuad() const
{
    // Widened before shifting, so a Fourth of 128 or more does not run into the sign bit of an
    // int.
    return uint32_t(Blue) | uint32_t(Green) << 8 | uint32_t(Red) << 16 | uint32_t(Fourth) << 24;
}

void TColorData::SetRGBQuad(uint32_t value)
{
    // Sets just the four bytes; ColorValues keeps its earlier numbers.
    Blue = uint8_t(value);
    Green = uint8_t(value >> 8);
    Red = uint8_t(value >> 16);
    Fourth = uint8_t(value >> 24);
}
