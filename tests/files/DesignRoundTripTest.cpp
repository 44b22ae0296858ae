// Saving and reopening designs: every native save type, layers, work-area
// saves, the vector block, failed and refused saves, and the autosave.
#include "files/AtomicFile.h"
#include "files/AutoSave.h"
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "files/SarvikTag.h"
#include "imaging/SarvikBitmap.h"

#include "DesignTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <gtest/gtest.h>

namespace {

using designtest::Design;
using designtest::pixels;
using designtest::readAll;

struct DesignFiles : ::testing::Test, designtest::Folders {
    // The write budget outlives a single test. A failed ASSERT leaves a test before it can lift
    // the limit itself, and the saves of the following tests would then fail too; -1 means no
    // limit.
    void TearDown() override { SetAtomicWriteBudget(-1); }

    // Loads into a fresh Design, so nothing of the saved one can pass for a loaded value. The
    // caller has to keep the returned pointer for as long as it uses the image or view inside. A
    // wrong code is reported but does not end the test.
    std::unique_ptr<Design> open(const QString& name, uint8_t type, uint16_t depth, TMessageCode expected = 0)
    {
        auto reopened = std::make_unique<Design>();
        EXPECT_EQ(LoadByType(reopened->document, designs(), name, type, depth, false), expected) << name;
        return reopened;
    }

    uint16_t storedVersion(const QString& name)
    {
        const QByteArray bytes = readAll(path(name));
        // The version is at bytes 2 and 3, low byte first: 2f 01 gives 47 + 256 = 303. The casts
        // to uint8_t matter where char is signed, since the f0 of version 240 would otherwise
        // become -16 and fill the upper byte with ones.
        return uint16_t(uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8);
    }

    // Hidden files are listed too, so a temporary file left behind by a save is found even if its
    // name starts with a dot.
    QStringList filesInDesigns() const { return QDir(designs()).entryList(QDir::Files | QDir::Hidden); }

    Design design;
};

// Type and depth go into the save; version is what the written file must then carry in its header.
struct SaveCase {
    uint8_t type;
    uint16_t bpp;
    uint16_t version;
};

class SaveAndReopen : public DesignFiles, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveAndReopen, PixelsPaletteAndSizeComeBack)
{
    const SaveCase c = GetParam();
    design.create(500, 490, c.bpp);
    design.document.CanvasSize.DPI = 254;
    design.document.Modified = true;
    // The extension has to suit the depth, because the file is reopened with ftByExtension and the
    // type is then found from the name alone.
    const QString name = c.bpp == 8 ? "rose.vaz" : "rose.tfc";
    const QByteArray before = pixels(*design.document.Image());

    ASSERT_EQ(SaveToFile(design.document, designs(), name, 2, c.type), 0u);
    EXPECT_EQ(design.document.FileName, name);
    EXPECT_EQ(design.document.FileDir, designs());
    EXPECT_EQ(design.document.FileType, c.type);
    EXPECT_FALSE(design.document.Modified);
    EXPECT_EQ(storedVersion(name), c.version);
    EXPECT_EQ(filesInDesigns(), QStringList({ name }));  // nothing left beside it

    const auto back = open(name, ftByExtension, c.bpp);
    TUnionBitmap& image = *back->document.Image();
    EXPECT_EQ(image.Width, 500);
    EXPECT_EQ(image.Height, 490);
    EXPECT_EQ(image.BitsPerPixel, c.bpp);
    EXPECT_EQ(pixels(image), before);
    EXPECT_EQ(back->document.CanvasSize.DPI, 254);
    EXPECT_EQ(back->document.CanvasSize.Width, 500);
    // The type comes from the extension here, not from the stored version. A design saved as
    // ftVazOlder keeps that type in memory after the save, but the same file opens as ftVaz.
    EXPECT_EQ(back->document.FileType, c.bpp == 8 ? ftVaz : ftTfc);
    for (int i : { 0, 1, 2, 77, 251, 255 })
        EXPECT_EQ(back->palette.GetColorRef(i), design.palette.GetColorRef(i)) << i;
    EXPECT_EQ(back->document.ColorTable, design.document.ColorTable);
}

