// The auto repeat tool on a real document window: the start of a repeat, the
// margins in the image, the view mask and the layer mask for every kind and
// drop, the drop list, re-opening, STOP and the undo of the start.
#include "RepeatCanvas.h"

#include "repeat/AutoRepeat.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {


// Runs the repeat tool from the outside, by key presses, clicks and signals, and then reads back
// the pixels, the window's repeat state and the undo history. A test first makes the canvas and
// selects a unit, then opens the tool, because the start turns the selection into the unit. After
// a change of kind or drop the margins are compared with the geometry taken from the window. The
// canvas and the tool live in the fixture, so a test can close the tool and open it again over the
// same document.
struct Design {
    int bpp;
    bool layers;  // two layers, the current one with a mask, and a view mask
};

class AutoRepeatFormTest : public ::testing::TestWithParam<Design> {
protected:
    // The tool goes first, while the window it works on still exists.
    void TearDown() override
    {
        form.reset();
        canvas.reset();
    }
    // One flag feeds both of the last two arguments, so a masked design gets its layers and its
    // view mask together. Call this before open(), which relies on a canvas being there.
    repeattest::Canvas& make(int bpp, int32_t width, int32_t height, bool layers = false)
    {
        canvas = std::make_unique<repeattest::Canvas>(bpp, width, height, layers, layers);
        return *canvas;
    }
    // Opens the tool as the palette does: InitForm, then the start.
    TAutoRepeatForm& open()
    {
        form = std::make_unique<TAutoRepeatForm>();
        form->show();
        form->InitForm(0);
        form->ApplyRepeat();
        // Lets posted events run, so the checks that follow see the window as a user would.
        QApplication::processEvents();
        return *form;
    }
    // Goes through the keyboard instead of setting the text, so the edit line and the Return
    // handling are tested too. An empty text leaves the line cleared by Backspace, and Return then
    // applies that emptiness.
    void typeDrop(const QString& text)
    {
        QLineEdit* edit = form->ComboBoxWH1->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void expectAllPlanesRepeat(const char* step)
    {
        // The geometry is read anew at each call, so the margins are judged by the kind and drop
        // in force now and not by those of an earlier step.
        const TRepeatGeometry g = RepeatGeometryOf(*canvas->Form);
        VQLayerImage& view = *canvas->View;
        EXPECT_TRUE(repeattest::marginsFollowTheUnit(*view.CurrentBitmap, g)) << step << ": image";
        // A plain design has no masks; the image alone is checked then.
        if (view.ViewMask()) {
            EXPECT_TRUE(repeattest::marginsFollowTheUnit(*view.ViewMask(), g)) << step << ": view mask";
        }
        if (view.ActiveLayerMask()) {
            EXPECT_TRUE(repeattest::marginsFollowTheUnit(*view.ActiveLayerMask(), g)) << step << ": layer mask";
        }
    }

    std::unique_ptr<repeattest::Canvas> canvas;
    std::unique_ptr<TAutoRepeatForm> form;
};

TEST_P(AutoRepeatFormTest, MarginsRepeatTheUnitInTheImageAndBothMasksForEveryKindAndDrop)
{
    const Design s = GetParam();
    repeattest::Canvas& c = make(s.bpp, 60, 50, s.layers);
    c.Select(QRect(20, 15, 13, 11));
    const repeattest::Plane before = repeattest::readPlane(c.Image());
    TAutoRepeatForm& f = open();
    TMainImageForm& w = *c.Form;
    ASSERT_TRUE(w.IsRepeat);
    EXPECT_EQ(w.RepeatRect, (TileRect { 20, 15, 33, 26 })) << "a unit whose window fits keeps its place";
    EXPECT_EQ(c.Image().Width, 60);
    EXPECT_EQ(c.Image().Height, 50);
    EXPECT_FALSE(w.WorkArea->Mask) << "the selection became the unit";
    EXPECT_TRUE(w.sbAutoRepView->isEnabled());
    EXPECT_TRUE(f.rzbtStop->isEnabled());
    const repeattest::Plane started = repeattest::readPlane(c.Image());
    // The start may fill the margins but must leave the unit itself as it was, so each of its 13 x
    // 11 pixels is compared with the picture from before.
    for (int32_t y = 15; y < 26; ++y)
        for (int32_t x = 20; x < 33; ++x)
            ASSERT_EQ(started[size_t(y)][size_t(x)], before[size_t(y)][size_t(x)]) << x << "," << y;
    expectAllPlanesRepeat("normal");

    QTest::mouseClick(f.rzbtAHor, Qt::LeftButton);
    EXPECT_EQ(w.RepeatMode, rmHalfDropHorizontal);
    EXPECT_TRUE(f.ComboBoxWH1->isEnabled());
    // The largest drop is one less than the side the unit is shifted along: 13 wide gives 12 here,
    // and 11 high gives 10 for the vertical kind below.
    EXPECT_EQ(f.LabelMax1->text(), CommonStrings.GetString(39) + " : 12");
    typeDrop("4");
    EXPECT_EQ(w.HorzDrop, 4);
    expectAllPlanesRepeat("half drop horizontal, 4");

    f.MainImageKeyDown('3');
    EXPECT_EQ(w.RepeatMode, rmHalfDropVertical);
    EXPECT_EQ(f.LabelMax1->text(), CommonStrings.GetString(39) + " : 10");
    // Setting the index from code does not emit activated, which Qt keeps for the user's choice,
    // so the signal is sent by hand.
    f.ComboBoxWH1->setCurrentIndex(2);
    emit f.ComboBoxWH1->activated(2);  // "1/2"
    // Half of the height 11 is 5.5, rounded down to 5.
    EXPECT_EQ(w.VertDrop, 5);
    expectAllPlanesRepeat("half drop vertical, 1/2");
    typeDrop("10");
    EXPECT_EQ(w.VertDrop, 10);
    expectAllPlanesRepeat("half drop vertical, side - 1");

    f.MainImageKeyDown('1');
    EXPECT_EQ(w.RepeatMode, rmNormal);
    EXPECT_FALSE(f.ComboBoxWH1->isEnabled());
    expectAllPlanesRepeat("normal again");
}

INSTANTIATE_TEST_SUITE_P(Designs, AutoRepeatFormTest,
    ::testing::Values(Design { 8, false }, Design { 24, false }, Design { 8, true }, Design { 24, true }),
    [](const auto& info) {
        // The names must be unique and made of letters and digits, as gtest demands: Palette,
        // FullColour, PaletteMasked and FullColourMasked.
        return std::string(info.param.bpp == 8 ? "Palette" : "FullColour") + (info.param.layers ? "Masked" : "");
    });

// Reuses the fixture for tests that need one design only. They pass the depth to make() themselves
// and must not call GetParam(), which has no value outside a TEST_P.
class AutoRepeatToolTest : public AutoRepeatFormTest {};

TEST_F(AutoRepeatToolTest, TypedDropsAreHeldInsideTheSideAndShownAsApplied)
{
    repeattest::Canvas& c = make(8, 60, 50);
    c.Select(QRect(20, 15, 13, 11));
    TAutoRepeatForm& f = open();
    QTest::mouseClick(f.rzbtAHor, Qt::LeftButton);
    // The unit is 13 wide, so a drop lies in 0 to 12. 999 is cut to 12, -3 is raised to 0, and a
    // number too long for an integer counts as 0, like letters, and not as the maximum. An empty
    // line gives 1. A fraction stays on show as typed while its value is applied: 13 / 4 is 3.
    const struct {
        const char* typed;
        const char* shown;
        int32_t drop;
    } cases[] = {
        { "", "1", 1 }, { "abc", "0", 0 }, { "7", "7", 7 }, { "999", "12", 12 }, { "-3", "0", 0 },
        { "99999999999999999999", "0", 0 }, { "1/4", "1/4", 3 },
    };
    for (const auto& k : cases) {
        typeDrop(QString::fromLatin1(k.typed));
        EXPECT_EQ(f.ComboBoxWH1->currentText(), QString::fromLatin1(k.shown)) << "typed " << k.typed;
        EXPECT_EQ(c.Form->HorzDrop, k.drop) << "typed " << k.typed;
        EXPECT_TRUE(repeattest::marginsFollowTheUnit(c.Image(), RepeatGeometryOf(*c.Form))) << "typed " << k.typed;
    }
    // Enter on the canvas applies what the list shows.
    f.ComboBoxWH1->setEditText(QString());
    f.MainImageKeyDown(13);
    EXPECT_EQ(f.ComboBoxWH1->currentText(), "1");
    EXPECT_EQ(c.Form->HorzDrop, 1);
}

// Sides large enough to tell rounding down from rounding to nearest: 7/8 of 101 is 88.375, giving
// 88, and 7/8 of 50 is 43.75, giving 43 and not 44.
TEST_F(AutoRepeatToolTest, SevenEighthsOfAWideUnitDropsByTheSide)
{
    repeattest::Canvas& c = make(8, 220, 120);
    c.Select(QRect(60, 35, 101, 50));
    TAutoRepeatForm& f = open();
    f.MainImageKeyDown('2');
    emit f.ComboBoxWH1->activated(4);
    EXPECT_EQ(c.Form->HorzDrop, 88);
    f.MainImageKeyDown('3');
    emit f.ComboBoxWH1->activated(4);
    EXPECT_EQ(c.Form->VertDrop, 43);
    EXPECT_TRUE(repeattest::marginsFollowTheUnit(c.Image(), RepeatGeometryOf(*c.Form)));
}

TEST_F(AutoRepeatToolTest, ReopeningOnARepeatingCanvasShowsItsKindAndChangesNoPixel)
{
    repeattest::Canvas& c = make(8, 60, 50);
    c.Select(QRect(20, 15, 13, 11));
    open();
    QTest::mouseClick(form->rzbtAHor, Qt::LeftButton);
    typeDrop("4");
    const repeattest::Plane shown = repeattest::readPlane(c.Image());
    // Taken after the drop was typed, so that the second opening alone can account for a
    // difference.
    const int32_t steps = c.Form->Undo->Count();
    form.reset();

    TAutoRepeatForm& f = open();
    EXPECT_TRUE(repeattest::readPlane(c.Image()) == shown);
    EXPECT_EQ(c.Form->Undo->Count(), steps) << "no second start";
    EXPECT_TRUE(f.rzbtAHor->isChecked());
    EXPECT_EQ(f.ComboBoxWH1->currentText(), "4");
    EXPECT_TRUE(f.rzbtStop->isEnabled());
}

// The unit of 24 x 20 needs a window of 48 x 40, more than the 40 x 30 image, so the start
// enlarges the image and moves the unit from (3, 4) to (12, 10). STOP has to reverse both and
// still keep what was drawn meanwhile.
TEST_P(AutoRepeatFormTest, StopPutsTheEditedUnitBackWhereTheSelectionWasAtTheFormerSize)
{
    const Design s = GetParam();
    repeattest::Canvas& c = make(s.bpp, 40, 30, s.layers);
    c.Select(QRect(3, 4, 24, 20));
    const repeattest::Plane before = repeattest::readPlane(c.Image());
    const repeattest::Plane layerMaskBefore = s.layers ? repeattest::readPlane(*c.View->ActiveLayerMask()) : repeattest::Plane();
    TAutoRepeatForm& f = open();
    TMainImageForm& w = *c.Form;
    ASSERT_EQ(c.Image().Width, 48) << "twice the unit";
    ASSERT_EQ(c.Image().Height, 40);
    ASSERT_EQ(w.RepeatRect, (TileRect { 12, 10, 36, 30 })) << "centred";

    // An edit of unit pixel (5, 6), carried over the repeat.
    ASSERT_TRUE(w.SaveUndo(hkImage, TileRect { 17, 16, 18, 17 }));
    const uint32_t edit = s.bpp == 8 ? 0x2Au : 0x2A2A2Au;
    repeattest::writePixel(c.Image(), 17, 16, edit);
    w.DrawRepeat(false, true, true);
    // Written after DrawRepeat, straight into the unit, at the same pixel as the image edit.
    if (s.layers)
        repeattest::writePixel(*c.View->ActiveLayerMask(), 17, 16, 255);

    QTest::mouseClick(f.rzbtStop, Qt::LeftButton);
    EXPECT_FALSE(w.IsRepeat);
    EXPECT_EQ(c.Image().Width, 40);
    EXPECT_EQ(c.Image().Height, 30);
    EXPECT_EQ(c.Selection(), QRegion(3, 4, 24, 20)) << "the selection of before the repeat";
    EXPECT_FALSE(w.sbAutoRepView->isEnabled());
    EXPECT_FALSE(c.View->OnPaintRange) << "the unit frame goes";
    const repeattest::Plane after = repeattest::readPlane(c.Image());
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            // Unit pixel (5, 6) was at (12 + 5, 10 + 6) = (17, 16) during the repeat and returns
            // to (3 + 5, 4 + 6) = (8, 10).
            const bool edited = x == 3 + 5 && y == 4 + 6;
            const uint32_t expected = edited ? edit : before[size_t(y)][size_t(x)];
            ASSERT_EQ(after[size_t(y)][size_t(x)], expected) << x << "," << y;
        }
    if (s.layers) {
        const repeattest::Plane mask = repeattest::readPlane(*c.View->ActiveLayerMask());
        // The mask must have been clear at this pixel, or the next check would pass without the
        // edit.
        ASSERT_EQ(layerMaskBefore[10][8], 0u);
        // The 255 written above reads back as 1 from the mask of a 24-bit design.
        EXPECT_EQ(mask[10][8], s.bpp == 8 ? 255u : 1u) << "the layer mask's edit comes back with the unit";
        EXPECT_EQ(mask[0][0], layerMaskBefore[0][0]);
    }
}

