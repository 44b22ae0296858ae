// Edits of a repeat canvas in the running program: a pen stroke painted by
// mouse into a margin reaches the unit and every other copy in the same
// step, and Ctrl+Z takes the stroke and its copies back together.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "repeat/RepeatGeometry.h"
#include "repeat/RepeatMargins.h"

namespace {

using namespace lumora::test;

class RepeatPropagationEndToEndTest : public FreshAccountTest, public ::testing::WithParamInterface<int> {};

uint32_t pixelOf(const std::vector<uint8_t>& pixels, const TUnionBitmap& image, int32_t x, int32_t y)
{
    const int bytes = image.BitsPerPixel / 8;
    const size_t at = (size_t(y) * size_t(image.Width) + size_t(x)) * size_t(bytes);
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(pixels[at + size_t(i)]) << (8 * i);
    return v;
}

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

INSTANTIATE_TEST_SUITE_P(Depths, RepeatPropagationEndToEndTest, ::testing::Values(8, 24),
    [](const auto& info) { return std::string(info.param == 8 ? "Palette" : "FullColour"); });

} // namespace
