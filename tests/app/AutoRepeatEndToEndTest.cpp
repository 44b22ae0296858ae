// The auto repeat as a designer reaches it: a rectangle selected with the
// mouse, the tool opened from the tool palette, the half drop chosen by key
// and its drop typed, the repeat view opened, a stroke painted into a margin
// reaching the unit and every copy, undo and redo, and "Exit" of the canvas
// popup putting the edited unit back where the selection was.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "ProgressWatch.h"

#include "effects/Filter_F.h"
#include "imaging/WorkArea.h"
#include "repeat/AutoRepView.h"
#include "repeat/AutoRepeat.h"
#include "repeat/RepeatGeometry.h"
#include "repeat/RepeatTools.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/ShortcutKeys.h"
#include "tools/ToolForm.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

using namespace lumora::test;

// Fixture that starts the frame with a design and works on it through real mouse and key events.
// The helpers take design pixels, convert them to canvas positions for the gestures, and read
// results back from the current bitmap. startDesign sets frame and window, which the other helpers
// rely on, so it has to run first.
class AutoRepeatEndToEndTest : public FreshAccountTest {
protected:
    // Goes through the view's own conversion, so a gesture given in design pixels lands on them at
    // the current zoom.
    QPoint at(int x, int y) const
    {
        return QPoint(window->iMainImage->BitmapToCanvasX(x), window->iMainImage->BitmapToCanvasY(y));
    }
    // Both ends belong to the rectangle: dragging from 40 to 69 selects 30 columns. The move to
    // the midpoint gives the tool a position on the way before the end point is reached.
    void drag(QPoint from, QPoint to)
    {
        QWidget* view = window->iMainImage;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        QTest::mouseMove(view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view, at(to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    // Reading the region takes it out of the work area, so it is put back straight away; without
    // SetRegionHandle the check itself would end the selection. No mask means nothing is selected.
    QRegion selected()
    {
        VQWorkArea& area = *window->WorkArea;
        if (!area.Mask)
            return QRegion();
        QRegion held;
        area.ClearAndInvalidate(&held);
        area.SetRegionHandle(held);
        return held;
    }
    // Indexes the pixels as one byte each, row after row with no padding, so it suits the 8-bit
    // designs used here. The bitmap is fetched on each call because starting or ending a repeat
    // may change it.
    uint8_t pixel(int32_t x, int32_t y)
    {
        TUnionBitmap& image = *window->iMainImage->CurrentBitmap;
        return imagePixels(image)[size_t(y) * size_t(image.Width) + size_t(x)];
    }
    ::testing::AssertionResult repeats()
    {
        // Compares each pixel of the repeat window with the unit pixel it stands for under the
        // current mode and drop, and reports the first that differs. Pixels outside the window are
        // not compared. A picture of one colour would pass as well, so the tests also look at
        // single pixels or at what changed.
        TUnionBitmap& image = *window->iMainImage->CurrentBitmap;
        const std::vector<uint8_t> p = imagePixels(image);
        const TRepeatGeometry g = RepeatGeometryOf(*window);
        const TileRect w = RepeatWindow(g.Unit);
        for (int32_t y = w.top; y < w.bottom; ++y)
            for (int32_t x = w.left; x < w.right; ++x) {
                const QPoint u = UnitPixelFor(g, x, y);
                if (p[size_t(y) * size_t(image.Width) + size_t(x)] != p[size_t(u.y()) * size_t(image.Width) + size_t(u.x())])
                    return ::testing::AssertionFailure() << "(" << x << ", " << y << ")";
            }
        return ::testing::AssertionSuccess();
    }

    // The frame, shown, with a new 256-colour design.
    void startDesign()
    {
        // A failed ASSERT leaves only this function, which is why the tests call it inside
        // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with null pointers.
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, 8);
        ASSERT_NE(MainImageForm, nullptr);
        window = MainImageForm;
    }

    TMainForm* frame = nullptr;
    TMainImageForm* window = nullptr;
};

TEST_F(AutoRepeatEndToEndTest, ASelectionRepeatsTakesAStrokeInAMarginAndGoesBackOnExit)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    window->SetZoom(1, 1);
    TUnionBitmap& design = *window->iMainImage->CurrentBitmap;
    const int32_t width = design.Width, height = design.Height;
    ASSERT_GE(width, 140);
    ASSERT_GE(height, 110);
    // Index 9, with a block of 20 inside the part that becomes the unit.
    ASSERT_TRUE(design.BeginLineAccess());
    // The block covers columns 45 to 54 and rows 33 to 40, that is 5 right of and 3 below the
    // corner of the later unit at (40, 30). Its edges show how far a copy has been shifted.
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = design.ReadLine(y);
        for (int32_t x = 0; x < width; ++x)
            row[x] = x >= 45 && x < 55 && y >= 33 && y < 41 ? 20 : 9;
        design.WriteLine(y);
    }
    design.EndLineAccess();
    // Taken before the repeat starts; at the end the pixels outside the unit must match it again.
    const std::vector<uint8_t> original = imagePixels(design);

