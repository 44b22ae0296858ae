// The effect tools as a designer reaches them: the whole program on a fresh
// account, a small design painted by pen strokes, each tool opened from its
// tool palette button, values typed into its edits, its run button, Enter or
// a stroke on the canvas, its canvas popup; pixels, settings files and the
// history are checked afterwards.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"

#include "effects/Scratch_F.h"
#include "effects/Shadow_F.h"
#include "effects/Smooth_F.h"
#include "effects/Stipple_F.h"
#include "effects/Stitch_F.h"
#include "effects/StitchSettings.h"
#include "effects/ScratchSettings.h"
#include "effects/StippleSettings.h"
#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"
#include "platform/RandomSource.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <set>

namespace {

using lumora::test::imagePixels;

// The base fixture supplies the running program, `stroke`, `pickColour` and `Messages`; this class
// adds helpers that drive tools by real input. Several helpers use fatal assertions, and in gtest
// these return from the helper alone, so the test body carries on after a failed helper unless the
// call is wrapped as in `SetUp`.
class EffectToolsEndToEndTest : public lumora::test::SmallDesignFrameTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base would otherwise just return here, and the lines below would
        // then go through a `MainImageForm` that may not have been set up.
        ASSERT_NO_FATAL_FAILURE(SmallDesignFrameTest::SetUp());
        canvas = MainImageForm;
        view = canvas->iMainImage;
        canvas->SetZoom(1, 1);
    }

    // The bitmap is looked up through the view on each call rather than kept, so the helpers
    // follow `CurrentBitmap` if an operation puts another one in its place.
    TUnionBitmap& image() const { return *view->CurrentBitmap; }
    int steps() const { return canvas->Undo->UndoCount(); }
    // Reads one byte per pixel, row after row with no padding: with a width of 200, (3, 2) is
    // entry 2 * 200 + 3 = 403. There is no range check, so x and y must lie inside the image.
    uint8_t px(const std::vector<uint8_t>& pixels, int x, int y) const
    {
        return pixels[size_t(y) * size_t(image().Width) + size_t(x)];
    }
    // Turns a design pixel into a position in the view. Mouse input needs this, while `px` takes
    // design coordinates directly.
    QPoint at(int x, int y) const { return QPoint(view->BitmapToCanvasX(x), view->BitmapToCanvasY(y)); }

    // Vertical bars of several colours, stroke by stroke.
    void paintBars()
    {
        // Six bars at x = 30, 60 up to 180 in colours 20 to 25. They run vertically so that each
        // row they cross holds several colours, which gives a horizontal scratch something to
        // move.
        for (int i = 0; i < 6; ++i) {
            pickColour(20 + i);
            stroke({ 30 + 30 * i, 5 }, { 30 + 30 * i, DesignHeight - 5 });
        }
        QApplication::processEvents();
    }

    static QToolButton* toolButton(TToolTag tag) { return MainMenuForm->Button(tag); }

    // `tag` picks the palette button and `id` is what the program must report as active, so the
    // two have to name the same tool. The button toggles: calling this for a tool that is already
    // open would close it and fail the check on the id.
    void openTool(TToolTag tag, int id)
    {
        QToolButton* button = toolButton(tag);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, id);
        ASSERT_NE(ToolFormOf(id), nullptr);
    }
    void closeTool(TToolTag tag)
    {
        // The same button closes the tool on a second click. Pending events are run before the
        // check, so that closing work which was posted rather than done at once is finished.
        QTest::mouseClick(toolButton(tag), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    }

    // Replaces the text of a spin box key by key, as a user would, so any correction made while
    // typing takes part. No Enter is sent; a test whose edit commits on Enter has to send it
    // itself.
    static void typeInto(QSpinBox* spin, const QString& text)
    {
        QLineEdit* edit = spin->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(edit->hasSelectedText() || edit->text().isEmpty()) << "a click selects the whole text";
        // The check above also accepts a partial selection. Selecting everything makes the typed
        // digits replace the old number instead of joining it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    void ctrlZ()
    {
        // An open tool form may be the active window, and shortcuts are matched against the active
        // window, so the main frame is brought forward before the key is sent.
        lumora::test::activateFrame(*MainForm);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // A rectangle chosen with the selection tool by mouse, the tool closed again.
    void selectRect(const QPoint& from, const QPoint& to)
    {
        // Both corners belong to the selection: (20, 20) to (99, 59) covers 80 x 40 pixels, so
        // tests compare with x < 100 and y < 60.
        openTool(TToolTag::sbWindow, tiWindow);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at(from.x(), from.y()));
        // A move to the midpoint comes first, so the tool sees a drag with a step in between and
        // not just its two ends.
        QTest::mouseMove(view, at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view, at(to.x(), to.y()));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at(to.x(), to.y()));
        QApplication::processEvents();
        closeTool(TToolTag::sbWindow);
        // Checked after the tool has closed, because the tests need the work area to outlive the
        // selection tool.
        ASSERT_TRUE(canvas->WorkArea->Mask);
    }

    // The context-menu event is sent directly and the active popup is read once it returns, so
    // this works with a popup that does not block. The result is null when no popup is up or the
    // active one is not a menu; callers compare it with the menu they expect.
    QMenu* rightClickCanvas(const QPoint& p)
    {
        const QPoint local = at(p.x(), p.y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
        QApplication::sendEvent(view, &event);
        QApplication::processEvents();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // Both pointers are borrowed from the program and fixed in `SetUp`. They stand for the design
    // that was active then and do not follow a later change of `MainImageForm`.
    TMainImageForm* canvas = nullptr;
    VQLayerImage* view = nullptr;
};

TEST_F(EffectToolsEndToEndTest, ScratchRunsFromItsButtonAndEnterAsOneStepEach)
{
    paintBars();
    const std::vector<uint8_t> painted = imagePixels(image());
    openTool(TToolTag::sbScratch, tiScratch);
    TScratchForm& form = *ScratchForm;
    EXPECT_EQ(form.RxAngle->value(), 0);
    EXPECT_EQ(form.RxDensity->value(), 3);
    EXPECT_EQ(form.RxLength->value(), 3);
    EXPECT_EQ(form.RxWidth->value(), 3);

    // Out-of-range typing is corrected at once.
    typeInto(form.RxAngle, QStringLiteral("200"));
    EXPECT_EQ(form.RxAngle->value(), 179);
    typeInto(form.RxWidth, QStringLiteral("0"));
    EXPECT_EQ(form.RxWidth->value(), 1);
    typeInto(form.RxAngle, QStringLiteral("0"));
    typeInto(form.RxDensity, QStringLiteral("5"));
    typeInto(form.RxLength, QStringLiteral("20"));
    typeInto(form.RxWidth, QStringLiteral("2"));

    // Seeding just before the run makes its random choices repeatable, so a failure can be
    // reproduced.
    platform::SeedRandom(11);
    const int before = steps();
    QTest::mouseClick(form.sbWarp, Qt::LeftButton);
    const std::vector<uint8_t> scratched = imagePixels(image());
    EXPECT_EQ(steps(), before + 1);
    EXPECT_NE(scratched, painted);
    // Horizontal scratches only carry colours along their rows.
    for (int y = 0; y < DesignHeight; y += 7) {
        // Gathers the colours of one painted row: for y = 7 the entries from 7 * DesignWidth up
        // to, but not including, 8 * DesignWidth. A scratched pixel whose colour is missing from
        // this set must have come from another row. This holds for angle 0, which was typed above.
        std::set<uint8_t> row(painted.begin() + y * DesignWidth, painted.begin() + (y + 1) * DesignWidth);
        for (int x = 0; x < DesignWidth; ++x)
            ASSERT_TRUE(row.count(px(scratched, x, y))) << x << "," << y;
    }

    // Ctrl+Z takes the run back (and closes the tool).
    ctrlZ();
    EXPECT_EQ(imagePixels(image()), painted);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);

    // Enter on the canvas runs it as the button does; the settings came
    // back from the file the closing wrote.
    openTool(TToolTag::sbScratch, tiScratch);
    // After reopening, the tests go through `ScratchForm` again, because the reference taken
    // earlier belongs to the first opening.
    EXPECT_EQ(ScratchForm->RxLength->value(), 20);
    EXPECT_EQ(ScratchForm->RxWidth->value(), 2);
    const int reopened = steps();
    lumora::test::activateFrame(*MainForm);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(steps(), reopened + 1);
    EXPECT_NE(imagePixels(image()), painted);
    QTest::keyClick(view, Qt::Key_Q);
    EXPECT_EQ(steps(), reopened + 1) << "other keys do nothing";

    // Length 1 changes nothing: no step, and the designer is told.
    const std::vector<uint8_t> now = imagePixels(image());
    typeInto(ScratchForm->RxLength, QStringLiteral("1"));
    // Emptied first, so that the exact comparison below sees the messages of this run alone.
    Messages.clear();
    QTest::mouseClick(ScratchForm->sbWarp, Qt::LeftButton);
    EXPECT_EQ(steps(), reopened + 1);
    EXPECT_EQ(imagePixels(image()), now);
    EXPECT_EQ(Messages, QStringList { GetMessageText(InfoFilterChangedNothing) });

    // A write that fails leaves no step and says so.
    typeInto(ScratchForm->RxLength, QStringLiteral("9"));
    // The stub stands in for the step that writes the result into the design and reports failure.
    // The length was raised to 9 first, since at length 1 the run would end with the "changed
    // nothing" message instead.
    ScratchForm->WriteBack = [](TUnionBitmap&, const VQBitmap&, const TScratchRegion&) { return false; };
    Messages.clear();
    QTest::mouseClick(ScratchForm->sbWarp, Qt::LeftButton);
    EXPECT_EQ(steps(), reopened + 1);
    EXPECT_EQ(imagePixels(image()), now);
    // The size is a fatal check because `front()` on an empty list is undefined.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.front(), GetMessageText(ErrNoMemory));

    closeTool(TToolTag::sbScratch);
    // Read after closing, which is when the file is written. Length 9 is saved although its run
    // failed: the file follows the edits, not the successful runs.
    const TScratchSettings saved = ReadScratchSettings(ScratchSettingsFile());
    EXPECT_EQ(saved.Angle, 0);
    EXPECT_EQ(saved.Density, 5);
    EXPECT_EQ(saved.Length, 9);
    EXPECT_EQ(saved.Width, 2);
}

TEST_F(EffectToolsEndToEndTest, ScratchOnAWorkAreaChangesOnlySelectedPixels)
{
    paintBars();
    selectRect({ 20, 20 }, { 99, 59 });
    // Taken after the selection, so the comparison covers the scratch run and nothing that
    // selecting might do.
    const std::vector<uint8_t> painted = imagePixels(image());
    openTool(TToolTag::sbScratch, tiScratch);
    typeInto(ScratchForm->RxDensity, QStringLiteral("5"));
    typeInto(ScratchForm->RxLength, QStringLiteral("30"));
    typeInto(ScratchForm->RxWidth, QStringLiteral("1"));
    platform::SeedRandom(5);
    QTest::mouseClick(ScratchForm->sbWarp, Qt::LeftButton);
    const std::vector<uint8_t> after = imagePixels(image());
    int changed = 0;
    for (int y = 0; y < DesignHeight; ++y)
        for (int x = 0; x < DesignWidth; ++x) {
            // The exclusive limits 100 and 60 match the inclusive corner (99, 59) of the
            // selection.
            const bool inside = x >= 20 && x < 100 && y >= 20 && y < 60;
            if (!inside)
                ASSERT_EQ(px(after, x, y), px(painted, x, y)) << x << "," << y;
            changed += px(after, x, y) != px(painted, x, y);
        }
    // Without this a run that did nothing would pass, since the loop otherwise checks just the
    // pixels outside the work area.
    EXPECT_GT(changed, 0);
}

TEST_F(EffectToolsEndToEndTest, ShadowPreviewsAppliesAsOneStepAndClosesItself)
{
    pickColour(9);
    stroke({ 60, 60 }, { 100, 60 });
    stroke({ 60, 61 }, { 100, 61 });
    const std::vector<uint8_t> painted = imagePixels(image());
    // The motif is collected from the pixels themselves, so the expected shadow does not depend on
    // how wide the pen paints.
    std::set<std::pair<int, int>> motif;
    for (int y = 0; y < DesignHeight; ++y)
        for (int x = 0; x < DesignWidth; ++x)
            if (px(painted, x, y) == 9)
                motif.insert({ x, y });
    ASSERT_FALSE(motif.empty());
    EXPECT_FALSE(toolButton(TToolTag::sbShadow)->isEnabled()) << "only with a work area";
    selectRect({ 40, 40 }, { 129, 89 });
    pickColour(30);
    // Counted before either opening, so the final count covers everything the tool adds, including
    // a step made when it opens.
    const int before = steps();

    // Closing without Apply leaves the design and the history as they were.
    openTool(TToolTag::sbShadow, tiShadow);
    EXPECT_TRUE(view->SubVisible);
    closeTool(TToolTag::sbShadow);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(imagePixels(image()), painted);
    EXPECT_FALSE(view->SubEnabled);

    openTool(TToolTag::sbShadow, tiShadow);
    TShadowForm& form = *ShadowForm;
    EXPECT_EQ(form.rztrackbarAngle->value(), 315);
    EXPECT_EQ(form.rztrackbarDistance->value(), 4);
    // The two track bars are marked by 16 x 16 pictures of their own, with
    // their names as hints, not by characters.
    QImage marks[2];
    for (int i = 0; i < 2; ++i) {
        const QLabel* mark = i == 0 ? form.ImgAngle : form.ImgDistance;
        SCOPED_TRACE(mark->objectName().toStdString());
        EXPECT_TRUE(mark->text().isEmpty()) << mark->text().toStdString();
        EXPECT_EQ(mark->size(), QSize(16, 16));
        EXPECT_FALSE(mark->toolTip().isEmpty());
        // A common format makes the two pictures comparable and gives each pixel an alpha value to
        // test.
        marks[i] = mark->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        int drawn = 0;
        for (int y = 0; y < marks[i].height(); ++y)
            for (int x = 0; x < marks[i].width(); ++x)
                drawn += qAlpha(marks[i].pixel(x, y)) > 128;
        EXPECT_GE(drawn, 12) << "a picture, not a blank";
    }
    EXPECT_NE(marks[0], marks[1]);
    EXPECT_EQ(imagePixels(image()), painted) << "the preview lives in the sub view";
    QTest::mouseClick(form.rzbitRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone) << "Apply closes the tool";
    EXPECT_EQ(steps(), before + 1) << "one step for the opening and the shadow";
    const std::vector<uint8_t> shadowed = imagePixels(image());
    int shadow = 0;
    for (int y = 0; y < DesignHeight; ++y)
        for (int x = 0; x < DesignWidth; ++x) {
            const bool onMotif = motif.count({ x, y }) != 0;
            // The offset of 2 belongs to the defaults checked above: distance 4 at 315 degrees is
            // about 2.83 along each axis, and 2 whole pixels are expected. Motif pixel (100, 61)
            // therefore shades (102, 63), unless that pixel is motif too, which keeps its own
            // colour. Changing the defaults means changing this offset.
            const bool cast = !onMotif && motif.count({ x - 2, y - 2 }) != 0;
            ASSERT_EQ(px(shadowed, x, y), cast ? 30 : px(painted, x, y)) << x << "," << y;
            shadow += cast;
        }
    EXPECT_GT(shadow, 0);

    ctrlZ();
    EXPECT_EQ(imagePixels(image()), painted) << "one Undo removes the shadow";
}

// While the shadow tool holds its step the palette's colour editors wait: an
// edit there would be a step on top of it and Apply could not write into its
// own. Apply works, and the editors are back once the tool has closed.
TEST_F(EffectToolsEndToEndTest, ColourEditorsWaitForTheShadowStep)
{
    pickColour(9);
    stroke({ 60, 60 }, { 100, 60 });
    selectRect({ 40, 40 }, { 129, 89 });
    pickColour(30);
    ASSERT_TRUE(lumora::test::openColourEditor(PaletteForm->menuitemRGB));
    QSpinBox* red = PaletteForm->rzSpinEditRed;
    // Establishes that the editor was usable beforehand; otherwise finding it disabled later would
    // say nothing about the shadow tool.
    ASSERT_TRUE(red->isEnabled());
    const TColorData colour30 = canvas->Palette->GetColorData(30);
    const int before = steps();

    openTool(TToolTag::sbShadow, tiShadow);
    EXPECT_FALSE(red->isEnabled());
    EXPECT_FALSE(PaletteForm->sbCMYHLS->isEnabled());
    // Adding 100 modulo 256 always gives a different value, such as 200 to 44, so an edit that
    // slipped through would show in the colour. The shared `typeInto` is named in full because the
    // fixture's own one insists that a click selects the text, which a disabled edit need not do.
    lumora::test::typeInto(red, QString::number((red->value() + 100) % 256));
    EXPECT_TRUE(canvas->Palette->GetColorData(30).IsSame(colour30));
    Messages.clear();
    QTest::mouseClick(ShadowForm->rzbitRun, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    // Exactly one more step shows that Apply wrote its shadow and that the typed red value added
    // no step of its own.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_TRUE(red->isEnabled()) << "the editors are back with the tool closed";
    EXPECT_TRUE(PaletteForm->sbCMYHLS->isEnabled());
}

TEST_F(EffectToolsEndToEndTest, SmoothHoldsItsBoundTakesItsTypeFromThePopupAndLeavesThePen)
{
    openTool(TToolTag::sbSmooth, tiSmooth);
    TSmoothForm& form = *SmoothForm;
    EXPECT_EQ(form.seBound->value(), 2);
    EXPECT_EQ(form.rzcbType->currentIndex(), 0);
    // The two entries probe both ends of the range: 1 is raised to 2 and 12 is lowered to 9.
    typeInto(form.seBound, QStringLiteral("1"));
    EXPECT_EQ(form.seBound->value(), 2);
    typeInto(form.seBound, QStringLiteral("12"));
    EXPECT_EQ(form.seBound->value(), 9);

    QMenu* popup = rightClickCanvas({ 50, 50 });
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup, form.PopupMenu);
    QAction* whole = popup->findChild<QAction*>(QStringLiteral("Whole1"));
    ASSERT_NE(whole, nullptr);
    EXPECT_FALSE(whole->text().isEmpty());
    // Moves down until the wanted item is active, at most five times, so the test does not rely on
    // its position and cannot loop forever. If the item is not reached, Enter picks something else
    // and the index check below fails.
    for (int i = 0; i < 5 && popup->activeAction() != whole; ++i)
        QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(form.rzcbType->currentIndex(), 2);

    // A stroke paints with the plain pen while the tool is open.
    pickColour(17);
    const int before = steps();
    stroke({ 10, 100 }, { 200, 100 });
    EXPECT_EQ(steps(), before + 1);
    // (100, 100) lies midway on the stroke from x = 10 to x = 200, and must hold the picked colour
    // itself.
    EXPECT_EQ(px(imagePixels(image()), 100, 100), 17);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiSmooth);
}

