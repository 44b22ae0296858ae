// The drawing pen panel of the vector tool as a user meets it: the fill and
// antialias boxes shaping the objects drawn next (Ctrl+Alt flips the fill
// box), the line-type menu, the Square and Circle items of the shape
// buttons' menus, the free-drawing tolerance edit, the Delete Point button,
// the arrow keys under the point tools, the path colour dialog, the pen
// window locked while the tool is open, and dashes drawn as long as the
// panel shows them.
#include "VectorCanvasInput.h"

#include "pens/PenManager.h"
#include "tools/MainMenu.h"
#include "vectortool/PenBoxItems.h"
#include "vectortool/VecDraw.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

using namespace lumora::test;

class VectorPenPanelEndToEnd : public VectorCanvasTest {
protected:
    // The item of a tool button's menu, chosen by a press on the button's
    // arrow and a click on the item.
    static void chooseFromArrow(QToolButton* button, QAction* item)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(item, nullptr);
        QMenu* menu = button->menu();
        ASSERT_NE(menu, nullptr);
        QTimer::singleShot(0, button, [menu, item] { clickItem(*menu, item); });
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - 4, button->height() / 2));
        QCoreApplication::processEvents();
    }
    // A free-hand drag through the points.
    static void freeStroke(const std::vector<QPoint>& points)
    {
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at(points.front()));
        for (const QPoint& p : points) {
            QMouseEvent move(QEvent::MouseMove, at(p), canvas()->mapToGlobal(at(p)), Qt::NoButton, Qt::LeftButton,
                Qt::NoModifier);
            QCoreApplication::sendEvent(canvas(), &move);
        }
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at(points.back()));
        QCoreApplication::processEvents();
    }
    // A wave across the design, one point a pixel.
    static std::vector<QPoint> wave(int y)
    {
        std::vector<QPoint> points;
        for (int x = 20; x <= 200; ++x)
            points.push_back({ x, y + int(std::lround(12 * std::sin(x / 9.0))) });
        return points;
    }
    static TVecData& newest() { return *objects().back(); }
    // The runs of ink and of background along document row y from x0 to x1
    // on the canvas, the first and last (the line's ends) left out: a pixel is
    // ink when it is nearer the darkest pixel of the row than white.
    static std::vector<std::pair<bool, int>> innerRuns(int y, int x0, int x1)
    {
        const QImage view = canvas()->grab().toImage();
        std::vector<int> grey;
        for (int x = x0; x <= x1; ++x)
            grey.push_back(qGray(view.pixel(at({ x, y }))));
        const int threshold = (255 + *std::min_element(grey.begin(), grey.end())) / 2;
        std::vector<std::pair<bool, int>> runs;
        for (int g : grey) {
            const bool ink = g < threshold;
            if (runs.empty() || runs.back().first != ink)
                runs.push_back({ ink, 0 });
            ++runs.back().second;
        }
        if (runs.size() >= 2)
            runs = std::vector<std::pair<bool, int>>(runs.begin() + 1, runs.end() - 1);
        return runs;
    }
    // The path colour dialog answered by its buttons: OK with the colour
    // set, or Cancel.
    static void answerColourDialog(const QColor& colour, bool ok)
    {
        MainForm->ExecModal = [colour, ok](QDialog& dialog) {
            auto* colours = qobject_cast<QColorDialog*>(&dialog);
            if (!colours)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, colours, [colours, colour, ok] {
                colours->setCurrentColor(colour);
                auto* buttons = colours->findChild<QDialogButtonBox*>();
                QTest::mouseClick(buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
            });
            return colours->exec();
        };
    }
};

