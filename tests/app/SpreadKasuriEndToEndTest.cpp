// Spread fill and the kasuri pen as a user reaches them: the whole program
// on a fresh account, a new design, the Spread Fill window opened from the
// tool palette, colours picked in the palette window and a drag on the
// canvas; then the kasuri pen chosen from the pen window's scratch menu,
// its points clicked on the canvas and Apply pressed. Each is one history
// step that Ctrl+Z takes back.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "spread/Kasuri_F.h"
#include "spread/SpreadFill.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/VecData.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class SpreadKasuriEndToEndTest : public FreshAccountTest {
protected:
    void start(int bitsPerPixel = 8)
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, bitsPerPixel);
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        canvas->SetZoom(1, 1);
    }
    void pick(int index)
    {
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        const int cell = index - grid.GetTopIndex();
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
        ASSERT_EQ(grid.GetChoiceIndex(), index);
    }
    QPoint at(QPoint p) const
    {
        VQLayerImage& view = *canvas->iMainImage;
        return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y()));
    }
    uint8_t pixel(int32_t x, int32_t y) const
    {
        TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;
        const std::vector<uint8_t> all = imagePixels(image);
        return all[size_t(y) * size_t(image.Width) + size_t(x)];
    }
    // COLORREF order of a full-colour pixel.
    uint32_t colourAt(int32_t x, int32_t y) const
    {
        TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;
        const std::vector<uint8_t> all = imagePixels(image);
        const uint8_t* p = all.data() + (size_t(y) * size_t(image.Width) + size_t(x)) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    // The kasuri pen from the pen window's scratch menu.
    void openKasuri()
    {
        ASSERT_NE(PenManagerForm, nullptr);
        TPenManagerForm& pen = *PenManagerForm;
        if (!pen.Expanded)
            QTest::mouseClick(pen.sbBtnUp, Qt::LeftButton);
        QTimer::singleShot(50, [&pen] {
            QMenu* menu = pen.PopupPen;
            if (menu && menu->isVisible())
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(pen.subKasuriItem).center());
        });
        QTest::mouseClick(pen.sbScratch, Qt::LeftButton, Qt::NoModifier, QPoint(pen.sbScratch->width() - 4, pen.sbScratch->height() / 2));
        QApplication::processEvents();
        ASSERT_EQ(pen.PenKind, TPenManagerForm::pkKasuri);
        ASSERT_NE(KasuriPenForm, nullptr);
    }
    void undoByKey()
    {
        activateFrame(*frame);
        QTest::keyClick(canvas->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    }

    TMainForm* frame = nullptr;
    TMainImageForm* canvas = nullptr;
};

TEST_F(SpreadKasuriEndToEndTest, SpreadFillDragPaintsAGradeThatCtrlZTakesBack)
{
    start();
    TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbSpreadFill), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiSpreadFill);
    ASSERT_NE(SpreadFillForm, nullptr);
    TSpreadFillForm& spread = *SpreadFillForm;
    pick(9);
    pick(12);
    EXPECT_EQ(spread.Grade.Colors[0], 9);
    EXPECT_EQ(spread.Grade.Colors[1], 12);
    // Picking a colour in the palette window takes it into use.
    const int use = canvas->Palette->GetUseColor();
    QTest::mouseClick(spread.rzmtbtLinear, Qt::LeftButton);
    ASSERT_EQ(spread.DrawType, TSpreadFillForm::dtLinear);

    QTest::mousePress(canvas->iMainImage, Qt::LeftButton, Qt::NoModifier, at({0, 10}));
    EXPECT_EQ(spread.PendingCount, 1) << "a fill under way while the mouse is down";
    QTest::mouseMove(canvas->iMainImage, at({50, 10}));
    QTest::mouseRelease(canvas->iMainImage, Qt::LeftButton, Qt::NoModifier, at({100, 10}));
    EXPECT_EQ(spread.PendingCount, 0);
    EXPECT_EQ(pixel(0, 20), use + 1) << "the first grade entry";
    EXPECT_EQ(pixel(100, 20), use + 2);
    EXPECT_EQ(pixel(image.Width - 1, 5), use + 2) << "t is held at 1 beyond the drag";
    EXPECT_EQ(canvas->Palette->GetUseColor(), use + 2);
    EXPECT_EQ(canvas->Palette->GetColorRef(use + 1), canvas->Palette->GetColorRef(9));

    undoByKey();
    EXPECT_TRUE(imagePixels(image) == blank);
    EXPECT_EQ(canvas->Palette->GetUseColor(), use);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// One cosine turn along the drag at full height: the colour whole at both
