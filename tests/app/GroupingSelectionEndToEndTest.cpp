// The grouping workspace's own selection, its pen and its colour preview as a
// user reaches them: the whole program on a fresh account, a full-colour
// design, tool 6, and the workspace driven by clicks, drags and keys on its
// view and its panels.
#include "GroupingWorkspaceFrame.h"

#include "grouping/ColorGrouping.h"
#include "grouping/FilterArea.h"
#include "grouping/NewGrouingUndo.h"
#include "grouping/Swatch.h"
#include "grouping/SwatchBox.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

using namespace lumora::test;

class GroupingSelectionEndToEndTest : public GroupingWorkspaceFrame {
protected:
    // Clicks the view at bitmap point p with the left button.
    static void clickAt(TNewGroupingForm& w, QPoint p, Qt::KeyboardModifiers shift = Qt::NoModifier)
    {
        QTest::mouseClick(w.Image, Qt::LeftButton, shift, at(w, p));
        QCoreApplication::processEvents();
    }
    // A left drag through the points, the button held between them.
    static void drag(TNewGroupingForm& w, const std::vector<QPoint>& points)
    {
        QTest::mousePress(w.Image, Qt::LeftButton, Qt::NoModifier, at(w, points.front()));
        for (size_t i = 1; i < points.size(); ++i)
            QTest::mouseMove(w.Image, at(w, points[i]));
        QTest::mouseRelease(w.Image, Qt::LeftButton, Qt::NoModifier, at(w, points.back()));
        QCoreApplication::processEvents();
    }
    static bool selected(const TNewGroupingForm& w, QPoint p)
    {
        const VQWorkArea& area = *w.workArea;
        if (!area.Mask || !area.Bounds.contains(p))
            return false;
        const kit::KitBitmap& mask = area.Mask->KitHandle;
        const uint8_t* row = mask.row(p.y() - area.Bounds.top());
        const int x = p.x() - area.Bounds.left();
        return mask.bitsPerPixel == 8 ? row[x] != 0 : (row[x >> 3] & (0x80 >> (x & 7))) != 0;
    }
    static void typeInto(QSpinBox* spin, int value)
    {
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::number(value));
        QTest::keyClick(spin, Qt::Key_Enter);
    }
    static uint32_t pixel(TUnionBitmap& image, QPoint p) { return image.GetPixel(p.x(), p.y()) & 0xFFFFFF; }
    // The painted pixels of each row of a rectangle: those that differ from white.
    static std::vector<int> rowCounts(TUnionBitmap& image, const QRect& r, uint32_t colour)
    {
        std::vector<int> counts;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            int n = 0;
            for (int x = r.left(); x <= r.right(); ++x)
                n += pixel(image, { x, y }) == colour;
            counts.push_back(n);
        }
        return counts;
    }
    // A stroke's colour: the darkest of the image colours (the background
    // groups near white).
    static size_t darkestImageColour(const TNewGroupingForm& w)
    {
        const auto brightness = [](uint32_t c) { return (c & 255) + (c >> 8 & 255) + (c >> 16 & 255); };
        size_t darkest = 0;
        for (size_t i = 1; i < w.imageColors.size(); ++i)
            if (brightness(w.imageColors[i]) < brightness(w.imageColors[darkest]))
                darkest = i;
        return darkest;
    }
    // Groups the design into its stroke colours and white through the grouping panel.
    static void groupDesign(TNewGroupingForm& w)
    {
        click(w.sbInitGrouping);
        TUnionBitmap& image = *w.imageBitmap;
        std::vector<uint32_t> seen;
        for (int y = 1; y + 1 < image.Height && seen.size() < 4; ++y)
            for (int x = 1; x + 1 < image.Width; ++x) {
                const uint32_t c = pixel(image, { x, y });
                if (std::find(seen.begin(), seen.end(), c) == seen.end()) {
                    seen.push_back(c);
                    clickAt(w, { x, y }, Qt::ShiftModifier);
                }
            }
        click(w.sbGrouping);
        ASSERT_GE(w.imageColors.size(), 2u);
    }
};

