// The grouping workspace as a user reaches it: the whole program on a fresh
// account, a full-colour design, tool 6 from the tool palette. The workspace
// covers the frame with its own copy of the design (or of the selected
// rectangle), zooms by its track bar and the zoom keys, scrolls by the wheel,
// pans by Ctrl-drag, shows the original, opens and closes its panels, and
// closes only when its question is answered OK.
#include "GroupingWorkspaceFrame.h"

#include "foundation/MessageCode.h"
#include "foundation/StatusBar.h"
#include "grouping/NewGrouping_F.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "views/VQLayerImage.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

using namespace lumora::test;

class GroupingWorkspaceEndToEndTest : public GroupingWorkspaceFrame {};

} // namespace

TEST_F(GroupingWorkspaceEndToEndTest, OpensOnACopyOfTheSelectedRectangleAndClosesOnlyWhenTheQuestionIsAnsweredOk)
{
    paintDesign(DesignWidth, DesignHeight);
    click(MainMenuForm->Button(TToolTag::sbWindow));
    stroke({ 20, 10 }, { 119, 89 });
    click(MainMenuForm->Button(TToolTag::sbWindow));
    ASSERT_TRUE(MainImageForm->WorkArea->Mask);
    const QRect area = MainImageForm->WorkArea->Bounds;
    ASSERT_EQ(area, QRect(20, 10, 100, 80));
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> before = imagePixels(design);

    TNewGroupingForm& w = openWorkspace();
    ASSERT_NE(w.imageBitmap, nullptr);
    EXPECT_EQ(w.parentWidget(), MainForm) << "a child of the frame, over it";
    EXPECT_TRUE(w.isVisible());
    // Below the frame's menu bar.
    const QMenuBar* bar = MainForm->menuBar();
    EXPECT_GE(w.mapToGlobal(QPoint(0, 0)).y(), bar->mapToGlobal(QPoint(0, bar->height())).y());
    EXPECT_EQ(w.imageBitmap->BitsPerPixel, 24);
    ASSERT_EQ(QSize(w.imageBitmap->Width, w.imageBitmap->Height), area.size());
    ASSERT_EQ(QSize(w.originalBitmap->Width, w.originalBitmap->Height), area.size());
    // Every pixel of the rectangle, selected or not, copied as it is.
    const std::vector<uint8_t> copy = imagePixels(*w.imageBitmap);
    ASSERT_EQ(imagePixels(*w.originalBitmap), copy);
    const size_t designRow = size_t(3 * DesignWidth), row = size_t(3 * area.width());
    for (int y = 0; y < area.height(); ++y) {
        const auto from = before.begin() + std::ptrdiff_t(designRow * size_t(area.top() + y) + 3 * size_t(area.left()));
        ASSERT_TRUE(std::equal(from, from + std::ptrdiff_t(row), copy.begin() + std::ptrdiff_t(row * size_t(y))))
            << "row " << y;
    }
    EXPECT_EQ(w.gbStatusBar->Panels[2].Text, QStringLiteral("Zoom : 1"));
    EXPECT_TRUE(w.gbStatusBar->Panels[0].Text.startsWith(QStringLiteral(" Size : ")));
    EXPECT_FALSE(w.gbStatusBar->Panels[5].Text.isEmpty()) << "the clock";

    // The tool button again: the question, Cancel keeps everything.
    answer = mrCancel;
    click(MainMenuForm->Button(TToolTag::sbGrouping));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.front(), QStringLiteral("Close the grouping workspace? Its work will be lost."));
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNewGrouping);
    ASSERT_EQ(NewGroupingForm, &w);
    EXPECT_NE(w.imageBitmap, nullptr);
    EXPECT_NE(w.originalBitmap, nullptr);
    EXPECT_TRUE(w.isVisible());

    // OK closes it and frees it; the design never changed.
    answer = mrOk;
    click(MainMenuForm->Button(TToolTag::sbGrouping));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(NewGroupingForm, nullptr);
    EXPECT_EQ(imagePixels(*MainImageForm->iMainImage->CurrentBitmap), before);
}

