// The document window's history calls.
#include "viewer/MainImage.h"

#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "support/TestSupport.h"
#include "views/VQLayerImage.h"

#include <gtest/gtest.h>

namespace {

// Checks the window's numbering and its history calls on a bare 40 by 10 view, without showing a
// window or sending events. The history tests lend the fixture's view to a form through
// iMainImage, then call FormCreate and FormActivate in that order, since activation binds the
// history to the view, palette and work area. The view belongs to the fixture and so outlives the
// forms, which are locals.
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
    // Read rather than taken as 0, because windows made by earlier tests in the same run count
    // too.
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
    // The change comes after SaveUndoAll, which has to see the old colour for UndoStep to bring it
    // back.
    form.Palette->SetRGB(4, 9, 9, 9);
    EXPECT_TRUE(form.UndoStep());
    EXPECT_EQ(form.Palette->GetColorRef(4), before);
    EXPECT_FALSE(form.UndoStep());
    EXPECT_TRUE(form.RedoStep());
    EXPECT_EQ(form.Palette->GetColorRef(4), 0x090909u);
    EXPECT_FALSE(form.RedoStep());
}

} // namespace
