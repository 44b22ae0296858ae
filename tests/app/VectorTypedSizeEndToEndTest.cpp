// The size of the next object typed into the drawing panel, as a user
// types it: the edits take or refuse values by the tool, a shape of the
// typed size follows the pointer and a click puts it down (one undo step),
// and the next point of a line lies at the typed length and angle.
#include "VectorCanvasInput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace {

using namespace lumora::test;

class VectorTypedSizeEndToEnd : public VectorCanvasTest {
protected:
    // A 400 x 400 dot design: lengths below 300 pixels, radii below 100.
    TVectorForm& openTool()
    {
        startFrame();
        newDesignOfSize(24, 400, 400);
        EXPECT_NE(MainImageForm, nullptr);
        pickColour(2);
        // The design's unit by its button until it reads in dots.
        for (int i = 0; i < 3 && MainImageForm->UnitType != 0; ++i)
            press(MainImageForm->sbUnit);
        EXPECT_EQ(MainImageForm->UnitType, 0);
        press(MainMenuForm->Button(TToolTag::sbVector));
        EXPECT_NE(VectorForm, nullptr);
        return *VectorForm;
    }
    // The tool by its button; Shift on the canvas turns Rectangle and
    // Ellipse into Square and Circle.
    static void pickTool(QToolButton* button, bool shift)
    {
        press(button);
        if (shift)
            key(Qt::Key_Shift, Qt::ShiftModifier);
    }
    // A click into the edit, the text typed, and Enter.
    static void type(QLineEdit* edit, const QString& text, bool enter = true)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static void hover(const QPoint& p)
    {
        QMouseEvent move(QEvent::MouseMove, at(p), canvas()->mapToGlobal(at(p)), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(canvas(), &move);
        QCoreApplication::processEvents();
    }
    static bool inked(const QImage& view, const QPoint& p) { return view.pixelColor(at(p)) != QColor(Qt::white); }
    static const TVecDocumentState& state() { return MainImageForm->VectorState; }
};

TEST_F(VectorTypedSizeEndToEnd, TheEditsFollowTheToolAndTakeOnlySizesThatFit)
{
    TVectorForm& form = openTool();
    const struct {
        const char* name;
        QToolButton* button;
        bool shift;
        const char* first;
        const char* second;
        bool firstOn, secondOn;
    } tools[] = {
        { "line", form.sbLine, false, "Length", "Angle", true, true },
        { "curve", form.sbCurve, false, "Length", "Angle", true, false },
        { "rectangle", form.sbRect, false, "Width", "Height", true, true },
        { "square", form.sbRect, true, "Width", "Height", true, false },
        { "ellipse", form.sbEllipse, false, "Width", "Height", true, true },
        { "circle", form.sbEllipse, true, "Radius", "Radius", true, false },
        { "free drawing", form.sbFreeDraw, false, nullptr, nullptr, false, false },
    };
    for (const auto& row : tools) {
        SCOPED_TRACE(row.name);
        pickTool(row.button, row.shift);
        EXPECT_TRUE(form.eData1->isVisible());
        if (row.first) {
            EXPECT_EQ(form.lbData1->text(), QLatin1String(row.first));
            EXPECT_EQ(form.lbData2->text(), QLatin1String(row.second));
        }
        EXPECT_EQ(form.eData1->isEnabled(), row.firstOn);
        EXPECT_EQ(form.eData2->isEnabled(), row.secondOn);
    }

    const struct {
        const char* name;
        QToolButton* button;
        bool shift;
        bool second;
        const char* typed;
        bool accepted;
    } entries[] = {
        { "angle 360", form.sbLine, false, true, "360", true },
        { "angle 361", form.sbLine, false, true, "361", false },
        { "negative length", form.sbLine, false, false, "-5", false },
        { "not a number", form.sbLine, false, false, "wide", false },
        { "length 299.5", form.sbLine, false, false, "299.5", true },
        { "rectangle height 300: the image height less 100", form.sbRect, false, true, "300", false },
        { "rectangle height 299", form.sbRect, false, true, "299", true },
        { "circle radius 100: half the height less 100", form.sbEllipse, true, false, "100", false },
        { "circle radius 99", form.sbEllipse, true, false, "99", true },
    };
    for (const auto& row : entries) {
        SCOPED_TRACE(row.name);
        pickTool(row.button, row.shift);
        EXPECT_EQ(form.eData1->text(), QStringLiteral("0")) << "a tool button clears the size";
        QLineEdit* edit = row.second ? form.eData2 : form.eData1;
        type(edit, QLatin1String(row.typed));
        EXPECT_EQ(state().ConstraintActive, row.accepted ? 1 : 0);
        EXPECT_EQ(row.second ? state().SecondGiven : state().LengthGiven, row.accepted ? 1 : 0);
        if (row.accepted) {
            EXPECT_EQ(edit->text(), QLatin1String(row.typed));
            EXPECT_EQ(QApplication::focusWidget(), canvas());
        } else {
            EXPECT_EQ(edit->text(), QStringLiteral("0"));
            EXPECT_EQ(edit->selectedText(), QStringLiteral("0"));
        }
    }
    // Any key but Enter makes the confirmed value void again.
    type(form.eData1, QStringLiteral("5"), false);
    EXPECT_EQ(state().LengthGiven, 0);
    EXPECT_EQ(state().ConstraintActive, 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorTypedSizeEndToEnd, AShapeOfTheTypedSizeFollowsThePointerAndAClickPutsItDown)
{
    TVectorForm& form = openTool();
    const QPoint pointer(100, 100);
    const struct {
        const char* name;
        QToolButton* button;
        bool shift;
        const char* first;
        const char* second;  // nullptr: one value
        TileRect placed;
        QPoint onOutline;  // a pixel of the preview's outline
    } rows[] = {
        { "square of side 40", form.sbRect, true, "40", nullptr, { 80, 80, 120, 120 }, { 80, 100 } },
        { "circle of radius 30", form.sbEllipse, true, "30", nullptr, { 70, 70, 130, 130 }, { 70, 100 } },
        { "rectangle 60 x 20", form.sbRect, false, "60", "20", { 70, 90, 130, 110 }, { 100, 90 } },
        { "ellipse 50 x 30", form.sbEllipse, false, "50", "30", { 75, 85, 125, 115 }, { 100, 85 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        pickTool(row.button, row.shift);
        hover(pointer);
        EXPECT_FALSE(inked(canvas()->grab().toImage(), row.onOutline)) << "no preview before the size";
        type(form.eData1, QLatin1String(row.first));
        if (row.second) {
            hover(pointer);
            EXPECT_FALSE(inked(canvas()->grab().toImage(), row.onOutline)) << "the height is still missing";
            type(form.eData2, QLatin1String(row.second));
        }
        // The preview stands about the pointer and moves with it.
        hover(pointer);
        QImage view = canvas()->grab().toImage();
        EXPECT_TRUE(inked(view, row.onOutline));
        EXPECT_FALSE(inked(view, pointer));
        hover(pointer + QPoint(100, 0));
        view = canvas()->grab().toImage();
        EXPECT_FALSE(inked(view, row.onOutline));
        EXPECT_TRUE(inked(view, row.onOutline + QPoint(100, 0)));

        click(pointer);
        ASSERT_EQ(objects().size(), 1u);
        const TVecData& shape = *objects()[0];
        EXPECT_EQ(shape.Bounds, row.placed);
        EXPECT_EQ(shape.Closed, 1);
        EXPECT_EQ(shape.LineWidth, 2);
        EXPECT_TRUE(inked(canvas()->grab().toImage(), row.onOutline));
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(objects().empty());
    }

    // In centimetres at the design's resolution: a side of 1 cm at 160 dpi
    // is 62.99 pixels, its box truncated toward zero.
    ASSERT_EQ(MainImageForm->CanvasSize.DPI, 160);
    for (int i = 0; i < 3 && MainImageForm->UnitType != 2; ++i)
        press(MainImageForm->sbUnit);
    ASSERT_EQ(MainImageForm->UnitType, 2);
    pickTool(form.sbRect, true);
    type(form.eData1, QStringLiteral("1"));
    hover(pointer);
    click(pointer);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(objects()[0]->Bounds, (TileRect { 68, 68, 130, 130 }));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorTypedSizeEndToEnd, TheNextPointOfALineLiesAtTheTypedLengthAndAngle)
{
    TVectorForm& form = openTool();
    type(form.eData1, QStringLiteral("50"));
    type(form.eData2, QStringLiteral("90"));
    click({ 50, 150 });
    // The rubber line runs straight up 50 pixels, not to the pointer.
    hover({ 150, 150 });
    const QImage view = canvas()->grab().toImage();
    EXPECT_TRUE(inked(view, { 50, 125 }));
    EXPECT_FALSE(inked(view, { 100, 150 }));
    click({ 150, 150 });
    // Only the length: toward the pointer.
    type(form.eData2, QStringLiteral("x"), false);
    EXPECT_EQ(state().ConstraintActive, 0);
    type(form.eData1, QStringLiteral("30"));
    click({ 200, 100 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 1u);
    const std::vector<QPointF>& points = objects()[0]->Points;
    ASSERT_EQ(points.size(), 7u);
    EXPECT_EQ(points[0], QPointF(50, 150));
    EXPECT_NEAR(points[3].x(), 50, 1e-9);
    EXPECT_NEAR(points[3].y(), 100, 1e-9);
    EXPECT_NEAR(points[6].x(), 80, 1e-9);
    EXPECT_NEAR(points[6].y(), 100, 1e-9);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(objects().empty());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
