// The whole program drawing by mouse: a new design, a colour picked in the
// palette window, the draw tool opened from the tool palette, a closed line
// clicked on the canvas and filled, then undone and redone. The pixels equal
// those of the same canvas pen strokes and fill made directly.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "colour_controls/DIB256Palette.h"
#include "draw/Draw_F.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "pens/DrawPolygonFill.h"
#include "pens/PenManager.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"
#include "viewer/FullView.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

class DrawEndToEndTest : public lumora::test::FreshAccountTest {
protected:
    static std::vector<uint8_t> pixels(TUnionBitmap& image)
    {
        std::vector<uint8_t> out;
        out.reserve(size_t(image.Width) * size_t(image.Height));
        EXPECT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            const uint8_t* row = image.ReadLine(y);
            out.insert(out.end(), row, row + image.Width);
        }
        image.EndLineAccess();
        return out;
    }
};

TEST_F(DrawEndToEndTest, ClosedShapeByMouseIsFilledUndoneAndRedone)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));

    // A new 256-colour design through File > New.
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& canvas = *MainImageForm;
    VQLayerImage& view = *canvas.iMainImage;
    TUnionBitmap& image = *view.CurrentBitmap;
    ASSERT_EQ(image.BitsPerPixel, 8);
    const std::vector<uint8_t> blank = pixels(image);

    // Entry 9 picked with the mouse in the palette window's grid.
    ASSERT_NE(PaletteForm, nullptr);
    TDIB256Palette& grid = *PaletteForm->DIB256Palette;
    const int cell = 9 - grid.GetTopIndex();
    ASSERT_GE(cell, 0);
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
    ASSERT_EQ(grid.GetChoiceIndex(), 9);

    // The draw tool from its button on the tool palette.
    ASSERT_NE(MainMenuForm, nullptr);
    QToolButton* sbDraw = MainMenuForm->Button(TToolTag::sbDraw);
    ASSERT_NE(sbDraw, nullptr);
    sbDraw->click();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiDraw);
    ASSERT_NE(DrawForm, nullptr);
    TDrawForm& draw = *DrawForm;
    ASSERT_EQ(draw.State.Settings.Function, dfLine);
    draw.rzcbFill->click();
    ASSERT_EQ(draw.State.Settings.Fill, 1);

    // Three clicks on the canvas and First point close and fill the line.
    const QPoint clicks[] = { { 30, 30 }, { 150, 40 }, { 80, 130 } };
    std::vector<DrawPoint> triangle;
    for (const QPoint& at : clicks) {
        const QPoint control(view.BitmapToCanvasX(at.x()), view.BitmapToCanvasY(at.y()));
        const QPoint p = canvas.CanvasToBitmap(control);
        triangle.push_back(DrawPoint { p.x(), p.y() });
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, control);
    }
    ASSERT_TRUE(draw.rzbtFirst->isEnabled());
    draw.rzbtFirst->click();
    const std::vector<uint8_t> drawn = pixels(image);
    const int32_t cx = (triangle[0].x + triangle[1].x + triangle[2].x) / 3;
    const int32_t cy = (triangle[0].y + triangle[1].y + triangle[2].y) / 3;
    EXPECT_EQ(drawn[size_t(cy) * size_t(image.Width) + size_t(cx)], 9);
    EXPECT_NE(drawn, blank);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Undo and redo through the canvas history.
    ASSERT_TRUE(canvas.UndoStep());
    EXPECT_EQ(pixels(image), blank);
    ASSERT_TRUE(canvas.RedoStep());
    EXPECT_EQ(pixels(image), drawn);

    // The reference: the canvas pen along the three sides and the fill.
    ASSERT_TRUE(canvas.UndoStep());
    ASSERT_TRUE(canvas.SaveUndo(hkImage, TileRect {}));
    for (size_t i = 0; i < triangle.size(); ++i) {
        const DrawPoint& a = triangle[i];
        const DrawPoint& b = triangle[(i + 1) % triangle.size()];
        canvas.MirrorSegment(a.x, a.y, b.x, b.y, 9);
    }
    DrawCanvas target;
    target.Image = &image;
    target.LayerMask = view.CurrentMask;
    target.Palette = canvas.Palette.get();
    DrawPen pen;
    pen.Color = 0x01000009;
    ASSERT_EQ(FillPolygon(triangle, target, pen), 0u);
    EXPECT_EQ(pixels(image), drawn);
}

