// Mirror drawing in the whole program, by mouse: a new design, the
// Reflection button of the tool palette, a mode and Run in the Reflection
// window, a pen stroke on the mirrored canvas, then the Reflection button
// again and Apply (the mirror written as one history step) or Cancel (the
// design, its layer mask included, exactly as before Run).
#include "FreshAccount.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "fill/Clear.h"
#include "foundation/Dialog_F.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "selection/Reflection.h"
#include "selection/ReflectionForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/Layer_f.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <vector>

namespace {

// Takes an 8-bit design through mirror runs by mouse and keyboard and compares its pixels, copied
// row by row into one vector, before and after each stage. A run has two visits to the Reflection
// window: the first picks a mode and clicks Run, which sets the canvas's Reflection object and
// closes the window, and the second clicks Apply or Cancel, which clears that object. Strokes go
// in between, so the order of these calls matters. The tests also follow the undo count, the layer
// mask, the palette's used colours and the collected messages, which must stay empty.
std::vector<uint8_t> reflE2ERows(TUnionBitmap& image)
{
    std::vector<uint8_t> out;
    // Only the pixel bytes of a row are copied, without padding, so in an 8-bit image pixel (x, y)
    // is at y * Width + x. The tests index the copies that way.
    const size_t rowBytes = size_t(image.Width) * size_t(image.BitsPerPixel) / 8;
    out.reserve(rowBytes * size_t(image.Height));
    // A fatal assertion cannot be used here, since it returns without a value and this function
    // returns a vector.
    EXPECT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* row = image.ReadLine(y);
        out.insert(out.end(), row, row + rowBytes);
    }
    image.EndLineAccess();
    return out;
}

class ReflectionEndToEndTest : public lumora::test::FreshAccountTest {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        // The depth of 8 gives one byte per pixel, on which the index sums in the tests rely.
        newDesign(*frame, 8);
        ASSERT_NE(MainImageForm, nullptr);
        ASSERT_NE(MainMenuForm, nullptr);
    }

    static void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        // A disabled button would swallow the click without a word and the test would fail later
        // at an unrelated place, so the state is checked first and the button named.
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        // A radio button takes clicks on its indicator and caption only.
        const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(7, button->height() / 2)
                                                              : QPoint(button->width() / 2, button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    // The Reflection button of the tool palette; the window it opens.
    TReflectionForm* openReflection()
    {
        QToolButton* button = MainMenuForm->Button(TToolTag::sbReflection);
        click(button);
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiReflection);
        TToolForm* tool = ToolFormOf(tiReflection);
        // Stays null if the tool has no form or one of another class. Callers must check the
        // result before they use it, as the expectations here do not stop the test.
        auto* dialog = tool ? qobject_cast<TReflectionForm*>(tool->Form()) : nullptr;
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }

    static void pickColour(int index)
    {
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        // The grid may be scrolled, so the cell is counted from its first shown entry: with 16 on
        // top, index 20 is cell 4. An entry above the top gives a negative cell and stops here, as
        // the helper does not scroll.
        const int cell = index - grid.GetTopIndex();
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
        ASSERT_EQ(grid.GetChoiceIndex(), index);
    }

    // A pen stroke by mouse through view points (mirror-area points while
    // the mirrored view is on).
    static void stroke(const std::vector<QPoint>& points)
    {
        // The points are bitmap positions and are converted to widget positions for each event. At
        // least one point is needed, because the press uses the first and the release the last.
        VQLayerImage& view = *MainImageForm->iMainImage;
        auto at = [&](const QPoint& p) { return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y())); };
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(points.front()));
        for (size_t i = 1; i < points.size(); ++i)
            QTest::mouseMove(&view, at(points[i]));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(points.back()));
        QCoreApplication::processEvents();
    }

    TMainForm* frame = nullptr;
};

