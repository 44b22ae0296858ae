// A mirror run on a real document window, driven through the Reflection
// window's buttons and mouse strokes on the view: the rectangle and mode
// Run chooses, strokes that stay in the working half, the mirrored view on
// screen, Cancel, Apply into the design and Apply that leaves the design
// (the pending paste), and the scroll position and work area afterwards.
#include "viewer/MainImageTestSupport.h"

#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "selection/Reflection.h"
#include "selection/ReflectionForm.h"
#include "selection/ReflectionLink.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <random>

namespace {

using namespace mainimagetest;

constexpr uint8_t RunInk = 7;  // the palette window's chosen entry
constexpr int32_t RunW = 200;
constexpr int32_t RunH = 120;

class ReflectionRunTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        InstallReflectionHook();
    }
    void TearDown() override
    {
        delete dialog;
        WindowFixture::TearDown();
    }

    // The window on a design of noise, with the Reflection window open on it.
    void open(bool withLayer = false)
    {
        makeWindow(RunW, RunH);
        if (withLayer) {
            std::array<RGBQUAD, 256> colors {};
            image().GetPalette(0, 256, colors.data());
            ASSERT_TRUE(view().AddLayer(QStringLiteral("Top"), RunW, RunH, 8, 0x01000001, colors.data()));
            form->FormActivate();
            ASSERT_NE(view().CurrentMask, nullptr);
            noise(*view().CurrentMask, 5, true);
        }
        noise(image(), 3, false);
        hooks.pen.size = 3;
        openDialog();
    }
    void openDialog()
    {
        delete dialog;
        dialog = new TReflectionForm;
        dialog->OnCloseRequest = [this] { ++closeRequests; };
        dialog->InitForm();
        dialog->show();
    }
    // Entries 10..19 (or, for a mask, 0 and 255), so that the ink stands out.
    static void noise(TUnionBitmap& bitmap, unsigned seed, bool mask)
    {
        std::mt19937 random(seed);
        ASSERT_TRUE(bitmap.BeginLineAccess());
        for (int32_t y = 0; y < bitmap.Height; ++y) {
            uint8_t* row = bitmap.ReadLine(y);
            for (int32_t x = 0; x < bitmap.Width; ++x)
                row[x] = mask ? uint8_t(random() & 1 ? 255 : 0) : uint8_t(10 + random() % 10);
            bitmap.WriteLine(y);
        }
        bitmap.EndLineAccess();
    }
    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        // A radio button takes clicks on its indicator and caption only.
        const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(7, button->height() / 2)
                                                              : QPoint(button->width() / 2, button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    }
    void stroke(const std::vector<QPoint>& points)
    {
        QTest::mousePress(&view(), Qt::LeftButton, {}, points.front());
        for (size_t i = 1; i < points.size(); ++i)
            QTest::mouseMove(&view(), points[i]);
        QTest::mouseRelease(&view(), Qt::LeftButton, {}, points.back());
    }
    uint8_t at(const Bytes& bytes, int32_t x, int32_t y) const { return bytes[size_t(y) * RunW + size_t(x)]; }
    TReflection& reflection() { return *form->Reflection; }

    TReflectionForm* dialog = nullptr;
    int closeRequests = 0;
    DialogScript messages;
};

