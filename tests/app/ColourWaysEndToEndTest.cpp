// The colour combo tool's colour ways as a user reaches them in the running
// program: the tool palette's combo button, "Multi Color Way", pool colours
// picked in the palette window, Run, the track bar stepped by key, "Auto",
// a way tile double-clicked, and the ways saved and read back through the
// file manager. The design's pixels and palette never change.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"
#include "filemanager/FileManagerDriver.h"

#include "colour/ColorConversions.h"
#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "colour/UserColorLibraryFile.h"
#include "colour_controls/UserColor_F.h"
#include "combo/HuePanel.h"
#include "foundation/Dialog_F.h"
#include "foundation/StatusBar.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "combo/ComboMenu.h"
#include "combo/NewColorWayForm.h"
#include "combo/WayTileLayout.h"
#include "foundation/Complay.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "combo/ColorWayFile.h"
#include "files/DesignFileHeader.h"
#include "combo/ColorWayBook.h"
#include "foundation/StringTable.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/ShortcutKeys.h"
#include "tools/ToolForm.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QKeySequence>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace lumora::test;

// Each test drives the real widgets with synthetic mouse and key events, then reads the result
// from the forms, the way book, the palettes and the saved files. SetUp leaves a design with three
// strokes of known place and colour, on which the coordinates in the tests rest. The helpers turn
// picture, tile and splitter points into points of the widget that receives the event. The tests
// share the program's global windows and the Messages list, so a test clears Messages before it
// checks what one action said. Editor pointers hold only until the tool closes; openEditor
// supplies the new one.
class ColourWaysEndToEndTest : public SmallDesignFrameTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp only leaves that function. The wrapper makes this
        // one stop too, so that no stroke is tried on a frame that did not come up.
        ASSERT_NO_FATAL_FAILURE(SmallDesignFrameTest::SetUp());
        // The colour fixes the row: 30 + 40 * (colour - 9) puts colour 9 at y 30, colour 10 at y
        // 70 and colour 11 at y 110, from x 20 to x 220. Later tests rely on this when they look
        // up points such as (120, 30), (120, 70) and (120, 110).
        for (int colour : { 9, 10, 11 }) {
            pickColour(colour);
            stroke({ 20, 30 + 40 * (colour - 9) }, { 220, 30 + 40 * (colour - 9) });
        }
    }
    // Looks the tool up afresh on each call and gives null while the combo tool is not open or
    // holds another kind of form. This is why the tests can wait for the tool to close by waiting
    // for null, and why a pointer kept from before a close must not be used after it.
    static TComboMenu* comboMenu()
    {
        TToolForm* tool = ToolFormOf(tiCombo);
        return tool ? qobject_cast<TComboMenu*>(tool->Form()) : nullptr;
    }
    // The tool opened and "Multi Color Way" pressed.
    static TNewColorWayForm* openEditor()
    {
        // The button works both ways: the same click closes the tool when it is open, as closeTool
        // does. Call openEditor only while the tool is closed.
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
        TComboMenu* menu = comboMenu();
        if (!menu)
            return nullptr;
        QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
        // Null when the press made no editor, so callers assert on the result before using it.
        return menu->ColorWay;
    }
    // Colour 9 made colour 20 by a run stepped once and left.
    static void runNineToTwenty(TComboMenu& menu)
    {
        // Colour 9 occurs in the picture and 20 does not, so there is one target and a pool of
        // two, which gives two steps. The first step gives colour 9 its own colour, the pool's
        // first; one press of Right reaches the second, which gives it colour 20. This counts on
        // an empty pool at the start and on 9 being picked before 20.
        pickColour(9);
        pickColour(20);
        QTest::mouseClick(menu.rzbitbtnRun, Qt::LeftButton);
        menu.Progress->setFocus();
        QTest::keyClick(menu.Progress, Qt::Key_Right);
        // Leaving the run keeps the colours of the step it stood on, so callers find entry 9 of
        // the working palette holding colour 20.
        QTest::mouseClick(menu.rzbitbtnExit, Qt::LeftButton);
    }
    // Adds ways by double clicks on the view, each holding the working colouring as it stands.
    // Nothing changes that colouring between the clicks, so the ways of one call have the same
    // colours. Past the number of ways a file can hold, a click adds nothing and raises a message
    // instead.
    static void keepWays(TNewColorWayForm& editor, int count)
    {
        for (int i = 0; i < count; ++i)
            QTest::mouseDClick(editor.View, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    // The mouse moved over a widget with no button down.
    static void hover(QWidget* widget, const QPoint& at)
    {
        // The event is built by hand and sent straight to the widget, with the local and the
        // global position agreeing, so the outcome does not depend on where the platform's own
        // cursor stands.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    // Where a tile shows inside the strip's scroll box, or an empty
    // rectangle when it is scrolled out of sight.
    static QRect shownTile(TNewColorWayForm& editor, int t)
    {
        QWidget* viewport = editor.ImageScrollBox->viewport();
        const QRect tile = editor.Strip->TileRect(t);
        const QRect at(editor.Strip->mapTo(viewport, tile.topLeft()), tile.size());
        // Only a tile that lies wholly inside the viewport counts as shown. In a viewport 300
        // high, a tile 100 high that starts at y 250 ends at y 349 and gives the empty rectangle,
        // so the scrolling loops go on until the whole tile is in sight.
        return viewport->rect().contains(at) ? at : QRect();
    }
    // A click where the user sees point of the viewport: whatever widget is
    // there takes it.
    static QWidget* clickShown(QWidget* viewport, const QPoint& point)
    {
        // childAt gives null where the bare viewport shows, and the viewport then takes the click
        // itself. The widget found is returned so that a test can check that nothing else covered
        // the place it meant to click.
        QWidget* target = viewport->childAt(point);
        if (!target)
            target = viewport;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(viewport, point));
        return target;
    }
    // The right button as the platform gives it: the press, then the
    // request for a menu where it went down.
    static QMenu* rightClick(QWidget* target, const QPoint& at, QMenu* menu)
    {
        QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, at);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QCoreApplication::sendEvent(target, &request);
        QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, at);
        // The menu appears through the event loop, so it is given up to two seconds. Null tells
        // the caller that it did not show in that time.
        return QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000) ? menu : nullptr;
    }
    static bool menuItem(QWidget* target, const QPoint& at, QMenu* menu, QAction* item)
    {
        // The item is clicked only if the menu came up. The menus are closed in either case,
        // because one left open would take the events meant for the next step, and the pending
        // events are then run so that the item's effect is in place on return.
        const bool clicked = rightClick(target, at, menu) && clickItem(menu, item);
        closeMenus();
        QCoreApplication::processEvents();
        return clicked;
    }
    static QMenu* openStripMenu(TNewColorWayForm& editor, const QPoint& inViewport)
    {
        // The point is one of the scroll box's viewport, not of the strip, so what lies under it
        // depends on how far the strip is scrolled. The rectangle from shownTile can be used here
        // unchanged.
        QWidget* viewport = editor.ImageScrollBox->viewport();
        QWidget* target = viewport->childAt(inViewport);
        if (!target)
            target = viewport;
        return rightClick(target, target->mapFrom(viewport, inViewport), editor.StripMenu);
    }
    static bool stripMenuItem(TNewColorWayForm& editor, const QPoint& inViewport, QAction* item)
    {
        QMenu* menu = openStripMenu(editor, inViewport);
        const bool clicked = menu && clickItem(menu, item);
        closeMenus();
        QCoreApplication::processEvents();
        return clicked;
    }
    // A left drag from palette entry index of the palette window, released
    // over at of target.
    static void dragFromPalette(int index, QWidget* target, const QPoint& at)
    {
        pickColour(index);
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        // ColorRect counts from the first entry the grid shows, not from entry 0: with the top
        // index at 16, entry 20 is cell 4. The top index is read after the pick, so a scroll made
        // by the pick would already be counted.
        const QPoint cell = grid.ColorRect(index - grid.GetTopIndex()).center();
        QTest::mousePress(&grid, Qt::LeftButton, Qt::NoModifier, cell);
        // The widget that took the press goes on receiving the mouse until the release, so the
        // move and the release are sent to the grid as well. The target's point is therefore
        // carried through global coordinates into the grid's own, where it may lie outside the
        // grid.
        const QPoint over = grid.mapFromGlobal(target->mapToGlobal(at));
        QTest::mouseMove(&grid, over);
        QTest::mouseRelease(&grid, Qt::LeftButton, Qt::NoModifier, over);
    }
    // Where the view shows bitmap pixel p.
    static QPoint onView(const TNewColorWayForm& editor, const QPoint& p)
    {
        // ImageRect is the picture's place on the view at the current zoom, so the scale comes
        // from its size against the bitmap's. With the picture shown six times as large, pixel
        // (120, 70) lies 720 right of and 420 below the rectangle's corner. Multiplying before the
        // integer division keeps the precision, and the result is the pixel's top left corner, not
        // its middle.
        const QRect shown = editor.View->ImageRect();
        return shown.topLeft()
            + QPoint(p.x() * shown.width() / editor.WorkImage.width(), p.y() * shown.height() / editor.WorkImage.height());
    }
    // Presses the tool's button again and waits, since the close goes through the event loop. The
    // editor's closing question is recorded in Messages, so a test that checks messages after this
    // call clears them first. With the tool already closed the click would open it, and the result
    // would be false.
    static bool closeTool()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
        return QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000);
    }
    // GoogleTest builds a new fixture object for each test, so each one saves into an empty folder
    // of its own, which is removed together with the object.
    QTemporaryDir dir;
};

