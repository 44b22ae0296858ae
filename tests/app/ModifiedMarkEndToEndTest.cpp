// The modified mark follows the history, as a user meets it: strokes by
// mouse, Ctrl+Z and Ctrl+Y on the canvas, File > Save and File > Close. Back
// at the step that was saved the design is unchanged and closing it asks
// nothing; a pasted piece that is discarded leaves no mark behind.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "imaging/Undo.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QToolButton>
#include <functional>

namespace {

using namespace lumora::test;

class ModifiedMarkEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        startFrame();
        ASSERT_NE(MainForm, nullptr);
    }

    static void ctrlKey(Qt::Key key)
    {
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, key, Qt::ControlModifier);
        QApplication::processEvents();
    }
    static void key(Qt::Key key)
    {
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, key);
        QApplication::processEvents();
    }
    static bool marked() { return MainImageForm->Modified; }

    // File > Close on the active design; true when it closed without a
    // question.
    bool closesWithoutAsking()
    {
        const int before = MainForm->MDIChildCount();
        Messages.clear();
        MainForm->FCloseItem->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return MainForm->MDIChildCount() == before - 1 && Messages.isEmpty();
    }
};

TEST_F(ModifiedMarkEndToEndTest, AStrokeTakenBackLeavesTheNewDesignUnchanged)
{
    for (const int depth : { 8, 24 }) {
        SCOPED_TRACE(testing::Message() << "depth " << depth);
        newSmallDesign(depth);
        ASSERT_FALSE(marked());
        stroke({ 10, 10 }, { 200, 150 });
        EXPECT_TRUE(marked());
        ctrlKey(Qt::Key_Z);
        EXPECT_FALSE(marked()) << "every pixel is as it was made";
        ctrlKey(Qt::Key_Y);
        EXPECT_TRUE(marked());
        ctrlKey(Qt::Key_Z);
        EXPECT_TRUE(closesWithoutAsking()) << Messages.join('\n').toStdString();
    }
}

// Saved between two strokes: the mark is off exactly at the saved step,
// whichever way the history gets there; once a new stroke replaces the
// steps undone past the save, that state cannot come back.
TEST_F(ModifiedMarkEndToEndTest, TheMarkIsOffExactlyAtTheSavedStep)
{
    newSmallDesign(8);
    stroke({ 10, 10 }, { 200, 150 });
    saveAs(scratch.file(QStringLiteral("meadow.vaz")));
    ASSERT_FALSE(marked()) << Messages.join('\n').toStdString();
    stroke({ 20, 160 }, { 220, 30 });
    EXPECT_TRUE(marked());
    ctrlKey(Qt::Key_Z);
    EXPECT_FALSE(marked());
    ctrlKey(Qt::Key_Z);
    EXPECT_TRUE(marked()) << "the stroke that was saved is taken back";
    ctrlKey(Qt::Key_Y);
    EXPECT_FALSE(marked());
    ctrlKey(Qt::Key_Y);
    EXPECT_TRUE(marked());

    // Undone past the save, a new stroke drops the saved step.
    ctrlKey(Qt::Key_Z);
    ctrlKey(Qt::Key_Z);
    pickColour(12);
    stroke({ 100, 20 }, { 120, 170 });
    EXPECT_TRUE(marked());
    ctrlKey(Qt::Key_Z);
    EXPECT_TRUE(marked()) << "the design never was saved without its first stroke";
    ctrlKey(Qt::Key_Y);
    EXPECT_TRUE(marked());
}

// A piece pasted and discarded, by Esc, by another
// tool or by another design becoming active, leaves an unchanged design
// unchanged: closing it asks nothing.
TEST_F(ModifiedMarkEndToEndTest, ADiscardedPasteLeavesNoMark)
{
    struct Way {
        const char* name;
        std::function<void()> discard;
    };
    const Way ways[] = {
        { "Esc", [] { key(Qt::Key_Escape); } },
        { "AnotherTool", [] { MainMenuForm->Button(TToolTag::sbDraw)->click(); } },
        { "AnotherDesign", [this] { newSmallDesign(8); } },
    };
    for (const int depth : { 8, 24 }) {
        for (const Way& way : ways) {
            SCOPED_TRACE(testing::Message() << way.name << " on depth " << depth);
            newSmallDesign(depth);
            TMainImageForm* design = MainImageForm;
            ASSERT_FALSE(marked());
            // A piece of the design copied by the selection tool.
            QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
            stroke({ 40, 30 }, { 90, 70 });
            ctrlKey(Qt::Key_C);
            key(Qt::Key_Escape);
            ASSERT_FALSE(marked());
            ctrlKey(Qt::Key_V);
            ASSERT_TRUE(design->PendingPasteShown()) << Messages.join('\n').toStdString();
            way.discard();
            QApplication::processEvents();
            EXPECT_FALSE(design->PendingPasteShown());
            EXPECT_EQ(design->Undo->Count(), 0);
            EXPECT_FALSE(design->Modified);
            for (int open = MainForm->MDIChildCount(); open > 0; --open)
                EXPECT_TRUE(closesWithoutAsking()) << Messages.join('\n').toStdString();
            ASSERT_EQ(MainForm->MDIChildCount(), 0);
        }
    }
}

} // namespace
