// The overview window: fitting, dragging the view rectangle with its dead
// zones, the zoom track bar both ways, grid gaps and snapping, the overlap
// controls and display modes, the inverted view rectangle on the picture.
#include "NavTestSupport.h"

#include "foundation/Configuration.h"
#include "foundation/Tnumedit.h"
#include "platform/IniFile.h"
#include "viewer/FullView.h"
#include "views/VQStretchImage.h"

#include <QFrame>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTest>

using namespace navtest;

namespace {

// Each test that needs a window builds its Document and any pixels, resolution or settings file
// first and then calls open. The overlap test makes its own form and leaves window null.
class FullViewTest : public NavFixture {
protected:
    // The window shown with a design attached, the view at zoom 1:1.
    // The overview bitmap built at the fitting zoom, as the document window does.
    void open(Document& document)
    {
        window = std::make_unique<TFullViewForm>();
        window->show();
        document.view->SetZoom(1, 1);
        int in = 1, out = 1;
        window->GetFitZoom(document.view, in, out);
        document.view->InitbmFullView(in, out, kit::paletteIndexColor(1), document.palette.data());
        window->SetImage(document.view);
    }

    // Grabs the widget as it is painted, view rectangle included. RGB32 makes every pixel read
    // back with full alpha, so it compares equal to a qRgb value.
    QImage picture() { return window->Image->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Empty until open is called. As a fixture member it is destroyed after the Document local to
    // the test body.
    std::unique_ptr<TFullViewForm> window;
};

TEST(FullViewFit, ReduceOrEnlargeByWholeFactors)
{
    // Exactly one of the two factors may exceed 1: zoomIn enlarges a design that fits, zoomOut
    // divides one that does not. The divided size is rounded down before it is compared, so 20000
    // / 216 = 92.6 counts as 92 and fits, while 20000 / 215 gives 93 and does not.
    struct Case {
        int width, height;
        int zoomIn, zoomOut;
    };
    // A 100 x 137 panel leaves 92 x 129.
    const Case cases[] = {
        {2000, 1500, 1, 22},  // 90 x 68; at 21 it would be 95 wide
        {40, 30, 2, 1},       // 80 x 60 fits, 120 x 90 does not
        {92, 129, 1, 1},
        {93, 10, 1, 2},
        {10, 130, 1, 2},
        {1, 1, 92, 1},
        {0, 0, 1, 1},         // no pixels: 1:1, never a loop
        {0, 500, 1, 1},
        {20000, 20000, 1, 216},
    };
    for (const Case& c : cases) {
        // Starting from 0, which is no valid factor, shows that both outputs are written in every
        // case, including the empty designs.
        int in = 0, out = 0;
        TFullViewForm::FitZoomFor(c.width, c.height, 92, 129, in, out);
        EXPECT_EQ(in, c.zoomIn) << c.width << "x" << c.height;
        EXPECT_EQ(out, c.zoomOut) << c.width << "x" << c.height;
    }
    // A picture of no usable pixels still gives a whole factor.
    int in = 0, out = 0;
    // The result matches limits raised to at least 1 pixel: 50 / 26 rounds down to 1, while 50 /
    // 25 is still 2.
    TFullViewForm::FitZoomFor(50, 40, -8, 0, in, out);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 26);
}

TEST_F(FullViewTest, TheOverviewFitsThePictureAndFramesTheView)
{
    Document document(2000, 1500, 8, 1);
    open(document);
    int in = 0, out = 0;
    window->GetFitZoom(document.view, in, out);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 22);
    EXPECT_EQ(window->FitFactor, 22);
    EXPECT_FALSE(window->FitEnlarge);
    EXPECT_EQ(window->Image->size(), QSize(90, 68));
    // A 400 x 300 view at 1:1 is 18 x 13 picture pixels.
    EXPECT_EQ(window->ViewRectWidth, 18);
    EXPECT_EQ(window->ViewRectHeight, 13);
    EXPECT_TRUE(window->ViewRectShown);

