// The one-strip ruler: bevels, tick lengths and label places by orientation,
// the inverting position mark, setters that forget the mark, and scales of
// no size. A host widget drives the mark by mouse moves over a view.
#include "views/Rulers.h"
#include "views/VQSelectImage.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

constexpr QRgb RulerWhite = 0xFFFFFFFF;
constexpr QRgb RulerBlack = 0xFF000000;

bool inkIn(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && image.pixel(x, y) == RulerBlack)
                return true;
    return false;
}

TEST(RulerTest, CentimetreTicksOfAHorizontalRulerGrowFromTheBottom)
{
    TRuler ruler;
    ruler.resize(300, 25);
    ruler.SetUnit(uCm);
    ruler.SetDPI(300);
    const QImage image = ruler.pixels();
    const int h = 25;
    // 300 / 2.54 / 10 = 11.81 pixels a millimetre.
    struct Tick {
        int x, end;  // the line stops short of `end`
    };
    // (Ticks under a label are covered by its white cell.)
    const Tick ticks[] = {{47, 18}, {82, 18}, {59, 12}, {118, 0}, {177, 12}, {236, 0}};
    for (const Tick t : ticks) {
        SCOPED_TRACE(t.x);
        for (int y = t.end + 1; y < h; ++y)
            EXPECT_EQ(image.pixel(t.x, y), RulerBlack) << y;
        if (t.end > 0)
            EXPECT_EQ(image.pixel(t.x, t.end), RulerWhite);
    }
    // Between ticks: the bevels only.
    EXPECT_EQ(image.pixel(100, 5), RulerWhite);
    EXPECT_EQ(image.pixel(100, h - 1), RulerBlack);
    EXPECT_NE(image.pixel(100, h - 2), RulerWhite);
    // "1.00" starts three pixels right of the centimetre tick, from row 1.
    EXPECT_TRUE(inkIn(image, QRect(121, 1, 12, 12)));
    EXPECT_FALSE(inkIn(image, QRect(119, 1, 2, 14)));
    EXPECT_FALSE(inkIn(image, QRect(60, 1, 20, 10)));  // no label at the millimetres
}

TEST(RulerTest, VerticalRulersCountDownOrUpFromTheBottomRow)
{
    struct Case {
        TROrientations orientation;
        int firstRow, fifthRow;
    };
    // Dots at zoom 1: a tick every 10 pixels, level 2 at 50.
    for (const Case c : {Case {soRVert, 0, 50}, Case {soBVert, 199, 149}}) {
        TRuler ruler;
        ruler.resize(20, 200);
        ruler.SetOrientations(c.orientation);
        const QImage image = ruler.pixels();
        // The longest tick spans the strip from the right edge; level 2 stops at 10.
        EXPECT_EQ(image.pixel(1, c.firstRow), RulerBlack) << c.orientation;
        EXPECT_EQ(image.pixel(11, c.fifthRow), RulerBlack) << c.orientation;
        EXPECT_EQ(image.pixel(10, c.fifthRow), RulerWhite) << c.orientation;
    }
}

TEST(RulerTest, TheMarkInvertsAndMovesAndSettersForgetIt)
{
    TRuler ruler;
    ruler.resize(200, 20);
    const QImage clean = ruler.pixels();
    ruler.PositionBar(55);
    QImage marked = ruler.pixels();
    EXPECT_EQ(marked.pixel(55, 1), clean.pixel(55, 1) ^ 0x00FFFFFFu);
    EXPECT_EQ(marked.pixel(55, 4), clean.pixel(55, 4));  // dotted: three on, three off
    // The same point again: removed and drawn again.
    ruler.PositionBar(55);
    EXPECT_EQ(ruler.pixels(), marked);
    // A move takes the old mark away.
    ruler.PositionBar(80);
    marked = ruler.pixels();
    EXPECT_EQ(marked.pixel(55, 1), clean.pixel(55, 1));
    EXPECT_EQ(marked.pixel(80, 1), clean.pixel(80, 1) ^ 0x00FFFFFFu);

    // A setter with the current value keeps the mark; a change repaints.
    ruler.SetZoom(1.0);
    EXPECT_TRUE(ruler.bDraw);
    ruler.SetZoom(1.0000000001);
    EXPECT_FALSE(ruler.bDraw);
    EXPECT_EQ(ruler.pixels().pixel(80, 1), clean.pixel(80, 1));
    ruler.PositionBar(80);
    EXPECT_EQ(ruler.pixels().pixel(80, 1), clean.pixel(80, 1) ^ 0x00FFFFFFu);
    ruler.SetVisible(false);
    EXPECT_FALSE(ruler.bDraw);
}

TEST(RulerTest, AScaleOfNoSizeDrawsTheBevelsOnly)
{
    struct Case {
        double zoom;
        int dpi;
        TUnit unit;
    };
    for (const Case c : {Case {0.0, 160, uDot}, Case {-1.0, 160, uCm}, Case {1.0, 0, uInch}, Case {1.0, -300, uCm}}) {
        TRuler ruler;
        ruler.resize(200, 20);
        ruler.SetUnit(c.unit);
        ruler.SetDPI(c.dpi);
        ruler.SetZoom(c.zoom);
        const QImage image = ruler.pixels();
        EXPECT_FALSE(inkIn(image, QRect(0, 0, 200, 18))) << c.zoom << " " << c.dpi;
        EXPECT_EQ(image.pixel(100, 19), RulerBlack);
    }
}

// A ruler beside a select view: moving the mouse over the view moves the mark.
TEST(RulerTest, MouseMovesOverAViewMoveTheMark)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* ruler = new TRuler(&host);
    auto* view = new VQSelectImage(&host);
    ruler->setFixedHeight(20);
    view->setFixedSize(200, 100);
    layout->addWidget(ruler);
    layout->addWidget(view);
    std::array<RGBQUAD, 256> palette {};
    ASSERT_TRUE(view->getBitmap()->Create(400, 100, palette.data(), 8));
    view->CoordinationTransfer = true;
    view->setMouseTracking(true);
    view->SetZoom(1, 2);
    ruler->SetZoom(0.5);
    view->OnMouseMove = [ruler](VQImage*, Qt::KeyboardModifiers, int x, int) { ruler->PositionBar(x); };
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const QImage clean = ruler->pixels();
    QTest::mouseMove(view, QPoint(30, 50));
    // Bitmap 60 at zoom 1/2 is ruler pixel 30.
    EXPECT_EQ(ruler->Pos, 60);
    EXPECT_EQ(ruler->pixels().pixel(30, 1), clean.pixel(30, 1) ^ 0x00FFFFFFu);
    QTest::mouseMove(view, QPoint(70, 50));
    EXPECT_EQ(ruler->Pos, 140);
    EXPECT_EQ(ruler->pixels().pixel(30, 1), clean.pixel(30, 1));
    EXPECT_EQ(ruler->pixels().pixel(70, 1), clean.pixel(70, 1) ^ 0x00FFFFFFu);
}

} // namespace