// The grouping box shows sixteen empty white slots that colours cover; the
// filter, pen and irregular boxes switch their scroll bars together.
TEST_F(GroupingSelectionEndToEndTest, EmptySlotsAndTheSmallBoxesScrollBars)
{
    paintDesign(DesignWidth, DesignHeight);
    // Twenty more colours along the top row.
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_TRUE(design.BeginLineAccess());
    uint8_t* top = design.ReadLine(0);
    for (int x = 0; x < 20; ++x)
        PutColor(top + 3 * x, uint32_t(0x0A0B0C * (x + 1)) & 0xFFFFFF);
    design.WriteLine(0);
    design.EndLineAccess();
    TNewGroupingForm& w = openWorkspace();
    click(w.sbInitGrouping);
    std::vector<TSwatch*> empties;
    for (int i = 1; i <= 16; ++i) {
        auto* slot = w.groupingColorBox->findChild<TSwatch*>(QStringLiteral("groupingSlot%1").arg(i));
        ASSERT_NE(slot, nullptr) << i;
        EXPECT_TRUE(slot->isVisible()) << i;
        EXPECT_EQ(slot->Colour(), 0xFFFFFFu) << i;
        empties.push_back(slot);
    }
    EXPECT_EQ(empties[8]->y(), empties[0]->y() + empties[0]->height() + 11) << "two rows of eight";
    clickAt(w, { 2, 2 }, Qt::ShiftModifier);
    ASSERT_EQ(w.groupingColorShapes.size(), 1u);
    EXPECT_EQ(w.groupingColorShapes[0]->geometry(), empties[0]->geometry()) << "a colour covers the first slot";
    // A click on an uncovered slot takes no colour away.
    QTest::mouseClick(empties[5], Qt::LeftButton);
    EXPECT_EQ(w.groupingColors.size(), 1u);

    // Thirteen filter colours: all three small boxes show their scroll bars.
    click(w.fileteringButton);
    const auto bars = [&w] {
        std::vector<bool> shown;
        for (QScrollArea* box : { static_cast<QScrollArea*>(w.filterColorPanel),
                 static_cast<QScrollArea*>(w.mSPenPanel), static_cast<QScrollArea*>(w.singleIrregularPanel) })
            shown.push_back(box->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
        return shown;
    };
    EXPECT_EQ(bars(), std::vector<bool>(3, false));
    click(w.findChild<QToolButton*>(QStringLiteral("filterColorAllBtn")));
    ASSERT_GT(w.filterColors.size(), 12u);
    EXPECT_EQ(bars(), std::vector<bool>(3, true));
    click(w.findChild<QToolButton*>(QStringLiteral("filterColorClearBtn")));
    EXPECT_EQ(bars(), std::vector<bool>(3, false));
}

// Shapes combine by Set, Addition and Subtraction; Invert, Off and Full;
// every change one undo step of the selection kind, undone by Undo.
TEST_F(GroupingSelectionEndToEndTest, ShapesCombineAndEachChangeIsOneSelectionStep)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    ASSERT_NE(w.imageBitmap, nullptr);
    click(w.workAreaBitBtn);
    EXPECT_TRUE(w.pnIrregular->isVisible()) << "the irregular tool starts";
    EXPECT_FALSE(w.sbOff->isEnabled()) << "nothing to switch off";
    EXPECT_FALSE(w.rbAddition->isEnabled());
    click(w.sbShape);
    ASSERT_TRUE(w.pnShape->isVisible());
    EXPECT_EQ(w.WorkAreaPanel->height(), 180);
    ASSERT_TRUE(w.sbShapeSquare->isChecked());

    // A Square dragged 30 by 10 selects 11 by 11.
    clickAt(w, { 20, 20 });
    QTest::mouseMove(w.Image, at(w, { 50, 30 }));
    // The size in the design's unit, centimetres on a fresh account.
    ASSERT_EQ(MainImageForm->UnitType, 2);
    const double side = 11 * 2.54 / MainImageForm->CanvasSize.DPI;
    EXPECT_TRUE(w.lbShape->text().endsWith(QString::asprintf("%.2f x %.2f", side, side) + MainImageForm->GetUnitText()))
        << w.lbShape->text().toStdString();
    // The size also shows beside the moving corner, 5 view pixels right and
    // below it as the drag goes right and down. Dragged back up and left near
    // the view's corner, it stays on the view: still right and below.
    auto* size = w.Image->findChild<QLabel*>(QStringLiteral("TempLabel"));
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(size->isVisible());
    EXPECT_EQ(size->text(), QString::asprintf("%.2f x %.2f", side, side));
    EXPECT_EQ(size->pos(), at(w, { 50, 30 }) + QPoint(5, 5));
    QTest::mouseMove(w.Image, at(w, { 10, 12 }));
    ASSERT_LT(at(w, { 10, 12 }).x(), size->width() + 5);
    EXPECT_EQ(size->pos(), at(w, { 10, 12 }) + QPoint(5, 5));
    QTest::mouseMove(w.Image, at(w, { 50, 30 }));
    clickAt(w, { 50, 30 });
    EXPECT_FALSE(size->isVisible()) << "the size goes with the finished shape";
    ASSERT_TRUE(w.workArea->Mask);
    EXPECT_EQ(w.workArea->Bounds, QRect(20, 20, 11, 11));
    EXPECT_EQ(w.undo->Count(), 1);
    EXPECT_EQ(w.undo->LastKind(), NewGrouingUndo::kSelection);
    EXPECT_TRUE(w.UndoBtn->isEnabled());
    EXPECT_TRUE(w.sbOff->isEnabled());

    // Addition of a rectangle, then a rectangle taken away.
    click(w.rbAddition);
    click(w.sbShapeRectangle);
    clickAt(w, { 100, 40 });
    clickAt(w, { 120, 60 });
    EXPECT_EQ(w.workArea->Bounds, QRect(QPoint(20, 20), QPoint(120, 60)));
    EXPECT_TRUE(selected(w, { 25, 25 }));
    EXPECT_TRUE(selected(w, { 110, 50 }));
    EXPECT_FALSE(selected(w, { 60, 50 }));
    click(w.rbSubtraction);
    clickAt(w, { 100, 40 });
    clickAt(w, { 110, 60 });
    EXPECT_FALSE(selected(w, { 105, 50 }));
    EXPECT_TRUE(selected(w, { 115, 50 }));
    EXPECT_EQ(w.undo->Count(), 3);

    // An ellipse added in its rectangle.
    click(w.rbAddition);
    click(w.sbShapeEllipse);
    clickAt(w, { 150, 100 });
    clickAt(w, { 170, 120 });
    EXPECT_TRUE(selected(w, { 160, 110 }));
    EXPECT_FALSE(selected(w, { 150, 100 })) << "the ellipse's corner stays out";

    // Undo (its shortcut, then its button) takes the ellipse away, then the
    // subtraction.
    QTest::keyClick(w.Image, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(selected(w, { 160, 110 }));
    EXPECT_FALSE(selected(w, { 105, 50 }));
    click(w.UndoBtn);
    EXPECT_TRUE(selected(w, { 105, 50 }));

    // Invert; Off (nothing selected, the mode left).
    click(w.workAreaBitBtn);
    const int first = w.undo->Current() + 1;
    click(w.sbInvertBtn);
    EXPECT_FALSE(selected(w, { 25, 25 }));
    EXPECT_TRUE(selected(w, { 5, 5 }));
    click(w.sbOff);
    EXPECT_FALSE(w.workArea->Mask);
    EXPECT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmNone);
    click(w.workAreaBitBtn);
    EXPECT_FALSE(w.sbOff->isEnabled()) << "Off on nothing cannot be pressed";

    // The first Addition on nothing sets the selection.
    click(w.sbShape);
    ASSERT_TRUE(w.rbAddition->isChecked());
    click(w.sbShapeRectangle);
    clickAt(w, { 60, 60 });
    clickAt(w, { 70, 65 });
    EXPECT_EQ(w.workArea->Bounds, QRect(QPoint(60, 60), QPoint(70, 65)));
    EXPECT_FALSE(selected(w, { 5, 5 }));

    // Full: the whole image, the mode left.
    click(w.sbFullBtn);
    ASSERT_TRUE(w.workArea->Mask);
    EXPECT_EQ(w.workArea->Bounds, QRect(0, 0, w.imageBitmap->Width, w.imageBitmap->Height));
    EXPECT_EQ(w.functionMode.GetMode(), TNewGroupingForm::fmNone);
    EXPECT_EQ(w.undo->Count(), first + 4);
    for (int i = first; i < first + 4; ++i)
        EXPECT_EQ(w.undo->KindAt(i), NewGrouingUndo::kSelection);
}

