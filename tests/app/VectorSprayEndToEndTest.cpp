// Spraying and zigzagging as a user does it in the vector tool: a square
// sprayed round a dragged circle from the Image Spray page, its rubber band
// shown meanwhile, along a free drag by Enter and along a curve of three
// clicks; a line zigzagged in the Zig Zag dialog chosen from the pen style
// box, kept with Run and taken back by Ctrl+Z, or cancelled by the button or
// the close box with nothing left to redo; a selection holding a text
// refused.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vector/VectorUndo.h"
#include "vectortool/VectorSprayPage.h"
#include "vectortool/ZigZagDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorSprayEndToEnd : public VectorCanvasTest {
protected:
    // A square of the given side at (10, 10), drawn and selected, and the
    // Image Spray page opened for it with the canvas unit given.
    TVectorSprayPage& sprayPageFor(int side, int unit = 0)
    {
        TVectorForm& form = openVectorTool();
        MainImageForm->UnitType = unit;
        press(form.sbRect);
        drag({ 10, 10 }, { 10 + side, 10 + side });
        EXPECT_EQ(objects().size(), 1u);
        press(form.sbObjectEdit);
        click({ 10, 10 + side / 2 });
        EXPECT_EQ(selected(), (std::vector<int> { 0 }));
        press(form.ToolButtons.at(SprayTag));
        press(form.sbSprayImage);
        return *form.pnSpray;
    }
    static void type(QLineEdit* edit, const QString& text, bool enter = false)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }
    static QPointF centre(const TVecData& o)
    {
        return QPointF((o.Bounds.left + o.Bounds.right) / 2.0, (o.Bounds.top + o.Bounds.bottom) / 2.0);
    }
    static QImage view() { return canvas()->grab().toImage(); }
    // How many pixels of the 9 x 9 square about a document point differ.
    static int changedAround(const QImage& before, const QImage& after, const QPoint& p)
    {
        int changed = 0;
        const QPoint c = at(p);
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                changed
                    += before.pixel(c.x() + dx, c.y() + dy) != after.pixel(c.x() + dx, c.y() + dy) ? 1 : 0;
        return changed;
    }
    // A straight line from (20, 100) to (200, 100), selected.
    TVectorForm& selectedLine()
    {
        TVectorForm& form = openVectorTool();
        press(form.sbLine);
        click({ 20, 100 });
        click({ 200, 100 });
        click({ 210, 150 }, Qt::NoModifier, Qt::RightButton);
        EXPECT_EQ(objects().size(), 1u);
        press(form.sbObjectEdit);
        click({ 100, 100 });
        EXPECT_EQ(selected(), (std::vector<int> { 0 }));
        return form;
    }
    // ZIGZAG chosen in the pen style box, the dialog driven by act.
    void zigzag(TVectorForm& form, std::function<void(TZigZagDialog&)> act)
    {
        int shown = 0;
        MainForm->ExecModal = [&shown, act](QDialog& dialog) {
            auto* zig = qobject_cast<TZigZagDialog*>(&dialog);
            if (!zig)
                return int(QDialog::Rejected);
            ++shown;
            QTimer::singleShot(0, zig, [zig, act] { act(*zig); });
            return dialog.exec();
        };
        form.EditPenStyleBox->setFocus();
        QTest::keyClick(form.EditPenStyleBox, Qt::Key_End);
        QCoreApplication::processEvents();
        answerDialogs(*MainForm);
        EXPECT_EQ(shown, 1);
    }
    static void typeInDialog(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static VQVectorUndo& undo() { return VecDraw->UndoOf(*MainImageForm); }
};

