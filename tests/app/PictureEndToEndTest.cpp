// Pictures made by other programs in the whole program: a 1200-DPI PNG, a
// 24-bit JPEG, a 256-colour GIF and a 16-bit TIFF, written here with Qt and
// GraphicsMagick, open from the command line, from a second start and from
// File > Open with their colours on a white background; each is drawn on
// with the pen, saved with Ctrl+S as a design through the Save dialog (the
// picture itself untouched, no backup of it) and opens again as saved.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "filemanager/FileManagerDriver.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "files/Backup.h"
#include "files/FileType.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "platform/SingleInstance.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <Magick++.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>

#include <algorithm>
#include <array>
#include <set>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int Width = 90, Height = 60;

// 250 colours, each used: the most a palette design holds.
QImage sourcePicture()
{
    QImage picture(Width, Height, QImage::Format_RGB888);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const int k = (x / 3 + y * 5) % 250;
            picture.setPixelColor(x, y, QColor((k * 7) & 255, (k * 13 + 50) & 255, k));
        }
    return picture;
}

// The picture through GraphicsMagick: a GIF, or a TIFF of 16 bits a channel.
void writeWithMagick(const QImage& picture, const QString& path, const char* format, int depth)
{
    std::vector<uint8_t> packed;
    for (int y = 0; y < picture.height(); ++y)
        packed.insert(packed.end(), picture.constScanLine(y), picture.constScanLine(y) + picture.width() * 3);
    Magick::Image image(picture.width(), picture.height(), "RGB", Magick::CharPixel, packed.data());
    image.depth(depth);
    image.magick(format);
    image.write(QFile::encodeName(path).toStdString());
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// File > File Manager, the file double-clicked under "ALL Files" in the
// list view.
void openInFileManager(TMainForm& frame, const QString& path)
{
    const QFileInfo file(path);
    frame.ExecModal = [file](QDialog& dialog) {
        return fmtest::runShown(dialog, [file](TFileManagerForm& form) {
            form.miListView->trigger();
            fmtest::choose(form, file.absolutePath(), form.FilterComboBox->findText("ALL Files (*.*)"));
            fmtest::doubleClick(form, file.fileName());
        });
    };
    frame.FManagerItem->trigger();
    frame.ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    QCoreApplication::processEvents();
}

std::vector<uint8_t> rowsOf(TUnionBitmap& image)
{
    std::vector<uint8_t> out;
    const size_t rowBytes = size_t(image.Width) * size_t(image.BitsPerPixel) / 8;
    EXPECT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* row = image.ReadLine(y);
        out.insert(out.end(), row, row + rowBytes);
    }
    image.EndLineAccess();
    return out;
}

// The colour design pixel `at` of `pixels` (as rowsOf reads them) shows.
QRgb shownAt(TMainImageForm& window, const TUnionBitmap& image, const std::vector<uint8_t>& pixels, size_t at)
{
    if (image.BitsPerPixel == 8) {
        const uint32_t ref = window.Palette->GetColorRef(pixels[at]);
        return qRgb(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF));
    }
    return qRgb(pixels[at * 3 + 2], pixels[at * 3 + 1], pixels[at * 3]);
}

// What a design window holds, as far as saving and reopening must keep it.
struct Held {
    int bitsPerPixel = 0;
    int32_t width = 0, height = 0;
    std::array<uint32_t, 256> palette {};
    std::vector<uint8_t> pixels;
    bool operator==(const Held&) const = default;
};

Held heldBy(TMainImageForm& window)
{
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    Held held { image.BitsPerPixel, image.Width, image.Height, {}, rowsOf(image) };
    if (held.bitsPerPixel == 8)
        window.Palette->GetRGBQuads(held.palette.data(), 256);
    return held;
}

struct PictureKind {
    const char* name;  // the file the test writes
    int designDepth;
    const char* designExtension;
    int dpi;  // the resolution the design takes, 0 where it is not looked at
    int tolerance;  // per channel, against the colours expected
};