// The irregular polygon: straight points, the Z snap, free-hand points
// only past 7 pixels, deleting points, and closing with the button or X.
TEST_F(GroupingSelectionEndToEndTest, APolygonNeedsThreePointsSnapsAndClosesIntoTheSelection)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    click(w.workAreaBitBtn);
    ASSERT_TRUE(w.sbIrregular->isChecked());
    EXPECT_FALSE(w.sbIrreDelete->isEnabled());
    clickAt(w, { 20, 100 });
    clickAt(w, { 80, 100 });
    EXPECT_TRUE(w.sbIrreDelete->isEnabled());
    EXPECT_FALSE(w.closeButton->isEnabled()) << "two points cannot close";
    // Z: a point 10 right and 3 down of the last lands on its row.
    QTest::keyClick(w.Image, Qt::Key_Z);
    EXPECT_EQ(w.orthoNextSegment, 1);
    clickAt(w, { 90, 103 });
    ASSERT_EQ(w.polygonPoints.size(), 3u);
    EXPECT_EQ(w.polygonPoints.back().Point, QPoint(90, 100));
    EXPECT_EQ(w.orthoNextSegment, 0);
    clickAt(w, { 90, 160 });
    EXPECT_TRUE(w.closeButton->isEnabled());
    // Delete Pt. takes the last point away.
    click(w.sbIrreDelete);
    ASSERT_EQ(w.polygonPoints.size(), 3u);
    clickAt(w, { 20, 160 });
    click(w.closeButton);
    EXPECT_TRUE(w.polygonPoints.empty());
    EXPECT_EQ(w.selectionDrawState, 0);
    ASSERT_TRUE(w.workArea->Mask);
    EXPECT_TRUE(selected(w, { 50, 130 }));
    EXPECT_FALSE(selected(w, { 100, 130 }));
    EXPECT_EQ(w.undo->Count(), 1);

    // Free hand: a point each time the pointer is 7 pixels or more away.
    QTest::mousePress(w.Image, Qt::LeftButton, Qt::NoModifier, at(w, { 150, 20 }));
    ASSERT_EQ(w.polygonPoints.size(), 1u);
    const struct {
        QPoint to;
        size_t points;
    } moves[] = { { { 153, 20 }, 1 }, { { 156, 20 }, 1 }, { { 157, 20 }, 2 }, { { 160, 23 }, 2 },
        { { 160, 30 }, 3 }, { { 150, 30 }, 4 } };
    for (const auto& m : moves) {
        QTest::mouseMove(w.Image, at(w, m.to));
        EXPECT_EQ(w.polygonPoints.size(), m.points) << m.to.x() << "," << m.to.y();
    }
    EXPECT_EQ(w.polygonPoints.back().Point, QPoint(150, 30)) << "the outline ends where the drag is";
    QTest::mouseRelease(w.Image, Qt::LeftButton, Qt::NoModifier, at(w, { 150, 30 }));
    // X closes it, replacing the selection (Set).
    QTest::keyClick(w.Image, Qt::Key_X);
    EXPECT_TRUE(w.polygonPoints.empty());
    EXPECT_EQ(w.undo->Count(), 2);
    EXPECT_TRUE(selected(w, { 156, 27 }));
    EXPECT_FALSE(selected(w, { 50, 130 }));
    // Cancel empties a started polygon. (The C key that does the same is the
    // tool palette's own colour change shortcut.)
    clickAt(w, { 30, 30 });
    clickAt(w, { 60, 30 });
    click(w.cancelButton);
    EXPECT_TRUE(w.polygonPoints.empty());
    EXPECT_EQ(w.selectionDrawState, 0);
}