// A line begun on the canvas shows its rubber band; First point, which
// closes the line, and closing the tool from its palette button mid-line
// each take the band off the canvas.
TEST_F(DrawEndToEndTest, ClosingTheToolMidLineTakesItsRubberBandAway)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& canvas = *MainImageForm;
    VQLayerImage& view = *canvas.iMainImage;

    QToolButton* sbDraw = MainMenuForm->Button(TToolTag::sbDraw);
    ASSERT_NE(sbDraw, nullptr);
    sbDraw->click();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiDraw);
    ASSERT_EQ(DrawForm->State.Settings.Function, dfLine);

    const auto at = [&](int x, int y) { return QPoint(view.BitmapToCanvasX(x), view.BitmapToCanvasY(y)); };
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(30, 30));
    QTest::mouseMove(&view, at(90, 60));
    QTest::mouseMove(&view, at(120, 80));
    ASSERT_GT(canvas.GetTrackerCount(), 0) << "the open line follows the mouse";

    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(120, 80));
    QTest::mouseMove(&view, at(60, 110));
    ASSERT_GT(canvas.GetTrackerCount(), 0);
    ASSERT_TRUE(DrawForm->rzbtFirst->isEnabled());
    QTest::mouseClick(DrawForm->rzbtFirst, Qt::LeftButton);
    EXPECT_EQ(canvas.GetTrackerCount(), 0) << "First point closed the line";
    QTest::mouseMove(&view, at(70, 120));
    EXPECT_EQ(canvas.GetTrackerCount(), 0);

    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(30, 30));
    QTest::mouseMove(&view, at(90, 60));
    ASSERT_GT(canvas.GetTrackerCount(), 0);
    sbDraw->click();
    ASSERT_NE(MainMenuForm->ActiveToolId, tiDraw);
    EXPECT_EQ(canvas.GetTrackerCount(), 0);
}