// The workspace is a child of the frame under the tool windows: it takes the
// part of the frame left to documents, so its status bar does not cover the
// canvas tabs and no tool window of the column at the right lies over it;
// nothing of the document window under it shows through. (On a screen with
// room, WideScreenLayoutTest sees it clear of the tool palette too.)
TEST_F(GroupingWorkspaceEndToEndTest, CoversTheDocumentsPlaceBesideTheToolWindowsAndHidesWhatIsUnderIt)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    QCoreApplication::processEvents();
    const QRect place(w.mapToGlobal(QPoint(0, 0)), w.size());
    const auto global = [](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };
    EXPECT_FALSE(place.intersects(global(MainForm->rztabctrlCanvas))) << "over the canvas tabs";
    EXPECT_FALSE(place.intersects(global(MainForm->statusBar()))) << "over the frame's status bar";
    EXPECT_FALSE(place.intersects(global(MainForm->menuBar()))) << "over the menu bar";
    for (const QWidget* tool : { MainForm->ToolWindows.FullView.data(), MainForm->ToolWindows.PenManager.data(),
             MainForm->ToolWindows.Palette.data() })
        if (tool && tool->isVisible())
            EXPECT_FALSE(place.intersects(tool->frameGeometry()))
                << tool->objectName().toStdString() << " lies over the workspace";
    // The empty part of the right column shows the workspace's own ground.
    const QPoint empty(w.gbFunction->x() + w.gbFunction->width() / 2, w.gbFunction->geometry().bottom() + 40);
    ASSERT_LT(empty.y(), w.ColorInImagePanel->y());
    const QImage shown = MainForm->grab().toImage();
    EXPECT_EQ(shown.pixelColor(MainForm->mapFromGlobal(w.mapToGlobal(empty))), w.palette().color(QPalette::Window));
}

