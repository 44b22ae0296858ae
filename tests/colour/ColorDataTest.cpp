/*
 * Checks the colour record, the free conversion functions and the closest-colour search through
 * small fixed examples. The record tests fill a TColorData through a setter or straight through
 * its public fields, then read back flags, components and the additional list, so they pin down
 * which state a setter clears and which it keeps. Packed colours appear in two byte orders, and
 * several expected numbers differ just by which end red sits at. The tests share no state and can
 * run in any order.
 */
#include "colour/ColorData.h"
#include "colour/SearchColor.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(ColorData, NewColourIsBlackWithAbsentValues)
{
    const TColorData c;
    EXPECT_EQ(c.Flags, 0);
    EXPECT_EQ(c.GetColorRef(), 0u);
    EXPECT_FALSE(c.HasColorName());
    EXPECT_FALSE(c.HasFileName());
    EXPECT_TRUE(c.AdditionalData.IsEmpty());
    for (double v : c.ColorValues)
        EXPECT_EQ(v, NoColorValue);
}

TEST(ColorData, SettersKeepProtectAndResetEverythingElse)
{
    TColorData c;
    c.SetProtect(true);
    c.Reserved1 = 7;
    c.Reserved2 = 8;
    c.Extra1 = c.Extra2 = c.Extra3 = -3;
    c.ColorName = QStringLiteral("old");
    c.FileName = QStringLiteral("old.lib");
    c.Flags |= ColorFlagColorName | ColorFlagFileName | ColorKindPantone;
    c.AdditionalData.Add(1, 1, 1, "x");
    c.Page = 44;

    // The fields above are filled with leftovers first, so this call has something to clear. Of
    // the old flags just the protect bit survives.
    c.SetRGB(10, 20, 30);
    EXPECT_EQ(c.Flags, ColorFlagProtect);
    EXPECT_EQ(c.Page, 0);
    EXPECT_EQ(c.Reserved1, 0);
    EXPECT_EQ(c.Reserved2, 0);
    EXPECT_EQ(c.Extra1, 0);
    EXPECT_EQ(c.Extra3, 0);
    EXPECT_FALSE(c.HasColorName());
    EXPECT_FALSE(c.HasFileName());
    EXPECT_TRUE(c.AdditionalData.IsEmpty());
    // The components are also kept as doubles; RGB has no fourth component, so that slot holds
    // 999.0.
    EXPECT_EQ(c.ColorValues, (std::array<double, 4> { 10, 20, 30, 999.0 }));
    // Red is the low byte here, giving 0x1E140A, while the quad below has blue as the low byte,
    // giving 0x0A141E.
    EXPECT_EQ(c.GetColorRef(), 10u | 20u << 8 | 30u << 16);
    EXPECT_EQ(c.GetRGBQuad(), 0x000A141Eu);
}

TEST(ColorData, KindSettersTable)
{
    struct Case {
        // A member pointer lets one loop drive all these setters, which share the signature page,
        // number, red, green, blue.
        void (TColorData::*set)(uint16_t, uint8_t, uint8_t, uint8_t, uint8_t);
        uint16_t kind;
    };
    const Case cases[] = {
        { &TColorData::SetPrinterColor, 0 },
        { &TColorData::SetPantone1000, 1 },
        { &TColorData::SetPantoneDezudez, 2 },
        { &TColorData::SetVQStandardColor, 3 },
        { &TColorData::SetVQDezudezColor, 4 },
        { &TColorData::SetPantoneColor, 5 },
    };
    for (const Case& k : cases) {
        // A new object each round keeps the kind of one setter from leaking into the next. Page
        // 300 does not fit a byte, so it also proves that the page is not narrowed.
        TColorData c;
        (c.*k.set)(300, 7, 1, 2, 3);
        EXPECT_EQ(c.GetType(), k.kind);
        EXPECT_EQ(c.Page, 300);
        EXPECT_EQ(c.Number, 7);
        EXPECT_EQ(c.Red, 1);
        EXPECT_EQ(c.Blue, 3);
    }
}