INSTANTIATE_TEST_SUITE_P(Types, SaveAndReopen,
    ::testing::Values(SaveCase { ftVaz, 8, 303 }, SaveCase { ftTfc, 24, 303 }, SaveCase { ftVazOlder, 8, 300 },
        SaveCase { ftTfcOlder, 24, 300 }, SaveCase { ftVaz240, 8, 240 }, SaveCase { ftTfc240, 24, 240 }));

class LayeredSave : public DesignFiles, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(LayeredSave, EveryLayerWithItsMaskComesBack)
{
    const SaveCase c = GetParam();
    design.create(300, 200, c.bpp, 1);
    design.addLayer("Flowers", 2);
    design.addLayer(QString::fromUtf8("Bl\xc3\xa4tter"), 3);
    // Makes the middle one of the three layers current, so that the index read back can be
    // mistaken neither for the first layer nor for the last one added.
    design.view->SetIndex(1);
    const QString name = c.bpp == 8 ? "layers.vaz" : "layers.tfc";
    std::vector<QByteArray> images, masks;
    for (int i = 0; i < 3; ++i) {
        // The pointer is reset for each layer because a layer may have no mask. An empty array
        // stands for that case, and the comparison after loading then also demands that no mask
        // has appeared.
        TUnionBitmap* mask = nullptr;
        images.push_back(pixels(*design.view->GetLayerBitmap(i, &mask)));
        masks.push_back(mask ? pixels(*mask) : QByteArray());
    }
    // Composition hands over a new bitmap that the caller owns. It is taken before the save, so
    // the composite of the reopened layers can be held against it at the end.
    std::unique_ptr<TUnionBitmap> composed(design.view->Composition());
    ASSERT_TRUE(composed);

    ASSERT_EQ(SaveToFile(design.document, designs(), name, 2, c.type), 0u);
    const auto back = open(name, ftByExtension, c.bpp);
    VQLayerImage& view = *back->view;
    ASSERT_EQ(view.LayerCount(), 3);
    EXPECT_EQ(view.CurrentIndex, 1);
    EXPECT_EQ(back->document.Image(), view.Layers[1]->Image.get());
    EXPECT_EQ(back->document.LayerCounter, 2);
    EXPECT_EQ(view.Layers[1]->Name, "Flowers");
    // Names keep letters outside ASCII only from version 302 on. In the 300 and 240 files the one
    // letter written as the UTF-8 bytes c3 a4 comes back as a single question mark, not as two.
    EXPECT_EQ(view.Layers[2]->Name, c.version >= 302 ? QString::fromUtf8("Bl\xc3\xa4tter") : QString("Bl?tter"));
    for (int i = 0; i < 3; ++i) {
        TUnionBitmap* mask = nullptr;
        EXPECT_EQ(pixels(*view.GetLayerBitmap(i, &mask)), images[size_t(i)]) << i;
        EXPECT_EQ(mask ? pixels(*mask) : QByteArray(), masks[size_t(i)]) << i;
    }
    std::unique_ptr<TUnionBitmap> recomposed(view.Composition());
    EXPECT_EQ(pixels(*recomposed), pixels(*composed));
}

INSTANTIATE_TEST_SUITE_P(Types, LayeredSave,
    ::testing::Values(SaveCase { ftVaz, 8, 303 }, SaveCase { ftTfc, 24, 303 }, SaveCase { ftVazOlder, 8, 300 },
        SaveCase { ftTfc240, 24, 240 }));

