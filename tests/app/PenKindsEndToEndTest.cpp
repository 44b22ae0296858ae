// The airbrush, water and mask pens as a user reaches them: the whole
// program on a fresh account, a new design, the pen window expanded and a
// pen kind's button pressed, its panel's controls clicked, strokes dragged
// on the canvas. Every stroke is one history step whose undo gives the
// design back.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "LayoutChecks.h"
#include "support/PinHash.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "foundation/StatusBar.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "pens/AirBrush.h"
#include "pens/PenManager.h"
#include "platform/RandomSource.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <array>

namespace {

using namespace lumora::test;

class PenKindsEndToEndTest : public FreshAccountTest {
protected:
    void start(int bits)
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, bits);
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        view = canvas->iMainImage;
        canvas->SetZoom(1, 1);
        ASSERT_NE(PenManagerForm, nullptr);
        pen = PenManagerForm;
        if (!pen->Expanded)
            QTest::mouseClick(pen->sbBtnUp, Qt::LeftButton);
        ASSERT_TRUE(pen->Expanded);
    }
    void pick(int index)
    {
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        const int cell = index - grid.GetTopIndex();
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
        ASSERT_EQ(grid.GetChoiceIndex(), index);
    }
    void press(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    void stroke(const std::vector<QPoint>& points)
    {
        penStroke(*canvas, points);
        QApplication::processEvents();
    }
    std::vector<uint8_t> image() { return imagePixels(*view->CurrentBitmap); }

    TMainForm* frame = nullptr;
    TMainImageForm* canvas = nullptr;
    VQLayerImage* view = nullptr;
    TPenManagerForm* pen = nullptr;
};

TEST_F(PenKindsEndToEndTest, TheAirbrushSpraysNearTheStrokeAndASeededStrokeRepeats)
{
    start(8);
    if (HasFatalFailure())
        return;
    press(pen->sbAirBrush);
    ASSERT_EQ(pen->PenKind, TPenManagerForm::pkAirBrush);
    ASSERT_TRUE(pen->AirBrushPanel->isVisible());
    QTest::keyClick(pen->seSpraySize, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pen->seSpraySize, QStringLiteral("20"));
    ASSERT_EQ(pen->GetPenSize(), 20);
    pick(9);
    EXPECT_EQ(pen->AirSingleColor, 9);
    const std::vector<uint8_t> blank = image();
    const int steps = canvas->Undo->Count();
    const int32_t width = view->CurrentBitmap->Width;

    auto sprayed = [&] {
        platform::SeedRandom(42);
        ResetNormalRandom();
        stroke({ QPoint(60, 60), QPoint(90, 60), QPoint(120, 60) });
        return image();
    };
    const std::vector<uint8_t> first = sprayed();
    EXPECT_EQ(canvas->Undo->Count(), steps + 1);
    int painted = 0, strayed = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] == blank[i])
            continue;
        EXPECT_EQ(first[i], 9);
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        ++painted;
        strayed += x < 60 - 12 || x > 120 + 12 || y < 60 - 12 || y > 60 + 12;
    }
    EXPECT_GT(painted, 50);
    EXPECT_EQ(strayed, 0);
    ASSERT_TRUE(canvas->UndoStep());
    EXPECT_EQ(image(), blank);
    EXPECT_EQ(sprayed(), first) << "the same seed sprays the same drops";

    // Multi: two colours at equal shares, both sprayed.
    ASSERT_TRUE(canvas->UndoStep());
    press(pen->rbMulti);
    EXPECT_EQ(pen->WorkAreaMode, 1);
    pick(12);
    pick(13);
    ASSERT_EQ(pen->AirColors.Count(), 2);
    EXPECT_EQ(pen->AirColors.Entries[0].Share, 50);
    stroke({ QPoint(60, 60), QPoint(120, 60) });
    const std::vector<uint8_t> multi = image();
    int twelve = 0, thirteen = 0;
    for (uint8_t v : multi)
        twelve += v == 12, thirteen += v == 13;
    EXPECT_GT(twelve, 0);
    EXPECT_GT(thirteen, 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A colour picked with the normal pen, then the airbrush chosen: the spray
// has the pen's colour at once, in both depths.
class AirbrushColourEndToEndTest : public PenKindsEndToEndTest, public ::testing::WithParamInterface<int> {};

TEST_P(AirbrushColourEndToEndTest, TheAirbrushChosenAfterAColourSpraysThatColour)
{
    const int bits = GetParam();
    start(bits);
    if (HasFatalFailure())
        return;
    pick(9);
    press(pen->sbAirBrush);
    ASSERT_EQ(pen->PenKind, TPenManagerForm::pkAirBrush);
    const std::vector<uint8_t> blank = image();
    stroke({ QPoint(60, 60), QPoint(90, 60), QPoint(120, 60) });
    const std::vector<uint8_t> sprayed = image();
    const uint32_t colour = canvas->Palette->GetColorRef(9);
    const std::vector<uint8_t> expected = bits == 8
        ? std::vector<uint8_t> { 9 }
        : std::vector<uint8_t> { uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour) };
    const size_t size = expected.size();
    int painted = 0, wrong = 0;
    for (size_t i = 0; i + size <= sprayed.size(); i += size) {
        if (std::equal(expected.begin(), expected.end(), sprayed.begin() + long(i))) {
            ++painted;
            continue;
        }
        wrong += !std::equal(sprayed.begin() + long(i), sprayed.begin() + long(i + size), blank.begin() + long(i));
    }
    EXPECT_GT(painted, 20) << bits;
    EXPECT_EQ(wrong, 0) << bits;
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Depths, AirbrushColourEndToEndTest, ::testing::Values(8, 24));