TEST(ColorData, UserColourSetsFlagsForGivenTexts)
{
    TColorData c;
    const QString file = QStringLiteral("my.lib");
    // The first argument, 99, does not show up in Flags. The null name leaves the name flag clear,
    // while the file text sets its own flag.
    c.SetUserColor(99, 5, 6, 1, 2, 3, &file, nullptr);
    EXPECT_EQ(c.Flags, ColorFlagUser | ColorFlagFileName);
    EXPECT_EQ(c.GetFileName(), file);
    EXPECT_FALSE(c.HasColorName());
}

TEST(ColorData, TypeAndProtectBits)
{
    TColorData c;
    c.SetProtect(true);
    // The type covers the low 15 bits and protect is the top bit, so 0x7FFF with protect gives
    // 0xFFFF.
    c.SetType(0x7FFF);
    EXPECT_EQ(c.GetFlags(), 0xFFFF);
    EXPECT_EQ(c.GetType(), 0x7FFF);
    // SetType replaces all 15 bits instead of adding to them, so name, file and user flags are
    // lost unless the caller puts GetType() into the new value.
    c.SetType(3);
    EXPECT_EQ(c.GetFlags(), 0x8003);
    EXPECT_TRUE(c.GetProtect());
    c.SetProtect(false);
    EXPECT_EQ(c.GetFlags(), 3);
}

TEST(ColorData, AssignIsDeepAndVariantsAddTheirBits)
{
    TColorData source;
    source.SetVQStandardColor(20, 1, 9, 8, 7);
    // The text is written straight to the field and the name flag stays clear in source. The copy
    // still ends up with the flag, so Assign derives it from the text.
    source.ColorName = QStringLiteral("red");
    source.AdditionalData.Add(100, 3, 2, "abcd");

    TColorData copy;
    // A leftover in the target shows that Assign also clears what the source does not have.
    copy.FileName = QStringLiteral("stale");
    copy.Assign(source);
    EXPECT_EQ(copy.Flags, 3 | ColorFlagColorName);
    EXPECT_FALSE(copy.HasFileName());
    source.ColorName = QStringLiteral("changed");
    source.AdditionalData.Clear();
    EXPECT_EQ(copy.GetColorName(), QStringLiteral("red"));
    ASSERT_NE(copy.AdditionalData.Find(100), nullptr);

    TColorData user;
    user.AssignUserColor(copy);
    EXPECT_EQ(user.Flags, 3 | ColorFlagColorName | ColorFlagUser);
    TColorData dtp;
    dtp.AssignPantoneColor(copy);
    // The kind bits are combined, not replaced: 3 | 6 gives 7.
    EXPECT_EQ(dtp.GetKind(), 3 | 6);
    EXPECT_EQ(copy.Flags, 3 | ColorFlagColorName);
}

TEST(ColorData, IsSameRules)
{
    TColorData a;
    a.SetVQDezudezColor(1005, 3, 10, 20, 30);
    TColorData b(a);
    // Equal bytes are enough, even when the double values differ.
    b.ColorValues[3] = 1.0;
    EXPECT_TRUE(a.IsSame(b)) << "same bytes, different ColorValues";

    b.SetVQDezudezColor(1005, 3, 11, 20, 30);
    EXPECT_FALSE(a.IsSame(b)) << "different bytes and values";
    // Red is still 11 against 10, so equality now rests on the second way to match: the same
    // Reserved1 and the same double values. Changing Reserved1 below breaks it.
    b.ColorValues = a.ColorValues;
    EXPECT_TRUE(a.IsSame(b)) << "different bytes, same Reserved1 and values";
    b.Reserved1 = 1;
    EXPECT_FALSE(a.IsSame(b));

    b = a;
    b.Page = 1006;
    EXPECT_FALSE(a.IsSame(b));

    b = a;
    a.Flags |= ColorFlagColorName;
    b.Flags |= ColorFlagColorName;
    a.ColorName = QStringLiteral("Navy");
    b.ColorName = QStringLiteral("navy");
    EXPECT_FALSE(a.IsSame(b)) << "names compare case-sensitively";
    b.ColorName = QStringLiteral("Navy");
    EXPECT_TRUE(a.IsSame(b));

    // The list of the object the call is made on decides, so the comparison is not symmetric and
    // callers must mind which side they call it on.
    a.AdditionalData.Add(200, 4, 1, "\1\2\3\4");
    EXPECT_FALSE(a.IsSame(b));
    EXPECT_TRUE(b.IsSame(a)) << "an empty additional list equals anything";
}