TEST_F(EffectToolsEndToEndTest, StitchShowsItsDefaultsRestoresPairsAndWritesOnlyCurrentPairs)
{
    // A hostile file: a kind of 6 and a dot of -5 are held.
    lumora::test::writeFile(StitchSettingsFile(), "[Kind]\nLine1=6\nLine2=0\nLine3=-1\n[Value]\nDot[1]=-5\n");
    openTool(TToolTag::sbStitch, tiStitch);
    TStitchForm& form = *StitchForm;
    // Kinds out of range on either side, 6 and -1, both end at index 5. File keys `Line1` to
    // `Line3` count from one while the combo boxes count from zero, so `Line3` is
    // `StitchCombo[2]`.
    EXPECT_EQ(form.StitchCombo[0]->currentIndex(), 5);
    EXPECT_EQ(form.StitchCombo[2]->currentIndex(), 5);
    // Kind 5 has no dot and gap to set, so its panel is hidden; the second line has kind 0 and
    // shows its own.
    EXPECT_FALSE(form.DotGapPanel[0]->isVisible());
    EXPECT_TRUE(form.DotGapPanel[1]->isVisible());
    EXPECT_EQ(form.seDot[1]->value(), 1);
    EXPECT_EQ(form.seGap[1]->value(), 1);
    EXPECT_EQ(form.seSpace1->value(), 2);

    // Kind 0 -> 1 shows kind 1's pair; back again restores kind 0's.
    typeInto(form.seDot[1], QStringLiteral("7"));
    QTest::keyClick(form.StitchCombo[1], Qt::Key_Down);
    EXPECT_EQ(form.StitchCombo[1]->currentIndex(), 1);
    // The 3 and 3 are kind 1's own values. The typed 7 is kept with kind 0 and must return when
    // that kind is chosen again.
    EXPECT_EQ(form.seDot[1]->value(), 3);
    EXPECT_EQ(form.seGap[1]->value(), 3);
    QTest::keyClick(form.StitchCombo[1], Qt::Key_Up);
    EXPECT_EQ(form.seDot[1]->value(), 7);
    EXPECT_EQ(form.seGap[1]->value(), 1);
    typeInto(form.seGap[1], QStringLiteral("150"));
    EXPECT_EQ(form.seGap[1]->value(), 99);
    typeInto(form.seSpace2, QStringLiteral("150"));
    EXPECT_EQ(form.seSpace2->value(), 99);

    closeTool(TToolTag::sbStitch);
    const platform::TIniFile ini(StitchSettingsFile());
    // The default of -1 lies outside the expected values, so a missing key cannot pass for a
    // stored one.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Kind"), QStringLiteral("Line1"), -1), 5);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Value"), QStringLiteral("Dot[1]"), -1), 7);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Value"), QStringLiteral("Gap[1]"), -1), 99);
    // Lines one and three have kind 5, so no pair is written for them. `Dot` and `Gap` keys count
    // from zero, unlike the `Line` keys: `Dot[1]` belongs to `Line2`.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Value"), QStringLiteral("Dot[0]")));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Value"), QStringLiteral("Gap[2]")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Space"), QStringLiteral("Second"), -1), 99);
}