    // The selection tool from the palette, a rectangle dragged.
    ASSERT_NE(MainMenuForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    // Columns 40 to 69 and rows 30 to 49 make a region 30 wide and 20 high.
    drag(QPoint(40, 30), QPoint(69, 49));
    ASSERT_EQ(selected(), QRegion(40, 30, 30, 20));
    // Done selecting: the selection tool's button again.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);

    // The auto repeat from the palette starts the repeat at once.
    QToolButton* sbAutoRepeat = MainMenuForm->Button(TToolTag::sbAutoRepeat);
    ASSERT_TRUE(sbAutoRepeat->isEnabled());
    QTest::mouseClick(sbAutoRepeat, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiAutoRepeat);
    ASSERT_NE(AutoRepeatForm, nullptr);
    ASSERT_TRUE(window->IsRepeat);
    // The right and bottom edges are exclusive, so the unit keeps the 30 x 20 size of the
    // selection, which is itself gone once the repeat runs.
    EXPECT_EQ(window->RepeatRect, (TileRect { 40, 30, 70, 50 }));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_TRUE(repeats());

    // "2" on the canvas: half drop horizontal; a drop typed and Enter.
    activateFrame(*frame);
    QTest::keyClick(window->iMainImage, Qt::Key_2);
    EXPECT_EQ(window->RepeatMode, rmHalfDropHorizontal);
    QLineEdit* drop = AutoRepeatForm->ComboBoxWH1->lineEdit();
    // Selecting the old text first makes the typed digit replace it instead of being added to it.
    drop->selectAll();
    QTest::keyClicks(drop, "7");
    QTest::keyClick(drop, Qt::Key_Return);
    EXPECT_EQ(window->HorzDrop, 7);
    EXPECT_EQ(int(MainMenuForm->ActiveToolId), int(tiAutoRepeat)) << "after the drop";
    // The unit ends at row 50, so row 53 is row 33 of the unit, the first row of the block. With a
    // drop of 7, column 52 shows unit column 45, the block's first, while column 50 shows unit
    // column 43, which still has the background index 9.
    EXPECT_EQ(pixel(52, 53), 20) << "the band below stands 7 further right";
    EXPECT_EQ(pixel(50, 53), 9);
    EXPECT_TRUE(repeats());

    // The repeat view from the canvas's button.
    QTest::mouseClick(window->sbAutoRepView, Qt::LeftButton);
    ASSERT_NE(AutoRepViewForm, nullptr);
    EXPECT_TRUE(AutoRepViewForm->isVisible());
    EXPECT_FALSE(AutoRepViewForm->Image->Picture.isNull());
    EXPECT_EQ(int(MainMenuForm->ActiveToolId), int(tiAutoRepeat)) << "after the view";

    // A stroke in the right margin reaches the unit and every copy.
    const std::vector<uint8_t> dropped = imagePixels(*window->iMainImage->CurrentBitmap);
    // The unit ends before column 70, so this stroke lies wholly in the copy to its right. Its
    // middle, (77, 45), belongs to unit pixel (47, 45), below the block, where the index was 9
    // before.
    penStroke(*window, { { 74, 44 }, { 80, 46 } });
    const std::vector<uint8_t> stroked = imagePixels(*window->iMainImage->CurrentBitmap);
    // Without this check a stroke that painted nothing would leave the repeat intact and pass the
    // next one.
    ASSERT_NE(stroked, dropped);
    EXPECT_TRUE(repeats());
    EXPECT_NE(pixel(77, 45), 9);
    EXPECT_EQ(pixel(77 - 30, 45), pixel(77, 45)) << "the unit took the stroke";
    EXPECT_EQ(int(MainMenuForm->ActiveToolId), int(tiAutoRepeat)) << "after the stroke";

    activateFrame(*frame);
    QTest::keyClick(window->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(*window->iMainImage->CurrentBitmap) == dropped);
    // The active tool and the repeat are separate states: undo closes the tool, but the copies
    // stay, and the redo below works on a canvas that still repeats.
    EXPECT_TRUE(window->IsRepeat) << "only the stroke went";
    EXPECT_EQ(int(MainMenuForm->ActiveToolId), int(tiNone)) << "undo ends the tool first";
    activateFrame(*frame);
    QTest::keyClick(window->iMainImage, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(*window->iMainImage->CurrentBitmap) == stroked);
    // The tool again, on the canvas that still repeats: nothing changes.
    QTest::mouseClick(sbAutoRepeat, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(int(MainMenuForm->ActiveToolId), int(tiAutoRepeat));
    // The form has to take its settings from the canvas when it opens again: the half drop chosen
    // by key and the typed drop of 7.
    EXPECT_TRUE(AutoRepeatForm->rzbtAHor->isChecked());
    EXPECT_EQ(AutoRepeatForm->ComboBoxWH1->currentText(), "7");
    const std::vector<uint8_t> redone = imagePixels(*window->iMainImage->CurrentBitmap);
    // The button toggles: the first click closes the tool and the second opens it again, while the
    // canvas goes on repeating.
    QTest::mouseClick(sbAutoRepeat, Qt::LeftButton);
    QTest::mouseClick(sbAutoRepeat, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(int(MainMenuForm->ActiveToolId), int(tiAutoRepeat));
    EXPECT_TRUE(imagePixels(*window->iMainImage->CurrentBitmap) == redone) << "re-opening changes no pixel";

    // "Exit" of the canvas popup ends the repeat.
    std::vector<uint8_t> unit;
    // Read while the repeat still stands, so it includes the stroke that reached the unit. The
    // pixels are kept row by row, 30 to a row.
    for (int32_t y = 30; y < 50; ++y)
        for (int32_t x = 40; x < 70; ++x)
            unit.push_back(pixel(x, y));
    // The event carries both the canvas position and the matching screen position, as a right
    // click would. (60, 40) lies inside the unit.
    const QPoint local = at(60, 40);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, window->iMainImage->mapToGlobal(local));
    QApplication::sendEvent(window->iMainImage, &event);
    QApplication::processEvents();
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->objectName(), "rptPopupMenu") << MainMenuForm->ActiveToolId;
    QAction* exit = popup->findChild<QAction*>(QStringLiteral("Exit1"));
    ASSERT_NE(exit, nullptr);
    // Walks down the menu until Exit is the active entry. The limit of 10 steps ends the loop if
    // it is never reached, and the assertion after it then fails.
    for (int i = 0; i < 10 && popup->activeAction() != exit; ++i)
        QTest::keyClick(popup, Qt::Key_Down);
    ASSERT_EQ(popup->activeAction(), exit);
    QTest::keyClick(popup, Qt::Key_Return);
    QApplication::processEvents();
    // Objects given to deleteLater may outlive processEvents, so their deletion is forced here;
    // the check that AutoRepViewForm is null depends on it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_FALSE(window->IsRepeat);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(AutoRepViewForm, nullptr);
    TUnionBitmap& back = *window->iMainImage->CurrentBitmap;
    EXPECT_EQ(back.Width, width);
    EXPECT_EQ(back.Height, height);
    EXPECT_EQ(selected(), QRegion(40, 30, 30, 20));
    const std::vector<uint8_t> after = imagePixels(back);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Inside the unit the edited pixels are expected, outside it the original ones. Pixel
            // (40, 30) is entry 0 of the saved unit and (69, 49) is entry 19 x 30 + 29 = 599, its
            // last.
            const bool inUnit = x >= 40 && x < 70 && y >= 30 && y < 50;
            const uint8_t expected = inUnit ? unit[size_t(y - 30) * 30 + size_t(x - 40)]
                                            : original[size_t(y) * size_t(width) + size_t(x)];
            ASSERT_EQ(after[size_t(y) * size_t(width) + size_t(x)], expected) << x << "," << y;
        }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Setting up a half drop on a large repeat takes a while: the status bar's
// progress runs meanwhile and is gone afterwards.
TEST_F(AutoRepeatEndToEndTest, AHalfDropShowsProgressWhileTheMarginsFill)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    // A drag over 600 x 400 pixels makes the unit large, so that filling the margins lasts long
    // enough for the bar to be painted several times.
    drag(QPoint(0, 0), QPoint(599, 399));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_TRUE(window->WorkArea->Mask);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAutoRepeat), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(window->IsRepeat);

    // Must exist before the key is sent, because the filling runs while the key is handled and the
    // paints are counted during it.
    lumora::test::ProgressWatch watch(frame->StatusBar);
    activateFrame(*frame);
    QTest::keyClick(window->iMainImage, Qt::Key_2);
    ASSERT_EQ(window->RepeatMode, rmHalfDropHorizontal);
    EXPECT_GT(watch.PaintsWithBlocks, 3);
    // The count above shows that the bar ran; this shows that it was cleared by the time the key
    // had been handled.
    EXPECT_FALSE(watch.BlocksShown());
    EXPECT_TRUE(repeats());
}