class PictureEndToEnd : public lumora::test::FreshAccountTest, public ::testing::WithParamInterface<PictureKind> {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        folder = scratch.file("pictures");
        ASSERT_TRUE(QDir().mkpath(folder));
        picture = folder + "/" + GetParam().name;
        const QImage source = sourcePicture();
        expected = source;
        const QString kind = QFileInfo(picture).suffix();
        if (kind == "png") {
            QImage scan = source;
            scan.setDotsPerMeterX(47244);  // 1200 dots per inch
            scan.setDotsPerMeterY(47244);
            ASSERT_TRUE(scan.save(picture));
        } else if (kind == "jpg") {
            ASSERT_TRUE(source.save(picture, "JPEG", 92));
            expected = QImage(picture).convertToFormat(QImage::Format_RGB888);  // what a JPEG decoder gives
        } else if (kind == "gif") {
            Magick::InitializeMagick(nullptr);
            writeWithMagick(source, picture, "GIF", 8);
        } else {
            Magick::InitializeMagick(nullptr);
            writeWithMagick(source, picture, "TIFF", 16);
        }
        ASSERT_FALSE(expected.isNull());
        pictureBytes = bytesOf(picture);
        ASSERT_FALSE(pictureBytes.isEmpty());
    }

    // The window shows the picture's colours on a white background at the
    // design depth and resolution the kind gives.
    void expectPicture(TMainImageForm& window)
    {
        const PictureKind& kind = GetParam();
        EXPECT_EQ(window.FileName, QFileInfo(picture).fileName());
        EXPECT_FALSE(window.Modified);
        TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
        ASSERT_EQ(image.BitsPerPixel, kind.designDepth);
        ASSERT_EQ(image.Width, Width);
        ASSERT_EQ(image.Height, Height);
        if (kind.dpi) {
            EXPECT_EQ(window.CanvasSize.DPI, kind.dpi);
        }
        EXPECT_EQ(window.Palette->GetColorRef(1), 0xFFFFFFu);
        EXPECT_EQ(window.iMainImage->BackgroundColor, kind.designDepth == 8 ? 0x01000001u : 0xFFFFFFu);
        const std::vector<uint8_t> pixels = rowsOf(image);
        int worst = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const size_t at = size_t(y) * Width + size_t(x);
                const QRgb got = shownAt(window, image, pixels, at);
                const QColor want = expected.pixelColor(x, y);
                worst = std::max({ worst, std::abs(qRed(got) - want.red()), std::abs(qGreen(got) - want.green()),
                    std::abs(qBlue(got) - want.blue()) });
            }
        EXPECT_LE(worst, kind.tolerance);
    }

    // A file double-clicked in the real File > File Manager, under the "ALL
    // Files" entry in the list view. A kind without a type code of its own
    // (GIF) is not the file manager's to read: it comes in by a drop.
    void openThroughFileOpen(TMainForm& frame, const QString& path)
    {
        const QFileInfo file(path);
        if (GetFileTypeFromExt(FileExtension(file.fileName()).toLower()) == 0) {
            lumora::test::dropOnFrame(frame, path);
            return;
        }
        openInFileManager(frame, path);
    }

    static void pickColour(int index)
    {
        ASSERT_NE(PaletteForm, nullptr);
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        const int cell = index - grid.GetTopIndex();
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
        ASSERT_EQ(grid.GetChoiceIndex(), index);
    }

    static void penStroke(TMainImageForm& window, const std::vector<QPoint>& points)
    {
        VQLayerImage& view = *window.iMainImage;
        auto at = [&](const QPoint& p) { return QPoint(view.BitmapToCanvasX(p.x()), view.BitmapToCanvasY(p.y())); };
        QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, at(points.front()));
        for (size_t i = 1; i < points.size(); ++i)
            QTest::mouseMove(&view, at(points[i]));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, at(points.back()));
    }

    QString folder;
    QString picture;
    QImage expected;
    QByteArray pictureBytes;
};

