// A 256-colour design's palette changed by a command after the window was
// made: what matches a colour to an entry, and what shows an entry, reads the
// palette as it is then. Grouping Finish (256) gives a new window its
// palette after the window is made; a rectangle drawn there in one of those
// colours rasterises into that entry and the Full View shows it in it. A
// palette edit undone and redone by the keys takes the pen preview with it.
#include "VectorCanvasInput.h"

#include "colour/Palette.h"
#include "grouping/NewGrouping_F.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "pens/Shape.h"
#include "viewer/FullView.h"
#include "views/VQStretchImage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <map>

namespace {

using namespace lumora::test;

class PaletteFollowsDesignEndToEnd : public VectorCanvasTest {
protected:
    static QRgb rgbOf(uint32_t colorRef) { return qRgb(colorRef & 0xFF, (colorRef >> 8) & 0xFF, colorRef >> 16 & 0xFF); }
    static QRgb entry(int index) { return rgbOf(MainImageForm->Palette->GetColorRef(index)); }
    // Pixels of the Full View's picture in the colour c.
    static int overviewPixelsOf(QRgb c)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(FullViewForm && FullViewForm->isVisible());
        if (!FullViewForm)
            return 0;
        FullViewForm->Image->repaint();
        const QImage shot = FullViewForm->Image->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += (shot.pixel(x, y) & 0xFFFFFFu) == (c & 0xFFFFFFu);
        return n;
    }
    // A new full-colour design with count coloured strokes across it, gap
    // pixels apart and width high, grouped into a new 256-colour window by
    // Finish (256), which becomes the active one.
    void groupedBy256(int count, int gap, int width)
    {
        startFrame();
        newSmallDesign(24);
        ASSERT_NE(MainImageForm, nullptr);
        for (int k = 0; k < count; ++k) {
            pickColour(3 + 9 * k);
            stroke({ 5, 10 + gap * k }, { DesignWidth - 5, 10 + gap * k + width });
        }
        source = MainImageForm;
        press(MainMenuForm->Button(TToolTag::sbGrouping));
        ASSERT_NE(NewGroupingForm, nullptr);
        press(NewGroupingForm->BtnFinish256);
        QCoreApplication::processEvents();
        ASSERT_NE(MainImageForm, source);
    }
    // The design the last grouping started from.
    TMainImageForm* source = nullptr;

    // The entry most pixels of the design hold that is neither black nor
    // white.
    static int commonColourEntry()
    {
        std::map<uint8_t, int> counts;
        for (uint8_t index : imagePixels(*MainImageForm->iMainImage->CurrentBitmap))
            if (entry(index) != qRgb(0, 0, 0) && entry(index) != qRgb(255, 255, 255))
                ++counts[index];
        int best = -1, most = 0;
        for (auto [index, n] : counts)
            if (n > most)
                best = index, most = n;
        return best;
    }
};

