// The vector tool's edits as a user makes them with mouse and keys: objects
// floating from Move, Copy or Ctrl+V are taken back when the tool closes or
// another design comes up, they alone, and the history waits while they
// float; arrow keys nudge picked points; a scale drag shows the selection
// once and leaves no preview behind; a floating picture of the Move/Copy
// tool lies above the objects; Average keeps a closed path closed; a new
// dash style or length starts a new line; the rubber band shows the pen's
// line ends; First Point fills a text.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "colour/Palette.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "pens/Shape.h"
#include "vector/VectorUndo.h"
#include "vectortool/VecDraw.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace {

using namespace lumora::test;

constexpr int MoveCopyTag = 32;
constexpr int DirectSelectTag = 51;

class VectorEditInputEndToEnd : public VectorCanvasTest {
protected:
    static QImage view() { return canvas()->grab().toImage(); }
    static QColor shown(const QPoint& p) { return view().pixelColor(at(p)); }
    // The pointer moved over the canvas, the button held or not.
    static void moveTo(const QPoint& p, Qt::MouseButtons held = Qt::NoButton)
    {
        QMouseEvent move(QEvent::MouseMove, at(p), canvas()->mapToGlobal(at(p)), Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
        QCoreApplication::processEvents();
    }
    // The vector tool opened with a 40 x 30 rectangle at (20, 20) drawn
    // and selected in Object Edit.
    TVectorForm& selectedRectangle()
    {
        TVectorForm& form = openVectorTool();
        selectNewRectangle(form);
        return form;
    }
    // The same in a new design of the frame already up.
    TVectorForm& selectedRectangleInNewDesign()
    {
        if (VectorForm)
            toggleVectorTool();
        newSmallDesign(24);
        pickColour(2);
        toggleVectorTool();
        EXPECT_NE(VectorForm, nullptr);
        selectNewRectangle(*VectorForm);
        return *VectorForm;
    }
    static void selectNewRectangle(TVectorForm& form)
    {
        press(form.sbRect);
        drag({ 20, 20 }, { 60, 50 });
        press(form.sbObjectEdit);
        click({ 40, 20 });
        EXPECT_EQ(selected(), (std::vector<int> { 0 }));
    }
    // Move on the Move/Copy panel: the selection floats with the pointer.
    static void floatByMove(const QPoint& to)
    {
        press(VectorForm->ToolButtons.at(MoveCopyTag));
        press(VectorForm->btCut);
        moveTo(to);
        ASSERT_TRUE(MainImageForm->VectorState.FloatingActive);
    }
    static void toggleVectorTool() { press(MainMenuForm->Button(TToolTag::sbVector)); }
    static VQVectorUndo& history() { return VecDraw->UndoOf(*MainImageForm); }
    // The window made active, as a window manager does on a click.
    static void activate(QWidget* window)
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // A key as a user types it: to the focus widget of the active window.
    static void keyAsUser(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, modifiers);
        QCoreApplication::processEvents();
    }
};