TEST_F(GroupingWorkspaceEndToEndTest, ZoomsByTrackBarAndKeysScrollsByWheelAndPansByCtrlDrag)
{
    paintDesign(1600, 1200);
    TNewGroupingForm& w = openWorkspace();
    ASSERT_NE(w.imageBitmap, nullptr);
    ASSERT_EQ(zoom(w), QPoint(1, 1));
    const int panelWidth = w.pnImage->width();
    ASSERT_GT(panelWidth, 100);
    EXPECT_EQ(w.sbHorz->maximum(), std::max(0, 1600 - panelWidth));

    // The track bar, by its arrow keys: each step one rung of the ladder.
    w.ZoomTrackBar->setFocus();
    QTest::keyClick(w.ZoomTrackBar, Qt::Key_Right);
    EXPECT_EQ(zoom(w), QPoint(3, 2));
    EXPECT_EQ(w.ZoomEdit->text(), QStringLiteral("3/2"));
    EXPECT_EQ(w.gbStatusBar->Panels[2].Text, QStringLiteral("Zoom : 3/2"));
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(w.ZoomTrackBar, Qt::Key_Right);
    EXPECT_EQ(zoom(w), QPoint(16, 1));
    EXPECT_EQ(w.ZoomEdit->text(), QStringLiteral("16"));
    EXPECT_EQ(w.sbHorz->maximum(), 1600 - panelWidth / 16);
    EXPECT_EQ(w.sbHorz->singleStep(), w.sbHorz->maximum() / 10);
    EXPECT_EQ(w.sbHorz->pageStep(), w.sbHorz->maximum() / 5);
    QTest::keyClick(w.ZoomTrackBar, Qt::Key_Right);
    EXPECT_EQ(zoom(w), QPoint(16, 1)) << "the top of the ladder";
    for (int i = 0; i < 16; ++i)
        QTest::keyClick(w.ZoomTrackBar, Qt::Key_Left);
    EXPECT_EQ(zoom(w), QPoint(1, 16));
    EXPECT_EQ(w.sbHorz->maximum(), 0) << "the whole image fits";
    EXPECT_EQ(w.sbVert->maximum(), 0);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(w.ZoomTrackBar, Qt::Key_Right);
    ASSERT_EQ(zoom(w), QPoint(1, 1));

    // The zoom keys over the workspace step the same ladder, the track bar following.
    const QPoint middle = w.Image->rect().center();
    QTest::mouseMove(w.Image, middle);
    QTest::keyClick(w.Image, Qt::Key_A);
    EXPECT_EQ(zoom(w), QPoint(3, 2));
    EXPECT_EQ(w.ZoomTrackBar->value(), 9);
    QTest::keyClick(w.Image, Qt::Key_S);
    QTest::keyClick(w.Image, Qt::Key_S);
    EXPECT_EQ(zoom(w), QPoint(2, 3));
    EXPECT_EQ(w.ZoomTrackBar->value(), 7);
    EXPECT_EQ(w.ZoomEdit->text(), QStringLiteral("2/3"));
    QTest::keyClick(w.Image, Qt::Key_A);
    ASSERT_EQ(zoom(w), QPoint(1, 1));

    // The wheel scrolls the workspace's image, the scroll bar following; the
    // design behind it stays where it was.
    const int designTop = MainImageForm->iMainImage->PositionY;
    w.Image->SetPosition(0, 0);
    turnWheel(w.Image, middle, -120);
    EXPECT_EQ(w.Image->PositionY, 120);
    EXPECT_EQ(w.sbVert->value(), 120);
    turnWheel(w.Image, middle, 120);
    EXPECT_EQ(w.Image->PositionY, 0);
    EXPECT_EQ(MainImageForm->iMainImage->PositionY, designTop);
    // The scroll bar moves the view.
    QTest::keyClick(w.sbHorz, Qt::Key_PageDown);
    EXPECT_EQ(w.Image->PositionX, w.sbHorz->pageStep());
    QTest::keyClick(w.sbHorz, Qt::Key_Home);
    EXPECT_EQ(w.Image->PositionX, 0);

    // Ctrl-drag: the view stays while the mouse moves and jumps by the drag
    // on release.
    w.Image->SetPosition(300, 300);
    const QPoint from = at(w, { 400, 400 });
    const QPoint to = at(w, { 350, 370 });
    QTest::mousePress(w.Image, Qt::LeftButton, Qt::ControlModifier, from);
    EXPECT_TRUE(w.panning);
    QTest::mouseMove(w.Image, to);
    EXPECT_EQ(QPoint(w.Image->PositionX, w.Image->PositionY), QPoint(300, 300));
    QTest::mouseRelease(w.Image, Qt::LeftButton, Qt::ControlModifier, to);
    EXPECT_FALSE(w.panning);
    EXPECT_EQ(QPoint(w.Image->PositionX, w.Image->PositionY), QPoint(350, 330));
    EXPECT_EQ(w.sbHorz->value(), 350);
    EXPECT_EQ(w.sbVert->value(), 330);
    // A plain drag does not pan.
    QTest::mousePress(w.Image, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseRelease(w.Image, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(QPoint(w.Image->PositionX, w.Image->PositionY), QPoint(350, 330));
}

TEST_F(GroupingWorkspaceEndToEndTest, PanelsOpenOneAtATimeAndTheOriginalViewParksTheMode)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    EXPECT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmOpened);
    EXPECT_FALSE(w.sbExit->isVisible());
    struct Panel {
        QToolButton* button;
        uint8_t mode;
        std::vector<QWidget*> shown;
    };
    const Panel panels[] = {
        { w.fileteringButton, TNewGroupingForm::fmFilter, { w.filterPanel } },
        { w.colorChangeBtn, TNewGroupingForm::fmColorChange, { w.ColorChangeControl } },
        { w.workAreaBitBtn, TNewGroupingForm::fmWorkArea, { w.WorkAreaPanel } },
        { w.sbInitGrouping, TNewGroupingForm::fmGrouping, { w.pnGrouping } },
        { w.sbInitHalftone, TNewGroupingForm::fmHalftone, { w.pnHalftone, w.pnHalftonePalette } },
    };
    const std::vector<QWidget*> all = { w.filterPanel, w.ColorChangeControl, w.WorkAreaPanel, w.pnGrouping,
        w.pnHalftone, w.pnHalftonePalette };
    const auto onlyShown = [&](const std::vector<QWidget*>& shown) {
        for (QWidget* p : all) {
            const bool expected = std::find(shown.begin(), shown.end(), p) != shown.end();
            EXPECT_EQ(p->isVisible(), expected) << p->objectName().toStdString();
        }
    };
    for (const Panel& p : panels) {
        click(p.button);
        EXPECT_EQ(w.functionMode.GetMode(), p.mode) << p.button->objectName().toStdString();
        EXPECT_TRUE(w.sbExit->isVisible());
        onlyShown(p.shown);
    }
    EXPECT_EQ(w.pnHalftonePalette->y(), w.pnHalftone->y() + w.pnHalftone->height());
    // A second click closes the panel and leaves the mode.
    click(w.sbInitHalftone);
    EXPECT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmNone);
    EXPECT_FALSE(w.sbExit->isVisible());
    onlyShown({});
    // The thin exit button leaves the mode too.
    click(w.workAreaBitBtn);
    click(w.sbExit);
    EXPECT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmNone);
    onlyShown({});

    // The filter panel opens on speck clean-up; leaving it empties the lasso.
    click(w.fileteringButton);
    EXPECT_TRUE(w.filterBigScaleBtn->isChecked());
    EXPECT_EQ(w.filterPanel->height(), 175);
    EXPECT_TRUE(w.RxSpinEdit1->isVisible());
    EXPECT_FALSE(w.RxSpinEdit2->isVisible());
    w.polygonPoints.push_back({ false, { 5, 5 }, {} });
    w.selectionDrawState = 21;
    click(w.colorChangeBtn);
    EXPECT_TRUE(w.polygonPoints.empty());
    EXPECT_EQ(w.selectionDrawState, 0);
    onlyShown({ w.ColorChangeControl });

    // The colour-change pages: Single To Single and Multi To Single lay the
    // page out anew; the irregular page has its own pair.
    EXPECT_EQ(w.ColorChangeControl->height(), 190);
    EXPECT_TRUE(w.sSourceBtn->isChecked());
    click(w.pen_mTOsBtn);
    EXPECT_EQ(w.ColorChangeControl->height(), 245);
    EXPECT_TRUE(w.multiColorPanel->isVisible());
    EXPECT_FALSE(w.singleColorPanel->isVisible());
    EXPECT_TRUE(w.mSourceBtn->isChecked());
    click(w.pen_sTOsBtn);
    EXPECT_EQ(w.ColorChangeControl->height(), 190);
    QTest::mouseClick(w.ColorChangeControl->tabBar(), Qt::LeftButton, Qt::NoModifier,
        w.ColorChangeControl->tabBar()->tabRect(1).center());
    EXPECT_EQ(w.ColorChangeControl->currentWidget(), w.IrregularTabSheet);
    EXPECT_EQ(w.ColorChangeControl->height(), 165);
    click(w.irregular_mTOsBtn);
    EXPECT_EQ(w.ColorChangeControl->height(), 212);
    EXPECT_TRUE(w.mSIrregularRadio->isChecked());

    // Original: the original image, no panel, no function; Image brings the
    // mode, its panel and the buttons back.
    click(w.RadioOriginal);
    EXPECT_EQ(w.Image->CurrentBitmap, w.originalBitmap.get());
    EXPECT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmNone);
    onlyShown({});
    EXPECT_FALSE(w.sbExit->isVisible());
    for (QToolButton* b : { w.fileteringButton, w.colorChangeBtn, w.workAreaBitBtn, w.sbInitGrouping })
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    click(w.RadioImage);
    EXPECT_EQ(w.Image->CurrentBitmap, w.imageBitmap.get());
    EXPECT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmColorChange);
    onlyShown({ w.ColorChangeControl });
    EXPECT_TRUE(w.sbExit->isVisible());
    for (QToolButton* b : { w.fileteringButton, w.colorChangeBtn, w.workAreaBitBtn, w.sbInitGrouping })
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // Every function is there; nothing to undo yet.
    for (QToolButton* b : { w.UndoBtn, w.RedoBtn })
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w.blurButton->isEnabled());
    for (QPushButton* b : { w.BtnFinish, w.BtnFinish256, w.sbGrouping, w.sbHalftone })
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    for (const char* name : { "filterRunBtn", "filterRunBtn1" })
        EXPECT_TRUE(w.findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;
    for (const char* name : { "nooseBtn", "nooseBtn1", "UsingPenRemoveBtn" }) {
        auto* b = w.findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_TRUE(b->isEnabled()) << name;
        EXPECT_NE(b->toolTip(), QStringLiteral("Not in this version")) << name;
    }
}

