// A large picture as a designer meets it in the running program: while a
// JPEG photograph is read by File > File Manager, while a photograph is read
// as 256 colours, and while a design is written as PNG by File > Save As, the
// status bar's progress moves on in steps through the run, with no menu or
// dialog left on screen, and it is gone when the window can be used again.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "ProgressWatch.h"

#include "filemanager/FileManagerDriver.h"
#include "files/SaveCommands.h"
#include "foundation/Dialog_F.h"
#include "imaging/UnionBitmap.h"
#include "platform/kit/KitFile.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

#include <cstring>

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
        QStringList now = ProgressWatch::MenusAndDialogsShown();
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

// Exported by File > Save As as PNG or JPEG, from full colour and from 256
// colours, a design of a photograph's size fills the bar once: it moves on
// in steps through its last third while the encoder writes the rows, ends
// full, and no menu or dialog (the Save dialog, the JPEG options) is on
// screen once it moves. The file is the one the writer makes without a bar.
TEST_F(PictureProgressEndToEndTest, ExportingAsPngOrJpegMovesTheBarThroughTheEncoderToItsEnd)
{
    constexpr int Width = 3000, Height = 2000;
    struct Case {
        int depth;
        const char* name;
        const char* filter;
    };
    const Case cases[] = {
        { 24, "colour.png", "PNG (*.png)" },
        { 24, "colour.jpg", "JPEG (*.jpg)" },
        { 8, "palette.png", "PNG (*.png)" },
        { 8, "palette.jpg", "JPEG (*.jpg)" },
    };
    // The JPEG options are taken as they come, by a click on OK.
    QTimer options;
    QObject::connect(&options, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget()))
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    options.start(20);
    int depth = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.depth != depth) {
            newDesignOfSize(c.depth, Width, Height);
            ASSERT_NE(MainImageForm, nullptr);
            if (c.depth == 8)
                pickColour(9);
            stroke({ 10, 10 }, { Width - 20, Height - 20 });
            stroke({ Width - 20, 10 }, { 10, Height - 20 });
            depth = c.depth;
        }
        const QString path = pictures + u'/' + QLatin1String(c.name);
        ProgressWatch watch(MainForm->StatusBar);
        QStringList onScreen;
        watch.OnPaintWithBlocks = [&onScreen] {
            for (const QString& shown : ProgressWatch::MenusAndDialogsShown())
                if (!onScreen.contains(shown))
                    onScreen << shown;
        };
        MainForm->ExecModal = [path, filter = QString::fromLatin1(c.filter)](QDialog& dialog) {
            return typeIntoFileDialog(dialog, path, filter);
        };
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FSaveAsItem));
        answerDialogs(*MainForm);

        ASSERT_TRUE(QFileInfo::exists(path)) << Messages.join('\n').toStdString();
        const int full = ProgressWatch::FullBlocks();
        ASSERT_GE(full, 6);
        EXPECT_EQ(watch.MostBlocks, full);
        EXPECT_GE(watch.MovesAbove(full * 2 / 3), 3);
        EXPECT_LE(watch.LongestMoveAbove(full * 2 / 3), 2) << "the bar jumped to its end";
        EXPECT_EQ(watch.Blocks(), 0);
        EXPECT_TRUE(onScreen.isEmpty()) << onScreen.join(", ").toStdString();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        const int32_t dpi = MainImageForm->CanvasSize.DPI;
        const QString plain = pictures + QStringLiteral("/plain-") + QLatin1String(c.name);
        if (path.endsWith(".png")) {
            ASSERT_TRUE(image.SaveToFile(plain, kit::Png, dpi));
            kit::KitBitmap written;
            ASSERT_EQ(kit::LoadFile(path, written, 0, nullptr), kit::Success);
            ASSERT_EQ(written.bitsPerPixel, c.depth);
            const std::vector<uint8_t> design = imagePixels(image);
            const size_t rowBytes = size_t(Width) * size_t(c.depth) / 8;
            for (int32_t y = 0; y < Height; ++y)
                ASSERT_EQ(std::memcmp(written.row(y), design.data() + rowBytes * size_t(y), rowBytes), 0)
                    << "row " << y;
        } else {
            // The options as they were taken: the lossless kind.
            ASSERT_EQ(WriteJpegFile(image, plain, dpi, JpegChoiceFor(0, 0), nullptr), 0u);
        }
        QFile file(path), reference(plain);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly) && reference.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == reference.readAll()) << "the file differs from one written without a bar";
    }
}

} // namespace