TEST_F(PenKindsEndToEndTest, TheWaterPenMixesThePenColourIntoThePixels)
{
    start(24);
    if (HasFatalFailure())
        return;
    pick(9);
    const uint32_t colour = canvas->Palette->GetColorRef(9);
    press(pen->sbWater);
    ASSERT_EQ(pen->PenKind, TPenManagerForm::pkWater);
    press(pen->sbWPure);
    EXPECT_EQ(pen->WaterMode, 2);
    EXPECT_EQ(pen->trbColor->value(), 66);
    EXPECT_EQ(pen->trbEffect->value(), 93);
    const std::vector<uint8_t> before = image();
    const int steps = canvas->Undo->Count();
    stroke({ QPoint(50, 50), QPoint(80, 50) });
    const std::vector<uint8_t> after = image();
    EXPECT_EQ(canvas->Undo->Count(), steps + 1);
    // Pure: p + e c (pen - p), once for each dab over the middle of the
    // stroke.
    const size_t at = (size_t(50) * size_t(view->CurrentBitmap->Width) + 65) * 3;
    const uint8_t penBgr[3] = { uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour) };
    std::array<uint8_t, 3> mixed { before[at], before[at + 1], before[at + 2] };
    int dabs = 0;
    while (dabs < 50 && !std::equal(mixed.begin(), mixed.end(), after.begin() + long(at))) {
        for (int k = 0; k < 3; ++k)
            mixed[size_t(k)] = uint8_t(std::lround(mixed[size_t(k)] + 0.93 * 0.66 * (penBgr[k] - mixed[size_t(k)])));
        ++dabs;
    }
    EXPECT_TRUE(dabs >= 1 && dabs < 50) << "the middle pixel is the pixel mixed by some dabs";
    const size_t far = (size_t(150) * size_t(view->CurrentBitmap->Width) + 150) * 3;
    EXPECT_EQ(after[far], before[far]);
    ASSERT_TRUE(canvas->UndoStep());
    EXPECT_EQ(image(), before);

    // Average shows only its density track bar, at 3 in 1 .. 5.
    press(pen->BtnAvg);
    EXPECT_EQ(pen->WaterMode, 4);
    EXPECT_FALSE(pen->trbColor->isVisibleTo(pen));
    EXPECT_EQ(pen->trbEffect->minimum(), 1);
    EXPECT_EQ(pen->trbEffect->maximum(), 5);
    press(pen->rzmtbEffect);
    EXPECT_TRUE(pen->rzpnEffect->isVisible());
    pen->trbEffect->setFocus();
    QTest::keyClick(pen->trbEffect, Qt::Key_End);
    EXPECT_EQ(pen->spEditDensity->value(), 5);
    // Each function keeps its own shares.
    press(pen->sbWSpatter);
    EXPECT_EQ(pen->trbColor->value(), 93);
    press(pen->sbWSimple);
    EXPECT_EQ(pen->trbColor->value(), 14);
    EXPECT_EQ(pen->trbEffect->value(), 90);
}