TEST_F(VectorPenPanelEndToEnd, FillAndAntialiasBoxesShapeTheObjectsDrawnNext)
{
    TVectorForm& form = openVectorTool();
    auto* fill = form.findChild<QCheckBox*>(QStringLiteral("cbFill"));
    auto* smooth = form.findChild<QCheckBox*>(QStringLiteral("cbObjAntialiasing"));
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(smooth, nullptr);
    EXPECT_FALSE(fill->isChecked());
    EXPECT_TRUE(smooth->isChecked());

    // Fill on: a line closed on its first point, one closed by First Point
    // and a rectangle are filled in the line's colour; an open line is not.
    QTest::mouseClick(fill, Qt::LeftButton);
    ASSERT_TRUE(fill->isChecked());
    for (const QPoint& p : { QPoint(20, 20), QPoint(60, 20), QPoint(60, 60), QPoint(20, 20) })
        click(p);
    click({ 100, 20 });
    click({ 140, 20 });
    click({ 140, 60 });
    press(form.btFirstPoint);
    click({ 170, 20 });
    click({ 210, 60 });
    key(Qt::Key_Return);
    press(form.sbRect);
    drag({ 20, 80 }, { 60, 120 });
    ASSERT_EQ(objects().size(), 4u);
    const struct {
        const char* name;
        bool closed, filled;
    } drawn[] = { { "closed on its first point", true, true }, { "closed by First Point", true, true },
        { "open line", false, false }, { "rectangle", true, true } };
    for (size_t i = 0; i < std::size(drawn); ++i) {
        SCOPED_TRACE(drawn[i].name);
        EXPECT_EQ(objects()[i]->Closed != 0, drawn[i].closed);
        EXPECT_EQ(objects()[i]->Filled != 0, drawn[i].filled);
        EXPECT_EQ(objects()[i]->FillColor, objects()[i]->LineColor);
        EXPECT_EQ(objects()[i]->AntiAlias, 1);
    }

    // Ctrl+Alt on the canvas turns the fill off; the antialias box off
    // draws unsmoothed objects.
    key(Qt::Key_Alt, Qt::ControlModifier);
    EXPECT_FALSE(fill->isChecked());
    QTest::mouseClick(smooth, Qt::LeftButton);
    drag({ 100, 80 }, { 140, 120 });
    ASSERT_EQ(objects().size(), 5u);
    EXPECT_EQ(newest().Filled, 0);
    EXPECT_EQ(newest().AntiAlias, 0);
    key(Qt::Key_Alt, Qt::ControlModifier);
    EXPECT_TRUE(fill->isChecked());
}

TEST_F(VectorPenPanelEndToEnd, LineTypeMenuDrawsSeparateContinuousAndTangentLines)
{
    TVectorForm& form = openVectorTool();
    auto* lineType = form.findChild<QToolButton*>(QStringLiteral("rzbtnLType"));
    ASSERT_NE(lineType, nullptr);
    EXPECT_TRUE(lineType->isEnabled());
    EXPECT_FALSE(form.mnitmTangent->isVisible()) << "lines have no tangent type";

    // Separate lines: every second click ends a line; the fill box is off.
    ASSERT_NO_FATAL_FAILURE(chooseFromArrow(lineType, form.mnitmSeparate));
    EXPECT_EQ(form.LineType, 2);
    EXPECT_EQ(lineType->toolTip(), form.mnitmSeparate->text());
    EXPECT_FALSE(form.cbFill->isEnabled());
    for (const QPoint& p : { QPoint(20, 20), QPoint(80, 20), QPoint(20, 40), QPoint(80, 40) })
        click(p);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(objects()[0]->Count, 1);
    EXPECT_EQ(objects()[1]->Points.front(), QPointF(20, 40));

    // The curve tool: a continuous curve leaves each point as a corner, a
    // tangent curve runs on through the handle pulled there.
    press(form.sbCurve);
    EXPECT_TRUE(form.mnitmTangent->isVisible());
    EXPECT_TRUE(form.cbFill->isEnabled());
    const struct {
        QAction* item;
        int lineType;
        QPointF firstHandle;
    } curves[] = { { form.mnitmContinuous, 1, QPointF(20, 100) }, { form.mnitmTangent, 3, QPointF(40, 90) } };
    for (const auto& curve : curves) {
        ASSERT_NO_FATAL_FAILURE(chooseFromArrow(lineType, curve.item));
        EXPECT_EQ(form.LineType, curve.lineType);
        drag({ 20, 100 }, { 40, 90 });
        drag({ 80, 120 }, { 100, 130 });
        key(Qt::Key_Return);
        EXPECT_EQ(newest().Count, 1);
        EXPECT_EQ(newest().Points[1], curve.firstHandle) << curve.lineType;
        EXPECT_EQ(newest().Points[2], QPointF(60, 110)) << "the end's handle mirrors the drag";
    }
    // Back on the line tool the tangent type becomes continuous.
    press(form.sbLine);
    EXPECT_EQ(form.LineType, 1);
    EXPECT_TRUE(form.mnitmContinuous->isChecked());
}

