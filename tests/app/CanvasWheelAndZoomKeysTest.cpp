// Moving about a design as a user does: the mouse wheel over the canvas
// scrolls the design (the workspace with its windows stays where it is),
// the zoom keys step the zoom, and a key bound to fitting sizes the window
// and the zoom to the workspace.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "tools/LumActionManager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

namespace {

using namespace lumora::test;

class CanvasWheelAndZoomKeysTest : public FreshAccountTest {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, 8);
        ASSERT_NE(MainImageForm, nullptr);
        view = MainImageForm->iMainImage;
        activateFrame(*frame);
    }

    QPoint zoom() const { return QPoint(view->ZoomIn, view->ZoomOut); }

    TMainForm* frame = nullptr;
    VQLayerImage* view = nullptr;
};

TEST_F(CanvasWheelAndZoomKeysTest, WheelOverTheCanvasScrollsTheDesignNotTheWorkspace)
{
    // Zoomed in, the design is taller than its view whatever the screen.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_A);
    ASSERT_EQ(zoom(), QPoint(3, 1));
    const QPoint middle = view->rect().center();
    const int workspaceTop = frame->ClientArea->verticalScrollBar()->value();
    QScrollBar* designScroll = MainImageForm->sbVert;
    // Up to the top first, wherever the zoom left the view.
    for (int i = 0; i < 40 && view->PositionY > 0; ++i)
        turnWheel(view, middle, 120);
    ASSERT_EQ(view->PositionY, 0);

    turnWheel(view, middle, -120);  // one notch towards the user: down
    EXPECT_EQ(view->PositionY, 120);
    EXPECT_EQ(designScroll->value(), 120);
    turnWheel(view, middle, -120);
    EXPECT_EQ(view->PositionY, 240);
    turnWheel(view, middle, 120);
    EXPECT_EQ(view->PositionY, 120);
    EXPECT_EQ(frame->ClientArea->verticalScrollBar()->value(), workspaceTop);

    // The wheel over the ruler and the side strip scrolls the design too.
    turnWheel(MainImageForm->PanelVert, QPoint(5, 5), 120);
    EXPECT_EQ(view->PositionY, 0);

    // While motifs are being loaded the wheel leaves the canvas alone.
    QAction* motiveLoad = frameItem(*frame, "MotiveLoad");
    ASSERT_NE(motiveLoad, nullptr);
    motiveLoad->setChecked(true);
    turnWheel(view, middle, -120);
    EXPECT_EQ(view->PositionY, 0);
    motiveLoad->setChecked(false);
    turnWheel(view, middle, -120);
    EXPECT_EQ(view->PositionY, 120);
}

TEST_F(CanvasWheelAndZoomKeysTest, ZoomKeysStepTheZoom)
{
    ASSERT_EQ(zoom(), QPoint(1, 1));
    struct Press {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QPoint after;
    };
    const Press presses[] = {
        { Qt::Key_A, Qt::NoModifier, { 3, 2 } },
        { Qt::Key_A, Qt::NoModifier, { 2, 1 } },
        { Qt::Key_S, Qt::NoModifier, { 3, 2 } },
        { Qt::Key_S, Qt::NoModifier, { 1, 1 } },
        { Qt::Key_S, Qt::NoModifier, { 2, 3 } },
        { Qt::Key_Equal, Qt::ControlModifier, { 1, 1 } },  // Ctrl and plus
        { Qt::Key_Equal, Qt::ControlModifier, { 3, 2 } },
        { Qt::Key_Minus, Qt::ControlModifier, { 1, 1 } },
    };
    for (const Press& press : presses) {
        QTest::keyClick(view, press.key, press.modifiers);
        EXPECT_EQ(zoom(), press.after) << QKeySequence(press.key | press.modifiers).toString().toStdString();
    }
}

TEST_F(CanvasWheelAndZoomKeysTest, AKeyBoundToDefaultSizeFitsTheWindowAndTheZoom)
{
    // The user gave "Default Size 1" the key F9 (the shipped set has none).
    ASSERT_NE(LumActionManager, nullptr);
    TLumAction* fit = LumActionManager->FindAction(QStringLiteral("Etc"), QStringLiteral("DefaultSize1"), false);
    ASSERT_NE(fit, nullptr);
    fit->SetShortCut(120);

    // The window made small and the zoom far from fitting first.
    auto* sub = qobject_cast<QMdiSubWindow*>(MainImageForm->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->resize(300, 260);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(view, Qt::Key_A);
    ASSERT_EQ(zoom(), QPoint(4, 1));

    QTest::keyClick(view, Qt::Key_F9);
    const QRect workspace = frame->ClientArea->viewport()->rect();
    EXPECT_TRUE(workspace.contains(sub->geometry())) << sub->geometry().width() << "x" << sub->geometry().height();
    EXPECT_GT(sub->width(), 300);
    const TUnionBitmap& image = *view->CurrentBitmap;
    const int code = TMainImageForm::FitZoomCode(view->width(), view->height(), image.Width, image.Height);
    EXPECT_EQ(zoom(), QPoint(code / 100, code % 100));
    EXPECT_NE(zoom(), QPoint(4, 1));
}

} // namespace