// Enter on the canvas while the list shows one of its items ("1/2") keeps
// that drop; a typed number is taken by Enter.
TEST_F(AutoRepeatEndToEndTest, EnterOnTheCanvasKeepsAListedDrop)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    // Selects 40 x 20 pixels. A vertical drop is a share of the height, so 1/4 comes to 20 / 4 =
    // 5.
    drag(QPoint(10, 10), QPoint(49, 29));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAutoRepeat), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(window->IsRepeat);
    ASSERT_NE(AutoRepeatForm, nullptr);

    activateFrame(*frame);
    QTest::keyClick(window->iMainImage, Qt::Key_3);
    ASSERT_EQ(window->RepeatMode, rmHalfDropVertical);
    QComboBox* list = AutoRepeatForm->ComboBoxWH1;
    pickItem(list, list->findText(QStringLiteral("1/4")));
    ASSERT_EQ(list->currentText(), QStringLiteral("1/4"));
    const int32_t drop = window->VertDrop;
    ASSERT_EQ(drop, 5) << "a quarter of the unit's 20 rows";
    const QString shown = list->currentText();

    // The list now shows 1/4, which is not a plain number. Enter must neither read it as one nor
    // reset the drop, so value, text and mode are compared with what they were.
    activateFrame(*frame);
    QTest::keyClick(window->iMainImage, Qt::Key_Return);
    EXPECT_EQ(window->VertDrop, drop);
    EXPECT_EQ(list->currentText(), shown);
    EXPECT_EQ(window->RepeatMode, rmHalfDropVertical);
    EXPECT_TRUE(repeats());

    // Enter goes to the canvas and not to the edit field, so the typed 3 has to be fetched from
    // the list by the canvas's key handling.
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), "3");
    activateFrame(*frame);
    QTest::keyClick(window->iMainImage, Qt::Key_Return);
    EXPECT_EQ(window->VertDrop, 3);
    EXPECT_TRUE(repeats());
}

