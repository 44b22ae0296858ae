// The image assembly as a designer reaches it: the tool opened from the
// palette, a region outlined by clicks, four points clicked (one taken back
// with Backspace) and Enter running Range Modify; then Grid Modify chosen,
// a rectangle dragged, the grid set, two of its corners dragged and run.
// The work-area buttons hand the canvas to the selection and take it back.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "ProgressWatch.h"

#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "repeat/AssembleRange.h"
#include "repeat/ImageAssemble.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QFile>
#include <QToolButton>

namespace {

using namespace lumora::test;

class ImageAssembleEndToEndTest : public FreshAccountTest {
protected:
    QPoint at(int x, int y) const
    {
        return QPoint(window->iMainImage->BitmapToCanvasX(x), window->iMainImage->BitmapToCanvasY(y));
    }
    void click(int x, int y)
    {
        QTest::mouseClick(window->iMainImage, Qt::LeftButton, Qt::NoModifier, at(x, y));
        QApplication::processEvents();
    }
    void drag(QPoint from, QPoint to)
    {
        QWidget* view = window->iMainImage;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        QTest::mouseMove(view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view, at(to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
    }
    // The canvas as the view shows it.
    QImage shown() const { return window->iMainImage->grab().toImage(); }
    uint8_t pixel(int32_t x, int32_t y)
    {
        TUnionBitmap& image = *window->iMainImage->CurrentBitmap;
        return imagePixels(image)[size_t(y) * size_t(image.Width) + size_t(x)];
    }

    // The frame, shown.
    void showFrame()
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }

    // A fresh 256-colour design at zoom 1 with the image assembly open.
    TImageAssembleForm* openTool(TMainForm& frame)
    {
        newDesign(frame, 8);
        window = MainImageForm;
        if (!window)
            return nullptr;
        window->SetZoom(1, 1);
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbImageAssemble), Qt::LeftButton);
        QApplication::processEvents();
        return MainMenuForm->ActiveToolId == tiImageAssemble ? ImageAssembleForm : nullptr;
    }

    TMainForm* frame = nullptr;
    TMainImageForm* window = nullptr;
};

