// The selection's transforms on a repeat canvas and the reproportion's typed
// perspective, as a user reaches them: a unit selected by mouse and the auto
// repeat started from the tool palette; then a block selected, moved by the
// free transform (Ctrl+T, a drag, Enter) and reproportioned by RECT, PULL
// and PERSP. After each run every copy of the repeat window holds what its
// unit pixel holds, and Ctrl+Z takes the run back with its copies. An angle
// or a distance typed into PERSP counts when ENTER is clicked without Enter.
#include "CanvasEndToEnd.h"

#include "foundation/Tnumedit.h"
#include "repeat/AutoRepeat.h"
#include "repeat/RepeatGeometry.h"
#include "repeat/RepeatTools.h"
#include "selection/MoveCopyForm.h"
#include "selection/ReproForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

class TransformRepeatEndToEndTest : public lumora::test::CanvasEndToEnd {
protected:
    // A 20 x 12 block at (50, 40) whose pixels all differ.
    void start()
    {
        startCanvas(QRect(50, 40, 20, 12), [this](int32_t x, int32_t y, uint8_t* p) {
            if (bytes == 1) {
                *p = uint8_t(2 + ((y - 40) * 20 + (x - 50)) % 240);
            } else {
                p[0] = uint8_t(4 * y);
                p[1] = uint8_t(4 * x);
                p[2] = 77;
            }
        });
    }
    void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    void select(QPoint from, QPoint to)
    {
        QToolButton* selection = MainMenuForm->Button(TToolTag::sbWindow);
        click(selection);
        drag(from, to);
        click(selection);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    }
    // The unit (40, 30)-(100, 70) repeated without drop.
    void startRepeat()
    {
        select(QPoint(40, 30), QPoint(99, 69));
        ASSERT_EQ(bounds(), QRect(40, 30, 60, 40));
        click(MainMenuForm->Button(TToolTag::sbAutoRepeat));
        ASSERT_NE(AutoRepeatForm, nullptr);
        ASSERT_TRUE(canvas->IsRepeat);
        click(AutoRepeatForm->rzbtAVer);
        click(AutoRepeatForm->rzbtANormal);
        ASSERT_EQ(canvas->RepeatMode, rmNormal);
        ASSERT_EQ(canvas->CurrentLayerNo, canvas->RepeatLayerNo);
    }
    uint32_t valueAt(const std::vector<uint8_t>& pixels, int32_t x, int32_t y) const
    {
        const size_t at = (size_t(y) * size_t(view->CurrentBitmap->Width) + size_t(x)) * size_t(bytes);
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint32_t(pixels[at + size_t(i)]) << (8 * i);
        return v;
    }
    // Every pixel of the repeat window equals its unit pixel.
    ::testing::AssertionResult copiesFollowTheUnit() const
    {
        const std::vector<uint8_t> now = all();
        const TRepeatGeometry g = RepeatGeometryOf(*canvas);
        const TileRect w = RepeatWindow(g.Unit);
        for (int32_t y = std::max(0, w.top); y < std::min(w.bottom, view->CurrentBitmap->Height); ++y)
            for (int32_t x = std::max(0, w.left); x < std::min(w.right, view->CurrentBitmap->Width); ++x) {
                const QPoint u = UnitPixelFor(g, x, y);
                if (valueAt(now, x, y) != valueAt(now, u.x(), u.y()))
                    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") holds " << std::hex
                                                         << valueAt(now, x, y) << ", its unit pixel (" << std::dec
                                                         << u.x() << ", " << u.y() << ") " << std::hex
                                                         << valueAt(now, u.x(), u.y());
            }
        return ::testing::AssertionSuccess();
    }
    TReproForm* openRepro()
    {
        QToolButton* button = MainMenuForm->Button(TToolTag::sbRepro);
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiRepro);
        return dynamic_cast<TReproForm*>(ToolFormOf(tiRepro));
    }
    void typeInto(TNumEdit* edit, const QString& text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_P(TransformRepeatEndToEndTest, EveryTransformRunReachesTheRepeatCopiesAndUndoesWithThem)
{
    start();
    startRepeat();
    const std::vector<uint8_t> repeated = all();
    ASSERT_TRUE(copiesFollowTheUnit()) << "the repeat starts whole";

    // The free transform: the block copied right and down inside the unit,
    // the frame dragged from a point that meets none of its handles.
    select(QPoint(45, 36), QPoint(74, 55));
    key(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
    drag(QPoint(52, 41), QPoint(60, 45));
    key(Qt::Key_Return);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_FALSE(all() == repeated);
    EXPECT_TRUE(copiesFollowTheUnit()) << "free transform";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(all() == repeated) << "one step takes the copies back too";

    // RECT: half the size, typed.
    select(QPoint(50, 40), QPoint(69, 51));
    TReproForm* form = openRepro();
    ASSERT_NE(form, nullptr);
    click(form->rzcbEnable);
    click(form->rzmtLink);
    form->nedXSize->selectAll();
    QTest::keyClicks(form->nedXSize, QStringLiteral("50"));
    QTest::keyClick(form->nedXSize, Qt::Key_Return);
    click(form->rzbtnRectRun);
    EXPECT_EQ(bounds(), QRect(50, 40, 10, 6));
    EXPECT_TRUE(copiesFollowTheUnit()) << "RECT";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(all() == repeated);

    // PULL: the bottom-right corner dragged out.
    select(QPoint(50, 40), QPoint(69, 51));
    form = openRepro();
    ASSERT_NE(form, nullptr);
    click(form->rzbtPull);
    drag(QPoint(70, 52), QPoint(80, 60));
    ASSERT_EQ(form->pullPoints[2], QPoint(80, 60));
    click(form->rzbtnPullRun);
    EXPECT_FALSE(all() == repeated);
    EXPECT_TRUE(copiesFollowTheUnit()) << "PULL";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(all() == repeated);

    // PERSP along the X axis.
    select(QPoint(50, 40), QPoint(69, 51));
    form = openRepro();
    ASSERT_NE(form, nullptr);
    click(form->rzbtPersp);
    click(form->rzbtnPerspRun);
    EXPECT_FALSE(all() == repeated);
    EXPECT_TRUE(copiesFollowTheUnit()) << "PERSP";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(all() == repeated);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The same angle or distance typed and confirmed by Enter, or only typed,
// gives the same run when ENTER is clicked; the default gives another. So
// along the X axis and along the Y axis.
TEST_P(TransformRepeatEndToEndTest, ATypedPerspectiveAngleOrDistanceCountsWithoutEnter)
{
    start();
    select(QPoint(50, 40), QPoint(69, 51));
    const std::vector<uint8_t> original = all();
    for (const bool yAxis : { false, true }) {
        // Runs PERSP along the axis with `text` typed into the field (and
        // Enter pressed in it); the pixels after, then the run taken back.
        const auto perspective = [&](bool angleField, const QString& text, bool enter) {
            TReproForm* form = openRepro();
            EXPECT_NE(form, nullptr);
            if (!form)
                return std::vector<uint8_t>();
            click(form->rzbtPersp);
            EXPECT_EQ(form->mode, 2);
            if (yAxis) {
                click(form->rzmtYaxis);
                EXPECT_EQ(form->mode, 3);
            }
            TNumEdit* edit = angleField ? form->edAngle : form->edRatio;
            if (!text.isEmpty()) {
                typeInto(edit, text);
                if (enter) {
                    QTest::keyClick(edit, Qt::Key_Return);
                    EXPECT_EQ(view->window()->focusWidget(), view) << "Enter hands the keys to the canvas";
                }
            }
            click(form->rzbtnPerspRun);
            EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
            const std::vector<uint8_t> after = all();
            key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(all() == original);
            return after;
        };
        const char* axis = yAxis ? "Y axis, " : "X axis, ";
        const std::vector<uint8_t> byDefault = perspective(true, QString(), false);
        ASSERT_FALSE(byDefault == original) << axis;
        const struct {
            bool angle;
            const char* text;
        } typed[] = { { true, "30" }, { true, "70" }, { false, "5" } };
        for (const auto& t : typed) {
            const std::vector<uint8_t> confirmed = perspective(t.angle, QLatin1String(t.text), true);
            EXPECT_FALSE(confirmed == byDefault) << axis << t.text << ": the typed value changes the run";
            EXPECT_TRUE(perspective(t.angle, QLatin1String(t.text), false) == confirmed) << axis << t.text;
        }
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A turned piece of the move/copy tool, typed and placed by a click inside
// the unit, reaches the repeat copies like a plain one; Ctrl+Z takes it
// back with them.
TEST_P(TransformRepeatEndToEndTest, ATurnedMoveCopyPieceReachesTheRepeatCopies)
{
    start();
    startRepeat();
    const std::vector<uint8_t> repeated = all();
    const struct {
        const char* kind;
        QToolButton* TMoveCopyForm::*button;
        const char* degrees;
    } kinds[] = { { "rotate", &TMoveCopyForm::rzmtbtRotate, "90" },
        { "rotating mirror", &TMoveCopyForm::rzmtbtRotatingMirror, "30" } };
    for (const auto& k : kinds) {
        select(QPoint(50, 40), QPoint(61, 47));
        click(MainMenuForm->Button(TToolTag::sbMoveCopy));
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiMoveCopy);
        TMoveCopyForm* form = MoveCopyForm;
        ASSERT_NE(form, nullptr);
        click(form->*k.button);
        QLineEdit* angle = form->rzcbRotate->lineEdit();
        angle->selectAll();
        QTest::keyClicks(angle, QLatin1String(k.degrees));
        QTest::keyClick(angle, Qt::Key_Return);
        ASSERT_EQ(form->State.Phase(), MoveCopyState::PhaseFixed) << k.kind;
        QTest::mouseMove(view, at(71, 56));
        QTest::mouseMove(view, at(70, 55));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(70, 55));
        QApplication::processEvents();
        EXPECT_FALSE(all() == repeated) << k.kind;
        EXPECT_TRUE(copiesFollowTheUnit()) << k.kind;
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
        EXPECT_TRUE(all() == repeated) << k.kind << ": one step takes the copies back too";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Depths, TransformRepeatEndToEndTest, ::testing::Values(8, 24));

} // namespace