TEST_F(VectorSprayEndToEnd, ASquareSprayedRoundADraggedCircle)
{
    TVectorSprayPage& page = sprayPageFor(20);
    TVectorForm& form = *VectorForm;
    ASSERT_TRUE(page.isVisible());
    EXPECT_FALSE(form.pnOutline->isVisible());
    EXPECT_FALSE(page.sbRun->isEnabled());
    // Circle, by a count of 4.
    page.ShapeComboBox->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(page.ShapeComboBox, Qt::Key_Down);
    ASSERT_EQ(page.ShapeComboBox->currentText(), QStringLiteral("Circle"));
    ASSERT_TRUE(page.rzcbUseCount->isChecked());
    type(page.CountEdit, "4", true);

    // The circle about (120, 90) through (120, 50), its band shown while dragged.
    const QImage before = view();
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 120, 90 }));
    QMouseEvent move(QEvent::MouseMove, at({ 120, 50 }), canvas()->mapToGlobal(at({ 120, 50 })), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas(), &move);
    QCoreApplication::processEvents();
    const QImage dragging = view();
    EXPECT_GT(changedAround(before, dragging, { 160, 90 }), 0);
    EXPECT_GT(changedAround(before, dragging, { 80, 90 }), 0);
    // The band is the window's tracker: each pixel it changed is the inverse
    // of what was there.
    int changed = 0, inverted = 0;
    for (int y = at({ 70, 40 }).y(); y <= at({ 170, 140 }).y(); ++y)
        for (int x = at({ 70, 40 }).x(); x <= at({ 170, 140 }).x(); ++x) {
            const QRgb was = before.pixel(x, y) & 0xFFFFFFu, now = dragging.pixel(x, y) & 0xFFFFFFu;
            if (was == now)
                continue;
            ++changed;
            inverted += now == (~was & 0xFFFFFFu);
        }
    EXPECT_GT(changed, 20);
    EXPECT_EQ(inverted, changed) << "the rubber band does not invert what it crosses";
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at({ 120, 50 }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.sbRun->isEnabled());
    ASSERT_EQ(objects().size(), 1u);

    press(page.sbRun);
    ASSERT_EQ(objects().size(), 5u) << Messages.join('\n').toStdString();
    const QPointF hours[] = { { 120, 50 }, { 160, 90 }, { 120, 130 }, { 80, 90 } };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(centre(*objects()[i + 1]).x(), hours[i].x(), 1.5) << i;
        EXPECT_NEAR(centre(*objects()[i + 1]).y(), hours[i].y(), 1.5) << i;
        EXPECT_EQ(objects()[i + 1]->GroupCode, objects()[1]->GroupCode);
    }
    EXPECT_NE(GroupOf(objects()[1]->GroupCode), 0);
    EXPECT_EQ(selected(), (std::vector<int> { 0 }));
    EXPECT_FALSE(page.sbRun->isEnabled());
    // The copies are drawn, the band is gone.
    const QImage sprayed = view();
    EXPECT_GT(changedAround(before, sprayed, { 120, 40 }), 0);
    EXPECT_EQ(changedAround(before, sprayed, { 148, 62 }), 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Back on the Outline page the canvas selects again.
    press(form.sbSprayOutline);
    EXPECT_FALSE(page.isVisible());
    EXPECT_TRUE(form.pnOutline->isVisible());
}

// With Both, the spray places copies and mirror copies; the whole run is
// one step: one Ctrl+Z leaves the design as it was before Run, one Ctrl+Y
// gives every copy back.
TEST_F(VectorSprayEndToEnd, ASprayOfBothIsOneStep)
{
    TVectorSprayPage& page = sprayPageFor(20);
    page.ShapeComboBox->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(page.ShapeComboBox, Qt::Key_Down);
    ASSERT_EQ(page.ShapeComboBox->currentText(), QStringLiteral("Circle"));
    page.PositionComboBox->setFocus();
    QTest::keyClick(page.PositionComboBox, Qt::Key_End);
    ASSERT_EQ(page.PositionComboBox->currentText(), QStringLiteral("Both"));
    type(page.CountEdit, "4", true);
    const std::vector<QPointF> square = objects()[0]->Points;
    drag({ 120, 90 }, { 120, 50 });
    ASSERT_TRUE(page.sbRun->isEnabled());
    press(page.sbRun);
    const size_t sprayed = objects().size();
    ASSERT_GE(sprayed, 5u);
    std::vector<QPointF> centres;
    for (const auto& object : objects())
        centres.push_back(centre(*object));

    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(objects()[0]->Points, square);
    key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), sprayed);
    for (size_t i = 0; i < sprayed; ++i)
        EXPECT_EQ(centre(*objects()[i]), centres[i]) << i;
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A line shorter than the gap places no copy: a run of Both, whose mirror
// images come and go, leaves no step and no mark.
TEST_F(VectorSprayEndToEnd, ASprayOfBothThatPlacesNothingLeavesNoStep)
{
    TVectorSprayPage& page = sprayPageFor(20);
    page.ShapeComboBox->setFocus();
    QTest::keyClick(page.ShapeComboBox, Qt::Key_Down);
    ASSERT_EQ(page.ShapeComboBox->currentText(), QStringLiteral("Oblique"));
    page.PositionComboBox->setFocus();
    QTest::keyClick(page.PositionComboBox, Qt::Key_End);
    QTest::mouseClick(page.rzcbUseCount, Qt::LeftButton, {}, QPoint(6, page.rzcbUseCount->height() / 2));
    ASSERT_FALSE(page.rzcbUseCount->isChecked());
    type(page.CmEdit, "200", true);
    drag({ 40, 100 }, { 60, 100 });
    ASSERT_TRUE(page.sbRun->isEnabled());
    MainImageForm->SetModified(false);
    const int32_t bundles = undo().BundleCount();
    const uint64_t last = undo().UndoSerial();
    press(page.sbRun);
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(undo().BundleCount(), bundles);
    EXPECT_EQ(undo().UndoSerial(), last);
    EXPECT_FALSE(MainImageForm->Modified);
}