TEST_P(PictureEndToEnd, OpensByEveryRoadIsDrawnOnSavedAsADesignAndReopensEqual)
{
    const PictureKind& kind = GetParam();

    // The command line, opened when the frame first shows.
    TMainForm* frame = StartFrame(picture);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    ASSERT_NE(MainImageForm, nullptr);
    expectPicture(*MainImageForm);

    // A second start handing the path over the socket.
    ASSERT_TRUE(QDir().mkpath(scratch.file("instance")));
    platform::SingleInstance instance(scratch.file("instance"));
    ASSERT_EQ(instance.Acquire(), platform::SingleInstance::Role::First);
    ASSERT_TRUE(instance.Listen());
    QStringList waiting;
    AcceptSecondStarts(instance, waiting);
    std::atomic<bool> sent { false };
    std::thread second([&] { sent = platform::SingleInstance::SendPath(instance.SocketPath(), picture); });
    const bool opened = QTest::qWaitFor([&] { return frame->MDIChildCount() == 2; }, 20000);
    second.join();
    EXPECT_TRUE(sent);
    ASSERT_TRUE(opened) << Messages.join('\n').toStdString();
    expectPicture(*MainImageForm);

    // File > Open.
    openThroughFileOpen(*frame, picture);
    ASSERT_EQ(frame->MDIChildCount(), 3) << Messages.join('\n').toStdString();
    TMainImageForm& window = *MainImageForm;
    expectPicture(window);
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Drawn on with the pen.
    const Held opened3 = heldBy(window);
    pickColour(9);
    penStroke(window, { { 5, 5 }, { 60, 20 }, { 80, 50 }, { 20, 40 } });
    ASSERT_TRUE(window.Modified);
    const Held drawn = heldBy(window);
    ASSERT_NE(drawn.pixels, opened3.pixels);

    // Ctrl+S asks for a design name beside the picture; the name typed.
    const QString stem = QFileInfo(picture).completeBaseName();
    QString proposed, proposedFolder;
    frame->ExecModal = [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        EXPECT_NE(files, nullptr) << dialog.metaObject()->className();
        if (!files)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, files, [&, files] {
            auto* field = files->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(field, nullptr);
            proposed = field->text();
            proposedFolder = files->directory().absolutePath();
            field->setText(folder + "/" + stem + "-edited");
            static_cast<QDialog*>(files)->accept();
        });
        return dialog.exec();
    };
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(window.iMainImage, Qt::Key_S, Qt::ControlModifier);
    frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(proposed, stem + kind.designExtension);
    EXPECT_EQ(QFileInfo(proposedFolder).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    const QString savedName = stem + "-edited" + kind.designExtension;
    ASSERT_TRUE(QFileInfo::exists(folder + "/" + savedName));
    EXPECT_EQ(window.FileName, savedName);
    EXPECT_EQ(window.FileType, kind.designDepth == 8 ? ftVaz : ftTfc);
    EXPECT_FALSE(window.Modified);
    // The picture is as it was, and no backup was taken of it.
    EXPECT_EQ(bytesOf(picture), pictureBytes);
    EXPECT_FALSE(QFileInfo::exists(BackupFilePath(folder, QFileInfo(picture).fileName())));

    // Opened again, the design is what was saved.
    openThroughFileOpen(*frame, folder + "/" + savedName);
    ASSERT_EQ(frame->MDIChildCount(), 4) << Messages.join('\n').toStdString();
    ASSERT_NE(MainImageForm, &window);
    EXPECT_EQ(MainImageForm->FileName, savedName);
    EXPECT_TRUE(heldBy(*MainImageForm) == drawn);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, PictureEndToEnd,
    ::testing::Values(PictureKind { "scan.png", 24, ".tfc", 1200, 0 }, PictureKind { "photo.jpg", 24, ".tfc", 0, 0 },
        PictureKind { "colours.gif", 8, ".vaz", 0, 0 }, PictureKind { "deep.tif", 24, ".tfc", 0, 1 }),
    [](const auto& info) { return QFileInfo(info.param.name).suffix().toUpper().toStdString(); });

} // namespace