TEST_F(ColourWaysEndToEndTest, PoolRunAutoWaysAndFilesThroughTheToolWindow)
{
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    // The pixels and colour 9 are copied before the tool opens, so the checks at the end compare
    // the design with its state before any of the tool's work.
    const std::vector<uint8_t> pixels = imagePixels(design);
    const uint32_t design9 = MainImageForm->Palette->GetColorRef(9);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TComboMenu* menu = comboMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->height(), 34);
    EXPECT_TRUE(menu->rzbitbtnOld->isEnabled());
    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    ASSERT_NE(menu->ColorWay, nullptr);
    TNewColorWayForm& editor = *menu->ColorWay;
    EXPECT_EQ(menu->height(), 175);
    ASSERT_TRUE(editor.Initialised);
    EXPECT_EQ(editor.WorkImage.width(), design.Width);

    // Two targets, three pool colours: six ordered steps.
    pickColour(9);
    pickColour(10);
    pickColour(20);
    EXPECT_EQ(menu->Selector->GetCount(), 3);
    // Colours 9 and 10 occur in the picture and count as targets; 20 does not, so it is only a
    // colour to hand out. The two targets take different pool colours, which gives 3 * 2 = 6 steps
    // for the run.
    EXPECT_EQ(editor.TargetCount, 2);
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    ASSERT_TRUE(menu->rzbitbtnExit->isEnabled());
    EXPECT_EQ(editor.Run.StepCount, 6);
    menu->Progress->setFocus();
    QTest::keyClick(menu->Progress, Qt::Key_Right);
    QTest::keyClick(menu->Progress, Qt::Key_Right);
    // The label counts from 1 and the steps from 0: the run starts at 1/6, and two presses of
    // Right lead to 3/6, which is step 2. With the pool in the order 9, 10, 20, positions 1 and 0
    // mean that entry 9 takes colour 10 and entry 10 takes colour 9.
    EXPECT_EQ(menu->lPageTotal->text(), QStringLiteral("3/6"));
    const uint32_t pool20 = MainImageForm->Palette->GetColorRef(20);
    EXPECT_EQ(editor.Book.WorkPalette.GetColorRef(9), MainImageForm->Palette->GetColorRef(10));
    EXPECT_EQ(editor.Book.WorkPalette.GetColorRef(10), design9) << "step 2 gives the targets positions 1 and 0";
    // The palette packs a colour with red in the lowest byte and blue in the third, while QRgb has
    // blue lowest and red third. The colour is therefore taken apart byte by byte before the two
    // are compared, and the mask drops the alpha byte. Point (120, 30) is the middle of the stroke
    // of colour 9.
    EXPECT_EQ(QColor(editor.WorkImage.pixel(120, 30)).rgb() & 0xFFFFFF,
        QColor(int(editor.Book.WorkPalette.GetColorRef(9) & 0xFF), int(editor.Book.WorkPalette.GetColorRef(9) >> 8 & 0xFF),
            int(editor.Book.WorkPalette.GetColorRef(9) >> 16 & 0xFF)).rgb() & 0xFFFFFF)
        << "the view shows the working colour";

    QTest::mouseClick(menu->rzbitbtnAuto, Qt::LeftButton);
    EXPECT_EQ(editor.Book.Ways.size(), 4u) << "the current colouring and three steps of six, at style number 4";

    // A double click on the first tile brings its colours back.
    const uint32_t first9 = editor.Book.Ways[0]->palette.GetColorRef(9);
    QTest::keyClick(menu->Progress, Qt::Key_Right);
    QTest::mouseDClick(editor.Strip, Qt::LeftButton, Qt::NoModifier, editor.Strip->TileRect(0).center());
    EXPECT_EQ(editor.Book.WorkPalette.GetColorRef(9), first9);

    QTest::mouseClick(menu->rzbitbtnExit, Qt::LeftButton);
    saveThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("spring"));
    const QString saved = dir.filePath(QStringLiteral("spring.mcw"));
    ASSERT_TRUE(QFileInfo::exists(saved)) << "the name check added the extension";
    // A QImage shares its data by reference count, so this copy keeps the tile's pixels after the
    // read below has replaced the way they came from.
    const QImage firstTile = editor.Book.Ways[0]->imagePicture;

    // The extra way makes the editor's count differ from the file's. Four ways after the read then
    // show a replacement; ways added to those present would make 5 + 4 = 9.
    QTest::mouseDClick(editor.View, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(editor.Book.Ways.size(), 5u) << "a double click on the view keeps a way";
    readThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("spring.mcw"));
    ASSERT_EQ(editor.Book.Ways.size(), 4u) << "the file's ways replace the editor's";
    EXPECT_EQ(editor.Book.Ways[0]->imagePicture, firstTile);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000));
    EXPECT_EQ(imagePixels(design), pixels) << "no pixel of the design changes";
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(9), design9);
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(20), pool20);
    // Closing asks once, saved ways or not (the working colouring is in no file).
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
}

// The editor's close box during an automatic run ends the run with it.
// A colour-way file holds at most waytile::MaxWays ways. Kept up to that
// count, the ways are saved and read back whole; one more, by a double
// click or by Auto, is refused with one message naming the count, and the
// editor keeps the ways it had.
TEST_F(ColourWaysEndToEndTest, WaysUpToTheCountAFileHoldsComeBackAndOneMoreIsRefusedWithAMessage)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    TComboMenu& menu = *comboMenu();
    const size_t limit = size_t(waytile::MaxWays);
    // Fills the book exactly to the limit. The count and the empty message list below show that
    // the last way allowed is still taken without a word, so the refusal further down is due to
    // the one way beyond it.
    keepWays(editor, int(limit));
    ASSERT_EQ(editor.Book.Ways.size(), limit);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    saveThroughFileManager(menu.sbFile, dir.path(), QStringLiteral("full"));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("full.mcw"))));

    keepWays(editor, 1);
    EXPECT_EQ(editor.Book.Ways.size(), limit);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QString::number(limit))) << Messages[0].toStdString();

    // Auto stops at the first way refused: one message, not one a step.
    Messages.clear();
    // This is the pool of the first test, with which Auto keeps four ways. With the book full, a
    // refusal for each way tried would bring several messages; the single one shows that Auto gave
    // up at the first.
    pickColour(9);
    pickColour(10);
    pickColour(20);
    QTest::mouseClick(menu.rzbitbtnRun, Qt::LeftButton);
    ASSERT_TRUE(menu.rzbitbtnExit->isEnabled());
    QTest::mouseClick(menu.rzbitbtnAuto, Qt::LeftButton);
    EXPECT_EQ(editor.Book.Ways.size(), limit);
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    QTest::mouseClick(menu.rzbitbtnExit, Qt::LeftButton);

    // The earlier message is cleared so that anything said while the full file is read would show
    // in the check below.
    Messages.clear();
    readThroughFileManager(menu.sbFile, dir.path(), QStringLiteral("full.mcw"));
    EXPECT_EQ(editor.Book.Ways.size(), limit) << "every way the file holds comes back";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ColourWaysEndToEndTest, ClosingTheEditorDuringARunStopsThePlayBar)
{
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TComboMenu* menu = comboMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    ASSERT_NE(menu->ColorWay, nullptr);
    pickColour(9);
    pickColour(20);
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    ASSERT_TRUE(menu->rzbitbtnExit->isEnabled());
    // The play bar belongs to the tool window, not to the editor, so it outlives the editor's
    // close. Its timer would go on stepping a run whose editor is gone unless the close stops it.
    TPlayBar* bar = menu->findChild<TPlayBar*>(QStringLiteral("PlayBar"));
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->Buttons[nbSF], Qt::LeftButton);
    ASSERT_TRUE(bar->FTimer->isActive()) << "the automatic run plays";

    menu->ColorWay->close();  // the editor's close box
    // The close finishes through the event loop and is complete when the tool has let go of its
    // editor pointer. The tool itself stays open, so menu and bar can still be read.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->ColorWay == nullptr; }, 2000));
    // The tool has to be back in its state before the run: timer stopped, no direction of play,
    // Exit disabled and Run ready to be pressed again.
    EXPECT_FALSE(bar->FTimer->isActive());
    EXPECT_EQ(bar->FDirection, 0);
    EXPECT_FALSE(menu->rzbitbtnExit->isEnabled());
    EXPECT_TRUE(menu->rzbitbtnRun->isEnabled());
}

// The close question comes every time, also right after the ways were saved:
// Cancel keeps the editor, OK closes it.
TEST_F(ColourWaysEndToEndTest, ClosingAlwaysAsksAndCancelKeepsTheEditor)
{
    // The expected question is read from the program's own string table, so the comparison holds
    // for whatever language the test runs in. The check that it is not empty matters, because a
    // missing text would leave nothing meaningful to compare with.
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("NewColorWay"));
    const QString question = texts.GetString(1);
    ASSERT_FALSE(question.isEmpty());
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TComboMenu* menu = comboMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    ASSERT_NE(menu->ColorWay, nullptr);
    // A way kept and saved, then the working colouring changed by a run step.
    QTest::mouseDClick(menu->ColorWay->View, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    saveThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("saved"));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("saved.mcw"))));
    Messages.clear();

    // Hides the fixture's closeTool inside this test and waits only 500 ms. In the Cancel round
    // the tool is meant to stay, so that wait runs to its end.
    const auto closeTool = [] {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
        return QTest::qWaitFor([] { return comboMenu() == nullptr; }, 500);
    };
    // Cancel has to come first, since OK closes the tool and leaves nothing to ask about. Each
    // round installs a handler with its own answer and clears the list afterwards, so each sees
    // exactly one question.
    for (const int answer : { int(mrCancel), int(mrOk) }) {
        SetMessageDialogHandler([this, answer](const TMessageRequest& request) {
            Messages << request.Text;
            return answer;
        });
        EXPECT_EQ(closeTool(), answer == mrOk);
        EXPECT_EQ(Messages, QStringList { question }) << "asked with every way saved too";
        Messages.clear();
        if (answer == mrCancel) {
            // The same pointer as before shows that the tool stayed open throughout and was not
            // closed and made again.
            ASSERT_EQ(comboMenu(), menu);
            EXPECT_NE(menu->ColorWay, nullptr) << "Cancel keeps the editor and its colouring";
        }
    }
}

