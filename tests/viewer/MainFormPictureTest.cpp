// Pictures and designs a designer brings, as the frame opens and keeps them:
// any picture kind from a second start, the command line and File > Open,
// at any resolution; the older layouts and pile files from File > Open; the
// close question of a picture saving it as a design; the last row and
// column shown at 1:1; File > Exit asking about every design first.
#include "viewer/MainFormTestSupport.h"
#include "filemanager/FileManagerDriver.h"

#include "colour/Palette.h"
#include "files/Backup.h"
#include "files/DesignDocument.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "files/SarvikFileDetail.h"
#include "foundation/FileHistory.h"
#include "foundation/StatusBar.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitFile.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "views/VQRuler2D.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QMenu>
#include <QToolButton>
#include <QtTest/QTest>

using namespace frametest;

namespace {

// A file that cannot be opened gives an empty array, the same answer as an empty file, so
// comparing two results tells about content and nothing about a failed read.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A one-layer design of the program's own kind at a resolution, written as
// type (1, 2, 25 or 26).
void writePlainDesign(const QString& folder, const QString& name, uint16_t bitsPerPixel, uint8_t type,
    uint16_t dpi = 160)
{
    // The document below keeps plain pointers to these locals; being declared before it, they are
    // destroyed after it. The assertions return from this helper alone, so after a failure the
    // calling test still runs on.
    VQLayerImage view;
    TPalette palette;
    // Entry 7 becomes (7, 248, 21), the colour a test looks for later. The cast wraps the blue
    // part past 255: entry 86 computes 258 and stores 2.
    for (int i = 0; i < 256; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(3 * i));
    VQWorkArea workArea(&view.CurrentBitmap);
    TDesignDocument document;
    document.Layers = &view;
    document.Palette = &palette;
    document.WorkArea = &workArea;
    // Taken after the loop so that it carries the filled entries. Create below is handed this data
    // for an 8-bit design and null for a full-colour one.
    document.ColorTable = designfile::PaletteQuads(palette);
    const bool eight = bitsPerPixel == 8;
    // An 8-bit design gives its background as a palette index, 0x01000000 plus 1. A full-colour
    // one needs the colour itself, here entry 1 of the same palette, (1, 254, 3).
    ASSERT_TRUE(view.Create(40, 30, bitsPerPixel, eight ? 0x01000001 : palette.GetColorRef(1),
        eight ? document.ColorTable.data() : nullptr));
    workArea.MaskDepth = eight ? 8 : 1;
    document.CanvasSize.DPI = dpi;
    SetCanvasSize(document.CanvasSize, pkCustom, 40, 30);
    // At 8 bits every pixel becomes index 7. At 24 bits the low byte is red, so 0x00336699 shows
    // as red 0x99, green 0x66, blue 0x33.
    document.Image()->FillRect(eight ? 0x01000007 : 0x00336699, 0, 0, 40, 30);
    ASSERT_EQ(SaveToFile(document, folder, name, 2, type), NoError);
}

// A full-colour picture whose last column and last row have colours of
// their own, at a resolution.
QImage edgedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor(40, 90, 160));
    for (int y = 0; y < height; ++y)
        picture.setPixelColor(width - 1, y, QColor(250, 20, 20));
    // Drawn after the column, the row wins the corner they share, which is therefore green. Tests
    // must sample the column above the last row, and the row left of the last column.
    for (int x = 0; x < width; ++x)
        picture.setPixelColor(x, height - 1, QColor(20, 200, 20));
    return picture;
}

// A 256-colour GIF of four colours, written by the kit.
void writeGif(const QString& path)
{
    kit::KitBitmap bmp;
    // The quads are in blue, green, red order, so entry 0 shows as (10, 30, 200). Entry 255 is
    // filled to bring the highest index into play; the entries left alone are black.
    kit::RgbQuad palette[256] {};
    palette[0] = kit::RgbQuad { 200, 30, 10, 0 };
    palette[1] = kit::RgbQuad { 10, 200, 30, 0 };
    palette[2] = kit::RgbQuad { 30, 10, 200, 0 };
    palette[255] = kit::RgbQuad { 90, 90, 90, 0 };
    ASSERT_EQ(kit::CreateBitmap(bmp, kit::MemoryConventional, 24, 16, 8, palette), kit::Success);
    // Three bands of eight columns: index 0, index 1, then a right band with index 2 in the upper
    // eight rows and 255 below. The last pixel, (23, 15), thus has index 255.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 24; ++x)
            bmp.row(y)[x] = uint8_t(x < 8 ? 0 : x < 16 ? 1 : y < 8 ? 2 : 255);
    ASSERT_EQ(kit::SaveFile(path, bmp, kit::Gif, 8, 0), kit::Success);
}

