// The pattern repeat tool window on a real document window: its settings
// file, the spacing units, the start without a selection, and SPRAY paths
// dragged on the canvas with the mouse.
#include "RepeatCanvas.h"

#include "platform/IniFile.h"
#include "repeat/PatternRepeat.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainImageHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// The overview's drawing mode, as the overview window would report it.
class DrawingMode : public TOverviewHook {
public:
    // The hook in force is remembered and put back by the destructor, so an object of this class
    // must live across the drag it is meant to affect.
    explicit DrawingMode(int mode) : mode_(mode), previous_(OverviewHook) { OverviewHook = this; }
    ~DrawingMode() override { OverviewHook = previous_; }
    int FloatingShowMode() override { return mode_; }

private:
    int mode_;
    TOverviewHook* previous_;
};

class PatternRepeatFormTest : public ::testing::Test {
protected:
    // The tool is closed and destroyed before the canvas, because it holds hooks on that canvas.
    // This also runs after a failed assertion, when the test's own closing was skipped.
    void TearDown() override
    {
        if (form)
            form->CloseTool();
        form.reset();
        canvas.reset();
    }
    repeattest::Canvas& make(int bpp, int32_t w = 120, int32_t h = 90)
    {
        canvas = std::make_unique<repeattest::Canvas>(bpp, w, h);
        return *canvas;
    }
    // The form reads its settings and the selection while it starts, so the canvas, its selection
    // and the settings file have to be ready before this call.
    TPatternRepeatForm& open()
    {
        form = std::make_unique<TPatternRepeatForm>();
        form->show();
        form->InitForm();
        QApplication::processEvents();
        return *form;
    }
    // Each entry is section, key and value. A failed assertion here leaves only this helper; the
    // test goes on.
    void writeIni(const std::vector<std::array<QString, 3>>& entries)
    {
        platform::TIniFile ini(TPatternRepeatForm::IniFile());
        for (const auto& e : entries)
            ini.WriteString(e[0], e[1], e[2]);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Real keystrokes let the form react as it does to a user. It sees the field empty after
    // Backspace and then each partial text.
    void type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // A drag on the canvas from a to b (bitmap pixels at zoom 1).
    void drag(const QPoint& a, const QPoint& b)
    {
        VQLayerImage* view = canvas->View;
        auto at = [view](const QPoint& p) { return QPoint(view->BitmapToCanvasX(p.x()), view->BitmapToCanvasY(p.y())); };
        QTest::mousePress(view, Qt::LeftButton, {}, at(a));
        // Eight moves stand for a real drag, the last exactly on b. From (80, 60) to (120, 60)
        // they are 5 pixels apart.
        for (int k = 1; k <= 8; ++k)
            QTest::mouseMove(view, at(a + (b - a) * k / 8));
        QTest::mouseRelease(view, Qt::LeftButton, {}, at(b));
    }
    // Counts against the values the canvas was created with, so it gives the net change: undone
    // paint, or paint equal to what was there, doesn't count.
    int changedPixels()
    {
        const repeattest::Plane plane = repeattest::readPlane(canvas->Image());
        int changed = 0;
        for (int32_t y = 0; y < canvas->Image().Height; ++y)
            for (int32_t x = 0; x < canvas->Image().Width; ++x)
                changed += plane[size_t(y)][size_t(x)] != repeattest::Canvas::Value(canvas->Bpp, x, y);
        return changed;
    }
    bool changedAt(int32_t x, int32_t y)
    {
        return repeattest::readPlane(canvas->Image())[size_t(y)][size_t(x)]
            != repeattest::Canvas::Value(canvas->Bpp, x, y);
    }

    // Declared before the form, so that by C++ member order the form is destroyed first even
    // without TearDown.
    std::unique_ptr<repeattest::Canvas> canvas;
    std::unique_ptr<TPatternRepeatForm> form;
};

TEST_F(PatternRepeatFormTest, AFirstStartOpensWithTheDefaultsAndClosingWritesTheSevenKeys)
{
    make(8).Select(QRect(10, 10, 20, 16));
    TPatternRepeatForm& f = open();
    ASSERT_FALSE(f.StartFailed());
    EXPECT_TRUE(f.rzRegular->isChecked());
    EXPECT_EQ(f.FunctionKind, pfRegular);
    EXPECT_EQ(f.SpacingDots, 80);
    EXPECT_EQ(f.AngleStep, 4);
    EXPECT_EQ(f.MotifCount, 3);
    EXPECT_TRUE(f.rzckCount->isChecked());
    EXPECT_FALSE(f.rzckUnit->isChecked());
    EXPECT_EQ(f.rzckShape->currentIndex(), psFreeLine);
    EXPECT_EQ(f.rzckPosition->currentIndex(), ppCenter);
    EXPECT_EQ(f.Motif.Width, 20);
    EXPECT_EQ(f.Motif.Origin, QPoint(10, 10));
    // The count as typed at the moment of closing.
    QTest::mouseClick(f.rzImgSpray, Qt::LeftButton);
    // The field is not left before closing, so CloseTool must take up the text as it stands.
    type(f.EditCount, QStringLiteral("7"));
    f.CloseTool();
    form.reset();
    const platform::TIniFile ini(TPatternRepeatForm::IniFile());
    // The fallback -1 is a value the form would not save, so a missing key fails here instead of
    // passing as a default.
    EXPECT_EQ(ini.ReadInteger("Menu", "Item", -1), 2);
    EXPECT_EQ(ini.ReadInteger("Irregular", "ValueDot", -1), 80);
    EXPECT_EQ(ini.ReadInteger("Irregular", "ValueDeg", -1), 4);
    EXPECT_EQ(ini.ReadInteger("Irregular", "ValueCount", -1), 7);
    EXPECT_TRUE(ini.ReadBool("Irregular", "ValueCountUse", false));
    EXPECT_EQ(ini.ReadInteger("Shape", "Value", -1), 0);
    EXPECT_EQ(ini.ReadInteger("Shape", "Position", -1), 0);
}

TEST_F(PatternRepeatFormTest, TheSpacingShowsInTheCanvasUnitAtOneHundredSixtyDotsAnInch)
{
    repeattest::Messages messages;
    make(24).Select(QRect(5, 5, 10, 10));
    canvas->Form->SetUnit(1);
    writeIni({ { "Menu", "Item", "2" } });
    TPatternRepeatForm& f = open();
    ASSERT_TRUE(f.rzImgSpray->isChecked());
    // The same 80 dots read 0.5005 on opening and 0.5 after a switch of units, where 80 / 160 is
    // exact. Both texts are pinned.
    EXPECT_EQ(f.EditDot->text(), QStringLiteral("0.5005"));
    f.UnitChanged(0);
    EXPECT_EQ(f.EditDot->text(), QStringLiteral("80"));
    f.UnitChanged(1);
    EXPECT_EQ(f.EditDot->text(), QStringLiteral("0.5"));
    f.UnitChanged(2);
    type(f.EditDot, QStringLiteral("1"));
    // 160 / 2.54 is 62.99, and the fraction is dropped.
    EXPECT_EQ(f.SpacingDots, 62);
    for (const char* ignored : { "0", "-4" }) {
        type(f.EditDot, QString::fromLatin1(ignored));
        EXPECT_EQ(f.SpacingDots, 62) << ignored;
    }
    f.UnitChanged(0);
    type(f.EditDot, QStringLiteral("x"));
    EXPECT_EQ(f.SpacingDots, 80) << "a text that is not a whole number of dots";
    // A single message means that the refused 0 and -4, and the partial texts while typing, were
    // passed over silently.
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, GetMessageText(0x80000018u));
    // Circle steps in degrees.
    f.rzckShape->setCurrentIndex(psCircle);
    f.rzckShapeChange();
    // The one field serves two settings: for a circle it shows the angle step, and the spacing in
    // dots stays out of it.
    EXPECT_EQ(f.EditDot->text(), QStringLiteral("4"));
}