// Dashes as drawn with the default round pen (2 pt): DASH is a dash of
// three widths and a gap of one, and the same 6 pt typed as a custom dash
// draws the same, while the line follows the pointer and once placed; the
// round ends take no gap away, and a flat pen keeps the dashes as they were.
TEST_F(VectorPenPanelEndToEnd, DashesDrawTheLengthsShownWithRoundAndFlatEnds)
{
    TVectorForm& form = openVectorTool();
    form.PenStyleComboBox->setFocus();
    QTest::keyClick(form.PenStyleComboBox, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(form.DrawDashStyle, 1);
    ASSERT_EQ(form.eSetD[0]->text(), QStringLiteral("6 pt"));
    ASSERT_EQ(form.eSetD[1]->text(), QStringLiteral("2 pt"));
    // Empty when the row shows dashes of 6 and gaps of 2 (give or take a
    // pixel), else its runs.
    const auto notSixOnTwoOff = [](int y) {
        const std::vector<std::pair<bool, int>> runs = innerRuns(y, 30, 190);
        bool dashed = runs.size() >= 30;
        std::string shown;
        for (const auto& [ink, length] : runs) {
            dashed = dashed && std::abs(length - (ink ? 6 : 2)) <= 1;
            shown += (ink ? "#" : ".") + std::to_string(length) + " ";
        }
        return dashed ? std::string() : shown;
    };
    click({ 20, 30 });
    click({ 200, 30 });
    key(Qt::Key_Return);
    EXPECT_EQ(notSixOnTwoOff(30), "") << "DASH";

    form.eSetD[0]->selectAll();
    QTest::keyClicks(form.eSetD[0], QStringLiteral("6"));
    QTest::keyClick(form.eSetD[0], Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(form.DrawDashStyle, 5);
    click({ 20, 70 });
    QMouseEvent move(QEvent::MouseMove, at({ 200, 70 }), canvas()->mapToGlobal(at({ 200, 70 })), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &move);
    QCoreApplication::processEvents();
    EXPECT_EQ(notSixOnTwoOff(70), "") << "the line followed by the pointer";
    click({ 200, 70 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 2u);
    ASSERT_EQ(newest().DashStyle, 5);
    ASSERT_EQ(newest().RoundCaps, 1);
    EXPECT_EQ(notSixOnTwoOff(70), "") << "6 pt typed";

    press(form.sbObjectEdit);
    click({ 100, 70 });
    ASSERT_EQ(selected(), (std::vector<int> { 1 }));
    QTimer::singleShot(0, &form, [&form] { clickItem(*form.rzbtnPenShape->menu(), form.mnitemFlat); });
    QTest::mouseClick(form.rzbtnPenShape, Qt::LeftButton);
    ASSERT_EQ(newest().RoundCaps, 0);
    click({ 150, 150 });
    EXPECT_EQ(notSixOnTwoOff(70), "") << "flat ends";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorPenPanelEndToEnd, ShapeMenusPickSquareAndCircle)
{
    TVectorForm& form = openVectorTool();
    ASSERT_NO_FATAL_FAILURE(chooseFromArrow(form.sbRect, form.mnitmSquare));
    EXPECT_EQ(form.VectorToolType, vtSquare);
    EXPECT_TRUE(form.sbRect->isChecked());
    EXPECT_EQ(form.sbRect->toolTip(), form.Strings.GetString(73));
    EXPECT_FALSE(form.rzbtnLType->isEnabled()) << "shapes have no line type";
    drag({ 20, 20 }, { 80, 40 });
    ASSERT_NO_FATAL_FAILURE(chooseFromArrow(form.sbEllipse, form.mnitmCircle));
    EXPECT_EQ(form.VectorToolType, vtCircle);
    EXPECT_TRUE(form.sbEllipse->isChecked());
    drag({ 100, 20 }, { 160, 40 });
    ASSERT_NO_FATAL_FAILURE(chooseFromArrow(form.sbRect, form.mnitmRectangle));
    EXPECT_EQ(form.VectorToolType, vtRectangle);
    drag({ 20, 100 }, { 80, 120 });
    ASSERT_EQ(objects().size(), 3u);
    const auto width = [](const TVecData& o) { return o.Bounds.right - o.Bounds.left; };
    const auto height = [](const TVecData& o) { return o.Bounds.bottom - o.Bounds.top; };
    EXPECT_EQ(width(*objects()[0]), height(*objects()[0])) << "square";
    EXPECT_EQ(width(*objects()[1]), height(*objects()[1])) << "circle";
    EXPECT_EQ(objects()[1]->Count, 4);
    EXPECT_NE(width(*objects()[2]), height(*objects()[2])) << "rectangle";
}

TEST_F(VectorPenPanelEndToEnd, FreeDrawingFollowsTheToleranceTyped)
{
    TVectorForm& form = openVectorTool();
    auto* tolerance = form.findChild<QLineEdit*>(QStringLiteral("TestNE"));
    ASSERT_NE(tolerance, nullptr);
    EXPECT_FALSE(tolerance->isVisible()) << "the line tool fits no curves";
    press(form.sbFreeDraw);
    ASSERT_TRUE(tolerance->isVisible());
    freeStroke(wave(60));
    ASSERT_EQ(objects().size(), 1u);
    const int fine = objects()[0]->Count;

    QTest::mouseClick(tolerance, Qt::LeftButton);
    QTest::keyClicks(tolerance, QStringLiteral("400"));
    QTest::keyClick(tolerance, Qt::Key_Return);
    EXPECT_EQ(VecDraw->Approximator.Tolerance, 400);
    freeStroke(wave(120));
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_LT(objects()[1]->Count, fine);
}

TEST_F(VectorPenPanelEndToEnd, DeletePointButtonAndArrowKeysOnPoints)
{
    TVectorForm& form = openVectorTool();
    auto* deletePoint = form.findChild<QPushButton*>(QStringLiteral("btDeletePoint"));
    ASSERT_NE(deletePoint, nullptr);
    EXPECT_FALSE(deletePoint->isEnabled()) << "no line under way";
    click({ 20, 20 });
    click({ 80, 20 });
    click({ 80, 80 });
    press(deletePoint);
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(objects()[0]->Count, 1);
    EXPECT_EQ(objects()[0]->Points.back(), QPointF(80, 20));
    EXPECT_FALSE(deletePoint->isEnabled());

    // Direct Select picks a corner of a square; the arrow keys move it
    // with its handles, 5 pixels with Shift.
    press(form.sbRect);
    drag({ 120, 20 }, { 180, 80 });
    press(form.sbObjectEdit);
    click({ 120, 50 });
    press(form.ToolButtons.at(51));
    click({ 120, 20 });
    TVecData& square = newest();
    const QPointF handle = square.Points[1];
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(square.Points.front(), QPointF(121, 25));
    EXPECT_EQ(square.Points.back(), QPointF(121, 25)) << "the closing point goes along";
    EXPECT_EQ(square.Points[1], handle + QPointF(1, 5));
    EXPECT_EQ(square.Points[3], QPointF(180, 20));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(newest().Points.front(), QPointF(121, 20));
}

TEST_F(VectorPenPanelEndToEnd, PathColourButtonAsksForTheColour)
{
    TVectorForm& form = openVectorTool();
    ASSERT_NE(form.sbPathColor, nullptr);
    answerColourDialog(QColor(10, 200, 30), true);
    press(form.sbPathColor);
    EXPECT_EQ(VecDraw->PathColor, 0x1EC80Au);
    EXPECT_TRUE(form.sbPathColor->isChecked());
    EXPECT_EQ(form.VectorToolType, 91);
    answerColourDialog(QColor(255, 0, 0), false);
    press(form.sbPathColor);
    EXPECT_EQ(VecDraw->PathColor, 0x1EC80Au) << "Cancel keeps the colour";
    // Key 7 in the drawing mode asks again.
    answerColourDialog(QColor(0, 0, 255), true);
    key(Qt::Key_7);
    EXPECT_EQ(VecDraw->PathColor, 0xFF0000u);

    // The chosen colour is the one the selected path is outlined in.
    press(form.sbRect);
    drag({ 40, 40 }, { 100, 90 });
    press(form.sbObjectEdit);
    click({ 40, 60 });
    ASSERT_TRUE(newest().Selected);
    const auto shown = [] {
        const QImage view = MainImageForm->iMainImage->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int blue = 0;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x)
                blue += view.pixel(x, y) == qRgb(0, 0, 255);
        return blue;
    };
    EXPECT_GT(shown(), 20);
    answerColourDialog(QColor(0, 255, 0), true);
    press(form.sbPathColor);
    press(form.sbObjectEdit);
    EXPECT_EQ(shown(), 0) << "the outline changed colour";
    MainForm->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
}

TEST_F(VectorPenPanelEndToEnd, PenWindowIsLockedWhileTheToolIsOpen)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(PenManagerForm, nullptr);
    TPenManagerForm& pen = *PenManagerForm;
    if (!pen.Expanded)
        pen.sbBtnUp->click();
    ASSERT_EQ(pen.Expanded, 1);
    const std::vector<QWidget*> locked { pen.sbBtnUp, pen.sbNormal, pen.sbAirBrush, pen.sbCrayon, pen.sbWater,
        pen.sbScratch, pen.sbMask, pen.rzsePenSize, pen.tbDiameter };
    for (QWidget* control : locked)
        ASSERT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    // Without a tablet the pressure switch is off before and after.
    const bool pressure = pen.rzcbPressure->isEnabled();
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    EXPECT_EQ(pen.Expanded, 0) << "folded to its buttons";
    EXPECT_FALSE(pen.rzcbPressure->isEnabled());
    for (QWidget* control : locked)
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    press(MainMenuForm->Button(TToolTag::sbVector));
    EXPECT_EQ(VectorForm, nullptr);
    for (QWidget* control : locked)
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(pen.rzcbPressure->isEnabled(), pressure);
}

} // namespace

