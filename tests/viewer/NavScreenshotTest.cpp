// An offscreen picture of a three-layer design with its overview window and
// its layer window: the overview shows the design with the inverted view
// rectangle where the document window looks, the layer window one thumbnail
// per layer. The picture is kept as nav-shot.png in the test's folder, and
// also where LUMORA_NAV_SHOT names.
#include "NavTestSupport.h"

#include "viewer/FullView.h"
#include "viewer/Layer_f.h"
#include "views/VQStretchImage.h"

#include <QPainter>
#include <QTableWidget>

using namespace navtest;

namespace {

class NavScreenshotTest : public NavFixture {};

// Counts the pixels of `image` inside `area` that have colour `c`.
int countColour(const QImage& image, const QRect& area, QRgb c)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == c;
    return n;
}

QRgb rgbOf(const RGBQUAD& q)
{
    return qRgb(q.red, q.green, q.blue);
}

TEST_F(NavScreenshotTest, OverviewAndLayerWindowsShowTheViewRectangleAndThumbnails)
{
    Document document(1200, 900, 8, 3);
    VQLayerImage& view = *document.view;
    // Bottom: two colour bands; middle: a disc; top: a square.
    fillImage(*view.Layers[0]->Image, [](int32_t x, int32_t y) { return (x / 150 + y / 150) % 2 ? 20u : 90u; });
    fillImage(*view.Layers[1]->Image, [](int32_t, int32_t) { return 160u; });
    fillImage(*view.Layers[1]->Mask, [](int32_t x, int32_t y) {
        return (x - 400) * (x - 400) + (y - 450) * (y - 450) < 250 * 250 ? 0u : 255u;
    });
    fillImage(*view.Layers[2]->Image, [](int32_t, int32_t) { return 230u; });
    fillImage(*view.Layers[2]->Mask, [](int32_t x, int32_t y) { return x >= 700 && y >= 100 && y < 500 ? 0u : 255u; });
    view.MakeBeforeBitmap();
    // Every layer's preview, as reading a design makes them.
    for (auto& layer : view.Layers)
        layer->MakeThumbnail(view.RGBPalette.data(), true);
    document.form->resize(520, 420);
    document.form->show();
    view.SetZoom(1, 1);
    view.SetPosition(660, 300);

    TFullViewForm overview;
    overview.show();
    int in = 1, out = 1;
    overview.GetFitZoom(&view, in, out);
    view.InitbmFullView(in, out, kit::paletteIndexColor(1), document.palette.data());
    overview.SetImage(&view);
    TLayerForm layers;
    layers.show();
    layers.UpdateLayerList();

    const QImage overviewShot = overview.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage layerShot = layers.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage viewShot = document.form->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The overview: the panel's 92 x 129 takes 1200 x 900 at 1/13: 92 x 69.
    // The view looks from (660, 300): its rectangle starts at (50, 23).
    ASSERT_EQ(overview.FitFactor, 13);
    ASSERT_GT(view.width(), 100);
    const QPoint origin = overview.Image->mapTo(&overview, QPoint(0, 0));
    const TileRect r = overview.ViewRect;
    EXPECT_EQ(r.left, view.PositionX / 13);
    EXPECT_EQ(r.top, view.PositionY / 13);
    EXPECT_EQ(r.width(), view.width() / 13);
    EXPECT_EQ(r.height(), view.height() / 13);
    const QImage& bitmap = *overview.Image->GetCanvas()->image();
    int inverted = 0, border = 0;
    for (int x = r.left; x < r.right; ++x)
        for (int y : {r.top, r.bottom - 1}) {
            ++border;
            const uint8_t index = view.FullViewBitmap->KitHandle.row(y)[x];
            inverted += overviewShot.pixel(origin + QPoint(x, y)) == (rgbOf(document.palette[index]) ^ 0x00FFFFFFu);
        }
    EXPECT_EQ(inverted, border);
    EXPECT_EQ(bitmap.pixel(r.left + 3, r.top + 3), rgbOf(document.palette[view.FullViewBitmap->KitHandle.row(r.top + 3)[r.left + 3]]));

    // Each layer's thumbnail shows its own colour.
    const QPoint gridOrigin = layers.LayerGrid->viewport()->mapTo(&layers, QPoint(0, 0));
    const std::pair<int, uint8_t> thumbnails[] = {{1, 20}, {2, 160}, {3, 230}};
    for (const auto& [row, index] : thumbnails) {
        const QRect cell = layers.CellRect(0, row).translated(gridOrigin).adjusted(2, 2, -2, -2);
        EXPECT_GT(countColour(layerShot, cell, rgbOf(document.palette[index])), 20) << "row " << row;
    }

    // One picture of the three, side by side.
    QImage shot(viewShot.width() + overviewShot.width() + layerShot.width() + 20,
        std::max({viewShot.height(), overviewShot.height(), layerShot.height()}), QImage::Format_RGB32);
    shot.fill(Qt::darkGray);
    QPainter painter(&shot);
    painter.drawImage(0, 0, viewShot);
    painter.drawImage(viewShot.width() + 10, 0, overviewShot);
    painter.drawImage(viewShot.width() + overviewShot.width() + 20, 0, layerShot);
    painter.end();
    EXPECT_TRUE(shot.save(scratch.file("nav-shot.png")));
    if (const char* path = std::getenv("LUMORA_NAV_SHOT")) {
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(path)));
    }
}

} // namespace
