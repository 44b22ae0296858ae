// The draw tool's "Pressure" lines in the whole program: a tapered line
// clicked on the canvas is drawn by the pen window's brush line, with the
// pen window's shape, kind and colour spread, inside the line's undo step;
// a palette without room for the colour spread switches the taper off.
#include "FreshAccount.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "draw/Draw_F.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "pens/ColourSpread.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "pens/Shape.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

class DrawPressureTest : public lumora::test::FreshAccountTest {
protected:
    // A new 256-colour design and the draw tool with "Pressure" ticked.
    void openTaperedDraw()
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, 8);
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        image = canvas->iMainImage->CurrentBitmap;
        ASSERT_NE(image, nullptr);
        ASSERT_NE(PenManagerForm, nullptr);
        blank = pixels();
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbDraw), Qt::LeftButton);
        ASSERT_NE(DrawForm, nullptr);
        QTest::mouseClick(DrawForm->rzcbPressure, Qt::LeftButton);
        ASSERT_TRUE(DrawForm->rzcbPressure->isChecked());
        ASSERT_TRUE(DrawForm->State.Taper);
    }

    void pickColour(int index)
    {
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        const int cell = index - grid.GetTopIndex();
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
    }

    // Two clicks of the draw tool's line on the canvas, at design pixels.
    void clickLine(const QPoint& from, const QPoint& to)
    {
        VQLayerImage& view = *canvas->iMainImage;
        for (const QPoint& at : { from, to }) {
            const QPoint control(view.BitmapToCanvasX(at.x()), view.BitmapToCanvasY(at.y()));
            ASSERT_EQ(canvas->CanvasToBitmap(control), at) << "the design shown at 1:1 or larger";
            QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, control);
        }
    }

    std::vector<uint8_t> pixels() const
    {
        std::vector<uint8_t> out;
        EXPECT_TRUE(image->BeginLineAccess());
        for (int32_t y = 0; y < image->Height; ++y) {
            const uint8_t* row = image->ReadLine(y);
            out.insert(out.end(), row, row + image->Width);
        }
        image->EndLineAccess();
        return out;
    }

    int changedPixels(const std::vector<uint8_t>& now) const
    {
        int changed = 0;
        for (size_t i = 0; i < now.size(); ++i)
            changed += now[i] != blank[i];
        return changed;
    }

    TMainForm* frame = nullptr;
    TMainImageForm* canvas = nullptr;
    TUnionBitmap* image = nullptr;
    std::vector<uint8_t> blank;
    const QPoint from { 30, 60 };
    const QPoint to { 150, 70 };
};

TEST_F(DrawPressureTest, ATaperedLineIsThePenWindowsBrushLineInOneUndoStep)
{
    openTaperedDraw();
    pickColour(9);
    // A square pen, chosen on the pen window's pen picture.
    QTest::mouseClick(PenManagerForm->PenShape, Qt::LeftButton);
    ASSERT_EQ(PenManagerForm->Pen->Shape, 1);
    const int undoSteps = canvas->Undo->Count();
    clickLine(from, to);
    const std::vector<uint8_t> drawn = pixels();
    EXPECT_GT(changedPixels(drawn), 0);
    EXPECT_EQ(canvas->Undo->Count(), undoSteps + 1);

    // One undo takes the whole line back.
    ASSERT_TRUE(canvas->UndoStep());
    EXPECT_EQ(pixels(), blank);

    // The same segment through the brush line directly gives the same pixels.
    ASSERT_TRUE(canvas->SaveUndo(hkImage, TileRect {}));
    PenManagerForm->PaintSegments = 0;
    PenManagerForm->DrawBrushLine(from.x(), from.y(), to.x(), to.y(), DrawForm->StartSize->value(),
        DrawForm->EndSize->value(), 0.0, 1.0, 9);
    PenManagerForm->PaintSegments = 1;
    EXPECT_EQ(pixels(), drawn);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(DrawPressureTest, TheCrayonThinsATaperedLine)
{
    openTaperedDraw();
    pickColour(9);
    QTest::mouseClick(PenManagerForm->sbCrayon, Qt::LeftButton);
    ASSERT_EQ(PenManagerForm->PenKind, TPenManagerForm::pkCrayon);
    clickLine(from, to);
    const int crayon = changedPixels(pixels());
    EXPECT_GT(crayon, 0);

    // The normal pen covers the whole line.
    ASSERT_TRUE(canvas->UndoStep());
    QTest::mouseClick(PenManagerForm->sbNormal, Qt::LeftButton);
    ASSERT_TRUE(canvas->SaveUndo(hkImage, TileRect {}));
    PenManagerForm->PaintSegments = 0;
    PenManagerForm->DrawBrushLine(from.x(), from.y(), to.x(), to.y(), DrawForm->StartSize->value(),
        DrawForm->EndSize->value(), 0.0, 1.0, 9);
    PenManagerForm->PaintSegments = 1;
    // Holes all along: well under what the normal pen covers (a round pen
    // of another footprint differs from it by edge pixels only).
    const int plain = changedPixels(pixels());
    EXPECT_LT(crayon * 4, plain * 3) << crayon << " of " << plain;
}

TEST_F(DrawPressureTest, TheColourSpreadRunsAlongATaperedLine)
{
    openTaperedDraw();
    // The pen window opened up; two palette colours become the spread's ends.
    QTest::mouseClick(PenManagerForm->sbBtnUp, Qt::LeftButton);
    ASSERT_TRUE(PenManagerForm->rzckColorSpread->isChecked());
    pickColour(3);
    pickColour(7);
    QLineEdit& grade = *PenManagerForm->numedEGrade;
    grade.selectAll();
    QTest::keyClicks(&grade, "6");
    QTest::keyClick(&grade, Qt::Key_Return);
    QTest::mouseClick(PenManagerForm->rzckColorSpread, Qt::LeftButton);
    ASSERT_EQ(PenManagerForm->SpreadMade, 1);
    const int first = PenManagerForm->FirstColor, second = PenManagerForm->SecondColor;
    ASSERT_LT(first, second);

    clickLine(from, to);
    std::set<int> colours;
    const std::vector<uint8_t> drawn = pixels();
    for (size_t i = 0; i < drawn.size(); ++i)
        if (drawn[i] != blank[i])
            colours.insert(drawn[i]);
    ASSERT_FALSE(colours.empty());
    EXPECT_EQ(*colours.begin(), first);
    EXPECT_EQ(*colours.rbegin(), second);
    EXPECT_EQ(second - first, 5);
    EXPECT_EQ(colours.size(), 6u);
}

TEST_F(DrawPressureTest, APaletteWithoutRoomForTheSpreadSwitchesTheTaperOff)
{
    openTaperedDraw();
    canvas->Palette->SetUseColor(251);  // a palette with no entry left for a run
    QTest::mouseClick(PenManagerForm->sbBtnUp, Qt::LeftButton);
    pickColour(3);
    pickColour(7);
    QTest::mouseClick(PenManagerForm->rzckColorSpread, Qt::LeftButton);

    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], GetMessageText(InfoNoPaletteRoom));
    EXPECT_FALSE(DrawForm->State.Taper);
    EXPECT_FALSE(DrawForm->rzcbPressure->isChecked());
    EXPECT_FALSE(DrawForm->rzcbPressure->isEnabled());
    // Lines are plain again: fill and dots are offered.
    EXPECT_TRUE(DrawForm->rzcbFill->isEnabled());
}

} // namespace