// Closing the tool while a Move floats puts the objects back; the tool
// opened again copies, moves and deletes with undo steps. A paste floating
// when another design comes up is taken back from its own design.
TEST_F(VectorEditInputEndToEnd, FloatingObjectsAreTakenBackWhenTheToolCloses)
{
    selectedRectangle();
    const std::vector<QPointF> placed = objects()[0]->Points;
    floatByMove({ 150, 120 });
    ASSERT_NE(objects()[0]->Points, placed);
    toggleVectorTool();
    ASSERT_EQ(VectorForm, nullptr);
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    EXPECT_EQ(objects()[0]->Points, placed) << "a move left floating is put back";

    toggleVectorTool();
    ASSERT_NE(VectorForm, nullptr);
    press(VectorForm->sbObjectEdit);
    click({ 40, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    press(VectorForm->ToolButtons.at(MoveCopyTag));
    press(VectorForm->btCopy);
    ASSERT_TRUE(MainImageForm->VectorState.FloatingActive) << "Copy works again";
    click({ 150, 120 });
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    key(Qt::Key_Delete);
    ASSERT_EQ(objects().size(), 1u);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 2u) << "the deletion is one undo step";

    // Ctrl+V floats a copy; a new design comes up before it is placed.
    press(VectorForm->sbObjectEdit);
    click({ 40, 20 });
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    TMainImageForm* first = MainImageForm;
    ASSERT_EQ(objects().size(), 3u);
    ASSERT_TRUE(first->VectorState.FloatingActive);
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, first);
    EXPECT_FALSE(first->VectorState.FloatingActive);
    EXPECT_EQ(first->VectorObjects().size(), 2u) << "the floating paste is taken back";
    EXPECT_FALSE(VecDraw->UndoOf(*first).CanRedo());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Two designs open, the vector tool working on the second with a Move
// floating: a click on the first design's tab makes it the active design and
// closes the tool, as another design coming up closes any tool; the move is
// put back in its own design and neither canvas is left with the tool's
// input. Opened again, the tool works on the design now active.
TEST_F(VectorEditInputEndToEnd, AnotherDesignsTabClosesTheToolAndPutsItsMoveBack)
{
    selectedRectangle();
    TMainImageForm* first = MainImageForm;
    selectedRectangleInNewDesign();
    TMainImageForm* second = MainImageForm;
    ASSERT_NE(second, first);
    const std::vector<QPointF> placed = objects()[0]->Points;
    floatByMove({ 150, 120 });
    ASSERT_NE(objects()[0]->Points, placed);

    QTabBar* tabs = MainForm->rztabctrlCanvas;
    ASSERT_EQ(tabs->count(), 2);
    const auto clickTab = [tabs](int index) {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
        QCoreApplication::processEvents();
    };
    clickTab(0);
    ASSERT_EQ(MainImageForm, first);
    EXPECT_EQ(VectorForm, nullptr);
    EXPECT_NE(MainMenuForm->ActiveToolId, tiVector);
    EXPECT_FALSE(MainMenuForm->Button(TToolTag::sbVector)->isChecked());
    EXPECT_FALSE(second->VectorState.FloatingActive);
    ASSERT_EQ(second->VectorObjects().size(), 1u);
    EXPECT_EQ(second->VectorObjects()[0]->Points, placed) << "the move is put back";
    EXPECT_FALSE(VecDraw->UndoOf(*second).CanRedo());
    // A drag on the first design makes no vector object there.
    drag({ 100, 100 }, { 140, 140 });
    EXPECT_EQ(first->VectorObjects().size(), 1u);

    toggleVectorTool();
    ASSERT_NE(VectorForm, nullptr);
    press(VectorForm->sbRect);
    drag({ 100, 100 }, { 140, 140 });
    EXPECT_EQ(first->VectorObjects().size(), 2u);
    EXPECT_EQ(second->VectorObjects().size(), 1u);
    clickTab(1);
    ASSERT_EQ(MainImageForm, second);
    EXPECT_EQ(VectorForm, nullptr);
    EXPECT_EQ(first->VectorObjects().size(), 2u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // A mirror edit under way on the second design: the tab asks whether
    // to keep it (Yes or No only, as the tool closes); No gives the design
    // back as it was.
    toggleVectorTool();
    press(VectorForm->sbObjectEdit);
    click({ 40, 20 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    TUnionBitmap& image = *second->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> pixels = imagePixels(image);
    std::vector<TMsgDlgButtons> asked;
    struct Answering {
        TMessageDialogHandler previous;
        ~Answering() { SetMessageDialogHandler(previous); }
    } answering { SetMessageDialogHandler([&asked](const TMessageRequest& request) {
        asked.push_back(request.Buttons);
        return int(mrNo);
    }) };
    QTest::mouseClick(second->sbVertical, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(VectorForm->MirrorEditing());
    clickTab(0);
    ASSERT_EQ(MainImageForm, first);
    EXPECT_EQ(VectorForm, nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0] & mbCancel);
    EXPECT_EQ(second->VectorObjects().size(), 1u);
    EXPECT_EQ(second->VectorObjects()[0]->Points, placed);
    EXPECT_TRUE(imagePixels(image) == pixels);
    EXPECT_EQ(second->MirrorAxisMode, 0);
}

// Whatever the user does while a copy floats, taking the floating objects
// back removes them alone: a line drawn with the Line tool and a Proportion
// run stay the user's steps, and a copy whose width was changed while it
// floated goes with its own step, the width step kept.
TEST_F(VectorEditInputEndToEnd, TakingFloatingObjectsBackLeavesTheUsersStepsAlone)
{
    // A copy floats; the Line tool draws a line; Esc, with nothing left
    // floating, closes the tool.
    {
        TVectorForm& form = selectedRectangle();
        const std::vector<QPointF> rectangle = objects()[0]->Points;
        press(form.ToolButtons.at(MoveCopyTag));
        press(form.btCopy);
        ASSERT_TRUE(MainImageForm->VectorState.FloatingActive);
        press(form.sbLine);
        click({ 20, 100 });
        click({ 80, 100 });
        key(Qt::Key_Return);
        key(Qt::Key_Escape);
        ASSERT_EQ(VectorForm, nullptr);
        EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
        ASSERT_EQ(objects().size(), 2u) << "the rectangle and the line, no copy";
        EXPECT_EQ(objects()[0]->Points, rectangle);
        EXPECT_EQ(objects()[1]->Points.front(), QPointF(20, 100)) << "the line stays";
        toggleVectorTool();
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(objects().size(), 1u) << "Ctrl+Z takes the line back";
        EXPECT_EQ(objects()[0]->Points, rectangle);
    }
    // A copy floats; Proportion 200 % runs; the tool closes.
    {
        TVectorForm& form = selectedRectangleInNewDesign();
        const std::vector<QPointF> rectangle = objects()[0]->Points;
        press(form.ToolButtons.at(MoveCopyTag));
        press(form.btCopy);
        press(form.sbProportion);
        for (QLineEdit* edit : { form.eXSize, form.eYSize }) {
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("200"));
        }
        QTest::mouseClick(form.btProportionRun, Qt::LeftButton);
        toggleVectorTool();
        ASSERT_EQ(VectorForm, nullptr);
        EXPECT_EQ(objects().size(), 1u) << "no copy is left behind";
        EXPECT_EQ(objects()[0]->Points, rectangle);
        EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    }
    // The pen width of a floating copy, and of a floating Move, changed
    // before Esc.
    for (const bool move : { false, true }) {
        TVectorForm& form = selectedRectangleInNewDesign();
        const std::vector<QPointF> rectangle = objects()[0]->Points;
        const double width = objects()[0]->LineWidth;
        press(form.ToolButtons.at(MoveCopyTag));
        press(move ? form.btCut : form.btCopy);
        moveTo({ 150, 120 });
        ASSERT_TRUE(MainImageForm->VectorState.FloatingActive);
        QLineEdit* pen = form.EditPenComboBox->lineEdit();
        pen->selectAll();
        QTest::keyClicks(pen, QStringLiteral("7"));
        QTest::keyClick(pen, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(objects().back()->LineWidth, 7) << "the floating objects took the width";
        key(Qt::Key_Escape);
        EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
        EXPECT_EQ(objects().size(), 1u) << (move ? "move" : "copy");
        EXPECT_EQ(objects()[0]->Points, rectangle) << (move ? "a move is put back" : "the source stays");
        EXPECT_EQ(objects()[0]->LineWidth, move ? 7 : width);
        EXPECT_FALSE(history().CanRedo());
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Ctrl+Z while a Move floats leaves the objects floating with the pointer;
// the placing click records the move, which Ctrl+Z then takes back.
TEST_F(VectorEditInputEndToEnd, UndoWaitsWhileObjectsFloat)
{
    selectedRectangle();
    const std::vector<QPointF> placed = objects()[0]->Points;
    floatByMove({ 150, 120 });
    const std::vector<QPointF> floating = objects()[0]->Points;
    const uint64_t serial = history().UndoSerial();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(MainImageForm->VectorState.FloatingActive);
    EXPECT_EQ(objects()[0]->Points, floating);
    EXPECT_EQ(history().UndoSerial(), serial);
    click({ 150, 120 });
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    EXPECT_EQ(objects()[0]->Points, floating);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Points, placed);
    moveTo({ 100, 100 });
    EXPECT_EQ(objects()[0]->Points, placed) << "nothing follows the pointer after the step back";
}

// Direct Select as the window system delivers input: the tool button
// clicked in the active tool window, then a click on the rectangle and one
// on its corner in the frame, which the clicks make active; Right, Right,
// Up go to the focus widget and move the corner with its handles, one
// undo step a press.
TEST_F(VectorEditInputEndToEnd, ArrowKeysMoveThePickedCorner)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 20, 20 }, { 60, 50 });
    activate(form.window());
    press(form.ToolButtons.at(DirectSelectTag));
    QWidget* frame = canvas()->window();
    activate(frame);
    for (const QPoint& p : { QPoint(40, 20), QPoint(60, 50) }) {
        const QPoint inWindow = canvas()->mapTo(frame, at(p));
        QTest::mouseMove(frame->windowHandle(), inWindow);
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, inWindow);
        QCoreApplication::processEvents();
    }
    const std::vector<QPointF> before = objects()[0]->Points;
    ASSERT_EQ(before[6], QPointF(60, 50));
    for (const Qt::Key k : { Qt::Key_Right, Qt::Key_Right, Qt::Key_Up })
        keyAsUser(k);
    const std::vector<QPointF>& after = objects()[0]->Points;
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], i >= 5 && i <= 7 ? before[i] + QPointF(2, -1) : before[i]) << "point " << i;
    keyAsUser(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Points[6], QPointF(62, 50));
    keyAsUser(Qt::Key_Z, Qt::ControlModifier);
    keyAsUser(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Points, before);
}