// The colour-way file manager offers colour-way files, and a typed name is
// written by a click on Save As or on Save, as by Enter after Save As; a name
// already there is replaced only when the question is answered OK.
TEST_F(ColourWaysEndToEndTest, SaveAndSaveAsButtonsWriteTheTypedName)
{
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    TComboMenu* menu = comboMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
    ASSERT_NE(menu->ColorWay, nullptr);
    pickColour(9);
    pickColour(20);
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    QTest::mouseClick(menu->rzbitbtnAuto, Qt::LeftButton);
    QTest::mouseClick(menu->rzbitbtnExit, Qt::LeftButton);
    ASSERT_FALSE(menu->ColorWay->Book.Ways.empty());

    QStringList filters;
    // The function runs while the file manager is open and works on its form directly. What it
    // gathers in filters is checked after the window has closed, so the list is declared outside
    // and captured by reference.
    fileManagerFrom(menu->sbFile, [&](TFileManagerForm& form) {
        for (int i = 0; i < form.FilterComboBox->count(); ++i)
            filters << form.FilterComboBox->itemText(i);
        fmtest::typeFolder(form, dir.path());
        struct Case {
            QToolButton* first;  // null: the name typed in the mode the window opened in
            QToolButton* second;
            QString name;
        };
        // Three ways to the same write: Save As to begin and to finish, Save As to begin and Save
        // to finish, and Save alone in the mode the window opened in. The names differ so that no
        // case meets a file written by an earlier one, which would bring up the question about
        // replacing it.
        for (const Case& c : { Case { form.rztbSaveAs, form.rztbSaveAs, QStringLiteral("summer") },
                 Case { form.rztbSaveAs, form.rztbSave, QStringLiteral("autumn") },
                 Case { nullptr, form.rztbSave, QStringLiteral("winter") } }) {
            if (c.first)
                QTest::mouseClick(c.first, Qt::LeftButton);
            QTest::mouseClick(form.Input, Qt::LeftButton);
            // Selecting the whole text first makes the typed name replace whatever the field still
            // holds from the round before, instead of being added to it.
            QTest::keyClick(form.Input, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(form.Input, c.name);
            QTest::mouseClick(c.second, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(c.name + QStringLiteral(".mcw"))))
                << c.name.toStdString();
        }
        EXPECT_EQ(Messages, QStringList()) << "no question: new names";

        // A listed name: Cancel keeps the file, OK writes it again.
        const QString winter = dir.filePath(QStringLiteral("winter.mcw"));
        // The saved file is overwritten with a marker of four bytes. Its size then tells whether
        // the editor wrote to it again, without looking at the contents.
        QFile kept(winter);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kept.write("kept");
        kept.close();
        // Cancel is tried first because the OK round destroys the marker on which both rounds
        // rely.
        for (const int answer : { int(mrCancel), int(mrOk) }) {
            Messages.clear();
            SetMessageDialogHandler([this, answer](const TMessageRequest& request) {
                Messages << request.Text;
                return answer;
            });
            QTest::mouseClick(form.Input, Qt::LeftButton);
            QTest::keyClick(form.Input, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(form.Input, QStringLiteral("winter"));
            QTest::mouseClick(form.rztbSave, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(Messages.size(), 1) << answer;
            // Both sides are truth values: after Cancel the file must still be 4 bytes long, and
            // after OK it must not be. The QFileInfo is made anew in each round, so the size is
            // read from the disk and not from a cached value.
            EXPECT_EQ(QFileInfo(winter).size() == 4, answer == mrCancel) << answer;
        }
    });
    SetMessageDialogHandler([this](const TMessageRequest& request) {
        Messages << request.Text;
        return mrOk;
    });
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters.join('|').contains(QStringLiteral("*.mcw"))) << filters.join('|').toStdString();
}

TEST_F(ColourWaysEndToEndTest, TheStripScrollsToEveryWayAndItsMenuManagesThem)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    keepWays(editor, 20);
    ASSERT_EQ(editor.Book.Ways.size(), 20u);
    QWidget* viewport = editor.ImageScrollBox->viewport();

    // The 20th way is out of sight until the wheel scrolls the strip.
    EXPECT_TRUE(shownTile(editor, 19).isEmpty());
    // Each turn is one wheel notch downwards. The strip's point under (20, 20) of the viewport is
    // worked out again every time because the strip moves as it scrolls. The limit of 60 turns
    // lets a strip that does not scroll end in the assertion below instead of looping for ever.
    for (int i = 0; i < 60 && shownTile(editor, 19).isEmpty(); ++i)
        turnWheel(editor.Strip, editor.Strip->mapFrom(viewport, QPoint(20, 20)), -120);
    const QRect last = shownTile(editor, 19);
    ASSERT_FALSE(last.isEmpty());
    // The click is aimed at the viewport and must land on the strip itself, which shows that no
    // other widget lies over the tile the user sees.
    EXPECT_EQ(clickShown(viewport, last.center()), editor.Strip);
    EXPECT_TRUE(editor.SelectedTiles[19]) << "the click selects the 20th way";
    QTest::mouseDClick(editor.Strip, Qt::LeftButton, Qt::NoModifier, editor.Strip->mapFrom(viewport, last.center()));
    EXPECT_EQ(editor.Book.WorkPalette.GetColorRef(9), editor.Book.Ways[19]->palette.GetColorRef(9));

    // Select All and Release All.
    ASSERT_TRUE(stripMenuItem(editor, last.center(), editor.SelectAllItem));
    EXPECT_EQ(std::count(editor.SelectedTiles.begin(), editor.SelectedTiles.end(), true), 20);
    ASSERT_TRUE(stripMenuItem(editor, last.center(), editor.ReleaseAllItem));
    EXPECT_EQ(std::count(editor.SelectedTiles.begin(), editor.SelectedTiles.end(), true), 0);

    // The three views: the tiles show the chip picture, the thumbnail alone,
    // or the whole image picture, and the rows follow the tile height.
    const TColorWayBook& book = editor.Book;
    // Draws the strip into an image and cuts out one tile, including parts that are scrolled out
    // of sight. QImage treats pictures of different formats as unequal, so the cut is converted to
    // RGB888 before it is compared. The tile's rectangle is read at each call because it changes
    // with the chosen view.
    const auto shot = [&editor](int t) {
        return editor.Strip->grab().toImage().copy(editor.Strip->TileRect(t)).convertToFormat(QImage::Format_RGB888);
    };
    struct View {
        QAction* item;
        int height;
        QImage picture;
    };
    // Each row names a menu item, the tile height it should lead to and the picture the tile
    // should then show. The middle one is the top part of the whole image picture, 156 wide and as
    // high as the thumbnail.
    for (const View& v : { View { editor.ViewColorChipItem, book.ChipTileHeight, book.Ways[0]->chipPicture },
             View { editor.ViewImageItem, book.ThumbHeight, book.Ways[0]->imagePicture.copy(0, 0, 156, book.ThumbHeight) },
             View { editor.ViewAllItem, book.ImageTileHeight, book.Ways[0]->imagePicture } }) {
        ASSERT_TRUE(stripMenuItem(editor, QPoint(20, 20), v.item)) << v.item->text().toStdString();
        EXPECT_EQ(editor.Strip->TileRect(0).height(), v.height) << v.item->text().toStdString();
        EXPECT_EQ(editor.Strip->TileRect(1).top() - editor.Strip->TileRect(0).top(), 47 + v.height);
        // One tile stands in each row, and a row takes 47 points more than the tile. For a tile
        // 100 high the rows would be 147 apart, and 20 ways would need 20 * 147 + 2 = 2942 points.
        EXPECT_EQ(editor.Strip->height(), 20 * (47 + v.height) + 2);
        EXPECT_EQ(shot(0), v.picture) << v.item->text().toStdString();
    }

    // Delete on a tile removes that way and lays the strip out again; on
    // the background Delete cannot be chosen.
    for (int i = 0; i < 60 && shownTile(editor, 1).isEmpty(); ++i)
        turnWheel(editor.Strip, editor.Strip->mapFrom(viewport, QPoint(20, 20)), 120);
    // The third way's picture and colour are kept before the deletion. When way 1 goes, the one at
    // index 2 moves to index 1, and it has to arrive there with both.
    const QImage third = book.Ways[2]->imagePicture;
    const uint32_t third9 = book.Ways[2]->palette.GetColorRef(9);
    const QRect second = shownTile(editor, 1);
    ASSERT_FALSE(second.isEmpty());
    ASSERT_TRUE(stripMenuItem(editor, second.center(), editor.DeleteItem));
    ASSERT_EQ(book.Ways.size(), 19u);
    EXPECT_EQ(book.Ways[1]->palette.GetColorRef(9), third9) << "the third way moved up";
    EXPECT_EQ(book.Ways[1]->imagePicture, third);
    // -1 stands for no way at all. SelectedTiles holds one flag for each way and has to shrink
    // with the book, or its indexes would no longer match the tiles.
    EXPECT_EQ(editor.SelectedWay, -1);
    EXPECT_EQ(editor.SelectedTiles.size(), 19u);
    // The last view chosen was the whole picture, so the height now follows from 19 rows of the
    // image tile height.
    EXPECT_EQ(editor.Strip->height(), 19 * (47 + book.ImageTileHeight) + 2);
    // Four points inside the strip's right edge lies beside the tiles, so the menu opens there
    // without a way under the mouse.
    const QPoint background(editor.Strip->width() - 4, 20);
    QMenu* menu = openStripMenu(editor, background);
    ASSERT_NE(menu, nullptr);
    // Whether Delete can be chosen depends on where the menu was asked for, so the state is read
    // while the menu is still open on the background. The same item was chosen on a tile just
    // before.
    EXPECT_FALSE(editor.DeleteItem->isEnabled());
    closeMenus();

    // Delete All empties the strip; the next way sizes its picture afresh.
    ASSERT_TRUE(stripMenuItem(editor, background, editor.DeleteAllItem));
    EXPECT_TRUE(book.Ways.empty());
    EXPECT_TRUE(editor.SelectedTiles.empty());
    keepWays(editor, 1);
    EXPECT_EQ(book.Ways.size(), 1u);
    EXPECT_EQ(editor.SelectedTiles.size(), 1u);
}

TEST_F(ColourWaysEndToEndTest, TheStripSnapsToWholeColumnsAndTheFileKeepsItsWidth)
{
    // The editor takes the frame's width: a frame wide enough for the view
    // beside two columns of tiles.
    MainForm->resize(1200, MainForm->height());
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    keepWays(editor, 3);
    EXPECT_EQ(editor.Book.StripWidth, 185);
    EXPECT_GT(editor.Strip->TileRect(1).top(), editor.Strip->TileRect(0).top()) << "one column";

    // The splitter dragged 150 points left: the strip snaps to two columns.
    // The points are the splitter's: the handle itself moves under the mouse.
    QSplitterHandle* handle = editor.Splitter->handle(1);
    const QPoint grip = handle->mapTo(editor.Splitter, handle->rect().center());
    // The mapping has to be made again for each event. After the first move the handle has gone 75
    // points left, so the splitter point 150 left of the start is by then only another 75 left of
    // the handle. A point mapped once and reused would carry the drag too far.
    const auto on = [handle, &editor](const QPoint& p) { return handle->mapFrom(editor.Splitter, p); };
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, on(grip));
    QTest::mouseMove(handle, on(grip - QPoint(75, 0)));
    QTest::mouseMove(handle, on(grip - QPoint(150, 0)));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, on(grip - QPoint(150, 0)));
    // The strip started at 185, so 150 points more ask for about 335. It settles at 360, its width
    // with two columns, and not at the width the mouse gave.
    EXPECT_EQ(editor.Book.StripWidth, 360);
    EXPECT_EQ(editor.Strip->width(), 360);
    EXPECT_EQ(editor.Strip->TileRect(1).top(), editor.Strip->TileRect(0).top()) << "two columns";
    // Tiles 0 and 1 now share a row, with their left edges 176 apart, and the third way wraps to
    // the next row.
    EXPECT_EQ(editor.Strip->TileRect(1).left() - editor.Strip->TileRect(0).left(), 176);
    EXPECT_GT(editor.Strip->TileRect(2).top(), editor.Strip->TileRect(0).top());
    EXPECT_FALSE(shownTile(editor, 1).isEmpty()) << "the scroll box shows both columns";

    saveThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("wide"));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000));

    // A fresh editor starts at one column; the file brings its width back.
    opened = openEditor();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Book.StripWidth, 185);
    readThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("wide.mcw"));
    ASSERT_EQ(opened->Book.Ways.size(), 3u);
    EXPECT_EQ(opened->Book.StripWidth, 360);
    EXPECT_EQ(opened->Strip->width(), 360);
    EXPECT_EQ(opened->Strip->TileRect(1).top(), opened->Strip->TileRect(0).top()) << "the stored width is applied";
}

