// The Fill window on a real document with the palette window: modes, the
// colour selection, "Fill.ini" and clicks on the canvas.
#include "fill/Fill_F.h"

#include "colour_controls/ColorSelector.h"
#include "palette/PaletteTestDocument.h"
#include "imaging/UnionBitmap.h"
#include "platform/IniFile.h"
#include "viewer/CaptureData.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using palettetest::Document;

namespace {

constexpr int32_t FormW = 40, FormH = 20;

class FillFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = std::make_unique<Document>(8, FormW, FormH);
        doc->Grid().SetChoiceIndex(12);
    }
    void TearDown() override
    {
        form.reset();
        doc.reset();
    }

    TFillForm& open()
    {
        form = std::make_unique<TFillForm>();
        form->show();
        form->InitForm();
        return *form;
    }

    void click(int32_t x, int32_t y)
    {
        VQLayerImage* view = doc->View;
        const QPoint at(view->BitmapToCanvasX(x), view->BitmapToCanvasY(y));
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
    }

    std::unique_ptr<Document> doc;
    std::unique_ptr<TFillForm> form;
};

TEST_F(FillFormTest, SettingsRoundTripAndOutOfRangeValuesKeepTheDefaults)
{
    {
        platform::TIniFile ini(TFillForm::SettingsFile());
        ini.WriteInteger(QStringLiteral("Rotate"), QStringLiteral("BeforeDeg"), 45);
        ini.WriteInteger(QStringLiteral("AirBrush"), QStringLiteral("Deg"), 45);
        ini.WriteInteger(QStringLiteral("AirBrush"), QStringLiteral("Density"), 2);
        ini.WriteInteger(QStringLiteral("AirBrush"), QStringLiteral("Nozzle"), 4);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TFillForm& f = open();
    EXPECT_EQ(f.spDeg->value(), 45);
    EXPECT_EQ(f.BeforeDegrees, 45);
    EXPECT_EQ(f.Density, 2);
    EXPECT_EQ(f.Nozzle, 4);
    f.CloseTool();
    {
        platform::TIniFile ini(TFillForm::SettingsFile());
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("AirBrush"), QStringLiteral("Deg"), -1), 45);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Rotate"), QStringLiteral("BeforeDeg"), -1), 45);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("AirBrush"), QStringLiteral("Nozzle"), -1), 4);
        // Hostile values: out of range or not numbers.
        ini.WriteInteger(QStringLiteral("Rotate"), QStringLiteral("BeforeDeg"), 100000);
        ini.WriteInteger(QStringLiteral("AirBrush"), QStringLiteral("Deg"), -7);
        ini.WriteInteger(QStringLiteral("AirBrush"), QStringLiteral("Density"), 99);
        ini.WriteString(QStringLiteral("AirBrush"), QStringLiteral("Nozzle"), QStringLiteral("x"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    TFillForm& g = open();
    EXPECT_EQ(g.spDeg->value(), 0);
    EXPECT_EQ(g.BeforeDegrees, 0);
    EXPECT_EQ(g.Density, 3);
    EXPECT_EQ(g.Nozzle, 1);
}

TEST_F(FillFormTest, ModesFollowThePagesAndTheSelectColorBox)
{
    TFillForm& f = open();
    EXPECT_EQ(f.FillMode, TFillForm::fmSingle);
    EXPECT_EQ(f.FillColor, 12u);
    EXPECT_TRUE(f.rzpgctrlFill->isTabVisible(1));

    // The Multi page chooses colours: palette clicks add them.
    f.rzpgctrlFill->setCurrentIndex(1);
    EXPECT_EQ(f.FillMode, TFillForm::fmChoosing);
    EXPECT_TRUE(f.MultiPage);
    EXPECT_FALSE(f.rzbitbtnMultiSingle->isEnabled());
    f.ChoiceColorChanged(5);
    f.ChoiceColorChanged(7);
    EXPECT_EQ(f.Selector->GetCount(), 2);
    QTest::mouseClick(f.sbNew, Qt::LeftButton);
    EXPECT_EQ(f.Selector->GetCount(), 0);
    f.ChoiceColorChanged(5);

    // Select Color off: fill from the chosen colours with the palette's choice.
    QTest::mouseClick(f.rzcbSelectColor, Qt::LeftButton);
    EXPECT_EQ(f.FillMode, TFillForm::fmSingle);
    EXPECT_TRUE(f.rzbitbtnMultiSingle->isEnabled());
    EXPECT_FALSE(f.sbNew->isEnabled());
    f.ChoiceColorChanged(9);
    EXPECT_EQ(f.FillColor, 9u);
    EXPECT_EQ(f.Selector->GetCount(), 1) << "a palette click now picks the fill colour";

    // Back to Single.
    f.rzpgctrlFill->setCurrentIndex(0);
    EXPECT_EQ(f.FillMode, TFillForm::fmSingle);
    EXPECT_FALSE(f.MultiPage);

    // The popup offers what fills.
    f.FillPopupMenuPopup();
    const QList<QAction*> items = f.FillPopupMenu->actions();
    ASSERT_EQ(items.size(), 7);
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_TRUE(items[3]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled());
    items[3]->trigger();
    EXPECT_TRUE(f.MultiPage);
    EXPECT_EQ(f.FillMode, TFillForm::fmChoosing);
    items[0]->trigger();
    EXPECT_FALSE(f.MultiPage);
    EXPECT_EQ(f.FillMode, TFillForm::fmSingle);

    // Shortcut commands.
    f.ExecuteCommand(QStringLiteral("FromMulti"));
    EXPECT_EQ(f.rzpgctrlFill->currentIndex(), 1);
    f.ExecuteCommand(QStringLiteral("FromSingleToSingle"));
    EXPECT_EQ(f.rzpgctrlFill->currentIndex(), 0);
    EXPECT_EQ(f.FillMode, TFillForm::fmSingle);
}

TEST_F(FillFormTest, UndoColorsBringsBackTheColoursOfTheLastClose)
{
    TFillForm& f = open();
    f.rzpgctrlFill->setCurrentIndex(1);
    f.ChoiceColorChanged(5);
    f.ChoiceColorChanged(8);
    f.CloseTool();
    TFillForm& g = open();
    g.rzpgctrlFill->setCurrentIndex(1);
    g.ChoiceColorChanged(3);
    QTest::mouseClick(g.sbBefore, Qt::LeftButton);
    ASSERT_EQ(g.Selector->GetCount(), 2);
    EXPECT_EQ(g.Selector->GetCode(0), 5);
    EXPECT_EQ(g.Selector->GetCode(1), 8);
}

TEST_F(FillFormTest, ACanvasClickFillsAndATransparentOneTakesTheUncoveredArea)
{
    TFillForm& f = open();
    // The top layer is new: nothing covered. A click takes the whole
    // uncovered layer and makes it the layer's own.
    click(3, 3);
    EXPECT_EQ(doc->Pixel(0, 0), 12u);
    EXPECT_EQ(doc->Pixel(FormW - 1, FormH - 1), 12u);
    f.ChoiceColorChanged(20);
    click(3, 3);
    EXPECT_EQ(doc->Pixel(FormW - 1, FormH - 1), 20u);
    // Another tool's mode takes no click.
    f.rzpgctrlFill->setCurrentIndex(1);
    click(3, 3);
    EXPECT_EQ(doc->Pixel(FormW - 1, FormH - 1), 20u);
}

TEST_F(FillFormTest, BlockAndInsertColorChangeWhatPaletteClicksAdd)
{
    TFillForm& f = open();
    QTest::mouseClick(f.rzpgctrlFill->tabBar(), Qt::LeftButton, Qt::NoModifier,
        f.rzpgctrlFill->tabBar()->tabRect(1).center());
    ASSERT_EQ(f.FillMode, TFillForm::fmChoosing);
    // "Block Colors" down: the indices from the last click to this one.
    QTest::mouseClick(f.sbBlock, Qt::LeftButton);
    ASSERT_TRUE(f.sbBlock->isChecked());
    f.ChoiceColorChanged(4);
    f.ChoiceColorChanged(7);
    ASSERT_EQ(f.Selector->GetCount(), 4);
    EXPECT_EQ(f.Selector->GetCode(3), 7);
    f.ChoiceColorChanged(5);
    EXPECT_EQ(f.Selector->GetCount(), 4) << "5 and 6 are there already";
    QTest::mouseClick(f.sbBlock, Qt::LeftButton);
    f.ChoiceColorChanged(10);
    EXPECT_EQ(f.Selector->GetCount(), 5) << "released: one colour a click";

    // Filling from them, a palette click picks the target; with "Insert
    // Color" down it goes to the selector instead.
    QTest::mouseClick(f.rzcbSelectColor, Qt::LeftButton);
    ASSERT_EQ(f.FillMode, TFillForm::fmSingle);
    f.ChoiceColorChanged(20);
    EXPECT_EQ(f.FillColor, 20u);
    ASSERT_TRUE(f.sbDelete->isEnabled());
    QTest::mouseClick(f.sbDelete, Qt::LeftButton);
    f.ChoiceColorChanged(30);
    EXPECT_EQ(f.FillColor, 20u);
    EXPECT_EQ(f.Selector->GetCount(), 6);
}

TEST_F(FillFormTest, MultiToMultiStatesAndNoRoomLeavesTheCanvasAlone)
{
    TFillForm& f = open();
    f.SetMultiToMulti();
    EXPECT_TRUE(f.MultiPage);
    EXPECT_TRUE(f.rzbitbtnMultiMulti->isChecked());
    EXPECT_EQ(f.FillMode, TFillForm::fmChoosing) << "palette clicks choose colours first";
    f.ChoiceColorChanged(1);
    QTest::mouseClick(f.rzcbSelectColor, Qt::LeftButton);
    EXPECT_EQ(f.FillMode, TFillForm::fmMulti) << "the pressed Multi button decides";

    // Only two entries left: the click is refused with the message, the
    // pixels and palette stay.
    doc->DesignPalette().SetUseColor(252);
    f.ChoiceColorChanged(9);
    QTest::mouseClick(f.rzbitbtnMultiMulti, Qt::LeftButton);
    EXPECT_FALSE(f.MultiRoom);
    palettetest::Messages messages;
    const uint32_t before = doc->Pixel(0, 0);
    click(0, 0);
    EXPECT_EQ(doc->Pixel(0, 0), before);
    EXPECT_EQ(doc->DesignPalette().GetUseColor(), 252);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, GetMessageText(0xC0000001u));
}

TEST_F(FillFormTest, BeforeColorRefillsTheLastRegionWithTheNewColour)
{
    TFillForm& f = open();
    f.rzcbAir->click();
    ASSERT_TRUE(f.AirBrush);
    f.spDensity->setValue(3);
    click(3, 3);  // a speckled fill of 12
    int speckled = 0;
    for (int32_t y = 0; y < FormH; ++y)
        for (int32_t x = 0; x < FormW; ++x)
            speckled += doc->Pixel(x, y) == 12u;
    ASSERT_GT(speckled, 0);
    ASSERT_LT(speckled, FormW * FormH);
    f.rzcbAir->click();
    f.ChoiceColorChanged(20);
    QTest::mouseClick(f.sbAutoRep, Qt::LeftButton);
    ASSERT_TRUE(f.BeforeColor);
    // A click on a pixel the airbrush left: the whole region of the first
    // click takes 20, speckles and all.
    click(3, 3);
    for (int32_t y = 0; y < FormH; ++y)
        for (int32_t x = 0; x < FormW; ++x)
            ASSERT_EQ(doc->Pixel(x, y), 20u) << x << "," << y;
}

TEST_F(FillFormTest, ClicksInTurnFillOnlyTheirOwnRegions)
{
    // Bands of 1 split by walls of 3; each click marks into the
    // marking of the click before the last, which must not carry over.
    doc->Paint([](int32_t x, int32_t y, uint8_t* px) { *px = x % 13 == 12 ? 3 : 1; });
    open();
    const int32_t clicks[] {0, 13, 26, 0};
    const uint32_t colours[] {12, 20, 30, 40};
    for (int i = 0; i < 4; ++i) {
        form->ChoiceColorChanged(int(colours[i]));
        click(clicks[i], 5);
    }
    for (int32_t y = 0; y < FormH; ++y)
        for (int32_t x = 0; x < FormW; ++x) {
            const uint32_t want = x % 13 == 12 ? 3u : x < 12 ? 40u : x < 25 ? 20u : x < 38 ? 30u : 1u;
            ASSERT_EQ(doc->Pixel(x, y), want) << x << "," << y;
        }
}

TEST(FillFormFullColourTest, ACapturedPieceIsThePatternAndTheUsersPiecesOutliveTheTool)
{
    Document doc(24, 12, 6);
    auto piece = std::make_unique<TCaptureData>();
    piece->Image = std::make_unique<TUnionBitmap>();
    ASSERT_TRUE(piece->Image->Create(2, 1, nullptr, 24));
    ASSERT_TRUE(piece->Image->BeginLineAccess());
    const uint8_t redBlue[6] {0, 0, 255, 255, 0, 0};
    std::copy_n(redBlue, 6, piece->Image->ReadLine(0));
    piece->Image->WriteLine(0);
    piece->Image->EndLineAccess();
    CaptureList.clear();
    CaptureList.push_back(std::move(piece));

    TFillForm f;
    f.show();
    f.InitForm();
    EXPECT_FALSE(f.rzpgctrlFill->isTabVisible(1));
    ASSERT_TRUE(f.rzbitbtnSinglePattern->isEnabled());
    QTest::mouseClick(f.rzbitbtnSinglePattern, Qt::LeftButton);
    ASSERT_EQ(f.FillMode, TFillForm::fmPattern);
    ASSERT_EQ(f.cbPattern->count(), 1);
    EXPECT_EQ(f.cbPattern->itemText(0), QStringLiteral("Capture 1"));
    // Centred on (5, 2): the tiles start at column 4.
    VQLayerImage* view = doc.View;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->BitmapToCanvasX(5), view->BitmapToCanvasY(2)));
    for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(doc.Pixel(x, 3), x % 2 == 0 ? 0x0000FFu : 0xFF0000u) << x;
    f.CloseTool();
    EXPECT_EQ(CaptureList.size(), 1u) << "the user's piece stays";

    // With a work area the tool puts it first as "Window", twice over two
    // openings, and takes every such entry away at closing.
    doc.Form->WorkArea->SetRect(QRect(1, 1, 3, 2));
    ASSERT_TRUE(doc.Form->WorkArea->Mask);
    for (int round = 0; round < 2; ++round) {
        f.InitForm();
        ASSERT_EQ(CaptureList.size(), 2u);
        EXPECT_EQ(CaptureList.front()->Kind, CaptureKindFill);
        QTest::mouseClick(f.rzbitbtnSinglePattern, Qt::LeftButton);
        EXPECT_EQ(f.cbPattern->itemText(0), QStringLiteral("Window"));
        EXPECT_EQ(f.cbPattern->itemText(1), QStringLiteral("Capture 1"));
        EXPECT_EQ(f.Pattern.Width, 3);
        f.CloseTool();
        ASSERT_EQ(CaptureList.size(), 1u);
        EXPECT_EQ(CaptureList.front()->Kind, CaptureKindUser);
    }
    CaptureList.clear();
}