// The lasso of the filter panel: without a filter colour it asks for one and
// records nothing; closed with the mouse it becomes the selection for the
// clean-up, and the selection is gone again afterwards.
TEST_F(GroupingSelectionEndToEndTest, TheLassoRunsTheCleanUpInsideItAndRecordsNoStepWhenRefused)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    click(w.fileteringButton);
    ASSERT_TRUE(w.filterBigScaleBtn->isChecked());
    click(w.nooseBtn);
    ASSERT_TRUE(w.nooseBtn->isChecked());
    EXPECT_EQ(w.selectionTool, 1);
    const std::vector<uint8_t> before = imagePixels(*w.imageBitmap);

    drag(w, { { 30, 30 }, { 90, 30 }, { 90, 90 }, { 30, 90 } });
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.back(), QStringLiteral("Choose a filter color first."));
    EXPECT_TRUE(w.polygonPoints.empty());
    EXPECT_EQ(w.undo->Count(), 0);

    // A filter colour by a single-pixel pick, then the lasso.
    click(w.filterColorBlockBtn);
    clickAt(w, { 3, 3 }, Qt::ShiftModifier);
    ASSERT_EQ(w.filterColors.size(), 1u);
    questions.clear();
    drag(w, { { 30, 30 }, { 90, 30 }, { 90, 90 }, { 30, 90 } });
    EXPECT_TRUE(w.polygonPoints.empty());
    EXPECT_FALSE(w.workArea->Mask) << "the lasso's selection ends with the run";
    EXPECT_EQ(w.lastFilterColors, w.filterColors);
    if (questions.isEmpty()) {
        // The clean-up ran: one filter step.
        EXPECT_EQ(w.undo->Count(), 1);
        EXPECT_EQ(w.undo->LastKind(), NewGrouingUndo::kFilter);
    } else {
        // The clean-up could not run: its step is dropped, the image kept.
        EXPECT_EQ(questions.back(), GetMessageText(ErrNoMemory));
        EXPECT_EQ(w.undo->Count(), 0);
        EXPECT_FALSE(w.UndoBtn->isEnabled());
        EXPECT_EQ(imagePixels(*w.imageBitmap), before);
    }
}