TEST_F(VectorSprayEndToEnd, AFreePathSprayedByGapInInches)
{
    TVectorSprayPage& page = sprayPageFor(10, 1);
    QTest::mouseClick(page.rzcbUseCount, Qt::LeftButton, {}, QPoint(6, page.rzcbUseCount->height() / 2));
    ASSERT_FALSE(page.rzcbUseCount->isChecked());
    ASSERT_TRUE(page.CmEdit->isVisible());
    EXPECT_EQ(page.CmLabel->text(), MainImageForm->GetUnitText());
    // 0.25 inch is 40 pixels at the spray's 160 pixels per inch.
    type(page.CmEdit, "0.25", true);
    drag({ 40, 100 }, { 200, 100 });
    // Enter on the canvas runs it as Run does.
    key(Qt::Key_Return);
    // The drag passes 40, 120 and 200: copies at 40, 80, 120 and 160.
    ASSERT_EQ(objects().size(), 5u);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_NEAR(centre(*objects()[i]).x(), 40.0 * double(i), 1.5) << i;
        EXPECT_NEAR(centre(*objects()[i]).y(), 100, 1.5) << i;
    }
}

TEST_F(VectorSprayEndToEnd, ALineZigzaggedInTheDialogAndUndone)
{
    TVectorForm& form = selectedLine();
    const std::vector<QPointF> before = objects()[0]->Points;
    const int32_t bundles = undo().BundleCount();
    const int toolHeight = form.height();
    zigzag(form, [&form, toolHeight](TZigZagDialog& dialog) {
        // The tool window shrinks to its menu and the dialog's panel; the
        // dialog stands at the tool palette's left, inside its border.
        EXPECT_LT(form.height(), toolHeight);
        EXPECT_FALSE(form.EditPanel->isVisible());
        const int border = (MainMenuForm->frameGeometry().width() - MainMenuForm->width()) / 2;
        EXPECT_EQ(dialog.x(), MainMenuForm->x() + border);
        // Its top: below the tool buttons and the line under them.
        const auto* line = form.findChild<QFrame*>(QStringLiteral("RzSeparator"));
        EXPECT_NE(line, nullptr);
        if (line) {
            EXPECT_GT(line->height(), 0);
            EXPECT_EQ(dialog.y(), form.y() + form.VectorMenuPanel->height() + line->height() + 65);
        }
        // An open line takes any count: 5 gives 6 pieces.
        EXPECT_EQ(dialog.edZigZagSegment->text(), QStringLiteral("0"));
        typeInDialog(dialog.edZigZagSegment, "5");
        typeInDialog(dialog.edZigZagSize, "10");
        QTest::mouseClick(
            dialog.rbtnZigZagCorner, Qt::LeftButton, {}, QPoint(6, dialog.rbtnZigZagCorner->height() / 2));
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.btZigZagOK, Qt::LeftButton);
    });
    const TVecData& line = *objects()[0];
    ASSERT_EQ(line.Count, 6);
    for (int i = 0; i <= 6; ++i)
        EXPECT_NEAR(line.Points[size_t(3 * i)].y(), i % 2 ? 90 : 110, 0.5) << i;
    // Corner: straight pieces.
    EXPECT_EQ(line.Points[1], line.Points[0]);
    EXPECT_EQ(line.Points[2], line.Points[3]);
    EXPECT_EQ(undo().BundleCount(), bundles + 1);
    EXPECT_TRUE(form.EditPanel->isVisible());
    EXPECT_EQ(form.height(), toolHeight) << "the tool window takes its height back";

    // The frame is active again once the dialog has gone.
    MainForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Points, before);
}

