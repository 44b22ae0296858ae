// The design's work files live in the temporary folder: when one of them
// cannot be read back (a damaged or cut undo file, a full disk), the
// designer hears of it once, as the step that met it ends, not never and not
// at every later refresh.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "foundation/MessageCode.h"
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"

#include <QFile>

namespace {

using namespace lumora::test;

class WorkFilesEndToEndTest : public DesignFrameTest {};

TEST_F(WorkFilesEndToEndTest, AnUndoCopyThatCannotBeReadBackIsToldOnce)
{
    startFrame();
    newSmallDesign(8);
    stroke({ 10, 10 }, { 200, 150 });
    TUnionBitmap* image = MainImageForm->iMainImage->ActiveImage();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->UndoManager, nullptr);
    // The stroke's before-copies go to the undo file, which then loses them.
    ASSERT_TRUE(image->UndoManager->SpillCopies(0));
    const QString undoFile = image->UndoManager->UndoFilePath(image->UndoManager->FileNumber);
    ASSERT_TRUE(QFile::exists(undoFile)) << undoFile.toStdString();
    ASSERT_TRUE(QFile::resize(undoFile, 0));
    Messages.clear();

    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_EQ(Messages[0], GetMessageText(WarnWorkFilesFailed));

    // Told once: the frame's later refreshes and its timer say nothing more.
    MainForm->UpdateMenuItems();
    QTest::qWait(1200);
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_FALSE(image->FileError());
}

} // namespace