TEST_F(DesignFiles, AWorkAreaSaveHoldsItsRectangleWithTheBackgroundOutsideTheMask)
{
    for (uint16_t bpp : { uint16_t(8), uint16_t(24) }) {
        Design d;
        d.create(400, 300, bpp);
        // Sets a named paper size on purpose: the saved part no longer has that size, so its
        // header must say pkCustom, and a kind merely copied over would be noticed.
        d.document.CanvasSize.PaperKind = pkA4;
        // An ellipse in a rectangle of about 100 x 50 at (30, 20).
        d.select(QRegion(30, 20, 100, 50, QRegion::Ellipse));
        const QByteArray canvas = pixels(*d.document.Image());
        const QString name = bpp == 8 ? "part.vaz" : "part.tfc";
        ASSERT_EQ(SaveToFile(d.document, designs(), name, 2, bpp == 8 ? ftVaz : ftTfc), 0u);
        EXPECT_EQ(pixels(*d.document.Image()), canvas);  // the design is as it was

        const auto back = open(name, ftByExtension, bpp);
        TUnionBitmap& part = *back->document.Image();
        const QRect bounds = d.workArea.Bounds;
        ASSERT_EQ(part.Width, bounds.width());
        ASSERT_EQ(part.Height, bounds.height());
        EXPECT_EQ(back->document.CanvasSize.PaperKind, pkCustom);
        EXPECT_EQ(back->document.CanvasSize.Width, bounds.width());
        const QByteArray stored = pixels(part);
        const int bytes = bpp / 8;
        // Palette entry 1 is the background. An 8-bit file stores the index 1 itself outside the
        // mask, and a 24-bit file stores the colour of that entry.
        const uint32_t background = d.palette.GetColorRef(1);
        int outside = 0;
        for (int32_t y = 0; y < part.Height; ++y)
            for (int32_t x = 0; x < part.Width; ++x) {
                // The mask of an 8-bit design has one byte for each pixel, that of a 24-bit design
                // one bit, highest bit first. For x = 10 the latter is byte 1 and 0x80 >> 2 =
                // 0x20.
                const bool inside = d.workArea.Mask->KitHandle.row(y)[bpp == 8 ? x : x / 8]
                    & (bpp == 8 ? 0xFF : 0x80 >> (x % 8));
                const qsizetype at = (qsizetype(y) * part.Width + x) * bytes;
                // The part starts at the corner of the work area, so its offset is added before
                // looking up the canvas, which is 400 pixels wide. With bounds at (30, 20), pixel
                // (2, 1) at 24 bits is found at (21 * 400 + 32) * 3 = 25296.
                const qsizetype from = (qsizetype(y + bounds.top()) * 400 + x + bounds.left()) * bytes;
                if (inside) {
                    ASSERT_EQ(stored.mid(at, bytes), canvas.mid(from, bytes)) << x << "," << y;
                    continue;
                }
                ++outside;
                if (bpp == 8) {
                    ASSERT_EQ(uint8_t(stored[at]), 1) << x << "," << y;
                } else {
                    // Pixels are stored blue first while a colour value has red in its lowest
                    // byte, so byte 0 is compared with bits 16 to 23 and byte 2 with bits 0 to 7.
                    ASSERT_EQ(uint8_t(stored[at]), uint8_t(background >> 16));
                    ASSERT_EQ(uint8_t(stored[at + 2]), uint8_t(background));
                }
            }
        // Guards against a mask that covers everything, which would leave the background branch
        // untested. An ellipse of 100 x 50 fills about 3927 of 5000 pixels, so roughly 1070 lie
        // outside.
        EXPECT_GT(outside, 500);  // the corners of the ellipse's rectangle
    }
}

TEST_F(DesignFiles, AWorkAreaSaveCutsEveryLayerToItsRectangle)
{
    design.create(300, 200, 8);
    design.addLayer("Top", 7);
    // The rectangle ends exactly at the right and bottom edges of the 300 x 200 canvas and
    // measures 50 x 50. The expected pixels are copied from the same corner of the upper layer.
    design.selectRect(250, 150, 300, 200);
    TUnionBitmap* mask = nullptr;
    TUnionBitmap part;
    TUnionBitmap& top = *design.view->GetLayerBitmap(1, &mask);
    ASSERT_TRUE(part.Create(50, 50, design.document.ColorTable.data(), 8));
    ASSERT_TRUE(part.CopyRect(0, 0, 50, 50, top, 250, 150, gdi::SRCCOPY));
    ASSERT_EQ(SaveToFile(design.document, designs(), "cut.vaz", 2, ftVaz), 0u);

    const auto back = open("cut.vaz", ftVaz, 8);
    ASSERT_EQ(back->view->LayerCount(), 2);
    TUnionBitmap* backMask = nullptr;
    TUnionBitmap& backTop = *back->view->GetLayerBitmap(1, &backMask);
    EXPECT_EQ(backTop.Width, 50);
    EXPECT_EQ(backMask->Height, 50);
    EXPECT_EQ(pixels(backTop), pixels(part));
}