// A strip dragged wider than a colour-way file holds is kept within it, so
// the file saved opens again with its ways.
TEST_F(ColourWaysEndToEndTest, AStripDraggedVeryWideStillSavesAFileThatOpens)
{
    constexpr int32_t FileLimit = 4096; // the largest strip width a file holds
    MainForm->resize(6000, MainForm->height());
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    keepWays(editor, 2);
    // Makes sure the drag can ask for too much. With the handle taken to x 200, a splitter more
    // than 4496 wide would leave over 4296 points for the strip, which is beyond the 4096 a file
    // holds.
    ASSERT_GT(editor.Splitter->width(), FileLimit + 400) << "the editor takes the frame's width";
    QSplitterHandle* handle = editor.Splitter->handle(1);
    const QPoint grip = handle->mapTo(editor.Splitter, handle->rect().center());
    const auto on = [handle, &editor](const QPoint& p) { return handle->mapFrom(editor.Splitter, p); };
    const QPoint to(200, grip.y());
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, on(grip));
    QTest::mouseMove(handle, on((grip + to) / 2));
    QTest::mouseMove(handle, on(to));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, on(to));
    const int width = editor.Book.StripWidth;
    // The lower bound rules out a drag that had no effect, which would leave the strip near its
    // first width of 185. Together with the upper bound it shows that the strip followed the mouse
    // and was then held at the limit.
    EXPECT_GT(width, 3000) << "the strip followed the splitter";
    EXPECT_LE(width, FileLimit);
    EXPECT_EQ(editor.Strip->width(), width);

    saveThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("broad"));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000));
    opened = openEditor();
    ASSERT_NE(opened, nullptr);
    // Closing the first editor left its question in the list, so the list is emptied before the
    // read, which must say nothing.
    Messages.clear();
    readThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("broad.mcw"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(opened->Book.Ways.size(), 2u);
    EXPECT_EQ(opened->Book.StripWidth, width);
}

TEST_F(ColourWaysEndToEndTest, TheViewMenuRefreshesKeepsAWayAndOpensNewCanvases)
{
    // Opening a canvas makes the new design the current one, so MainImageForm changes during the
    // test. The pointer to the first design is kept for the comparisons.
    TMainImageForm* design = MainImageForm;
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    TComboMenu* menu = comboMenu();
    const TColorWayBook& book = editor.Book;
    const uint32_t base9 = book.BasePalette.GetColorRef(9);
    // A fixed point on the view at which the menu is opened. Within this test the name hides the
    // fixture's helper.
    const QPoint onView(5, 5);
    ASSERT_NE(rightClick(editor.View, onView, editor.ViewMenu), nullptr);
    EXPECT_FALSE(editor.RefreshItem->isEnabled()) << "nothing to bring back yet";
    closeMenus();

    // Colour 9 becomes colour 20 by the run's second step.
    runNineToTwenty(*menu);
    const uint32_t run9 = book.WorkPalette.GetColorRef(9);
    ASSERT_EQ(run9, design->Palette->GetColorRef(20));

    ASSERT_TRUE(menuItem(editor.View, onView, editor.ViewMenu, editor.SelectItem));
    ASSERT_EQ(book.Ways.size(), 1u);
    EXPECT_EQ(book.Ways[0]->palette.GetColorRef(9), run9);
    // The way was kept with the run's colour, and Refresh now puts the working palette back to the
    // design's. From here the two differ in entry 9, so the colour of a new canvas tells whether
    // it was made from the working image or from the way.
    ASSERT_TRUE(menuItem(editor.View, onView, editor.ViewMenu, editor.RefreshItem));
    EXPECT_EQ(book.WorkPalette.GetColorRef(9), base9);

    // A new design of the working image in the working colours.
    ASSERT_TRUE(menuItem(editor.View, onView, editor.ViewMenu, editor.OpenNewCanvasItem));
    TMainImageForm* fresh = MainImageForm;
    ASSERT_NE(fresh, design);
    // With 8 bits a pixel the new design holds entry numbers and not mixed colours, so its pixels
    // can be compared with the first design's directly, whatever the palettes hold.
    EXPECT_EQ(fresh->iMainImage->CurrentBitmap->BitsPerPixel, 8);
    EXPECT_EQ(imagePixels(*fresh->iMainImage->CurrentBitmap), imagePixels(*design->iMainImage->CurrentBitmap));
    EXPECT_EQ(fresh->Palette->GetColorRef(9), base9);
    // Although another design has become the current one, the palette window must go on showing
    // the editor's working palette while the tool is open.
    EXPECT_EQ(PaletteForm->DIB256Palette->GetPalette(), &book.WorkPalette) << "the palette window keeps the ways' palette";

    // The strip's: one design for each selected way, in its colours; with
    // none selected, none.
    QWidget* viewport = editor.ImageScrollBox->viewport();
    const QRect tile = shownTile(editor, 0);
    ASSERT_FALSE(tile.isEmpty());
    // Opening the menu on a tile does not select it. The first choice of the item therefore opens
    // nothing, and only after the click has selected the way does the same item open a design.
    ASSERT_TRUE(stripMenuItem(editor, tile.center(), editor.StripOpenNewCanvasItem));
    EXPECT_EQ(MainImageForm, fresh) << "no way selected";
    EXPECT_EQ(clickShown(viewport, tile.center()), editor.Strip);
    ASSERT_TRUE(editor.SelectedTiles[0]);
    ASSERT_TRUE(stripMenuItem(editor, tile.center(), editor.StripOpenNewCanvasItem));
    ASSERT_NE(MainImageForm, fresh);
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(9), run9);
    EXPECT_EQ(editor.SelectedWay, -1);
}

TEST_F(ColourWaysEndToEndTest, TheViewZoomsScrollsAndPansByKeysWheelAndMouse)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    TColorWayView& view = *editor.View;
    // Packs the two zoom numbers into a point so that one comparison covers both: (2, 3) means two
    // thirds and (16, 1) means sixteen times.
    const auto zoom = [&view] { return QPoint(view.ZoomIn, view.ZoomOut); };
    EXPECT_EQ(zoom(), QPoint(1, 1));
    EXPECT_EQ(editor.ZoomEdit->text(), QStringLiteral("1"));

    // The zoom bar, then the zoom keys on the design canvas, step the
    // 17-step ladder; the bar and the edit follow.
    editor.ZoomTrackBar->setFocus();
    QTest::keyClick(editor.ZoomTrackBar, Qt::Key_Left);
    EXPECT_EQ(zoom(), QPoint(2, 3));
    EXPECT_EQ(editor.ZoomEdit->text(), QStringLiteral("2/3"));
    VQLayerImage* canvas = MainImageForm->iMainImage;
    activateFrame(*MainForm);
    // Starting from 2/3, A goes up to 1 and on to 3/2, and S comes back to 1. The keys are sent to
    // the design's canvas, not to the editor, and still change the editor's zoom.
    for (const auto& [key, after] : { std::pair { Qt::Key_A, QPoint(1, 1) }, std::pair { Qt::Key_A, QPoint(3, 2) },
             std::pair { Qt::Key_S, QPoint(1, 1) } }) {
        QTest::keyClick(canvas, key);
        EXPECT_EQ(zoom(), after) << QKeySequence(key).toString().toStdString();
    }
    // Twenty presses are more than the ladder has steps, so the view has to stop at the top. The
    // bar then stands at 16, the last of its 17 positions counted from 0.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(canvas, Qt::Key_A);
    EXPECT_EQ(zoom(), QPoint(16, 1)) << "the ladder ends at 16";
    EXPECT_EQ(editor.ZoomTrackBar->value(), 16);
    EXPECT_EQ(editor.ZoomEdit->text(), QStringLiteral("16"));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(canvas, Qt::Key_S);
    ASSERT_EQ(zoom(), QPoint(6, 1));
    view.SetPosition(0, 0);
    EXPECT_EQ(view.ImageRect().size(), editor.WorkImage.size() * 6);

    // The canvas's wheel scrolls the view the mouse was last over; the scroll
    // bar follows.
    hover(&view, QPoint(20, 20));
    ASSERT_TRUE(editor.OverImage);
    turnWheel(canvas, canvas->rect().center(), -120);
    // One notch moves the position by 120, or to the end of the scroll bar if that is nearer,
    // which depends on how much of the enlarged picture the view already shows.
    EXPECT_EQ(view.Position, QPoint(0, std::min(120, editor.sbVert->maximum())));
    EXPECT_EQ(editor.sbVert->value(), view.Position.y());
    turnWheel(&view, QPoint(20, 20), 120);
    EXPECT_EQ(view.Position.y(), 0) << "the wheel on the view itself";
    QTest::keyClick(editor.sbHorz, Qt::Key_PageDown);
    EXPECT_EQ(view.Position.x(), editor.sbHorz->pageStep());
    QTest::keyClick(editor.sbHorz, Qt::Key_Home);
    EXPECT_EQ(view.Position.x(), 0);

    // Ctrl-drag moves the view by the drag on release; the pixels under the
    // mouse travel with it.
    view.SetPosition(10, 10);
    QTest::mousePress(&view, Qt::LeftButton, Qt::ControlModifier, QPoint(120, 90));
    EXPECT_TRUE(view.Panning);
    QTest::mouseMove(&view, QPoint(60, 60));
    EXPECT_EQ(view.Position, QPoint(10, 10));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::ControlModifier, QPoint(60, 60));
    EXPECT_FALSE(view.Panning);
    // The mouse went 60 points left and 30 up. At six points to a pixel that is 10 and 5 pixels,
    // so the position goes from (10, 10) to (20, 15); dragging to the left moves the position to
    // the right.
    EXPECT_EQ(view.Position, QPoint(10 + 60 / 6, 10 + 30 / 6));
    EXPECT_EQ(editor.sbHorz->value(), 20);

    // Keys and wheel over the strip scroll it by 338 points.
    keepWays(editor, 8);
    QScrollBar* strip = editor.ImageScrollBox->verticalScrollBar();
    ASSERT_GT(strip->maximum(), 338);
    // Moving over the strip turns the canvas's keys and wheel from the view to the strip, where a
    // wheel notch moves as far as Page Down does.
    hover(editor.Strip, QPoint(20, 20));
    ASSERT_TRUE(editor.OverWays);
    activateFrame(*MainForm);
    QTest::keyClick(canvas, Qt::Key_End);
    EXPECT_EQ(strip->value(), strip->maximum());
    QTest::keyClick(canvas, Qt::Key_Home);
    EXPECT_EQ(strip->value(), 0);
    QTest::keyClick(canvas, Qt::Key_PageDown);
    EXPECT_EQ(strip->value(), 338);
    turnWheel(canvas, canvas->rect().center(), 120);
    EXPECT_EQ(strip->value(), 0);
}