    // The same window takes a second design that needs the opposite treatment. FitFactor holds
    // only the size of the factor, so FitEnlarge must change with it to tell 2:1 from 1:2.
    Document small(40, 30, 8, 1);
    window->SetImage(small.view);
    EXPECT_TRUE(window->FitEnlarge);
    EXPECT_EQ(window->FitFactor, 2);
    EXPECT_EQ(window->Image->size(), QSize(80, 60));
    EXPECT_EQ(window->Image->ZoomIn, 2u);
}

TEST(FullViewDrag, DeadZonesAndTheScrollBarMapping)
{
    // p is the pointer along one side of the overview and extent the length of that side. The
    // outer 10 pixels at each end are dead zones that give the ends of the range; between them the
    // position is (p - 10) * 1600 / (extent - 20), so 45 on 90 gives 35 * 1600 / 70 = 800.
    // Reversed counts from the other end, 1600 minus that. On 15 pixels the zones overlap, and 5
    // still gives 0 and 12 gives 1600.
    struct Case {
        int p, extent;
        bool reversed;
        int position;
    };
    // A 2000-pixel design, 400 of it visible: 1600 to scroll over.
    const Case cases[] = {
        {5, 90, false, 0},
        {9, 90, false, 0},
        {10, 90, false, 0},
        {45, 90, false, 800},
        {80, 90, false, 1600},
        {81, 90, false, 1600},
        {85, 90, false, 1600},
        {10, 20, false, 0},   // a 20-pixel picture multiplies without dividing
        {11, 20, false, 1600},
        {5, 15, false, 0},
        {12, 15, false, 1600},
        {5, 90, true, 1600},
        {45, 90, true, 800},
        {85, 90, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFullViewForm::DragPosition(c.p, c.extent, 2000, 400, c.reversed), c.position)
            << c.p << " on " << c.extent << (c.reversed ? " reversed" : "");
}

TEST_F(FullViewTest, ThePressMovesTheRectangleAndOnlyMovesScroll)
{
    Document document(2000, 1500, 8, 1);
    open(document);
    VQStretchImage& image = *window->Image;
    // On the 90 x 68 overview this point lies in the far dead zone both ways, past 80 across and
    // past 58 down, so it stands for the largest scroll position.
    QTest::mousePress(&image, Qt::LeftButton, Qt::NoModifier, QPoint(85, 60));
    EXPECT_TRUE(window->Dragging);
    EXPECT_EQ(document.view->PositionX, 0);  // the press alone does not scroll
    // The rectangle runs ahead of the view: its left edge is already at 1600 / 22 = 72, and with
    // its width of 18 it ends flush with the right edge at 90.
    EXPECT_EQ(window->ViewRect.left, 1600 / 22);
    // Still inside the far dead zones, so the view goes to its limits, 2000 - 400 = 1600 and 1500
    // - 300 = 1200.
    QTest::mouseMove(&image, QPoint(86, 61));
    EXPECT_EQ(document.view->PositionX, 1600);
    EXPECT_EQ(document.view->PositionY, 1200);
    EXPECT_TRUE(document.form->QuickDraw);
    // The release point counts as well: (5, 5) is in the near dead zones, so the view ends at 0, 0
    // and not where the last move left it.
    QTest::mouseRelease(&image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(window->Dragging);
    EXPECT_EQ(document.view->PositionX, 0);
    EXPECT_EQ(document.view->PositionY, 0);
    // Without a document nothing happens.
    MainImageForm = nullptr;
    QTest::mousePress(&image, Qt::LeftButton, Qt::NoModifier, QPoint(85, 60));
    EXPECT_FALSE(window->Dragging);
}

TEST_F(FullViewTest, TheTrackBarSetsTheZoomAndFollowsIt)
{
    Document document(2000, 1500, 8, 1);
    open(document);
    for (int position = 0; position <= 16; ++position) {
        // The bar position is the index into ZoomTable, which supplies the zoom pair, the snap
        // distance and the label text together. TrackPositionOf is the inverse and must give the
        // same index back.
        const TFullViewForm::TZoomStep& step = TFullViewForm::ZoomTable[size_t(position)];
        window->TrackBar->setValue(position);
        EXPECT_EQ(document.view->ZoomIn, step.ZoomIn) << position;
        EXPECT_EQ(document.view->ZoomOut, step.ZoomOut) << position;
        EXPECT_EQ(window->SnapDistance, step.Snap) << position;
        EXPECT_EQ(window->LabelZoom->text(), "Zoom : " + QString::fromLatin1(step.Text));
        EXPECT_EQ(TFullViewForm::TrackPositionOf(step.ZoomIn, step.ZoomOut), position);
    }
    EXPECT_EQ(window->ZoomTable[16].Snap, 2);
    // Pairs outside the table: large zoom ins go by the zoom in alone, the
    // rest leave the bar where it is.
    EXPECT_EQ(TFullViewForm::TrackPositionOf(4, 3), 12);
    EXPECT_EQ(TFullViewForm::TrackPositionOf(16, 5), 16);
    EXPECT_EQ(TFullViewForm::TrackPositionOf(1, 5), -1);
    EXPECT_EQ(TFullViewForm::TrackPositionOf(5, 7), -1);
    // A known position to start from: 1:5 has no entry, TrackPositionOf gives -1, and SyncZoom
    // must then leave the bar at 6. The pair 3:2 is in the table and moves it to 9.
    window->TrackBar->setValue(6);
    document.view->SetZoom(1, 5);
    window->SyncZoom();
    EXPECT_EQ(window->TrackBar->value(), 6);
    document.view->SetZoom(3, 2);
    window->SyncZoom();
    EXPECT_EQ(window->TrackBar->value(), 9);
    // Without a document the bar moves nothing.
    MainImageForm = nullptr;
    window->TrackBar->setValue(10);
    // The zoom and the snap distance keep their values although the bar itself now stands at 10.
    EXPECT_EQ(document.view->ZoomIn, 3);
    EXPECT_EQ(window->SnapDistance, 9);
}

TEST_F(FullViewTest, GridGapsReachTheViewInPixelsAndTheLabelsInTheUnit)
{
    // The window takes its grid settings from this file, so it has to be written out before open
    // creates the window.
    platform::TIniFile status(scratch.path() + "/status.ini");
    status.WriteInteger("Grid", "Color", 0x0000FF);
    status.WriteInteger("Grid", "Unit", 1);
    status.WriteFloat("Grid", "GapX", 0.5);
    status.WriteFloat("Grid", "GapY", 0.25);
    status.WriteInteger("Grid", "LinesPerSection", 4);
    status.WriteInteger("Grid", "SectionColor", 0x00FF00);
    ASSERT_TRUE(status.UpdateFile());
    // New designs measure in dots whatever unit an earlier test configured.
    const QScopedValueRollback<QString> unit(MeasureUnit, QString());
    Document document(400, 300, 8, 1);
    document.form->CanvasSize.DPI = 160;
    open(document);
    EXPECT_EQ(window->GridUnit, 1);
    // With grid unit 1 the gap is multiplied by the resolution: 0.5 * 160 = 80 and 0.25 * 160 =
    // 40. The labels follow the design's UnitType instead, so the same gap reads 80.00 in dots and
    // 0.50 once UnitType is 1.
    EXPECT_DOUBLE_EQ(document.view->GridGapX, 80.0);
    EXPECT_DOUBLE_EQ(document.view->GridGapY, 40.0);
    EXPECT_EQ(document.view->GridColor, 0x0000FFu);
    EXPECT_EQ(document.view->GridMark, 4);
    EXPECT_EQ(document.view->GridMarkColor, 0x00FF00u);
    EXPECT_EQ(window->stGridX->text(), "80.00");
    document.form->UnitType = 1;
    window->UnitChanged();
    EXPECT_EQ(window->stGridX->text(), "0.50");
    document.form->UnitType = 2;
    window->GridUnit = 2;
    window->GapX = 2.54;
    window->UnitChanged();
    // Unit 2 is centimetres, so the gap is first turned into inches: 2.54 cm is 1 inch, or about
    // 160 pixels. The label converts back and must show 2.54 again.
    EXPECT_DOUBLE_EQ(document.view->GridGapX, 160 * 2.54 * 0.39370078740157479763);
    EXPECT_EQ(window->stGridX->text(), "2.54");
    // A design without a resolution shows the gaps in pixels, never a division by zero.
    document.form->CanvasSize.DPI = 0;
    window->UnitChanged();
    EXPECT_EQ(window->stGridX->text(), "0.00");
}

TEST_F(FullViewTest, SnappingToTheGridWithinTheSnapDistance)
{
    Document document(400, 300, 8, 1);
    open(document);
    window->GridUnit = 0;
    window->GapX = 20;
    window->GapY = 20;
    window->SnapDistance = 9;
    EXPECT_EQ(window->SnapToGrid(28, 32), QPoint(28, 32));  // the snap button is up
    document.form->sbSnapGrid->setChecked(true);
    // Each coordinate goes to the nearest grid line if that is closer than SnapDistance: 28 is 8
    // from 20 and 32 is 8 from 40. In the next checks 30 is 10 from both neighbours and stays, and
    // 49 stays because a distance of exactly 9 is not close enough.
    EXPECT_EQ(window->SnapToGrid(28, 32), QPoint(20, 40));
    EXPECT_EQ(window->SnapToGrid(30, 33), QPoint(30, 40));
    EXPECT_EQ(window->SnapToGrid(0, 49), QPoint(0, 49));
    window->GapX = 4;  // gaps under 5 pixels do not snap
    // GapY is still 20, and 32 would go to 40 on its own, yet it stays. One narrow gap stops
    // snapping in both directions.
    EXPECT_EQ(window->SnapToGrid(28, 32), QPoint(28, 32));
    EXPECT_EQ(TFullViewForm::SnapCoordinate(51, 20, 2), 51);
    EXPECT_EQ(TFullViewForm::SnapCoordinate(59, 20, 2), 60);
}

TEST_F(FullViewTest, OverlapLevelAndDisplayModes)
{
    TFullViewForm form;
    EXPECT_EQ(form.OverlapValue, 32);  // until the level is first changed
    EXPECT_EQ(form.FloatingShowMode, 0);
    EXPECT_TRUE(form.sbSOff->isChecked());
    EXPECT_FALSE(form.tbOverlap->isEnabled());
    std::vector<QObject*> notified;
    // Records each mode change. The final count of 3 matches the three button clicks, so changing
    // the overlap level must not notify.
    form.OnFloatingModeChange = [&](QObject* sender) { notified.push_back(sender); };
    form.sbSOverlap->click();
    EXPECT_EQ(form.FloatingShowMode, 3);
    EXPECT_TRUE(form.tbOverlap->isEnabled());
    EXPECT_TRUE(form.eOverlap->isEnabled());
    ASSERT_EQ(notified.size(), 1u);
    struct Case {
        double typed;
        int shown;
        int level;
    };
    // Typed values are limited to 0 to 100 percent, then scaled to a level of 0 to 63 and rounded
    // down: 50 * 63 / 100 = 31.5 gives 31. The edit field and the bar must both show the limited
    // value.
    for (const Case c : {Case {150, 100, 63}, Case {-5, 0, 0}, Case {50, 50, 31}, Case {100, 100, 63}}) {
        form.eOverlap->SetValue(c.typed);
        EXPECT_EQ(form.eOverlap->GetValue(), c.shown) << c.typed;
        EXPECT_EQ(form.tbOverlap->value(), c.shown) << c.typed;
        EXPECT_EQ(form.OverlapValue, c.level) << c.typed;
    }
    // The loop ends at 100, so this is a real change of value; a QSlider does not signal when it
    // is set to the value it already has.
    form.tbOverlap->setValue(50);
    EXPECT_EQ(form.OverlapValue, 31);
    EXPECT_EQ(form.eOverlap->GetValue(), 50);
    form.sbSGauze->click();
    EXPECT_EQ(form.FloatingShowMode, 2);
    EXPECT_FALSE(form.tbOverlap->isEnabled());
    EXPECT_TRUE(form.eOverlap->isHidden());
    form.sbSOff->click();
    EXPECT_EQ(form.FloatingShowMode, 0);
    EXPECT_EQ(notified.size(), 3u);
}

TEST_F(FullViewTest, TheViewRectangleIsInvertedAndSurvivesPushedParts)
{
    Document document(2000, 1500, 8, 1);
    // Filled before open, because open builds the overview from these pixels. The border at 1000
    // falls near overview column 45, so every pixel checked below lies in the left colour.
    fillImage(*document.view->CurrentBitmap, [](int32_t x, int32_t) { return x < 1000 ? 20u : 40u; });
    open(document);
    document.view->SetPosition(440, 220);  // picture (20, 10)
    window->SetViewLeft(document.view->PositionX);
    window->SetViewTop(document.view->PositionY);
    const QRgb design = qRgb(document.palette[20].red, document.palette[20].green, document.palette[20].blue);
    // Flips the three colour bytes and leaves alpha alone, so the result still compares equal to
    // an opaque pixel.
    const QRgb inverted = design ^ 0x00FFFFFFu;
    QImage shown = picture();
    // The corner belongs to two edges but must be inverted only once; a second XOR would bring
    // back the design colour.
    EXPECT_EQ(shown.pixel(20, 10), inverted);       // corner
    EXPECT_EQ(shown.pixel(37, 10), inverted);       // top edge, 18 wide
    EXPECT_EQ(shown.pixel(20, 22), inverted);       // left edge, 13 high
    EXPECT_EQ(shown.pixel(25, 15), design);         // inside
    EXPECT_EQ(shown.pixel(38, 10), design);         // outside
    // Drawing it twice removes it.
    window->XorViewRect(window->ViewRect);
    EXPECT_EQ(window->Image->GetCanvas()->image()->pixel(20, 10), design);
    // Puts the rectangle back, so that the picture again agrees with the window's state before the
    // next update.
    window->XorViewRect(window->ViewRect);
    // A stroke pushed from the view replaces that part and keeps the rectangle.
    fillImage(*document.view->CurrentBitmap, [](int32_t x, int32_t) { return x < 1000 ? 30u : 40u; });
    document.view->FullViewUpdate(false);
    const QImage& canvas = *window->Image->GetCanvas()->image();
    const QRgb stroke = qRgb(document.palette[30].red, document.palette[30].green, document.palette[30].blue);
    EXPECT_EQ(canvas.pixel(25, 15), stroke);
    // The inverted new colour shows that the rectangle was applied again over the fresh pixels and
    // is not a remnant of the old ones.
    EXPECT_EQ(canvas.pixel(20, 10), stroke ^ 0x00FFFFFFu);
    EXPECT_EQ(picture().pixel(20, 10), stroke ^ 0x00FFFFFFu);
}

TEST_F(FullViewTest, AGridDialogThatCannotBeMadeIsReported)
{
    Document document(400, 300, 8, 1);
    // GridDialog is a static hook that takes the place of the real dialog. The request arrives
    // filled with the current gaps, and the return value tells the window whether to report an
    // error or take over the edited values.
    TFullViewForm::GridDialog = [](TGridDialogRequest& request) {
        EXPECT_EQ(request.GapX, 1.0);
        return TGridDialogResult::NotCreated;
    };
    open(document);
    window->sbGrid->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, GetMessageText(ErrNoMemory));
    TFullViewForm::GridDialog = [](TGridDialogRequest& request) {
        request.GapX = 10;
        request.GapY = 12;
        request.SectionNumber = 3.7;
        return TGridDialogResult::Accepted;
    };
    window->sbGrid->click();
    EXPECT_DOUBLE_EQ(document.view->GridGapX, 10.0);
    EXPECT_DOUBLE_EQ(document.view->GridGapY, 12.0);
    // The section number is a whole number in the window, so 3.7 is cut to 3 and not rounded to 4.
    EXPECT_EQ(window->SectionNumber, 3);
    // The hook is shared by all forms and would otherwise stay set for later tests.
    TFullViewForm::GridDialog = nullptr;
}

} // namespace