// The pen of the colour change: a click of size 5 paints a round dab, a
// horizontal drag of size 12 a band 12 rows high, each stroke one undo step;
// the pen cursor shows its circle at 1/1 and only its cross below.
TEST_F(GroupingSelectionEndToEndTest, ThePenPaintsDabsAndBandsAndShowsItsCursor)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    TUnionBitmap& image = *w.imageBitmap;
    click(w.colorChangeBtn);
    ASSERT_EQ(w.ColorChangeControl->currentWidget(), w.PenTabSheet);
    ASSERT_TRUE(w.pen_sTOsBtn->isChecked());
    // Source white, target a stroke colour.
    const QPoint white(120, 165);
    ASSERT_EQ(pixel(image, white), 0xFFFFFFu);
    QPoint onStroke;
    for (int x = 5; x < image.Width && onStroke.isNull(); ++x)
        for (int y = 5; y < 40; ++y)
            if (pixel(image, { x, y }) != 0xFFFFFF) {
                onStroke = QPoint(x, y);
                break;
            }
    const uint32_t target = pixel(image, onStroke);
    clickAt(w, white, Qt::ShiftModifier);
    clickAt(w, onStroke, Qt::ShiftModifier);
    ASSERT_TRUE(w.targetPicked);
    ASSERT_EQ(w.targetColor, target);

    typeInto(w.PenSize, 5);
    ASSERT_EQ(w.PenSize->value(), 5);
    const std::vector<uint8_t> before = imagePixels(image);
    clickAt(w, white);
    EXPECT_EQ(rowCounts(image, QRect(white - QPoint(4, 3), QSize(9, 7)), target),
        (std::vector<int> { 0, 3, 5, 5, 5, 3, 0 }));
    EXPECT_EQ(pixel(image, white), target);
    EXPECT_EQ(w.undo->Count(), 1);
    EXPECT_EQ(w.undo->LastKind(), NewGrouingUndo::kPenChange);
    click(w.UndoBtn);
    EXPECT_EQ(imagePixels(image), before);

    click(w.colorChangeBtn);
    typeInto(w.PenSize, 12);
    drag(w, { { 100, 165 }, { 110, 165 }, { 130, 165 } });
    const std::vector<int> rows = rowCounts(image, QRect(90, 157, 51, 16), target);
    // Rows 159 .. 170, each from the round ends' left to their right.
    EXPECT_EQ(rows, (std::vector<int> { 0, 0, 34, 38, 40, 40, 42, 42, 42, 42, 40, 40, 38, 34, 0, 0 }));
    EXPECT_EQ(w.undo->Count(), 1) << "one stroke, one step";

    // The pen cursor over the view: at 1/1 a circle 7 pixels across for size
    // 6 and a cross; at 1/2 the cross only.
    typeInto(w.PenSize, 6);
    const QPoint outside = at(w, { image.Width + 20, 10 });
    ASSERT_LT(outside.x(), w.Image->width());
    const auto cursorArea = [&w](QPoint viewPoint, QPoint outsidePoint) {
        QTest::mouseMove(w.Image, outsidePoint);
        const QImage plain = w.Image->grab().toImage();
        QTest::mouseMove(w.Image, viewPoint);
        w.Image->repaint();
        const QImage shown = w.Image->grab().toImage();
        QRect ring, cross;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (plain.pixel(x, y) != shown.pixel(x, y))
                    (x == viewPoint.x() || y == viewPoint.y() ? cross : ring) |= QRect(x, y, 1, 1);
        return std::make_pair(ring, cross);
    };
    const QPoint p = at(w, { 60, 165 });
    auto [ring, cross] = cursorArea(p, outside);
    EXPECT_EQ(ring.width(), 7);
    EXPECT_EQ(ring.height(), 7);
    EXPECT_EQ(ring.center(), p);
    EXPECT_EQ(cross.width(), 30);
    // The size box holds the keyboard until a click on the view takes it;
    // a click beside the image paints nothing.
    const std::vector<uint8_t> painted = imagePixels(image);
    QTest::mouseClick(w.Image, Qt::LeftButton, Qt::NoModifier, outside);
    ASSERT_TRUE(w.Image->hasFocus());
    EXPECT_EQ(imagePixels(image), painted);
    QTest::keyClick(w.Image, Qt::Key_S);
    QTest::keyClick(w.Image, Qt::Key_S);
    ASSERT_EQ(zoom(w), QPoint(1, 2));
    const QPoint q = at(w, { 60, 120 });
    auto [smallRing, smallCross] = cursorArea(q, at(w, { image.Width + 20, 10 }));
    EXPECT_TRUE(smallRing.isEmpty());
    EXPECT_EQ(smallCross.height(), 30);
}

