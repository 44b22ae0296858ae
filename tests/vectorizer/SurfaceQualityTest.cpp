// Surface mode against the shapes it traced: the objects filled back in
// trace order (background, outlines, holes) with QPainter cover the source
// but for a seam along the outlines.
#include "VectorizerFixtures.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using vzt::Tracing;

constexpr int Side = 200;

// Index 0 (black) where the picture is dark, 1 (white) elsewhere.
TVectorizerImage fromPicture(const QImage& picture)
{
    TVectorizerImage image(Side, Side, 8);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            image.Row(y)[x] = qGray(picture.pixel(x, y)) < 128 ? 0 : 1;
    return image;
}

QImage canvas()
{
    QImage picture(Side, Side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    return picture;
}

QImage disc()
{
    QImage picture = canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(100, 100), 80, 80);
    return picture;
}

QImage star()
{
    QImage picture = canvas();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    QPolygonF points;
    for (int k = 0; k < 10; ++k) {
        const double angle = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 35 : 90;
        points << QPointF(100 + r * std::cos(angle), 105 + r * std::sin(angle));
    }
    p.drawPolygon(points);
    return picture;
}

QImage letter(QChar c)
{
    QImage picture = canvas();
    QPainter p(&picture);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(170);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, QString(c));
    return picture;
}

// The traced objects filled back, each in its colour, in list order.
QImage drawBack(const TVecList& objects)
{
    QImage picture = canvas();
    QPainter p(&picture);
    p.setPen(Qt::NoPen);
    for (const auto& o : objects) {
        if (o->Points.empty())
            continue;
        QPainterPath path(o->Points[0]);
        for (size_t k = 1; k + 2 < o->Points.size(); k += 3)
            path.cubicTo(o->Points[k], o->Points[k + 1], o->Points[k + 2]);
        path.closeSubpath();
        path.setFillRule(Qt::WindingFill);
        const uint32_t c = o->FillColor;
        p.setBrush(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        p.drawPath(path);
    }
    return picture;
}

TEST(SurfaceQuality, ShapesDrawnBackDifferOnlyAlongTheirOutlines)
{
    struct Case {
        const char* name;
        QImage picture;
    };
    for (const Case& c : { Case { "disc", disc() }, Case { "star", star() }, Case { "A", letter('A') },
             Case { "O", letter('O') }, Case { "g", letter('g') } }) {
        const TVectorizerImage source = fromPicture(c.picture);
        Tracing run;
        run.make8(source).VectorizeSurfaces(1);
        ASSERT_GE(run.objects.size(), 2u) << c.name;
        const QImage back = drawBack(run.objects);
        int differ = 0, outline = 0;
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                const bool ink = source.Row(y)[x] == 0;
                differ += ink != (qGray(back.pixel(x, y)) < 128);
                // Ink pixels with a background pixel beside them.
                bool edge = false;
                for (const auto& [dx, dy] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } }) {
                    const int nx = x + dx, ny = y + dy;
                    edge |= ink && nx >= 0 && ny >= 0 && nx < Side && ny < Side && source.Row(ny)[nx] != 0;
                }
                outline += edge;
            }
        EXPECT_GT(outline, 0) << c.name;
        // The outlines run through the centres of the edge pixels, so about
        // half of the edge differs; a lost piece or hole shows far above.
        EXPECT_LE(differ, outline * 7 / 10) << c.name << ": " << differ << " pixels differ, outline " << outline;
    }
}

} // namespace