namespace {

// A two-colour palette PNG (1 bit a pixel, neither colour black or white),
// opened from the command line and through the file manager, shows its two
// colours, not black.
class TwoColourPictureEndToEnd : public lumora::test::FreshAccountTest {
protected:
    // A fresh frame with the picture opened through the file manager.
    TMainForm* openInFreshFrame(const QString& path)
    {
        TMainForm* frame = StartFrame(QString());
        if (!frame || !QTest::qWaitForWindowExposed(frame))
            return nullptr;
        openInFileManager(*frame, path);
        EXPECT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
        return frame->MDIChildCount() == 1 ? frame : nullptr;
    }
};

TEST_F(TwoColourPictureEndToEnd, OpensWithItsTwoColours)
{
    const QString folder = scratch.file("pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/duo.png";
    const QRgb colours[2] = { qRgb(200, 40, 40), qRgb(30, 160, 90) };
    QImage picture(Width, Height, QImage::Format_Mono);
    picture.setColorTable({ colours[0], colours[1] });
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, uint((x / 5 + y / 4) % 2));
    ASSERT_TRUE(picture.save(path, "PNG"));

    auto expectColours = [&](TMainImageForm& window) {
        TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
        ASSERT_EQ(image.Width, Width);
        ASSERT_EQ(image.Height, Height);
        ASSERT_TRUE(image.BitsPerPixel == 8 || image.BitsPerPixel == 24) << image.BitsPerPixel;
        const std::vector<uint8_t> pixels = rowsOf(image);
        int wrong = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const size_t at = size_t(y) * Width + size_t(x);
                wrong += shownAt(window, image, pixels, at) != colours[(x / 5 + y / 4) % 2];
            }
        EXPECT_EQ(wrong, 0);
    };

    TMainForm* frame = StartFrame(path);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QCoreApplication::processEvents();
    ASSERT_EQ(frame->MDIChildCount(), 1) << Messages.join('\n').toStdString();
    ASSERT_NE(MainImageForm, nullptr);
    expectColours(*MainImageForm);

