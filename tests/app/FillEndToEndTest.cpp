// The whole program filling by mouse: a new design split in two by a pen
// stroke, the Fill tool opened from the tool palette, canvas clicks in "S to
// S", "All area" and "M to S", each one history step that Ctrl+Z takes back.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "ProgressWatch.h"

#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "colour/Palette.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "fill/Fill_F.h"
#include "platform/IniFile.h"
#include "viewer/CaptureData.h"
#include "viewer/FullView.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "views/VQStretchImage.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

using lumora::test::imagePixels;

class FillEndToEndTest : public lumora::test::FreshAccountTest {
protected:
    TMainForm* frame = nullptr;

    // The frame, shown, with a new design of bpp bits.
    void startDesign(int bpp)
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, bpp);
    }

    void pickColour(int index)
    {
        ASSERT_NE(PaletteForm, nullptr);
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        const int cell = index - grid.GetTopIndex();
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
        ASSERT_EQ(grid.GetChoiceIndex(), index);
    }

    static void clickCanvas(TMainImageForm& window, const QPoint& bitmapPoint)
    {
        VQLayerImage& view = *window.iMainImage;
        const QPoint at(view.BitmapToCanvasX(bitmapPoint.x()), view.BitmapToCanvasY(bitmapPoint.y()));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at);
    }

    static uint8_t at(const std::vector<uint8_t>& pixels, const TUnionBitmap& image, int32_t x, int32_t y)
    {
        return pixels[size_t(y) * size_t(image.Width) + size_t(x)];
    }

    static QPoint canvasPoint(TMainImageForm& window, const QPoint& bitmapPoint)
    {
        VQLayerImage& view = *window.iMainImage;
        return QPoint(view.BitmapToCanvasX(bitmapPoint.x()), view.BitmapToCanvasY(bitmapPoint.y()));
    }

    static void dragCanvas(TMainImageForm& window, const QPoint& from, const QPoint& to)
    {
        VQLayerImage* view = window.iMainImage;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, canvasPoint(window, from));
        QTest::mouseMove(view, canvasPoint(window, (from + to) / 2));
        QTest::mouseMove(view, canvasPoint(window, to));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, canvasPoint(window, to));
        QApplication::processEvents();
    }

    // A work area dragged out with the Window tool, which is closed again.
    static void workArea(TMainImageForm& window, const QPoint& from, const QPoint& to)
    {
        QToolButton* sbWindow = MainMenuForm->Button(TToolTag::sbWindow);
        QTest::mouseClick(sbWindow, Qt::LeftButton);
        dragCanvas(window, from, to);
        QTest::mouseClick(sbWindow, Qt::LeftButton);
    }

    // The Fill window, opened from its tool button when it is not open (an
    // undo from the keyboard closes the active tool).
    static void openFill()
    {
        ASSERT_NE(MainMenuForm, nullptr);
        if (MainMenuForm->ActiveToolId == tiFill && FillForm)
            return;
        QToolButton* sbFill = MainMenuForm->Button(TToolTag::sbFill);
        ASSERT_NE(sbFill, nullptr);
        QTest::mouseClick(sbFill, Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiFill);
        ASSERT_NE(FillForm, nullptr);
    }
};