TEST_F(PaletteFollowsDesignEndToEnd, AfterGroupingFinishAVectorRectangleIsInItsPaletteColourOnTheOverviewAndRasterized)
{
    // Six coloured strokes over the design's upper part.
    groupedBy256(6, 20, 6);
    ASSERT_FALSE(HasFatalFailure());
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(image.BitsPerPixel, 8);
    const int red = commonColourEntry();
    ASSERT_GE(red, 2) << "a stroke colour among the grouped entries";
    const QRgb colour = entry(red);

    // The vector tool, that entry from the palette window, Fill ticked, a
    // rectangle below the strokes.
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    TVectorForm& form = *VectorForm;
    pickColour(red);
    QTest::mouseClick(form.cbFill, Qt::LeftButton, {}, QPoint(6, form.cbFill->height() / 2));
    ASSERT_TRUE(form.cbFill->isChecked());
    const int overviewBefore = overviewPixelsOf(colour);
    press(form.sbRect);
    const QRect box(QPoint(40, 140), QPoint(199, 175));
    drag(box.topLeft(), box.bottomRight() + QPoint(1, 1));
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(rgbOf(objects()[0]->FillColor), colour);

    // The Full View shows the rectangle in that colour (at its scale, well
    // over half the box's pixels).
    const double scale = double(FullViewForm->Image->width()) / DesignWidth;
    EXPECT_GT(overviewPixelsOf(colour) - overviewBefore, int(box.width() * box.height() * scale * scale / 2))
        << "the rectangle on the overview in its palette colour";

    // File > Rasterize, Yes: every pixel inside the rectangle holds the
    // entry, in the palette's own colour.
    ASSERT_NO_FATAL_FAILURE(rasterizeAnsweringYes());
    EXPECT_TRUE(objects().empty());
    const std::vector<uint8_t> pixels = imagePixels(image);
    int wrong = 0;
    for (int y = box.top() + 2; y <= box.bottom() - 2; ++y)
        for (int x = box.left() + 2; x <= box.right() - 2; ++x)
            wrong += pixels[size_t(y * image.Width + x)] != red;
    EXPECT_EQ(wrong, 0) << "pixels of the rectangle not in entry " << red;
    const uint8_t middle = pixels[size_t(box.center().y() * image.Width + box.center().x())];
    EXPECT_EQ(entry(middle), colour);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Grouping Finish (256) fills the new window's palette after the window is
// made: the pen preview shows the palette window's chosen colour from the
// start, and again whenever another design window is made active by its tab.
TEST_F(PaletteFollowsDesignEndToEnd, PenPreviewShowsTheChosenColourAfterGroupingFinishAndAtEachWindowChange)
{
    groupedBy256(4, 30, 10);
    ASSERT_FALSE(HasFatalFailure());
    TMainImageForm* grouped = MainImageForm;
    ASSERT_NE(PenManagerForm, nullptr);
    const auto preview = [] { return rgbOf(PenManagerForm->PenShape->BrushColor()); };
    const auto chosen = [] { return entry(PaletteForm->DIB256Palette->GetChoiceIndex()); };
    EXPECT_NE(chosen(), qRgb(0, 0, 0)) << "a grouped colour is chosen";
    EXPECT_EQ(preview(), chosen()) << "after Finish (256)";

    QTabBar* tabs = MainForm->rztabctrlCanvas;
    ASSERT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 2);
    for (auto [tab, window] : { std::pair { 0, source }, std::pair { 1, grouped }, std::pair { 0, source } }) {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(MainImageForm, window);
        EXPECT_EQ(preview(), chosen()) << "after the tab of window " << tab;
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Palette E (CMY), entry 44's C to 0: the pen preview takes the new colour;
// Ctrl+Z gives the entry back and the preview and the open editor with it;
// Ctrl+Y again. An edit after the undo is a step Ctrl+Z takes back.
TEST_F(PaletteFollowsDesignEndToEnd, PenPreviewAndEditorFollowAPaletteEditThroughUndoAndRedo)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_NE(PenManagerForm, nullptr);
    constexpr int Entry = 44;
    pickColour(Entry);
    const QRgb before = entry(Entry);
    ASSERT_EQ(rgbOf(PenManagerForm->PenShape->BrushColor()), before);

    QTest::mouseClick(PaletteForm->sbCMYHLS, Qt::LeftButton);
    ASSERT_EQ(PaletteForm->OpenPanel, TPaletteForm::OpenCMY);
    QSpinBox* cyan = PaletteForm->rzSpinEditA;
    const int cyanBefore = cyan->value();
    ASSERT_NE(cyanBefore, 0) << "entry 44 holds some cyan to take away";
    const auto takeTheCyan = [cyan] {
        cyan->setFocus();
        cyan->selectAll();
        QTest::keyClicks(cyan, QStringLiteral("0"));
        QCoreApplication::processEvents();
    };
    takeTheCyan();
    const QRgb edited = entry(Entry);
    ASSERT_NE(edited, before);
    EXPECT_EQ(qRed(edited), 255);
    EXPECT_EQ(rgbOf(PenManagerForm->PenShape->BrushColor()), edited);

    struct Step {
        const char* what;
        Qt::Key key;
        QRgb palette;
    };
    for (const Step& step : { Step { "undo", Qt::Key_Z, before }, Step { "redo", Qt::Key_Y, edited },
             Step { "undo again", Qt::Key_Z, before } }) {
        SCOPED_TRACE(step.what);
        QTest::keyClick(canvas(), step.key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_EQ(entry(Entry), step.palette);
        EXPECT_EQ(rgbOf(PenManagerForm->PenShape->BrushColor()), step.palette) << "the pen preview";
        EXPECT_EQ(cyan->value(), 255 - qRed(step.palette)) << "the editor";
    }
    takeTheCyan();
    ASSERT_EQ(entry(Entry), edited);
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(entry(Entry), before) << "the edit after the undo taken back";
    EXPECT_EQ(cyan->value(), cyanBefore);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The pen window opened up, colours 3 and 7 made a spread of six; its end
// entry then edited in the CMY editor: the end's swatch shows the edited
// colour, so that undoing a stroke drawn after it gives back the palette as
// it was, and undoing and redoing the edit take the swatch with the entry,
// the spread's ends staying where they are.
TEST_F(PaletteFollowsDesignEndToEnd, SpreadSwatchesFollowAnEditOfTheirEntriesThroughUndoAndRedo)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    TPenManagerForm& pen = *PenManagerForm;
    QTest::mouseClick(pen.sbBtnUp, Qt::LeftButton);
    ASSERT_TRUE(pen.rzckColorSpread->isChecked());
    pickColour(3);
    pickColour(7);
    QLineEdit& grade = *pen.numedEGrade;
    grade.selectAll();
    QTest::keyClicks(&grade, "6");
    QTest::keyClick(&grade, Qt::Key_Return);
    QTest::mouseClick(pen.rzckColorSpread, Qt::LeftButton);
    ASSERT_EQ(pen.SpreadMade, 1);
    const int first = pen.FirstColor, second = pen.SecondColor;
    ASSERT_EQ(second - first, 5);

    pickColour(second);
    QTest::mouseClick(PaletteForm->sbCMYHLS, Qt::LeftButton);
    ASSERT_EQ(PaletteForm->OpenPanel, TPaletteForm::OpenCMY);
    const QRgb before = entry(second);
    QSpinBox* cyan = PaletteForm->rzSpinEditA;
    cyan->setFocus();
    cyan->selectAll();
    QTest::keyClicks(cyan, QStringLiteral("0"));
    QCoreApplication::processEvents();
    const QRgb edited = entry(second);
    ASSERT_NE(edited, before);
    EXPECT_EQ(rgbOf(pen.shSecond->BrushColor()), edited);
    EXPECT_EQ(rgbOf(pen.shFirst->BrushColor()), entry(first));

    const auto paletteNow = [] {
        std::vector<uint32_t> all { MainImageForm->Palette->GetUseColor() };
        for (int i = 0; i < 256; ++i)
            all.push_back(MainImageForm->Palette->GetColorRef(i));
        return all;
    };
    const std::vector<uint32_t> afterEdit = paletteNow();
    stroke({ 20, 40 }, { 200, 40 });
    struct Step {
        const char* what;
        Qt::Key key;
        QRgb end;
    };
    for (const Step& step : { Step { "the stroke undone", Qt::Key_Z, edited }, Step { "the edit undone", Qt::Key_Z, before },
             Step { "the edit redone", Qt::Key_Y, edited } }) {
        SCOPED_TRACE(step.what);
        QTest::keyClick(canvas(), step.key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(entry(second), step.end);
        EXPECT_EQ(rgbOf(pen.shSecond->BrushColor()), step.end);
        EXPECT_EQ(pen.FirstColor, first);
        EXPECT_EQ(pen.SecondColor, second);
        EXPECT_EQ(int(MainImageForm->Palette->GetUseColor()), second) << "no new spread placed";
    }
    EXPECT_TRUE(paletteNow() == afterEdit);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
