// The pen window linked with the document windows: the canvas strokes with
// the pen window's pen, and the pen window's mask pen makes the canvas's mask.
#include "pens/PenDocumentLink.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "pens/PenHosts.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "support/TestSupport.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Walks the image one byte per pixel, so it fits 8-bit bitmaps only. The reads lie between
// BeginLineAccess and EndLineAccess, and a failed Begin is an EXPECT because googletest's fatal
// asserts cannot be used in a function that returns a value.
int inkedPixels(TUnionBitmap& image, uint8_t ink)
{
    int count = 0;
    EXPECT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* line = image.ReadLine(y);
        for (int32_t x = 0; x < image.Width; ++x)
            count += line[x] == ink;
    }
    image.EndLineAccess();
    return count;
}

// Joins a real pen window to a real document window. The link is made after the pen window and
// before the form, and TearDown goes the other way: form, link, pen window.
class PenDocumentLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        penWindow = std::make_unique<TPenManagerForm>();
        LinkPenWindowAndDocuments(penWindow.get());
        form = std::make_unique<TMainImageForm>();
        ASSERT_TRUE(form->FormCreate());
        CanvasSizeInfo size;
        size.PaperKind = pkCustom;
        size.DPI = 160;
        size.Width = 40;
        size.Height = 30;
        ASSERT_EQ(form->InitForm(size, 8), NoError);
        form->show();
        QApplication::processEvents();
        form->FormResize();
        form->FormActivate();
    }
    void TearDown() override
    {
        form.reset();
        UnlinkPenWindowAndDocuments();
        penWindow.reset();
        // The global outlives the fixture, so it is cleared here to keep the next test from seeing
        // this form.
        MainImageForm = nullptr;
    }

    lumora::test::ScratchDir scratch;
    std::unique_ptr<TPenManagerForm> penWindow;
    std::unique_ptr<TMainImageForm> form;
};

TEST_F(PenDocumentLinkTest, TheCanvasStrokesWithThePenWindowsPen)
{
    EXPECT_EQ(PenCanvas->View(), form->iMainImage);
    EXPECT_EQ(PenCanvas->Palette(), form->Palette.get());
    penWindow->Pen->SetSize(5);
    penWindow->Pen->SetShape(0);
    QTest::mouseClick(form->iMainImage, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(inkedPixels(*form->iMainImage->CurrentBitmap, 2), 21);  // rows 3, 5, 5, 5, 3
}

TEST_F(PenDocumentLinkTest, TheMaskPenMakesTheCanvasMaskAndPaintsIt)
{
    ASSERT_TRUE(PenCanvas->CreateMask());
    ASSERT_TRUE(form->iMainImage->Mask);
    EXPECT_EQ(form->iMainImage->Mask->BitsPerPixel, 8);
    // The kind is set straight on the field, without the button, so the mask has to be made by the
    // CreateMask call above.
    penWindow->PenKind = TPenManagerForm::pkMask;
    penWindow->Pen->SetSize(3);
    penWindow->Pen->SetShape(1);
    QTest::mouseClick(form->iMainImage, Qt::LeftButton, {}, QPoint(20, 15));
    EXPECT_EQ(inkedPixels(*form->iMainImage->Mask, 15), 9);
    // The new canvas holds 1 in all 1200 pixels. Finding them all unchanged shows that the 3 x 3
    // square went into the mask alone, where it wrote 15.
    EXPECT_EQ(inkedPixels(*form->iMainImage->CurrentBitmap, 1), 40 * 30);
}

// The mirrored view of a reflection: every point maps to its left-right twin.
class LeftRightMirror : public TReflectionHook {
public:
    // Columns run from 0 to 39 on the 40-pixel canvas, so 2 becomes 37 and 4 becomes 35.
    QPoint MirrorPoint(TReflection*, int x, int y) override { return QPoint(39 - x, y); }
};

TEST_F(PenDocumentLinkTest, TheBrushLineDrawsAtTheMirroredPointsWhileTheMirroredViewIsOn)
{
    penWindow->Pen->SetShape(1);
    penWindow->PaintSegments = 0;
    LeftRightMirror mirror;
    ReflectionHook = &mirror;
    int token = 0;
    // LeftRightMirror ignores its TReflection argument, so the address of a local int is enough to
    // make the pointer non-null. The form outlives both token and mirror, which is why the
    // pointers are cleared before the test ends.
    form->Reflection = reinterpret_cast<TReflection*>(&token);
    form->iMainImage->Reflection = true;
    penWindow->DrawBrushLine(2, 10, 4, 10, 1, 1, 0, 1, 9);  // three dabs of size 1
    form->iMainImage->Reflection = false;
    form->Reflection = nullptr;
    ReflectionHook = nullptr;

    TUnionBitmap& image = *form->iMainImage->CurrentBitmap;
    EXPECT_EQ(inkedPixels(image, 9), 3);
    ASSERT_TRUE(image.BeginLineAccess());
    const uint8_t* row = image.ReadLine(10);
    for (int32_t x : { 35, 36, 37 })
        EXPECT_EQ(row[x], 9) << x;
    // The unmirrored columns must stay without ink, which rules out a line drawn on both sides.
    for (int32_t x : { 2, 3, 4 })
        EXPECT_NE(row[x], 9) << x;
    image.EndLineAccess();
}

} // namespace