TEST_F(DesignFiles, TheVectorBlockTravelsWithTheDesign)
{
    design.create(64, 48, 8);
    designtest::addVectorPath(design.document, 4);
    designtest::addVectorPath(design.document, 20, 3);
    design.document.VectorStore.Objects[1]->Closed = 1;
    design.document.VectorStore.Objects[1]->Filled = 1;
    design.document.VectorStore.Objects[1]->FillColor = 0x00FF00;
    // The three types write over the same file name in turn, so each load reads what the save just
    // before it wrote. SCOPED_TRACE adds the type to any failure message.
    for (uint8_t type : { ftVaz, ftVazOlder, ftVaz240 }) {
        SCOPED_TRACE(int(type));
        ASSERT_EQ(SaveToFile(design.document, designs(), "v.vaz", 2, type), 0u);
        const auto back = open("v.vaz", ftVaz, 8);
        ASSERT_EQ(designtest::vectorNames(back->document), (std::vector<double> { 4, 20 }));
        for (size_t i = 0; i < 2; ++i) {
            const TVecData& saved = *design.document.VectorStore.Objects[i];
            const TVecData& read = *back->document.VectorStore.Objects[i];
            EXPECT_EQ(read.Points, saved.Points);
            EXPECT_EQ(read.Bounds, saved.Bounds);
            EXPECT_EQ(read.Closed, saved.Closed);
            EXPECT_EQ(read.FillColor, saved.FillColor);
            EXPECT_EQ(read.LineColor, saved.LineColor);
            // The key is compared with the image of the reopened design and not with the saved
            // object: loaded objects have to belong to the layer they now lie on.
            EXPECT_EQ(read.LayerKey, back->document.Image()->LayerKey);
        }
    }
}

// The older layout writes its objects as the newest records: a fractional
// pen width and a motif path, which older records cannot hold, come back.
TEST_F(DesignFiles, TheOlderLayoutKeepsWhatOlderRecordsWouldLose)
{
    design.create(64, 48, 8);
    designtest::addVectorPath(design.document, 4);
    designtest::addVectorPath(design.document, 20, 3);
    design.document.VectorStore.Objects[0]->LineWidth = 2.5;
    design.document.VectorStore.Objects[1]->MotifPath = 1;
    ASSERT_EQ(SaveToFile(design.document, designs(), "old.vaz", 2, ftVaz240), 0u);
    const QByteArray whole = readAll(path("old.vaz"));
    // The vector block is the last thing in the file, so its start is found by counting back its
    // size. The first byte says that objects follow, and b5 00 00 00 is 181. The length 5 is given
    // because the text contains zero bytes.
    const qsizetype start = whole.size() - designtest::vectorBlockSize(design.document);
    ASSERT_EQ(whole.mid(start, 5), QByteArray("\x01\xb5\x00\x00\x00", 5)) << "has objects, record version 181";
    const auto back = open("old.vaz", ftVaz, 8);
    ASSERT_EQ(designtest::vectorNames(back->document), (std::vector<double> { 4, 20 }));
    EXPECT_EQ(back->document.VectorStore.Objects[0]->LineWidth, 2.5);
    EXPECT_EQ(back->document.VectorStore.Objects[1]->MotifPath, 1);
}