TEST_F(PatternRepeatFormTest, BadSettingsAreClampedOrDefaulted)
{
    // Numbers out of range go to the nearest limit for spacing, degrees and count, while a choice
    // that doesn't exist falls back to 0. Text that is no number gives the defaults 80, 4 and 3.
    struct Case {
        const char* text;
        int dots, degrees, count, item, shape, position;
    } cases[] = {
        { "0", 1, 1, 1, 0, 0, 0 },
        { "-5", 1, 1, 1, 0, 0, 0 },
        { "2000000000", TPatternRepeatForm::MaxSpacingDots, 360, TPatternRepeatForm::MaxMotifCount, 0, 0, 0 },
        { "abc", 80, 4, 3, 0, 0, 0 },
        { "1", 1, 1, 1, 1, 1, 1 },
    };
    repeattest::Messages messages;
    make(8).Select(QRect(10, 10, 20, 16));
    for (const Case& c : cases) {
        const QString v = QString::fromLatin1(c.text);
        // Written anew in each round, after the previous form has closed, because closing saves
        // the form's own values to the same keys.
        writeIni({ { "Irregular", "ValueDot", v }, { "Irregular", "ValueDeg", v }, { "Irregular", "ValueCount", v },
            { "Menu", "Item", v }, { "Shape", "Value", v }, { "Shape", "Position", v } });
        TPatternRepeatForm& f = open();
        EXPECT_EQ(f.SpacingDots, c.dots) << c.text;
        EXPECT_EQ(f.AngleStep, c.degrees) << c.text;
        EXPECT_EQ(f.MotifCount, c.count) << c.text;
        EXPECT_EQ(f.FunctionKind, c.item) << c.text;
        EXPECT_EQ(f.Shape, c.shape) << c.text;
        EXPECT_EQ(f.rzckPosition->currentIndex(), c.position) << c.text;
        f.CloseTool();
        form.reset();
    }
}