TEST_F(ReflectionEndToEndTest, DrawLeftHalfThenApplyWritesTheMirrorAsOneStep)
{
    TMainImageForm& canvas = *MainImageForm;
    TUnionBitmap& image = *canvas.iMainImage->CurrentBitmap;
    pickColour(9);
    stroke({ { 20, 20 }, { 200, 120 } });
    // Taken after the first stroke, so that the design already holds something on both sides of
    // the run's start.
    const std::vector<uint8_t> before = reflE2ERows(image);

    TReflectionForm* dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    click(dialog->rzrbVerL);
    click(dialog->rzRun);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone) << "Run closes the window";
    ASSERT_NE(canvas.Reflection, nullptr);
    ASSERT_TRUE(canvas.iMainImage->Reflection);
    EXPECT_EQ(canvas.iMainImage->PositionX, 0);
    const TileRect work = canvas.Reflection->WorkingHalf();
    const TileRect area = canvas.Reflection->MirrorArea();
    // The working half is the left one: a design 640 wide gives columns 0 to 319, with right = 320
    // as the first column past it.
    ASSERT_EQ(work, (TileRect { 0, 0, image.Width / 2, image.Height }));
    ASSERT_GT(work.width(), 150);

    // Drawn on the left half with another colour, across the axis.
    pickColour(12);
    // With a half 320 wide the stroke goes through x = 40, 300 and 380, so its last part lies
    // beyond the axis.
    stroke({ { 40, 60 }, { work.width() - 20, 90 }, { work.width() + 60, 100 } });
    const std::vector<uint8_t> drawn = reflE2ERows(image);
    ASSERT_NE(drawn, before);
    // The right half of the design is as it was; only the view mirrors.
    int64_t changedRight = 0;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = work.right; x < image.Width; ++x)
            changedRight += drawn[size_t(y) * size_t(image.Width) + size_t(x)]
                != before[size_t(y) * size_t(image.Width) + size_t(x)];
    EXPECT_EQ(changedRight, 0);

    // Counted after the stroke of the run, so the one step more that is expected below belongs to
    // Apply alone.
    const int32_t steps = canvas.Undo->Count();
    dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->rzRun->isEnabled());
    click(dialog->rzApply);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(canvas.Reflection, nullptr);
    EXPECT_FALSE(canvas.iMainImage->Reflection);
    EXPECT_EQ(canvas.Undo->Count(), steps + 1);
    const std::vector<uint8_t> applied = reflE2ERows(image);
    int64_t wrong = 0;
    for (int32_t y = 0; y < image.Height; ++y) {
        const size_t row = size_t(y) * size_t(image.Width);
        for (int32_t x = 0; x < image.Width; ++x) {
            const bool mirrored = x >= work.right && x < area.right;
            // Column right is the mirror of right - 1: with right = 320, x = 320 takes from 319
            // and x = 639 from 0. Columns outside the mirrored range must be as they were drawn.
            const int32_t from = mirrored ? 2 * work.right - 1 - x : x;
            wrong += applied[row + size_t(x)] != drawn[row + size_t(from)];
        }
    }
    EXPECT_EQ(wrong, 0);
    ASSERT_NE(canvas.WorkArea->Mask, nullptr);
    // Apply leaves a work area spanning the whole design, not just the half that was drawn on.
    EXPECT_EQ(canvas.WorkArea->Bounds, QRect(0, 0, image.Width, image.Height));

    // The step undoes as one.
    ASSERT_TRUE(canvas.UndoStep());
    // Undo must lead back to the picture with the run's stroke still in it, not to the one before
    // Run.
    EXPECT_EQ(reflE2ERows(image), drawn);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ReflectionEndToEndTest, CancelAfterDrawingRestoresTheLayerAndItsMaskExactly)
{
    TMainImageForm& canvas = *MainImageForm;
    // A second layer from the layer window, drawn on so that its mask holds something.
    ASSERT_NE(LayerForm, nullptr);
    LayerForm->show();
    // The new layer's dialog is modal and holds up sbNewClick until it closes. The timer is
    // therefore set beforehand and accepts the dialog from within its own event loop.
    QTimer::singleShot(0, [] {
        auto* named = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
        ASSERT_NE(named, nullptr);
        named->accept();
    });
    LayerForm->sbNewClick();
    ASSERT_EQ(canvas.iMainImage->LayerCount(), 2);
    // Bitmap and mask are fetched after the layer was added, so that the copies below are of the
    // new layer and not of the first one.
    TUnionBitmap& image = *canvas.iMainImage->CurrentBitmap;
    ASSERT_NE(canvas.iMainImage->CurrentMask, nullptr);
    TUnionBitmap& mask = *canvas.iMainImage->CurrentMask;
    pickColour(9);
    stroke({ { 30, 30 }, { 300, 150 } });
    const std::vector<uint8_t> image0 = reflE2ERows(image), mask0 = reflE2ERows(mask);

    TReflectionForm* dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    // This mode is already chosen when the window opens, so the test runs it without a click on a
    // radio button. The stroke below accordingly starts to the right of the axis.
    ASSERT_TRUE(dialog->rzrbVerR->isChecked());
    click(dialog->rzRun);
    ASSERT_NE(canvas.Reflection, nullptr);
    EXPECT_FALSE(LayerForm->isEnabled()) << "layers wait while the mirror run lasts";
    const TileRect work = canvas.Reflection->WorkingHalf();
    pickColour(14);
    stroke({ { work.width() + 10, 10 }, { work.width() + 120, 200 }, { work.width() - 30, 60 } });
    // Both must have changed before Cancel, or finding them equal to the old copies afterwards
    // would prove nothing.
    ASSERT_NE(reflE2ERows(image), image0);
    ASSERT_NE(reflE2ERows(mask), mask0);

    dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    click(dialog->rzCancel);
    EXPECT_EQ(canvas.Reflection, nullptr);
    EXPECT_EQ(reflE2ERows(image), image0);
    EXPECT_EQ(reflE2ERows(mask), mask0);
    EXPECT_TRUE(LayerForm->isEnabled());
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Cancel gives back the history as it was at Run: the strokes of the run are
// gone from it, so Ctrl+Z takes back the stroke made before the run.
TEST_F(ReflectionEndToEndTest, CancelLeavesTheHistoryAsBeforeTheRun)
{
    TMainImageForm& canvas = *MainImageForm;
    TUnionBitmap& image = *canvas.iMainImage->CurrentBitmap;
    // Two states are kept: Cancel must lead back to the one with the first stroke, and Ctrl+Z from
    // there to this empty one.
    const std::vector<uint8_t> blank = reflE2ERows(image);
    pickColour(9);
    stroke({ { 30, 30 }, { 120, 90 } });
    const std::vector<uint8_t> before = reflE2ERows(image);
    ASSERT_NE(before, blank);
    const int32_t steps = canvas.Undo->Count();

    TReflectionForm* dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    click(dialog->rzrbVerL);
    click(dialog->rzRun);
    ASSERT_NE(canvas.Reflection, nullptr);
    pickColour(12);
    stroke({ { 20, 150 }, { 140, 160 } });
    stroke({ { 40, 200 }, { 90, 260 } });
    // Shows that the run did add steps, so the equal count after Cancel means they were removed.
    ASSERT_GT(canvas.Undo->Count(), steps);

    dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    click(dialog->rzCancel);
    ASSERT_EQ(canvas.Reflection, nullptr);
    EXPECT_EQ(reflE2ERows(image), before);
    EXPECT_EQ(canvas.Undo->Count(), steps);

    // The Reflection window has been open in between, so the frame is made active again before a
    // shortcut is sent.
    lumora::test::activateFrame(*frame);
    QTest::keyClick(canvas.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(reflE2ERows(image), blank) << "Ctrl+Z takes back the stroke made before the run";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// During a run every road to the history stops at the level the run
// started at: Ctrl+Z, Edit > Undo and the palette popup's Undo leave the
// stroke made before Run; Cancel then leaves no step of the run to redo.
TEST_F(ReflectionEndToEndTest, UndoStopsAtTheRunsStartOnEveryRoad)
{
    using namespace lumora::test;
    TMainImageForm& canvas = *MainImageForm;
    TUnionBitmap& image = *canvas.iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = reflE2ERows(image);
    pickColour(9);
    stroke({ { 30, 30 }, { 120, 90 } });
    const std::vector<uint8_t> before = reflE2ERows(image);
    ASSERT_NE(before, blank);
    const int32_t steps = canvas.Undo->Count();

    TReflectionForm* dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    click(dialog->rzrbVerL);
    click(dialog->rzRun);
    ASSERT_NE(canvas.Reflection, nullptr);
    pickColour(12);
    stroke({ { 20, 150 }, { 140, 160 } });
    // The picture between the two strokes of the run, which is where the repeated Ctrl+Z below
    // must come to rest.
    const std::vector<uint8_t> first = reflE2ERows(image);
    stroke({ { 40, 200 }, { 90, 260 } });
    ASSERT_GT(canvas.Undo->Count(), steps + 1);
    const int32_t runSteps = canvas.Undo->Count();

    // Ctrl+Z as often as the user likes: the run's strokes go back to the
    // start level, the stroke before Run stays.
    for (int press = 0; press < 4; ++press) {
        activateFrame(*frame);
        QTest::keyClick(canvas.iMainImage, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    ASSERT_NE(canvas.Reflection, nullptr);
    EXPECT_EQ(reflE2ERows(image), first) << "the steps before the run's start level stay";
    EXPECT_FALSE(enabledInMenu(*frame, frame->EditItem, frame->EUndoItem));
    // The palette's canvas popup: its Undo is off as well.
    const QPoint local(canvas.iMainImage->BitmapToCanvasX(60), canvas.iMainImage->BitmapToCanvasY(60));
    // The event is sent straight to the canvas and carries the place twice, in widget and in
    // screen coordinates. sendEvent returns once it has been handled, so the popup can be looked
    // up right after.
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, canvas.iMainImage->mapToGlobal(local));
    QApplication::sendEvent(canvas.iMainImage, &event);
    QCoreApplication::processEvents();
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    // Found by object name, so the check does not depend on the item's caption.
    QAction* undoItem = popup->findChild<QAction*>(QStringLiteral("Undo1"));
    ASSERT_NE(undoItem, nullptr) << popup->objectName().toStdString();
    EXPECT_FALSE(undoItem->isEnabled());
    closeMenus();
    // Ctrl+Y brings the undone stroke of the run back.
    activateFrame(*frame);
    QTest::keyClick(canvas.iMainImage, Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // Current counts from 0, so with 4 steps the last one is 3: the redo has reached the newest
    // step of the run.
    EXPECT_EQ(canvas.Undo->Current, runSteps - 1);

    dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    click(dialog->rzCancel);
    ASSERT_EQ(canvas.Reflection, nullptr);
    EXPECT_EQ(reflE2ERows(image), before);
    EXPECT_EQ(canvas.Undo->Count(), steps) << "no step of the run is left to redo";
    EXPECT_FALSE(enabledInMenu(*frame, frame->EditItem, frame->ERedoItem));
    activateFrame(*frame);
    // The shortcut is tried as well as the menu item, since a disabled item alone would not show
    // that the key leaves the picture alone.
    QTest::keyClick(canvas.iMainImage, Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(reflE2ERows(image), before);
    QTest::keyClick(canvas.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(reflE2ERows(image), blank) << "Ctrl+Z takes back the stroke made before the run";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Clear "Whole" in the mirrored view clears the working half only: the
// palette keeps the entries the rest of the design uses, through Apply.
TEST_F(ReflectionEndToEndTest, ClearWholeInTheMirroredViewKeepsTheUsedColours)
{
    TMainImageForm& canvas = *MainImageForm;
    TUnionBitmap& image = *canvas.iMainImage->CurrentBitmap;
    ASSERT_EQ(canvas.iMainImage->LayerCount(), 1);
    ASSERT_TRUE(image.BeginLineAccess());
    // The left half gets the single entry 100 and the right half entries 150 to 185 by column, so
    // the highest entry in use is found only outside the working half.
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* row = image.ReadLine(y);
        for (int32_t x = 0; x < image.Width; ++x)
            row[x] = uint8_t(x < image.Width / 2 ? 100 : 150 + x % 36);
        image.WriteLine(y);
    }
    image.EndLineAccess();
    // Entries 0 to 185 make 186 used colours. A count taken from the left half alone would be
    // lower.
    canvas.Palette->SetUseColor(186);
    // The rows were written directly and not by a drawing tool, so the views have to be told to
    // show them.
    RefreshImageViews();

    TReflectionForm* dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    click(dialog->rzrbVerL);
    click(dialog->rzRun);
    ASSERT_NE(canvas.Reflection, nullptr);
    const TileRect work = canvas.Reflection->WorkingHalf();
    ASSERT_EQ(work.right, image.Width / 2);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbClear), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiClear);
    ASSERT_NE(ClearForm, nullptr);
    click(ClearForm->rzbtWhole);
    // processEvents does not carry out deferred deletions, so objects waiting for theirs are dealt
    // with explicitly before the result is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const std::vector<uint8_t> cleared = reflE2ERows(image);
    EXPECT_NE(cleared[size_t(image.Width) * 10 + 10], 100) << "the working half is cleared";
    // The last column of row 10 lies in the untouched half: in a design 640 wide it is 150 + 639 %
    // 36 = 177.
    EXPECT_EQ(cleared[size_t(image.Width) * 10 + size_t(image.Width) - 1], 150 + (image.Width - 1) % 36);
    EXPECT_EQ(canvas.Palette->GetUseColor(), 186);

    dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    click(dialog->rzApply);
    ASSERT_EQ(canvas.Reflection, nullptr);
    EXPECT_EQ(canvas.Palette->GetUseColor(), 186) << "after Apply as well";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A rectangle at the left edge, mirrored to its left: the mirror reaches
// past the design, floats as a piece, is dragged by mouse and placed by
// Enter as one history step.
TEST_F(ReflectionEndToEndTest, ApplyPastTheEdgeFloatsAndEnterPlacesTheDraggedPiece)
{
    TMainImageForm& canvas = *MainImageForm;
    TUnionBitmap& image = *canvas.iMainImage->CurrentBitmap;
    pickColour(9);
    stroke({ { 12, 42 }, { 38, 58 } });
    pickColour(12);
    // The strokes slant in opposite directions and differ in colour, so a piece that is not
    // mirrored, or mirrored the wrong way, does not match.
    stroke({ { 30, 41 }, { 14, 57 } });
    ASSERT_NE(canvas.WorkArea, nullptr);
    canvas.WorkArea->SetRect(QRect(10, 40, 30, 20));
    const std::vector<uint8_t> before = reflE2ERows(image);
    const int32_t steps = canvas.Undo->Count();

    TReflectionForm* dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    click(dialog->rzrbGetImage);
    click(dialog->rzRun);
    ASSERT_NE(canvas.Reflection, nullptr);
    // The rectangle covers columns 10 to 39. Its mirror to the left covers -20 to 9, so both
    // together are 60 wide and start 20 columns outside the design.
    ASSERT_EQ(canvas.Reflection->MirrorArea(), (TileRect { -20, 40, 40, 60 }));
    dialog = openReflection();
    ASSERT_NE(dialog, nullptr);
    click(dialog->rzApply);
    EXPECT_EQ(canvas.Reflection, nullptr);
    VQLayerImage& view = *canvas.iMainImage;
    ASSERT_TRUE(view.SubEnabled && view.SubVisible);
    EXPECT_EQ(view.SubRect.size(), QSize(60, 20));
    EXPECT_EQ(reflE2ERows(image), before) << "floating writes nothing yet";

    // Dragged by the mouse, then placed by Enter.
    const QPoint grab = view.SubRect.topLeft() + QPoint(5, 5);
    auto at = [&](const QPoint& p) { return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y())); };
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(grab));
    // The drag passes a point halfway before the release, which lies (100, 80) from where the
    // piece was grabbed.
    QTest::mouseMove(&view, at(grab + QPoint(50, 40)));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(grab + QPoint(100, 80)));
    // Read back from the view rather than worked out, so the pixel check follows the piece to
    // where it really landed. The limits below keep it clear of the source rectangle and wholly
    // inside the design, so that every pixel of it can be compared.
    const QRect placed = view.SubRect;
    EXPECT_GT(placed.left(), 60);
    EXPECT_GT(placed.top(), 60);
    ASSERT_LE(placed.right(), image.Width - 1);
    ASSERT_LE(placed.bottom(), image.Height - 1);
    QTest::keyClick(&view, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.SubVisible);

    const std::vector<uint8_t> after = reflE2ERows(image);
    int64_t wrong = 0;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) {
            QPoint from(x, y);
            if (placed.contains(x, y)) {
                const int32_t i = x - placed.left();
                // The left 30 columns are the mirror and the right 30 the original: i = 0 takes
                // from column 39, 29 and 30 both from 10, and 59 from 39 again. Rows start at 40,
                // the top of the source rectangle.
                from = QPoint(i < 30 ? 39 - i : i - 20, y - placed.top() + 40);
            }
            wrong += after[size_t(y) * size_t(image.Width) + size_t(x)]
                != before[size_t(from.y()) * size_t(image.Width) + size_t(from.x())];
        }
    EXPECT_EQ(wrong, 0);
    // Floating, dragging and placing together add one step, and undoing it must bring back the
    // design as it was before Run.
    EXPECT_EQ(canvas.Undo->Count(), steps + 1);
    ASSERT_TRUE(canvas.UndoStep());
    EXPECT_EQ(reflE2ERows(image), before);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