// A quick stroke (the mouse reported at its two ends) and a slow one (every
// pixel reported) along one path mix the same pixels alike: the water pen
// lays its dabs by distance, not at the mouse's reports.
TEST_F(PenKindsEndToEndTest, TheWaterPenMixesAlikeAtAnySpeed)
{
    start(24);
    if (HasFatalFailure())
        return;
    pick(9);
    press(pen->sbWater);
    press(pen->sbWPure);
    const std::vector<uint8_t> before = image();
    auto strokeIn = [&](int reports) {
        std::vector<QPoint> points;
        for (int i = 0; i <= reports; ++i)
            points.push_back(QPoint(40 + 120 * i / reports, 60));
        stroke(points);
        std::vector<uint8_t> mixed = image();
        EXPECT_TRUE(canvas->UndoStep());
        EXPECT_EQ(image(), before);
        return mixed;
    };
    const std::vector<uint8_t> quick = strokeIn(1);
    EXPECT_NE(quick, before);
    EXPECT_EQ(strokeIn(8), quick);
    EXPECT_EQ(strokeIn(120), quick);
}

// The other pens paint the same pixels as before the water pen's dabs were
// spaced: strokes of each, quick and slow, pinned by hash.
TEST_F(PenKindsEndToEndTest, TheOtherPensPaintAsPinned)
{
    start(24);
    if (HasFatalFailure())
        return;
    pick(9);
    PinHash hash;
    auto strokes = [&] {
        platform::SeedRandom(7);
        ResetNormalRandom();
        stroke({ QPoint(30, 30), QPoint(150, 90) });
        std::vector<QPoint> slow;
        for (int i = 0; i <= 60; ++i)
            slow.push_back(QPoint(30 + 2 * i, 120 - i / 2));
        stroke(slow);
        const std::vector<uint8_t> pixels = image();
        hash.mixWords(pixels.data(), pixels.size());
        if (view->Mask) {
            const std::vector<uint8_t> mask = imagePixels(*view->Mask);
            hash.mixWords(mask.data(), mask.size());
        }
    };
    for (QToolButton* kind : { pen->sbNormal, pen->sbCrayon, pen->sbAirBrush, pen->sbMask }) {
        press(kind);
        strokes();
    }
    EXPECT_EQ(hash.value, 0xE41B2DD73570DA96ull) << std::hex << hash.value;
}

class MaskPenTest : public PenKindsEndToEndTest, public ::testing::WithParamInterface<int> {
protected:
    std::vector<uint8_t> mask() { return imagePixels(*view->Mask); }
};

TEST_P(MaskPenTest, ReverseDeleteAllAndFillEachAreOneStep)
{
    start(GetParam());
    if (HasFatalFailure())
        return;
    press(pen->sbMask);
    ASSERT_EQ(pen->PenKind, TPenManagerForm::pkMask);
    ASSERT_TRUE(view->Mask);
    const bool eightBit = GetParam() == 8;
    EXPECT_EQ(view->Mask->BitsPerPixel, eightBit ? 8 : 1);
    const std::vector<uint8_t> clear = mask();
    for (uint8_t v : clear)
        ASSERT_EQ(v, 0);
    const int steps = canvas->Undo->Count();

    press(pen->rzbitbtnReverse);
    EXPECT_EQ(canvas->Undo->Count(), steps + 1);
    const std::vector<uint8_t> reversed = mask();
    EXPECT_EQ(reversed[0], eightBit ? 15 : 0xFF);
    EXPECT_EQ(reversed[reversed.size() / 2], eightBit ? 15 : 0xFF);
    press(pen->rzbitbtnDelAll);
    EXPECT_EQ(canvas->Undo->Count(), steps + 2);
    EXPECT_EQ(mask(), clear);
    ASSERT_TRUE(canvas->UndoStep());
    EXPECT_EQ(mask(), reversed);
    ASSERT_TRUE(canvas->UndoStep());
    EXPECT_EQ(mask(), clear);

    // Fill: a closed stroke marks its inside.
    press(pen->rzrbFill);
    stroke({ QPoint(40, 40), QPoint(120, 40), QPoint(80, 110), QPoint(40, 40) });
    EXPECT_EQ(canvas->Undo->Count(), steps + 1);
    const std::vector<uint8_t> filled = mask();
    // Rows as imagePixels packs them.
    const int32_t line = eightBit ? view->Mask->Width : view->Mask->Width / 8;
    auto marked = [&](int x, int y) {
        const uint8_t* row = filled.data() + size_t(y) * size_t(line);
        return eightBit ? row[x] == 15 : (row[x >> 3] & (0x80 >> (x & 7))) != 0;
    };
    EXPECT_TRUE(marked(80, 60)) << "inside the outline; mask width " << view->Mask->Width;
    EXPECT_FALSE(marked(150, 150));
    ASSERT_TRUE(canvas->UndoStep());
    EXPECT_EQ(mask(), clear);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A mask stroke undone and done again from the Edit menu while the normal
// pen is chosen (the mask hidden): the mask shows, so the step is seen.
TEST_P(MaskPenTest, UndoAndRedoOfAMaskStrokeShowTheMask)
{
    start(GetParam());
    if (HasFatalFailure())
        return;
    press(pen->sbMask);
    ASSERT_TRUE(view->MaskEnabled);
    stroke({ QPoint(40, 40), QPoint(120, 80) });
    const std::vector<uint8_t> drawn = mask();
    press(pen->sbNormal);
    ASSERT_FALSE(view->MaskEnabled) << "the mask shows only for the mask pen";

    ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->EUndoItem));
    EXPECT_NE(mask(), drawn);
    EXPECT_TRUE(view->MaskEnabled) << "the undone mask step is seen";
    EXPECT_TRUE(canvas->sbMaskShow->isChecked());

    QTest::mouseClick(canvas->sbMaskShow, Qt::LeftButton);
    ASSERT_FALSE(view->MaskEnabled);
    ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->ERedoItem));
    EXPECT_EQ(mask(), drawn);
    EXPECT_TRUE(view->MaskEnabled) << "the redone mask step is seen";
}

