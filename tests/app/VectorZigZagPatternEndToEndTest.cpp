// A pattern-filled square zigzagged in the Zig Zag dialog shows its pattern
// inside the new outline and nothing outside it, across the whole box the
// zigzag grew to; Ctrl+Z brings the square and its pattern back.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vectortool/ZigZagDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <tuple>

namespace {

using namespace lumora::test;

// The pattern check is geometric: misdrawn() rebuilds the object's shape from its points through
// outline() and compares it with a grab of the canvas, so no reference image is needed.
// squareSelected() brings each test to the same start, one selected object at index 0.
class VectorZigZagPatternEndToEnd : public VectorCanvasTest {
protected:
    static QPainterPath outline(const TVecData& o)
    {
        QPainterPath path(o.Points[0]);
        // Points holds a start point followed by triples of two control points and an end point.
        // With 13 points, i takes 1, 4, 7 and 10, giving four curves. Adding 2 to i, rather than
        // subtracting from the unsigned size, keeps the test from wrapping on a short list.
        for (size_t i = 1; i + 2 < o.Points.size(); i += 3)
            path.cubicTo(o.Points[i], o.Points[i + 1], o.Points[i + 2]);
        path.closeSubpath();
        return path;
    }
    // Exact matches only: a pixel blended with another colour counts as unpatterned.
    static bool patterned(const QColor& c) { return c == QColor(255, 0, 0) || c == QColor(0, 0, 255); }
    // Points of the object's box, 3 px apart, away from its outline and its
    // handles: how many show the wrong thing (the pattern outside, none
    // inside).
    static int misdrawn(const TVecData& o)
    {
        const QImage view = canvas()->grab().toImage();
        const QPainterPath shape = outline(o);
        QPainterPathStroker edge;
        // A stroke 6 wide reaches 3 px to each side of the outline, and samples there are skipped
        // because the drawn line may cover the pattern.
        edge.setWidth(6);
        const QPainterPath nearEdge = edge.createStroke(shape);
        int wrong = 0, checked = 0;
        for (int y = o.Bounds.top; y <= o.Bounds.bottom; y += 3)
            for (int x = o.Bounds.left; x <= o.Bounds.right; x += 3) {
                // The pixel's centre is tested against the shape, so pixel 10 is judged at 10.5
                // and not on its border.
                const QPointF p(x + 0.5, y + 0.5);
                if (nearEdge.contains(p))
                    continue;
                // Counted before the handle check, so samples that land on a handle are included
                // here although they are not compared.
                ++checked;
                const QColor shown = view.pixelColor(at({ x, y }));
                // The selection's handles (cyan) are neither.
                if (shown == QColor(0, 255, 255))
                    continue;
                // The two booleans differ in both failing cases, pattern outside the shape and no
                // pattern inside it, and each adds 1.
                wrong += patterned(shown) != shape.contains(p);
            }
        // Without this, a tiny or empty box would return 0 wrong points and pass. It is an EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_GT(checked, 100);
        return wrong;
    }
    // The vector tool open on a square drawn and selected by mouse.
    TVectorForm& squareSelected()
    {
        press(MainMenuForm->Button(TToolTag::sbVector));
        TVectorForm& form = *VectorForm;
        press(form.sbRect);
        drag({ 40, 40 }, { 120, 120 });
        EXPECT_EQ(objects().size(), 1u);
        press(form.sbObjectEdit);
        // Halfway down the left edge of the square, which runs from 40 to 120.
        click({ 40, 80 });
        EXPECT_EQ(selected(), (std::vector<int> { 0 }));
        return form;
    }
};

// Values typed into the zigzag dialog without Enter count when Run is
// clicked.
TEST_F(VectorZigZagPatternEndToEnd, ValuesTypedWithoutEnterAreRun)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    TVectorForm& form = squareSelected();
    // squareSelected() returns a reference and so can only use EXPECT; its failures have to stop
    // the test here.
    ASSERT_FALSE(HasFailure());
    // A copy, since the object's own bounds change when the zigzag is run.
    const TileRect square = objects()[0]->Bounds;
    int sizeShown = -1;
    MainForm->ExecModal = [&sizeShown](QDialog& dialog) {
        auto* zig = qobject_cast<TZigZagDialog*>(&dialog);
        if (!zig)
            return int(QDialog::Rejected);
        // exec() blocks until the dialog closes, so the input is queued first and runs inside the
        // dialog's own event loop.
        QTimer::singleShot(0, zig, [zig, &sizeShown] {
            for (auto [edit, text] : { std::pair { zig->edZigZagSegment, "6" }, std::pair { zig->edZigZagSize, "14" } }) {
                QTest::mouseClick(edit, Qt::LeftButton);
                // Selecting the old text makes the typed digits replace it instead of joining it.
                edit->selectAll();
                QTest::keyClicks(edit, QLatin1String(text));
            }
            QTest::mouseClick(zig->btZigZagOK, Qt::LeftButton);
            sizeShown = zig->trbZigZagSize->value();
        });
        return dialog.exec();
    };
    form.EditPenStyleBox->setFocus();
    // End moves the pen style box to its last entry, and that choice opens the dialog handled
    // above.
    QTest::keyClick(form.EditPenStyleBox, Qt::Key_End);
    QCoreApplication::processEvents();
    answerDialogs(*MainForm);
    EXPECT_EQ(sizeShown, 14);
    const TVecData& zigzag = *objects()[0];
    EXPECT_GT(zigzag.Count, 4) << "the typed segments were run";
    EXPECT_LT(zigzag.Bounds.left, square.left) << "the typed size was run";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A size or segment count typed above what the dialog takes shows its limit
// at once, so the box shows the value the zigzag is run with.
TEST_F(VectorZigZagPatternEndToEnd, TypedValuesAboveTheirRangeShowTheLimit)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    pickColour(2);
    TVectorForm& form = squareSelected();
    ASSERT_FALSE(HasFailure());
    // The size limit of a design is half its smaller side.
    const int limit = std::min(MainImageForm->iMainImage->CurrentBitmap->Width,
                          MainImageForm->iMainImage->CurrentBitmap->Height) / 2;
    // Keeps the 14 in the last case below the limit, so that it is expected back unchanged.
    ASSERT_GT(limit, 14);
    const struct {
        const char* size;
        const char* segments;
        bool enter;
        QString sizeShown, segmentsShown;
    } cases[] = {
        { "99999", "500", false, QString::number(limit), QStringLiteral("100") },
        { "99999", "500", true, QString::number(limit), QStringLiteral("100") },
        { "14", "7", true, QStringLiteral("14"), QStringLiteral("8") },  // all closed: odd counts go up one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + "/" + c.segments + (c.enter ? " Enter" : ""));
        QString sizeTyped, segmentsTyped;
        int runSize = -1, runSegments = -1;
        MainForm->ExecModal = [&](QDialog& dialog) {
            auto* zig = qobject_cast<TZigZagDialog*>(&dialog);
            if (!zig)
                return int(QDialog::Rejected);
            QTimer::singleShot(0, zig, [&, zig] {
                for (auto [edit, text, shown] : { std::tuple { zig->edZigZagSize, c.size, &sizeTyped },
                         std::tuple { zig->edZigZagSegment, c.segments, &segmentsTyped } }) {
                    // Unlike the test above, nothing calls selectAll(): the clicks alone must
                    // leave the field ready for the typed text to replace the old.
                    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
                    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
                    QTest::keyClicks(edit, QLatin1String(text));
                    if (c.enter)
                        QTest::keyClick(edit, Qt::Key_Return);
                    *shown = edit->text();
                }
                QTest::mouseClick(zig->btZigZagOK, Qt::LeftButton);
                // Read after Run, to be compared with the text the field showed before it. The -1
                // start values remain if the dialog never came up.
                runSize = zig->trbZigZagSize->value();
                runSegments = zig->trbZigZagSegment->value();
            });
            return dialog.exec();
        };
        form.EditPenStyleBox->setFocus();
        QTest::keyClick(form.EditPenStyleBox, Qt::Key_End);
        QCoreApplication::processEvents();
        answerDialogs(*MainForm);
        EXPECT_EQ(sizeTyped.toStdString(), c.sizeShown.toStdString());
        EXPECT_EQ(runSize, sizeTyped.toInt()) << "the size run is the size shown";
        EXPECT_EQ(segmentsTyped.toStdString(), c.segmentsShown.toStdString());
        EXPECT_EQ(runSegments, segmentsTyped.toInt()) << "the count run is the count shown";
        // The undo shortcut needs the main window active again after the dialog has closed.
        MainForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
        // Each case must start from the plain square, so the zigzag is undone. The object count
        // then shows that the drawing of the square was not undone with it.
        key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(objects().size(), 1u);
        // The square is selected again because the next case's zigzag works on the selection.
        press(form.sbObjectEdit);
        click({ 40, 80 });
        ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorZigZagPatternEndToEnd, TheZigzagShowsItsPatternAtTheNewOutline)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    selectPicture();
    pickColour(2);
    TVectorForm& form = squareSelected();
    ASSERT_FALSE(HasFailure());
    press(form.sbFill);
    press(form.sbPatternFill);
    click({ 80, 80 });
    ASSERT_EQ(objects()[0]->HasPattern, 1);
    const TileRect square = objects()[0]->Bounds;
    // A baseline on the plain square, so that a later mismatch points to the zigzag and not to the
    // fill.
    EXPECT_EQ(misdrawn(*objects()[0]), 0);

    press(form.sbObjectEdit);
    zigZag(form, 6, 14);
    const TVecData& zigzag = *objects()[0];
    ASSERT_GT(zigzag.Count, 4);
    // The box must have grown, or the check below would not reach any area outside the old square.
    ASSERT_LT(zigzag.Bounds.left, square.left);
    EXPECT_EQ(zigzag.HasPattern, 1);
    // misdrawn() walks the new, larger bounds, so the gaps between the teeth are sampled as well
    // as the teeth.
    EXPECT_EQ(misdrawn(zigzag), 0);

    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    key(Qt::Key_Z, Qt::ControlModifier);
    // The bounds are compared first, because misdrawn() takes its shape from the object and would
    // also accept a correctly drawn zigzag.
    ASSERT_EQ(objects()[0]->Bounds, square);
    EXPECT_EQ(misdrawn(*objects()[0]), 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
