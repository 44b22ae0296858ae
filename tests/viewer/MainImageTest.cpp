// The document window's history calls and the pen window's colour restore.
#include "viewer/MainImage.h"

#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "support/TestSupport.h"
#include "viewer/PenManager.h"
#include "views/VQLayerImage.h"

#include <gtest/gtest.h>

namespace {

class MainImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        RGBQUAD colors[256] {};
        ASSERT_TRUE(view.Create(40, 10, 8, kit::paletteIndexColor(1), colors));
    }
    lumora::test::ScratchDir scratch;
    VQLayerImage view;
};

TEST_F(MainImageTest, WindowsAreNumberedByARisingCount)
{
    const int32_t start = MainImageCount;
    { TMainImageForm first; EXPECT_EQ(first.CanvasNo, start); }
    TMainImageForm second;
    EXPECT_EQ(second.CanvasNo, start + 1);
    EXPECT_EQ(MainImageCount, start + 2);
    EXPECT_EQ(second.CanvasSize.DPI, 160);
    EXPECT_EQ(second.Undo->GetDepth(), 100);
}

TEST_F(MainImageTest, ActivationBindsTheHistoryAndClosingClearsTheActiveWindow)
{
    {
        TMainImageForm form;
        form.iMainImage = &view;
        ASSERT_TRUE(form.FormCreate());
        form.FormActivate();
        EXPECT_EQ(MainImageForm, &form);
        EXPECT_EQ(form.Undo->View, &view);
        EXPECT_EQ(form.Undo->Palette, form.Palette.get());
        EXPECT_EQ(form.Undo->WorkArea, form.WorkArea.get());
        EXPECT_EQ(form.WorkArea->CurrentBitmap(), view.CurrentBitmap);
    }
    EXPECT_EQ(MainImageForm, nullptr);
}

TEST_F(MainImageTest, SaveUndoMarksTheDesignModifiedAndUndoRedoStepThroughIt)
{
    TMainImageForm form;
    form.iMainImage = &view;
    ASSERT_TRUE(form.FormCreate());
    form.FormActivate();
    const uint32_t before = form.Palette->GetColorRef(4);
    ASSERT_TRUE(form.SaveUndoAll(hkPalette));
    EXPECT_TRUE(form.Modified);
    form.Palette->SetRGB(4, 9, 9, 9);
    EXPECT_TRUE(form.UndoStep());
    EXPECT_EQ(form.Palette->GetColorRef(4), before);
    EXPECT_FALSE(form.UndoStep());
    EXPECT_TRUE(form.RedoStep());
    EXPECT_EQ(form.Palette->GetColorRef(4), 0x090909u);
    EXPECT_FALSE(form.RedoStep());
}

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

class PenColourTest : public MainImageTest, public ::testing::WithParamInterface<PenColourCase> {};

TEST_P(PenColourTest, RestoreFirstSecondColors)
{
    const PenColourCase& c = GetParam();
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