TEST_F(ImageAssembleEndToEndTest, RangeModifyMovesAPieceByClickedPoints)
{
    ASSERT_NO_FATAL_FAILURE(showFrame());
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    window = MainImageForm;
    window->SetZoom(1, 1);
    TUnionBitmap& design = *window->iMainImage->CurrentBitmap;
    ASSERT_GE(design.Width, 170);
    ASSERT_GE(design.Height, 110);
    // A piece of its own values at (40, 30) .. (60, 50); column numbers
    // from x = 100 on; 9 elsewhere.
    ASSERT_TRUE(design.BeginLineAccess());
    for (int32_t y = 0; y < design.Height; ++y) {
        uint8_t* row = design.ReadLine(y);
        for (int32_t x = 0; x < design.Width; ++x)
            row[x] = x >= 40 && x < 60 && y >= 30 && y < 50 ? uint8_t(20 + (x - 40) + 3 * (y - 30))
                : x >= 100 && x < 170                       ? uint8_t(x - 80)
                                                            : 9;
        design.WriteLine(y);
    }
    design.EndLineAccess();
    const std::vector<uint8_t> original = imagePixels(design);
    const auto before = [&](int32_t x, int32_t y) { return original[size_t(y) * size_t(design.Width) + size_t(x)]; };

    QToolButton* sbImageAssemble = MainMenuForm->Button(TToolTag::sbImageAssemble);
    ASSERT_TRUE(sbImageAssemble->isEnabled());
    QTest::mouseClick(sbImageAssemble, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(int(MainMenuForm->ActiveToolId), int(tiImageAssemble));
    TImageAssembleForm* tool = ImageAssembleForm;
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->AssembleMode, TImageAssembleForm::amIdle);
    EXPECT_FALSE(tool->rzchbIASetPoints->isEnabled()) << "no selection yet";

    // The work-area button, then the region outlined by four clicks and X.
    QTest::mouseClick(tool->rzbtIASetWorkArea, Qt::LeftButton);
    ASSERT_EQ(tool->AssembleMode, TImageAssembleForm::amWorkArea);
    activateFrame(*frame);
    click(40, 30);
    click(60, 30);
    click(60, 50);
    click(40, 50);
    QTest::keyClick(window->iMainImage, Qt::Key_X);
    ASSERT_TRUE(window->WorkArea->Mask) << "the region is selected";
    ASSERT_TRUE(tool->rzchbIASetPoints->isEnabled());

    // Four points: p0 and p2 on the piece, p1 and p3 where they land; a
    // wrong third click is taken back with Backspace.
    QTest::mouseClick(tool->rzchbIASetPoints, Qt::LeftButton, Qt::NoModifier, QPoint(8, tool->rzchbIASetPoints->height() / 2));
    ASSERT_EQ(tool->AssembleMode, TImageAssembleForm::amSetPoints);
    activateFrame(*frame);
    click(41, 31);
    click(81, 61);
    click(5, 5);
    QTest::keyClick(window->iMainImage, Qt::Key_Backspace);
    EXPECT_EQ(tool->PointCount, 2);
    EXPECT_FALSE(tool->rzbtRun->isEnabled());
    click(51, 31);
    click(91, 61);
    EXPECT_EQ(tool->PointCount, 4);
    EXPECT_TRUE(tool->rzbtRun->isEnabled());
    QTest::keyClick(window->iMainImage, Qt::Key_Return);
    EXPECT_EQ(pixel(81, 61), before(41, 31)) << "p0 landed on p1";
    EXPECT_EQ(pixel(99, 79), before(59, 49));
    EXPECT_EQ(pixel(45, 35), 1) << "the old place is background";
    EXPECT_EQ(tool->AssembleMode, TImageAssembleForm::amIdle);

    // Grid Modify from its button: the kind changes and the selection goes.
    QTest::mouseClick(tool->rzbtIARepeat, Qt::LeftButton);
    EXPECT_EQ(tool->AssembleKind, 1);
    EXPECT_EQ(tool->AssembleMode, TImageAssembleForm::amWorkArea);
    EXPECT_FALSE(window->WorkArea->Mask);

    QTest::mouseClick(sbImageAssemble, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(int(MainMenuForm->ActiveToolId), int(tiNone));
}

TEST_F(ImageAssembleEndToEndTest, RangeWorkAreaButtonGivesTheCanvasToTheSelectionWhileDown)
{
    ASSERT_NO_FATAL_FAILURE(showFrame());
    TImageAssembleForm* tool = openTool(*frame);
    ASSERT_NE(tool, nullptr);
    const std::vector<uint8_t> original = imagePixels(*window->iMainImage->CurrentBitmap);
    const auto outline = [this] {
        click(40, 30);
        click(60, 30);
        click(60, 50);
        click(40, 50);
        QTest::keyClick(window->iMainImage, Qt::Key_X);
        QApplication::processEvents();
    };

    // Up: the canvas takes no outline, nor is anything painted.
    ASSERT_FALSE(tool->rzbtIASetWorkArea->isChecked());
    activateFrame(*frame);
    outline();
    EXPECT_FALSE(window->WorkArea->Mask);
    EXPECT_EQ(imagePixels(*window->iMainImage->CurrentBitmap), original);

    // Down: the outline selects, and "Set Points" opens up.
    QTest::mouseClick(tool->rzbtIASetWorkArea, Qt::LeftButton);
    EXPECT_TRUE(tool->rzbtIASetWorkArea->isChecked());
    activateFrame(*frame);
    outline();
    ASSERT_TRUE(window->WorkArea->Mask);
    EXPECT_TRUE(tool->rzchbIASetPoints->isEnabled());

    // Up again: "Set Points" closes, and the selection stays as it was.
    QTest::mouseClick(tool->rzbtIASetWorkArea, Qt::LeftButton);
    EXPECT_EQ(tool->AssembleMode, TImageAssembleForm::amIdle);
    EXPECT_FALSE(tool->rzchbIASetPoints->isEnabled());
    EXPECT_TRUE(window->WorkArea->Mask);
}

TEST_F(ImageAssembleEndToEndTest, GridModifyStretchesADraggedRectangleByDraggedCorners)
{
    ASSERT_NO_FATAL_FAILURE(showFrame());
    TImageAssembleForm* tool = openTool(*frame);
    ASSERT_NE(tool, nullptr);
    TUnionBitmap& design = *window->iMainImage->CurrentBitmap;
    ASSERT_GE(design.Width, 100);
    ASSERT_GE(design.Height, 70);
    // Column numbers inside (40, 30) .. (60, 50), 9 elsewhere.
    ASSERT_TRUE(design.BeginLineAccess());
    for (int32_t y = 0; y < design.Height; ++y) {
        uint8_t* row = design.ReadLine(y);
        for (int32_t x = 0; x < design.Width; ++x)
            row[x] = x >= 40 && x < 60 && y >= 30 && y < 50 ? uint8_t(x - 20) : 9;
        design.WriteLine(y);
    }
    design.EndLineAccess();
    const std::vector<uint8_t> original = imagePixels(design);

    // Grid Modify: its work-area button is down; up, a drag selects nothing.
    QTest::mouseClick(tool->rzbtIARepeat, Qt::LeftButton);
    ASSERT_EQ(tool->AssembleKind, 1);
    ASSERT_TRUE(tool->rzbtIAWorkArea->isChecked());
    QTest::mouseClick(tool->rzbtIAWorkArea, Qt::LeftButton);
    EXPECT_EQ(tool->AssembleMode, TImageAssembleForm::amIdle);
    activateFrame(*frame);
    drag(QPoint(40, 30), QPoint(59, 49));
    EXPECT_FALSE(window->WorkArea->Mask);
    EXPECT_FALSE(tool->rzbtIASetGrid->isEnabled());

    // Down: the dragged rectangle is the selection and the grid can be set.
    QTest::mouseClick(tool->rzbtIAWorkArea, Qt::LeftButton);
    activateFrame(*frame);
    drag(QPoint(40, 30), QPoint(59, 49));
    ASSERT_TRUE(window->WorkArea->Mask);
    EXPECT_EQ(window->WorkArea->Bounds, QRect(40, 30, 20, 20));
    ASSERT_TRUE(tool->rzbtIASetGrid->isEnabled());
    QTest::mouseClick(tool->rzbtIASetGrid, Qt::LeftButton);
    EXPECT_EQ(tool->AssembleMode, TImageAssembleForm::amGridSet);
    ASSERT_TRUE(tool->rzbtIAModifyGrid->isEnabled());
    QTest::mouseClick(tool->rzbtIAModifyGrid, Qt::LeftButton);
    EXPECT_EQ(tool->AssembleMode, TImageAssembleForm::amGridModify);

    // Both right corners dragged 20 to the right, one grabbed 2 pixels off.
    activateFrame(*frame);
    drag(QPoint(60, 30), QPoint(80, 30));
    drag(QPoint(62, 48), QPoint(80, 50));
    EXPECT_EQ(tool->Lattice.Current(QPoint(60, 30)), QPoint(80, 30));
    EXPECT_EQ(tool->Lattice.Current(QPoint(60, 50)), QPoint(80, 50));
    EXPECT_EQ(imagePixels(design), original) << "dragging only moves the grid";
    ASSERT_TRUE(tool->rzbtRun->isEnabled());
    QTest::mouseClick(tool->rzbtRun, Qt::LeftButton);
    QApplication::processEvents();

    // The cell is twice as wide: column 40 + 2k shows source column 40 + k.
    const struct {
        QPoint at;
        uint8_t shows;
    } probes[] = { { { 40, 30 }, 20 }, { { 42, 35 }, 21 }, { { 61, 40 }, 30 }, { { 79, 49 }, 39 },
        { { 50, 55 }, 9 }, { { 30, 40 }, 9 } };
    for (const auto& p : probes)
        EXPECT_EQ(pixel(p.at.x(), p.at.y()), p.shows) << p.at.x() << ", " << p.at.y();
    EXPECT_EQ(tool->AssembleMode, TImageAssembleForm::amIdle);

    // One step: Ctrl+Z brings the design back.
    QTest::keyClick(window->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(imagePixels(*window->iMainImage->CurrentBitmap), original);
}

// The marks over the canvas as the view shows them: every set point's
// square and every segment whose ends are set, after each click; none of
// them once the points are set again or Grid Modify is chosen.
TEST_F(ImageAssembleEndToEndTest, PointMarksShowWhatIsSetAfterEachClick)
{
    ASSERT_NO_FATAL_FAILURE(showFrame());
    TImageAssembleForm* tool = openTool(*frame);
    ASSERT_NE(tool, nullptr);
    // To Grid Modify and back: Range Modify's selection is ready at once.
    QTest::mouseClick(tool->rzbtIARepeat, Qt::LeftButton);
    QTest::mouseClick(tool->rzbtIAMerge, Qt::LeftButton);
    ASSERT_EQ(tool->AssembleKind, 0);
    ASSERT_EQ(tool->AssembleMode, TImageAssembleForm::amWorkArea);
    activateFrame(*frame);
    click(40, 30);
    click(60, 30);
    click(60, 50);
    click(40, 50);
    QTest::keyClick(window->iMainImage, Qt::Key_X);
    ASSERT_TRUE(window->WorkArea->Mask);
    const auto setPoints = [&] {
        QTest::mouseClick(
            tool->rzchbIASetPoints, Qt::LeftButton, Qt::NoModifier, QPoint(8, tool->rzchbIASetPoints->height() / 2));
        activateFrame(*frame);
    };
    setPoints();
    ASSERT_EQ(tool->AssembleMode, TImageAssembleForm::amSetPoints);
    const QImage clean = shown();

    // No segment passes a square's top-left corner, and no square or index
    // lies near the middle of a segment.
    const QPoint points[4] = { { 41, 31 }, { 101, 71 }, { 71, 31 }, { 131, 71 } };
    const auto corner = [&](int i) { return at(points[i].x(), points[i].y()) - QPoint(4, 4); };
    const auto marked = [&](const QImage& view, QPoint p) { return view.pixel(p) != clean.pixel(p); };
    // Whether the segment i-j shows: a pixel near its middle differs.
    const auto joined = [&](const QImage& view, int i, int j) {
        const QPoint m = (at(points[i].x(), points[i].y()) + at(points[j].x(), points[j].y())) / 2;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (marked(view, m + QPoint(dx, dy)))
                    return true;
        return false;
    };
    const std::pair<int, int> segments[] = { { 0, 1 }, { 1, 3 }, { 2, 3 }, { 0, 2 } };
    for (int n = 1; n <= 4; ++n) {
        click(points[n - 1].x(), points[n - 1].y());
        // Two looks: a repaint between them must not change what shows.
        for (int look = 0; look < 2; ++look) {
            const QImage view = shown();
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(marked(view, corner(i)), i < n) << "point " << i << " after " << n << " clicks";
            for (const auto& [i, j] : segments)
                EXPECT_EQ(joined(view, i, j), i < n && j < n)
                    << "segment " << i << "-" << j << " after " << n << " clicks";
        }
    }

    // Set Points again: the old marks go.
    setPoints();
    ASSERT_EQ(tool->AssembleMode, TImageAssembleForm::amWorkArea);
    setPoints();
    ASSERT_EQ(tool->AssembleMode, TImageAssembleForm::amSetPoints);
    ASSERT_EQ(tool->PointCount, 0);
    QImage view = shown();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(marked(view, corner(i))) << "point " << i << " after Set Points again";
    for (const auto& [i, j] : segments)
        EXPECT_FALSE(joined(view, i, j)) << "segment " << i << "-" << j << " after Set Points again";

    // Points set, then Grid Modify: no mark stays.
    for (const QPoint& p : points)
        click(p.x(), p.y());
    QTest::mouseClick(tool->rzbtIARepeat, Qt::LeftButton);
    ASSERT_EQ(tool->AssembleKind, 1);
    view = shown();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(marked(view, corner(i))) << "point " << i << " after Grid Modify";
    for (const auto& [i, j] : segments)
        EXPECT_FALSE(joined(view, i, j)) << "segment " << i << "-" << j << " after Grid Modify";
}

// A dragged grid corner: the grid shows at the corners' places of the
// moment, during the drag and after it; no edge of a place passed stays.
TEST_F(ImageAssembleEndToEndTest, TheGridShowsOnlyWhereItsCornersAre)
{
    ASSERT_NO_FATAL_FAILURE(showFrame());
    TImageAssembleForm* tool = openTool(*frame);
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(tool->rzbtIARepeat, Qt::LeftButton);
    ASSERT_TRUE(tool->rzbtIAWorkArea->isChecked());
    activateFrame(*frame);
    drag(QPoint(40, 30), QPoint(59, 49));
    ASSERT_TRUE(window->WorkArea->Mask);
    // Right of the rectangle nothing is drawn yet.
    const QImage clean = shown();
    const auto drawn = [&](const QImage& view, int x, int y) {
        const QPoint p = at(x, y);
        return view.pixel(p) != clean.pixel(p);
    };
    QTest::mouseClick(tool->rzbtIASetGrid, Qt::LeftButton);
    QTest::mouseClick(tool->rzbtIAModifyGrid, Qt::LeftButton);
    ASSERT_EQ(tool->AssembleMode, TImageAssembleForm::amGridModify);
    activateFrame(*frame);

    // The top-right corner taken from (60, 30) to (70, 30), then to (80, 30).
    QWidget* view = window->iMainImage;
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(60, 30));
    QTest::mouseMove(view, at(70, 30));
    QApplication::processEvents();
    const QImage during = shown();
    EXPECT_TRUE(drawn(during, 65, 40)) << "the right edge at the corner's place of the moment";
    EXPECT_TRUE(drawn(during, 68, 30)) << "the top edge reaches the corner";
    EXPECT_FALSE(drawn(during, 75, 30)) << "nothing beyond the corner";
    QTest::mouseMove(view, at(80, 30));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(80, 30));
    QApplication::processEvents();
    ASSERT_EQ(tool->Lattice.Current(QPoint(60, 30)), QPoint(80, 30));
    // Two looks: a repaint between them must not change what shows.
    for (int look = 0; look < 2; ++look) {
        const QImage after = shown();
        EXPECT_TRUE(drawn(after, 70, 40)) << "the right edge where the corner is";
        EXPECT_TRUE(drawn(after, 75, 30)) << "the top edge reaches the corner";
        EXPECT_FALSE(drawn(after, 65, 40)) << "the right edge of the corner's passing place";
    }
}