    // File > File Manager, the file double-clicked under "ALL Files".
    openInFileManager(*frame, path);
    ASSERT_EQ(frame->MDIChildCount(), 2) << Messages.join('\n').toStdString();
    expectColours(*MainImageForm);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A PNG whose lower half is transparent over green opens as other viewers
// show it: the transparent part on white paper, a half transparent part
// half way to white, never the green stored under it.
TEST_F(TwoColourPictureEndToEnd, TransparentPartsOfAPictureLieOnWhitePaper)
{
    const QString folder = scratch.file("pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/half.png";
    QImage picture(Width, Height, QImage::Format_ARGB32);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, y < Height / 2 ? qRgba(200, 40, 40, 255) : x < 10 ? qRgba(0, 0, 200, 128)
                                                                               : qRgba(0, 255, 0, 0));
    ASSERT_TRUE(picture.save(path, "PNG"));

    ASSERT_NE(openInFreshFrame(path), nullptr);
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_EQ(image.BitsPerPixel, 24);
    const std::vector<uint8_t> pixels = rowsOf(image);
    auto at = [&](int x, int y) {
        const size_t i = (size_t(y) * Width + size_t(x)) * 3;
        return qRgb(pixels[i + 2], pixels[i + 1], pixels[i]);
    };
    EXPECT_EQ(at(50, 5), qRgb(200, 40, 40));
    EXPECT_EQ(at(50, Height - 5), qRgb(255, 255, 255)) << "not the green under it";
    EXPECT_EQ(at(20, Height / 2), qRgb(255, 255, 255));
    const QRgb half = at(5, Height - 5);
    EXPECT_NEAR(qRed(half), 127, 2);
    EXPECT_NEAR(qBlue(half), 228, 2);
}

// The same picture as a palette file, its transparent entries in tRNS: the
// transparent entry shows white and the half transparent one half way to
// white, so no pixel shows the green.
TEST_F(TwoColourPictureEndToEnd, TransparentEntriesOfAPalettePictureLieOnWhitePaper)
{
    const QString folder = scratch.file("pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/half-palette.png";
    QImage picture(Width, Height, QImage::Format_Indexed8);
    picture.setColorTable({ qRgba(200, 40, 40, 255), qRgba(0, 255, 0, 0), qRgba(0, 0, 200, 128) });
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            picture.setPixel(x, y, y < Height / 2 ? 0 : x < 10 ? 2 : 1);
    ASSERT_TRUE(picture.save(path, "PNG"));

    ASSERT_NE(openInFreshFrame(path), nullptr);
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    ASSERT_TRUE(image.BitsPerPixel == 8 || image.BitsPerPixel == 24) << image.BitsPerPixel;
    const std::vector<uint8_t> pixels = rowsOf(image);
    auto at = [&](int x, int y) { return shownAt(*MainImageForm, image, pixels, size_t(y) * Width + size_t(x)); };
    EXPECT_EQ(at(50, 5), qRgb(200, 40, 40));
    EXPECT_EQ(at(50, Height - 5), qRgb(255, 255, 255)) << "not the green under it";
    const QRgb half = at(5, Height - 5);
    EXPECT_NEAR(qRed(half), 127, 2);
    EXPECT_NEAR(qBlue(half), 228, 2);
    // The view shows what the design holds.
    const QImage shown = MainImageForm->iMainImage->grab().toImage();
    const QPoint inside(MainImageForm->iMainImage->BitmapToCanvasX(50), MainImageForm->iMainImage->BitmapToCanvasY(Height - 5));
    EXPECT_EQ(shown.pixel(inside) & 0xFFFFFF, 0xFFFFFFu);
}

// A design with a long name: its tab keeps the name's start and its
// extension, the middle elided, and shows whole beside the close button;
// the tooltip holds the whole name.
// A tab shows a short design name whole and a long one cut with "...", its
// caption drawn whole beside the close button; the tooltip holds the name.
TEST_F(TwoColourPictureEndToEnd, TabCaptionsShowWholeBesideTheCloseButton)
{
    const QString folder = scratch.file("pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString names[] = { QStringLiteral("Rose.png"),
        QStringLiteral("spring-collection-border-print-final-version.png") };
    QImage picture(Width, Height, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 40));
    for (const QString& name : names)
        ASSERT_TRUE(picture.save(folder + "/" + name, "PNG"));

    TMainForm* frame = openInFreshFrame(folder + "/" + names[0]);
    ASSERT_NE(frame, nullptr);
    openInFileManager(*frame, folder + "/" + names[1]);
    QTabBar* tabs = frame->rztabctrlCanvas;
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), names[0]);
    EXPECT_TRUE(tabs->tabText(1).startsWith(QLatin1String("spr")) && tabs->tabText(1).endsWith(QLatin1String("...")))
        << tabs->tabText(1).toStdString();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_TRUE(tabs->tabToolTip(i).contains(names[i])) << tabs->tabToolTip(i).toStdString();
        // What the style draws: the text of the tab's option, in the tab's text rectangle.
        QStyleOptionTab option;
        option.initFrom(tabs);
        option.rect = tabs->tabRect(i);
        option.text = tabs->tabText(i);
        option.shape = tabs->shape();
        option.rightButtonSize = tabs->tabButton(i, QTabBar::RightSide) ? tabs->tabButton(i, QTabBar::RightSide)->size() : QSize();
        const QRect text = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
        EXPECT_LE(tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)), text.width()) << text.width();
    }
}