// The history holds the start and then two edits. The second edit is undone, redone and undone
// again with the repeat still on; the next undo takes the first edit, and the one after it takes
// the start, which restores size, pixels and selection.
TEST_F(AutoRepeatToolTest, UndoingTheStartEndsTheRepeatAndDropsWhatCameAfter)
{
    repeattest::Canvas& c = make(8, 40, 30);
    c.Select(QRect(3, 4, 24, 20));
    const repeattest::Plane before = repeattest::readPlane(c.Image());
    open();
    TMainImageForm& w = *c.Form;
    ASSERT_EQ(c.Image().Width, 48);
    ASSERT_TRUE(w.SaveUndo(hkImage, TileRect { 17, 16, 18, 17 }));
    ASSERT_TRUE(w.SaveUndo(hkImage, TileRect { 18, 16, 19, 17 }));
    ASSERT_TRUE(w.UndoStep());
    ASSERT_TRUE(w.RedoStep());  // a redo keeps the start in the history
    ASSERT_TRUE(w.UndoStep());
    ASSERT_TRUE(w.IsRepeat);
    ASSERT_TRUE(w.UndoStep());
    ASSERT_TRUE(w.UndoStep());
    EXPECT_FALSE(w.IsRepeat);
    EXPECT_EQ(c.Image().Width, 40);
    EXPECT_EQ(c.Image().Height, 30);
    EXPECT_TRUE(repeattest::readPlane(c.Image()) == before);
    EXPECT_EQ(c.Selection(), QRegion(3, 4, 24, 20));
    EXPECT_LE(w.Undo->Count(), 1) << "the steps of the repeat are gone";
    // STOP of a repeat already ended only closes the tool.
    QTest::mouseClick(form->rzbtStop, Qt::LeftButton);
    EXPECT_EQ(c.Image().Width, 40);
}

