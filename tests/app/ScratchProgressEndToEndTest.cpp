// A scratch run started from its run button shows its progress in the
// frame's status bar while it draws, and leaves the bar clear afterwards.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "ProgressWatch.h"

#include "effects/Scratch_F.h"
#include "imaging/Undo.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/MainForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class ScratchProgressEndToEndTest : public lumora::test::DesignFrameTest {};

TEST_F(ScratchProgressEndToEndTest, TheRunFillsTheStatusBarProgressAndClearsIt)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_NE(StatusProgress, nullptr);
    // Something to scratch: a run over one colour changes nothing and
    // records nothing.
    pickColour(9);
    stroke({ 10, 10 }, { 200, 150 });
    stroke({ 200, 10 }, { 20, 160 });
    for (const char* angle : { "0", "30", "90" }) {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbScratch), Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiScratch);
        QLineEdit* edit = ScratchForm->RxAngle->findChild<QLineEdit*>();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(angle));
        const int steps = MainImageForm->Undo->UndoCount();
        lumora::test::ProgressWatch watch(MainForm->StatusBar);
        QTest::mouseClick(ScratchForm->sbWarp, Qt::LeftButton);
        EXPECT_EQ(MainImageForm->Undo->UndoCount(), steps + 1) << angle;
        EXPECT_GT(watch.PaintsWithBlocks, 0) << angle << ": the progress was shown during the run";
        EXPECT_GT(StatusProgress->BlockCounter(), 0) << angle;
        EXPECT_FALSE(watch.BlocksShown()) << angle << ": the progress is finished and cleared";
        EXPECT_EQ(StatusProgress->Position, 0) << angle;
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbScratch), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    }
}

} // namespace
