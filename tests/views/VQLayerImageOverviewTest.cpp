// The overview bitmap: drawn against the reference compose, kept up to date
// tile by tile whatever order the screen, the overview window and the
// thumbnails read the image in, the parts it pushes to the overview window,
// the overview window's paint and the current layer's preview.
#include "ViewTestSupport.h"

#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// 3 x 2 tiles whose edge tiles shrink exactly on every level: at 1/8 the
// overview pixel (X, Y) shows design pixel (8X, 8Y).
constexpr int32_t OverviewW = 1056;
constexpr int32_t OverviewH = 672;

class VQLayerImageOverviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        view.resize(400, 300);
        makeLayers(view, 3, OverviewW, OverviewH, 8, palette);
        // The top layer covers the right part only, so strokes on the
        // current layer at the left show through.
        fill(*view.Layers[2]->Mask, [](int32_t x, int32_t) { return x >= 700 ? 0u : 255u; });
        view.SetIndex(1);
        ASSERT_TRUE(view.MakeBeforeBitmap());
        view.InitbmFullView(1, 8, 0x01000000, palette.data());
        EXPECT_EQ(overview(5, 5), 0u);  // the fill colour until drawn
        // The first paint renders the layer structure and the overview whole.
        shot();
        ASSERT_FALSE(view.FullViewDirty);
    }

    uint8_t overview(int x, int y) const { return view.FullViewBitmap->KitHandle.row(y)[x]; }

    // Design pixels (x, y) .. (x + 19, y + 19) of the current layer set to
    // value, where its mask covers.
    void stroke(int32_t x, int32_t y, uint8_t value)
    {
        VQLayer& current = *view.Layers[1];
        ASSERT_TRUE(current.Image->BeginLineAccess());
        ASSERT_TRUE(current.Mask->BeginLineAccess());
        for (int32_t row = y; row < y + 20; ++row) {
            uint8_t* line = current.Image->ReadLineSpan(row, x, 20);
            std::fill(line + x, line + x + 20, value);
            current.Image->WriteLineSpan(row, x, 20);
            uint8_t* mask = current.Mask->ReadLineSpan(row, x, 20);
            std::fill(mask + x, mask + x + 20, uint8_t(0));
            current.Mask->WriteLineSpan(row, x, 20);
        }
        current.Mask->EndLineAccess();
        current.Image->EndLineAccess();
    }

    // What the overview must show at (X, Y), from the composed design.
    uint32_t expected(int x, int y) { return referenceCompose(view, 0, 2, 1).at(8 * x, 8 * y); }

    QImage shot() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    lumora::test::ScratchDir scratch;
    std::array<RGBQUAD, 256> palette = distinctPalette();
    VQLayerImage view;
};

TEST_F(VQLayerImageOverviewTest, TheOverviewShowsTheComposedDesignAtItsZoom)
{
    ASSERT_EQ(view.FullViewBitmap->Width, OverviewW / 8);
    ASSERT_EQ(view.FullViewBitmap->Height, OverviewH / 8);
    EXPECT_GT(view.FullViewUpdate(true), 0);
    const Pixels composed = referenceCompose(view, 0, 2, 1);
    int wrong = 0;
    for (int y = 0; y < OverviewH / 8 && wrong < 5; ++y)
        for (int x = 0; x < OverviewW / 8 && wrong < 5; ++x)
            if (overview(x, y) != composed.at(8 * x, 8 * y)) {
                ADD_FAILURE() << x << "," << y;
                ++wrong;
            }
}