// An EPS of one inch by half an inch opened through the file manager comes
// in at the new design's 160 dots per inch, not at the decoder's 72.
TEST_F(TwoColourPictureEndToEnd, AnEpsIsDrawnAtTheCanvasResolution)
{
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "ghostscript is not installed";
    const QString folder = scratch.file("pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/inch.eps";
    QFile eps(path);
    ASSERT_TRUE(eps.open(QIODevice::WriteOnly));
    eps.write("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n0 0 72 36 rectfill\nshowpage\n");
    eps.close();
    ASSERT_NE(openInFreshFrame(path), nullptr);
    const TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    EXPECT_NEAR(image.Width, 160, 1);
    EXPECT_NEAR(image.Height, 80, 1);
}

} // namespace

namespace {

class PalettePictureEndToEnd : public lumora::test::FreshAccountTest {};

// A 256-colour picture whose entries show `distinct` colours close
// together, as a photograph quantized to 256 colours has them, every entry
// in use.
QImage closeColoursPicture(int width, int height, int distinct)
{
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) {
        const int k = i % distinct;
        table << qRgb(120 + k / 4, 90 + k / 6, 70 + k % 16);
    }
    picture.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, uint((x * 7 + y * 13 + (x * y) / 17) % 256));
    return picture;
}

// The colours a design window shows for a picture: every one shown, and
// those of the picture's colours that show as another.
struct ShownColours {
    std::set<QRgb> shown, moved;
};

ShownColours coloursShown(TMainImageForm& window, const QImage& picture)
{
    TUnionBitmap& image = *window.iMainImage->CurrentBitmap;
    const std::vector<uint8_t> pixels = rowsOf(image);
    ShownColours out;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const size_t at = size_t(y) * size_t(picture.width()) + size_t(x);
            const QRgb got = shownAt(window, image, pixels, at);
            out.shown.insert(got);
            if (got != picture.pixel(x, y))
                out.moved.insert(picture.pixel(x, y));
        }
    return out;
}

// 256-colour pictures opened as designs. One whose colours
// a design holds (250 at most, here entries repeated) opens with exactly its
// colours and no word; one of 256 colours close together, as a photograph
// quantized to 256 colours has them, keeps 250 of them exactly, shows each
// other one as a colour of the picture, and the designer is told.
TEST_F(PalettePictureEndToEnd, AFullPalettePictureKeepsAllTheColoursADesignHolds)
{
    constexpr int W = 320, H = 240;
    struct Case {
        const char* name;
        int distinct;  // colours the picture shows
        bool told;
    };
    const Case cases[] = { { "repeated.png", 200, false }, { "photo.png", 256, true } };
    TMainForm* frame = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = closeColoursPicture(W, H, c.distinct);
        const QString path = scratch.file(c.name);
        ASSERT_TRUE(picture.save(path, "PNG"));

        // The first from the command line, the next handed to the running
        // program as a second start hands it over.
        const int designs = frame ? frame->MDIChildCount() : 0;
        Messages.clear();
        if (!frame) {
            frame = StartFrame(path);
            ASSERT_NE(frame, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        } else {
            frame->OpenPath(path);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(frame->MDIChildCount(), designs + 1) << Messages.join('\n').toStdString();
        ASSERT_EQ(MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel, 8);
        const ShownColours colours = coloursShown(*MainImageForm, picture);
        const QList<QRgb> table = picture.colorTable();
        const std::set<QRgb> pictureColours(table.begin(), table.end());
        const int held = std::min(c.distinct, 250);
        EXPECT_EQ(int(colours.shown.size()), held);
        EXPECT_TRUE(std::includes(
            pictureColours.begin(), pictureColours.end(), colours.shown.begin(), colours.shown.end()))
            << "every colour shown is one of the picture's";
        EXPECT_EQ(int(colours.moved.size()), c.distinct - held) << "only the colours that do not fit move";
        EXPECT_EQ(MainImageForm->Palette->GetUseColor(), held + 1);
        EXPECT_EQ(Messages, c.told ? QStringList { GetMessageText(InfoPictureColoursReduced) } : QStringList {});
    }
}

// The file manager's popup on a listed file: the entry clicked once the
// popup shows, however long that takes on a loaded machine.
void loadFromPopup(TMainForm& frame, const QString& path, QAction* TFileManagerForm::*entry)
{
    const QFileInfo file(path);
    frame.ExecModal = [file, entry](QDialog& dialog) {
        return fmtest::runShown(dialog, [file, entry](TFileManagerForm& form) {
            form.miListView->trigger();
            fmtest::choose(form, file.absolutePath(), form.FilterComboBox->findText("ALL Files (*.*)"));
            fmtest::click(form, file.fileName());
            QAbstractItemView* list = fmtest::listOf(form);
            QTimer chooser;
            QObject::connect(&chooser, &QTimer::timeout, &form, [&form, &chooser, entry] {
                QMenu* menu = form.PopupMenuVazFile;
                if (!menu->isVisible())
                    return;
                chooser.stop();
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(form.*entry).center());
            });
            chooser.start(10);
            // A right click: the press selects, the context-menu event opens the popup.
            const QPoint at = fmtest::pointOf(form, file.fileName());
            QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &menuEvent);
            EXPECT_TRUE(QTest::qWaitFor([&chooser] { return !chooser.isActive(); }, 30000))
                << "the popup never showed";
        });
    };
    frame.FManagerItem->trigger();
    frame.ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    QCoreApplication::processEvents();
}