// A range run shows on the status bar as it turns, erases and pastes, row
// by row, and leaves the bar clear.
TEST_F(ImageAssembleEndToEndTest, ARangeRunFillsTheStatusBarAndClearsIt)
{
    ASSERT_NO_FATAL_FAILURE(showFrame());
    TImageAssembleForm* tool = openTool(*frame);
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(StatusProgress, nullptr);
    QTest::mouseClick(tool->rzbtIASetWorkArea, Qt::LeftButton);
    activateFrame(*frame);
    click(20, 10);
    click(100, 10);
    click(100, 90);
    click(20, 90);
    QTest::keyClick(window->iMainImage, Qt::Key_X);
    ASSERT_TRUE(window->WorkArea->Mask);
    QTest::mouseClick(tool->rzchbIASetPoints, Qt::LeftButton, Qt::NoModifier, QPoint(8, tool->rzchbIASetPoints->height() / 2));
    activateFrame(*frame);
    click(21, 11);
    click(31, 21);
    click(61, 11);
    click(71, 21);
    ASSERT_TRUE(tool->rzbtRun->isEnabled());

    const int steps = window->Undo->Count();
    lumora::test::ProgressWatch watch(MainForm->StatusBar);
    QTest::keyClick(window->iMainImage, Qt::Key_Return);
    ASSERT_EQ(window->Undo->Count(), steps + 1) << "the run was made";
    const int full = lumora::test::ProgressWatch::FullBlocks();
    ASSERT_GT(full, 6);
    EXPECT_EQ(watch.MostBlocks, full) << "the bar filled";
    // Each step moves the bar row by row: no move draws a step's third at once.
    EXPECT_LT(watch.LongestMoveAbove(0), full / 3) << "moves " << watch.MovesWithin(full);
    EXPECT_FALSE(watch.BlocksShown()) << "the bar is cleared";
    EXPECT_EQ(StatusProgress->Position, 0);
}