// Delete point, by its button or Shift+Z on the canvas, takes the band to
// the deleted point off the canvas at once: the line continues from the
// newest point left, and the band runs from there to the pointer.
TEST_F(DrawEndToEndTest, DeletePointMovesTheRubberBandToTheNewestPointLeft)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    for (const bool byKey : { false, true }) {
        SCOPED_TRACE(byKey ? "Shift+Z" : "the button");
        newDesign(*frame, 8);
        TMainImageForm& canvas = *MainImageForm;
        VQLayerImage& view = *canvas.iMainImage;
        MainMenuForm->Button(TToolTag::sbDraw)->click();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiDraw);
        TDrawForm& draw = *DrawForm;
        ASSERT_EQ(draw.State.Settings.Function, dfLine);

        const auto at = [&](int x, int y) { return QPoint(view.BitmapToCanvasX(x), view.BitmapToCanvasY(y)); };
        const auto bitmap = [&](int x, int y) { return canvas.CanvasToBitmap(at(x, y)); };
        for (const QPoint& p : { QPoint(30, 30), QPoint(120, 80), QPoint(60, 110) })
            QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(p.x(), p.y()));
        QTest::mouseMove(&view, at(90, 130));
        QTest::mouseMove(&view, at(100, 140));
        ASSERT_EQ(canvas.GetTrackerCount(), 1);
        ASSERT_EQ(QPoint(canvas.TrackerPoints[0].x1, canvas.TrackerPoints[0].y1), bitmap(60, 110));

        ASSERT_TRUE(draw.rzbtDelete->isEnabled());
        if (byKey) {
            lumora::test::activateFrame(*frame);
            QTest::keyClick(&view, Qt::Key_Z, Qt::ShiftModifier);
        } else {
            QTest::mouseClick(draw.rzbtDelete, Qt::LeftButton);
        }
        ASSERT_EQ(draw.State.Start, (DrawPoint { bitmap(120, 80).x(), bitmap(120, 80).y() }));
        ASSERT_EQ(canvas.GetTrackerCount(), 1);
        const LineListData band = canvas.TrackerPoints[0];
        EXPECT_EQ(QPoint(band.x1, band.y1), bitmap(120, 80)) << "from the newest point left";
        EXPECT_EQ(QPoint(band.x2, band.y2), bitmap(100, 140)) << "to the pointer";
        MainMenuForm->Button(TToolTag::sbDraw)->click();
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// While a line is open its pieces live in its own history step, which
// Delete point rolls back: the palette window's colour editors, whose edits
// are steps of their own, wait until the line is closed, so Delete point
// keeps working; they are back once the line is dropped.
TEST_F(DrawEndToEndTest, ColourEditorsWaitWhileALineIsOpenSoDeletePointKeepsWorking)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_NE(PaletteForm, nullptr);
    TPaletteForm& palette = *PaletteForm;
    for (const bool byKey : { false, true }) {
        SCOPED_TRACE(byKey ? "Shift+Z" : "the button");
        newDesign(*frame, 8);
        TMainImageForm& canvas = *MainImageForm;
        VQLayerImage& view = *canvas.iMainImage;
        TUnionBitmap& image = *view.CurrentBitmap;
        MainMenuForm->Button(TToolTag::sbDraw)->click();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiDraw);
        TDrawForm& draw = *DrawForm;
        ASSERT_EQ(draw.State.Settings.Function, dfLine);
        EXPECT_TRUE(palette.sbCMYHLS->isEnabled()) << "no line yet";

        const auto at = [&](int x, int y) { return QPoint(view.BitmapToCanvasX(x), view.BitmapToCanvasY(y)); };
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(30, 30));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(120, 80));
        const std::vector<uint8_t> twoPoints = pixels(image);
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(60, 110));
        ASSERT_NE(pixels(image), twoPoints);
        const int steps = canvas.Undo->UndoCount();

        EXPECT_FALSE(palette.sbCMYHLS->isEnabled()) << "the colour editors wait for the open line";
        EXPECT_FALSE(palette.pnCMYHLS->isEnabled());
        QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
        EXPECT_EQ(canvas.Undo->UndoCount(), steps);

        ASSERT_TRUE(draw.rzbtDelete->isEnabled());
        if (byKey) {
            lumora::test::activateFrame(*frame);
            QTest::keyClick(&view, Qt::Key_Z, Qt::ShiftModifier);
        } else {
            QTest::mouseClick(draw.rzbtDelete, Qt::LeftButton);
        }
        EXPECT_EQ(draw.Points->Count(), 2u);
        EXPECT_EQ(pixels(image), twoPoints) << "the deleted point's piece is gone";
        EXPECT_EQ(canvas.Undo->UndoCount(), steps) << "still the line's one step";

        // X drops the line: the pieces stay, the editors come back.
        lumora::test::activateFrame(*frame);
        QTest::keyClick(&view, Qt::Key_X);
        EXPECT_EQ(draw.Points->Count(), 0u);
        EXPECT_TRUE(palette.sbCMYHLS->isEnabled());
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(20, 140));
        EXPECT_FALSE(palette.sbCMYHLS->isEnabled()) << "a new line holds them again";
        MainMenuForm->Button(TToolTag::sbDraw)->click();
        EXPECT_TRUE(palette.sbCMYHLS->isEnabled()) << "closing the tool gives them back";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Last Center draws the overview's view frame again.
TEST_F(DrawEndToEndTest, LastCenterDrawsTheOverviewFrameAgain)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    TMainImageForm& canvas = *MainImageForm;
    VQLayerImage& view = *canvas.iMainImage;
    MainMenuForm->Button(TToolTag::sbDraw)->click();
    ASSERT_NE(DrawForm, nullptr);
    TDrawForm& draw = *DrawForm;
    QTest::keyClick(&draw, Qt::Key_6);  // the circle
    ASSERT_EQ(draw.State.Settings.Function, dfCircle);
    const auto at = [&](int x, int y) { return QPoint(view.BitmapToCanvasX(x), view.BitmapToCanvasY(y)); };
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(60, 60));
    QTest::mouseMove(&view, at(70, 60));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(80, 60));
    ASSERT_TRUE(draw.rzbtnLastCenter->isEnabled());

    ASSERT_TRUE(FullViewForm && FullViewForm->isVisible());
    FullViewForm->DrawViewRect();
    const TileRect shown = FullViewForm->ViewRect;
    // The frame as a repaint of the picture leaves it when it lost it.
    FullViewForm->ViewRectShown = false;
    FullViewForm->ViewRect = TileRect {};
    QTest::mouseClick(draw.rzbtnLastCenter, Qt::LeftButton);
    EXPECT_TRUE(FullViewForm->ViewRectShown);
    EXPECT_EQ(FullViewForm->ViewRect, shown);
}

} // namespace
