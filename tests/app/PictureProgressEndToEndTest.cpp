// A large picture as a designer meets it in the running program: while a
// JPEG photograph is read by File > File Manager, while a photograph is read
// as 256 colours, and while a design is written as PNG by File > Save As, the
// status bar's progress moves on in steps through the run, with no menu or
// dialog left on screen, and it is gone when the window can be used again.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "ProgressWatch.h"

#include "filemanager/FileManagerDriver.h"
#include "imaging/UnionBitmap.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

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

// Read as 256 colours by the file manager's popup, the photograph is reduced
// after it is read: the bar moves on through the reduction too, and the menu
// and the dialog are off the screen while it works.
TEST_F(PictureProgressEndToEndTest, OpeningALargePhotographAs256ColoursMovesTheBarToTheEnd)
{
    constexpr int Width = 3000, Height = 2000;
    QImage photograph(Width, Height, QImage::Format_RGB888);
    for (int y = 0; y < Height; ++y) {
        uchar* row = photograph.scanLine(y);
        for (int x = 0; x < Width; ++x) {
            row[3 * x] = uchar(x / 7 + y / 3);
            row[3 * x + 1] = uchar(y / 5 + x / 13);
            row[3 * x + 2] = uchar((x + y) / 11);
        }
    }
    const QString path = pictures + "/photograph.png";
    ASSERT_TRUE(photograph.save(path, "PNG", 10));

    ProgressWatch watch(MainForm->StatusBar);
    QStringList onScreen;
    watch.OnPaintWithBlocks = [&onScreen] {
        QStringList now;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && (qobject_cast<QMenu*>(top) || qobject_cast<QDialog*>(top)))
                now << top->metaObject()->className();
        for (int i = 0; i < MainForm->rztabctrlCanvas->count(); ++i)
            if (MainForm->rztabctrlCanvas->tabText(i).startsWith("MainIma"))
                now << "tab " + MainForm->rztabctrlCanvas->tabText(i);
        for (const QString& shown : now)
            if (!onScreen.contains(shown))
                onScreen << shown;
    };
    MainForm->ExecModal = [path](QDialog& dialog) {
        return fmtest::runShown(dialog, [path](TFileManagerForm& form) {
            form.miListView->trigger();
            fmtest::choose(form, QFileInfo(path).absolutePath(), form.FilterComboBox->findText("ALL Files (*.*)"));
            fmtest::click(form, QFileInfo(path).fileName());
            QAbstractItemView* list = fmtest::listOf(form);
            QTimer chooser;
            QObject::connect(&chooser, &QTimer::timeout, &form, [&form, &chooser] {
                QMenu* menu = form.PopupMenuVazFile;
                if (!menu->isVisible())
                    return;
                chooser.stop();
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(form.Load256Colors1).center());
            });
            chooser.start(10);
            const QPoint at = fmtest::pointOf(form, QFileInfo(path).fileName());
            QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &menuEvent);
            EXPECT_TRUE(QTest::qWaitFor([&chooser] { return !chooser.isActive(); }, 30000)) << "the popup never showed";
        });
    };
    MainForm->FManagerItem->trigger();
    const qint64 still = watch.LongestStill();
    const qint64 run = watch.SinceFirst();
    answerDialogs(*MainForm);
    QCoreApplication::processEvents();

    ASSERT_NE(MainImageForm, nullptr) << Messages.join('\n').toStdString();
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->Width, Width);
    EXPECT_EQ(MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel, 8);
    EXPECT_GE(movesThrough(watch), 4) << watch.MostBlocks << " blocks";
    EXPECT_LT(still * 3, run) << "the bar stood still " << still << " ms of " << run << " ms";
    EXPECT_TRUE(onScreen.isEmpty()) << onScreen.join(", ").toStdString();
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