// A full-colour BMP that gives no resolution.
void writeBareBmp(const QString& path)
{
    kit::KitBitmap bmp;
    ASSERT_EQ(kit::CreateBitmap(bmp, kit::MemoryConventional, 20, 10, 24, nullptr), kit::Success);
    // Cleared after the creation, so that the zeros replace whatever resolution the new bitmap
    // starts with and go into the file.
    bmp.xResolution = bmp.yResolution = 0;
    ASSERT_EQ(kit::SaveFile(path, bmp, kit::Bmp, 24, 0), kit::Success);
}

// The colour a design shows at a pixel.
QColor shownColour(TMainImageForm& form, int32_t x, int32_t y)
{
    TUnionBitmap& image = *form.iMainImage->CurrentBitmap;
    // The row is read strictly between BeginLineAccess and EndLineAccess, and the colour is copied
    // out before the access ends. A function with a result cannot use ASSERT, so a failed access
    // is reported and the read still goes on.
    EXPECT_TRUE(image.BeginLineAccess());
    const uint8_t* row = image.ReadLine(y);
    QColor colour;
    if (image.BitsPerPixel == 8) {
        // The pixel is an index into the form's own palette. The colour value holds red in its low
        // byte, then green, then blue.
        const uint32_t ref = form.Palette->GetColorRef(row[x]);
        colour = QColor(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF));
    } else {
        // Depths other than 8 are read as three bytes a pixel, blue first: pixel 29 starts at byte
        // 87.
        const uint8_t* p = row + size_t(x) * 3;
        colour = QColor(p[2], p[1], p[0]);
    }
    image.EndLineAccess();
    return colour;
}

// Adds a designs folder inside the scratch area and a way to open files through the File Manager
// dialog. The tests write their files into that folder first and then let the frame open them by
// full path or by name.
class FramePictureTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        designs = scratch.file("designs");
        ASSERT_TRUE(QDir().mkpath(designs));
    }
    QString path(const QString& name) const { return designs + "/" + name; }
    static TMainImageForm* document(const TMainForm& frame, int index)
    {
        // The cast gives null for a child of another class, and callers dereference the result at
        // once, so they assert the child count first.
        return qobject_cast<TMainImageForm*>(frame.MDIChildren(index));
    }
    // File > File Manager with the file double-clicked under an entry of
    // its File Type box; the entries offered are kept.
    void openThroughDialog(TMainForm& frame, const QString& name, int filterIndex = -1)
    {
        // The dialog is driven from inside the modal hook: FManagerItemClick below hands it over
        // here, and the steps run before that call returns.
        frame.ExecModal = [&, name, filterIndex](QDialog& dialog) {
            return fmtest::runShown(dialog, [&](TFileManagerForm& form) {
                offered.clear();
                for (int i = 0; i < form.FilterComboBox->count(); ++i)
                    offered << form.FilterComboBox->itemText(i);
                int index = filterIndex;
                // Without a given entry the first one ending in exactly this extension is taken. A
                // combined entry such as (*.vaz;*.tfc) does not match a .tfc name. If nothing
                // matches, the index stays -1 and goes to choose as it is.
                if (index < 0)
                    for (int i = 0; i < form.FilterComboBox->count() && index < 0; ++i)
                        if (form.FilterComboBox->itemText(i).endsWith("(*" + FileExtension(name).toLower() + ")"))
                            index = i;
                form.miListView->trigger();  // every file is listed, thumbnail or not
                // Folder and file type are set before the double click, which needs the name to be
                // in the list.
                fmtest::choose(form, designs, index);
                fmtest::doubleClick(form, name);
            });
        };
        frame.FManagerItemClick();
        // Later modal dialogs of this frame are answered with Rejected instead of replaying this
        // file choice.
        frame.ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    }

    QString designs;
    // The entry texts of the latest dialog, refilled at each run.
    QStringList offered;
};

} // namespace

// ---- kinds and roads ---------------------------------------------------------