TEST_F(GroupingWorkspaceEndToEndTest, AWorkspaceWhoseBitmapsCannotBeMadeClosesAtOnce)
{
    paintDesign(DesignWidth, DesignHeight);
    NewGroupingBitmapsFail = [] { return true; };
    click(MainMenuForm->Button(TToolTag::sbGrouping));
    NewGroupingBitmapsFail = nullptr;
    ASSERT_EQ(questions.size(), 1) << "the memory message, no close question";
    EXPECT_EQ(questions.front(), GetMessageText(ErrNoMemory));
    QCoreApplication::processEvents();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(NewGroupingForm, nullptr);
}

namespace {

// The view's pixels that differ between two grabs, as their bounding rectangle.
QRect changedArea(const QImage& before, const QImage& after)
{
    QRect changed;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

QImage grabView(VQLayerImage& view)
{
    view.Invalidate();
    return view.grab().toImage();
}

} // namespace

// The drag overlays are drawn over the image at each paint: the shape frame
// of a Square drag pulled in to a square, the inverted pick rectangle one
// pixel inside its first corner, and nothing once they are off.
TEST_F(GroupingWorkspaceEndToEndTest, OverlaysAreDrawnOverTheImageWhereTheirCornersSay)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    ASSERT_NE(w.imageBitmap, nullptr);
    TUnionBitmap& image = *w.imageBitmap;
    ASSERT_TRUE(image.BeginLineAccess());
    for (int y = 0; y < image.Height; ++y) {
        uint8_t* row = image.ReadLine(y);
        std::fill(row, row + 3 * image.Width, uint8_t(0x80));
        image.WriteLine(y);
    }
    image.EndLineAccess();
    VQLayerImage& view = *w.Image;
    ASSERT_EQ(QPoint(view.PositionX, view.PositionY), QPoint(0, 0));
    const QImage plain = grabView(view);
    ASSERT_EQ(plain.pixel(5, 5), qRgb(0x80, 0x80, 0x80)) << "the view shows the working image";

