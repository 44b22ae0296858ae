// The Draw and Fill tools on a repeat canvas, by mouse: what a click draws or
// fills in the unit shows in every copy at once, and Ctrl+Z takes the unit
// and its copies back together. "M to M" refuses a click once the palette is
// full without recording or marking anything.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "draw/Draw_F.h"
#include "fill/Fill_F.h"
#include "imaging/Undo.h"
#include "repeat/RepeatGeometry.h"
#include "repeat/RepeatMargins.h"
#include "repeat/RepeatTools.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/FullView.h"
#include "views/VQStretchImage.h"

#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

using namespace lumora::test;

class DrawFillOverRepeatEndToEndTest : public SmallDesignFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SmallDesignFrameTest::SetUp());
        window = MainImageForm;
        window->SetZoom(1, 1);
    }

    // The canvas as the repeat tools leave it: a normal repeat of a 41 x 31
    // unit whose copies already show it.
    void makeRepeat()
    {
        TUnionBitmap& image = *window->iMainImage->CurrentBitmap;
        window->RepeatRect = TileRect { 60, 50, 101, 81 };
        window->RepeatWidth = 41;
        window->RepeatHeight = 31;
        window->WidthOdd = 1;
        window->HeightOdd = 1;
        window->RepeatMode = rmNormal;
        TRepeatGeometry g;
        g.Mode = rmNormal;
        g.Unit = window->RepeatRect;
        ASSERT_EQ(FillRepeatMargins(image, g), 0u);
        window->IsRepeat = 1;
        window->RepeatLayerNo = window->CurrentLayerNo;
    }
    void TearDown() override
    {
        if (window)
            window->IsRepeat = 0;
        DesignFrameTest::TearDown();
    }

    QPoint at(QPoint p) const
    {
        const VQLayerImage& view = *window->iMainImage;
        return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y()));
    }
    void click(QPoint p) { QTest::mouseClick(window->iMainImage, Qt::LeftButton, Qt::NoModifier, at(p)); }
    std::vector<uint8_t> pixels() const { return imagePixels(*window->iMainImage->CurrentBitmap); }
    uint8_t pixel(int32_t x, int32_t y) const
    {
        return pixels()[size_t(y) * size_t(window->iMainImage->CurrentBitmap->Width) + size_t(x)];
    }
    // Every pixel of the repeat's window equals its unit pixel.
    ::testing::AssertionResult copiesFollowUnit() const
    {
        const std::vector<uint8_t> p = pixels();
        const int32_t width = window->iMainImage->CurrentBitmap->Width;
        const TRepeatGeometry g = RepeatGeometryOf(*window);
        const TileRect w = RepeatWindow(g.Unit);
        for (int32_t y = w.top; y < w.bottom; ++y)
            for (int32_t x = w.left; x < w.right; ++x) {
                const QPoint u = UnitPixelFor(g, x, y);
                if (p[size_t(y) * size_t(width) + size_t(x)] != p[size_t(u.y()) * size_t(width) + size_t(u.x())])
                    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") differs from its unit pixel ("
                                                         << u.x() << ", " << u.y() << ")";
            }
        return ::testing::AssertionSuccess();
    }
    void ctrlZ()
    {
        activateFrame(*MainForm);
        QTest::keyClick(window->iMainImage, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    }
    TDrawForm& openDraw()
    {
        QToolButton* sbDraw = MainMenuForm->Button(TToolTag::sbDraw);
        if (MainMenuForm->ActiveToolId != tiDraw)
            QTest::mouseClick(sbDraw, Qt::LeftButton);
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiDraw);
        return *DrawForm;
    }
    TFillForm& openFill()
    {
        if (MainMenuForm->ActiveToolId != tiFill)
            QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiFill);
        return *FillForm;
    }

    TMainImageForm* window = nullptr;
};

