// The layer window as a user reaches it: View > Layer shows it over the
// active design, its commands work, and it comes back working after the
// last design was closed and a new one made.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "colour/Palette.h"
#include "foundation/Dialog_F.h"
#include "viewer/Layer_f.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace lumora::test;

// Notes a paint of a widget that covers a rectangle.
struct PaintWatch : QObject {
    // The area is in the widget's own coordinates, the ones a paint event's region uses. Qt drops
    // the filter by itself when the watcher is destroyed, so it can live on the stack of a test.
    PaintWatch(QWidget* widget, const QRect& area) : area_(area) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The cast is valid because the type is tested first. Paints that miss the area do not
        // count, and once set the flag stays set.
        if (event->type() == QEvent::Paint && static_cast<QPaintEvent*>(event)->region().intersects(area_))
            seen = true;
        // False passes the event on, so the widget still paints itself.
        return false;
    }
    QRect area_;
    bool seen = false;
};

class LayerWindowMenuTest : public FreshAccountTest {
protected:
    // Opens the main window and looks up the View menu and its layer item, which the tests then
    // click. The wait for exposure comes before any click, and a failure here keeps the test body
    // from running.
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        view = frameMenu(*frame, "ViewItem");
        layer = frameItem(*frame, "VLayerItem");
        ASSERT_TRUE(view && layer);
    }

    // The layer window's New button, its name dialog confirmed.
    static void newLayer(const QString& name)
    {
        // Armed before the click because the dialog is modal: the click does not return until it
        // closes, and the timer fires inside the dialog's own event loop.
        QTimer::singleShot(0, [name] {
            auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->EditCopy->setText(name);
            dialog->accept();
        });
        QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
    }

    // Reads the check mark while the menu is open, as a user would see it, and closes the menus
    // again so that they do not catch the next click. A menu that fails to open also reads as
    // unchecked.
    bool layerItemChecked()
    {
        const bool open = openMenu(*frame, view);
        const bool checked = open && layer->isChecked();
        closeMenus();
        return checked;
    }

    TMainForm* frame = nullptr;
    QMenu* view = nullptr;
    QAction* layer = nullptr;
};

TEST_F(LayerWindowMenuTest, ViewLayerShowsTheWindowAndItOutlivesTheLastDesign)
{
    ASSERT_NE(LayerForm, nullptr);
    ASSERT_FALSE(LayerForm->isVisible());
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, view, layer)) << "View > Layer cannot be clicked";
    ASSERT_TRUE(LayerForm->isVisible());
    EXPECT_TRUE(LayerForm->isEnabled());
    EXPECT_TRUE(layerItemChecked());
    newLayer(QStringLiteral("Leaves"));
    // A new design starts with one layer, so one click on New makes two.
    ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 2);

    // The last design closes: the window goes with it, and so does the check.
    frame->FCloseItem->trigger();
    // processEvents alone does not deliver deferred deletions, so they are sent by hand; otherwise
    // the closed design could still be there when the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MDIChildCount(), 0);
    EXPECT_FALSE(LayerForm->isVisible());
    EXPECT_FALSE(layerItemChecked());

    // A new design: View > Layer brings the window back, working.
    newDesign(*frame, 24);
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    ASSERT_TRUE(LayerForm->isVisible());
    EXPECT_TRUE(LayerForm->isEnabled());
    EXPECT_TRUE(LayerForm->sbNew->isEnabled());
    newLayer(QStringLiteral("Stems"));
    EXPECT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
    EXPECT_EQ(LayerForm->LayerGrid->rowCount(), 2);

    // Unchecking the item hides the window again.
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    EXPECT_FALSE(LayerForm->isVisible());
}

// A design holds at most 99 layers: the 99th comes from New, and then New,
// Insert and Copy are off, on the buttons and in the window's popup.
TEST_F(LayerWindowMenuTest, NewInsertAndCopyStopAtTheMostLayersADesignHolds)
{
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    ASSERT_TRUE(LayerForm->isVisible());
    // Counting starts at 2 because the design already has its first layer. With a limit of 99 the
    // loop clicks New 98 times, and the last check that the button is on happens with 98 layers
    // present.
    for (int n = 2; n <= VQLayerImage::MaxLayers; ++n) {
        ASSERT_TRUE(LayerForm->sbNew->isEnabled()) << n;
        newLayer(QStringLiteral("Layer %1").arg(n));
        ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), n);
    }
    EXPECT_EQ(LayerForm->LayerGrid->rowCount(), VQLayerImage::MaxLayers);
    for (QToolButton* button : { LayerForm->sbNew, LayerForm->sbInsert, LayerForm->sbCopy })
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    for (QAction* item : { LayerForm->New1, LayerForm->Insert1, LayerForm->Copy1 })
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    // Delete stays on at the limit, which shows that the other buttons are off because of the
    // count and not because the whole window is disabled.
    EXPECT_TRUE(LayerForm->sbDelete->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(LayerWindowMenuTest, ClosingOneOfTwoDesignsKeepsTheWindowForTheOther)
{
    newDesign(*frame, 8);
    newDesign(*frame, 24);
    // Kept to compare addresses after the close. The design it points to may be gone by then, so
    // it must not be dereferenced.
    TMainImageForm* second = MainImageForm;
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    ASSERT_TRUE(LayerForm->isVisible());
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frame->FCloseItem));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MDIChildCount(), 1);
    ASSERT_NE(MainImageForm, second);
    EXPECT_TRUE(LayerForm->isVisible());
    EXPECT_TRUE(layerItemChecked());
    // The window has to work on the design that is left: its one layer plus this one makes two, in
    // the design and in the grid alike.
    newLayer(QStringLiteral("Leaves"));
    EXPECT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
    EXPECT_EQ(LayerForm->LayerGrid->rowCount(), 2);
}