// The same picture of 256 colours from the File Manager. A double click and
// "Load (Full Colors)" give a full-colour design, which holds every colour
// of the picture exactly: nothing is reduced and nothing is said. "Load
// (256 Colors)" gives a palette design of the 250 closest, and says so.
TEST_F(PalettePictureEndToEnd, APictureOpenedInFullColourKeepsEveryColourUntold)
{
    constexpr int W = 320, H = 240;
    const QImage picture = closeColoursPicture(W, H, 256);
    const QString path = scratch.file("photo256.png");
    ASSERT_TRUE(picture.save(path, "PNG"));
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));

    enum class Road { DoubleClick, FullColours, PaletteColours };
    struct Case {
        const char* name;
        Road road;
        int depth;
        const char* fileName;
    };
    const Case cases[] = {
        { "double click", Road::DoubleClick, 24, "photo256.png" },
        { "Load (Full Colors)", Road::FullColours, 24, "photo256.tfc" },
        { "Load (256 Colors)", Road::PaletteColours, 8, "photo256.vaz" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int designs = frame->MDIChildCount();
        Messages.clear();
        if (c.road == Road::DoubleClick)
            openInFileManager(*frame, path);
        else
            loadFromPopup(*frame, path,
                c.road == Road::FullColours ? &TFileManagerForm::LoadFullColors1 : &TFileManagerForm::Load256Colors1);
        QCoreApplication::processEvents();
        ASSERT_EQ(frame->MDIChildCount(), designs + 1) << Messages.join('\n').toStdString();
        TMainImageForm& window = *MainImageForm;
        EXPECT_EQ(window.FileName, c.fileName);
        ASSERT_EQ(window.iMainImage->CurrentBitmap->BitsPerPixel, c.depth);
        const ShownColours colours = coloursShown(window, picture);
        if (c.depth == 24) {
            EXPECT_EQ(int(colours.shown.size()), 256);
            EXPECT_TRUE(colours.moved.empty()) << colours.moved.size() << " colours of the picture changed";
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        } else {
            EXPECT_EQ(int(colours.shown.size()), 250);
            EXPECT_EQ(int(colours.moved.size()), 6);
            EXPECT_EQ(Messages, QStringList { GetMessageText(InfoPictureColoursReduced) });
        }
    }
}

} // namespace