// A vector section cut anywhere, or claiming more than it holds, fails the
// load with its code and leaves no object of it.
// A damaged vector block keeps none of its objects, but the design opens
// with its pixels and the block's code for the window to tell.
TEST_F(DesignFiles, DamagedVectorSectionsOpenTheDesignWithoutObjects)
{
    design.create(64, 48, 8);
    designtest::addVectorPath(design.document, 4);
    designtest::addVectorPath(design.document, 20, 3);
    ASSERT_EQ(SaveToFile(design.document, designs(), "v.vaz", 2, ftVaz), 0u);
    const QByteArray whole = readAll(path("v.vaz"));
    const qsizetype start = whole.size() - designtest::vectorBlockSize(design.document);
    std::vector<double> names;
    QByteArray shown;
    // Writes the bytes, opens them in a Design of its own and returns the code of the vector
    // block. That design is gone when the lambda ends, so names and pixels are copied to the outer
    // variables first. The load itself must succeed each time.
    auto loaded = [&](const QByteArray& bytes) {
        EXPECT_TRUE(designtest::writeAll(path("cut.vaz"), bytes));
        Design d;
        const TMessageCode code = LoadByType(d.document, designs(), "cut.vaz", ftByExtension, 8, false);
        EXPECT_EQ(code, 0u);
        names = designtest::vectorNames(d.document);
        shown = pixels(*d.document.Image());
        return d.document.VectorReadCode;
    };
    const QByteArray drawn = pixels(*design.document.Image());
    // Starts one byte behind the block's start, so the byte that announces objects is still there;
    // without it the file would simply have no vector block. The complete file is left out here
    // and tested last.
    for (qsizetype cut = start + 1; cut < whole.size(); ++cut) {
        ASSERT_EQ(loaded(whole.left(cut)), ErrReadFile) << cut;
        ASSERT_TRUE(names.empty()) << cut;
        ASSERT_EQ(shown, drawn) << cut;
    }
    const struct {
        qsizetype at;
        int32_t value;
        TMessageCode code;
    } lies[] = { { 1, 190, InfoNewerFileVersion }, { 1, 115, ErrReadFile }, { 5, 0x7FFFFFFF, ErrReadFile },
        { 5, 3, ErrReadFile } };
    // Offsets count from the start of the block: at 1 lies the record version, at 5 the object
    // count. Version 190 is too new and 115 is refused; a count of 3 claims one object more than
    // the two stored. Each value overwrites four bytes, low byte first as on a little-endian
    // machine.
    for (const auto& lie : lies) {
        QByteArray bytes = whole;
        bytes.replace(start + lie.at, 4, QByteArray(reinterpret_cast<const char*>(&lie.value), 4));
        EXPECT_EQ(loaded(bytes), lie.code) << lie.value;
        EXPECT_TRUE(names.empty());
    }
    // The untouched file goes through the same helper, which shows that the codes above come from
    // the damage and not from the way the helper writes or loads.
    EXPECT_EQ(loaded(whole), 0u);
    EXPECT_EQ(names, (std::vector<double> { 4, 20 }));
}

TEST_F(DesignFiles, VectorsInAnOlderLayoutAreRefusedAndNothingIsWritten)
{
    design.create(64, 48, 8);
    // The last argument is 1025 here, where the vector test passes 3 and its ftVazOlder save
    // succeeds. So it is this larger value, not the mere presence of vectors, that the older
    // layout refuses.
    designtest::addVectorPath(design.document, 1, 1025);
    design.document.FileName = "Noname1.vaz";
    design.document.Modified = true;
    for (uint8_t type : { ftVazOlder, ftTfcOlder }) {
        EXPECT_EQ(SaveToFile(design.document, designs(), "old.vaz", 2, type), SaveRefusedVectors);
        EXPECT_FALSE(QFile::exists(path("old.vaz")));
        EXPECT_EQ(design.document.FileName, "Noname1.vaz");
        EXPECT_TRUE(design.document.Modified);
    }
    EXPECT_TRUE(filesInDesigns().isEmpty());
}

TEST_F(DesignFiles, ASaveThatFailsHalfWayLeavesTheOldFileAsItWas)
{
    design.create(700, 500, 8);
    design.addLayer("Top", 4);
    ASSERT_EQ(SaveToFile(design.document, designs(), "safe.vaz", 2, ftVaz), 0u);
    const QByteArray old = readAll(path("safe.vaz"));
    // Repaints the image so that a finished save would give other bytes than the old file. Without
    // the change, the comparison with the old bytes could not tell a kept file from a replaced
    // one.
    designtest::paint(*design.document.Image(), 9);
    design.document.Modified = true;
    // The budgets stop the save at different stages: before the first byte, one byte short of the
    // 32-byte header, further in, and near the end. Each time the old file must stay byte for
    // byte, the design must still count as modified, and no second file may remain.
    for (qint64 budget : { qint64(0), qint64(31), qint64(9000), old.size() / 2, old.size() - 2 }) {
        SetAtomicWriteBudget(budget);
        EXPECT_EQ(SaveToFile(design.document, designs(), "safe.vaz", 2, ftVaz), ErrWriteFile) << budget;
        EXPECT_EQ(readAll(path("safe.vaz")), old) << budget;
        EXPECT_TRUE(design.document.Modified);
        EXPECT_EQ(filesInDesigns(), QStringList({ "safe.vaz" })) << budget;
    }
    SetAtomicWriteBudget(-1);
    ASSERT_EQ(SaveToFile(design.document, designs(), "safe.vaz", 2, ftVaz), 0u);
    EXPECT_NE(readAll(path("safe.vaz")), old);
}