TEST(ColorData, LegacyFlags)
{
    // The low four bits pass through. Values from 16 to 127 gain 0x4000 and values from 128 gain
    // 0xC000: 0x96 keeps its 6 and becomes 0xC006.
    const std::pair<uint16_t, uint16_t> cases[] = {
        { 0, 0 }, { 15, 15 }, { 16, 0x4000 }, { 0x13, 0x4003 }, { 127, 0x400F }, { 128, 0xC000 }, { 0x96, 0xC006 },
    };
    for (auto [value, expected] : cases) {
        TColorData c;
        c.SetLegacyFlags(value);
        EXPECT_EQ(c.Flags, expected) << value;
    }
}

TEST(ColorData, LegacyRecord)
{
    struct Case {
        // Byte 0 selects the kind, bytes 1 to 3 are the components, bytes 4 and 5 the page with
        // its low byte first, and byte 6 the number. Old kinds are renumbered and their pages
        // moved, as in 1 to 3 with page 11 to 20. The unknown kind 7 loses page and number but
        // keeps its colour.
        uint8_t record[8];
        uint16_t flags, page;
        uint8_t number, red, green, blue;
    };
    const Case cases[] = {
        // 6-bit components widen to 8 bits: 63 -> 255, 32 -> 130, 1 -> 4.
        { { 0, 63, 32, 1, 0x34, 0x12, 9, 0xEE }, 0, 0x1234, 9, 255, 130, 4 },
        { { 1, 0, 0, 0, 11, 0, 2, 0 }, 3, 20, 2, 0, 0, 0 },
        { { 2, 0, 0, 0, 12, 0, 2, 0 }, 4, 1012, 2, 0, 0, 0 },
        { { 7, 10, 10, 10, 5, 0, 3, 0 }, 0, 0, 0, 40, 40, 40 },
    };
    for (const Case& k : cases) {
        TColorData c;
        c.Reserved1 = 1;
        c.SetLegacyRecord(k.record);
        EXPECT_EQ(c.Flags, k.flags);
        EXPECT_EQ(c.Page, k.page);
        EXPECT_EQ(c.Number, k.number);
        EXPECT_EQ(c.Red, k.red);
        EXPECT_EQ(c.Green, k.green);
        EXPECT_EQ(c.Blue, k.blue);
        EXPECT_EQ(c.Reserved1, 0);
        EXPECT_EQ(c.ColorValues[0], k.red);
        EXPECT_EQ(c.ColorValues[3], NoColorValue);
    }
}

TEST(ColorConversions, HlsExamplesAndRoundTrip)
{
    double h, l, s;
    // Grey has no hue, so NoHue is returned in its place. Lightness comes before saturation in
    // these argument lists.
    RGBToHLS(128, 128, 128, h, l, s);
    EXPECT_EQ(h, NoHue);
    EXPECT_EQ(s, 0.0);
    EXPECT_DOUBLE_EQ(l, 128.0 / 255.0);

    uint8_t r, g, b;
    HLSToRGB(0, 0.5, 1, r, g, b);
    EXPECT_EQ((std::array<int, 3> { r, g, b }), (std::array<int, 3> { 255, 0, 0 }));
    HLSToRGB(240, 0.5, 1, r, g, b);
    EXPECT_EQ((std::array<int, 3> { r, g, b }), (std::array<int, 3> { 0, 0, 255 }));
    // 0.5 * 255 is 127.5, and the fraction is cut off, not rounded.
    HLSToRGB(NoHue, 0.5, 0, r, g, b);
    EXPECT_EQ((std::array<int, 3> { r, g, b }), (std::array<int, 3> { 127, 127, 127 }));

    RGBToHLS(0, 255, 0, h, l, s);
    EXPECT_DOUBLE_EQ(h, 120.0);
    // Red is the maximum and blue exceeds green, so the raw hue is 60 * (0 - 128) / 255, about
    // -30, which becomes about 330.
    RGBToHLS(255, 0, 128, h, l, s);
    EXPECT_GT(h, 300.0) << "negative hues wrap to below 360";

    // Truncation loses at most one step per component on the way back.
    for (int v = 0; v < 256; v += 17) {
        const uint8_t in[3] = { uint8_t(v), uint8_t(255 - v), uint8_t(v / 2) };
        RGBToHLS(in[0], in[1], in[2], h, l, s);
        HLSToRGB(h, l, s, r, g, b);
        EXPECT_NEAR(r, in[0], 1);
        EXPECT_NEAR(g, in[1], 1);
        EXPECT_NEAR(b, in[2], 1);
    }
}

