// An exported drawing as another renderer sees it: Qt's SVG renderer draws
// the export of the shapes scene and our own renderer draws the objects;
// the two pictures agree but for antialiasing along the edges.
#include "SvgScene.h"

#include "vector/VecBitmapRender.h"
#include "vector/VecPaintTestSupport.h"
#include "platform/gdi/DeviceContext.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {

constexpr int W = 320, H = 160;

// A path of straight segments through the vertices, each segment's two
// control points on it.
std::unique_ptr<TVecData> straightPath(std::initializer_list<QPointF> vertices)
{
    std::vector<QPointF> points { *vertices.begin() };
    for (auto v = vertices.begin() + 1; v != vertices.end(); ++v) {
        const QPointF a = *(v - 1), b = *v;
        points.insert(points.end(), { a + (b - a) / 3, a + (b - a) * 2 / 3, b });
    }
    auto object = svgtest::bezier({ points.front() });
    object->Count = int32_t(vertices.size() - 1);
    object->ResizePoints(object->PointCountForKind());
    std::copy(points.begin(), points.end(), object->Points.begin());
    return object;
}

// Polygon, closed solid and dashed curves, a thick open curve and a filled
// even-odd star: every path feature the dialect writes, without texts (the
// two renderers pick their own fonts) or patterns (JPEG inside).
TVecList shapes()
{
    TVecList list;
    // An open polygon, drawn through the first n + 1 points (the dialect
    // writes neither its fill nor a closing side).
    auto polygon = vectest::curve({ { 10, 10 }, { 50, 10 }, { 50, 40 }, { 10, 40 }, { 0, 0 }, { 0, 0 }, { 0, 0 },
        { 0, 0 }, { 0, 0 }, { 0, 0 } });
    list.push_back(std::move(polygon));

    auto solid = svgtest::bezier({ { 70, 20 }, { 80, 10 }, { 90, 10 }, { 110, 20 }, { 120, 40 }, { 90, 50 }, { 70, 20 } });
    solid->Closed = 1;
    solid->Filled = 1;
    solid->FillColor = 0x0000FF;
    list.push_back(std::move(solid));

    auto dashed = svgtest::bezier({ { 150, 20 }, { 160, 10 }, { 170, 10 }, { 180, 20 }, { 190, 40 }, { 170, 50 }, { 150, 20 } });
    dashed->Closed = 1;
    dashed->DashStyle = 1;
    dashed->LineWidth = 3;
    list.push_back(std::move(dashed));

    auto thick = svgtest::bezier({ { 20, 80 }, { 60, 60 }, { 100, 140 }, { 140, 90 } });
    thick->LineWidth = 6;
    thick->LineColor = 0x804000;
    list.push_back(std::move(thick));

    auto star = straightPath({ { 200, 140 }, { 240, 70 }, { 280, 140 }, { 190, 95 }, { 290, 95 }, { 200, 140 } });
    star->Closed = 1;
    star->Filled = 1;
    star->FillColor = 0xC000C0;
    list.push_back(std::move(star));
    for (auto& object : list)
        object->UpdateBounds();
    return list;
}

int channelGap(QRgb a, uint32_t bgr)
{
    return std::max({ std::abs(qRed(a) - int(bgr & 0xFF)), std::abs(qGreen(a) - int((bgr >> 8) & 0xFF)),
        std::abs(qBlue(a) - int(bgr >> 16)) });
}

} // namespace

TEST(SvgRenderCheck, QtSvgDrawsTheExportAsWeDrawTheObjects)
{
    TVecList list = shapes();
    TSvgExportSource source;
    source.List = &list;
    source.Width = W;
    source.Height = H;
    const QByteArray svg = ExportSVG(source);
    ASSERT_FALSE(svg.isEmpty());

    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid()) << svg.left(400).toStdString();
    QImage theirs(W, H, QImage::Format_RGB32);
    theirs.fill(Qt::white);
    {
        QPainter painter(&theirs);
        renderer.render(&painter, QRectF(0, 0, W, H));
    }

    kit::KitBitmap ours = vecpaint::target(W, H, 24);
    gdi::DeviceContext dc(ours);
    TVecBitmapJob job;
    ASSERT_TRUE(DrawObjectsToBitmap(dc, W, H, { 0, 0, W, H }, list, job));

    int differing = 0, drawn = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t mine = vecpaint::pixel(ours, x, y);
            drawn += mine != 0xFFFFFFu;
            // A pixel half covered by an edge is grey in one and not the
            // other: only a clearly different colour counts.
            differing += channelGap(theirs.pixel(x, y), mine) > 96;
        }
    EXPECT_GT(drawn, W * H / 20) << drawn << ": our picture is nearly empty";
    EXPECT_LT(differing, W * H / 100) << differing << " of " << W * H << " pixels differ";
}
