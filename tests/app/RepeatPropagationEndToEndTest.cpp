// Edits of a repeat canvas in the running program: a pen stroke painted by
// mouse into a margin reaches the unit and every other copy in the same
// step, and Ctrl+Z takes the stroke and its copies back together; strokes
// at a tile's edge in the band above the unit show in every copy on screen.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "pens/PenManager.h"
#include "repeat/AutoRepeat.h"
#include "repeat/RepeatGeometry.h"
#include "repeat/RepeatMargins.h"
#include "repeat/RepeatTools.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QScrollBar>
#include <QToolButton>

#include <set>

namespace {

using namespace lumora::test;

uint32_t pixelOf(const std::vector<uint8_t>& pixels, const TUnionBitmap& image, int32_t x, int32_t y)
{
    const int bytes = image.BitsPerPixel / 8;
    const size_t at = (size_t(y) * size_t(image.Width) + size_t(x)) * size_t(bytes);
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(pixels[at + size_t(i)]) << (8 * i);
    return v;
}

class RepeatPropagationEndToEndTest : public DesignFrameTest, public ::testing::WithParamInterface<int> {
protected:
    QPoint at(QPoint p) const
    {
        const VQLayerImage& view = *MainImageForm->iMainImage;
        return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y()));
    }
    void drag(QPoint from, QPoint to)
    {
        QWidget* view = MainImageForm->iMainImage;
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from));
        QTest::mouseMove(view, at((from + to) / 2));
        QTest::mouseMove(view, at(to));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to));
        QApplication::processEvents();
    }
    // Each copy of a pixel the last stroke changed shows on screen what its
    // unit pixel shows.
    ::testing::AssertionResult copiesShown(const std::vector<uint8_t>& before)
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        const std::vector<uint8_t> after = imagePixels(image);
        const QImage screen = MainImageForm->iMainImage->grab().toImage();
        const TRepeatGeometry g = RepeatGeometryOf(*MainImageForm);
        const TileRect w = RepeatWindow(g.Unit);
        const auto shown = [&](int32_t x, int32_t y) { return screen.pixel(at(QPoint(x, y))) & 0xFFFFFF; };
        std::set<std::pair<int32_t, int32_t>> groups;  // the unit pixels of the changed ones
        for (int32_t y = w.top; y < w.bottom; ++y)
            for (int32_t x = w.left; x < w.right; ++x)
                if (pixelOf(after, image, x, y) != pixelOf(before, image, x, y)) {
                    const QPoint u = UnitPixelFor(g, x, y);
                    groups.insert({ u.x(), u.y() });
                }
        if (groups.empty())
            return ::testing::AssertionFailure() << "the stroke changed no pixel";
        for (int32_t y = w.top; y < w.bottom; ++y)
            for (int32_t x = w.left; x < w.right; ++x) {
                const QPoint u = UnitPixelFor(g, x, y);
                if (groups.count({ u.x(), u.y() }) && shown(x, y) != shown(u.x(), u.y()))
                    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") shows " << std::hex
                                                         << shown(x, y) << ", its unit pixel (" << std::dec << u.x()
                                                         << ", " << u.y() << ") " << std::hex << shown(u.x(), u.y());
            }
        return ::testing::AssertionSuccess();
    }
};