// The old place that cannot be read as it is erased: the record in the
// error log, the memory message, and the run stops with the design, its
// history and its changed mark as they were.
TEST_F(ImageAssembleEndToEndTest, AnEraseThatCannotReadTheImageStopsTheRun)
{
    ASSERT_NO_FATAL_FAILURE(showFrame());
    TImageAssembleForm* tool = openTool(*frame);
    ASSERT_NE(tool, nullptr);
    const std::vector<uint8_t> original = imagePixels(*window->iMainImage->CurrentBitmap);
    const int steps = window->Undo->Count();
    const bool modified = window->Modified;

    QTest::mouseClick(tool->rzbtIASetWorkArea, Qt::LeftButton);
    activateFrame(*frame);
    click(40, 30);
    click(60, 30);
    click(60, 50);
    click(40, 50);
    QTest::keyClick(window->iMainImage, Qt::Key_X);
    ASSERT_TRUE(window->WorkArea->Mask);
    QTest::mouseClick(tool->rzchbIASetPoints, Qt::LeftButton, Qt::NoModifier, QPoint(8, tool->rzchbIASetPoints->height() / 2));
    activateFrame(*frame);
    click(41, 31);
    click(81, 61);
    click(51, 31);
    click(91, 61);
    ASSERT_TRUE(tool->rzbtRun->isEnabled());

    const QString log = ErrorLogFileName();
    QFile::remove(log);
    Messages.clear();
    AssembleEraseFails = [] { return true; };
    QTest::keyClick(window->iMainImage, Qt::Key_Return);
    AssembleEraseFails = nullptr;
    EXPECT_EQ(Messages, QStringList { GetMessageText(ErrNoMemory) });
    EXPECT_EQ(imagePixels(*window->iMainImage->CurrentBitmap), original);
    EXPECT_EQ(window->Undo->Count(), steps) << "no step of a run that stopped";
    EXPECT_EQ(window->Modified, modified);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.toStdString();
    const QByteArray bytes = file.readAll();
    const QString record(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(record.contains(QStringLiteral("EraseWorkAreaIn")));
}

} // namespace