namespace {

// A width typed into the pen box goes into its "Other" item, so that the
// separator chosen next takes it; Square chosen from the rectangle
// button's menu places the line under way first.
TEST_F(VectorPenPanelEndToEnd, ATypedWidthAndALineUnderWayAreKept)
{
    TVectorForm& form = openVectorTool();
    QComboBox* width = form.PenComboBox;
    // "1" chosen: the box stands on "Other", which holds 1.
    pickItem(width, WidthOne);
    ASSERT_EQ(width->currentIndex(), WidthOther);
    ASSERT_EQ(form.DrawPenWidth, 1.0);
    width->lineEdit()->selectAll();
    QTest::keyClicks(width->lineEdit(), QStringLiteral("7"));
    EXPECT_EQ(width->itemText(WidthOther), QStringLiteral("7"));
    EXPECT_EQ(width->lineEdit()->text(), QStringLiteral("7"));
    QTest::keyClick(width, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.DrawPenWidth, 7.0) << "the separator took another width than the one typed";

    press(form.sbLine);
    click({ 20, 20 });
    click({ 80, 20 });
    ASSERT_TRUE(objects().empty());
    ASSERT_NO_FATAL_FAILURE(chooseFromArrow(form.sbRect, form.mnitmSquare));
    EXPECT_EQ(form.VectorToolType, vtSquare);
    ASSERT_EQ(objects().size(), 1u) << "the line under way was dropped";
    EXPECT_EQ(objects()[0]->Points.back(), QPointF(80, 20));
}

} // namespace

namespace {

// A double click in the pen box empties it, "Other" included, for a width of
// the user's own; the line drawn next takes the width typed.
TEST_F(VectorPenPanelEndToEnd, ADoubleClickInThePenBoxEmptiesItForTyping)
{
    TVectorForm& form = openVectorTool();
    QComboBox* width = form.PenComboBox;
    ASSERT_EQ(width->currentText(), QStringLiteral("2"));
    QTest::mouseDClick(width->lineEdit(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(width->currentIndex(), -1);
    EXPECT_TRUE(width->lineEdit()->text().isEmpty());
    EXPECT_TRUE(width->itemText(WidthOther).isEmpty());
    EXPECT_TRUE(width->hasFocus() || width->lineEdit()->hasFocus());
    QTest::keyClicks(width->lineEdit(), QStringLiteral("7"));
    EXPECT_EQ(form.DrawPenWidth, 7.0);
    press(form.sbLine);
    click({ 20, 20 });
    click({ 80, 20 });
    key(Qt::Key_Return);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(objects()[0]->LineWidth, 7.0);
}

} // namespace