// A drag of the Proportion frame's corner shows the rectangle at its new
// size only: the old outline is gone from the view until the release.
TEST_F(VectorEditInputEndToEnd, AScaleDragShowsTheSelectionOnce)
{
    TVectorForm& form = selectedRectangle();
    const uint32_t line = objects()[0]->LineColor;
    const QColor ink(int(line & 0xFF), int(line >> 8 & 0xFF), int(line >> 16 & 0xFF));
    // The rectangle's colour in the view near its right edge x (the
    // selection's box runs there too, in its own colour).
    const auto inkNearRightEdge = [&ink](int x) {
        const QImage image = view();
        int n = 0;
        for (int y = 28; y <= 32; ++y)
            for (int dx = -1; dx <= 1; ++dx)
                n += image.pixelColor(at({ x + dx, y })) == ink;
        return n;
    };
    ASSERT_GT(inkNearRightEdge(60), 0);
    press(form.sbProportion);
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 60, 50 }));
    moveTo({ 40, 35 }, Qt::LeftButton);
    moveTo({ 40, 35 }, Qt::LeftButton);
    EXPECT_TRUE(MainImageForm->VectorState.ScalingSelection);
    EXPECT_EQ(inkNearRightEdge(60), 0) << "the unscaled right edge is not drawn";
    EXPECT_GT(inkNearRightEdge(40), 0) << "the scaled right edge is";
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 40, 35 }));
    QCoreApplication::processEvents();
    EXPECT_EQ(objects()[0]->Points[6], QPointF(40, 35));
    EXPECT_FALSE(MainImageForm->VectorState.ScalingSelection);
}

