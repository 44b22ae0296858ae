// Palette Files from the palette window's file button, as a user opens it
// twice in one session: the second opening shows the folder the first one
// was left in.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "colour/Palette.h"
#include "colour/UserColorLibraryFile.h"
#include "colour_controls/FolderTree.h"
#include "colour_controls/PalFileManager.h"
#include "foundation/Configuration.h"
#include "imaging/Undo.h"
#include "viewer/MainImage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class PaletteFilesEndToEndTest : public DesignFrameTest {
protected:
    // The file button pressed; act drives the modal window, then Exit.
    static void paletteFiles(const std::function<void(TPFMForm&)>& act)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TPFMForm*>(QApplication::activeModalWidget());
            if (!form)
                return;
            ran = true;
            act(*form);
            QTest::mouseClick(form->rztbExit, Qt::LeftButton);
        });
        QTest::mouseClick(PaletteForm->sbFile, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran) << "Palette Files did not open";
    }

    // A click on the listed file, then a double click on it.
    static void doubleClickFile(TPFMForm& form, const QString& name)
    {
        const auto found = form.ListBox->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        const QPoint at = form.ListBox->visualItemRect(found.first()).center();
        QTest::mouseClick(form.ListBox->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(form.ListBox->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
};

TEST_F(PaletteFilesEndToEndTest, OpensOnTheFolderItWasLeftIn)
{
    startFrame();
    newSmallDesign(8);
    const QString own = scratch.file("my palettes");
    ASSERT_TRUE(QDir().mkpath(own));
    QFile mark(own + "/spring.fcr");
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();

    paletteFiles([&](TPFMForm& form) {
        EXPECT_NE(form.Folder, own);
        QLineEdit* typed = form.PFMShellCombo->lineEdit();
        typed->selectAll();
        QTest::keyClicks(typed, own);
        QTest::keyClick(typed, Qt::Key_Return);
        EXPECT_EQ(form.Folder, own);
    });
    paletteFiles([&](TPFMForm& form) {
        EXPECT_EQ(form.Folder, own);
        EXPECT_EQ(form.dirLabel->text(), own);
        ASSERT_EQ(form.ListBox->count(), 1);
        EXPECT_EQ(form.ListBox->item(0)->text(), "spring.fcr");
    });
}

// Saving the design's palette to a file and deleting a file leave the design
// as it was: no history step, not marked changed. Reading a file into it and
// merging one are a step each, which Undo takes back.
TEST_F(PaletteFilesEndToEndTest, OnlyReadingAndMergingChangeTheDesign)
{
    startFrame();
    newSmallDesign(8);
    TMainImageForm& window = *MainImageForm;
    const QString folder = scratch.file("palettes");
    ASSERT_TRUE(QDir().mkpath(folder));
    TPalette other;
    for (int i = 0; i < 256; ++i)
        other.SetRGB(i, uint8_t(i), 77, uint8_t(255 - i));
    other.SetUseColor(40);
    for (const char* name : { "kept.fcr", "gone.fcr", "other.fcr" })
        ASSERT_TRUE(other.SaveToFile(folder + "/" + name));
    window.Modified = false;
    const int steps = window.Undo->UndoCount();
    const uint32_t own = window.Palette->GetColorRef(9);
    ASSERT_NE(own, other.GetColorRef(9));
    const uint32_t ownSecond = window.Palette->GetColorRef(2);

    paletteFiles([&](TPFMForm& form) {
        QLineEdit* typed = form.PFMShellCombo->lineEdit();
        typed->selectAll();
        QTest::keyClicks(typed, folder);
        QTest::keyClick(typed, Qt::Key_Return);
        ASSERT_EQ(form.Folder, folder);
        QTest::mouseClick(form.rztbSave, Qt::LeftButton);
        doubleClickFile(form, "kept.fcr");
        QTest::mouseClick(form.rztbDelete, Qt::LeftButton);
        doubleClickFile(form, "gone.fcr");
    });
    TPalette kept;
    ASSERT_TRUE(kept.LoadFromFile(folder + "/kept.fcr"));
    EXPECT_EQ(kept.GetColorRef(9), own) << "the design's palette was saved";
    EXPECT_FALSE(QFile::exists(folder + "/gone.fcr"));
    EXPECT_EQ(window.Undo->UndoCount(), steps) << "saving and deleting files record nothing";
    EXPECT_FALSE(window.Modified);

    // Read, then Merge (which puts the file's colours after the use colour).
    uint32_t readFortyFirst = 0;
    paletteFiles([&](TPFMForm& form) {
        ASSERT_EQ(form.Folder, folder);
        doubleClickFile(form, "other.fcr");
        readFortyFirst = window.Palette->GetColorRef(41);
        QTest::mouseClick(form.rztbMerge, Qt::LeftButton);
        doubleClickFile(form, "kept.fcr");
    });
    EXPECT_EQ(window.Palette->GetColorRef(9), other.GetColorRef(9));
    ASSERT_NE(readFortyFirst, ownSecond);
    EXPECT_EQ(window.Palette->GetColorRef(41), ownSecond) << "entry 2 of the merged file";
    EXPECT_EQ(window.Undo->UndoCount(), steps + 2);
    EXPECT_TRUE(window.Modified);
    activateFrame(*MainForm);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window.Palette->GetColorRef(41), readFortyFirst);
    QTest::keyClick(window.iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window.Palette->GetColorRef(9), own);
}

// On an account that never chose a folder, Palette Files opens on the user's
// own colour folder, and Save As writes the named file there.
TEST_F(PaletteFilesEndToEndTest, OpensOnTheUsersColourFolderAndSavesThere)
{
    startFrame();
    newSmallDesign(8);
    const QString own = UserColorLibraryFile::UserColorFolder();
    ASSERT_FALSE(own.isEmpty());
    paletteFiles([&](TPFMForm& form) {
        EXPECT_EQ(form.Folder, own);
        QTest::mouseClick(form.rztbSaveAs, Qt::LeftButton);
        QTest::keyClicks(form.FileEdit, QStringLiteral("meadow"));
        QTest::keyClick(form.FileEdit, Qt::Key_Return);
    });
    EXPECT_TRUE(QFile::exists(own + "/meadow.fcr"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A merge that copies nothing (a file of two colours) and a file that
// cannot be read change nothing: no step, no mark, the colour count as it
// was; the unreadable file is named in a message.
TEST_F(PaletteFilesEndToEndTest, AMergeOfNothingAndAnUnreadableFileLeaveTheDesignAlone)
{
    startFrame();
    newSmallDesign(8);
    TMainImageForm& window = *MainImageForm;
    const QString folder = scratch.file("palettes");
    ASSERT_TRUE(QDir().mkpath(folder));
    TPalette forty;
    forty.SetColorCount(41);
    forty.SetUseColor(40);
    ASSERT_TRUE(forty.SaveToFile(folder + "/forty.fcr"));
    TPalette two;
    two.SetColorCount(2);
    two.SetUseColor(1);
    ASSERT_TRUE(two.SaveToFile(folder + "/two.fcr"));
    QFile empty(folder + "/broken.fcr");
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    int steps = 0;
    paletteFiles([&](TPFMForm& form) {
        QLineEdit* typed = form.PFMShellCombo->lineEdit();
        typed->selectAll();
        QTest::keyClicks(typed, folder);
        QTest::keyClick(typed, Qt::Key_Return);
        ASSERT_EQ(form.Folder, folder);
        // A palette of 41 colours read first, and taken as saved.
        doubleClickFile(form, "forty.fcr");
        ASSERT_EQ(window.Palette->GetColorCount(), 41);
        window.SetModified(false);
        steps = window.Undo->UndoCount();

        QTest::mouseClick(form.rztbMerge, Qt::LeftButton);
        doubleClickFile(form, "two.fcr");
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        doubleClickFile(form, "broken.fcr");
    });
    EXPECT_EQ(window.Undo->UndoCount(), steps);
    EXPECT_FALSE(window.Modified);
    EXPECT_EQ(window.Palette->GetColorCount(), 41);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains("broken.fcr")) << Messages.first().toStdString();
}

} // namespace