TEST_F(FramePictureTest, PicturesOfAnyKindOpenFromASecondStartAndTheCommandLine)
{
    ASSERT_TRUE(edgedPicture(30, 20).save(path("scan.png")));
    writeGif(path("anim.gif"));
    // JPEG changes colours slightly even at quality 95, so this picture is checked for its kind
    // and depth and not for a pixel.
    ASSERT_TRUE(edgedPicture(16, 12).save(path("photo.jpeg"), "JPEG", 95));
    TMainForm frame;
    frame.WMCopyData(1, path("scan.png"));
    frame.WMCopyData(1, path("anim.gif"));
    // The file name has to be in place before FormActivate, which opens it. Coming after the two
    // second starts, it becomes the third child.
    frame.CommandLineFile = path("photo.jpeg");
    frame.FormActivate();
    ASSERT_EQ(frame.MDIChildCount(), 3) << Messages.join('\n');
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n');

    struct Expected {
        const char* name;
        uint8_t type;
        int bitsPerPixel;
    };
    // The rows follow the order of opening, because the loop uses the row number as the child
    // index. A type of ftUnknown does not stop a picture from opening; the depth still follows the
    // picture.
    const Expected expected[] = { { "scan.png", ftPng, 24 }, { "anim.gif", ftUnknown, 8 },
        { "photo.jpeg", ftUnknown, 24 } };
    for (int i = 0; i < 3; ++i) {
        TMainImageForm& form = *document(frame, i);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(form.FileName, expected[i].name);
        EXPECT_EQ(form.FileType, expected[i].type);
        EXPECT_EQ(form.iMainImage->CurrentBitmap->BitsPerPixel, expected[i].bitsPerPixel);
        // The design palette lies under the picture's colours: a white background.
        EXPECT_EQ(form.Palette->GetColorRef(1), 0xFFFFFFu);
    }
    TMainImageForm& gif = *document(frame, 1);
    // The indexed picture keeps its background as palette entry 1, which the loop above found to
    // be white; the full-colour one further down holds white itself.
    EXPECT_EQ(gif.iMainImage->BackgroundColor, 0x01000001u);
    EXPECT_EQ(shownColour(gif, 0, 0), QColor(10, 30, 200));
    EXPECT_EQ(shownColour(gif, 23, 15), QColor(90, 90, 90));
    EXPECT_EQ(document(frame, 0)->iMainImage->BackgroundColor, 0xFFFFFFu);
    // Column 29 is the last of 30, and row 0 stays clear of the green last row.
    EXPECT_EQ(shownColour(*document(frame, 0), 29, 0), QColor(250, 20, 20));
}

TEST_F(FramePictureTest, FileManagerOffersEveryKindAndRefusesWhatItCannotRead)
{
    // The name passes the PNG entry, so the refusal has to come from the content.
    touch(path("fake.png"), "no picture in here");
    writeGif(path("anim.gif"));
    TMainForm frame;
    openThroughDialog(frame, "fake.png");
    // Asserted before the entries are read by index: 24 entries run from 0 to 23.
    ASSERT_EQ(offered.size(), 24);
    EXPECT_EQ(offered[22], "ALL Files (*.*)");
    EXPECT_EQ(offered.last(), "Lumora Dezudez Designs (*.vaz;*.tfc)");
    EXPECT_EQ(frame.MDIChildCount(), 0);
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n');

    // a kind without a type code is refused before anything is read
    Messages.clear();
    // The GIF is a good file and its name passes ALL Files, so the one message expected is about
    // its kind and not its content.
    openThroughDialog(frame, "anim.gif", 22);
    EXPECT_EQ(frame.MDIChildCount(), 0);
    EXPECT_EQ(Messages, QStringList({ MessageStrings.GetString(77) }));
}

TEST_F(FramePictureTest, TheOlderLayoutAndPileFilesOpenFromFileOpenAtTheirHeadersDepth)
{
    writePlainDesign(designs, "old.vaz", 8, ftVaz240);
    writePlainDesign(designs, "old.tfc", 24, ftTfc240);
    writePlainDesign(designs, "full.tfc", 24, ftTfc);
    // The pile file is a byte-for-byte copy of a full-colour design under another extension, so 24
    // bits are expected of it.
    ASSERT_TRUE(QFile::copy(path("full.tfc"), path("fabric.pil")));
    TMainForm frame;
    // The entries are given by index because the extension does not tell the older layout from the
    // current one: both are written as .vaz or .tfc.
    openThroughDialog(frame, "old.vaz", 20);
    openThroughDialog(frame, "old.tfc", 21);
    openThroughDialog(frame, "fabric.pil", 19);
    ASSERT_EQ(frame.MDIChildCount(), 3) << Messages.join('\n');
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n');
    const int depths[] = { 8, 24, 24 };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(document(frame, i)->iMainImage->CurrentBitmap->BitsPerPixel, depths[i]) << i;
    // Index 7 of the written palette: 7, 255 - 7 = 248, 3 * 7 = 21.
    EXPECT_EQ(shownColour(*document(frame, 0), 5, 5), QColor(7, 248, 21));
    EXPECT_EQ(shownColour(*document(frame, 1), 5, 5), QColor(0x99, 0x66, 0x33));
}