TEST_F(FillEndToEndTest, ClicksFillByModeAndCtrlZTakesEachBack)
{
    ASSERT_NO_FATAL_FAILURE(startDesign(8));
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;

    // A stroke of colour 9 from edge to edge along row 40 splits the design.
    pickColour(9);
    lumora::test::penStroke(window, {{-5, 40}, {image.Width / 2, 40}, {image.Width + 5, 40}});
    const std::vector<uint8_t> split = imagePixels(image);
    const uint8_t ground = at(split, image, 5, 5);
    ASSERT_EQ(at(split, image, 5, 40), 9);
    ASSERT_EQ(at(split, image, 5, image.Height - 5), ground);

    pickColour(12);
    openFill();
    EXPECT_EQ(FillForm->FillMode, TFillForm::fmSingle);
    EXPECT_EQ(FillForm->FillColor, 12u);

    // S to S: the upper part only.
    clickCanvas(window, {5, 5});
    const std::vector<uint8_t> upper = imagePixels(image);
    EXPECT_EQ(at(upper, image, 5, 5), 12);
    EXPECT_EQ(at(upper, image, image.Width - 3, 2), 12);
    EXPECT_EQ(at(upper, image, 5, 40), 9);
    EXPECT_EQ(at(upper, image, 5, image.Height - 5), ground);

    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == split);

    // All area: both parts.
    openFill();
    QTest::mouseClick(FillForm->rzckAllArea, Qt::LeftButton);
    ASSERT_TRUE(FillForm->rzckAllArea->isChecked());
    clickCanvas(window, {5, 5});
    const std::vector<uint8_t> both = imagePixels(image);
    EXPECT_EQ(at(both, image, 5, 5), 12);
    EXPECT_EQ(at(both, image, 5, image.Height - 5), 12);
    EXPECT_EQ(at(both, image, 5, 40), 9);
    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == split);

    // M to S: the Multi page collects colour 9 from the palette, then fills
    // the stroke (connected pixels of a chosen colour) with colour 20.
    openFill();
    TFillForm& fill = *FillForm;
    QTabBar* tabs = fill.rzpgctrlFill->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(fill.FillMode, TFillForm::fmChoosing);
    pickColour(9);
    EXPECT_EQ(fill.Selector->GetCount(), 1);
    QTest::mouseClick(fill.rzcbSelectColor, Qt::LeftButton);
    ASSERT_EQ(fill.FillMode, TFillForm::fmSingle);
    pickColour(20);
    clickCanvas(window, {5, 40});
    const std::vector<uint8_t> recoloured = imagePixels(image);
    for (size_t i = 0; i < split.size(); ++i)
        ASSERT_EQ(recoloured[i], split[i] == 9 ? 20 : split[i]) << i;
    // Without a work area there is no pattern to fill with.
    for (QWidget* w : std::initializer_list<QWidget*> {fill.rzbitbtnSinglePattern, fill.rzbitbtnMultiPattern})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Ctrl+Z takes the fill back; closing the tool wrote the settings.
    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == split);
    if (MainMenuForm->ActiveToolId == tiFill)
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
    EXPECT_NE(MainMenuForm->ActiveToolId, tiFill);
    platform::TIniFile ini(TFillForm::SettingsFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("AirBrush"), QStringLiteral("Density"), -1), 3);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(FillEndToEndTest, PatternRotationAndSeveralColoursToSeveralByMouse)
{
    ASSERT_NO_FATAL_FAILURE(startDesign(8));
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;

    // A stroke of colour 9 splits the design; a short one of colour 30 in the
    // upper part gives the pattern something to show.
    pickColour(9);
    lumora::test::penStroke(window, {{-5, 40}, {image.Width / 2, 40}, {image.Width + 5, 40}});
    pickColour(30);
    lumora::test::penStroke(window, {{12, 12}, {14, 12}});
    const std::vector<uint8_t> drawn = imagePixels(image);
    ASSERT_EQ(at(drawn, image, 12, 12), 30);
    const uint8_t ground = at(drawn, image, 5, image.Height - 5);

    // M to M: colour 9 chosen, 20 the target; the stroke takes a new entry
    // after the use colour, with 20's colour as 9 is shifted to it.
    openFill();
    TFillForm& multi = *FillForm;
    QTabBar* tabs = multi.rzpgctrlFill->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    pickColour(9);
    QTest::mouseClick(multi.rzcbSelectColor, Qt::LeftButton);
    ASSERT_TRUE(multi.rzbitbtnMultiMulti->isEnabled());
    QTest::mouseClick(multi.rzbitbtnMultiMulti, Qt::LeftButton);
    ASSERT_EQ(multi.FillMode, TFillForm::fmMulti);
    pickColour(20);
    const int use = window.Palette->GetUseColor();
    clickCanvas(window, {5, 40});
    const std::vector<uint8_t> mapped = imagePixels(image);
    EXPECT_EQ(window.Palette->GetUseColor(), use + 1);
    for (size_t i = 0; i < drawn.size(); ++i)
        ASSERT_EQ(mapped[i], drawn[i] == 9 ? use + 1 : drawn[i]) << i;
    const uint32_t made = window.Palette->GetColorRef(use + 1), target = window.Palette->GetColorRef(20);
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(int((made >> shift) & 0xFF), int((target >> shift) & 0xFF), 1)
            << "the only chosen colour lands on the target";
    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == drawn);
    EXPECT_EQ(window.Palette->GetUseColor(), use);

    // The work area around the short stroke is the pattern.
    workArea(window, {8, 8}, {17, 15});
    ASSERT_TRUE(window.WorkArea && window.WorkArea->Mask);

    pickColour(12);
    openFill();
    TFillForm& fill = *FillForm;
    ASSERT_TRUE(fill.rzbitbtnSinglePattern->isEnabled());
    QTest::mouseClick(fill.rzbitbtnSinglePattern, Qt::LeftButton);
    ASSERT_EQ(fill.FillMode, TFillForm::fmPattern);
    EXPECT_TRUE(fill.PatternPanel->isVisible());
    ASSERT_FALSE(fill.Pattern.Empty());
    // The top-left quarter of the preview ties the pattern's corner to the click.
    QTest::mouseClick(fill.PatternImage, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(fill.AnchorType, AnchorTopLeft);

    // The pattern follows the pointer see-through, then a click fills the
    // lower part with it.
    const QPoint lower(40, 60);
    QTest::mouseMove(window.iMainImage, canvasPoint(window, lower));
    EXPECT_TRUE(window.iMainImage->SubVisible);
    EXPECT_EQ(window.iMainImage->SubRect.topLeft(), lower);
    clickCanvas(window, lower);
    const std::vector<uint8_t> patterned = imagePixels(image);
    const FillPlacement placed {lower.x(), lower.y(), 0, 0};
    int thirties = 0;
    for (int32_t y = 50; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) {
            const QPoint p = PatternPointAt(fill.Pattern, placed, x, y);
            const uint8_t expected = fill.Pattern.IsOpaque(p.x(), p.y()) ? fill.Pattern.Pixel(p.x(), p.y())[0] : ground;
            ASSERT_EQ(at(patterned, image, x, y), expected) << x << "," << y;
            thirties += at(patterned, image, x, y) == 30;
        }
    EXPECT_GT(thirties, 10);
    EXPECT_EQ(at(patterned, image, 5, 5), at(drawn, image, 5, 5)) << "the upper part is another region";
    EXPECT_EQ(at(patterned, image, 5, 40), 9);
    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == drawn);

    // Turning: the press sets the centre, a drag to its left turns the
    // pattern a quarter, the release fills with it.
    openFill();
    TFillForm& turn = *FillForm;
    QTest::mouseClick(turn.rzbitbtnSinglePattern, Qt::LeftButton);
    QTest::mouseClick(turn.rzcbRotate, Qt::LeftButton);
    ASSERT_EQ(turn.FillMode, TFillForm::fmRotated);
    const int32_t width = turn.Pattern.Width, height = turn.Pattern.Height;
    // While turning, the rubber band: the box and an arrow from the centre
    // to the pointer, its head at the pointer.
    QTest::mousePress(window.iMainImage, Qt::LeftButton, Qt::NoModifier, canvasPoint(window, lower));
    QTest::mouseMove(window.iMainImage, canvasPoint(window, lower - QPoint(10, 0)));
    QTest::mouseMove(window.iMainImage, canvasPoint(window, lower - QPoint(20, 0)));
    ASSERT_EQ(window.GetTrackerCount(), 8) << "box, arrow head and tail";
    const QPoint tip = lower - QPoint(20, 0);
    int atTip = 0;
    bool tail = false;
    for (const LineListData& s : window.TrackerPoints) {
        atTip += (QPoint(s.x1, s.y1) == tip) + (QPoint(s.x2, s.y2) == tip);
        tail = tail || QPoint(s.x1, s.y1) == lower;
    }
    EXPECT_EQ(atTip, 2) << "two sides of the head meet at the pointer";
    EXPECT_TRUE(tail) << "the tail starts at the centre";
    QTest::mouseRelease(window.iMainImage, Qt::LeftButton, Qt::NoModifier, canvasPoint(window, tip));
    QApplication::processEvents();
    EXPECT_EQ(turn.spDeg->value(), 90);
    EXPECT_EQ(turn.Pattern.Width, height);
    EXPECT_EQ(turn.Pattern.Height, width);
    const std::vector<uint8_t> turned = imagePixels(image);
    EXPECT_GT(std::count(turned.begin() + ptrdiff_t(size_t(50) * size_t(image.Width)), turned.end(), uint8_t(30)), 10);
    EXPECT_EQ(at(turned, image, 5, 5), at(drawn, image, 5, 5));
    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == drawn);

    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// M to M on a design whose palette holds 250 colours takes entry 251 for