TEST_F(PatternRepeatFormTest, WithoutASelectionTheToolDoesNotStart)
{
    make(8);
    EXPECT_TRUE(open().StartFailed());
    EXPECT_EQ(canvas->Form->PenStrokesTool, 0) << "no pen hook is left behind";
}

// SPRAY on both depths: a circle dragged from its centre places five turned
// copies; one undo takes the run back.
TEST_F(PatternRepeatFormTest, ACircleDraggedOnTheCanvasPlacesCopiesAndUndoesAsOneStep)
{
    for (int bpp : { 8, 24 }) {
        SCOPED_TRACE(bpp);
        make(bpp, 160, 120).Select(QRect(2, 2, 9, 5));
        writeIni({ { "Menu", "Item", "2" }, { "Shape", "Value", "4" }, { "Irregular", "ValueCount", "5" } });
        TPatternRepeatForm& f = open();
        ASSERT_EQ(f.Shape, psCircle);
        const int steps = canvas->Form->Undo->Count();
        // The press sets the centre and the release the radius, here 40. Five copies stand 72
        // degrees apart, the first at the release point.
        drag(QPoint(80, 60), QPoint(120, 60));
        EXPECT_EQ(canvas->Form->Undo->Count(), steps + 1);
        // The motif has 45 pixels, so five copies could change about 225. Asking for more than 100
        // leaves room for turning and for pixels that already had the painted value.
        EXPECT_GT(changedPixels(), 5 * 20);
        // The copy at 0 degrees stands upright at (120, 60) on the tangent.
        EXPECT_TRUE(changedAt(120, 60));
        ASSERT_TRUE(canvas->Form->UndoStep());
        EXPECT_EQ(changedPixels(), 0);
        f.CloseTool();
        form.reset();
        canvas.reset();
    }
}

// Hooks a pen window held on the canvas before the tool opened (a kasuri
// pen's) are in force again once the tool has closed.
TEST_F(PatternRepeatFormTest, ClosingGivesTheCanvasBackToTheHooksItCovered)
{
    make(8, 160, 120).Select(QRect(2, 2, 9, 5));
    int penDowns = 0;
    // Only the address matters, as the key under which the hooks are taken and given back.
    const int penOwner = 0;
    TCanvasMouseHooks pen;
    pen.Down = [&penDowns](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++penDowns; };
    // Taken before the tool opens, so that the tool has hooks to cover and to restore.
    TCanvasHookTakers::TakeMouse(*canvas->Form, &penOwner, pen);
    writeIni({ { "Menu", "Item", "2" }, { "Shape", "Value", "4" }, { "Irregular", "ValueCount", "5" } });
    TPatternRepeatForm& f = open();
    const int steps = canvas->Form->Undo->Count();
    drag(QPoint(80, 60), QPoint(120, 60));
    EXPECT_EQ(canvas->Form->Undo->Count(), steps + 1) << "the tool has the canvas while open";
    EXPECT_EQ(penDowns, 0);
    f.CloseTool();
    form.reset();
    // Checked first, since calling an empty std::function would throw.
    ASSERT_TRUE(canvas->Form->OnCanvasMouseDown);
    canvas->Form->OnCanvasMouseDown(Qt::LeftButton, {}, 10, 10);
    EXPECT_EQ(penDowns, 1);
    // The hook refers to the local penDowns, while the canvas lives on until TearDown, so it must
    // be removed before the test returns.
    TCanvasHookTakers::GiveBackMouse(*canvas->Form, &penOwner);
}

TEST_F(PatternRepeatFormTest, AFullBlendTableTakesTheRunBackAndStops)
{
    make(8, 160, 120).Select(QRect(2, 2, 9, 5));
    writeIni({ { "Menu", "Item", "2" }, { "Shape", "Value", "1" }, { "Irregular", "ValueCount", "4" } });
    const DrawingMode overlap(3);
    repeattest::Messages messages;
    TPatternRepeatForm& f = open();
    // Leaves the palette nearly full, so blending soon finds no free entry for a new colour.
    canvas->Form->Palette->SetUseColor(254);
    const int steps = canvas->Form->Undo->UndoCount();
    drag(QPoint(20, 60), QPoint(140, 60));
    // The failure comes partway through the run, so copies already drawn must be taken back too,
    // and no undo step may remain for them.
    EXPECT_EQ(changedPixels(), 0);
    EXPECT_EQ(canvas->Form->Undo->UndoCount(), steps);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, GetMessageText(0xC0000001u));
    // The stop request is cleared once the run has ended; left set, it would carry over into the
    // next drag.
    EXPECT_EQ(f.StopRequested, 0);
}

} // namespace