// ---- resolutions ---------------------------------------------------------------

TEST_F(FramePictureTest, DesignsAndPicturesOfAnyResolutionOpenWithASafeRulerAndStatus)
{
    // Zero, one and 65535 are the lowest values and the highest one that the 16-bit resolution can
    // hold.
    writePlainDesign(designs, "none.vaz", 8, ftVaz, 0);
    writePlainDesign(designs, "coarse.vaz", 8, ftVaz, 1);
    writePlainDesign(designs, "fine.tfc", 24, ftTfc, 65535);
    QImage scan = edgedPicture(20, 10);
    // Qt counts dots per metre: 47244 * 0.0254 = 1199.998, which has to come out as 1200.
    scan.setDotsPerMeterX(47244);  // 1200 dots per inch
    scan.setDotsPerMeterY(47244);
    ASSERT_TRUE(scan.save(path("scan.png")));
    writeBareBmp(path("bare.bmp"));

    TMainForm frame;
    frame.show();
    // A resolution of zero, in a design or in a picture, is expected to open as 160; the others
    // are kept as they are, even the extremes.
    const std::pair<const char*, int> cases[] = { { "none.vaz", 160 }, { "coarse.vaz", 1 }, { "fine.tfc", 65535 },
        { "scan.png", 1200 }, { "bare.bmp", 160 } };
    for (const auto& [name, dpi] : cases) {
        SCOPED_TRACE(name);
        frame.WMCopyData(1, path(name));
        ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n');
        // The forms of earlier rounds stay open, so the name check below proves that this pointer
        // has moved on to the file just opened.
        TMainImageForm* form = MainImageForm;
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->FileName, name);
        EXPECT_EQ(form->CanvasSize.DPI, dpi);
        EXPECT_EQ(form->Ruler->DPI, dpi);
        ASSERT_GT(frame.StatusBar->Panels.size(), 1u);
        EXPECT_EQ(frame.StatusBar->Panels[1].Text, QStringLiteral("DPI : %1").arg(dpi));
        // The ruler shown in every unit: never more ticks than pixels.
        if (!form->sbRuler->isChecked())
            QTest::mouseClick(form->sbRuler, Qt::LeftButton);
        // The smallest step is the risk at both ends: the scale is computed from the form's own
        // resolution and zoom, and a step of at least 1 keeps ticks from falling closer than one
        // pixel.
        for (uint8_t unit : { 0, 1, 2 }) {
            form->SetUnit(unit);
            const TRulerScale scale = VQRuler2D::ScaleFor(TUnit(unit), form->Ruler->DPI, form->Ruler->Zoom);
            EXPECT_GE(double(scale.Step), 1.0) << int(unit);
            EXPECT_FALSE(form->Ruler->pixels().isNull());
            EXPECT_FALSE(form->CursorPositionText().isEmpty());
        }
    }
}

// ---- saving a picture on close -------------------------------------------------------

TEST_F(FramePictureTest, TheCloseQuestionsYesSavesAPictureAsANewDesignBesideIt)
{
    ASSERT_TRUE(edgedPicture(30, 20).save(path("scan.png")));
    // Read before the frame touches the file, to show at the end that saving left the picture
    // itself unchanged.
    const QByteArray picture = fileBytes(path("scan.png"));
    TMainForm frame;
    frame.WMCopyData(1, path("scan.png"));
    ASSERT_NE(MainImageForm, nullptr);
    TMainImageForm* form = MainImageForm;
    // This paints straight into the bitmap, so the form is marked as modified by hand; that mark
    // brings up the close question.
    form->iMainImage->CurrentBitmap->FillRect(0x000000FF, 2, 2, 10, 8);
    form->SetModified(true);

    Answer = mrYes;
    std::vector<TSaveDialogRequest> asked;
    // The request is copied before its path is filled in, so the copy holds what the frame
    // proposed. The chosen path has no extension, yet kept.tfc is expected, so the default
    // extension must be added on the way.
    const TSaveDialogHandler previous = SetSaveDialogHandler([&](TSaveDialogRequest& request) {
        asked.push_back(request);
        request.Path = path("kept");
        return true;
    });
    frame.FCloseItemClick();
    // A closed form may wait for deferred deletion, which needs an event loop to return to.
    // Sending those events here brings the child count up to date.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The handler refers to a local of this test, so it must not stay installed after the test
    // ends.
    SetSaveDialogHandler(previous);

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].FileName, "scan.tfc");
    EXPECT_EQ(asked[0].Folder, designs);
    EXPECT_EQ(asked[0].DefaultExtension, ".tfc");
    ASSERT_EQ(Messages.size(), 1);  // the close question only
    EXPECT_EQ(frame.MDIChildCount(), 0);
    EXPECT_TRUE(QFile::exists(path("kept.tfc")));
    EXPECT_EQ(fileBytes(path("scan.png")), picture);
    // The picture was not overwritten, so no backup of it may appear either.
    EXPECT_FALSE(QFile::exists(BackupFilePath(designs, "scan.png")));
}