// the mapped colour. The Full View shows the design through it and after
// Ctrl+Z: the palette change makes the overview's cached vector overlay
// anew, and a cache made for only the repainted tiles ANDed the rest of the
// overview black.
TEST_F(FillEndToEndTest, OverviewShowsTheDesignWhenMToMGrowsThePalettePast250)
{
    ASSERT_NO_FATAL_FAILURE(startDesign(8));
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    // As a design read with 250 colours in use.
    window.Palette->SetUseColor(250);
    RefreshImageAndPalette();
    pickColour(9);
    lumora::test::penStroke(window, {{-5, 40}, {image.Width / 2, 40}, {image.Width + 5, 40}});
    ASSERT_NE(FullViewForm, nullptr);
    const auto overview = [] {
        QApplication::processEvents();
        FullViewForm->Image->repaint();
        return FullViewForm->Image->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto blackPixels = [](const QImage& shot) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += (shot.pixel(x, y) & 0xFFFFFFu) == 0;
        return n;
    };
    const QImage drawn = overview();
    ASSERT_TRUE(FullViewForm->isVisible());

    openFill();
    TFillForm& fill = *FillForm;
    QTabBar* tabs = fill.rzpgctrlFill->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    pickColour(9);
    QTest::mouseClick(fill.rzcbSelectColor, Qt::LeftButton);
    QTest::mouseClick(fill.rzbitbtnMultiMulti, Qt::LeftButton);
    ASSERT_EQ(fill.FillMode, TFillForm::fmMulti);
    pickColour(20);
    ASSERT_NE(window.Palette->GetColorRef(20) & 0xFFFFFFu, 0u) << "the target is no black";
    clickCanvas(window, {5, 40});
    ASSERT_EQ(window.Palette->GetUseColor(), 251);
    ASSERT_EQ(at(imagePixels(image), image, 5, 40), 251);
    // The stroke changes colour on the overview; nothing else turns black.
    EXPECT_EQ(blackPixels(overview()), blackPixels(drawn));

    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(window.Palette->GetUseColor(), 250);
    EXPECT_TRUE(overview() == drawn) << "Ctrl+Z shows the design as it was";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// M to M on a design whose 250 colours fill entries 2 to 251 (use colour
// 251): one chosen colour still fits below 252, two do not. With no room
// every canvas click tells why it does nothing, also one on a colour that
// is not chosen; with room, such a click leaves the design as it is.
TEST_F(FillEndToEndTest, MToMWithAFullPaletteSaysSoWhereverTheClickLands)
{
    ASSERT_NO_FATAL_FAILURE(startDesign(8));
    TMainImageForm& window = *MainImageForm;
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    window.Palette->SetUseColor(251);
    RefreshImageAndPalette();
    pickColour(9);
    lumora::test::penStroke(window, {{-5, 40}, {image.Width / 2, 40}, {image.Width + 5, 40}});
    const std::vector<uint8_t> drawn = imagePixels(image);
    const QPoint chosen(5, 40), other(5, image.Height - 5);
    ASSERT_EQ(at(drawn, image, chosen.x(), chosen.y()), 9);
    ASSERT_NE(at(drawn, image, other.x(), other.y()), 9);
    const QString noRoom = GetMessageText(0xC0000001u);

    struct Case {
        const char* what;
        std::vector<int> colours;
        QPoint click;
        bool refused;
    };
    const Case cases[] = {
        {"two chosen, a click on one of them", {9, 10}, chosen, true},
        {"two chosen, a click on a colour not chosen", {9, 10}, other, true},
        {"one chosen, a click on a colour not chosen", {9}, other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openFill();
        TFillForm& fill = *FillForm;
        // To the Multi page afresh: no colour chosen, Select Color ticked.
        QTabBar* tabs = fill.rzpgctrlFill->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        for (int colour : c.colours)
            pickColour(colour);
        QTest::mouseClick(fill.rzcbSelectColor, Qt::LeftButton);
        QTest::mouseClick(fill.rzbitbtnMultiMulti, Qt::LeftButton);
        ASSERT_EQ(fill.FillMode, TFillForm::fmMulti);
        pickColour(20);
        const int steps = window.Undo->UndoCount();
        Messages.clear();
        clickCanvas(window, c.click);
        EXPECT_EQ(Messages.join('\n').toStdString(), c.refused ? noRoom.toStdString() : std::string());
        EXPECT_TRUE(imagePixels(image) == drawn);
        EXPECT_EQ(window.Palette->GetUseColor(), 251);
        EXPECT_EQ(window.Undo->UndoCount(), steps) << "no empty history step";
    }

    // The one chosen colour fits: a click on it maps it to entry 252.
    clickCanvas(window, chosen);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(window.Palette->GetUseColor(), 252);
    EXPECT_EQ(at(imagePixels(image), image, chosen.x(), chosen.y()), 252);
}

// A shortcut that takes the work area away under an open pattern fill
// (Release, Ctrl+D; Invert, Ctrl+Shift+I, of a work area that covers the
// whole design): the pattern modes go off, Single is pressed, the pattern no
// longer follows the pointer, the repeat range no longer shows the gone work
// area's width and the next click fills with the single colour.
TEST_F(FillEndToEndTest, ReleasingTheWorkAreaEndsThePatternModes)
{
    const std::vector<std::pair<const char*, std::vector<QKeyCombination>>> roads = {
        {"Release", {Qt::ControlModifier | Qt::Key_D}},
        {"Whole, then Invert", {Qt::ControlModifier | Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_I}},
    };
    for (const auto& [name, keys] : roads) {
        SCOPED_TRACE(name);
        if (!frame)
            ASSERT_NO_FATAL_FAILURE(startDesign(8));
        else
            newDesign(*frame, 8);
        TMainImageForm& window = *MainImageForm;
        TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
        pickColour(30);
        lumora::test::penStroke(window, {{12, 12}, {14, 12}});
        workArea(window, {8, 8}, {17, 15});
        ASSERT_TRUE(window.WorkArea && window.WorkArea->Mask);

        pickColour(12);
        openFill();
        TFillForm& fill = *FillForm;
        QTest::mouseClick(fill.rzbitbtnSinglePattern, Qt::LeftButton);
        ASSERT_EQ(fill.FillMode, TFillForm::fmPattern);
        QTest::mouseClick(fill.PatternImage, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QTest::mouseMove(window.iMainImage, canvasPoint(window, {45, 65}));
        QTest::mouseMove(window.iMainImage, canvasPoint(window, {40, 60}));
        ASSERT_TRUE(window.iMainImage->SubVisible);
        const auto range = [](int width) { return QStringLiteral("(0 - %1)").arg(width).toStdString(); };
        ASSERT_EQ(fill.lbRange->text().toStdString(), range(window.WorkArea->Bounds.width()));
        ASSERT_LT(window.WorkArea->Bounds.width(), image.Width);

        lumora::test::activateFrame(*frame);
        for (const QKeyCombination& key : keys)
            QTest::keyClick(window.iMainImage, key.key(), key.keyboardModifiers());
        QApplication::processEvents();
        ASSERT_FALSE(window.WorkArea->Mask);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiFill);
        EXPECT_EQ(fill.FillMode, TFillForm::fmSingle);
        EXPECT_FALSE(fill.rzbitbtnSinglePattern->isEnabled());
        EXPECT_FALSE(fill.rzbitbtnSinglePattern->isChecked());
        EXPECT_TRUE(fill.rzbitbtnSingleSingle->isChecked());
        EXPECT_FALSE(window.iMainImage->SubVisible) << "the pattern no longer follows the pointer";
        EXPECT_EQ(fill.lbRange->text().toStdString(), range(image.Width))
            << "the range as the tool opens without a work area";
        QTest::mouseMove(window.iMainImage, canvasPoint(window, {50, 60}));
        EXPECT_FALSE(window.iMainImage->SubVisible);

        clickCanvas(window, {40, 60});
        const std::vector<uint8_t> filled = imagePixels(image);
        EXPECT_EQ(at(filled, image, 40, 60), 12);
        EXPECT_EQ(at(filled, image, image.Width - 2, image.Height - 2), 12) << "a single colour, not the pattern";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Whole (Ctrl+A) with the tool open on a design without a work area gives
// the pattern modes a source: their buttons come on, and the pattern mode
// starts from the whole design.
TEST_F(FillEndToEndTest, WholeOffersThePatternModes)
{
    ASSERT_NO_FATAL_FAILURE(startDesign(8));
    TMainImageForm& window = *MainImageForm;
    ASSERT_FALSE(window.WorkArea && window.WorkArea->Mask);
    openFill();
    TFillForm& fill = *FillForm;
    ASSERT_FALSE(fill.rzbitbtnSinglePattern->isEnabled());
    ASSERT_FALSE(fill.rzbitbtnMultiPattern->isEnabled());

    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFill);
    ASSERT_TRUE(window.WorkArea && window.WorkArea->Mask);
    EXPECT_TRUE(fill.rzbitbtnSinglePattern->isEnabled());
    QTest::mouseClick(fill.rzbitbtnSinglePattern, Qt::LeftButton);
    EXPECT_EQ(fill.FillMode, TFillForm::fmPattern);

    QTest::keyClick(window.iMainImage, Qt::Key_D, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(fill.rzbitbtnSinglePattern->isEnabled());
    EXPECT_FALSE(fill.rzbitbtnMultiPattern->isEnabled());
    EXPECT_EQ(fill.FillMode, TFillForm::fmSingle);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Enter in the per-cent edit measures the expansion on the work area as it
// is when Enter is pressed: after Whole (Ctrl+A) with the tool open, half of
// the whole design, not half of the area the tool was opened on.
TEST_F(FillEndToEndTest, ExpansionFollowsTheWorkAreaAsItIsNow)
{
    ASSERT_NO_FATAL_FAILURE(startDesign(8));
    TMainImageForm& window = *MainImageForm;
    const TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    pickColour(30);
    lumora::test::penStroke(window, {{12, 12}, {14, 12}});
    workArea(window, {8, 8}, {21, 15});
    openFill();
    TFillForm& fill = *FillForm;
    QTest::mouseClick(fill.rzbitbtnSinglePattern, Qt::LeftButton);
    QTest::mouseClick(fill.sbExp, Qt::LeftButton);
    ASSERT_TRUE(fill.sbExp->isChecked());
    const TileRect opened = fill.WorkRect;
    ASSERT_LT(opened.width(), image.Width / 2);

    lumora::test::activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFill);
    ASSERT_TRUE(window.WorkArea->Mask);
    ASSERT_EQ(window.WorkArea->Bounds, QRect(0, 0, image.Width, image.Height));

    lumora::test::typeInto(fill.spExp, "50");
    const int32_t width = image.Width / 2, height = image.Height / 2;
    EXPECT_EQ(fill.ExpandedRect.left, 0);
    EXPECT_EQ(fill.ExpandedRect.top, 0);
    EXPECT_EQ(fill.ExpandedRect.width(), width);
    EXPECT_EQ(fill.ExpandedRect.height(), height);
    EXPECT_EQ(fill.PatternWidth, width);
    EXPECT_EQ(fill.PatternHeight, height);
    EXPECT_EQ(fill.Pattern.Width, width) << "the fill image has the expanded size";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The pictures and the label beside the options, and a repeat type typed
// into its box: the typed text stays shown and the repeat type is kept.
TEST_F(FillEndToEndTest, OptionPicturesLabelsAndATypedRepeatType)
{
    ASSERT_NO_FATAL_FAILURE(startDesign(8));
    openFill();
    TFillForm& fill = *FillForm;
    for (const char* name : {"ImageAir", "ImageAutoRep"}) {
        auto* picture = fill.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_FALSE(picture->pixmap().isNull()) << name;
        EXPECT_FALSE(picture->toolTip().isEmpty()) << name;
    }
    EXPECT_EQ(fill.findChild<QLabel*>("ImageAir")->toolTip(), fill.rzcbAir->toolTip());
    auto* rotate = fill.findChild<QLabel*>("lbRotate");
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->text(), QStringLiteral("Rotate"));

    QLineEdit* typed = fill.cbRepeatType->lineEdit();
    ASSERT_NE(typed, nullptr) << "the repeat-type box takes typing";
    typed->selectAll();
    QTest::keyClicks(typed, "3/4");
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(fill.cbRepeatType->currentText(), QStringLiteral("3/4"));
    EXPECT_EQ(fill.cbRepeatType->count(), 3) << "a typed text is no new item";
    EXPECT_EQ(fill.RepeatType, 0);
    lumora::test::pickItem(fill.cbRepeatType, 2);
    EXPECT_EQ(fill.RepeatType, 2);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// On a full-colour design the pattern list is read again each time it is
// opened: a capture made meanwhile is listed; with none left the tool goes
// back to a single colour, without a message, and so does Pattern then.
TEST_F(FillEndToEndTest, OpeningThePatternListReadsTheCapturesAgain)
{
    ASSERT_NO_FATAL_FAILURE(startDesign(24));
    TMainImageForm& window = *MainImageForm;
    workArea(window, {8, 8}, {17, 15});
    ASSERT_TRUE(window.WorkArea && window.WorkArea->Mask);
    openFill();
    TFillForm& fill = *FillForm;
    ASSERT_EQ(CaptureList.size(), 1u) << "the tool's own Window piece";
    QTest::mouseClick(fill.rzbitbtnSinglePattern, Qt::LeftButton);
    ASSERT_EQ(fill.FillMode, TFillForm::fmPattern);
    ASSERT_EQ(fill.cbPattern->count(), 1);

    // A capture made while the tool is open.
    CaptureList.push_back(TMainImageForm::CaptureBitmap(*window.iMainImage->CurrentBitmap));
    QTest::mouseClick(fill.cbPattern, Qt::LeftButton);
    EXPECT_EQ(fill.cbPattern->count(), 2) << "the list as it is now";
    QApplication::processEvents();
    fill.cbPattern->hidePopup();
    QApplication::processEvents();
    ASSERT_EQ(FillForm, &fill);
    EXPECT_EQ(fill.FillMode, TFillForm::fmPattern);

    // Opened from the keyboard the list is read again too.
    CaptureList.push_back(TMainImageForm::CaptureBitmap(*window.iMainImage->CurrentBitmap));
    fill.cbPattern->setFocus();
    QTest::keyClick(fill.cbPattern, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(fill.cbPattern->count(), 3) << "Alt+Down lists the new capture";
    QApplication::processEvents();
    fill.cbPattern->hidePopup();
    QApplication::processEvents();

    // Every capture gone: the list falls back to a single colour.
    CaptureList.clear();
    QTest::mouseClick(fill.cbPattern, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(fill.FillMode, TFillForm::fmSingle);
    EXPECT_TRUE(fill.rzbitbtnSingleSingle->isChecked());
    EXPECT_FALSE(fill.rzbitbtnSinglePattern->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Each way of turning the pattern works under the hourglass and runs the
// status bar over the turned rows: a typed angle, Before Degree, and the
// pointer resting while it turns the pattern on the canvas.
TEST_F(FillEndToEndTest, TurningThePatternShowsTheHourglassAndTheBar)
{
    ASSERT_NO_FATAL_FAILURE(startDesign(8));
    TMainImageForm& window = *MainImageForm;
    pickColour(30);
    lumora::test::penStroke(window, {{12, 12}, {40, 30}});
    workArea(window, {8, 8}, {60, 48});
    openFill();
    TFillForm& fill = *FillForm;
    QTest::mouseClick(fill.rzbitbtnSinglePattern, Qt::LeftButton);
    QTest::mouseClick(fill.rzcbRotate, Qt::LeftButton);
    ASSERT_EQ(fill.FillMode, TFillForm::fmRotated);
    const QPoint centre(120, 150);

    const std::vector<std::pair<const char*, std::function<void()>>> turns = {
        {"a typed angle", [&] { lumora::test::typeInto(fill.spDeg, "30"); }},
        {"the pointer resting while turning", [&] {
             QTest::mousePress(window.iMainImage, Qt::LeftButton, Qt::NoModifier, canvasPoint(window, centre));
             QTest::mouseMove(window.iMainImage, canvasPoint(window, centre + QPoint(-30, -20)));
             QTest::qWait(800);
             QTest::mouseRelease(window.iMainImage, Qt::LeftButton, Qt::NoModifier, canvasPoint(window, centre + QPoint(-30, -20)));
             QApplication::processEvents();
         }},
        {"Before Degree", [&] { QTest::mouseClick(fill.sbBeforeDeg, Qt::LeftButton); }},
    };
    for (const auto& [name, turn] : turns) {
        SCOPED_TRACE(name);
        ASSERT_EQ(FillForm, &fill);
        lumora::test::ProgressWatch watch(frame->StatusBar);
        int idle = 0;
        watch.OnPaintWithBlocks = [&idle] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            idle += cursor && cursor->shape() == Qt::WaitCursor ? 0 : 1;
        };
        turn();
        EXPECT_GE(watch.MovesWithin(1000), 3) << "the bar moves row by row";
        EXPECT_EQ(idle, 0) << "every step of the bar under the hourglass";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(watch.BlocksShown()) << "the bar is cleared at the end";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Enter in the per-cent edit and Before Shape turn a turned pattern back to
// no turn, with or without Expansion, and give the keys back to the canvas.
TEST_F(FillEndToEndTest, EnterInTheExpansionEditAndBeforeShapeUndoTheTurn)
{
    ASSERT_NO_FATAL_FAILURE(startDesign(8));
    TMainImageForm& window = *MainImageForm;
    pickColour(30);
    lumora::test::penStroke(window, {{12, 12}, {14, 12}});
    workArea(window, {8, 8}, {21, 15});
    openFill();
    TFillForm& fill = *FillForm;
    QTest::mouseClick(fill.rzbitbtnSinglePattern, Qt::LeftButton);
    QTest::mouseClick(fill.rzcbRotate, Qt::LeftButton);
    ASSERT_EQ(fill.FillMode, TFillForm::fmRotated);
    const int32_t width = fill.Pattern.Width, height = fill.Pattern.Height;
    ASSERT_NE(width, height);

    for (bool expansion : {false, true}) {
        SCOPED_TRACE(expansion ? "with Expansion" : "without Expansion");
        if (fill.sbExp->isChecked() != expansion)
            QTest::mouseClick(fill.sbExp, Qt::LeftButton);
        lumora::test::typeInto(fill.spDeg, "90");
        ASSERT_EQ(fill.Pattern.Width, height) << "turned a quarter";
        fill.spExp->setFocus();
        QTest::keyClick(fill.spExp, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(fill.spDeg->value(), 0);
        EXPECT_EQ(fill.Pattern.Width, width) << "no turn";
        EXPECT_EQ(fill.Pattern.Height, height);
        EXPECT_TRUE(window.isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == &window)
            << "the canvas has the keys";
    }
    // Expansion pressed again offers Before Shape.
    QTest::mouseClick(fill.sbExp, Qt::LeftButton);
    QTest::mouseClick(fill.sbExp, Qt::LeftButton);
    ASSERT_TRUE(fill.sbExp->isChecked());
    lumora::test::typeInto(fill.spDeg, "90");
    ASSERT_EQ(fill.Pattern.Width, height);
    ASSERT_TRUE(fill.sbBeforeShape->isEnabled());
    QTest::mouseClick(fill.sbBeforeShape, Qt::LeftButton);
    EXPECT_EQ(fill.spDeg->value(), 0);
    EXPECT_EQ(fill.Pattern.Width, width);
    EXPECT_FALSE(fill.sbBeforeShape->isEnabled());
    EXPECT_TRUE(fill.sbBeforeDeg->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
