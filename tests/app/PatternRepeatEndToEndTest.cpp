// The pattern repeat as a designer reaches it: a motif selected with the
// mouse, the tool opened from the tool palette, REGULAR strokes with the pen
// and the crayon that uncover the motif's wallpaper, Irregular strokes that
// scatter its colours, Circle picked in the canvas popup and dragged, and
// the placement undone.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "ProgressWatch.h"

#include "imaging/WorkArea.h"
#include "pens/PenManager.h"
#include "repeat/PatternRepeat.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <set>

namespace {

using namespace lumora::test;

class PatternRepeatEndToEndTest : public FreshAccountTest {
protected:
    QPoint at(int x, int y) const
    {
        return QPoint(window->iMainImage->BitmapToCanvasX(x), window->iMainImage->BitmapToCanvasY(y));
    }
    void drag(QPoint from, QPoint to)
    {
        QWidget* view = window->iMainImage;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        for (int k = 1; k <= 6; ++k)
            QTest::mouseMove(view, at(from.x() + (to.x() - from.x()) * k / 6, from.y() + (to.y() - from.y()) * k / 6));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    uint8_t pixel(const std::vector<uint8_t>& p, int32_t x, int32_t y) const
    {
        return p[size_t(y) * size_t(width) + size_t(x)];
    }
    // Chooses an item of a popup that is open by keys, entering submenus.
    bool chooseByKeys(QMenu* menu, QAction* item)
    {
        for (int i = 0; i < 12 && menu->activeAction() != item; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() != item)
            return false;
        QTest::keyClick(menu, item->menu() ? Qt::Key_Right : Qt::Key_Return);
        QApplication::processEvents();
        return true;
    }

    TMainImageForm* window = nullptr;
    int32_t width = 0;
};

TEST_F(PatternRepeatEndToEndTest, RegularCrayonIrregularAndACircleOfCopies)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    window = MainImageForm;
    window->SetZoom(1, 1);
    TUnionBitmap& design = *window->iMainImage->CurrentBitmap;
    width = design.Width;
    ASSERT_GE(design.Width, 200);
    ASSERT_GE(design.Height, 160);
    // Index 9 around a 20 x 15 motif of indices 20 .. 31.
    auto motif = [](int32_t x, int32_t y) { return uint8_t(20 + x % 4 + 4 * (y % 3)); };
    ASSERT_TRUE(design.BeginLineAccess());
    for (int32_t y = 0; y < design.Height; ++y) {
        uint8_t* row = design.ReadLine(y);
        for (int32_t x = 0; x < design.Width; ++x)
            row[x] = x >= 40 && x < 60 && y >= 30 && y < 45 ? motif(x - 40, y - 30) : 9;
        design.WriteLine(y);
    }
    design.EndLineAccess();
    auto wallpaper = [&](int32_t x, int32_t y) { return motif(((x - 40) % 20 + 20) % 20, ((y - 30) % 15 + 15) % 15); };

    ASSERT_NE(MainMenuForm, nullptr);
    QToolButton* sbPatternRepeat = MainMenuForm->Button(TToolTag::sbPatternRepeat);
    EXPECT_FALSE(sbPatternRepeat->isEnabled()) << "no motif without a selection";
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(40, 30), QPoint(59, 44));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_TRUE(window->WorkArea->Mask);
    ASSERT_TRUE(sbPatternRepeat->isEnabled());
    QTest::mouseClick(sbPatternRepeat, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiPatternRepeat);
    ASSERT_NE(PatternRepeatForm, nullptr);
    ASSERT_TRUE(PatternRepeatForm->rzRegular->isChecked());

    // REGULAR with the pen: the stroke uncovers the wallpaper.
    penStroke(*window, { { 100, 80 }, { 130, 80 }, { 170, 90 } });
    std::vector<uint8_t> p = imagePixels(design);
    int uncovered = 0;
    for (int32_t y = 60; y < 110; ++y)
        for (int32_t x = 80; x < 190; ++x)
            if (pixel(p, x, y) != 9) {
                ++uncovered;
                ASSERT_EQ(pixel(p, x, y), wallpaper(x, y)) << x << "," << y;
            }
    EXPECT_GT(uncovered, 70);
    EXPECT_EQ(pixel(p, 115, 80), wallpaper(115, 80));

    // The crayon: some pixels of its footprint, each from the same wallpaper.
    ASSERT_NE(PenManagerForm, nullptr);
    QTest::mouseClick(PenManagerForm->sbCrayon, Qt::LeftButton);
    ASSERT_EQ(PenManagerForm->PenKind, TPenManagerForm::pkCrayon);
    penStroke(*window, { { 90, 130 }, { 180, 130 } });
    p = imagePixels(design);
    int grains = 0;
    for (int32_t y = 110; y < 150; ++y)
        for (int32_t x = 70; x < 200; ++x)
            if (pixel(p, x, y) != 9) {
                ++grains;
                ASSERT_EQ(pixel(p, x, y), wallpaper(x, y)) << x << "," << y;
            }
    EXPECT_GT(grains, 0);
    QTest::mouseClick(PenManagerForm->sbNormal, Qt::LeftButton);