TEST_F(ColourWaysEndToEndTest, ColoursDragFromATileOntoTheViewOrAChipAndTheViewOntoATile)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    TComboMenu* menu = comboMenu();
    const TColorWayBook& book = editor.Book;
    // Way 1 holds colour 9 turned into colour 20.
    runNineToTwenty(*menu);
    keepWays(editor, 1);
    const uint32_t colour20 = book.WorkPalette.GetColorRef(9);
    ASSERT_TRUE(menuItem(editor.View, QPoint(5, 5), editor.ViewMenu, editor.RefreshItem));
    const uint32_t base9 = book.WorkPalette.GetColorRef(9), base10 = book.WorkPalette.GetColorRef(10);
    ASSERT_NE(base9, colour20);

    // The press on the tile's stroke of colour 9 picks colour 20; the release
    // over the view's pixel of colour 10 gives entry 10 that colour.
    const TImageData& way = *book.Ways[0];
    const QImage& work = editor.WorkImage;
    // (-1, -1) stands for not found. The search goes through the thumbnail row by row, and both
    // loops end at the first pixel with the way's colour for entry 9, since both test this point.
    // The thumbnail is a reduced picture, so the place of the stroke is looked up and not
    // calculated.
    QPoint onStroke(-1, -1);
    for (int y = 0; y < way.imagePicture.height() && onStroke.x() < 0; ++y)
        for (int x = 0; x < book.ThumbWidth && onStroke.x() < 0; ++x)
            if ((way.imagePicture.pixel(x, y) & 0xFFFFFF) == (QColor(int(colour20 & 0xFF), int(colour20 >> 8 & 0xFF), int(colour20 >> 16 & 0xFF)).rgb() & 0xFFFFFF))
                onStroke = QPoint(x, y);
    ASSERT_GE(onStroke.x(), 0);
    const QPoint tilePoint = editor.Strip->TileRect(0).topLeft() + onStroke;
    const int row10 = 70;
    ASSERT_EQ(work.pixelIndex(120, row10), 10);
    const QRect shown = editor.View->ImageRect();
    const QPoint viewPoint = shown.topLeft() + QPoint(120 * shown.width() / work.width(), row10 * shown.height() / work.height());
    // The strip takes the press and so keeps the mouse until the release, even over another
    // widget. The move and the release are therefore sent to it, with the target's point converted
    // into its coordinates.
    const auto dragFromTile = [&](QWidget* target, const QPoint& at) {
        QTest::mousePress(editor.Strip, Qt::LeftButton, Qt::NoModifier, tilePoint);
        const QPoint over = editor.Strip->mapFromGlobal(target->mapToGlobal(at));
        QTest::mouseMove(editor.Strip, over);
        QTest::mouseRelease(editor.Strip, Qt::LeftButton, Qt::NoModifier, over);
    };
    dragFromTile(editor.View, viewPoint);
    EXPECT_EQ(editor.PickedColor, colour20);
    EXPECT_EQ(book.WorkPalette.GetColorRef(10), colour20) << "the dropped-on colour takes the picked one";
    EXPECT_EQ(book.WorkPalette.GetColorRef(9), base9);
    // The drop also makes the entry that was dropped on the palette window's current choice.
    EXPECT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 10);

    // Onto chip of colour 9 after a Refresh.
    ASSERT_TRUE(menuItem(editor.View, QPoint(5, 5), editor.ViewMenu, editor.RefreshItem));
    ASSERT_EQ(book.WorkPalette.GetColorRef(10), base10);
    // Numbers leads from a palette entry to its chip, and Codes leads from a chip to its palette
    // entry. The chip's place in the box is then worked out from that number and the columns now
    // shown.
    const int chip9 = book.WorkColors.Numbers[9];
    dragFromTile(editor.Chips, TChipBox::ChipRect(chip9, editor.Chips->Columns()).center());
    EXPECT_EQ(book.WorkPalette.GetColorRef(9), colour20);
    EXPECT_EQ(editor.HighlightedChip, chip9);

    // The view dragged onto the tile: the way takes the working colours.
    ASSERT_TRUE(menuItem(editor.View, QPoint(5, 5), editor.ViewMenu, editor.RefreshItem));
    // The copy keeps the old tile picture for the comparison, even if the way's own picture is
    // drawn again in place.
    const QImage before = way.imagePicture;
    // A plain left drag from the view carries its colouring to a tile, while the same drag with
    // Ctrl held would move the picture inside the view.
    QTest::mousePress(editor.View, Qt::LeftButton, Qt::NoModifier, viewPoint);
    const QPoint overTile = editor.View->mapFromGlobal(editor.Strip->mapToGlobal(editor.Strip->TileRect(0).center()));
    QTest::mouseMove(editor.View, overTile);
    QTest::mouseRelease(editor.View, Qt::LeftButton, Qt::NoModifier, overTile);
    EXPECT_EQ(book.Ways[0]->palette.GetColorRef(9), base9);
    EXPECT_NE(book.Ways[0]->imagePicture, before) << "the tile is drawn again";
    EXPECT_EQ(editor.SelectedWay, -1);
}

TEST_F(ColourWaysEndToEndTest, TheEditorTakesOnlyTheWorkArea)
{
    // A work area over the strokes of colours 9 and 10, not 11.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    // With the window tool active, this drag frames an area instead of drawing. From (10, 20) to
    // (130, 90) it takes in part of the strokes at y 30 and y 70 and stays above the one at y 110.
    stroke({ 10, 20 }, { 130, 90 });
    ASSERT_TRUE(MainImageForm->WorkArea->Mask);
    const QRect bounds = MainImageForm->WorkArea->Bounds;
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->Initialised);
    EXPECT_EQ(opened->WorkImage.size(), bounds.size());
    // Codes lists the palette entries that the editor's picture uses, of which only the first
    // Count count. The list must hold 9 and 10 but not 11, although the design itself uses all
    // three.
    std::vector<int> used;
    for (int k = 0; k < opened->Book.WorkColors.Count; ++k)
        used.push_back(opened->Book.WorkColors.Codes[size_t(k)]);
    EXPECT_NE(std::find(used.begin(), used.end(), 9), used.end());
    EXPECT_NE(std::find(used.begin(), used.end(), 10), used.end());
    EXPECT_EQ(std::find(used.begin(), used.end(), 11), used.end()) << "colour 11 lies outside the work area";
    // The editor's picture starts at the corner of the work area, so the area's origin is taken
    // off the design's coordinates. With a corner at (10, 20), design pixel (120, 30) would be
    // pixel (110, 10) here.
    EXPECT_EQ(opened->WorkImage.pixelIndex(120 - bounds.left(), 30 - bounds.top()), 9);
}

// The editor works inside the work area: the Whole, Release and Invert keys
// leave it as it is while the editor is open.
TEST_F(ColourWaysEndToEndTest, WorkAreaKeysLeaveTheEditorsWorkAreaAlone)
{
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    stroke({ 10, 20 }, { 130, 90 });
    ASSERT_TRUE(MainImageForm->WorkArea->Mask);
    const QRect bounds = MainImageForm->WorkArea->Bounds;
    TNewColorWayForm* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // An action without a shortcut is given Ctrl+Alt with the next letter. The letter moves on
    // only when it has been used, so two actions never get the same one here.
    char letter = 'A';
    for (const char* caption : { "Whole", "Release", "Invert" }) {
        SCOPED_TRACE(caption);
        TLumAction* action = LumActionManager->FindAction(QStringLiteral("WorkArea"), QLatin1String(caption), false);
        ASSERT_NE(action, nullptr);
        if (action->ShortCut() == 0)
            action->SetShortCut(TShortCut(scCtrl | scAlt | letter++));
        // The shortcut states are brought up to date after a shortcut may have been set and before
        // the key is sent, so the key meets the state that holds while the editor is open.
        MainMenuForm->UpdateShortcutStates();
        activateFrame(*MainForm);
        QTest::keySequence(MainImageForm->iMainImage, KeySequenceOf(action->ShortCut()));
        QCoreApplication::processEvents();
        ASSERT_TRUE(MainImageForm->WorkArea->Mask);
        EXPECT_EQ(MainImageForm->WorkArea->Bounds, bounds);
        // Guards against a key that closed the tool: comboMenu would then be null, and the
        // comparison fails instead of following a null pointer.
        EXPECT_EQ(comboMenu() ? comboMenu()->ColorWay : nullptr, editor);
    }
    // Left again, the keys act.
    ASSERT_TRUE(closeTool());
    // The counter-check. With the editor gone the same Release key must clear the work area, which
    // shows that the keys above did nothing because of the open editor and not for want of a
    // working shortcut.
    TLumAction* release = LumActionManager->FindAction(QStringLiteral("WorkArea"), QStringLiteral("Release"), false);
    MainMenuForm->UpdateShortcutStates();
    activateFrame(*MainForm);
    QTest::keySequence(MainImageForm->iMainImage, KeySequenceOf(release->ShortCut()));
    QCoreApplication::processEvents();
    EXPECT_FALSE(MainImageForm->WorkArea->Mask);
}

TEST_F(ColourWaysEndToEndTest, TheBottomSplitterGivesTheChipsRoomDownToTwoRows)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    QScrollArea& chips = *editor.ChipScrollBox;
    ASSERT_EQ(chips.height(), 115);
    const int viewHeight = editor.View->height();

    // The points are the splitter's: the handle moves under the mouse.
    QSplitter& splitter = *editor.BottomSplitter;
    QSplitterHandle* handle = splitter.handle(1);
    // The grip is worked out at the start of each drag, since the drag before left the handle
    // elsewhere, and the points are mapped to the handle again for each event because it moves
    // along with the mouse.
    const auto drag = [&splitter, handle](int dy) {
        const QPoint grip = handle->mapTo(&splitter, handle->rect().center());
        const auto on = [handle, &splitter](const QPoint& p) { return handle->mapFrom(&splitter, p); };
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, on(grip));
        QTest::mouseMove(handle, on(grip + QPoint(0, dy / 2)));
        QTest::mouseMove(handle, on(grip + QPoint(0, dy)));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, on(grip + QPoint(0, dy)));
    };
    drag(-100);
    EXPECT_EQ(chips.height(), 215) << "the chips take what the view gives up";
    EXPECT_EQ(editor.View->height(), viewHeight - 100);
    // From 215 the drag asks for 215 - 300 = -85. The box stops at 115 instead, and the view gets
    // back exactly the height it started with.
    drag(300);
    EXPECT_EQ(chips.height(), 115) << "never less than two rows";
    EXPECT_EQ(editor.View->height(), viewHeight);
}

