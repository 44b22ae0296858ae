// The pen window's colour restore after an undo brought the palette back.
#include "pens/PenManager.h"

#include "colour/Palette.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"

#include <gtest/gtest.h>

namespace {

// Restoring the pen's two colours after the palette came back from an undo.
struct PenColourCase {
    const char* name;
    uint32_t firstShown, secondShown;  // colours the pen shows
    uint8_t expectFirst, expectSecond;
    uint16_t expectUseColor;
};

const PenColourCase penColourCases[] = {
    // Palette: entry 2 red, 3 green, 4 blue; use colour 4.
    { "StillInPlace", 0x0000FF, 0x00FF00, 2, 3, 4 },
    { "MovedWithinTheUsedEntries", 0xFF0000, 0x0000FF, 4, 2, 4 },
    { "MissingColoursAreAppended", 0x123456, 0x654321, 5, 6, 6 },
};

class PenColourTest : public ::testing::Test, public ::testing::WithParamInterface<PenColourCase> {};

TEST_P(PenColourTest, RestoreFirstSecondColors)
{
    const PenColourCase& c = GetParam();
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    TMainImageForm form;
    ASSERT_TRUE(form.FormCreate());
    form.Palette->SetRGB(2, 255, 0, 0);
    form.Palette->SetRGB(3, 0, 255, 0);
    form.Palette->SetRGB(4, 0, 0, 255);
    form.Palette->SetUseColor(4);
    TPenManagerForm pen;
    pen.FirstShapeColor = c.firstShown;
    pen.SecondShapeColor = c.secondShown;
    pen.RestoreFirstSecondColors(2, 3, form.Palette->GetUseColor());
    EXPECT_EQ(pen.FirstColorIndex, c.expectFirst);
    EXPECT_EQ(pen.SecondColorIndex, c.expectSecond);
    EXPECT_EQ(form.Palette->GetUseColor(), c.expectUseColor);
    EXPECT_EQ(form.Palette->GetColorRef(pen.FirstColorIndex), c.firstShown);
    EXPECT_EQ(form.Palette->GetColorRef(pen.SecondColorIndex), c.secondShown);
}

INSTANTIATE_TEST_SUITE_P(Cases, PenColourTest, ::testing::ValuesIn(penColourCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(PenColoursTest, PenWindowOffersItsColoursWhileItExists)
{
    {
        TPenManagerForm pen;
        EXPECT_EQ(PenColours, &pen);
        pen.TwoColorMode = 1;
        pen.FirstColorIndex = 7;
        pen.SecondColorIndex = 9;
        EXPECT_TRUE(PenColours->PaintsTwoColours());
        EXPECT_EQ(PenColours->FirstPenColour(), 7);
        EXPECT_EQ(PenColours->SecondPenColour(), 9);
    }
    EXPECT_EQ(PenColours, nullptr);
}

} // namespace