TEST_F(AutoRepeatToolTest, StopWhileMirrorDrawingIsOnOnlyInforms)
{
    repeattest::Canvas& c = make(8, 60, 50);
    c.Select(QRect(20, 15, 13, 11));
    TAutoRepeatForm& f = open();
    // Has to exist before the click, since it collects the messages shown.
    repeattest::Messages messages;
    int mirror = 0;
    // A pointer that is set is enough to mean mirror drawing is on. It leads to a plain int, so it
    // is cleared straight after the click, before other code could use it as an object.
    c.Form->Reflection = reinterpret_cast<TReflection*>(&mirror);
    QTest::mouseClick(f.rzbtStop, Qt::LeftButton);
    c.Form->Reflection = nullptr;
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Caption, "Information");
    EXPECT_FALSE(messages.Shown[0].Text.isEmpty());
    EXPECT_TRUE(c.Form->IsRepeat);
    EXPECT_EQ(c.Image().Width, 60);
}

TEST_F(AutoRepeatToolTest, ThePopupAndCommandsChooseTheKindAndExitStops)
{
    repeattest::Canvas& c = make(8, 60, 50);
    c.Select(QRect(20, 15, 13, 11));
    TAutoRepeatForm& f = open();
    // Finds the actions by object name, so the strings must match the names in the form exactly,
    // odd spellings included. An unknown name would give a null pointer and the trigger would
    // crash.
    const auto item = [&](const char* name) { return f.rptPopupMenu->findChild<QAction*>(QString::fromLatin1(name)); };
    item("HalfdropVer2")->trigger();
    EXPECT_EQ(c.Form->RepeatMode, rmHalfDropVertical);
    EXPECT_TRUE(f.rzbtAVer->isChecked());
    f.ExecuteCommand(QStringLiteral("HorzDiv"));
    EXPECT_EQ(c.Form->RepeatMode, rmHalfDropHorizontal);
    item("Nomal2")->trigger();
    EXPECT_EQ(c.Form->RepeatMode, rmNormal);
    item("Exit1")->trigger();
    EXPECT_FALSE(c.Form->IsRepeat);
    EXPECT_EQ(c.Selection(), QRegion(20, 15, 13, 11));
}

} // namespace
