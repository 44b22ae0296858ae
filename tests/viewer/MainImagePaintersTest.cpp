// The painters the document window puts on its view: the direct overlays,
// the vector objects, the repeat unit's frame and the marching outline of
// the work area; and the canvas's keys.
#include "MainImageTestSupport.h"

#include "imaging/WorkArea.h"
#include "platform/gdi/DeviceContext.h"

#include <QImage>
#include <algorithm>
#include <QKeyEvent>
#include <string>

namespace {

using namespace mainimagetest;

// Records the vector engine's paints as "Kind(x,y,w,h)".
class RecordingVector : public TVectorHook {
public:
    bool ToolWindowExists() override { return toolWindow; }
    void DrawObjectsToOverlay(HDC, int x, int y, int w, int h) override { record("Overlay", x, y, w, h); }
    void PaintOverlay(HDC, int x, int y, int w, int h) override { record("Cached", x, y, w, h); }
    void DrawObjectsGdi(HDC, int px, int py, int vw, int vh, TMainImageForm* form) override
    {
        record("Gdi", px, py, vw, vh);
        forms.push_back(form);
    }
    void DrawObjectsGdiPlus(HDC, int px, int py, int vw, int vh, TMainImageForm* form) override
    {
        record("GdiPlus", px, py, vw, vh);
        forms.push_back(form);
    }
    void record(const char* kind, int x, int y, int w, int h)
    {
        calls.push_back(std::string(kind) + "(" + std::to_string(x) + "," + std::to_string(y) + ","
            + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    bool toolWindow = false;
    std::vector<std::string> calls;
    std::vector<TMainImageForm*> forms;
};

constexpr QRgb Grey = 0xFF808080;

class MainImagePaintersTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        VectorHook = &vector;
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        VectorHook = nullptr;
    }
    QImage shot() { return view().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QImage& buffer() { return *view().GetCanvas()->image(); }
    // A full-colour design in one grey, so that black and white stand out.
    void makeGreyWindow(int32_t width, int32_t height)
    {
        makeWindow(width, height, 24);
        image().FillRect(0x808080, 0, 0, width, height);
        view().ScreenDirty = true;
        view().Invalidate();
    }
    void showRepeatUnit(const TileRect& rect)
    {
        form->RepeatRect = rect;
        view().OnPaintRange = [this](VQImage*, HDC dc, int x, int y) { form->PaintRepeatUnit(dc, x, y); };
        // The frame is drawn into the view's picture: a new unit repaints it whole.
        view().ScreenDirty = true;
        view().Invalidate();
    }
    // The outline of (left, top) .. (right - 1, bottom - 1) is dash-dot black
    // on white, and the pixels beside it keep the design's grey.
    static void expectDashDotFrame(const QImage& pixels, const QRect& frame, const QRect& within)
    {
        auto edge = [&](QPoint from, QPoint step, int length, QPoint outside, const char* name) {
            SCOPED_TRACE(name);
            int black = 0, white = 0, other = 0, checked = 0;
            for (int i = 0; i < length; ++i) {
                const QPoint p = from + step * i;
                if (!within.contains(p))
                    continue;
                ++checked;
                const QRgb c = pixels.pixel(p);
                black += c == 0xFF000000;
                white += c == 0xFFFFFFFF;
                other += c != 0xFF000000 && c != 0xFFFFFFFF;
                if (within.contains(p + outside)) {
                    EXPECT_EQ(pixels.pixel(p + outside), Grey) << p.x() << "," << p.y();
                }
                if (within.contains(p - outside) && i > 0 && i < length - 1) {
                    EXPECT_EQ(pixels.pixel(p - outside), Grey) << p.x() << "," << p.y();
                }
            }
            if (checked > 0) {
                EXPECT_GT(black, 0);
                EXPECT_GT(white, 0);
            }
            EXPECT_EQ(other, 0);
        };
        const int w = frame.width(), h = frame.height();
        edge(frame.topLeft(), QPoint(1, 0), w, QPoint(0, -1), "top");
        edge(QPoint(frame.left(), frame.bottom()), QPoint(1, 0), w, QPoint(0, 1), "bottom");
        edge(frame.topLeft(), QPoint(0, 1), h, QPoint(-1, 0), "left");
        edge(QPoint(frame.right(), frame.top()), QPoint(0, 1), h, QPoint(1, 0), "right");
    }
    RecordingVector vector;  // outlives the window, which calls it when freed
};

TEST_F(MainImagePaintersTest, TheViewsDirectPaintRunsTheOverlaysInOrderOverThePicture)
{
    makeGreyWindow(100, 80);
    std::string order;
    view().OnPaintIndexPoint = [&](VQImage*, HDC) { order += 'I'; };
    view().OnPaintZoom = [&](VQImage*, HDC) { order += 'Z'; };
    view().OnPaintLocate = [&](VQImage*, HDC dc) {
        order += 'L';
        gdi::FillSolidRect(*dc, QRect(30, 30, 4, 4), 0x0000FF);
    };
    view().OnPaintVectorReflectIndexPoint = [&](VQImage*, HDC) { order += 'V'; };
    QImage pixels = shot();
    EXPECT_EQ(order, "IZLV");
    EXPECT_EQ(pixels.pixel(31, 31), qRgb(255, 0, 0));

    // A tracker hidden is gone at the next paint: the drawing never entered
    // the view's cache.
    form->ClearTrackers(true);
    view().OnPaintIndexPoint = view().OnPaintZoom = view().OnPaintVectorReflectIndexPoint = nullptr;
    order.clear();
    pixels = shot();
    EXPECT_EQ(order, "");
    EXPECT_EQ(pixels.pixel(31, 31), Grey);
}

TEST_F(MainImagePaintersTest, VectorPaintsDecodeTheOverviewRequestAndChooseTheDrawing)
{
    makeWindow(100, 80);
    QImage pixels(50, 50, QImage::Format_RGB32);
    gdi::DeviceContext dc(pixels);
    struct Case {
        int px, py, vw, vh;
        bool toolWindow, quick;
        int tool;
        std::vector<std::string> calls;
        std::vector<QRect> frames;
    };
    const std::vector<Case> cases = {
        // Both negative: the complements of an overview pixel.
        { -1, -1, 60, 40, false, false, 0, { "Cached(0,0,60,40)" }, {} },
        { -11, -21, 5, 6, false, true, 32, { "Cached(10,20,5,6)" }, {} },
        { -1, -1, 60, 40, true, false, 0, { "Overlay(0,0,60,40)" }, {} },
        // The view: smoothed unless drawing quickly; the free transform
        // frames it.
        { 0, 0, -1, -1, false, false, 0, { "GdiPlus(0,0,-1,-1)" }, {} },
        { 0, 0, -1, -1, true, true, 0, { "Gdi(0,0,-1,-1)" }, {} },
        { 7, 9, 30, 20, false, false, 32, { "GdiPlus(7,9,30,20)" }, { QRect(7, 9, 30, 20) } },
        { -1, 5, 30, 20, false, false, 31, { "GdiPlus(-1,5,30,20)" }, {} },  // one negative is not a request
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " quick " << c.quick << " tool " << c.tool);
        vector.calls.clear();
        vector.forms.clear();
        hooks.tools.frames.clear();
        vector.toolWindow = c.toolWindow;
        form->QuickDraw = c.quick;
        hooks.tools.activeTool = c.tool;
        form->PaintVectorLayer(&dc, c.px, c.py, c.vw, c.vh);
        EXPECT_EQ(vector.calls, c.calls);
        EXPECT_EQ(hooks.tools.frames, c.frames);
        for (TMainImageForm* drawn : vector.forms)
            EXPECT_EQ(drawn, form.data());
    }
    hooks.tools.activeTool = 0;
    vector.calls.clear();
    MainImageForm = nullptr;  // no active window: nothing
    form->PaintVectorLayer(&dc, 0, 0, -1, -1);
    form->PaintVectorLayer(&dc, -1, -1, 10, 10);
    EXPECT_TRUE(vector.calls.empty());
    dc.endPaint();
}

TEST_F(MainImagePaintersTest, TheViewsOwnPaintsReachTheVectorEngine)
{
    makeWindow(100, 80);
    vector.calls.clear();
    shot();
    EXPECT_EQ(vector.calls, std::vector<std::string> { "GdiPlus(0,0,-1,-1)" });

    // A rectangle repainted at once: the control pixel of its corner.
    vector.calls.clear();
    ASSERT_TRUE(view().RectPaint(QRect(10, 20, 30, 15), false));
    ASSERT_EQ(vector.calls.size(), 1u);
    EXPECT_EQ(vector.calls[0].rfind("GdiPlus(10,20,", 0), 0u) << vector.calls[0];

    // The overview picture: the whole of it from its origin.
    vector.calls.clear();
    QImage overview(200, 200, QImage::Format_RGB32);
    gdi::DeviceContext dc(overview);
    view().FullViewPaint(&dc, 0, 0);
    dc.endPaint();
    ASSERT_EQ(vector.calls.size(), 1u);
    EXPECT_EQ(vector.calls[0].rfind("Cached(0,0,", 0), 0u) << vector.calls[0];
}

TEST_F(MainImagePaintersTest, TheRepeatUnitFrameFollowsZoomAndTheRepaintedRectangle)
{
    makeGreyWindow(100, 80);
    showRepeatUnit(TileRect { 10, 20, 50, 60 });
    {
        SCOPED_TRACE("zoom 1");
        const QImage pixels = shot();
        expectDashDotFrame(pixels, QRect(QPoint(10, 20), QPoint(49, 59)), pixels.rect());
    }
    form->SetZoom(2, 1);
    view().SetPosition(4, 6);
    ASSERT_EQ(view().PositionX, 4);
    ASSERT_EQ(view().PositionY, 6);
    const QRect zoomed(QPoint(12, 28), QPoint(91, 107));  // 2 x (10 - 4), 2 x (20 - 6) .. 2 x (50 - 4) - 1, ..
    {
        SCOPED_TRACE("zoom 2, scrolled");
        const QImage pixels = shot();
        expectDashDotFrame(pixels, zoomed, pixels.rect());
    }
    {
        // A rectangle paint draws from the rectangle's corner (2, 18 on the
        // control): the frame stays where the full paint put it.
        SCOPED_TRACE("rectangle");
        buffer().fill(Qt::blue);
        ASSERT_TRUE(view().RectPaint(QRect(5, 15, 20, 20), false));
        EXPECT_EQ(buffer().pixel(1, 17), qRgb(0, 0, 255));
        expectDashDotFrame(buffer(), zoomed, QRect(2, 18, 40, 40));
    }
    // No frame for an empty unit.
    showRepeatUnit(TileRect { 30, 30, 30, 50 });
    const QImage pixels = shot();
    for (int y = 0; y < std::min(pixels.height(), 140); ++y)  // the design ends at (80 - 6) x 2
        ASSERT_EQ(pixels.pixel(60, y), Grey) << y;
}

TEST_F(MainImagePaintersTest, TheOutlineMarchesOnePhasePerTickOnlyWithAWorkArea)
{
    makeWindow(100, 80);
    shot();
    const int start = view().FramePhase;
    form->UpdateWorkAreaOutline();
    EXPECT_EQ(view().FramePhase, start);  // no selection

    form->WorkArea->SetShape(&view(), false, 10, 10, 60, 40);
    ASSERT_TRUE(form->WorkArea->Mask);
    shot();
    const QRect top(10, 10, 51, 1);  // the outline's top row on the control
    auto row = [this, &top] { return buffer().copy(top); };
    form->UpdateWorkAreaOutline();
    EXPECT_EQ(view().FramePhase, (start + 1) % 8);
    const QImage first = row();
    form->UpdateWorkAreaOutline();
    EXPECT_NE(row(), first);
    for (int i = 0; i < 7; ++i)
        form->UpdateWorkAreaOutline();
    EXPECT_EQ(view().FramePhase, (start + 1) % 8);
    EXPECT_EQ(row(), first);
}

TEST_F(MainImagePaintersTest, KeysOnTheCanvasGoToTheToolPalette)
{
    makeWindow(100, 80);
    QKeyEvent onView(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(&view(), &onView);
    QKeyEvent onWindow(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(form.data(), &onWindow);
    ASSERT_EQ(hooks.tools.keys.size(), 2u);
    EXPECT_EQ(hooks.tools.keys[0].form, form.data());
    EXPECT_EQ(hooks.tools.keys[0].key, int(Qt::Key_Delete));
    EXPECT_EQ(hooks.tools.keys[0].shift, Qt::ShiftModifier);
    EXPECT_EQ(hooks.tools.keys[1].key, int(Qt::Key_A));
}

} // namespace
