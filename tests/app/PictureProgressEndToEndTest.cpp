// A large picture as a designer meets it in the running program: while a
// JPEG photograph is read by File > File Manager, and while a design is
// written as PNG by File > Save As, the status bar's progress moves on in
// steps through the run, and it is gone when the window can be used again.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "ProgressWatch.h"

#include "filemanager/FileManagerDriver.h"
#include "imaging/UnionBitmap.h"

#include <QFileInfo>
#include <QImage>

namespace {

using namespace lumora::test;

constexpr int PictureWidth = 1600;
constexpr int PictureHeight = 1200;

class PictureProgressEndToEndTest : public DesignFrameTest {
protected:
    void SetUp() override
    {
        DesignFrameTest::SetUp();
        pictures = scratch.file("pictures");
        ASSERT_TRUE(QDir().mkpath(pictures));
        startFrame();
        ASSERT_NE(MainForm->StatusBar, nullptr);
    }

    // The moves of the bar while it filled its first three quarters: a bar
    // that stands still until the end and then jumps shows one at most.
    static int movesThrough(const ProgressWatch& watch) { return watch.MovesWithin(watch.MostBlocks * 3 / 4); }

    QString pictures;
};

TEST_F(PictureProgressEndToEndTest, OpeningALargeJpegMovesTheBarAndClearsIt)
{
    QImage photograph(PictureWidth, PictureHeight, QImage::Format_RGB888);
    for (int y = 0; y < PictureHeight; ++y)
        for (int x = 0; x < PictureWidth; ++x)
            photograph.setPixelColor(x, y, QColor(x / 7 % 256, y / 5 % 256, (x + y) / 11 % 256));
    const QString path = pictures + "/photograph.jpg";
    ASSERT_TRUE(photograph.save(path, "JPEG", 90));

    ProgressWatch watch(MainForm->StatusBar);
    MainForm->ExecModal = [path](QDialog& dialog) {
        return fmtest::runShown(dialog, [path](TFileManagerForm& form) {
            form.miListView->trigger();
            fmtest::choose(form, QFileInfo(path).absolutePath(), form.FilterComboBox->findText("ALL Files (*.*)"));
            fmtest::doubleClick(form, QFileInfo(path).fileName());
        });
    };
    MainForm->FManagerItem->trigger();
    answerDialogs(*MainForm);
    QCoreApplication::processEvents();

    ASSERT_NE(MainImageForm, nullptr) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, PictureWidth);
    EXPECT_GT(watch.MostBlocks, 0);
    EXPECT_GE(movesThrough(watch), 4) << watch.MostBlocks << " blocks";
    EXPECT_EQ(watch.Blocks(), 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(PictureProgressEndToEndTest, ExportingALargeDesignAsPngMovesTheBarAndClearsIt)
{
    newDesignOfSize(24, PictureWidth, PictureHeight);
    stroke({10, 10}, {PictureWidth - 20, PictureHeight - 20});
    const QString path = pictures + "/design.png";

    ProgressWatch watch(MainForm->StatusBar);
    MainForm->ExecModal = [path](QDialog& dialog) {
        return typeIntoFileDialog(dialog, path, QStringLiteral("PNG (*.png)"));
    };
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
    answerDialogs(*MainForm);

    ASSERT_TRUE(QFileInfo::exists(path)) << Messages.join('\n').toStdString();
    EXPECT_EQ(QImage(path).size(), QSize(PictureWidth, PictureHeight));
    EXPECT_GT(watch.MostBlocks, 0);
    EXPECT_GE(movesThrough(watch), 4) << watch.MostBlocks << " blocks";
    EXPECT_EQ(watch.Blocks(), 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
