// The blur and outline dialog on an image handed in by SetImage, driven by
// its track bar and buttons.
#include "effects/blurControl_F.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/kit/KitEffects.h"
#include "views/VQStretchImage.h"

#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A 24-bit image of fixed but uneven pixels.
std::unique_ptr<TUnionBitmap> unevenImage(int w, int h)
{
    auto image = std::make_unique<TUnionBitmap>();
    // EXPECT is used here because a gtest ASSERT returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(image->Create(w, h, nullptr, 24));
    // Rows are padded to a multiple of 4 bytes: 50 pixels take 150 bytes and get a stride of 152,
    // while 40 pixels take 120 and need no padding.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> pixels(size_t(stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            pixels[size_t(y) * stride + x] = uint8_t((uint32_t(x * 7919 + y * 104729) * 2654435761u) >> 24);
    EXPECT_TRUE(image->PutRect(pixels.data(), stride, 0, 0, w, h));
    return image;
}

std::vector<uint8_t> pixelsOf(const kit::KitBitmap& b) { return { b.pixels.begin(), b.pixels.end() }; }

// The image's pixels after the given kit sharpen passes.
std::vector<uint8_t> afterPasses(TUnionBitmap& image, std::initializer_list<int> amounts)
{
    // The passes run on a copy, so the source image stays unchanged and can serve as the base for
    // the next comparison. Order matters: each pass works on the result of the one before it.
    TSarvikBitmap copy;
    EXPECT_TRUE(copy.Create(image.Width, image.Height, nullptr, 24));
    EXPECT_TRUE(image.CopyToSarvik(copy, 0, 0, 0, 0, image.Width, image.Height, gdi::SRCCOPY));
    for (int amount : amounts)
        EXPECT_EQ(kit::Sharpen(copy.KitHandle, amount), kit::Success);
    return pixelsOf(copy.KitHandle);
}

class BlurControlTest : public ::testing::Test {
protected:
    // May be called again within a test, which then goes on with a new image and a new form whose
    // track bar is back at 5. A failed ASSERT here leaves only this function, not the test that
    // called it.
    void open(int w = 40, int h = 30)
    {
        image = unevenImage(w, h);
        form = std::make_unique<TblurControlForm>(nullptr);
        form->SetImage(*image);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->controlTrackBar->setFocus();
    }
    void keys(Qt::Key key, int times)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(form->controlTrackBar, key);
    }
    const kit::KitBitmap& after() const { return form->afterImage->Bitmap->KitHandle; }

    std::unique_ptr<TUnionBitmap> image;
    std::unique_ptr<TblurControlForm> form;
};

TEST_F(BlurControlTest, FitImagesScalesToThePanel)
{
    struct Case {
        int w, h, fw, fh;
    };
    // The scale is a whole factor up or a whole divisor down. 50x40 is doubled, since three times
    // 50 would be too wide; 1000x500 is divided by 9 and cut to 111x55. A width of 115 still fits
    // as it is, but 116 is halved.
    const Case cases[] = { { 50, 40, 100, 80 }, { 1000, 500, 111, 55 }, { 115, 163, 115, 163 }, { 116, 10, 58, 5 },
        { 10, 10, 110, 110 } };
    for (const Case& c : cases)
        EXPECT_EQ(TblurControlForm::FittedSize(c.w, c.h), QSize(c.fw, c.fh)) << c.w << "x" << c.h;
    open(50, 40);
    EXPECT_EQ(form->originImage->geometry(), QRect(6, 2, 100, 80));
    EXPECT_EQ(form->afterImage->geometry(), QRect(6, 2, 100, 80));
    image->Flipped = 1;
    form->FitImages(*image);
    // A flipped image sits at the bottom of the panel, with the same margin of 2 that it otherwise
    // has at the top.
    EXPECT_EQ(form->afterImage->geometry(), QRect(6, TblurControlForm::PanelHeight - 80 - 2, 100, 80));
}

TEST_F(BlurControlTest, PassesAccumulateOnTheAfterImage)
{
    open();
    EXPECT_EQ(pixelsOf(after()), afterPasses(*image, {}));
    keys(Qt::Key_Right, 2);  // 5 to 7: two blur passes
    EXPECT_EQ(form->LastPosition, 7);
    EXPECT_EQ(pixelsOf(after()), afterPasses(*image, { -1000, -1000 }));
    keys(Qt::Key_Left, 1);  // back to 6: one sharpen pass on the blurred image
    EXPECT_EQ(pixelsOf(after()), afterPasses(*image, { -1000, -1000, 800 }));
    // Position 6 reached from 7 is not the same picture as position 6 reached from 5: the step
    // back adds a sharpen pass and does not undo the blur.
    EXPECT_NE(pixelsOf(after()), afterPasses(*image, { -1000 }));

    open();
    keys(Qt::Key_Left, 2);  // 5 to 3: two sharpen passes
    EXPECT_EQ(pixelsOf(after()), afterPasses(*image, { 800, 800 }));
    // The unchanged image stays as it was.
    EXPECT_EQ(pixelsOf(form->originImage->Bitmap->KitHandle), afterPasses(*image, {}));

    open();
    // The button moves the bar from 5 to 7 and gives the same result as two key steps to the
    // right.
    QTest::mouseClick(form->AutoBitBtn, Qt::LeftButton);
    EXPECT_EQ(form->controlTrackBar->value(), 7);
    EXPECT_EQ(pixelsOf(after()), afterPasses(*image, { -1000, -1000 }));
}

TEST_F(BlurControlTest, ResultIsOneOnlyAfterAChangeAndOk)
{
    open();
    QTest::mouseClick(form->OKBitBtn, Qt::LeftButton);
    EXPECT_EQ(form->Result, 0);

    open();
    keys(Qt::Key_Right, 1);
    QTest::mouseClick(form->cancleBtn, Qt::LeftButton);
    EXPECT_EQ(form->Result, 0);

    open();
    keys(Qt::Key_Right, 1);
    QTest::mouseClick(form->OKBitBtn, Qt::LeftButton);
    EXPECT_EQ(form->Result, 1);
    // A repeated open() builds the new form before the assignment destroys the old one, so this
    // also shows that destroying the old form leaves the pointer on the new one.
    EXPECT_EQ(blurControlForm, form.get());
    form.reset();
    EXPECT_EQ(blurControlForm, nullptr);
}

} // namespace