// A halftone run under the colour preview changes the real image behind
// it, and the preview is built again from it: the view shows the chosen
// colour where the real image now holds it, white elsewhere.
TEST_F(GroupingSelectionEndToEndTest, AHalftoneUnderThePreviewShowsInIt)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    groupDesign(w);
    TUnionBitmap& view = *w.imageBitmap;
    const size_t strokeIndex = darkestImageColour(w);
    const uint32_t kept = w.imageColors[strokeIndex];
    QTest::mouseClick(w.imageColorShapes[strokeIndex], Qt::LeftButton);
    ASSERT_TRUE(w.colorPreviewOn);

    // Halftone between the kept colour and white, both picked on the view,
    // at spread 0.
    click(w.sbInitHalftone);
    QPoint onStroke;
    for (int y = 1; y < view.Height && onStroke.isNull(); ++y)
        for (int x = 1; x < view.Width; ++x)
            if (pixel(view, { x, y }) == kept) {
                onStroke = QPoint(x, y);
                break;
            }
    ASSERT_FALSE(onStroke.isNull());
    clickAt(w, onStroke, Qt::ShiftModifier);
    clickAt(w, { 2, 2 }, Qt::ShiftModifier);
    ASSERT_EQ(w.halftoneColors, (std::vector<uint32_t> { kept, 0xFFFFFFu }));
    w.tbDiffusionLoss->setFocus();
    QTest::keyClick(w.tbDiffusionLoss, Qt::Key_Home);
    const std::vector<uint8_t> before = imagePixels(*w.previewBackupBitmap);
    click(w.sbHalftone);
    ASSERT_NE(imagePixels(*w.previewBackupBitmap), before) << "the halftone reaches the real image";
    EXPECT_TRUE(w.colorPreviewOn);
    int wrong = 0;
    for (int y = 0; y < view.Height; ++y)
        for (int x = 0; x < view.Width; ++x) {
            const uint32_t real = w.previewBackupBitmap->GetPixel(x, y) & 0xFFFFFF;
            wrong += pixel(view, { x, y }) != (real == kept ? kept : 0xFFFFFFu);
        }
    EXPECT_EQ(wrong, 0) << "the view shows the preview of the halftoned image";
}