// ---- what the window shows --------------------------------------------------------------

TEST_F(FramePictureTest, AtOneToOneTheLastRowAndColumnOfAnOpenedPictureAreShown)
{
    ASSERT_TRUE(edgedPicture(60, 40).save(path("edge.png")));
    TMainForm frame;
    frame.show();
    frame.WMCopyData(1, path("edge.png"));
    TMainImageForm* form = MainImageForm;
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    VQLayerImage& view = *form->iMainImage;
    // The positions below hold only at 1:1, so another zoom ends the test here.
    ASSERT_EQ(view.ZoomIn, 1);
    ASSERT_EQ(view.ZoomOut, 1);
    const QImage shown = view.grab().toImage();
    // Columns and rows count from 0, so 59 and 39 are the last of a 60 by 40 picture.
    const int right = view.BitmapToCanvasX(59), bottom = view.BitmapToCanvasY(39);
    // Both positions must lie inside the grabbed image before a pixel is read there.
    ASSERT_LT(right, shown.width());
    ASSERT_LT(bottom, shown.height());
    EXPECT_EQ(shown.pixelColor(right, 5), QColor(250, 20, 20));
    EXPECT_EQ(shown.pixelColor(5, bottom), QColor(20, 200, 20));
    // One pixel in from both edges the main colour must be back, which shows that the edges are
    // one pixel wide and not shifted.
    EXPECT_EQ(shown.pixelColor(view.BitmapToCanvasX(58), view.BitmapToCanvasY(38)), QColor(40, 90, 160));
}

// ---- exit ------------------------------------------------------------------------------

TEST_F(FramePictureTest, ExitThenCancelLeavesEveryDesignOpen)
{
    writePlainDesign(designs, "one.vaz", 8, ftVaz);
    writePlainDesign(designs, "two.tfc", 24, ftTfc);
    const QByteArray one = fileBytes(path("one.vaz"));
    TMainForm frame;
    frame.show();
    frame.WMCopyData(1, path("one.vaz"));
    frame.WMCopyData(1, path("two.tfc"));
    ASSERT_EQ(frame.MDIChildCount(), 2);
    // Nothing is changed in the designs; the mark alone makes each of them ask.
    for (int i = 0; i < 2; ++i)
        document(frame, i)->SetModified(true);

    // No for the first design, Cancel for the second: both stay, unsaved.
    int questions = 0;
    // The answer depends on the running count: the first question gets No, the second and later
    // ones Cancel.
    const TMessageDialogHandler previous = SetMessageDialogHandler([&](const TMessageRequest& request) {
        Messages << request.Text;
        return ++questions == 1 ? mrNo : mrCancel;
    });
    frame.FExitItem->trigger();
    // Had the first No closed its design at once, its pending deletion would be carried out here
    // and the count below would show it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(questions, 2);
    ASSERT_EQ(frame.MDIChildCount(), 2);
    EXPECT_TRUE(frame.isVisible());
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(document(frame, i)->Modified) << i;

    // Asked again, No to both: every design closes, none written.
    questions = 0;
    // The returned handler is dropped on purpose: it is the one from above, while the original is
    // still kept in previous.
    SetMessageDialogHandler([&](const TMessageRequest& request) {
        Messages << request.Text;
        ++questions;
        return mrNo;
    });
    frame.FExitItem->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMessageDialogHandler(previous);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(frame.MDIChildCount(), 0);
    EXPECT_EQ(fileBytes(path("one.vaz")), one);
}
