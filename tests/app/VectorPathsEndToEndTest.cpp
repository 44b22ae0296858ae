// Paths reshaped and cut as a user does it in the vector tool: a drawn
// rectangle's corner dragged with Direct Select, an anchor added and
// deleted, the path cut open and split with the Knife, its ends picked with
// the lasso and joined again from the popup, two squares merged and
// intersected from the cutting panel, each step taken back by Ctrl+Z; what
// the view shows follows.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QPushButton>
#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorPathsEndToEnd : public VectorCanvasTest {
protected:
    TVectorForm& openWithSquare()
    {
        openVectorTool();
        press(VectorForm->sbRect);
        drag({ 20, 20 }, { 80, 80 });
        EXPECT_EQ(objects().size(), 1u);
        return *VectorForm;
    }
    static TVecData& path(size_t i = 0) { return *objects().at(i); }
    static std::vector<QPointF> anchors(const TVecData& p)
    {
        std::vector<QPointF> all;
        for (size_t i = 0; i < p.Points.size(); i += 3)
            all.push_back(p.Points[i]);
        return all;
    }
    // The view's colour at a document pixel.
    static QColor shown(const QPoint& p) { return canvas()->grab().toImage().pixelColor(at(p)); }
    static void pressTool(int tag) { press(VectorForm->ToolButtons.at(tag)); }
};

TEST_F(VectorPathsEndToEnd, PointToolsDragAddDeleteKnifeAndJoin)
{
    TVectorForm& form = openWithSquare();
    const QColor paper = shown({ 50, 10 });
    press(form.sbObjectEdit);
    click({ 20, 50 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));

    // Direct Select: the top-left corner dragged out; the closing anchor
    // goes with it and one Ctrl+Z takes the drag back.
    pressTool(51);
    drag({ 20, 20 }, { 10, 12 });
    EXPECT_EQ(path().Points.front(), QPointF(10, 12));
    EXPECT_EQ(path().Points.back(), QPointF(10, 12));
    EXPECT_EQ(path().Points[3], QPointF(80, 20));
    EXPECT_NE(shown({ 10, 12 }), paper);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(path().Points.front(), QPointF(20, 20));

    // Point Add on the bottom edge, Point Delete on that anchor.
    pressTool(53);
    click({ 50, 80 });
    ASSERT_EQ(path().Count, 5);
    EXPECT_EQ(anchors(path())[3], QPointF(50, 80));
    pressTool(54);
    click({ 50, 80 });
    EXPECT_EQ(path().Count, 4);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(path().Count, 5);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(path().Count, 4);

    // The Knife opens the closed path on its right edge, then splits it
    // on its bottom edge.
    pressTool(55);
    click({ 80, 50 });
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_FALSE(path().Closed);
    EXPECT_EQ(path().Points.front(), QPointF(80, 50));
    EXPECT_EQ(path().Points.back(), QPointF(80, 50));
    click({ 40, 80 });
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_NEAR(path(0).Points.back().x(), 40, 0.5);
    EXPECT_EQ(path(0).Points.back(), path(1).Points.front());
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_FALSE(path().Closed);

    // The lasso picks both ends where the path was opened; Join closes it.
    pressTool(56);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 74, 44 }));
    for (const QPoint& p : { QPoint(86, 44), QPoint(86, 56), QPoint(74, 56), QPoint(74, 45) }) {
        QMouseEvent move(QEvent::MouseMove, at(p), canvas()->mapToGlobal(at(p)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
    }
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 74, 45 }));
    QCoreApplication::processEvents();
    EXPECT_EQ(path().PointFlags[0] & 1, 1);
    popupItem({ 80, 50 }, form.VectorPopupMenu->PopupJoin);
    EXPECT_TRUE(path().Closed);
    EXPECT_EQ(path().Count, 5);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Joining with one point picked is refused with a message.
    pressTool(51);
    click({ 20, 80 });
    popupItem({ 20, 80 }, form.VectorPopupMenu->PopupJoin);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(path().Closed);

    // The path now runs (80, 50), (80, 80), (20, 80), (20, 20), (80, 20).
    // Average, horizontal: two picked corners share their mean y.
    drag({ 80, 80 }, { 80, 70 });
    click({ 20, 80 });
    click({ 80, 70 }, Qt::ShiftModifier);
    popupItem({ 20, 80 }, form.VectorPopupMenu->AverageItems[0], form.VectorPopupMenu->PopupAverage);
    EXPECT_EQ(anchors(path())[1], QPointF(80, 75));
    EXPECT_EQ(anchors(path())[2], QPointF(20, 75));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(anchors(path())[1], QPointF(80, 70));
    EXPECT_EQ(anchors(path())[2], QPointF(20, 80));

    // Convert Direction pulls symmetric handles out of the corner at
    // (80, 20); a click puts them back on it.
    pressTool(52);
    drag({ 80, 20 }, { 90, 10 });
    EXPECT_EQ(path().Points[13], QPointF(90, 10));
    EXPECT_EQ(path().Points[11], QPointF(70, 30));
    click({ 80, 20 });
    EXPECT_EQ(path().Points[13], QPointF(80, 20));
    EXPECT_EQ(path().Points[11], QPointF(80, 20));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(path().Points[13], QPointF(90, 10));
}