// The colour preview: the view keeps only the chosen image colours, white
// elsewhere, while the real image waits in the backup; deselecting the last
// colour leaves it all white; an edit under the preview reaches the backup;
// Undo of a step made outside it asks first; the return button brings the
// image back.
TEST_F(GroupingSelectionEndToEndTest, ThePreviewWhitensTheViewWhileEditsReachTheBackup)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    groupDesign(w);
    TUnionBitmap& view = *w.imageBitmap;
    const std::vector<uint8_t> grouped = imagePixels(view);
    ASSERT_TRUE(w.ColorInImagePanel->isVisible());
    const size_t strokeIndex = darkestImageColour(w);
    const uint32_t kept = w.imageColors[strokeIndex];

    QTest::mouseClick(w.imageColorShapes[strokeIndex], Qt::LeftButton);
    ASSERT_TRUE(w.colorPreviewOn);
    EXPECT_EQ(static_cast<TSwatch*>(w.imageColorFrames[strokeIndex])->Colour(), FrameBlue);
    EXPECT_FALSE(w.colorChangeBtn->isEnabled());
    EXPECT_FALSE(w.sbInitGrouping->isEnabled());
    EXPECT_EQ(imagePixels(*w.previewBackupBitmap), grouped);
    EXPECT_EQ(w.WorkingImage(), w.previewBackupBitmap.get());
    for (int y = 0; y < view.Height; y += 3)
        for (int x = 0; x < view.Width; x += 3) {
            const uint32_t real = w.previewBackupBitmap->GetPixel(x, y) & 0xFFFFFF;
            ASSERT_EQ(pixel(view, { x, y }), real == kept ? kept : 0xFFFFFFu) << x << "," << y;
        }
    // The original view parks the preview's frames; the image view brings
    // them and the whitened view back.
    const std::vector<uint8_t> previewed = imagePixels(view);
    click(w.RadioOriginal);
    EXPECT_EQ(w.Image->CurrentBitmap, w.originalBitmap.get());
    EXPECT_EQ(static_cast<TSwatch*>(w.imageColorFrames[strokeIndex])->Colour(), FrameWhite);
    click(w.RadioImage);
    EXPECT_EQ(w.Image->CurrentBitmap, &view);
    EXPECT_EQ(static_cast<TSwatch*>(w.imageColorFrames[strokeIndex])->Colour(), FrameBlue);
    EXPECT_EQ(imagePixels(view), previewed);
    EXPECT_EQ(imagePixels(*w.previewBackupBitmap), grouped);
    // Deselecting the only chosen colour: still the preview, all white.
    QTest::mouseClick(w.imageColorShapes[strokeIndex], Qt::LeftButton);
    EXPECT_TRUE(w.colorPreviewOn);
    std::vector<uint8_t> white(grouped.size(), 255);
    EXPECT_EQ(imagePixels(view), white);
    QTest::mouseClick(w.imageColorShapes[strokeIndex], Qt::LeftButton);

    // Undo of the grouping, made outside the preview: the question; No keeps
    // everything, Yes only leaves the preview.
    answer = mrNo;
    click(w.UndoBtn);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.back(), QStringLiteral("The color preview is on. Leave the preview before undoing this step?"));
    EXPECT_TRUE(w.colorPreviewOn);
    EXPECT_EQ(w.undo->Current(), 0);
    answer = mrYes;
    click(w.UndoBtn);
    EXPECT_FALSE(w.colorPreviewOn);
    EXPECT_EQ(w.undo->Current(), 0) << "nothing undone";
    EXPECT_EQ(imagePixels(view), grouped);
    EXPECT_EQ(static_cast<TSwatch*>(w.imageColorFrames[strokeIndex])->Colour(), FrameWhite);
    answer = mrOk;

    // The pen clean-up under the preview: refused with two filter colours,
    // then cleaning the backup and whitening the view.
    QTest::mouseClick(w.imageColorShapes[strokeIndex], Qt::LeftButton);
    ASSERT_TRUE(w.colorPreviewOn);
    click(w.fileteringButton);
    click(w.UsingPenRemoveBtn);
    ASSERT_TRUE(w.UsingPenRemoveBtn->isChecked());
    ASSERT_FALSE(w.filterBigScaleBtn->isChecked());
    questions.clear();
    const int steps = w.undo->Count();
    clickAt(w, { 60, 165 });
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.back(), QStringLiteral("Choose exactly one filter color first."));
    EXPECT_EQ(w.undo->Count(), steps) << "a refusal records no step";
    // The filter colour: the stroke colour, one pixel picked.
    click(w.filterColorBlockBtn);
    QPoint onStroke;
    // A pixel on the upper edge of a stroke, low enough for the pen above it.
    for (int y = 9; y < view.Height && onStroke.isNull(); ++y)
        for (int x = 1; x < view.Width; ++x)
            if (pixel(view, { x, y }) == kept && pixel(view, { x, y - 1 }) != kept) {
                onStroke = QPoint(x, y);
                break;
            }
    clickAt(w, onStroke, Qt::ShiftModifier);
    ASSERT_EQ(w.filterColors, std::vector<uint32_t> { kept });
    // The pen 8 pixels above the stroke's upper edge: mostly background.
    clickAt(w, onStroke - QPoint(0, 8));
    EXPECT_EQ(w.undo->Count(), steps + 1);
    EXPECT_EQ(w.undo->LastKind(), NewGrouingUndo::kFilter);
    EXPECT_TRUE(w.undo->FlagAt(steps));
    EXPECT_NE(w.previewBackupBitmap->GetPixel(onStroke.x(), onStroke.y()) & 0xFFFFFF, kept)
        << "the real image is cleaned";
    EXPECT_EQ(pixel(view, onStroke), 0xFFFFFFu) << "the view shows the cleaned pixel white";
    const std::vector<uint8_t> cleaned = imagePixels(*w.previewBackupBitmap);

    // The return button: the view is the cleaned image again.
    click(w.returnPreviewBtn);
    EXPECT_FALSE(w.colorPreviewOn);
    EXPECT_EQ(imagePixels(view), cleaned);
    EXPECT_TRUE(w.sbInitGrouping->isEnabled());
    // Undo of the step made under the preview: the backup goes back and
    // becomes the image.
    click(w.UndoBtn);
    EXPECT_EQ(imagePixels(view), grouped);
}

