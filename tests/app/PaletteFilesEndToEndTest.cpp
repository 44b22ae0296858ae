// Palette Files from the palette window's file button, as a user opens it
// twice in one session: the second opening shows the folder the first one
// was left in.
#include "DesignFrame.h"

#include "colour_controls/FolderTree.h"
#include "colour_controls/PalFileManager.h"
#include "foundation/Configuration.h"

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

} // namespace