TEST_F(ColourWaysEndToEndTest, TheAreaUnderTheMouseTakesTheKeys)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    // Twelve ways make the strip longer than one page of 338, so Page Down further on has its full
    // distance to go.
    keepWays(editor, 12);
    QScrollBar& strip = *editor.ImageScrollBox->verticalScrollBar();
    ASSERT_GT(strip.maximum(), 338);

    struct Area {
        QWidget* hovered;
        QWidget* keys;
    };
    // The strip and the chips take the keys themselves, while for the view they go to its vertical
    // scroll bar, which is the widget that scrolls it.
    for (const Area& a : { Area { editor.Strip, editor.Strip }, Area { editor.Chips, editor.Chips },
             Area { editor.View, editor.sbVert } }) {
        hover(a.hovered, QPoint(10, 10));
        EXPECT_EQ(editor.focusWidget(), a.keys) << a.hovered->objectName().toStdString();
    }
    // Page Down where the mouse is: the strip moves a page of tiles.
    hover(editor.Strip, QPoint(10, 10));
    ASSERT_EQ(strip.value(), 0);
    // The key goes to whichever widget holds the focus, not to the strip by name, so this checks
    // the whole way from the mouse move to the scrolling.
    QTest::keyClick(editor.focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(strip.value(), 338);
    QTest::keyClick(editor.focusWidget(), Qt::Key_Home);
    EXPECT_EQ(strip.value(), 0);
}

// Rows it cannot read, or a working image it cannot make: the editor says
// so, the tool closes, and the design keeps its history and its saved state.
TEST_F(ColourWaysEndToEndTest, AnEditorThatCannotReadTheDesignSaysSoAndTheToolCloses)
{
    // Saving first puts the design in the unmodified state, so a failed opening that marked it as
    // changed would be noticed.
    saveAs(dir.path() + QStringLiteral("/saved.vaz"), MainForm->FSaveAsItem);
    ASSERT_FALSE(MainImageForm->Modified);
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> pixels = imagePixels(design);
    const int steps = MainImageForm->Undo->Count();
    const int current = MainImageForm->Undo->Current;
    // Each hook is a global function that makes one part of the opening fail when it returns true.
    // It is set just for the click on the button and taken away right after, so that it cannot
    // spoil the next round or another test.
    for (std::function<bool()>* hook : { &ColorWayLinesFail, &ColorWayImageFail }) {
        SCOPED_TRACE(hook == &ColorWayLinesFail ? "rows" : "image");
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
        TComboMenu* menu = comboMenu();
        ASSERT_NE(menu, nullptr);
        Messages.clear();
        *hook = [] { return true; };
        QTest::mouseClick(menu->rzbitbtnNew, Qt::LeftButton);
        *hook = nullptr;
        EXPECT_EQ(Messages, QStringList { GetMessageText(ErrNoMemory) });
        EXPECT_TRUE(QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000)) << "the close is queued";
        EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->CurrentBitmap), pixels);
        // Both the number of steps and the current position are checked, since an opening that
        // added a step and took it back could still leave the position moved.
        EXPECT_EQ(MainImageForm->Undo->Count(), steps) << "no step is left behind";
        EXPECT_EQ(MainImageForm->Undo->Current, current);
        EXPECT_FALSE(MainImageForm->Modified);
    }
}

TEST_F(ColourWaysEndToEndTest, AWayFileReadStartsTheChoiceAtTwoAndLeavesHueMode)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    keepWays(*opened, 1);
    TComboMenu& menu = *comboMenu();
    saveThroughFileManager(menu.sbFile, dir.path(), QStringLiteral("read"));

    QTest::mouseClick(menu.sbHue, Qt::LeftButton);
    // Moves the choice to 9 so that the 2 found after the read can only have been set by the read.
    pickColour(9);
    ASSERT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 9);
    ASSERT_TRUE(menu.sbHue->isChecked());
    readThroughFileManager(menu.sbFile, dir.path(), QStringLiteral("read.mcw"));
    ASSERT_EQ(opened->Book.Ways.size(), 1u);
    EXPECT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 2);
    EXPECT_TRUE(menu.sbChange->isChecked());
    EXPECT_FALSE(menu.sbHue->isChecked()) << "the read leaves hue mode";
    EXPECT_FALSE(menu.HuePanel->isVisible());
    // The read also empties the pool, which had just received colour 9.
    EXPECT_EQ(menu.Selector->GetCount(), 0);
}

TEST_F(ColourWaysEndToEndTest, AWorkAreaIsSavedAsACustomSize)
{
    // A design on a paper size.
    MainImageForm->CanvasSize.PaperKind = pkA4;
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    stroke({ 10, 20 }, { 130, 90 });
    ASSERT_TRUE(MainImageForm->WorkArea->Mask);
    const QRect bounds = MainImageForm->WorkArea->Bounds;
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    keepWays(*opened, 1);
    saveThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("area"));
    // The file is read straight into a separate book, picture and header, without the editor, so
    // the checks see what was stored and not what the editor makes of it. A result of 0 means that
    // the read succeeded.
    TColorWayBook book;
    QImage work;
    DesignFileHeader header;
    ASSERT_EQ(ReadColorWayFile(dir.filePath(QStringLiteral("area.mcw")), book, work, &header), 0u);
    EXPECT_EQ(header.CanvasSize.PaperKind, pkCustom);
    EXPECT_EQ(QSize(header.CanvasSize.Width, header.CanvasSize.Height), bounds.size());
    EXPECT_EQ(work.size(), bounds.size());
}

TEST_F(ColourWaysEndToEndTest, ReadingAWayFileReplacesTheDesignBehindAnUndoStep)
{
    // The bitmap pointer is fetched again after each step that may put another bitmap in its
    // place; only the copied pixel lists are carried across.
    TUnionBitmap* design = MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> stored = imagePixels(*design);
    const uint32_t stored9 = MainImageForm->Palette->GetColorRef(9);
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    keepWays(*opened, 2);
    TComboMenu* menu = comboMenu();
    // Run with an empty pool does not start and says nothing.
    Messages.clear();
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    EXPECT_FALSE(menu->rzbitbtnExit->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    saveThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("autumn"));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000));

    // The design changes: another stroke and another colour 9.
    pickColour(12);
    stroke({ 20, 150 }, { 220, 150 });
    MainImageForm->Palette->SetRGB(9, 1, 2, 3);
    design = MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> changed = imagePixels(*design);
    ASSERT_NE(changed, stored);

    opened = openEditor();
    ASSERT_NE(opened, nullptr);
    menu = comboMenu();
    readThroughFileManager(menu->sbFile, dir.path(), QStringLiteral("autumn.mcw"));
    ASSERT_EQ(opened->Book.Ways.size(), 2u);
    design = MainImageForm->iMainImage->CurrentBitmap;
    EXPECT_EQ(imagePixels(*design), stored) << "the stored image replaces the design";
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(9), stored9) << "with the stored palette";
    ASSERT_NE(MainImageForm->WorkArea, nullptr);
    // After the read the work area spans the whole design, because the stored picture replaced all
    // of it.
    EXPECT_EQ(MainImageForm->WorkArea->Bounds, QRect(0, 0, design->Width, design->Height));
    EXPECT_EQ(PaletteForm->DIB256Palette->GetPalette(), &opened->Book.WorkPalette) << "the palette window keeps the ways' palette";

    // With the tool closed, Ctrl+Z takes the read back.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000));
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    design = MainImageForm->iMainImage->CurrentBitmap;
    EXPECT_EQ(imagePixels(*design), changed) << "undo brings the design before the read back";
}

TEST_F(ColourWaysEndToEndTest, SendToUserColorFillsTheLibraryUnderATypedName)
{
    // Without the user colour library window there is nowhere to send to.
    TNewColorWayForm* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(rightClick(editor->View, QPoint(5, 5), editor->ViewMenu), nullptr);
    // The item's state is compared with the existence of the library window instead of a fixed
    // value, so the check holds in either case. The editor is then closed and opened again once
    // the window has been made.
    EXPECT_EQ(editor->SendtoUserColorItem->isEnabled(), UserColorLibForm != nullptr);
    closeMenus();
    ASSERT_TRUE(closeTool());

    // The palette window's library list set to the user colours makes it.
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    // End goes to the last entry of the list, which is the user colours; choosing it creates the
    // library window.
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_End);
    ASSERT_NE(UserColorLibForm, nullptr);
    editor = openEditor();
    ASSERT_NE(editor, nullptr);

    QStringList asked;
    QString typed = QStringLiteral("spring");
    // Takes the place of the program's modal call. It holds typed by reference, so the name set
    // later for the second try is the one used then, and it turns away any dialog that is not the
    // input box.
    MainForm->ExecModal = [&asked, &typed](QDialog& dialog) {
        auto* form = qobject_cast<TDialogForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        asked << form->windowTitle() << form->InputLabel->text();
        // exec does not return until the dialog closes, so the typing is queued beforehand and
        // runs inside the dialog's own event loop.
        QTimer::singleShot(0, form, [form, typed] {
            QTest::keyClicks(form->InputEdit, typed);
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        });
        return form->exec();
    };
    ASSERT_TRUE(menuItem(editor->View, QPoint(5, 5), editor->ViewMenu, editor->SendtoUserColorItem));
    EXPECT_EQ(asked, (QStringList { QStringLiteral("Input Box"), QStringLiteral("Name") }));
    const TColorWayBook& book = editor->Book;
    ASSERT_EQ(UserColorLibForm->EntryCount(), book.WorkColors.Count);
    // The library counts its entries from 1 and the colour list from 0, hence Entry(k + 1). Each
    // entry is named by its number, in the order of the chips.
    for (int k = 0; k < book.WorkColors.Count; ++k) {
        const TColorData& entry = *UserColorLibForm->Entry(k + 1);
        EXPECT_EQ(PackRGB(entry.GetRed(), entry.GetGreen(), entry.GetBlue()),
            book.WorkPalette.GetColorRef(book.WorkColors.Codes[size_t(k)]));
        EXPECT_EQ(entry.GetColorName(), QString::number(k + 1));
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(UserColorLibraryFile::UserColorFolder()).filePath(QStringLiteral("spring.ucl"))));

    // A name that would leave the library folder is refused with a word.
    typed = QStringLiteral("../autumn");
    Messages.clear();
    ASSERT_TRUE(menuItem(editor->View, QPoint(5, 5), editor->ViewMenu, editor->SendtoUserColorItem));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(UserColorLibraryFile::UserColorFolder()).filePath(QStringLiteral("../autumn.ucl"))));
}

