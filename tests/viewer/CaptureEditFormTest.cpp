// The capture edit window on pieces made here: the list, the rectangle
// texts, the masked piece in its own colours, zoom and scroll by keys, and
// an empty list.
#include "NavTestSupport.h"

#include "imaging/UnionBitmap.h"
#include "viewer/CaptureEdit.h"
#include "views/VQDezudezImage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using CaptureEditTest = navtest::NavFixture;

// A piece taken from `rect`: index 30 + n everywhere in its own palette,
// its mask set (255) on the left half only.
std::unique_ptr<TCaptureData> makePiece(const TileRect& rect, int n, const std::array<RGBQUAD, 256>& palette)
{
    // The piece owns its image and mask. Both have the size of the rectangle, not of a whole
    // canvas, so pixel (0, 0) is the rectangle's top left corner.
    auto piece = std::make_unique<TCaptureData>();
    piece->Rect = rect;
    piece->Image = std::make_unique<TUnionBitmap>();
    piece->Mask = std::make_unique<TUnionBitmap>();
    std::array<RGBQUAD, 256> grey {};
    for (int i = 0; i < 256; ++i)
        grey[size_t(i)] = RGBQUAD {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    const int w = rect.width(), h = rect.height();
    // The image takes the caller's palette and the mask a grey ramp. If either bitmap cannot be
    // made, the caller gets a null piece.
    if (!piece->Image->Create(w, h, palette.data(), 8) || !piece->Mask->Create(w, h, grey.data(), 8))
        return nullptr;
    viewtest::fill(*piece->Image, [n](int32_t, int32_t) { return uint32_t(30 + n); });
    // For a piece 100 wide, columns 0 to 49 hold 255 and columns 50 to 99 hold 0.
    viewtest::fill(*piece->Mask, [w](int32_t x, int32_t) { return x < w / 2 ? 255u : 0u; });
    return piece;
}

// Three pieces of different sizes and indices (30, 31, 32) are listed, so a wrong choice shows up
// in the rectangle texts, the bitmap size and the colour alike.
TEST_F(CaptureEditTest, ListsThePiecesAndShowsEachMaskedInItsOwnColours)
{
    const auto palette = viewtest::distinctPalette();
    TCaptureList pieces;
    pieces.push_back(makePiece({10, 20, 110, 70}, 0, palette));
    pieces.push_back(makePiece({0, 0, 40, 30}, 1, palette));
    pieces.push_back(makePiece({5, 6, 25, 16}, 2, palette));
    TCaptureEditForm form(nullptr, pieces);
    form.InitForm();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(form.ListNumber->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form.ListNumber->itemText(i), QString::number(i + 1));
    EXPECT_EQ(form.ImageCount->text(), "3");
    // The labels show left, top and right, bottom. Right and bottom lie just outside the piece:
    // 110 - 10 = 100 wide and 70 - 20 = 50 high.
    EXPECT_EQ(form.Label7->text(), "(10, 20)");
    EXPECT_EQ(form.Label8->text(), "(110, 70)");
    // This reference is read again after the second piece is chosen, so the view has to refill the
    // same bitmap object and not replace it.
    TSarvikBitmap& shown = *form.PieceImage1->getBitmap();
    EXPECT_EQ(shown.Width, 100);
    EXPECT_EQ(shown.Height, 50);
    const QImage picture = form.PieceImage1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Column 10 lies under the 255 half of the mask and keeps the piece's index 30. Column 60 lies
    // under the 0 half and shows palette entry 0.
    EXPECT_EQ(picture.pixel(10, 10), viewtest::rgbOf(palette[30]));
    EXPECT_EQ(picture.pixel(60, 10), viewtest::rgbOf(palette[0]));

    // The second piece, chosen by key.
    form.ListNumber->setFocus();
    // The Down key moves the focused combo box from the first entry to the second, which must
    // refresh the texts and the picture.
    QTest::keyClick(form.ListNumber, Qt::Key_Down);
    EXPECT_EQ(form.Label7->text(), "(0, 0)");
    EXPECT_EQ(form.Label8->text(), "(40, 30)");
    EXPECT_EQ(shown.Width, 40);
    EXPECT_EQ(form.PieceImage1->grab().toImage().pixel(5, 5), viewtest::rgbOf(palette[31]));
    // Nothing of the list or the pieces changed.
    EXPECT_EQ(pieces.size(), 3u);
    // Column 60 was shown masked out above, yet the piece still holds 30 there: the masking must
    // work on the view's bitmap and leave the source alone.
    EXPECT_EQ(viewtest::pixel(*pieces[0]->Image, 60, 10), 30u);

    QTest::mouseClick(form.Close, Qt::LeftButton);
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
}

TEST_F(CaptureEditTest, ZoomAndScrollFollowTheirControls)
{
    struct Case {
        int position, zoomIn, zoomOut;
    };
    // Steps away from 0 double the zoom: position 3 gives 8:1 and position -4 gives 1:16. One side
    // of the ratio stays 1.
    for (const Case c : {Case {-4, 1, 16}, Case {-1, 1, 2}, Case {0, 1, 1}, Case {3, 8, 1}, Case {4, 16, 1}}) {
        const QPair<int, int> zoom = TCaptureEditForm::ZoomForPosition(c.position);
        EXPECT_EQ(zoom.first, c.zoomIn) << c.position;
        EXPECT_EQ(zoom.second, c.zoomOut) << c.position;
    }

    const auto palette = viewtest::distinctPalette();
    TCaptureList pieces;
    pieces.push_back(makePiece({10, 20, 110, 70}, 0, palette));
    TCaptureEditForm form(nullptr, pieces);
    form.InitForm();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.ZoomInOut->setFocus();
    // End and Home take the slider to its limits, 4 and -4, and so to 16:1 and 1:16.
    QTest::keyClick(form.ZoomInOut, Qt::Key_End);
    EXPECT_EQ(form.PieceImage1->ZoomIn, 16);
    EXPECT_EQ(form.PieceImage1->ZoomOut, 1);
    QTest::keyClick(form.ZoomInOut, Qt::Key_Home);
    EXPECT_EQ(form.PieceImage1->ZoomIn, 1);
    EXPECT_EQ(form.PieceImage1->ZoomOut, 16);
    QTest::keyClick(form.ZoomInOut, Qt::Key_Right, Qt::NoModifier);
    // With the key press before it this makes eight steps, from -4 up to 4, so the scrolling below
    // starts at 16:1.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(form.ZoomInOut, Qt::Key_Right);
    ASSERT_EQ(form.ZoomInOut->value(), 4);

    // At 16:1 the view shows a few pixels; a step of the bar scrolls as far
    // as the piece goes.
    const int visible = form.PieceImage1->width() / 16;
    // If the whole piece fitted into the view there would be nothing to scroll, and the check of
    // PositionX below would be empty.
    ASSERT_LT(visible, 100);
    // A click on the bar's right arrow.
    QScrollBar* bar = form.ScrollBar1;
    // Three pixels from the right edge, at half height, the click lands on the arrow and not on
    // the groove.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 3, bar->height() / 2));
    EXPECT_GT(bar->value(), 0);
    // The position stops where the piece's last column meets the view's edge. With 20 visible
    // columns that would be 80, although the bar itself runs to 100.
    EXPECT_EQ(form.PieceImage1->PositionX, 100 - visible);
    EXPECT_EQ(form.ScrollBar1->maximum(), 100);
}

TEST_F(CaptureEditTest, WithoutPiecesTheListStaysEmptyAndTheBarsDoNothing)
{
    TCaptureList pieces;
    TCaptureEditForm form(nullptr, pieces);
    form.InitForm();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.ListNumber->count(), 0);
    // Even with no piece the view hands out a bitmap object, one of width 0, so callers may read
    // its size.
    EXPECT_EQ(form.PieceImage1->getBitmap()->Width, 0);
    QScrollBar* bar = form.ScrollBar1;
    // The same click that scrolls a piece in the zoom test must leave the position at 0 here and
    // raise no message.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() - 3, bar->height() / 2));
    EXPECT_EQ(form.PieceImage1->PositionX, 0);
    EXPECT_TRUE(messages.empty());
}

} // namespace