// A continuous line of three pieces inside the unit, each piece in the
// copies as it is clicked; First point closes and fills it; Delete point
// takes a piece from unit and copies alike.
TEST_F(DrawFillOverRepeatEndToEndTest, DrawnPiecesAndFilledLinesShowInEveryCopyAndUndoWithThem)
{
    makeRepeat();
    const std::vector<uint8_t> before = pixels();
    pickColour(9);
    TDrawForm& draw = openDraw();
    ASSERT_EQ(draw.State.Settings.Function, dfLine);
    QTest::mouseClick(draw.rzcbFill, Qt::LeftButton);
    ASSERT_EQ(draw.State.Settings.Fill, 1);

    click({ 66, 55 });
    click({ 95, 57 });
    EXPECT_EQ(pixel(80, 56), 9) << "the first piece";
    EXPECT_TRUE(copiesFollowUnit()) << "after the first piece";
    click({ 80, 76 });
    EXPECT_TRUE(copiesFollowUnit()) << "after the second piece";

    // Delete point: the second piece goes from the unit and its copies.
    ASSERT_TRUE(draw.rzbtDelete->isEnabled());
    QTest::mouseClick(draw.rzbtDelete, Qt::LeftButton);
    EXPECT_NE(pixel(88, 66), 9) << "the second piece is gone";
    EXPECT_TRUE(copiesFollowUnit()) << "after Delete point";
    click({ 80, 76 });

    QTest::mouseClick(draw.rzbtFirst, Qt::LeftButton);
    EXPECT_EQ(pixel(80, 63), 9) << "the line is closed and filled";
    EXPECT_EQ(pixel(93 - 41, 58), 9) << "the copy left of the unit";
    EXPECT_TRUE(copiesFollowUnit()) << "after First point";

    ctrlZ();
    EXPECT_TRUE(pixels() == before) << "one Ctrl+Z takes the line and its copies";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A fill inside a box painted in the unit fills the box's copies too.
TEST_F(DrawFillOverRepeatEndToEndTest, AFillInTheUnitShowsInEveryCopyAndUndoesWithThem)
{
    makeRepeat();
    pickColour(9);
    const QPoint corners[] = { { 65, 55 }, { 95, 55 }, { 95, 75 }, { 65, 75 } };
    for (int i = 0; i < 4; ++i)
        stroke(corners[i], corners[(i + 1) % 4]);
    EXPECT_EQ(pixel(65, 65), 9);
    ASSERT_TRUE(copiesFollowUnit()) << "the box";
    const std::vector<uint8_t> boxed = pixels();

    pickColour(20);
    TFillForm& fill = openFill();
    ASSERT_EQ(fill.FillMode, TFillForm::fmSingle);
    click({ 80, 65 });
    EXPECT_EQ(pixel(80, 65), 20);
    EXPECT_EQ(pixel(82 - 41, 65), 20) << "the copy left of the unit";
    EXPECT_TRUE(copiesFollowUnit());

    ctrlZ();
    EXPECT_TRUE(pixels() == boxed) << "one Ctrl+Z takes the fill and its copies";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// "M to M": a click finds the palette full, whether other work filled it
// after the Multi click or the clicks themselves did. It is refused with the
// message, records no step, leaves a saved design unmarked and the Full View
// as it was.
TEST_F(DrawFillOverRepeatEndToEndTest, AMultiToMultiClickWithoutRoomChangesNothing)
{
    pickColour(9);
    for (int y : { 40, 80, 120 })
        stroke({ 5, y }, { DesignWidth - 5, y });
    TPalette& palette = *window->Palette;
    palette.SetUseColor(250);
    saveAs(scratch.file("multi.vaz"));
    ASSERT_FALSE(window->Modified);

    TFillForm& fill = openFill();
    QTabBar* tabs = fill.rzpgctrlFill->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    pickColour(9);
    ASSERT_EQ(fill.Selector->GetCount(), 1);
    QTest::mouseClick(fill.rzcbSelectColor, Qt::LeftButton);
    QTest::mouseClick(fill.rzbitbtnMultiMulti, Qt::LeftButton);
    ASSERT_EQ(fill.FillMode, TFillForm::fmMulti);
    pickColour(20);
    const std::vector<uint8_t> drawn = pixels();
    ASSERT_TRUE(FullViewForm && FullViewForm->isVisible());
    const auto overview = [] {
        QApplication::processEvents();
        FullViewForm->Image->repaint();
        return FullViewForm->Image->grab().toImage();
    };
    const QImage shown = overview();
    const auto refused = [&](QPoint p, const char* when) {
        const int32_t steps = window->Undo->Count(), current = window->Undo->Current;
        const bool modified = window->Modified;
        const std::vector<uint8_t> before = pixels();
        const uint16_t use = palette.GetUseColor();
        Messages.clear();
        click(p);
        EXPECT_EQ(Messages.size(), 1) << when << ": the message that there is no room";
        EXPECT_EQ(palette.GetUseColor(), use) << when;
        EXPECT_TRUE(pixels() == before) << when;
        EXPECT_EQ(window->Undo->Count(), steps) << when << ": no step recorded";
        EXPECT_EQ(window->Undo->Current, current) << when;
        EXPECT_EQ(window->Modified, modified) << when;
    };

    // The palette filled up by other work after the Multi click.
    palette.SetUseColor(252);
    refused({ 30, 40 }, "full after the Multi click");
    EXPECT_FALSE(window->Modified);
    palette.SetUseColor(250);
    EXPECT_TRUE(overview() == shown) << "the Full View is as it was";

    // The clicks fill it: two fit, the third is refused.
    click({ 30, 40 });
    ASSERT_EQ(palette.GetUseColor(), 251);
    click({ 30, 80 });
    ASSERT_EQ(palette.GetUseColor(), 252);
    ASSERT_EQ(pixel(30, 80), 252);
    const QImage filled = overview();
    refused({ 30, 120 }, "full after two clicks");
    EXPECT_TRUE(overview() == filled) << "the Full View is as it was";

    // The first Ctrl+Z takes back the last fill.
    ctrlZ();
    EXPECT_EQ(palette.GetUseColor(), 251);
    EXPECT_EQ(pixel(30, 80), 9);
    EXPECT_EQ(pixel(30, 40), 251);
    EXPECT_TRUE(pixels() != drawn);
}

} // namespace