    w.shapeKind = TNewGroupingForm::skSquare;
    w.dragRect = QRect(QPoint(10, 10), QPoint(30, 20));
    w.selectionDrawState = 11;
    view.OnPaintZoom = [&w](VQImage* sender, HDC dc) { w.PaintShapeFrame(sender, dc); };
    EXPECT_EQ(changedArea(plain, grabView(view)), QRect(QPoint(10, 10), QPoint(20, 20)));
    EXPECT_EQ(w.dragRect.bottomRight(), QPoint(20, 20)) << "the drag corner stays pulled in";
    w.selectionDrawState = 0;
    EXPECT_TRUE(changedArea(plain, grabView(view)).isEmpty());
    view.OnPaintZoom = nullptr;

    w.ShowPickRect(30, 20, 10, 10, true);
    const QImage picked = grabView(view);
    EXPECT_EQ(changedArea(plain, picked), QRect(QPoint(11, 11), QPoint(29, 19)));
    EXPECT_EQ(picked.pixel(11, 11), qRgb(0x7F, 0x7F, 0x7F)) << "inverted";
    w.ShowPickRect(0, 0, 0, 0, false);
    EXPECT_TRUE(changedArea(plain, grabView(view)).isEmpty());
}

// A Ctrl-drag let go beside the image still ends the pan.
TEST_F(GroupingWorkspaceEndToEndTest, APanLetGoBesideTheImageEnds)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    ASSERT_EQ(zoom(w), QPoint(1, 1));
    const QPoint beside = at(w, { w.imageBitmap->Width + 20, 10 });
    ASSERT_LT(beside.x(), w.Image->width());
    QTest::mousePress(w.Image, Qt::LeftButton, Qt::ControlModifier, at(w, { 60, 60 }));
    ASSERT_TRUE(w.panning);
    QTest::mouseMove(w.Image, beside);
    QTest::mouseRelease(w.Image, Qt::LeftButton, Qt::ControlModifier, beside);
    EXPECT_FALSE(w.panning);
    EXPECT_EQ(w.Image->cursor().shape(), Qt::ArrowCursor);
    // The next plain click moves nothing.
    const QPoint position(w.Image->PositionX, w.Image->PositionY);
    QTest::mouseClick(w.Image, Qt::LeftButton, Qt::NoModifier, at(w, { 30, 30 }));
    EXPECT_FALSE(w.panning);
    EXPECT_EQ(QPoint(w.Image->PositionX, w.Image->PositionY), position);
}