// While the copies stand the canvas keeps its size: Resize and Enlarge
// Canvas stay off in the File menu however often it opens, the Enlarge key
// asks nothing, and Stop gives the design back at its own size with the
// stroke made during the repeat and its history.
TEST_F(AutoRepeatEndToEndTest, TheCanvasKeepsItsSizeWhileTheCopiesStand)
{
    ASSERT_NO_FATAL_FAILURE(startDesign());
    window->SetZoom(1, 1);
    const int32_t width = window->iMainImage->CurrentBitmap->Width;
    const int32_t height = window->iMainImage->CurrentBitmap->Height;
    QMenu* file = frameMenu(*frame, "FileItem");
    QMenu* edit = frameMenu(*frame, "EditItem");
    QAction* resize = frameItem(*frame, "FResizeCanvasItem");
    QAction* enlarge = frameItem(*frame, "FEnlargeCanvasItem");
    ASSERT_TRUE(file && edit && resize && enlarge);
    // Shows that the item is on before the repeat, so finding it off later is an effect of the
    // repeat.
    ASSERT_TRUE(enabledInMenu(*frame, file, resize));
    TLumAction* enlargeKey = LumActionManager->FindAction(QStringLiteral("Main"), QStringLiteral("EnlargeCanvas"), false);
    ASSERT_NE(enlargeKey, nullptr);
    // Gives the action a known key; the key press further down is built from the same shortcut, so
    // the two cannot drift apart.
    enlargeKey->SetShortCut(TShortCut(scCtrl | scAlt | 'E'));
    QStringList asked;
    // Stands in for running a dialog: it notes the class name and rejects at once. The test
    // therefore cannot hang in a modal loop, and an empty list proves that no dialog was asked for
    // through this hook.
    frame->ExecModal = [&asked](QDialog& dialog) {
        asked << QString::fromLatin1(dialog.metaObject()->className());
        return int(QDialog::Rejected);
    };

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(40, 30), QPoint(69, 49));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAutoRepeat), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(window->IsRepeat);
    penStroke(*window, { { 45, 35 }, { 60, 42 } });
    QApplication::processEvents();
    // The stroke runs from (45, 35) to (60, 42); at column 52 it is at row 35 + 7 x 7 / 15, about
    // 38. The value is kept to find the stroke again after Stop.
    const uint8_t stroke = pixel(52, 38);
    ASSERT_NE(stroke, pixel(20, 10)) << "the stroke went into the unit";
    const int32_t repeatWidth = window->iMainImage->CurrentBitmap->Width;
    const int32_t repeatHeight = window->iMainImage->CurrentBitmap->Height;
    const std::vector<uint8_t> repeated = imagePixels(*window->iMainImage->CurrentBitmap);

    // The menu is opened twice because opening it can refresh the items' states; the second pass
    // catches an item that is switched back on by the first.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        EXPECT_FALSE(enabledInMenu(*frame, file, resize));
        EXPECT_FALSE(enabledInMenu(*frame, file, enlarge));
    }
    // Brings the shortcut's state up to date without opening a menu, so the key is checked on its
    // own path.
    MainMenuForm->UpdateShortcutStates();
    EXPECT_FALSE(enlargeKey->isEnabled());
    activateFrame(*frame);
    QTest::keySequence(window->iMainImage, KeySequenceOf(enlargeKey->ShortCut()));
    QApplication::processEvents();
    // Besides the missing dialog, the size and each pixel must be as before the key, so a change
    // made without asking would show as well.
    EXPECT_TRUE(asked.isEmpty()) << asked.join(' ').toStdString();
    EXPECT_TRUE(window->IsRepeat);
    EXPECT_EQ(window->iMainImage->CurrentBitmap->Width, repeatWidth);
    EXPECT_EQ(window->iMainImage->CurrentBitmap->Height, repeatHeight);
    EXPECT_TRUE(imagePixels(*window->iMainImage->CurrentBitmap) == repeated);
    EXPECT_TRUE(enabledInMenu(*frame, edit, frameItem(*frame, "EUndoItem"))) << "the history is whole";

    // The button toggles, so it is clicked only if the tool is no longer active; a click on the
    // active tool would close the form whose Stop button is needed next.
    if (MainMenuForm->ActiveToolId != tiAutoRepeat) {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAutoRepeat), Qt::LeftButton);
        QApplication::processEvents();
    }
    ASSERT_NE(AutoRepeatForm, nullptr);
    QTest::mouseClick(AutoRepeatForm->rzbtStop, Qt::LeftButton);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(window->IsRepeat);
    // The size is back to the one noted before the repeat, and (52, 38) still holds the stroke,
    // because the unit returns to the place it was taken from.
    EXPECT_EQ(window->iMainImage->CurrentBitmap->Width, width);
    EXPECT_EQ(window->iMainImage->CurrentBitmap->Height, height);
    EXPECT_EQ(pixel(52, 38), stroke) << "the stroke stays in the unit";
    EXPECT_TRUE(enabledInMenu(*frame, edit, frameItem(*frame, "EUndoItem")));
    EXPECT_TRUE(enabledInMenu(*frame, file, resize)) << "the canvas may change size again";
    EXPECT_TRUE(enabledInMenu(*frame, file, enlarge));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// An Image menu filter over a selection inside the unit reaches every copy