TEST_F(VectorPathsEndToEnd, BackspaceTakesTheLastSegmentOfALineBack)
{
    TVectorForm& form = openWithSquare();
    press(form.sbLine);
    for (const QPoint& p : { QPoint(100, 20), QPoint(150, 20), QPoint(150, 60) })
        click(p);
    key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(path(1).Count, 1);
    EXPECT_EQ(path(1).Points.back(), QPointF(150, 20));
    // Taking back every anchor leaves nothing.
    click({ 100, 100 });
    click({ 150, 100 });
    for (int i = 0; i < 2; ++i)
        key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    EXPECT_EQ(objects().size(), 2u);
}

TEST_F(VectorPathsEndToEnd, CuttingPanelMergesAndIntersectsTwoSquares)
{
    TVectorForm& form = openWithSquare();
    drag({ 50, 50 }, { 110, 110 });
    ASSERT_EQ(objects().size(), 2u);
    const QColor paper = shown({ 150, 10 });
    const QColor ink = shown({ 80, 40 });
    ASSERT_NE(ink, paper);
    press(form.sbObjectEdit);
    click({ 20, 50 });
    click({ 110, 80 }, Qt::ShiftModifier);
    ASSERT_EQ(selected(), (std::vector<int> { 0, 1 }));
    press(form.ToolButtons.at(CuttingTag));
    ASSERT_TRUE(form.CuttingPanel->isVisible());

    // Merge: one outline round both; the inner edges are gone from the view.
    press(form.sbMerge);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_TRUE(path().Closed);
    EXPECT_EQ(path().Bounds, (TileRect { 20, 20, 110, 110 }));
    click({ 200, 150 });  // nothing selected: the view shows the ink alone
    EXPECT_EQ(shown({ 80, 70 }), paper);
    EXPECT_EQ(shown({ 70, 50 }), paper);
    EXPECT_EQ(shown({ 80, 40 }), ink);
    EXPECT_EQ(shown({ 110, 90 }), ink);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    click({ 200, 150 });
    EXPECT_EQ(shown({ 80, 70 }), ink);

    // Make intersection: both kept, their common square above them.
    click({ 20, 50 });
    click({ 110, 80 }, Qt::ShiftModifier);
    press(form.ToolButtons.at(CuttingTag));
    press(form.sbMakeIntersection);
    ASSERT_EQ(objects().size(), 3u);
    EXPECT_EQ(path(2).Bounds, (TileRect { 50, 50, 80, 80 }));
    EXPECT_EQ(path(0).Bounds, (TileRect { 50, 50, 110, 110 }));
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(path(0).Bounds, (TileRect { 20, 20, 80, 80 }));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // One path selected: the message, nothing changed.
    click({ 20, 50 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    press(form.ToolButtons.at(CuttingTag));
    press(form.sbCutFront);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(MessageCaptions.value(0), QStringLiteral("Information"));
    EXPECT_EQ(objects().size(), 2u);
}

TEST_F(VectorPathsEndToEnd, FloatingCopiesFollowThePointerAndAClickPlacesThem)
{
    TVectorForm& form = openWithSquare();
    const QColor paper = shown({ 150, 70 });
    press(form.sbObjectEdit);
    click({ 20, 50 });
    press(form.ToolButtons.at(MoveCopyTag));
    ASSERT_TRUE(form.MoveCopyPanel->isVisible());
    EXPECT_TRUE(form.btCut->isEnabled());

    // Copy, then the pointer carries the copy; a click puts it down centred
    // on the pointer.
    press(form.btCopy);
    ASSERT_EQ(objects().size(), 2u);
    QTest::mouseMove(canvas(), at({ 140, 90 }));
    QTest::mouseMove(canvas(), at({ 150, 100 }));
    QCoreApplication::processEvents();
    EXPECT_EQ(path(1).Bounds, (TileRect { 120, 70, 180, 130 }));
    click({ 150, 100 });
    EXPECT_EQ(path(1).Bounds, (TileRect { 120, 70, 180, 130 }));
    EXPECT_EQ(path(0).Bounds, (TileRect { 20, 20, 80, 80 }));
    click({ 200, 170 });
    EXPECT_NE(shown({ 150, 70 }), paper);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(shown({ 150, 70 }), paper);

    // Reverse Copy mirrors left to right; Esc takes the floating copy back.
    click({ 20, 50 });
    press(form.btReverseCopy);
    ASSERT_EQ(objects().size(), 2u);
    key(Qt::Key_Escape);
    EXPECT_EQ(objects().size(), 1u);
    // The popup's Reverse Copy does the same; a click puts the copy down.
    click({ 20, 50 });
    popupItem({ 20, 50 }, form.VectorPopupMenu->ReverseCopy);
    ASSERT_EQ(objects().size(), 2u);
    click({ 150, 100 });
    EXPECT_EQ(path(1).Bounds, (TileRect { 120, 70, 180, 130 }));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// While a mirror edit holds the design its layer shows objects burned in
// for the edit: the Image menu's filters wait for the edit to end.
TEST_F(VectorPathsEndToEnd, FiltersWaitForAMirrorEditToEnd)
{
    openWithSquare();
    ASSERT_TRUE(enabledInMenu(*MainForm, MainForm->ImageItem, MainForm->GrayScaleItem));
    QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(MainImageForm->VectorState.MirrorOn);
    for (QAction* item : { MainForm->GrayScaleItem, MainForm->IEMosaicItem, MainForm->IEEdgeEnhanceItem })
        EXPECT_FALSE(enabledInMenu(*MainForm, MainForm->ImageItem, item)) << item->text().toStdString();
}

// A mirror edit stands on its own: a step undone before it is not redone
// inside it, by the Edit menu or Ctrl+Y.
TEST_F(VectorPathsEndToEnd, AMirrorEditRedoesNothingFromBeforeIt)
{
    openWithSquare();
    drag({ 100, 20 }, { 120, 60 });
    ASSERT_EQ(objects().size(), 2u);
    QTest::keyClick(canvas(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(objects().size(), 1u);
    ASSERT_TRUE(enabledInMenu(*MainForm, MainForm->EditItem, MainForm->ERedoItem));
    QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(MainImageForm->VectorState.MirrorOn);
    const size_t during = objects().size();
    EXPECT_FALSE(enabledInMenu(*MainForm, MainForm->EditItem, MainForm->ERedoItem));
    QTest::keyClick(canvas(), Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(objects().size(), during) << "Ctrl+Y brought back a step from before the edit";
    EXPECT_TRUE(MainImageForm->VectorState.MirrorOn);
}

TEST_F(VectorPathsEndToEnd, MirrorEditingKeepsOrRestores)
{
    TVectorForm& form = openWithSquare();  // A (20, 20, 80, 80)
    drag({ 100, 20 }, { 120, 60 });        // B
    drag({ 20, 100 }, { 60, 140 });        // C
    ASSERT_EQ(objects().size(), 3u);
    press(form.sbObjectEdit);
    click({ 120, 40 });
    ASSERT_EQ(selected(), (std::vector<int> { 1 }));
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> before = imagePixels(image);
    std::vector<TMsgDlgButtons> asked;
    int answer = mrNo;
    // Answers the questions of this test; the fixture's handler is back
    // when the test ends.
    struct Answering {
        TMessageDialogHandler previous;
        ~Answering() { SetMessageDialogHandler(previous); }
    } answering { SetMessageDialogHandler([&](const TMessageRequest& request) {
        asked.push_back(request.Buttons);
        return answer;
    }) };
    auto mirrorButton = [] {
        QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
        QCoreApplication::processEvents();
    };

    // Start: A and C are drawn into the image, B alone stays an object.
    ASSERT_TRUE(MainImageForm->sbVertical->isEnabled());
    mirrorButton();
    ASSERT_TRUE(form.MirrorEditing());
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(path().Bounds, (TileRect { 100, 20, 120, 60 }));
    EXPECT_FALSE(imagePixels(image) == before);
    // No: the three objects and the image as they were.
    mirrorButton();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0] & mbCancel);
    EXPECT_FALSE(form.MirrorEditing());
    ASSERT_EQ(objects().size(), 3u);
    EXPECT_EQ(path(1).Bounds, (TileRect { 100, 20, 120, 60 }));
    EXPECT_TRUE(imagePixels(image) == before);

    // Yes with the axis placed at x = 140: B and its mirror image.
    click({ 120, 40 });
    mirrorButton();
    click({ 140, 100 });
    EXPECT_EQ(MainImageForm->MirrorAxisX, 140);
    // A line drawn from the axis joins its mirror image at the finish.
    press(form.sbLine);
    click({ 142, 100 });
    click({ 110, 130 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 2u);
    press(form.sbObjectEdit);
    answer = mrYes;
    mirrorButton();
    ASSERT_EQ(objects().size(), 5u);
    EXPECT_EQ(path(2).Bounds, (TileRect { 100, 20, 120, 60 }));
    EXPECT_EQ(anchors(path(3)), (std::vector<QPointF> { { 170, 130 }, { 140, 100 }, { 110, 130 } }));
    EXPECT_EQ(path(4).Bounds, (TileRect { 160, 20, 180, 60 }));
    EXPECT_TRUE(imagePixels(image) == before);
    // One undo step; what came before the edit is out of reach.
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 3u);
    EXPECT_EQ(path(2).Bounds, (TileRect { 20, 100, 60, 140 }));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 3u);

    // A pattern-filled object in the selection keeps the buttons off.
    click({ 120, 40 });
    ASSERT_TRUE(MainImageForm->sbVertical->isEnabled());
    objects()[1]->HasPattern = 1;
    click({ 120, 40 });
    EXPECT_FALSE(MainImageForm->sbVertical->isEnabled());
    EXPECT_FALSE(MainImageForm->sbHorizontal->isEnabled());
    objects()[1]->HasPattern = 0;

    // Closing the tool during an edit asks Yes or No only.
    click({ 20, 50 });
    ASSERT_TRUE(MainImageForm->sbVertical->isEnabled());
    mirrorButton();
    ASSERT_TRUE(form.MirrorEditing());
    asked.clear();
    answer = mrNo;
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0] & mbCancel);
    EXPECT_EQ(objects().size(), 3u);
    EXPECT_TRUE(imagePixels(image) == before);
}

TEST_F(VectorPathsEndToEnd, OutlineCopiesFromTheSprayPanel)
{
    TVectorForm& form = openWithSquare();
    MainImageForm->UnitType = 0;  // margins in dots
    const QColor paper = shown({ 50, 5 });
    press(form.sbObjectEdit);
    click({ 20, 50 });
    press(form.ToolButtons.at(SprayTag));
    ASSERT_TRUE(form.pnOutline->isVisible());
    EXPECT_TRUE(form.sbSprayImage->isEnabled());
    EXPECT_TRUE(form.sbSprayMotive->isEnabled());
    auto type = [](QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    type(form.edCount, "2");
    type(form.edMargin, "10");
    press(form.btOutlineRun);
    ASSERT_EQ(objects().size(), 3u) << Messages.join('\n').toStdString();
    EXPECT_EQ(path(0).Bounds, (TileRect { 0, 0, 100, 100 }));
    EXPECT_EQ(path(1).Bounds, (TileRect { 10, 10, 90, 90 }));
    EXPECT_EQ(path(2).Bounds, (TileRect { 20, 20, 80, 80 }));
    EXPECT_EQ(path(0).GroupCode, path(1).GroupCode);
    click({ 200, 150 });
    EXPECT_NE(shown({ 50, 10 }), paper);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(shown({ 50, 10 }), paper);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // The margin must lie below twice the document window's larger side.
    click({ 20, 50 });
    MainImageForm->resize(800, 600);
    const struct {
        const char* typed;
        size_t objectsAfter;
        const char* warning;  // the end of the warning, or none
    } margins[] = { { "0", 1, " (1 ~ 1600)" }, { "1600", 1, " (1 ~ 1600)" }, { "1599", 2, nullptr } };
    for (const auto& m : margins) {
        SCOPED_TRACE(m.typed);
        Messages.clear();
        type(form.edCount, "1");
        type(form.edMargin, m.typed);
        press(form.btOutlineRun);
        EXPECT_EQ(objects().size(), m.objectsAfter);
        if (m.warning) {
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_TRUE(Messages[0].endsWith(QLatin1String(m.warning))) << Messages[0].toStdString();
        } else
            EXPECT_TRUE(Messages.isEmpty());
    }
    // In inches at 300 dpi the limit shows as whole inches.
    key(Qt::Key_Z, Qt::ControlModifier);
    click({ 20, 50 });
    MainImageForm->UnitType = 1;
    MainImageForm->CanvasSize.DPI = 300;
    Messages.clear();
    type(form.edMargin, "6");
    press(form.btOutlineRun);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].endsWith(QLatin1String(" (1 ~ 5)"))) << Messages[0].toStdString();
}

} // namespace
