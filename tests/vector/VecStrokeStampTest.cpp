// A stamp laid twice leaves what two smoothed fills of the same outline
// leave, on every target it serves, and it refuses targets whose painter
// would place or blend pixels otherwise.
#include "vector/VecStrokeStamp.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// Paints over the same seeded noise twice, once with plain QPainter fills and once through
// TVecStrokeStamp, and asks for images that match exactly. A stamp is used in a fixed order: Take
// gets the painter and the outline, Lay needs only a colour and may be repeated, and Drop ends it.
// A second test checks that Serves and Take refuse the same painters and that a Lay after a
// refused Take changes nothing. Equal seeds must give equal noise, since the expected and the
// stamped image each start from their own copy.
QImage noisy(QImage::Format format, unsigned seed)
{
    QImage image(97, 61, format);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(byte(random), byte(random), byte(random)));
    return image;
}

// Strokes a closed curve into an outline that can be filled, so the width is part of the shape and
// no pen has to be set on the painter. The fractional coordinates leave partly covered pixels
// along the edges, where a difference in blending shows.
QPainterPath ring(double width)
{
    QPainterPath path(QPointF(10.3, 12.7));
    path.cubicTo(QPointF(80.2, -20), QPointF(120, 70.5), QPointF(30.6, 55.1));
    path.cubicTo(QPointF(5, 45), QPointF(60, 30.25), QPointF(10.3, 12.7));
    QPen pen(Qt::black, width);
    pen.setJoinStyle(Qt::MiterJoin);
    return QPainterPathStroker(pen).createStroke(path);
}

struct StampCase {
    QImage::Format Format;
    double Width;
    QRgb Colour;
};

class StampLaidTwice : public ::testing::TestWithParam<StampCase> {};

TEST_P(StampLaidTwice, EqualsTwoSmoothedFills)
{
    const StampCase c = GetParam();
    const QPainterPath outline = ring(c.Width);
    // Three times the outline's width, so 6.5 becomes 19.5: the second Lay meets pixels that have
    // changed since the first and must blend with what is there then.
    const QPainterPath fill = ring(c.Width * 3);
    QImage expected = noisy(c.Format, 5);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline, QColor(c.Colour));
        painter.fillPath(fill, QColor(Qt::darkCyan));
        painter.fillPath(outline, QColor(c.Colour));
    }
    QImage stamped = noisy(c.Format, 5);
    {
        QPainter painter(&stamped);
        painter.setRenderHint(QPainter::Antialiasing);
        TVecStrokeStamp stamp;
        // Taken once for both Lays, while the image still holds only noise.
        ASSERT_TRUE(stamp.Take(painter, outline));
        stamp.Lay(QColor(c.Colour));
        painter.fillPath(fill, QColor(Qt::darkCyan));
        stamp.Lay(QColor(c.Colour));
        // A third Lay that still worked would blend the partly covered edge pixels once more and
        // break the equality with two fills.
        stamp.Drop();
        // A dropped stamp lays nothing.
        stamp.Lay(QColor(c.Colour));
    }
    EXPECT_EQ(stamped, expected);
    // Guards against a pass in which neither image was painted at all.
    EXPECT_NE(stamped, noisy(c.Format, 5));
}

INSTANTIATE_TEST_SUITE_P(Targets, StampLaidTwice,
    ::testing::Values(StampCase { QImage::Format_BGR888, 0.7, qRgb(200, 30, 90) },
        StampCase { QImage::Format_BGR888, 6.5, qRgb(0, 255, 17) },
        StampCase { QImage::Format_RGB32, 2.25, qRgb(255, 255, 255) },
        StampCase { QImage::Format_RGB32, 11, qRgb(1, 2, 3) }));

TEST(StrokeStamp, RefusesTargetsItCannotStandInFor)
{
    const QPainterPath outline = ring(3);
    struct Refused {
        const char* What;
        QImage::Format Format;
        std::function<void(QPainter&)> Set;
    };
    // The last four rows use formats that the test above serves and change one painter setting
    // each.
    const std::vector<Refused> cases {
        { "an index view", QImage::Format_Grayscale8, [](QPainter&) {} },
        { "a premultiplied target", QImage::Format_ARGB32_Premultiplied, [](QPainter&) {} },
        { "a moved painter", QImage::Format_BGR888, [](QPainter& p) { p.translate(1, 0); } },
        { "a clipped painter", QImage::Format_RGB32, [](QPainter& p) { p.setClipRect(2, 2, 40, 40); } },
        { "half opacity", QImage::Format_RGB32, [](QPainter& p) { p.setOpacity(0.5); } },
        { "another composition", QImage::Format_BGR888,
            [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Plus); } },
    };
    for (const Refused& r : cases) {
        QImage image(40, 30, r.Format);
        image.fill(Qt::white);
        // The copy shares its pixels with image only until one of them is written to, so it stays
        // white whatever the painter does.
        const QImage before = image;
        QPainter painter(&image);
        r.Set(painter);
        TVecStrokeStamp stamp;
        EXPECT_FALSE(TVecStrokeStamp::Serves(painter)) << r.What;
        EXPECT_FALSE(stamp.Take(painter, outline)) << r.What;
        stamp.Lay(Qt::red);
        painter.end();
        EXPECT_EQ(image, before) << r.What;
    }
    // Never begun on a device, so there is no target to ask about.
    QPainter inactive;
    EXPECT_FALSE(TVecStrokeStamp::Serves(inactive));
}

} // namespace
