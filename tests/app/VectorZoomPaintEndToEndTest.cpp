// Vector objects on a zoomed canvas: at 2:1 and 1:2 as at 1:1, every object
// inside the canvas window is drawn, and a selected one shows its handles,
// also where its zoomed place lies beyond the design's own size in pixels
// (a small design, the whole of it in the window at 2:1).
#include "VectorCanvasInput.h"

#include <QImage>

namespace {

using namespace lumora::test;

class VectorZoomPaint : public VectorCanvasTest {
protected:
    static QPoint zoom() { return QPoint(MainImageForm->iMainImage->ZoomIn, MainImageForm->iMainImage->ZoomOut); }
    static QImage shown() { return canvas()->grab().toImage(); }
    // How many pixels of the view around a document point differ between two
    // grabs.
    static int differing(const QImage& a, const QImage& b, const QPoint& p, int reach)
    {
        const QPoint c = at(p);
        int n = 0;
        for (int y = c.y() - reach; y <= c.y() + reach; ++y)
            for (int x = c.x() - reach; x <= c.x() + reach; ++x)
                if (a.rect().contains(x, y) && b.rect().contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                    ++n;
        return n;
    }
};

TEST_F(VectorZoomPaint, ObjectsAndHandlesShowAtEveryZoom)
{
    startFrame();
    newDesignOfSize(24, 120, 80);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    press(MainMenuForm->Button(TToolTag::sbVector));
    TVectorForm& form = *VectorForm;
    // The design window made larger, as by its border: the canvas is larger
    // than the design.
    QMdiSubWindow* sub = subWindowOf(MainImageForm);
    ASSERT_NE(sub, nullptr);
    sub->resize(520, 420);
    QCoreApplication::processEvents();
    ASSERT_GE(canvas()->width(), 260);
    press(form.sbRect);
    drag({ 80, 20 }, { 110, 60 });
    ASSERT_EQ(objects().size(), 1u);
    press(form.sbObjectEdit);

    struct Step {
        Qt::Key key;
        QPoint zoom;
    };
    // 2:1 by A twice, back to 1:1 by S twice, 1:2 by S twice more.
    const std::vector<std::vector<Step>> steps = { {}, { { Qt::Key_A, { 3, 2 } }, { Qt::Key_A, { 2, 1 } } },
        { { Qt::Key_S, { 3, 2 } }, { Qt::Key_S, { 1, 1 } }, { Qt::Key_S, { 2, 3 } }, { Qt::Key_S, { 1, 2 } } } };
    for (const auto& keys : steps) {
        for (const Step& step : keys) {
            QTest::keyClick(canvas(), step.key);
            QCoreApplication::processEvents();
            ASSERT_EQ(zoom(), step.zoom);
        }
        const QString at = QStringLiteral("%1:%2").arg(zoom().x()).arg(zoom().y());
        // The rectangle's left edge, where the window shows it.
        const QPoint edge(80, 40);
        ASSERT_TRUE(canvas()->rect().contains(VectorCanvasTest::at({ 119, 79 }))) << at.toStdString();
        if (zoom() == QPoint(2, 1))
            ASSERT_GT(VectorCanvasTest::at(edge).x(), 120) << "the edge's view place lies beyond the design's width";
        click({ 10, 70 });
        const QImage plain = shown();
        EXPECT_NE(plain.pixelColor(VectorCanvasTest::at(edge)), plain.pixelColor(VectorCanvasTest::at({ 95, 40 })))
            << "not drawn at " << at.toStdString();
        click({ 80, 40 });
        ASSERT_EQ(objects().at(0)->Selected, 1);
        const QImage selected = shown();
        EXPECT_GT(differing(plain, selected, edge, 6), 0) << "no handles at " << at.toStdString();
    }
}

} // namespace