// ends, nothing of it half way.
TEST_F(SpreadKasuriEndToEndTest, SingleWaveOnAFullColourDesignFollowsTheTypedFrequencyAndHeight)
{
    start(24);
    TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbSpreadFill), Qt::LeftButton);
    ASSERT_NE(SpreadFillForm, nullptr);
    TSpreadFillForm& spread = *SpreadFillForm;
    ASSERT_TRUE(spread.rzmtbtSingleLinear->isVisible());
    QTest::mouseClick(spread.rzmtbtSingleLinear, Qt::LeftButton);
    ASSERT_EQ(spread.DrawType, TSpreadFillForm::dtSingleLinear);
    pick(9);
    const uint32_t colour = canvas->Palette->GetColorRef(9) & 0xFFFFFF;
    for (QSpinBox* spin : {spread.spEditWlength, spread.spEditWheight}) {
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, spin == spread.spEditWlength ? QStringLiteral("1") : QStringLiteral("100"));
    }
    const uint32_t under = colourAt(19, 30);

    QTest::mousePress(canvas->iMainImage, Qt::LeftButton, Qt::NoModifier, at({0, 10}));
    QTest::mouseMove(canvas->iMainImage, at({20, 10}));
    QTest::mouseRelease(canvas->iMainImage, Qt::LeftButton, Qt::NoModifier, at({38, 10}));
    EXPECT_EQ(colourAt(0, 30), colour) << "w = 1 at t = 0";
    EXPECT_EQ(colourAt(19, 30), under) << "w = 0 at t = 0.5";
    EXPECT_EQ(colourAt(38, 30), colour) << "w = 1 at t = 1";

    undoByKey();
    EXPECT_TRUE(imagePixels(image) == blank);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(SpreadKasuriEndToEndTest, KasuriPointsClickedOnTheCanvasAndApplied)
{
    start();
    TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    pick(9);
    ASSERT_NE(PenManagerForm, nullptr);
    TPenManagerForm& pen = *PenManagerForm;
    // The scratch button's menu holds the kasuri item.
    openKasuri();
    ASSERT_NE(KasuriPenForm, nullptr);
    TKasuriForm& kasuri = *KasuriPenForm;
    // The kasuri panel shows alone: no control of the pen window's other
    // panels shows through it.
    const QRect kasuriPlace(kasuri.mapToGlobal(QPoint(0, 0)), kasuri.size());
    for (QWidget* control : pen.findChildren<QWidget*>()) {
        if (!control->isVisible() || kasuri.isAncestorOf(control) || control == &kasuri || control->isWindow()
            || !control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            continue;
        const QRect place(control->mapToGlobal(QPoint(0, 0)), control->size());
        EXPECT_FALSE(place.intersects(kasuriPlace)) << control->objectName().toStdString() << " under the kasuri panel";
    }
    for (TToolTag tag : {TToolTag::sbDraw, TToolTag::sbPatternRepeat, TToolTag::sbText})
        EXPECT_FALSE(MainMenuForm->Button(tag)->isEnabled()) << "tool buttons are disabled while the kasuri pen is open";

    for (QPoint p : {QPoint(20, 60), QPoint(60, 60), QPoint(100, 60), QPoint(140, 60)})
        QTest::mouseClick(canvas->iMainImage, Qt::LeftButton, Qt::NoModifier, at(p));
    ASSERT_TRUE(kasuri.AllPlaced());
    EXPECT_TRUE(imagePixels(image) == blank) << "placing points paints nothing into the design";
    const int steps = canvas->Undo->Count();
    QTest::mouseClick(kasuri.rzbtOK, Qt::LeftButton);
    EXPECT_EQ(canvas->Undo->Count(), steps + 1);
    EXPECT_EQ(pixel(80, 60), 9);
    EXPECT_EQ(pixel(80, 20), blank[size_t(20) * size_t(image.Width) + 80]);

    undoByKey();
    EXPECT_TRUE(imagePixels(image) == blank);
    // Another pen kind closes the kasuri window and gives the buttons back.
    QTest::mouseClick(pen.sbNormal, Qt::LeftButton);
    EXPECT_EQ(KasuriPenForm, nullptr);
    EXPECT_TRUE(MainMenuForm->Button(TToolTag::sbDraw)->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Tools opened and closed while the kasuri pen is up give the canvas back to
// it: its points are still placed by clicks (no pen dot is painted), and the
// tool buttons it keeps off stay off through the palette's refresh.
TEST_F(SpreadKasuriEndToEndTest, ToolsOpenedOverTheKasuriPenGiveItTheCanvasBack)
{
    start();
    TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    pick(9);
    openKasuri();
    ASSERT_NE(KasuriPenForm, nullptr);
    TKasuriForm& kasuri = *KasuriPenForm;

    // A work area made meanwhile, so that the palette's own rules would
    // enable Pattern Repeat.
    QToolButton* sbWindow = MainMenuForm->Button(TToolTag::sbWindow);
    QTest::mouseClick(sbWindow, Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    QTest::mousePress(canvas->iMainImage, Qt::LeftButton, Qt::NoModifier, at({ 10, 10 }));
    QTest::mouseMove(canvas->iMainImage, at({ 20, 20 }));
    QTest::mouseRelease(canvas->iMainImage, Qt::LeftButton, Qt::NoModifier, at({ 30, 30 }));
    QTest::mouseClick(sbWindow, Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    ASSERT_TRUE(canvas->WorkArea && canvas->WorkArea->Mask);

    for (TToolTag tool : { TToolTag::sbFill, TToolTag::sbWindow, TToolTag::sbClear, TToolTag::sbUndo }) {
        SCOPED_TRACE(int(tool));
        QToolButton* button = MainMenuForm->Button(tool);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_NE(MainMenuForm->ActiveToolId, tiNone);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
        QApplication::processEvents();
        for (TToolTag tag : { TToolTag::sbDraw, TToolTag::sbPatternRepeat, TToolTag::sbText })
            EXPECT_FALSE(MainMenuForm->Button(tag)->isEnabled()) << "kept off after the tool closed: " << int(tag);
    }

    for (QPoint p : { QPoint(20, 60), QPoint(60, 60), QPoint(100, 60), QPoint(140, 60) })
        QTest::mouseClick(canvas->iMainImage, Qt::LeftButton, Qt::NoModifier, at(p));
    EXPECT_TRUE(kasuri.AllPlaced()) << "the clicks placed the kasuri points";
    EXPECT_TRUE(imagePixels(image) == blank) << "no pen dot";

    QTest::mouseClick(PenManagerForm->sbNormal, Qt::LeftButton);
    EXPECT_EQ(KasuriPenForm, nullptr);
    EXPECT_TRUE(MainMenuForm->Button(TToolTag::sbDraw)->isEnabled());
    EXPECT_TRUE(MainMenuForm->Button(TToolTag::sbPatternRepeat)->isEnabled()) << "the work area's rule again";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Image Assemble opened and closed over the kasuri pen takes only its own
// canvas hooks and gives them back: the kasuri pen still takes its points
// by click and no pen dot is painted.
TEST_F(SpreadKasuriEndToEndTest, ImageAssembleOverTheKasuriPenGivesItTheCanvasBack)
{
    start();
    TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    pick(9);
    openKasuri();
    ASSERT_NE(KasuriPenForm, nullptr);
    TKasuriForm& kasuri = *KasuriPenForm;

    QToolButton* assemble = MainMenuForm->Button(TToolTag::sbImageAssemble);
    ASSERT_TRUE(assemble->isEnabled());
    QTest::mouseClick(assemble, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiImageAssemble);
    QTest::mouseClick(assemble, Qt::LeftButton);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);

    for (QPoint p : { QPoint(20, 60), QPoint(60, 60), QPoint(100, 60), QPoint(140, 60) })
        QTest::mouseClick(canvas->iMainImage, Qt::LeftButton, Qt::NoModifier, at(p));
    EXPECT_TRUE(kasuri.AllPlaced()) << "the clicks placed the kasuri points";
    EXPECT_TRUE(imagePixels(image) == blank) << "no pen dot";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The vector tool opened from the tool palette while the kasuri pen is up
// (its shape discarded by Cancel or not) folds the pen window, which closes
// the kasuri window: the vector tool keeps the canvas and its drags and
// clicks draw.
TEST_F(SpreadKasuriEndToEndTest, TheVectorToolOpenedOverTheKasuriPenDraws)
{
    start(24);
    for (const bool cancelled : { false, true }) {
        SCOPED_TRACE(cancelled ? "after Cancel" : "straight");
        if (cancelled) {
            newDesign(*frame, 24);
            ASSERT_NE(MainImageForm, nullptr);
            canvas = MainImageForm;
            canvas->SetZoom(1, 1);
        }
        openKasuri();
        if (cancelled)
            QTest::mouseClick(KasuriPenForm->rzbtCancel, Qt::LeftButton);
        QToolButton* vector = MainMenuForm->Button(TToolTag::sbVector);
        ASSERT_TRUE(vector->isEnabled());
        QTest::mouseClick(vector, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
        ASSERT_NE(VectorForm, nullptr);
        TVectorForm& form = *VectorForm;
        TVecList& objects = canvas->VectorObjects();

        QTest::mouseClick(form.sbRect, Qt::LeftButton);
        QWidget* view = canvas->iMainImage;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at({ 20, 20 }));
        QTest::mouseMove(view, at({ 50, 40 }));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at({ 80, 60 }));
        QApplication::processEvents();
        ASSERT_EQ(objects.size(), 1u) << "the dragged rectangle";
        EXPECT_EQ(objects[0]->Bounds, (TileRect { 20, 20, 80, 60 }));

        QTest::mouseClick(form.sbLine, Qt::LeftButton);
        for (QPoint p : { QPoint(100, 20), QPoint(150, 30), QPoint(120, 70), QPoint(101, 21) })
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(p));
        QApplication::processEvents();
        EXPECT_EQ(objects.size(), 2u) << "the clicked line";
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

        QTest::mouseClick(vector, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    }
}

// The vector tool closed again gives the kasuri pen back as it was before
// it opened: the pen window unfolds with the kasuri window, whose clicks
// place points and paint nothing until Apply. Points left unapplied when the
// tool opened are gone, as with Cancel.
TEST_F(SpreadKasuriEndToEndTest, TheKasuriPenIsBackAfterTheVectorToolCloses)
{
    start(24);
    enum class Before { Nothing, Apply, Cancel, PendingPoints };
    const std::vector<QPoint> points { QPoint(20, 60), QPoint(60, 60), QPoint(100, 60), QPoint(140, 60) };
    for (const Before before : { Before::Nothing, Before::Apply, Before::Cancel, Before::PendingPoints }) {
        SCOPED_TRACE(int(before));
        newDesign(*frame, 24);
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        canvas->SetZoom(1, 1);
        pick(9);
        openKasuri();
        TPenManagerForm& pen = *PenManagerForm;
        if (before == Before::Apply || before == Before::PendingPoints)
            for (QPoint p : points)
                QTest::mouseClick(canvas->iMainImage, Qt::LeftButton, Qt::NoModifier, at(p + QPoint(0, 40)));
        if (before == Before::Apply)
            QTest::mouseClick(KasuriPenForm->rzbtOK, Qt::LeftButton);
        if (before == Before::Cancel)
            QTest::mouseClick(KasuriPenForm->rzbtCancel, Qt::LeftButton);
        TUnionBitmap& image = *canvas->iMainImage->CurrentBitmap;

        QToolButton* vector = MainMenuForm->Button(TToolTag::sbVector);
        QTest::mouseClick(vector, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
        EXPECT_EQ(KasuriPenForm, nullptr) << "the folded pen window holds no kasuri window";
        QTest::mouseClick(VectorForm->sbRect, Qt::LeftButton);
        QWidget* view = canvas->iMainImage;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at({ 20, 120 }));
        QTest::mouseMove(view, at({ 50, 140 }));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at({ 80, 160 }));
        QApplication::processEvents();
        ASSERT_EQ(canvas->VectorObjects().size(), 1u);
        QTest::mouseClick(vector, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);

        // The pen window shows the pen in force.
        EXPECT_EQ(pen.PenKind, TPenManagerForm::pkKasuri);
        EXPECT_TRUE(pen.sbScratch->isChecked());
        EXPECT_TRUE(pen.Expanded);
        ASSERT_NE(KasuriPenForm, nullptr) << "the kasuri window is back";
        TKasuriForm& kasuri = *KasuriPenForm;
        EXPECT_TRUE(kasuri.isVisible());
        EXPECT_EQ(kasuri.PlacedCount, 0) << "points pending before the tool opened are dropped";
        EXPECT_FALSE(pen.rzcbPressure->isEnabled());

        const std::vector<uint8_t> drawn = imagePixels(image);
        for (QPoint p : points)
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(p));
        EXPECT_TRUE(kasuri.AllPlaced()) << "the clicks placed the kasuri points";
        EXPECT_TRUE(imagePixels(image) == drawn) << "no pen dot";
        const int steps = canvas->Undo->Count();
        QTest::mouseClick(kasuri.rzbtOK, Qt::LeftButton);
        EXPECT_EQ(canvas->Undo->Count(), steps + 1);
        EXPECT_NE(colourAt(80, 60), colourAt(80, 20)) << "Apply paints the shape";
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        QTest::mouseClick(pen.sbNormal, Qt::LeftButton);
        ASSERT_EQ(KasuriPenForm, nullptr);
    }
}

// On a repeating full-colour design the Spread Fill's repeat button is
// offered in the single modes only, and only on the layer that repeats.
TEST_F(SpreadKasuriEndToEndTest, TheRepeatButtonIsOfferedToTheSingleModesOnTheRepeatLayer)
{
    start(24);
    canvas->IsRepeat = 1;  // as the repeat tools leave a design
    canvas->RepeatLayerNo = canvas->CurrentLayerNo;
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbSpreadFill), Qt::LeftButton);
    ASSERT_NE(SpreadFillForm, nullptr);
    TSpreadFillForm& spread = *SpreadFillForm;
    const struct {
        QToolButton* mode;
        bool offered;
    } cases[] = { { spread.rzmtbtLinear, false }, { spread.rzmtbtSingleLinear, true },
        { spread.rzmtbtCirculate, false }, { spread.rzmtbtSingleCirculate, true } };
    for (const auto& c : cases) {
        QTest::mouseClick(c.mode, Qt::LeftButton);
        EXPECT_EQ(spread.sbAutoRep->isEnabled(), c.offered) << c.mode->objectName().toStdString();
    }
    canvas->IsRepeat = 0;
}

// The kasuri window shows the default cursor over the canvas and gives the
// canvas its own cursor back when it closes; the pen window's scratch button
// shows the kasuri picture once kasuri is chosen.
TEST_F(SpreadKasuriEndToEndTest, TheKasuriWindowKeepsTheCanvasCursor)
{
    start();
    canvas->iMainImage->setCursor(Qt::CrossCursor);  // a pen's cursor
    const QImage scratchFace = PenManagerForm->sbScratch->icon().pixmap(16, 16).toImage();
    openKasuri();
    ASSERT_NE(KasuriPenForm, nullptr);
    EXPECT_EQ(canvas->iMainImage->cursor().shape(), Qt::ArrowCursor);
    EXPECT_NE(PenManagerForm->sbScratch->icon().pixmap(16, 16).toImage(), scratchFace)
        << "the scratch button shows the kasuri picture";
    QTest::mouseClick(PenManagerForm->sbNormal, Qt::LeftButton);
    ASSERT_EQ(KasuriPenForm, nullptr);
    EXPECT_EQ(canvas->iMainImage->cursor().shape(), Qt::CrossCursor);
}

// Both "Scrape Pen" buttons of the kasuri window show a picture with its hint,
// not a letter.
TEST_F(SpreadKasuriEndToEndTest, TheScrapePenButtonsShowAPicture)
{
    start();
    openKasuri();
    ASSERT_NE(KasuriPenForm, nullptr);
    for (const QToolButton* button : { KasuriPenForm->SpeedButton1, KasuriPenForm->sbPreview }) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull()) << "no picture";
        EXPECT_TRUE(button->text().isEmpty()) << button->text().toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
}

} // namespace