TEST_F(DesignFiles, AFileThatCannotBeCreatedReportsIt)
{
    design.create(16, 16, 24);
    // The folder does not exist, so the save fails before any data is written. This has a code of
    // its own, apart from ErrWriteFile, and the document must not take on the name.
    EXPECT_EQ(SaveToFile(design.document, designs() + "/missing", "x.tfc", 2, ftTfc), ErrCreateFile);
    EXPECT_EQ(design.document.FileName, "");
}

TEST_F(DesignFiles, JpegCopyGoesBesideTheDesignWhenConfirmed)
{
    design.create(16, 16, 8);
    design.document.JpegCopy = true;
    QStringList written;
    design.document.AdditionalSaveJpg = [&](const QString& path) {
        written << path;
        return TMessageCode(0);
    };
    for (bool confirm : { true, false }) {
        // The flag is captured by value because the document keeps the function after the loop
        // variable is gone. Only the confirmed save adds an entry, and its name shows that just
        // the last extension is replaced: a.vaz.b.vaz gives a.vaz.b.jpg.
        design.document.ConfirmJpegCopy = [confirm] { return confirm; };
        ASSERT_EQ(SaveToFile(design.document, designs(), "a.vaz.b.vaz", 2, ftVaz), 0u);
    }
    ASSERT_EQ(SaveToFile(design.document, designs(), "c.vaz", 2, ftVaz240), 0u);  // no copy for 240
    EXPECT_EQ(written, QStringList({ path("a.vaz.b.jpg") }));
}

TEST_F(DesignFiles, AutosaveWritesTheWholeDesignWithItsVectorsAndLayers)
{
    design.create(200, 150, 8);
    design.addLayer("Top", 5);
    design.selectRect(10, 10, 50, 40);  // never a region in an autosave
    designtest::addVectorPath(design.document, 1);
    design.document.Modified = true;
    design.document.FileType = ftBmp;
    const QByteArray top = pixels(*design.document.Image());

    // While RepeatActive is set the autosave writes nothing, yet returns 0. The design therefore
    // has to stay marked as modified, or its changes would be taken for saved.
    design.document.RepeatActive = true;
    ASSERT_EQ(AutoSaveToFile(design.document, designs(), "auto.vaz", 2, ftVaz), 0u);
    EXPECT_FALSE(QFile::exists(path("auto.vaz")));
    EXPECT_TRUE(design.document.Modified);

    design.document.RepeatActive = false;
    ASSERT_EQ(AutoSaveToFile(design.document, designs(), "auto.vaz", 2, ftVaz), 0u);
    EXPECT_FALSE(design.document.Modified);
    EXPECT_EQ(design.document.FileName, "auto.vaz");
    EXPECT_EQ(design.document.FileType, ftVaz);  // a later File > Save writes what this file is
    const auto back = open("auto.vaz", ftVaz, 8);
    // The full width of 200 shows that the selection from (10, 10) to (50, 40) was ignored. An
    // ordinary save with the same selection would have cut the design to it.
    EXPECT_EQ(back->document.Image()->Width, 200);
    EXPECT_EQ(back->view->LayerCount(), 2);
    EXPECT_EQ(pixels(*back->document.Image()), top);
    EXPECT_EQ(designtest::vectorNames(back->document), std::vector<double> { 1 });
}

TEST_F(DesignFiles, TrailingBytesAreOptionalOnlyWhereTheFileEndsCleanly)
{
    design.create(40, 30, 24);
    ASSERT_EQ(SaveToFile(design.document, designs(), "t.tfc", 2, ftTfc), 0u);
    const QByteArray whole = readAll(path("t.tfc"));
    ASSERT_EQ(whole.right(2), QByteArray(2, 0));  // no layers, no vectors
    // Cutting one byte removes the vector flag, cutting two removes the layer flag as well. A
    // missing flag counts as nothing there, so both files open with all their pixels.
    for (int cut : { 1, 2 }) {
        ASSERT_TRUE(designtest::writeAll(path("cut.tfc"), whole.left(whole.size() - cut)));
        const auto back = open("cut.tfc", ftTfc, 24);
        EXPECT_EQ(pixels(*back->document.Image()), pixels(*design.document.Image())) << cut;
    }
    // A layer section announced but cut short is a damaged file.
    QByteArray announced = whole.left(whole.size() - 2) + QByteArray(1, 1) + QByteArray(3, 0);
    ASSERT_TRUE(designtest::writeAll(path("cut.tfc"), announced));
    // The layer flag is 1 but only three bytes follow it. Unlike a damaged vector block, this
    // fails the whole load; the expected code is checked inside open.
    open("cut.tfc", ftTfc, 24, ErrReadFile);
    // A vector block announced but empty: the design opens with the pixels,
    // no objects and the block's code for the window to tell.
    ASSERT_TRUE(designtest::writeAll(path("cut.tfc"), whole.left(whole.size() - 1) + QByteArray(1, 1)));
    const auto unread = open("cut.tfc", ftTfc, 24);
    EXPECT_EQ(unread->document.VectorReadCode, ErrReadFile);
    EXPECT_TRUE(unread->document.VectorStore.Objects.empty());
    EXPECT_EQ(pixels(*unread->document.Image()), pixels(*design.document.Image()));
    EXPECT_EQ(open("t.tfc", ftTfc, 24)->document.VectorReadCode, 0u);
}