TEST_F(VQLayerImageOverviewTest, SizesFollowTheZoomPairAndUnusablePairsMakeNone)
{
    view.InitbmFullView(3, 2, 0, palette.data());
    EXPECT_EQ(view.FullViewBitmap->Width, OverviewW * 3 / 2);
    EXPECT_EQ(view.FullViewBitmap->Height, OverviewH * 3 / 2);
    EXPECT_EQ(view.FullViewBitmap->BitsPerPixel, 8);
    for (auto [in, out] : {std::pair {0, 1}, std::pair {1, 0}, std::pair {1, 5000}}) {
        view.InitbmFullView(in, out, 0, palette.data());
        EXPECT_FALSE(view.FullViewBitmap->KitHandle.allocated) << in << "/" << out;
        EXPECT_EQ(view.FullViewUpdate(true), 0);
    }
}

// Each order in which the screen, the overview window and a thumbnail read
// the image after an edit: the overview and the screen both show the edit.
TEST_F(VQLayerImageOverviewTest, NoReaderHidesAnEditFromTheOthersWhateverTheOrder)
{
    struct Order {
        const char* name;
        std::vector<char> steps;  // s screen, o overview window, t thumbnail
    };
    const Order orders[] = {
        {"screen first", {'s', 'o'}},
        {"overview first", {'o', 's'}},
        {"thumbnail first", {'t', 'o', 's'}},
        {"thumbnail between", {'s', 't', 'o'}},
    };
    uint8_t value = 200;
    int32_t x = 16;
    QImage target(view.FullViewBitmap->Width, view.FullViewBitmap->Height, QImage::Format_RGB32);
    gdi::DeviceContext window(target);
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        stroke(x, 40, value);
        for (char step : order.steps) {
            if (step == 's')
                shot();
            else if (step == 'o')
                view.FullViewPaint(&window, 0, 0);
            else
                view.Layers[1]->MakeThumbnail(palette.data(), false);
        }
        // Design (x + 8, 48) lies in the stroke: overview (x / 8 + 1, 6).
        EXPECT_EQ(overview(x / 8 + 1, 6), value);
        EXPECT_EQ(target.pixel(x / 8 + 1, 6), rgbOf(palette[value]));
        EXPECT_EQ(shot().pixel(x + 8, 48), rgbOf(palette[value]));
        ++value;
        x += 90;
    }
    // A second stroke on a tile the readers have just seen.
    stroke(16, 40, 9);
    view.FullViewPaint(&window, 0, 0);
    EXPECT_EQ(overview(3, 6), 9u);
    EXPECT_EQ(shot().pixel(24, 48), rgbOf(palette[9]));
}

TEST_F(VQLayerImageOverviewTest, AnUpdateRepaintsOnlyEditedTilesAndPushesTheirPart)
{
    ASSERT_GT(view.FullViewUpdate(true), 0);
    std::vector<QRect> pushed;
    view.OnFullViewRectPaint = [&](HDC dc, int px, int py, int vw, int vh) {
        pushed.emplace_back(px, py, vw, vh);
        // The part arrives on a copy of the overview in overview pixels.
        EXPECT_EQ(dc->bitmap()->row(6)[3], 77u);
    };
    // A layer below changed behind the view's back: not an edit of the
    // current layer, so the update leaves it where no edit lies (design
    // (600, 40), tile 1, where no layer above covers).
    fill(*view.Layers[0]->Image, [](int32_t, int32_t) { return 3u; });
    view.MakeBeforeBitmap();
    const uint8_t lowerBefore = overview(75, 5);
    ASSERT_NE(lowerBefore, 3u);
    stroke(16, 40, 77);
    EXPECT_GT(view.FullViewUpdate(false), 0);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0], QRect(0, 0, 60, 60));  // tile 0 at 1/8
    EXPECT_EQ(overview(75, 5), lowerBefore);
    EXPECT_EQ(view.FullViewUpdate(false), 0);  // nothing edited since
    EXPECT_EQ(pushed.size(), 1u);
    // A change of the layer structure draws every tile.
    view.FullViewDirty = true;
    EXPECT_GT(view.FullViewUpdate(false), 0);
    EXPECT_EQ(pushed.back(), QRect(0, 0, OverviewW / 8, OverviewH / 8));
    EXPECT_EQ(overview(75, 5), 3u);
}