// in the same step, with or without its dialog; undo takes both back.
TEST_F(AutoRepeatEndToEndTest, AFilterInsideTheUnitReachesEveryCopy)
{
    // One entry sits directly in the Image menu and two in a submenu, so both ways of clicking are
    // used below.
    const struct {
        const char* item;
        const char* submenu;  // nullptr: straight in the Image menu
    } filters[] = { { "GrayScaleItem", nullptr }, { "IEMosaicItem", "ImageEffectsItem" },
        { "IEEdgeEnhanceItem", "ImageEffectsItem" } };
    ASSERT_NO_FATAL_FAILURE(startDesign());
    window->SetZoom(1, 1);
    TUnionBitmap& design = *window->iMainImage->CurrentBitmap;
    ASSERT_TRUE(design.BeginLineAccess());
    for (int32_t y = 0; y < design.Height; ++y) {
        uint8_t* row = design.ReadLine(y);
        // The unit gets a pattern of the indices 20, 37, 54, 71 and 88, so that a filter has
        // differences to work on. At (40, 30) the sum is 13 + 15 = 28, 28 % 5 = 3, and the index
        // 20 + 3 x 17 = 71.
        for (int32_t x = 0; x < design.Width; ++x)
            row[x] = uint8_t(x >= 40 && x < 70 && y >= 30 && y < 50 ? 20 + (x / 3 + y / 2) % 5 * 17 : 9);
        design.WriteLine(y);
    }
    design.EndLineAccess();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    drag(QPoint(40, 30), QPoint(69, 49));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAutoRepeat), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(window->IsRepeat);
    ASSERT_TRUE(repeats());
    // A filter dialog is shown and accepted with its own OK button, and the result that click set
    // is passed back. Other dialogs are rejected, so an unexpected one cannot block the test.
    frame->ExecModal = [](QDialog& dialog) {
        auto* form = dynamic_cast<TFilterForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        dialog.show();
        QTest::mouseClick(form->rzbitbtnOK, Qt::LeftButton);
        return dialog.result();
    };
    QMenu* imageMenu = frameMenu(*frame, "ImageItem");
    QMenu* editMenu = frameMenu(*frame, "EditItem");
    const TileRect unit = window->RepeatRect;

    for (const auto& filter : filters) {
        SCOPED_TRACE(filter.item);
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        // Selects (44, 33) to (61, 44), 18 x 12 pixels that stay clear of the unit's edges. The
        // filter is thus applied inside the unit alone, and changes in the copies must come from
        // the repeat.
        drag(QPoint(unit.left + 4, unit.top + 3), QPoint(unit.left + 21, unit.top + 14));
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        ASSERT_TRUE(window->WorkArea->Mask);
        // Taken anew in each round; the undo at the end of a round has restored the pixels, so
        // each filter starts from the same picture.
        const std::vector<uint8_t> before = imagePixels(*window->iMainImage->CurrentBitmap);
        const bool clicked = filter.submenu
            ? clickSubmenuItem(*frame, imageMenu, { frameMenu(*frame, filter.submenu) }, frameItem(*frame, filter.item))
            : clickMenuItem(*frame, imageMenu, frameItem(*frame, filter.item));
        ASSERT_TRUE(clicked);
        // A filter that did nothing would leave the copies matching, so the change itself is
        // checked before the repeat is.
        EXPECT_FALSE(imagePixels(*window->iMainImage->CurrentBitmap) == before) << "the filter changed the unit";
        EXPECT_TRUE(repeats());
        // A single undo must restore the whole picture. If the copies had a history step of their
        // own, unit or copies would still differ from before.
        ASSERT_TRUE(clickMenuItem(*frame, editMenu, frameItem(*frame, "EUndoItem")));
        EXPECT_TRUE(imagePixels(*window->iMainImage->CurrentBitmap) == before) << "one step, copies too";
        ASSERT_TRUE(window->IsRepeat);
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