TEST_F(ColourWaysEndToEndTest, APaletteEntryDraggedOntoTheViewOrAChipRecoloursIt)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    const TColorWayBook& book = editor.Book;
    const uint32_t colour20 = book.WorkPalette.GetColorRef(20);
    const uint32_t base10 = book.WorkPalette.GetColorRef(10);
    // The dragged colour must differ from the one it replaces, or the check after the drop would
    // pass without any change.
    ASSERT_NE(colour20, base10);
    ASSERT_EQ(editor.WorkImage.pixelIndex(120, 70), 10);

    // Onto the view's stroke of colour 10: every pixel of it at once.
    dragFromPalette(20, editor.View, onView(editor, { 120, 70 }));
    EXPECT_EQ(book.WorkPalette.GetColorRef(10), colour20);
    // This pixel is the far left end of the stroke, well away from the drop at x 120. Its new
    // colour shows that the palette entry was changed and not just the pixels near the mouse.
    EXPECT_EQ(QColor(editor.WorkImage.pixel(20, 70)), PaletteColour(book.WorkPalette, 20));
    EXPECT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 10);
    EXPECT_EQ(editor.HighlightedChip, book.WorkColors.Numbers[10]);
    // The palette window's undo gives the colour back.
    QTest::mouseClick(PaletteForm->sbUndo, Qt::LeftButton);
    EXPECT_EQ(book.WorkPalette.GetColorRef(10), base10);

    // Onto the chip of colour 9.
    const int chip9 = book.WorkColors.Numbers[9];
    dragFromPalette(20, editor.Chips, TChipBox::ChipRect(chip9, editor.Chips->Columns()).center());
    EXPECT_EQ(book.WorkPalette.GetColorRef(9), colour20);
    EXPECT_EQ(editor.HighlightedChip, chip9);
    // The design's palette is compared with the base the editor started from, which must both be
    // untouched by drops into the working palette.
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(9), book.BasePalette.GetColorRef(9)) << "the design keeps its colours";
}

// An edit of the working palette in the palette window's CMY editor is taken
// back by Ctrl+Z wherever the keyboard is: on the design, on the editor's
// view, on the palette grid. The design's history and palette stay as they
// were, the tool stays open, and with nothing left to take back Ctrl+Z does
// nothing.
TEST_F(ColourWaysEndToEndTest, CtrlZTakesBackAWorkingPaletteEdit)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    const TColorWayBook& book = editor.Book;
    TPaletteForm& palette = *PaletteForm;
    ASSERT_TRUE(openColourEditor(palette.menuitemCMY));
    ASSERT_EQ(palette.OpenPanel, TPaletteForm::OpenCMY);
    pickColour(10);
    const uint32_t base10 = book.WorkPalette.GetColorRef(10);
    const uint32_t design10 = MainImageForm->Palette->GetColorRef(10);
    const int steps = MainImageForm->Undo->Count();
    const int current = MainImageForm->Undo->Current;

    // Each place is a function and not a widget, because its window has to be brought to the front
    // at the moment its turn comes and not when the table is built.
    const struct {
        const char* where;
        std::function<QWidget*()> focus;
    } places[] = {
        { "the design", [] {
             activateFrame(*MainForm);
             return static_cast<QWidget*>(MainImageForm->iMainImage);
         } },
        { "the editor's view", [&editor] {
             editor.window()->activateWindow();
             return static_cast<QWidget*>(editor.View);
         } },
        { "the palette grid", [&palette] {
             palette.window()->activateWindow();
             return static_cast<QWidget*>(palette.DIB256Palette);
         } },
    };
    int cyan = palette.rzSpinEditA->value();
    for (const auto& place : places) {
        SCOPED_TRACE(place.where);
        // The new value is always 60 away from the last one typed, upwards up to 128 and downwards
        // above it. From 100 it goes to 160, then back to 100, so each round makes a real edit and
        // never runs below 0.
        cyan = cyan > 128 ? cyan - 60 : cyan + 60;
        typeInto(palette.rzSpinEditA, QString::number(cyan));
        // Makes sure there is an edit to take back; otherwise the comparison after Ctrl+Z would
        // hold without the key having done anything.
        ASSERT_NE(book.WorkPalette.GetColorRef(10), base10) << "the C value edited the working entry";
        QWidget* target = place.focus();
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(book.WorkPalette.GetColorRef(10), base10);
        ASSERT_NE(comboMenu(), nullptr) << "the tool stays open";
        ASSERT_EQ(comboMenu()->ColorWay, &editor);
    }
    // Nothing more to take back: the key changes nothing.
    activateFrame(*MainForm);
    // With the palette's edits used up, the key must not pass on to the design's own history. The
    // count and the position of the design's steps are therefore compared with those from before
    // the first edit.
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(book.WorkPalette.GetColorRef(10), base10);
    EXPECT_NE(comboMenu(), nullptr);
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(10), design10);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps);
    EXPECT_EQ(MainImageForm->Undo->Current, current);
}

TEST_F(ColourWaysEndToEndTest, TheChipBoxScrollsToAColourJoiningThePool)
{
    // A design of 180 colours, one a row: more chips than the box shows.
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_TRUE(design.BeginLineAccess());
    // Row y is filled with entry 2 + y, so a design 180 high uses entries 2 to 181, each in one
    // row. This gives as many chips as there are rows, and 181 is the colour of the last row.
    for (int y = 0; y < design.Height; ++y) {
        std::memset(design.ReadLine(y), 2 + y, size_t(design.Width));
        design.WriteLine(y);
    }
    design.EndLineAccess();
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    ASSERT_EQ(editor.Book.WorkColors.Count, design.Height);
    // The scroll range exists only after the box has been laid out by the event loop, and without
    // it the test for a visible chip would mean nothing.
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return editor.ChipScrollBox->verticalScrollBar()->maximum() > 0; }, 2000))
        << "the box scrolls once laid out";
    QWidget* viewport = editor.ChipScrollBox->viewport();
    // A chip counts as shown only when its whole rectangle lies inside the viewport. Its place is
    // worked out at each call because both the scrolling and the number of columns can change.
    const auto chipShown = [&editor, viewport](int index) {
        const QRect chip = TChipBox::ChipRect(editor.Book.WorkColors.Numbers[size_t(index)], editor.Chips->Columns());
        return viewport->rect().contains(QRect(editor.Chips->mapTo(viewport, chip.topLeft()), chip.size()));
    };
    ASSERT_FALSE(chipShown(181));

    pickColour(181);
    EXPECT_TRUE(chipShown(181)) << "the pool's new colour shows its chip";
    EXPECT_EQ(editor.TargetCount, 1);
    // Entry 3 belongs to the second row, near the start of the chips, so this makes the box scroll
    // back the other way.
    pickColour(3);
    EXPECT_TRUE(chipShown(3));
}

TEST_F(ColourWaysEndToEndTest, HueModeRunsAgainAfterRefreshAndAWayLoad)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    TComboMenu& menu = *comboMenu();
    const TColorWayBook& book = editor.Book;
    const uint32_t base9 = book.WorkPalette.GetColorRef(9);
    QTest::mouseClick(menu.sbHue, Qt::LeftButton);
    QTest::mouseClick(menu.sbComboAll, Qt::LeftButton);
    QTest::mouseClick(menu.rzbitbtnRun, Qt::LeftButton);
    ASSERT_TRUE(menu.HuePanel->isVisible());
    QSpinBox& hue = *menu.HuePanel->comboseHue;
    const int h0 = hue.value();
    // A quarter turn, kept within the circle: a hue of 300 becomes (300 + 90) % 360 = 30. The
    // result always differs from the start, so the working colours have to move.
    const int turned = (h0 + 90) % 360;
    hue.setFocus();
    QTest::keyClick(&hue, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&hue, QString::number(turned));
    ASSERT_EQ(hue.value(), turned);
    ASSERT_NE(book.WorkPalette.GetColorRef(9), base9);
    // Keeps the turned colours as a way before Refresh drops them, so there is a second set of
    // colours for the panel to start from later.
    keepWays(editor, 1);
    const uint32_t way9 = book.Ways[0]->palette.GetColorRef(9);

    // Refresh: the design's colours, and the panel starts from them.
    // (The panel's spins hold whole values: opening it may move a colour by
    // a fraction of a degree.)
    ASSERT_TRUE(menuItem(editor.View, QPoint(5, 5), editor.ViewMenu, editor.RefreshItem));
    EXPECT_EQ(hue.value(), h0) << "the hue shows the refreshed colours";
    // The panel turns the colours from this base palette. If it still held the earlier colours,
    // the next turn would start from them and not from the ones on show.
    EXPECT_EQ(menu.HuePanel->HueBasePalette.GetColorRef(9), base9);

    // The way loaded: the panel starts from its colours.
    QTest::mouseDClick(editor.Strip, Qt::LeftButton, Qt::NoModifier, editor.Strip->TileRect(0).center());
    EXPECT_EQ(menu.HuePanel->HueBasePalette.GetColorRef(9), way9);
}

// The application's cursor when the first window joins `area`.
class CursorWhenAdded : public QObject {
public:
    // Watches the widget as an event filter from construction to destruction. It keeps only a
    // reference, so the widget has to outlive it.
    explicit CursorWhenAdded(QWidget& area) : area_(area) { area_.installEventFilter(this); }
    ~CursorWhenAdded() override { area_.removeEventFilter(this); }
    // Empty until the first child arrives, so a window that never came can be told from one that
    // came under the plain arrow.
    std::optional<Qt::CursorShape> Shape;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the first child added is recorded; later ones leave the shape as it was.
        // overrideCursor gives null when the application has set no cursor of its own, and this is
        // stored as the arrow.
        if (event->type() == QEvent::ChildAdded && !Shape) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            Shape = cursor ? cursor->shape() : Qt::ArrowCursor;
        }
        // False lets the event go on to the widget, so watching it does not change what it does.
        return false;
    }

private:
    QWidget& area_;
};