TEST_F(DesignFiles, TheBytesAfterTheContainerFollowTheVersion)
{
    design.create(20, 10, 8);
    TSarvikBitmap tag, whole;
    MakeSarvikTag(tag, *design.document.Image(), 0, 0, 20, 10);
    ASSERT_TRUE(whole.Create(20, 10, design.document.ColorTable.data(), 8));
    ASSERT_TRUE(design.document.Image()->CopyToSarvik(whole, 0, 0, 0, 0, 20, 10, gdi::SRCCOPY));
    // Versions below 300 carry the whole-bitmap body.
    auto container = [&](uint16_t version) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        DesignFileHeader header;
        header.SetVersion(version);
        header.CanvasSize.Width = 20;
        header.CanvasSize.Height = 10;
        header.BitsPerPixel = 8;
        header.Storage = 2;
        EXPECT_TRUE(SaveToSarvikFile(buffer, design.palette, header, nullptr, &whole, tag));
        return bytes;
    };
    // Version 229: nothing after the container is read; 230 to 239: the
    // layers-present byte only; from 240 both bytes. A vector block that is
    // announced but missing opens the design without objects.
    const std::tuple<uint16_t, QByteArray, TMessageCode, TMessageCode> cases[] = {
        { 229, QByteArray("\x07\x07", 2), 0, 0 }, { 235, QByteArray("\x00\x01", 2), 0, 0 },
        { 235, QByteArray("\x01", 1), ErrReadFile, 0 }, { 240, QByteArray("\x00\x01", 2), 0, ErrReadFile },
        { 240, QByteArray("\x00\x00", 2), 0, 0 },
    };
    // The third value is the code of the load, the fourth that of the vector block. The tail 00 01
    // shows the difference: at 235 the second byte is not read and both codes are 0, at 240 it
    // announces vectors that are missing. After a failed load there is no image to compare.
    for (const auto& [version, tail, code, vectors] : cases) {
        ASSERT_TRUE(designtest::writeAll(path("v.vaz"), container(version) + tail));
        const auto back = open("v.vaz", ftVaz, 8, code);
        if (code == 0) {
            EXPECT_EQ(pixels(*back->document.Image()), pixels(*design.document.Image())) << version;
            EXPECT_EQ(back->document.VectorReadCode, vectors) << version;
        }
    }
}

TEST_F(DesignFiles, LayersOfAnotherDepthAreSteppedOverToReachTheVectors)
{
    design.create(120, 90, 8);
    design.addLayer("Top", 6);
    designtest::addVectorPath(design.document, 6);
    std::unique_ptr<TUnionBitmap> composed(design.view->Composition());
    ASSERT_EQ(SaveToFile(design.document, designs(), "deep.vaz", 2, ftVaz), 0u);

    // The 8-bit file is opened at depth 24, so its layers do not fit and only the composite is
    // used. Finding the vector object afterwards shows that the layer section was passed over by
    // its exact length, since the vector block lies behind it.
    const auto back = open("deep.vaz", ftVaz, 24);
    EXPECT_EQ(back->view->LayerCount(), 1);
    EXPECT_EQ(designtest::vectorNames(back->document), std::vector<double> { 6 });
    TUnionBitmap& image = *back->document.Image();
    ASSERT_EQ(image.BitsPerPixel, 24);
    // The composite came in widened: each pixel has the colour of its index.
    const QByteArray indices = pixels(*composed);
    const QByteArray colours = pixels(image);
    // Samples the first pixel, one inside and the last of 10800. The saved index is looked up in
    // the palette and compared with the widened pixel, whose byte 0 is blue and byte 2 red.
    for (int i : { 0, 1000, 120 * 90 - 1 }) {
        const uint32_t ref = design.palette.GetColorRef(uint8_t(indices[i]));
        EXPECT_EQ(uint8_t(colours[i * 3]), uint8_t(ref >> 16)) << i;
        EXPECT_EQ(uint8_t(colours[i * 3 + 2]), uint8_t(ref)) << i;
    }
    EXPECT_EQ(back->document.BackgroundColor, back->palette.GetColorRef(1));
    EXPECT_EQ(back->document.MaskPaintValue, 128);
}