TEST_F(FillFormTest, PatternModesTurnByTheRestingPointerAndGoBackToColours)
{
    // A 4 x 2 work area of colours 5, 6 / 7, 8 is the pattern.
    doc->Paint([](int32_t x, int32_t y, uint8_t* px) { *px = x < 4 && y < 2 ? uint8_t(5 + x % 2 + 2 * y) : 1; });
    doc->Form->WorkArea->SetRect(QRect(0, 0, 4, 2));
    ASSERT_TRUE(doc->Form->WorkArea->Mask);
    TFillForm& f = open();
    ASSERT_TRUE(f.rzbitbtnSinglePattern->isEnabled());
    QTest::mouseClick(f.rzbitbtnSinglePattern, Qt::LeftButton);
    ASSERT_EQ(f.FillMode, TFillForm::fmPattern);
    EXPECT_TRUE(doc->View->SubEnabled);
    EXPECT_EQ(f.Pattern.Width, 4);
    // Palette clicks do not change a pattern mode.
    f.ChoiceColorChanged(30);
    EXPECT_EQ(f.FillMode, TFillForm::fmPattern);

    QTest::mouseClick(f.rzcbRotate, Qt::LeftButton);
    ASSERT_EQ(f.FillMode, TFillForm::fmRotated);
    ASSERT_TRUE(f.spDeg->isEnabled());
    VQLayerImage* view = doc->View;
    auto at = [&](int32_t x, int32_t y) { return QPoint(view->BitmapToCanvasX(x), view->BitmapToCanvasY(y)); };
    // Press sets the centre; the pointer resting to its left shows the
    // pattern a quarter turned after the mouse-stop time.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(20, 10));
    QTest::mouseMove(view, at(10, 10));
    EXPECT_EQ(f.MouseStopState, 1);
    QTest::qWait(700);
    EXPECT_EQ(f.spDeg->value(), 90);
    EXPECT_EQ(f.Pattern.Width, 2);
    EXPECT_EQ(f.Pattern.Height, 4);
    EXPECT_TRUE(view->SubVisible);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(10, 10));
    EXPECT_NE(doc->Pixel(20, 10), 1u) << "the release fills at the centre";

    // Typing a degree turns the pattern too.
    f.spDeg->setValue(180);
    EXPECT_EQ(f.Pattern.Width, 4);
    EXPECT_EQ(f.Pattern.Pixels.front(), 8) << "the last pixel comes first";

    // Back to a colour: the sub view goes.
    QTest::mouseClick(f.rzbitbtnSingleSingle, Qt::LeftButton);
    EXPECT_EQ(f.FillMode, TFillForm::fmSingle);
    EXPECT_FALSE(doc->View->SubEnabled);
    f.CloseTool();
    EXPECT_EQ(f.BeforeDegrees, 180) << "the next Before Degree";
}

} // namespace