// Where the editor opens: ColourWayEditorPlaceTest.
TEST_F(ColourWaysEndToEndTest, ANewCanvasIsNoLargerThanItsImage)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    const QSize image = editor.WorkImage.size();
    // The new window comes in under the hourglass.
    CursorWhenAdded added(*MainForm->ClientArea->viewport());
    ASSERT_TRUE(menuItem(editor.View, QPoint(5, 5), editor.ViewMenu, editor.OpenNewCanvasItem));
    EXPECT_EQ(added.Shape, Qt::WaitCursor);
    // The hourglass must be gone when the canvas is open: a null override cursor means that each
    // one set has been restored.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    TMainImageForm* fresh = MainImageForm;
    ASSERT_EQ(fresh->iMainImage->CurrentBitmap->Width, image.width());
    // The most a window needs is the picture, one scroll bar's thickness and 4 points, in each
    // direction.
    EXPECT_LE(fresh->width(), editor.sbVert->sizeHint().width() + image.width() + 4);
    EXPECT_LE(fresh->height(), editor.sbHorz->sizeHint().height() + image.height() + 4);
}

TEST_F(ColourWaysEndToEndTest, AWayReadFitsTheDesignWindowAndTakesTheStoredResolution)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    keepWays(*opened, 1);
    saveThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("sized"));
    ASSERT_TRUE(closeTool());
    TMainImageForm* window = MainImageForm;
    // The size is taken while the window still fits the design, before it is made smaller, and is
    // what the read has to bring back.
    const QSize fitted = window->size();
    const uint16_t dpi = window->CanvasSize.DPI;

    // The user made the window smaller: the read shows the whole image again.
    subWindowOf(window)->resize(subWindowOf(window)->size() - QSize(90, 70));
    ASSERT_NE(window->size(), fitted);
    opened = openEditor();
    ASSERT_NE(opened, nullptr);
    readThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("sized.mcw"));
    EXPECT_EQ(window->size(), fitted);
    ASSERT_TRUE(closeTool());

    // A design of another resolution takes the file's.
    window->CanvasSize.DPI = uint16_t(dpi == 300 ? 150 : 300);
    opened = openEditor();
    ASSERT_NE(opened, nullptr);
    readThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("sized.mcw"));
    EXPECT_EQ(window->CanvasSize.DPI, dpi);
    EXPECT_EQ(QSize(window->iMainImage->CurrentBitmap->Width, window->iMainImage->CurrentBitmap->Height),
        opened->WorkImage.size());
}

// A design larger than the workspace, its window moved off the corner: the
// read fits the window inside the workspace where it stands.
TEST_F(ColourWaysEndToEndTest, AWayReadKeepsTheDesignWindowInsideTheWorkspace)
{
    newDesignOfSize(8, 1200, 900);
    TMainImageForm* window = MainImageForm;
    ASSERT_EQ(window->iMainImage->CurrentBitmap->Width, 1200);
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    keepWays(*opened, 1);
    saveThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("large"));
    ASSERT_TRUE(closeTool());
    QMdiSubWindow* sub = subWindowOf(window);
    ASSERT_NE(sub, nullptr);
    // The window is moved while the tool is closed, and its place is read afterwards, so left is
    // where it really ended up.
    sub->move(sub->pos() + QPoint(120, 80));
    const QPoint left = sub->pos();
    opened = openEditor();
    ASSERT_NE(opened, nullptr);
    readThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("large.mcw"));
    ASSERT_EQ(MainImageForm, window);
    // A window inside the workspace has its geometry in the viewport's coordinates, so the
    // viewport's own rectangle is the one it has to fit in.
    const QRect workspace = MainForm->ClientArea->viewport()->rect();
    EXPECT_TRUE(workspace.contains(sub->geometry()))
        << "window " << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->width() << "x"
        << sub->height() << " in " << workspace.width() << "x" << workspace.height();
    // Without a lower bound, a window shrunk to almost nothing would also count as lying inside
    // the workspace.
    EXPECT_GT(sub->width(), workspace.width() / 2) << "the window still shows as much as it can";
    EXPECT_EQ(sub->pos(), left) << "the window stays where the designer left it";
}

TEST_F(ColourWaysEndToEndTest, DraggingTheViewOverATileFramesItInSilver)
{
    TNewColorWayForm* opened = openEditor();
    ASSERT_NE(opened, nullptr);
    TNewColorWayForm& editor = *opened;
    keepWays(editor, 2);
    TWayStrip& strip = *editor.Strip;
    // Tile 1 is selected and tile 0 is not, so the drag below passes over one tile of each kind.
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.TileRect(1).center());
    ASSERT_TRUE(editor.SelectedTiles[1]);
    // The pixel two points left of and above the tile lies in its frame. The strip is drawn afresh
    // for each call, so the colour is the current one.
    const auto frameColour = [&strip](int t) {
        return QColor(strip.grab().toImage().pixel(strip.TileRect(t).topLeft() - QPoint(2, 2)));
    };
    const QColor silver(0xC0, 0xC0, 0xC0), white(Qt::white), skyBlue(0xA6, 0xCA, 0xF0);
    ASSERT_EQ(frameColour(0), white);
    // The view took the press and keeps the mouse, so points over the strip are given to it in its
    // own coordinates.
    const auto over = [&editor, &strip](const QPoint& p) { return editor.View->mapFromGlobal(strip.mapToGlobal(p)); };

    QTest::mousePress(editor.View, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseMove(editor.View, over(strip.TileRect(0).center()));
    EXPECT_EQ(frameColour(0), silver);
    EXPECT_EQ(editor.SelectedWay, 0);
    QTest::mouseMove(editor.View, over(QPoint(strip.width() - 4, strip.TileRect(0).center().y())));
    EXPECT_EQ(frameColour(0), white) << "the strip's background gives the frame back";
    QTest::mouseMove(editor.View, over(strip.TileRect(1).center()));
    EXPECT_EQ(frameColour(1), silver);
    // The tile under the drag is noted by its index, with 1000 added when it is already selected:
    // tile 0 gave 0, and the selected tile 1 gives 1000 + 1 = 1001. The addition keeps the
    // selection known while the silver frame covers it.
    EXPECT_EQ(editor.SelectedWay, 1001) << "a selected tile";
    QTest::mouseRelease(editor.View, Qt::LeftButton, Qt::NoModifier, over(strip.TileRect(1).center()));
    // The release takes the silver away, and the tile shows the frame of a selected one again, so
    // the drag has not cost it its selection.
    EXPECT_EQ(frameColour(1), skyBlue);
    EXPECT_EQ(editor.SelectedWay, -1);
}

} // namespace

// While the editor is open the palette window shows its working palette:
// user-library colours dropped there and edits in the palette's editors
// change the ways' colours, never the design's, and record no design step.
TEST_F(ColourWaysEndToEndTest, LibraryDropsAndPaletteEditsChangeTheWorkingPaletteOnly)
{
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_End);
    ASSERT_NE(UserColorLibForm, nullptr);
    auto libraryColour = std::make_unique<TColorData>();
    libraryColour->SetRGB(12, 200, 34);
    // The colour is put into the library's list directly, so it is the last entry and its number
    // equals the entry count.
    UserColorLibForm->Entries.push_back(std::move(libraryColour));
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);

    TNewColorWayForm* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    TColorWayBook& book = editor->Book;
    TDIB256Palette& grid = *palette.DIB256Palette;
    ASSERT_EQ(grid.GetPalette(), &book.WorkPalette);
    // A full copy of the design's palette, so all of its entries can be compared at the end and
    // not only those the test touches.
    const TPalette designBefore = *MainImageForm->Palette;
    const size_t steps = MainImageForm->Undo->Entries.size();

    QMimeData mime;
    // The dragged data is the number of the library entry written as text. Entries count from 1,
    // so the count itself names the last one, which is the colour added above.
    mime.setData(QLatin1String(TUserColorLibForm::DragMimeType), QByteArray::number(UserColorLibForm->EntryCount()));
    const QPoint cell = grid.ColorRect(10 - grid.GetTopIndex()).center();
    // The enter event goes before the drop, as in a real drag, where the widget first accepts the
    // data and then receives it.
    QDragEnterEvent enter(cell, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &enter);
    QDropEvent drop(QPointF(cell), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &drop);
    QCoreApplication::processEvents();
    EXPECT_EQ(book.WorkPalette.GetColorRef(10), PackRGB(12, 200, 34));
    EXPECT_EQ(QColor(editor->WorkImage.pixel(120, 70)), PaletteColour(book.WorkPalette, 10)) << "the view shows it";
    EXPECT_EQ(grid.GetPalette(), &book.WorkPalette) << "the palette window keeps the working palette";
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(10), designBefore.GetColorRef(10));

    // A palette entry dragged onto the view, then the first edit in the
    // palette's editor.
    dragFromPalette(20, editor->View, onView(*editor, { 120, 110 }));
    EXPECT_EQ(book.WorkPalette.GetColorRef(11), book.WorkPalette.GetColorRef(20));
    pickColour(30);
    QTest::mouseClick(palette.sbCMYHLS, Qt::LeftButton);
    if (palette.OpenPanel == TPaletteForm::OpenCMY && palette.rzSpinEditA->isEnabled()) {
        palette.rzSpinEditA->setFocus();
        palette.rzSpinEditA->selectAll();
        QTest::keyClicks(palette.rzSpinEditA, QStringLiteral("0"));
        QCoreApplication::processEvents();
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(MainImageForm->Palette->GetColorRef(i), designBefore.GetColorRef(i)) << "entry " << i;
    EXPECT_EQ(MainImageForm->Undo->Entries.size(), steps) << "no design step to undo";
}

// The editor leaves no work area behind: after a way file read, which
// frames the whole design, the design has none once the editor is closed
// by its close box or the tool by its button.
TEST_F(ColourWaysEndToEndTest, ClosingTheEditorAfterAReadLeavesNoWorkArea)
{
    TNewColorWayForm* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    keepWays(*editor, 1);
    saveThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("whole"));
    ASSERT_TRUE(closeTool());
    // The file is read anew in each round, so both ways of closing start with the work area that
    // the read has set.
    for (const bool byCloseBox : { true, false }) {
        SCOPED_TRACE(byCloseBox ? "close box" : "tool button");
        editor = openEditor();
        ASSERT_NE(editor, nullptr);
        readThroughFileManager(comboMenu()->sbFile, dir.path(), QStringLiteral("whole.mcw"));
        // Makes sure there is a work area to remove; otherwise the check after the close would
        // pass without showing anything.
        ASSERT_TRUE(MainImageForm->WorkArea->Mask) << "the read frames the stored image";
        if (byCloseBox) {
            editor->close();
            // The wait ends when the editor is gone, whether or not the tool has closed with it.
            // The step after it closes the tool only if it is still there, since a click on its
            // button would otherwise open it again.
            ASSERT_TRUE(QTest::qWaitFor([] { return !comboMenu() || !comboMenu()->ColorWay; }, 2000));
        }
        if (comboMenu())
            ASSERT_TRUE(closeTool());
        QCoreApplication::processEvents();
        EXPECT_FALSE(MainImageForm->WorkArea->Mask);
    }
}