// The Move/Copy tool's floating picture over a filled rectangle shows its
// own pixels while it follows the pointer.
TEST_F(VectorEditInputEndToEnd, TheFloatingPictureLiesAboveTheObjects)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    press(form.cbFill);
    drag({ 100, 40 }, { 180, 120 });
    ASSERT_EQ(objects().size(), 1u);
    ASSERT_TRUE(objects()[0]->Filled);
    const QColor ink = shown({ 140, 80 });
    toggleVectorTool();
    ASSERT_EQ(VectorForm, nullptr);
    selectPicture();
    QToolButton* moveCopy = MainMenuForm->Button(TToolTag::sbMoveCopy);
    QTest::mouseClick(moveCopy, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiMoveCopy);
    QTest::mouseMove(canvas(), at({ 141, 80 }));
    QTest::mouseMove(canvas(), at({ 140, 80 }));
    QCoreApplication::processEvents();
    // The piece is centred on the pointer: red left half, blue right half.
    EXPECT_EQ(shown({ 137, 80 }), QColor(255, 0, 0));
    EXPECT_EQ(shown({ 142, 80 }), QColor(0, 0, 255));
    EXPECT_EQ(shown({ 160, 80 }), ink);
}

// Average on the first corner of a closed rectangle and the opposite one:
// the closing point and its handle go with the first corner.
TEST_F(VectorEditInputEndToEnd, AveragingTheFirstCornerKeepsThePathClosed)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 20, 20 }, { 60, 50 });
    press(form.ToolButtons.at(DirectSelectTag));
    click({ 20, 20 });
    click({ 60, 50 }, Qt::ShiftModifier);
    const std::vector<QPointF> before = objects()[0]->Points;
    popupItem({ 60, 50 }, form.VectorPopupMenu->AverageItems[1], form.VectorPopupMenu->PopupAverage);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const TVecData& path = *objects()[0];
    EXPECT_EQ(path.Points[0], QPointF(40, 20));
    EXPECT_EQ(path.Points[12], QPointF(40, 20)) << "the closing point";
    EXPECT_EQ(path.Points[11], before[11] + QPointF(20, 0)) << "its handle";
    EXPECT_EQ(path.Points[1], before[1] + QPointF(20, 0));
    EXPECT_EQ(path.Points[6], QPointF(40, 50));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Points, before);
}