TEST_F(EffectToolsEndToEndTest, StippleDefaultsSizesOnEnterAnglesAndThePatternType)
{
    openTool(TToolTag::sbStipple, tiStipple);
    TStippleForm& form = *StippleForm;
    EXPECT_EQ(form.spMaxEdit->value(), 10);
    EXPECT_EQ(form.spMinEdit->value(), 1);
    EXPECT_EQ(form.spHorzEdit->value(), 20);
    EXPECT_EQ(form.spVertEdit->value(), 20);
    EXPECT_EQ(form.cbAngle->currentText(), QStringLiteral("0"));
    EXPECT_TRUE(form.TypeButtons[0]->isChecked());
    EXPECT_FALSE(form.spVertEdit->isEnabled());
    for (QToolButton* b : { form.sbNew, form.sbAll, form.sbOne, form.sbDelete, form.sbBefore })
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // Min and max commit on Enter only.
    typeInto(form.spMinEdit, QStringLiteral("8"));
    QTest::keyClick(form.spMinEdit, Qt::Key_Return);
    EXPECT_EQ(form.SizeMin, 8);
    typeInto(form.spMaxEdit, QStringLiteral("5"));
    QTest::keyClick(form.spMaxEdit, Qt::Key_Return);
    // A maximum below the minimum is raised to it: 5 becomes 8.
    EXPECT_EQ(form.spMaxEdit->value(), 8);
    EXPECT_EQ(form.SizeMax, 8);
    // Left without Enter on purpose; the saved file is checked for this further down.
    typeInto(form.spMaxEdit, QStringLiteral("50"));

    // Angles: 400 is no angle, -90 is one.
    QLineEdit* angle = form.cbAngle->lineEdit();
    angle->selectAll();
    QTest::keyClicks(angle, QStringLiteral("400"));
    EXPECT_EQ(form.cbAngle->currentText(), QStringLiteral("0"));
    angle->selectAll();
    // Inserted in one go, so the edit sees "-90" at once and never a lone "-", which is not yet a
    // number.
    angle->insert(QStringLiteral("-90"));
    EXPECT_EQ(form.cbAngle->currentText(), QStringLiteral("-90"));

    // The pattern type needs a work area.
    Messages.clear();
    QTest::mouseClick(form.TypeButtons[3], Qt::LeftButton);
    // The refused click must leave both the button and `Type` on the line type.
    EXPECT_TRUE(form.TypeButtons[0]->isChecked());
    EXPECT_EQ(form.Type, stLine);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.front(), MessageStrings.GetString(16));

    closeTool(TToolTag::sbStipple);
    const TStippleSettings saved = ReadStippleSettings(StippleSettingsFile());
    EXPECT_EQ(saved.SizeMax, 8) << "typed without Enter: not committed";
    EXPECT_EQ(saved.SizeMin, 8);
    EXPECT_EQ(saved.Degree, -90);

    // With a work area of 120 x 80 the pattern takes its size as the gaps.
    selectRect({ 10, 10 }, { 129, 89 });
    // The tool is opened again with the work area in place. From here on `StippleForm` is used, as
    // `form` and `angle` belong to the opening that has been closed.
    openTool(TToolTag::sbStipple, tiStipple);
    QTest::mouseClick(StippleForm->TypeButtons[3], Qt::LeftButton);
    EXPECT_EQ(StippleForm->Type, stPattern);
    // Both corners count: 129 - 10 + 1 = 120 across and 89 - 10 + 1 = 80 down.
    EXPECT_EQ(StippleForm->spHorzEdit->value(), 120);
    EXPECT_EQ(StippleForm->spVertEdit->value(), 80);
    EXPECT_FALSE(StippleForm->UserShape->isEnabled());

    // The canvas popup picks the type; its items carry captions.
    QMenu* popup = rightClickCanvas({ 150, 150 });
    ASSERT_EQ(popup, StippleForm->PopupMenu);
    QAction* circle = popup->findChild<QAction*>(QStringLiteral("subCircle1"));
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(circle->text().isEmpty());
    for (int i = 0; i < 5 && popup->activeAction() != circle; ++i)
        QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(StippleForm->Type, stCircle);
    EXPECT_TRUE(StippleForm->TypeButtons[1]->isChecked());
    // The vertical gap was disabled for the line type at the start; choosing circle by the popup
    // must enable it, so the popup has to update the edits as well as `Type`.
    EXPECT_TRUE(StippleForm->spVertEdit->isEnabled());
}

} // namespace
