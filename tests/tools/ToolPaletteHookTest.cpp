// What the document windows hand the tool palette through its hook: the
// canvas's keys, the unit, the free transform's state and frame.
#include "MainMenuFixture.h"

#include "platform/gdi/DeviceContext.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>

namespace {

using lumora::test::MainMenuFixture;
using lumora::test::RecordingTool;

class ToolPaletteHookTest : public MainMenuFixture {
protected:
    void press(int key, Qt::KeyboardModifiers shift)
    {
        QKeyEvent event(QEvent::KeyPress, key, shift);
        QApplication::sendEvent(canvas->iMainImage, &event);
    }
    // The free transform as the palette keeps it: an object without a window.
    RecordingTool* startFreeTransform(int state)
    {
        auto* transform = new RecordingTool(tiFreeTransform, nullptr, log, alive);
        transform->operation = state;
        ToolForms[tiFreeTransform] = transform;
        palette->ActiveToolId = tiFreeTransform;
        return transform;
    }
};

TEST_F(ToolPaletteHookTest, KeysOnTheCanvasReachTheActiveToolAsToolKeyCodes)
{
    registerTools();
    makeCanvas(8);
    palette->OpenToolById(tiDraw);
    struct Case {
        int key;
        Qt::KeyboardModifiers shift;
        QString call;  // empty: the tool gets nothing
    };
    const Case cases[] = {
        { Qt::Key_A, Qt::NoModifier, "Key(65,0)" },
        { Qt::Key_7, Qt::NoModifier, "Key(55,0)" },
        { Qt::Key_Return, Qt::NoModifier, "Key(13,0)" },
        { Qt::Key_Enter, Qt::KeypadModifier, "Key(13,0)" },  // the keypad's Enter is Enter
        { Qt::Key_8, Qt::KeypadModifier, "Key(104,0)" },  // its digits have codes of their own
        { Qt::Key_QuoteLeft, Qt::NoModifier, "Key(192,0)" },
        { Qt::Key_F2, Qt::NoModifier, "Key(113,0)" },
        // Qt reports the Shift key's own press with Shift held.
        { Qt::Key_Shift, Qt::NoModifier, QStringLiteral("Key(16,%1)").arg(int(Qt::ShiftModifier)) },
        { Qt::Key_Z, Qt::ShiftModifier, QStringLiteral("Key(90,%1)").arg(int(Qt::ShiftModifier)) },
        { Qt::Key_Launch0, Qt::NoModifier, "" },  // no code for the tools
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        log.clear();
        press(c.key, c.shift);
        EXPECT_EQ(log, c.call.isEmpty() ? QStringList() : QStringList { "9:" + c.call });
    }
}

TEST_F(ToolPaletteHookTest, DeleteOnTheCanvasClearsTheWorkAreaOnce)
{
    registerTools();
    makeCanvas(8, 1, true);
    int clears = 0;
    palette->ClearWindowIn = [&clears](TMainImageForm*) { ++clears; };
    press(Qt::Key_Delete, Qt::KeypadModifier);
    EXPECT_EQ(clears, 1);
    press(Qt::Key_Delete, Qt::ShiftModifier);  // no tool, a work area: also clears
    EXPECT_EQ(clears, 2);
}

TEST_F(ToolPaletteHookTest, TheCanvasUnitReachesTheActiveTool)
{
    registerTools();
    makeCanvas(8);
    palette->OpenToolById(tiStripe);
    log.clear();
    canvas->SetUnit(2);
    canvas->sbUnit->click();  // Cm -> Dot
    EXPECT_EQ(log, (QStringList { "15:Unit(2)", "15:Unit(0)" }));
}

TEST_F(ToolPaletteHookTest, KeyboardZoomWaitsWhileTheFreeTransformIsBusy)
{
    makeCanvas(8);
    RecordingTool* transform = startFreeTransform(1);
    const int zoomIn = view->ZoomIn, zoomOut = view->ZoomOut;
    canvas->ZoomByKey(65);
    EXPECT_EQ(std::make_pair(view->ZoomIn, view->ZoomOut), std::make_pair(zoomIn, zoomOut));
    transform->operation = 0;
    canvas->ZoomByKey(65);
    EXPECT_NE(std::make_pair(view->ZoomIn, view->ZoomOut), std::make_pair(zoomIn, zoomOut));
    palette->CloseActiveTool(true);
}

TEST_F(ToolPaletteHookTest, TheFreeTransformFramesOnlyTheActiveCanvasVectorPaint)
{
    makeCanvas(8);
    startFreeTransform(0);
    QImage pixels(40, 30, QImage::Format_RGB32);
    gdi::DeviceContext dc(pixels);
    log.clear();
    canvas->PaintVectorLayer(&dc, 3, 4, 40, 30);
    EXPECT_EQ(log, QStringList { "32:Frame(3,4,40,30)" });

    // An overview picture gets no frame.
    log.clear();
    canvas->PaintVectorLayer(&dc, -1, -1, 40, 30);
    EXPECT_TRUE(log.isEmpty());

    // Another canvas's paint: nothing.
    TMainImageForm other;
    ASSERT_TRUE(other.FormCreate());
    MainImageForm = canvas.get();
    other.PaintVectorLayer(&dc, 0, 0, -1, -1);
    EXPECT_TRUE(log.isEmpty());
    dc.endPaint();

    palette->CloseActiveTool(true);
}

} // namespace