// Pen strokes without a span table are refused with the memory message and
// record nothing.
TEST_F(GroupingSelectionEndToEndTest, APenWithoutItsSpanTableRefusesStrokes)
{
    paintDesign(DesignWidth, DesignHeight);
    PenSpanTableFail = [] { return true; };
    TNewGroupingForm& w = openWorkspace();
    TUnionBitmap& image = *w.imageBitmap;
    click(w.colorChangeBtn);
    clickAt(w, { 120, 165 }, Qt::ShiftModifier);
    clickAt(w, { 3, 3 }, Qt::ShiftModifier);
    const std::vector<uint8_t> before = imagePixels(image);
    questions.clear();
    drag(w, { { 100, 165 }, { 130, 165 } });
    PenSpanTableFail = nullptr;
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.back(), GetMessageText(ErrNoMemory));
    EXPECT_EQ(w.undo->Count(), 0);
    EXPECT_EQ(imagePixels(image), before);
}

} // namespace

// With the pen clean-up down the pen's outline stands in for the pointer: each
// move paints it again at the new place, Ctrl held too, and it goes when the
// pointer leaves the view for the right column.
TEST_F(GroupingSelectionEndToEndTest, ThePenOutlineFollowsThePointerAndLeavesWithIt)
{
    paintDesign(DesignWidth, DesignHeight);
    TNewGroupingForm& w = openWorkspace();
    groupDesign(w);
    click(w.fileteringButton);
    click(w.UsingPenRemoveBtn);
    ASSERT_TRUE(w.UsingPenRemoveBtn->isChecked());
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    w.Image->installEventFilter(&counter);
    const QImage plain = w.Image->grab().toImage();
    const auto moveTo = [&w, &counter](QPoint p, Qt::KeyboardModifiers shift) {
        counter.paints = 0;
        const QPoint view = at(w, p);
        QMouseEvent move(QEvent::MouseMove, view, w.Image->mapToGlobal(view), Qt::NoButton, Qt::NoButton, shift);
        QApplication::sendEvent(w.Image, &move);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.cursorViewPos, view);
        return counter.paints;
    };
    EXPECT_GT(moveTo({ 60, 60 }, Qt::NoModifier), 0) << "the outline is painted at the pointer";
    EXPECT_GT(moveTo({ 80, 70 }, Qt::NoModifier), 0) << "and again where it moves";
    EXPECT_GT(moveTo({ 90, 75 }, Qt::ControlModifier), 0) << "Ctrl held";
    EXPECT_NE(w.Image->grab().toImage(), plain) << "the outline shows";

    // Out to the right column: the outline goes and the pointer is the arrow.
    const QPoint edge = at(w, { w.imageBitmap->Width - 1, 75 });
    ASSERT_LT(edge.x(), w.Image->width());
    QTest::mouseMove(w.Image, edge);
    QCoreApplication::processEvents();
    counter.paints = 0;
    QTest::mouseMove(w.gbZoom, QPoint(w.gbZoom->width() / 2, w.gbZoom->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.pointerOutside);
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(w.Image->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w.Image->grab().toImage(), plain) << "no outline is left at the view's edge";
    w.Image->removeEventFilter(&counter);
}