// A dash style chosen while a line is under way: the part drawn keeps its
// solid pen, the next clicks start a dashed line, and the canvas keeps the
// keys (Enter ends that line).
TEST_F(VectorEditInputEndToEnd, ANewDashStyleStartsANewLine)
{
    TVectorForm& form = openVectorTool();
    click({ 20, 20 });
    click({ 80, 20 });
    QComboBox* style = form.PenStyleComboBox;
    style->setFocus();
    QTest::keyClick(style, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(style->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), canvas());
    click({ 20, 60 });
    click({ 80, 60 });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(objects()[0]->DashStyle, 0);
    EXPECT_EQ(objects()[0]->Count, 1);
    EXPECT_EQ(objects()[1]->DashStyle, 1);
    EXPECT_EQ(objects()[1]->Points.front(), QPointF(20, 60));
}

// A dash length typed while a dashed line is under way: the part drawn
// keeps the plain dash, the next clicks draw with the typed length.
TEST_F(VectorEditInputEndToEnd, ATypedDashLengthStartsANewLine)
{
    TVectorForm& form = openVectorTool();
    form.PenStyleComboBox->setFocus();
    QTest::keyClick(form.PenStyleComboBox, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(form.PenStyleComboBox->currentIndex(), 1);
    click({ 20, 20 });
    click({ 80, 20 });
    QLineEdit* dash = form.eSetD[0];
    ASSERT_TRUE(dash->isVisible());
    dash->selectAll();
    QTest::keyClicks(dash, QStringLiteral("10"));
    QTest::keyClick(dash, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(objects().size(), 1u) << "the part drawn is placed";
    EXPECT_EQ(objects()[0]->DashStyle, 1);
    click({ 20, 60 });
    click({ 80, 60 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(objects()[0]->DashStyle, 1) << "the first line keeps its dash";
    EXPECT_EQ(objects()[1]->DashStyle, 5);
    EXPECT_EQ(objects()[1]->DashLengths[0] * objects()[1]->LineWidth, 10);
    EXPECT_EQ(objects()[1]->Points.front(), QPointF(20, 60));
    // The same length entered again leaves a line under way as it is.
    click({ 20, 100 });
    click({ 80, 100 });
    QTest::keyClick(dash, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(objects().size(), 2u);
    click({ 80, 140 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 3u);
    EXPECT_EQ(objects()[2]->Points.back(), QPointF(80, 140));
}

// A drag of the Proportion frame, the Rotation frame or the selection
// under way when another design comes up or the tool closes: the design
// left shows its objects as they are, with no preview flag left on it.
TEST_F(VectorEditInputEndToEnd, ADragUnderWayLeavesNoPreviewBehind)
{
    startFrame();
    enum class Leave { Design, Tool };
    for (const Leave leave : { Leave::Design, Leave::Tool })
        for (const int tool : { 0, 1, 2 }) {
            TVectorForm& form = selectedRectangleInNewDesign();
            TMainImageForm* first = MainImageForm;
            const std::vector<QPointF> rectangle = objects()[0]->Points;
            QPoint from(40, 50), to(40, 80);
            if (tool == 0) {
                press(form.sbProportion);
                from = { 60, 50 }, to = { 40, 35 };
            } else if (tool == 1) {
                press(form.sbRotation);
                from = { 120, 120 }, to = { 120, 20 };
            }
            QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at(from));
            moveTo(to, Qt::LeftButton);
            const TVecDocumentState& state = first->VectorState;
            ASSERT_TRUE(state.ScalingSelection || state.RotatePreviewOn || state.MovingSelection) << tool;
            if (leave == Leave::Design)
                newSmallDesign(24);
            else
                toggleVectorTool();
            EXPECT_FALSE(state.ScalingSelection) << tool;
            EXPECT_FALSE(state.RotatePreviewOn) << tool;
            EXPECT_FALSE(state.MovingSelection) << tool;
            EXPECT_EQ(first->VectorObjects()[0]->Points, rectangle) << tool;
            QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at(to));
            QCoreApplication::processEvents();
            EXPECT_EQ(first->VectorObjects()[0]->Points, rectangle) << tool;
        }
}

// With the pen window's square pen the rubber band of a 10 px line ends
// flat at the pointer; a round pen reaches past it.
TEST_F(VectorEditInputEndToEnd, TheRubberBandEndsAsThePenDoes)
{
    startFrame();
    newSmallDesign(24);
    pickColour(2);
    QTest::mouseClick(PenManagerForm->PenShape, Qt::LeftButton);
    ASSERT_EQ(PenManagerForm->Pen->Shape, 1);
    press(MainMenuForm->Button(TToolTag::sbVector));
    TVectorForm& form = *VectorForm;
    form.PenComboBox->lineEdit()->selectAll();
    QTest::keyClicks(form.PenComboBox->lineEdit(), QStringLiteral("10"));
    ASSERT_EQ(form.DrawPenWidth, 10);
    const QColor paper = shown({ 150, 100 });
    click({ 60, 100 });
    moveTo({ 120, 100 });
    EXPECT_NE(shown({ 118, 100 }), paper);
    EXPECT_EQ(shown({ 123, 100 }), paper) << "a square pen ends flat";
}

// First Point with a text as the newest object fills the text and leaves
// its box alone, as one undo step.
TEST_F(VectorEditInputEndToEnd, FirstPointOnATextChangesOnlyItsFill)
{
    TVectorForm& form = openVectorTool();
    press(form.ToolButtons.at(7));
    click({ 30, 60 });
    QTest::keyClicks(canvas(), QStringLiteral("Ab"));
    press(form.sbLine);
    ASSERT_EQ(objects().size(), 1u);
    const TVecData& text = *objects()[0];
    ASSERT_EQ(text.Kind, VecPathText);
    const std::vector<QPointF> box = text.Points;
    press(form.cbFill);
    press(form.btFirstPoint);
    EXPECT_TRUE(text.Filled);
    EXPECT_EQ(text.FillColor, MainImageForm->Palette->GetColorRef(2));
    EXPECT_EQ(text.Points, box);
    EXPECT_FALSE(text.Closed);
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_FALSE(objects()[0]->Filled);
}

} // namespace