// The grid's popup menu runs Insert and Rename as their buttons do.
TEST_F(LayerWindowMenuTest, ThePopupsInsertAndRenameAct)
{
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    newLayer(QStringLiteral("Leaves"));
    VQLayerImage& design = *MainImageForm->iMainImage;
    ASSERT_EQ(design.LayerCount(), 2);
    QWidget* cells = LayerForm->LayerGrid->viewport();
    // Opens the popup over row 2, clicks the item and answers the name dialog. CellRect counts
    // rows from 1, so row 2 is Layers[1], the layer just added.
    auto fromPopup = [&](QAction* item, const QString& name) {
        const QPoint at = LayerForm->CellRect(1, 2).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, cells->mapToGlobal(at));
        QApplication::sendEvent(cells, &click);
        ASSERT_TRUE(QTest::qWaitFor([] { return LayerForm->Popup->isVisible(); }, 2000));
        // The menu's hover runs events: the answer looks for the dialog
        // until it comes.
        QTimer answer;
        bool answered = false;
        // The slot holds references to locals of this call, which is sound because the timer is a
        // local too and is stopped before the call ends normally.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget())) {
                dialog->EditCopy->setText(name);
                dialog->accept();
                answered = true;
                answer.stop();
            }
        });
        answer.start(10);
        ASSERT_TRUE(clickItem(LayerForm->Popup, item)) << item->objectName().toStdString();
        closeMenus();
        QApplication::processEvents();
        // Stopped even when no dialog came, so that a later one is not answered by mistake; the
        // flag then tells the two cases apart.
        answer.stop();
        ASSERT_TRUE(answered) << "no name dialog";
    };
    fromPopup(LayerForm->Rename1, QStringLiteral("Stems"));
    EXPECT_EQ(design.Layers[1]->Name, QStringLiteral("Stems"));
    fromPopup(LayerForm->Insert1, QStringLiteral("Buds"));
    ASSERT_EQ(design.LayerCount(), 3);
    // Insert puts the new layer below the current one: "Buds" takes index 1 and "Stems" moves up
    // from 1 to 2.
    EXPECT_EQ(design.Layers[1]->Name, QStringLiteral("Buds"));
    EXPECT_EQ(design.Layers[2]->Name, QStringLiteral("Stems"));
}

TEST_F(LayerWindowMenuTest, AWindowClosedByItsOwnButtonUnchecksItsItem)
{
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    ASSERT_TRUE(LayerForm->isVisible());
    LayerForm->close();
    EXPECT_FALSE(LayerForm->isVisible());
    EXPECT_FALSE(layerItemChecked());
    // One click has to bring the window back. Had the item stayed checked, this click would have
    // unchecked it instead.
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    EXPECT_TRUE(LayerForm->isVisible());
}

TEST_F(LayerWindowMenuTest, ViewItemsHideAndShowTheOtherToolWindows)
{
    newDesign(*frame, 8);
    const std::pair<const char*, QWidget*> windows[] = { { "VPenItem", frame->ToolWindows.PenManager },
        { "VFullViewItem", frame->ToolWindows.FullView }, { "VPaletteItem", frame->ToolWindows.Palette },
        { "VMainMenuItem", frame->ToolWindows.MainMenu } };
    for (const auto& [name, window] : windows) {
        QAction* item = frameItem(*frame, name);
        ASSERT_TRUE(item && window) << name;
        ASSERT_TRUE(window->isVisible()) << name;
        // The windows start out visible, so the first click hides and the second one, further
        // down, shows again.
        ASSERT_TRUE(clickMenuItem(*frame, view, item)) << name;
        EXPECT_FALSE(window->isVisible()) << name;
        ASSERT_TRUE(openMenu(*frame, view));
        EXPECT_FALSE(item->isChecked()) << name;
        closeMenus();
        ASSERT_TRUE(clickMenuItem(*frame, view, item)) << name;
        EXPECT_TRUE(window->isVisible()) << name;
    }
}