// Get Image needs the rectangle's room beside it; without it the same side
// is drawn on in halves. Without a work area the whole image is the
// rectangle. The work area goes while the mirror run lasts.
TEST_F(ReflectionRunTest, RunChoosesTheRectangleAndTheMode)
{
    struct Case {
        const char* name;
        QRect workArea;  // none when empty
        bool getImage;
        TileRect rect, work, area;
    };
    const Case cases[] = {
        { "get image without room", { 40, 20, 120, 80 }, true, { 40, 20, 160, 100 }, { 100, 20, 160, 100 },
            { 40, 20, 160, 100 } },
        { "get image with room", { 100, 20, 90, 80 }, true, { 100, 20, 190, 100 }, { 100, 20, 190, 100 },
            { 10, 20, 190, 100 } },
        { "draw on the work area", { 40, 20, 120, 80 }, false, { 40, 20, 160, 100 }, { 100, 20, 160, 100 },
            { 40, 20, 160, 100 } },
        { "whole image", {}, false, { 0, 0, RunW, RunH }, { 100, 0, 200, 120 }, { 0, 0, 200, 120 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        if (!c.workArea.isEmpty())
            form->WorkArea->SetRect(c.workArea);
        if (c.getImage)
            click(dialog->rzrbGetImage);
        EXPECT_EQ(dialog->rzgbGetImage->isEnabled(), c.getImage);
        EXPECT_EQ(dialog->rzgbMode->isEnabled(), !c.getImage);
        EXPECT_EQ(dialog->rzrbGetVR->isEnabled(), false);
        click(dialog->rzRun);
        ASSERT_NE(form->Reflection, nullptr);
        EXPECT_EQ(closeRequests, 1);
        EXPECT_EQ(form->ReflectionRect, c.rect);
        EXPECT_EQ(reflection().WorkingHalf(), c.work);
        EXPECT_EQ(reflection().MirrorArea(), c.area);
        EXPECT_EQ(form->WorkArea->Mask, nullptr);
        EXPECT_TRUE(view().Reflection);
        EXPECT_EQ(view().GetCanvasWidth(), c.area.width());
        form->ExitReflection();
        delete form.data();
        closeRequests = 0;
    }
}

// Opened during mirror drawing the window offers only Apply and Cancel; the
// close box leaves mirror drawing on.
TEST_F(ReflectionRunTest, ReopenedDuringTheRunOffersOnlyApplyAndCancel)
{
    open();
    click(dialog->rzRun);
    openDialog();
    EXPECT_FALSE(dialog->rzRun->isEnabled());
    EXPECT_FALSE(dialog->rzgbMode->isEnabled());
    EXPECT_FALSE(dialog->rzrbMode->isEnabled());
    EXPECT_FALSE(dialog->rzrbGetImage->isEnabled());
    EXPECT_FALSE(dialog->ModeImageR->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->ModeImageRD->isVisibleTo(dialog));
    EXPECT_TRUE(dialog->rzApply->isEnabled());
    EXPECT_TRUE(dialog->rzCancel->isEnabled());
    dialog->close();
    EXPECT_EQ(closeRequests, 2);
    EXPECT_NE(form->Reflection, nullptr);
}

// A stroke that leaves the working half stops at its edge: on the image
// only the working half changes, and the view shows the ink on both sides
// of the axis.
TEST_F(ReflectionRunTest, StrokesStayInTheWorkingHalfAndShowMirrored)
{
    open();
    click(dialog->rzrbVerL);
    const Bytes before = pixels(image());
    click(dialog->rzRun);
    ASSERT_EQ(reflection().WorkingHalf(), (TileRect { 0, 0, 100, 120 }));
    // Across the axis, obliquely, into the mirrored half.
    stroke({ QPoint(80, 20), QPoint(90, 30), QPoint(130, 70) });
    const Bytes after = pixels(image());
    for (int32_t y = 0; y < RunH; ++y)
        for (int32_t x = 0; x < RunW; ++x) {
            if (at(after, x, y) == at(before, x, y))
                continue;
            ASSERT_EQ(at(after, x, y), RunInk) << x << "," << y;
            ASSERT_LT(x, 100) << y;
            ASSERT_GE(x, 78) << "the pen stays near the segment, " << y;
        }
    EXPECT_EQ(at(after, 90, 30), RunInk);
    EXPECT_EQ(at(after, 99, 39), RunInk);

    view().repaint();
    const QImage& shown = *view().GetCanvas()->image();
    std::array<RGBQUAD, 256> colours {};
    image().GetPalette(0, 256, colours.data());
    const RGBQUAD& ink = colours[RunInk];
    const QRgb inkColour = qRgb(ink.red, ink.green, ink.blue);
    EXPECT_EQ(shown.pixel(90, 30), inkColour);
    EXPECT_EQ(shown.pixel(199 - 90, 30), inkColour);
    // The axis: black dashes from the top at the middle.
    EXPECT_EQ(shown.pixel(100, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(100, 14), shown.pixel(99, 14)) << "a gap of the dash-dot line";
}

// Cancel puts back exactly what the rectangle held at Run, the layer mask
// too, gives the rectangle back as the work area and scrolls back.
TEST_F(ReflectionRunTest, CancelRestoresImageAndLayerMaskBitExactly)
{
    open(true);
    form->resize(150, 110);
    QApplication::processEvents();
    view().SetPosition(30, 20);
    const QPoint scroll(view().PositionX, view().PositionY);
    ASSERT_NE(scroll, QPoint(0, 0));
    form->WorkArea->SetRect(QRect(10, 10, 160, 100));
    const Bytes image0 = pixels(image()), mask0 = pixels(*view().CurrentMask);
    click(dialog->rzRun);
    EXPECT_EQ(QPoint(view().PositionX, view().PositionY), QPoint(0, 0));
    stroke({ QPoint(85, 10), QPoint(140, 60), QPoint(100, 90) });
    ASSERT_NE(pixels(image()), image0);
    ASSERT_NE(pixels(*view().CurrentMask), mask0);

    openDialog();
    click(dialog->rzCancel);
    EXPECT_EQ(form->Reflection, nullptr);
    EXPECT_FALSE(view().Reflection);
    EXPECT_EQ(pixels(image()), image0);
    EXPECT_EQ(pixels(*view().CurrentMask), mask0);
    ASSERT_NE(form->WorkArea->Mask, nullptr);
    EXPECT_EQ(form->WorkArea->Bounds, QRect(10, 10, 160, 100));
    EXPECT_EQ(QPoint(view().PositionX, view().PositionY), scroll);
    EXPECT_EQ(dialog->AppliedToFloating, 0);
    EXPECT_TRUE(messages.asked.empty());
}

// Apply writes the mirror into the design as one history step, which undo
// takes back whole.
TEST_F(ReflectionRunTest, ApplyInsideTheDesignIsOneHistoryStep)
{
    open(true);
    click(dialog->rzRun);  // the right half works
    stroke({ QPoint(120, 30), QPoint(170, 80) });
    const Bytes drawn = pixels(image()), drawnMask = pixels(*view().CurrentMask);
    const int32_t steps = form->Undo->Count();
    openDialog();
    click(dialog->rzApply);
    EXPECT_EQ(form->Undo->Count(), steps + 1);
    EXPECT_EQ(dialog->AppliedToFloating, 0);
    const Bytes applied = pixels(image()), appliedMask = pixels(*view().CurrentMask);
    for (int32_t y = 0; y < RunH; ++y)
        for (int32_t x = 0; x < RunW; ++x) {
            const int32_t from = x < 100 ? 199 - x : x;
            ASSERT_EQ(at(applied, x, y), at(drawn, from, y)) << x << "," << y;
            ASSERT_EQ(at(appliedMask, x, y), at(drawnMask, from, y)) << x << "," << y;
        }
    EXPECT_EQ(form->WorkArea->Bounds, QRect(0, 0, RunW, RunH));
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixels(image()), drawn);
    EXPECT_EQ(pixels(*view().CurrentMask), drawnMask);
}

// Get Image near the left edge mirrors past the design: the mirror floats
// as the view's sub image at the top left of the view, and the pending
// paste places it where it is dragged (Enter) or lets it go (Esc).
TEST_F(ReflectionRunTest, ApplyPastTheEdgeFloatsAndIsPlacedByDragAndEnter)
{
    for (const bool place : { true, false }) {
        SCOPED_TRACE(place ? "Enter" : "Esc");
        open();
        form->WorkArea->SetRect(QRect(10, 40, 30, 20));
        click(dialog->rzrbGetImage);
        click(dialog->rzRun);
        ASSERT_EQ(reflection().MirrorArea(), (TileRect { -20, 40, 40, 60 }));
        const Bytes before = pixels(image());
        const int32_t steps = form->Undo->Count();
        openDialog();
        click(dialog->rzApply);
        EXPECT_EQ(dialog->AppliedToFloating, 1);
        EXPECT_EQ(form->Reflection, nullptr);
        EXPECT_EQ(pixels(image()), before);
        ASSERT_TRUE(view().SubEnabled && view().SubVisible);
        EXPECT_EQ(view().SubRect, QRect(0, 0, 60, 20));
        EXPECT_EQ(form->Undo->Count(), steps + 1);

        // The palette runs the pending paste now.
        hooks.tools.activeTool = 24;
        QTest::mousePress(&view(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(&view(), QPoint(50, 60));
        QTest::mouseRelease(&view(), Qt::LeftButton, {}, QPoint(105, 85));
        EXPECT_EQ(view().SubRect, QRect(100, 80, 60, 20));
        EXPECT_EQ(pixels(image()), before) << "dragging writes nothing";
        QTest::keyClick(form.data(), place ? Qt::Key_Return : Qt::Key_Escape);
        EXPECT_EQ(hooks.tools.closeRequests, 1);
        form->ExitBackGround();  // what closing tool 24 does
        const Bytes after = pixels(image());
        if (!place) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(form->Undo->Count(), steps) << "the unused step goes";
        } else {
            // Columns 0..29 of the piece mirror 10..39, then 10..39 itself.
            for (int32_t y = 0; y < RunH; ++y)
                for (int32_t x = 0; x < RunW; ++x) {
                    const bool onPiece = x >= 100 && x < 160 && y >= 80 && y < 100;
                    const int32_t i = x - 100;
                    const QPoint from = !onPiece ? QPoint(x, y) : QPoint(i < 30 ? 39 - i : i - 20, y - 40);
                    ASSERT_EQ(at(after, x, y), at(before, from.x(), from.y())) << x << "," << y;
                }
            EXPECT_EQ(form->Undo->Count(), steps + 1);
            ASSERT_TRUE(form->UndoStep());
            EXPECT_EQ(pixels(image()), before);
        }
        hooks.tools.activeTool = 0;
        delete form.data();
        hooks.tools.closeRequests = 0;
        closeRequests = 0;
    }
}

// A rectangle that cannot be halved: the message of 0x40000010 and nothing
// changes; the view stays as it was.
TEST_F(ReflectionRunTest, AReflectionThatCannotBeMadeIsReported)
{
    open();
    form->WorkArea->SetRect(QRect(50, 10, 1, 40));
    const Bytes before = pixels(image());
    click(dialog->rzRun);
    EXPECT_EQ(form->Reflection, nullptr);
    EXPECT_FALSE(view().Reflection);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].Text, GetMessageText(ErrNoMemory));
    EXPECT_EQ(pixels(image()), before);
    EXPECT_EQ(closeRequests, 1);
}

} // namespace