    // Irregular: a stroke of the motif's colours only.
    QTest::mouseClick(PatternRepeatForm->rzIrregular, Qt::LeftButton);
    ASSERT_EQ(PatternRepeatForm->FunctionKind, pfIrregular);
    penStroke(*window, { { 100, 150 }, { 180, 150 } });
    p = imagePixels(design);
    std::set<int> scattered;
    for (int32_t x = 100; x <= 180; ++x) {
        const int v = pixel(p, x, 150);
        EXPECT_TRUE(v >= 20 && v < 32) << x << ": " << v;
        scattered.insert(v);
    }
    EXPECT_GT(scattered.size(), 6u);

    // Circle from the canvas popup, dragged from its centre, then undone.
    const QPoint local = at(120, 60);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, window->iMainImage->mapToGlobal(local));
    QApplication::sendEvent(window->iMainImage, &event);
    QApplication::processEvents();
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->objectName(), "PopupMenu");
    ASSERT_TRUE(chooseByKeys(popup, PatternRepeatForm->subImageSpray1->menuAction()));
    auto* shapes = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(shapes, PatternRepeatForm->subImageSpray1);
    ASSERT_TRUE(chooseByKeys(shapes, PatternRepeatForm->ShapeItems[psCircle]));
    ASSERT_TRUE(PatternRepeatForm->rzImgSpray->isChecked());
    ASSERT_EQ(PatternRepeatForm->Shape, psCircle);
    const std::vector<uint8_t> before = imagePixels(design);
    ProgressWatch watch(frame->StatusBar);
    drag(QPoint(110, 100), QPoint(140, 100));
    // The run showed its progress in the status bar and cleared it at the end.
    EXPECT_GT(watch.PaintsWithBlocks, 0);
    EXPECT_FALSE(watch.BlocksShown());
    const std::vector<uint8_t> placed = imagePixels(design);
    ASSERT_NE(placed, before);
    // Three copies (the count), the first upright at 0 degrees on the rim.
    EXPECT_NE(pixel(placed, 140, 100), pixel(before, 140, 100));
    activateFrame(*frame);
    QTest::keyClick(window->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(imagePixels(design) == before);
}

// With the tool open, a pen kind whose strokes it does not take paints
// nothing: the stroke is no step of the design and leaves it unmarked, so
// the next Ctrl+Z takes back the last thing that did change.
TEST_F(PatternRepeatEndToEndTest, PensThatPaintNothingHereLeaveNoStep)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    window = MainImageForm;
    window->SetZoom(1, 1);
    TUnionBitmap& design = *window->iMainImage->CurrentBitmap;
    width = design.Width;
    ASSERT_TRUE(design.BeginLineAccess());
    for (int32_t y = 0; y < design.Height; ++y) {
        uint8_t* row = design.ReadLine(y);
        for (int32_t x = 0; x < design.Width; ++x)
            row[x] = x >= 40 && x < 60 && y >= 30 && y < 45 ? uint8_t(20 + (x + y) % 5) : 9;
        design.WriteLine(y);
    }
    design.EndLineAccess();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(40, 30), QPoint(59, 44));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbPatternRepeat), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiPatternRepeat);
    ASSERT_NE(PenManagerForm, nullptr);

    // One stroke of the normal pen: the step a Ctrl+Z must reach.
    const std::vector<uint8_t> clean = imagePixels(design);
    penStroke(*window, { { 100, 80 }, { 170, 80 } });
    const std::vector<uint8_t> painted = imagePixels(design);
    ASSERT_NE(painted, clean);
    const int32_t steps = window->Undo->Count();
    // The kasuri pen is chosen in the scratch button's drop-down.
    TPenManagerForm& pens = *PenManagerForm;
    const auto kasuri = [&pens] {
        bool clicked = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            clicked = menu && clickItem(menu, pens.subKasuriItem);
            if (!clicked && menu)
                menu->close();
        });
        pens.sbScratch->showMenu();
        QApplication::processEvents();
        EXPECT_TRUE(clicked);
    };
    const auto press = [](QToolButton* button) {
        return [button] {
            ASSERT_TRUE(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    // (The water pen is disabled while the tool is open.)
    const struct {
        const char* name;
        std::function<void()> choose;
        int kind;
    } pensToTry[] = {
        { "airbrush", press(pens.sbAirBrush), TPenManagerForm::pkAirBrush },
        { "scratch", press(pens.sbScratch), TPenManagerForm::pkScratchItem },
        { "kasuri", kasuri, TPenManagerForm::pkKasuri },
        { "mask", press(pens.sbMask), TPenManagerForm::pkMask },
    };
    for (const auto& pen : pensToTry) {
        SCOPED_TRACE(pen.name);
        pen.choose();
        QApplication::processEvents();
        ASSERT_EQ(PenManagerForm->PenKind, pen.kind);
        window->SetModified(false);
        penStroke(*window, { { 100, 120 }, { 170, 125 } });
        QApplication::processEvents();
        EXPECT_EQ(imagePixels(design), painted);
        EXPECT_EQ(window->Undo->Count(), steps);
        EXPECT_FALSE(window->Modified);
    }
    QTest::mouseClick(pens.sbNormal, Qt::LeftButton);
    activateFrame(*frame);
    QTest::keyClick(window->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(imagePixels(design) == clean) << "the first Ctrl+Z takes back the pen's stroke";
}

} // namespace