// With a tool open, one click on a layer's name both closes the tool and
// makes that layer the one painted on.
TEST_F(LayerWindowMenuTest, OneClickOnANameWithAToolOpenMakesThatLayerCurrent)
{
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    newLayer(QStringLiteral("Blue"));
    newLayer(QStringLiteral("Top A"));
    VQLayerImage& design = *MainImageForm->iMainImage;
    ASSERT_EQ(design.LayerCount(), 3);
    QWidget* cells = LayerForm->LayerGrid->viewport();
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, LayerForm->CellRect(1, 2).center());
    ASSERT_EQ(design.CurrentIndex, 1);
    for (const TToolTag tool : { TToolTag::sbText, TToolTag::sbDraw }) {
        SCOPED_TRACE(int(tool));
        // The order makes every click a real change of layer. The current row is 2 at the start,
        // then 1, 3 and 2, so the second tool also begins from row 2.
        for (const int row : { 1, 3, 2 }) {
            QTest::mouseClick(MainMenuForm->Button(tool), Qt::LeftButton);
            QApplication::processEvents();
            // Without this check the test below for tiNone would pass even if the tool had never
            // opened. The tool is opened anew in each round because the click on the name closes
            // it.
            ASSERT_NE(MainMenuForm->ActiveToolId, tiNone);
            QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, LayerForm->CellRect(1, row).center());
            QApplication::processEvents();
            EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone) << "the tool closes";
            // Two ways of counting meet here: CurrentIndex and the grid's currentRow start at 0,
            // CurrentLayerNo and CellRect at 1. Row 3 is thus index 2, layer number 3 and grid row
            // 2.
            EXPECT_EQ(design.CurrentIndex, row - 1) << "row " << row;
            EXPECT_EQ(MainImageForm->CurrentLayerNo, row);
            EXPECT_EQ(LayerForm->LayerGrid->currentRow(), row - 1) << "the grid marks the layer";
        }
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A piece pasted into a new layer shows in that layer's thumbnail.
TEST_F(LayerWindowMenuTest, APastedPieceShowsInTheLayersThumbnail)
{
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, view, layer));
    ASSERT_TRUE(LayerForm->isVisible());
    VQLayerImage* canvas = MainImageForm->iMainImage;
    canvas->SetZoom(1, 1);
    canvas->SetPosition(0, 0);
    // Index 20 over the left half of the bottom layer, taken by the selection tool.
    TUnionBitmap& bottom = *canvas->CurrentBitmap;
    const int w = bottom.Width, h = bottom.Height;
    ASSERT_TRUE(bottom.BeginLineAccess());
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = bottom.ReadLine(y);
        for (int32_t x = 0; x < w / 2; ++x)
            row[x] = 20;
        bottom.WriteLine(y);
    }
    bottom.EndLineAccess();
    MainImageForm->Palette->SetUseColor(30);
    canvas->Invalidate();
    // Mouse events need canvas positions, while the test thinks in pixels of the design.
    auto at = [canvas](int x, int y) { return QPoint(canvas->BitmapToCanvasX(x), canvas->BitmapToCanvasY(y)); };
    // The frame is activated first because clicks in the layer window may have taken the focus
    // away from it.
    auto key = [this, canvas](Qt::Key k, Qt::KeyboardModifiers m) {
        activateFrame(*frame);
        QTest::keyClick(canvas, k, m);
        QApplication::processEvents();
    };
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, at(0, 0));
    QTest::mouseMove(canvas, at(w / 4, h / 2));
    // Released on the last pixel of the painted half, as the loop above stops before w / 2: with a
    // width of 200 it fills columns 0 to 99, and the drag ends on 99.
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, at(w / 2 - 1, h - 1));
    ASSERT_TRUE(MainImageForm->WorkArea->Mask);
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_Escape, Qt::NoModifier);

    newLayer(QStringLiteral("Pasted"));
    ASSERT_EQ(canvas->LayerCount(), 2);
    QWidget* grid = LayerForm->LayerGrid->viewport();
    // Column 0 holds the thumbnail, and the index grows by one because CellRect counts rows from
    // 1.
    const QRect thumbnail = LayerForm->CellRect(0, canvas->CurrentIndex + 1);
    const QImage before = grid->grab(thumbnail).toImage();
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFloatingPaste);
    // What the window shows is what it last painted, unasked.
    PaintWatch painted(grid, thumbnail);
    // Return sets the floating piece down; until then the paste is still a tool of its own, as the
    // assertion above shows.
    key(Qt::Key_Return, Qt::NoModifier);
    ASSERT_NE(MainMenuForm->ActiveToolId, tiFloatingPaste);
    // Lets a repaint that was merely requested take place before the watcher is asked.
    QApplication::processEvents();
    EXPECT_TRUE(painted.seen) << "the thumbnail is painted again after the paste";
    EXPECT_NE(grid->grab(thumbnail).toImage(), before) << "the thumbnail shows the piece";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