TEST_P(RepeatPropagationEndToEndTest, AStrokeInAMarginReachesEveryCopyAndUndoesWithThem)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, GetParam());
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    window.SetZoom(1, 1);
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    ASSERT_GE(image.Width, 140);
    ASSERT_GE(image.Height, 110);

    // The canvas as a half drop vertical repeat leaves it: a 41 x 31 unit
    // whose window already shows it.
    window.RepeatRect = TileRect { 60, 50, 101, 81 };
    window.RepeatWidth = 41;
    window.RepeatHeight = 31;
    window.WidthOdd = 1;
    window.HeightOdd = 1;
    window.RepeatMode = rmHalfDropVertical;
    window.VertDrop = 9;
    TRepeatGeometry g;
    g.Mode = rmHalfDropVertical;
    g.Unit = window.RepeatRect;
    g.VertDrop = 9;
    ASSERT_EQ(FillRepeatMargins(image, g), 0u);
    window.IsRepeat = 1;
    window.RepeatLayerNo = window.CurrentLayerNo;
    const std::vector<uint8_t> before = imagePixels(image);

    penStroke(window, { { 106, 40 }, { 112, 70 } });  // the right margin
    const std::vector<uint8_t> after = imagePixels(image);
    ASSERT_NE(after, before);
    const TileRect frameRect = RepeatWindow(g.Unit);
    int changed = 0;
    for (int32_t y = frameRect.top; y < frameRect.bottom; ++y)
        for (int32_t x = frameRect.left; x < frameRect.right; ++x) {
            const QPoint u = UnitPixelFor(g, x, y);
            ASSERT_EQ(pixelOf(after, image, x, y), pixelOf(after, image, u.x(), u.y())) << x << "," << y;
            changed += pixelOf(after, image, x, y) != pixelOf(before, image, x, y) ? 1 : 0;
        }
    EXPECT_NE(pixelOf(after, image, 108, 55), pixelOf(before, image, 108, 55)) << "the stroke stays";
    EXPECT_GE(changed, 4 * 20) << "the stroke's copies";

    activateFrame(*frame);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == before);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    window.IsRepeat = 0;
}

// The design's tiles are 480 pixels: the unit (460, 470)-(500, 510) has the
// tile column edge at 480 inside it and its band above the unit, rows 450
// to 469, lies in the first tile row. A stroke down the tile's last column
// there and one across the edge each show in every copy.
TEST_P(RepeatPropagationEndToEndTest, StrokesAtATileEdgeAboveTheUnitShowInEveryCopy)
{
    startFrame();
    newDesignOfSize(GetParam(), 540, 540);
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm& window = *MainImageForm;
    window.SetZoom(1, 1);
    // The design's lower right corner in view, by the scroll bars' End key.
    for (QScrollBar* bar : { window.sbHorz, window.sbVert })
        QTest::keyClick(bar, Qt::Key_End);
    QApplication::processEvents();
    ASSERT_TRUE(window.iMainImage->rect().contains(at(QPoint(430, 440))));

    // A rectangle selected by mouse, the auto repeat from the tool palette,
    // the normal repeat chosen in its window.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
    drag(QPoint(460, 470), QPoint(499, 509));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAutoRepeat), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(AutoRepeatForm, nullptr);
    ASSERT_TRUE(window.IsRepeat);
    ASSERT_EQ(window.RepeatRect, (TileRect { 460, 470, 500, 510 }));
    QTest::mouseClick(AutoRepeatForm->rzbtAVer, Qt::LeftButton);
    QTest::mouseClick(AutoRepeatForm->rzbtANormal, Qt::LeftButton);
    ASSERT_EQ(window.RepeatMode, rmNormal);

    // A one-dot pen, by the "[" key on the canvas.
    ASSERT_NE(PenManagerForm, nullptr);
    activateFrame(*MainForm);
    for (int i = 0; i < 100 && PenManagerForm->GetPenSize() > 1; ++i)
        QTest::keyClick(window.iMainImage, Qt::Key_BracketLeft);
    ASSERT_EQ(PenManagerForm->GetPenSize(), 1);
    pickColour(9);
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    penStroke(window, { { 479, 452 }, { 479, 467 } });
    QApplication::processEvents();
    ASSERT_EQ(pixelOf(imagePixels(image), image, 480, 460), pixelOf(blank, image, 480, 460))
        << "the stroke keeps to the tile's last column";
    EXPECT_TRUE(copiesShown(blank));

    const std::vector<uint8_t> first = imagePixels(image);
    penStroke(window, { { 470, 460 }, { 490, 460 } });
    QApplication::processEvents();
    EXPECT_TRUE(copiesShown(first));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Depths, RepeatPropagationEndToEndTest, ::testing::Values(8, 24),
    [](const auto& info) { return std::string(info.param == 8 ? "Palette" : "FullColour"); });

} // namespace