// A closed shape too thin to zigzag: ZIGZAG shows the tool's error box
// (caption "Error") instead of the dialog and changes nothing.
TEST_F(VectorSprayEndToEnd, AShapeTooThinForAZigzagIsRefusedWithAnError)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 100, 60 }, { 102, 140 });
    ASSERT_EQ(objects().size(), 1u);
    press(form.sbObjectEdit);
    click({ 100, 100 });
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    const std::vector<QPointF> before = objects()[0]->Points;
    int dialogs = 0;
    MainForm->ExecModal = [&dialogs](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    form.EditPenStyleBox->setFocus();
    QTest::keyClick(form.EditPenStyleBox, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_FALSE(Messages[0].isEmpty());
    EXPECT_EQ(MessageCaptions, QStringList { QStringLiteral("Error") });
    EXPECT_EQ(objects()[0]->Points, before);
}

TEST_F(VectorSprayEndToEnd, ZigzagCancelledByButtonOrCloseBoxLeavesNothingToRedo)
{
    TVectorForm& form = selectedLine();
    const std::vector<QPointF> before = objects()[0]->Points;
    const int32_t bundles = undo().BundleCount();
    const std::function<void(TZigZagDialog&)> endings[] = {
        [](TZigZagDialog& dialog) { QTest::mouseClick(dialog.btZigZagClose, Qt::LeftButton); },
        [](TZigZagDialog& dialog) {
            QCloseEvent close;
            QCoreApplication::sendEvent(&dialog, &close);
        },
    };
    for (const auto& end : endings) {
        zigzag(form, [&end](TZigZagDialog& dialog) {
            typeInDialog(dialog.edZigZagSize, "12");
            // Previews do not add up.
            typeInDialog(dialog.edZigZagSize, "12");
            EXPECT_EQ(VectorCanvasTest::objects()[0]->Count, 1);
            end(dialog);
        });
        EXPECT_EQ(objects()[0]->Points, before);
        EXPECT_EQ(undo().BundleCount(), bundles);
        EXPECT_FALSE(undo().CanRedo());
        EXPECT_TRUE(form.EditPanel->isVisible());
    }
}

TEST_F(VectorSprayEndToEnd, ASelectionWithATextRefusesTheZigzag)
{
    TVectorForm& form = selectedLine();
    auto text = std::make_unique<TVecData>(objects()[0]->LayerKey);
    text->Kind = VecPlainText;
    text->Text = QStringLiteral("Warp");
    text->Bounds = { 150, 20, 200, 40 };
    objects().push_back(std::move(text));
    click({ 170, 30 }, Qt::ShiftModifier);
    ASSERT_EQ(selected(), (std::vector<int> { 0, 1 }));
    const std::vector<QPointF> before = objects()[0]->Points;
    const int dialogsBefore = dialogsRun;
    Messages.clear();
    form.EditPenStyleBox->setFocus();
    QTest::keyClick(form.EditPenStyleBox, Qt::Key_End);
    EXPECT_EQ(dialogsRun, dialogsBefore);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QLatin1String("zigzag"))) << Messages[0].toStdString();
    EXPECT_EQ(objects()[0]->Points, before);
}

TEST_F(VectorSprayEndToEnd, ACurveOfThreeClicksSprayedByCount)
{
    TVectorSprayPage& page = sprayPageFor(10);
    page.ShapeComboBox->setFocus();
    QTest::keyClick(page.ShapeComboBox, Qt::Key_End);
    ASSERT_EQ(page.ShapeComboBox->currentText(), QStringLiteral("Curve"));
    EXPECT_TRUE(page.checkboxContinue->isVisible());
    type(page.CountEdit, "3", true);
    // Start, end, then the bend: an arch over the line between them.
    click({ 40, 150 });
    EXPECT_FALSE(page.sbRun->isEnabled());
    click({ 200, 150 });
    click({ 120, 60 });
    ASSERT_TRUE(page.sbRun->isEnabled());
    press(page.sbRun);
    ASSERT_EQ(objects().size(), 4u);
    for (size_t i = 1; i < 4; ++i) {
        const QPointF c = centre(*objects()[i]);
        EXPECT_GE(c.x(), 38) << i;
        EXPECT_LE(c.x(), 202) << i;
        EXPECT_GE(c.y(), 58) << i;
        EXPECT_LE(c.y(), 152) << i;
    }
    // The copies climb the arch and come down it.
    EXPECT_LT(centre(*objects()[1]).x(), centre(*objects()[3]).x());
    EXPECT_NE(GroupOf(objects()[1]->GroupCode), 0);
}

} // namespace