TEST_F(DesignFiles, OpeningNamesTheDocumentByTypeAndConvertFlag)
{
    design.create(20, 10, 24);
    ASSERT_EQ(SaveToFile(design.document, designs(), "Name.TFC", 2, ftTfc), 0u);
    Design opened;
    // The upper-case extension must still be recognised as ftTfc. Without the convert flag the
    // document keeps the name exactly as it was given.
    ASSERT_EQ(LoadByType(opened.document, designs(), "Name.TFC", ftByExtension, 24, false), 0u);
    EXPECT_EQ(opened.document.FileType, ftTfc);
    EXPECT_EQ(opened.document.FileName, "Name.TFC");
    EXPECT_TRUE(opened.document.RasterSetup);
    Design converted;
    // With the convert flag set and depth 8 asked for, the document becomes an 8-bit design under
    // a .vaz name, so that a later save does not write 8-bit data over the 24-bit file.
    ASSERT_EQ(LoadByType(converted.document, designs(), "Name.TFC", ftTfc, 8, true), 0u);
    EXPECT_EQ(converted.document.FileName, "Name.vaz");
    EXPECT_EQ(converted.document.FileType, ftVaz);
    EXPECT_EQ(converted.document.Image()->BitsPerPixel, 8);
    // An 8-bit design keeps its background as a palette index in the Windows PALETTEINDEX form,
    // 0x01000000 plus the index 1. A 24-bit design holds the colour itself.
    EXPECT_EQ(converted.document.BackgroundColor, 0x01000001u);
    EXPECT_EQ(converted.document.MaskPaintValue, 15);
}

TEST_F(DesignFiles, RoutesNotYetProvidedFailWithTheirCodes)
{
    ASSERT_TRUE(designtest::writeAll(path("drawing.svg"), "<svg/>"));
    ASSERT_TRUE(designtest::writeAll(path("style.vst"), "QV"));
    const std::tuple<const char*, uint8_t, TMessageCode> cases[] = {
        { "missing.vaz", ftVaz, ErrFileMissing }, { "missing.svg", ftSvg, ErrFileMissing },
        { "missing.dxf", ftDxf, ErrFileMissing }, { "missing.vst", ftVst, ErrFileMissing },
        { "missing.t3d", ftT3d, ErrFileMissing },
        { "drawing.svg", ftSvg, ErrOpenFile }, { "style.vst", ftVst, ErrOpenFile },
        { "drawing.svg", ftPng, ErrReadFile },  // no raster format in it
    };
    // A missing file is reported as missing even for types that cannot be opened, so that check
    // comes before the choice of route. In no case may the target take on the name of a file that
    // failed to load.
    for (const auto& [name, type, code] : cases) {
        Design target;
        EXPECT_EQ(LoadByType(target.document, designs(), name, type, 24, false), code) << name;
        EXPECT_EQ(target.document.FileName, "") << name;
    }
    Design windowless;
    windowless.document.Palette = nullptr;
    // No x.vaz has been written in this test, yet the code is not ErrFileMissing: the check for a
    // palette comes before the look at the disk.
    EXPECT_EQ(LoadByType(windowless.document, designs(), "x.vaz", ftVaz, 8, false), ErrNoMemory);
    design.create(8, 8, 8);
    EXPECT_EQ(SaveToFile(design.document, designs(), "x.vst", 2, ftVst), ErrWriteFile);
    EXPECT_FALSE(QFile::exists(path("x.vst")));
}

} // namespace