TEST(ColorConversions, HlsToRgbSurvivesAbsurdInput)
{
    uint8_t r, g, b;
    // No results are compared; the calls just have to return. Converting a NaN or an out-of-range
    // double to an integer is undefined in C++.
    HLSToRGB(1e300, 1e300, 5, r, g, b);
    HLSToRGB(-720, -3, 2, r, g, b);
    HLSToRGB(std::numeric_limits<double>::quiet_NaN(), 0.5, 1, r, g, b);
    SUCCEED();
}

TEST(ColorConversions, PackedForms)
{
    // Bits above the low eight are dropped, so 0x112 counts as 0x12 and cannot spill into green.
    EXPECT_EQ(PackRGB(0x112, 0x34, 0x56), 0x563412u);
    uint8_t r, g, b;
    UnpackRGB(0x563412, r, g, b);
    EXPECT_EQ(r, 0x12);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(b, 0x56);
    EXPECT_EQ(RGBQuadToColorRef(0xFF112233u), 0x00332211u);
    EXPECT_EQ(ColorRefToRGBQuad(0x00332211u), 0x00112233u);
    EXPECT_EQ(HLSToColorRef(0, 0.5, 1), 0x0000FFu);
    EXPECT_EQ(HLSToRGBQuad(0, 0.5, 1), 0xFF0000u);
    double h, l, s;
    // The same number is pure blue as a quad, hue 240, and pure red as a ColorRef, hue 0.
    RGBQuadToHLS(0x0000FF, h, l, s);
    EXPECT_DOUBLE_EQ(h, 240.0);
    ColorRefToHLS(0x0000FF, h, l, s);
    EXPECT_DOUBLE_EQ(h, 0.0);
}

TEST(ColorConversions, ContrastColour)
{
    EXPECT_EQ(GetContrastColor(0x808080), 0u);
    EXPECT_EQ(GetContrastColor(0x7F7F7F), 0xFFFFFFu);
    EXPECT_EQ(GetContrastColor(0xFF000000u | 0x7F7F7F), 0xFFFFFFu) << "the top byte does not count";
}

TEST(SearchColor, KeepsTheClosestCandidate)
{
    TSearchColor search(10, 10, 10);
    // The results fit a sum of squared differences: 4, then 2, then 4 again, which is no
    // improvement and returns 0.
    EXPECT_EQ(search.Compare(12, 10, 10), 1);
    EXPECT_EQ(search.Compare(11, 11, 10), 1);
    EXPECT_EQ(search.Compare(10, 12, 10), 0);
    EXPECT_EQ(search.Compare(30, 30, 30), 0);
    EXPECT_EQ(search.Compare(10, 10, 11), 1);
    EXPECT_EQ(search.BestSum, 1);
    // Callers must act on the return value 2, because BestSum still describes the earlier
    // candidate.
    EXPECT_EQ(search.Compare(10, 10, 10), 2);
    EXPECT_EQ(search.BestSum, 1) << "an exact match leaves the best values";
}

} // namespace