TEST_F(VQLayerImageOverviewTest, TheWindowPaintCopiesTheOverviewWithItsVectorsOnTop)
{
    std::vector<std::array<int, 4>> vectorCalls;
    view.OnPaintVector = [&](HDC dc, int px, int py, int vw, int vh) {
        vectorCalls.push_back({px, py, vw, vh});
        gdi::FillSolidRect(*dc, QRect(0, 0, 2, 2), 0x01000005);  // an object at the corner
    };
    QImage target(OverviewW / 8 + 10, OverviewH / 8 + 10, QImage::Format_RGB32);
    target.fill(Qt::green);
    gdi::DeviceContext dc(target);
    view.FullViewPaint(&dc, 7, 7);
    ASSERT_EQ(vectorCalls.size(), 1u);
    EXPECT_EQ(vectorCalls[0], (std::array<int, 4> {-1, -1, OverviewW / 8, OverviewH / 8}));
    EXPECT_EQ(target.pixel(0, 0), rgbOf(palette[5]));
    EXPECT_EQ(target.pixel(50, 40), rgbOf(palette[expected(50, 40)]));
    EXPECT_EQ(target.pixel(OverviewW / 8 + 2, 3), QColor(Qt::green).rgb());  // x and y are not used
    // The vectors went onto a copy: the overview itself holds the design.
    EXPECT_EQ(overview(0, 0), expected(0, 0));
}

TEST_F(VQLayerImageOverviewTest, AnEditReachesTheCurrentLayersPreviewWhereItLies)
{
    view.FullViewUpdate(true);
    VQLayer& current = *view.Layers[1];
    ASSERT_TRUE(current.Preview->KitHandle.allocated);
    stroke(500, 300, 123);
    EXPECT_GT(view.FullViewUpdate(false), 0);
    // Design (510, 310) in the 500 x 500 preview: (510 x 500 / 1056, 310 x 500 / 672).
    EXPECT_EQ(current.Preview->KitHandle.row(310 * 500 / OverviewH)[510 * 500 / OverviewW], 123u);
    // FullViewLineUpdate leaves the preview alone.
    stroke(500, 300, 124);
    EXPECT_GT(view.FullViewLineUpdate(0), 0);
    EXPECT_EQ(current.Preview->KitHandle.row(310 * 500 / OverviewH)[510 * 500 / OverviewW], 123u);
    EXPECT_EQ(overview(510 / 8, 310 / 8), 124u);
}

TEST_F(VQLayerImageOverviewTest, PartUpdatesRaiseTheScaledRectangle)
{
    view.FullViewUpdate(true);
    std::vector<std::array<int, 4>> parts, vectors;
    view.OnFullViewRectPaint = [&](HDC, int px, int py, int vw, int vh) { parts.push_back({px, py, vw, vh}); };
    view.OnPaintVector = [&](HDC, int px, int py, int vw, int vh) { vectors.push_back({px, py, vw, vh}); };
    view.FullViewUpdateRect(80, 160, 160, 80);  // overview (10, 20) .. (30, 30)
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], (std::array<int, 4> {10, 20, 21, 11}));
    EXPECT_EQ(vectors[0], (std::array<int, 4> {-11, -21, 21, 11}));

    // A picture stretched into the overview's place of a canvas rectangle.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(qRgb(palette[42].red, palette[42].green, palette[42].blue));
    gdi::DeviceContext source(picture);
    view.FbmFullViewUdate(&source, 80, 160, 160, 80, 4, 4);
    EXPECT_EQ(overview(15, 25), 42u);
    EXPECT_EQ(parts.back(), (std::array<int, 4> {10, 20, 20, 10}));
    EXPECT_EQ(vectors.back(), (std::array<int, 4> {-1, -1, OverviewW / 8, OverviewH / 8}));
}

} // namespace