// The only mask stroke taken back by Ctrl+Z while the normal pen is chosen
// leaves an empty mask, which shows nothing even when shown: the status bar
// says what was taken back, and what Redo did again.
TEST_P(MaskPenTest, CtrlZOfTheOnlyMaskStrokeIsToldInTheStatusBar)
{
    start(GetParam());
    if (HasFatalFailure())
        return;
    press(pen->sbMask);
    stroke({ QPoint(40, 40), QPoint(120, 80) });
    const std::vector<uint8_t> drawn = mask();
    press(pen->sbNormal);
    const std::vector<uint8_t> picture = image();
    const auto hint = [this] { return frame->StatusBar->Panels[4].Text; };
    ASSERT_TRUE(hint().isEmpty() || !hint().contains(QLatin1String("mask"))) << hint().toStdString();

    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_NE(mask(), drawn) << "the stroke is taken back";
    EXPECT_EQ(image(), picture);
    EXPECT_EQ(hint(), frame->StringTable.GetString(185));
    EXPECT_TRUE(hint().startsWith(QLatin1String("Undone"))) << hint().toStdString();

    ASSERT_TRUE(clickMenuItem(*frame, frame->EditItem, frame->ERedoItem));
    QApplication::processEvents();
    EXPECT_EQ(mask(), drawn);
    EXPECT_EQ(hint(), frame->StringTable.GetString(186));
    EXPECT_TRUE(hint().startsWith(QLatin1String("Redone"))) << hint().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Depths, MaskPenTest, ::testing::Values(8, 24));

// The water panel's drop-downs close on a click on the panel, and when their
// track bar loses the focus.
TEST_F(PenKindsEndToEndTest, TheWaterDropDownsCloseOnAPanelClickAndWhenLeft)
{
    start(24);
    if (HasFatalFailure())
        return;
    press(pen->sbWater);
    ASSERT_EQ(pen->PenKind, TPenManagerForm::pkWater);
    ASSERT_TRUE(pen->WaterPanel->isVisible());

    press(pen->rzmtbColor);
    ASSERT_TRUE(pen->rzpnColor->isVisible());
    QTest::mouseClick(pen->WaterPanel, Qt::LeftButton, Qt::NoModifier, QPoint(pen->WaterPanel->width() - 3, pen->WaterPanel->height() - 3));
    EXPECT_FALSE(pen->rzpnColor->isVisible()) << "a click on the panel";

    press(pen->rzmtbEffect);
    ASSERT_TRUE(pen->rzpnEffect->isVisible());
    pen->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(pen->trbEffect->hasFocus());
    QTest::keyClick(pen->trbEffect, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(pen->trbEffect->hasFocus());
    EXPECT_FALSE(pen->rzpnEffect->isVisible()) << "the track bar lost the focus";
}

// The water panel as a user sees it at the program font: the five
// function captions ("Average" the widest) whole, side by side in the
// panel, nothing cut or overlapping.
TEST_F(PenKindsEndToEndTest, TheWaterFunctionsShowTheirCaptionsWhole)
{
    start(24);
    if (HasFatalFailure())
        return;
    press(pen->sbWater);
    ASSERT_TRUE(pen->WaterPanel->isVisible());
    EXPECT_EQ(LayoutFaults(pen, QStringLiteral("PenManager"), frame).join(u'\n').toStdString(), "");
    const QToolButton* row[] = { pen->sbWSimple, pen->sbWSpatter, pen->sbWPure, pen->sbWDiffuse, pen->BtnAvg };
    for (const QToolButton* b : row)
        EXPECT_EQ(b->y(), row[0]->y()) << b->objectName().toStdString() << " in the first row";
}

} // namespace
