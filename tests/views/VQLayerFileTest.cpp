// The layer section of the design file: the writer's bytes for each file
// version, round trips of 8- and 24-bit designs, and truncated or hostile
// sections that must fail cleanly and leave the view as it was.
#include "ViewTestSupport.h"

#include "imaging/CompressedBlock.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace viewtest;

namespace {

// Default design size for load() and the larger round trips. The rectangle test relies on it: 100
// + 200 fits into 600 columns, while a rectangle starting at column 500 and 200 wide would end at
// 700 and must be refused.
constexpr int32_t FileW = 600;
constexpr int32_t FileH = 500;

// Ties writer and reader together: section() turns a view into bytes, load() reads such bytes into
// another view, and body() and u32() build the expected bytes by hand. Views are locals of the
// tests, so they are destroyed before the scratch folder and the palette held here.
class VQLayerFileTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // A failed write is recorded as a test failure but does not stop the test; the bytes written
    // so far are still returned.
    static QByteArray section(VQLayerImage& view, int32_t version)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(view.SaveToLayerFile(buffer, version));
        return buffer.data();
    }

    // Takes the expected pixel bytes from the bitmap's own writer, so the layout tests pin the
    // fields around a body and its place in the record, not the compression itself. Versions below
    // 300 ask for the old form of body through the last argument.
    static QByteArray body(TUnionBitmap& image, int32_t version)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.SaveToStream(buffer, StorageModeZlib, version < 300));
        return buffer.data();
    }

    // Four bytes, lowest first, whatever the host's byte order: 10 becomes 0A 00 00 00.
    static QByteArray u32(uint32_t v)
    {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }

    // Reads a section into a fresh view holding a design of the given size,
    // as the design-file reader does after the container's image body.
    bool load(VQLayerImage& view, const QByteArray& bytes, int32_t version, int bpp, int32_t width = FileW,
        int32_t height = FileH)
    {
        // The design must exist before the section is read, because the reader compares each
        // layer's size and depth with it. A false result can come from here as well as from the
        // reader, so tests of refusals also check LayerFileError.
        if (!view.Create(width, height, bpp, bpp == 8 ? 0x01000001 : 0xFFFFFF, palette.data()))
            return false;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // The buffer dies on return, so whatever the view needs later must have been taken out of
        // it by then. A 24-bit design passes no palette.
        return view.LoadFromLayerFile(buffer, version, bpp == 8 ? palette.data() : nullptr);
    }

    lumora::test::ScratchDir scratch;
    std::array<RGBQUAD, 256> palette = distinctPalette();
};

void expectSamePixels(TUnionBitmap& a, TUnionBitmap& b)
{
    // A size mismatch leaves this helper but not the calling test. The pixel comparison reports a
    // plain false, without naming the pixel that differs.
    const Pixels pa = readAll(a), pb = readAll(b);
    ASSERT_EQ(pa.width, pb.width);
    ASSERT_EQ(pa.height, pb.height);
    EXPECT_TRUE(pa.values == pb.values);
}

TEST_F(VQLayerFileTest, WriterLaysOutEveryVersion)
{
    VQLayerImage view;
    makeLayers(view, 2, 16, 8, 8, palette);
    view.Layers[0]->Name = QStringLiteral("Background");
    view.Layers[1]->Name = QString::fromUtf8("배경");
    view.Layers[1]->Visible = 0;
    // The versions lie on both sides of two changes: 299 to 300 switches the body form, 301 to 302
    // switches names from code page bytes to UTF-16.
    for (int32_t version : {299, 300, 301, 302, 303}) {
        SCOPED_TRACE(version);
        // The section opens with the layer count and the index of the current layer; here the
        // upper of two layers is current.
        QByteArray expected = u32(2) + u32(1);
        if (version >= 302) {
            // The length field counts characters, so it says 10 although 20 bytes follow. The
            // explicit 20 is needed because the literal holds zero bytes and would otherwise end
            // after the B.
            expected += u32(10) + QByteArray("B\0a\0c\0k\0g\0r\0o\0u\0n\0d\0", 20);
        } else {
            // In the older form the length counts code page bytes, which equals the character
            // count for ASCII alone: the two-character Korean name below is stored with length 4.
            expected += u32(10) + QByteArray("Background");
        }
        // Visible flag, has-mask flag, width, height and a one-byte depth. The bottom layer is
        // visible and has no mask, so its image body is directly followed by the next record.
        expected += QByteArray("\x01\x00", 2) + u32(16) + u32(8) + QByteArray("\x08", 1);
        expected += body(*view.Layers[0]->Image, version);
        // The legacy names are CP949: U+BC30 U+ACBD is B9 E8 B0 E6.
        expected += version >= 302 ? u32(2) + QByteArray("\x30\xBC\xBD\xAC", 4) : u32(4) + QByteArray("\xB9\xE8\xB0\xE6");
        expected += QByteArray("\x00\x01", 2) + u32(16) + u32(8) + QByteArray("\x08", 1);
        // A layer whose has-mask flag is set stores its mask body right behind its image body, in
        // the same form for the version.
        expected += body(*view.Layers[1]->Image, version) + body(*view.Layers[1]->Mask, version);
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(section(view, version).toHex(), expected.toHex());
    }
}

TEST_F(VQLayerFileTest, AOneLayerDesignWritesOneRecordWithoutMaskBody)
{
    VQLayerImage view;
    makeLayers(view, 1, 16, 8, 24, palette);
    const QByteArray bytes = section(view, 303);
    // The whole section is compared, so a stray mask body or trailer after the image would fail
    // too. Depth 0x18 is 24 bits.
    const QByteArray expected = u32(1) + u32(0) + u32(10) + QByteArray("B\0a\0c\0k\0g\0r\0o\0u\0n\0d\0", 20)
        + QByteArray("\x01\x00", 2) + u32(16) + u32(8) + QByteArray("\x18", 1) + body(*view.Layers[0]->Image, 303);
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST_F(VQLayerFileTest, RoundTripOfOneAndThreeLayerDesigns)
{
    for (int bpp : {8, 24})
        for (int layers : {1, 3})
            for (int32_t version : {299, 300, 303}) {
                SCOPED_TRACE(testing::Message() << bpp << " bits, " << layers << " layers, version " << version);
                VQLayerImage original;
                makeLayers(original, layers, FileW, FileH, bpp, palette);
                // Moves the three-layer design away from its initial state: the current layer
                // becomes 1 instead of the top one and a layer is hidden, so a reader that ignored
                // the stored index or flags would be noticed.
                if (layers == 3) {
                    original.Layers[1]->Name = QString::fromUtf8("무늬 1");
                    original.Layers[2]->Visible = 0;
                    original.LayerVisibleChange(2, false);
                    original.SetIndex(1);
                }
                const QByteArray bytes = section(original, version);

                VQLayerImage copy;
                ASSERT_TRUE(load(copy, bytes, version, bpp));
                EXPECT_EQ(copy.LayerFileError, 0u);
                ASSERT_EQ(copy.LayerCount(), layers);
                EXPECT_EQ(copy.CurrentIndex, original.CurrentIndex);
                // CurrentBitmap is a plain pointer into the layer list. After a load it must refer
                // to an image just read, not to the bitmap that Create made before.
                EXPECT_EQ(copy.CurrentBitmap, copy.Layers[size_t(copy.CurrentIndex)]->Image.get());
                EXPECT_TRUE(copy.FullViewDirty);
                // Only the current layer stays in memory.
                for (int i = 0; i < layers; ++i) {
                    // Counts tiles that hold memory. This has to come before the pixel comparison
                    // below, which reaches into the tiles and could change the count.
                    size_t resident = 0;
                    for (auto& tile : copy.Layers[size_t(i)]->Image->Tiles[0])
                        resident += tile->KitHandle.allocated ? 1 : 0;
                    if (i == copy.CurrentIndex)
                        EXPECT_GT(resident, 0u);
                    else
                        EXPECT_EQ(resident, 0u) << i;
                }
                for (int i = 0; i < layers; ++i) {
                    VQLayer& a = *original.Layers[size_t(i)];
                    VQLayer& b = *copy.Layers[size_t(i)];
                    EXPECT_EQ(b.Name, a.Name);
                    EXPECT_EQ(b.Visible, a.Visible);
                    EXPECT_EQ(b.HasMask, a.HasMask);
                    EXPECT_EQ(bool(b.Mask), i > 0);
                    EXPECT_EQ(b.Preview->Width, VQLayer::PreviewSide);
                    expectSamePixels(*b.Image, *a.Image);
                    // The bottom layer has no mask to compare; that the copy has masks exactly
                    // above the bottom is checked separately.
                    if (a.Mask)
                        expectSamePixels(*b.Mask, *a.Mask);
                }
                // Every layer image carries a layer id of its own.
                for (int i = 1; i < layers; ++i)
                    EXPECT_NE(copy.Layers[size_t(i)]->Image->LayerKey, copy.Layers[size_t(i - 1)]->Image->LayerKey);
            }
}

// A name at the limit of a record's form is written and read back; one past
// it is never written, so the design is never left unreadable. A Hangul
// name takes two bytes a character in the older records' code page.
TEST_F(VQLayerFileTest, NamesAtTheLimitComeBackAndLongerOnesAreNeverWritten)
{
    const QString ascii(int(VQLayer::MaxNameLength), u'n');
    const QString hangul(int(VQLayer::MaxNameLength / 2), QChar(0xAC00));
    // One character more than half the limit takes two bytes more than the half did, which is past
    // the limit in version 300. Version 303 counts characters, so there the same name is far below
    // it.
    const QString hangulPast = hangul + QChar(0xAC00);
    const struct {
        QString name;
        int32_t version;
        bool written;
    } cases[] = {
        { ascii, 303, true },
        { ascii, 300, true },
        { ascii + u'n', 303, false },
        { ascii + u'n', 300, false },
        { hangul, 300, true },
        { hangulPast, 303, true },
        { hangulPast, 300, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name.size() << " characters, version " << c.version);
        VQLayerImage original;
        makeLayers(original, 2, 16, 8, 8, palette);
        // The name goes on the upper layer, so the record before it is valid and the refusal has
        // to come from a later record.
        original.Layers[1]->Name = c.name;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_EQ(original.SaveToLayerFile(buffer, c.version), c.written);
        if (!c.written)
            continue;
        VQLayerImage copy;
        // The size must be given here: with load()'s default of 600 x 500 the 16 x 8 layers would
        // be refused.
        ASSERT_TRUE(load(copy, buffer.data(), c.version, 8, 16, 8));
        ASSERT_EQ(copy.LayerCount(), 2);
        EXPECT_EQ(copy.Layers[1]->Name, c.name);
    }
}

TEST_F(VQLayerFileTest, ARectangleSectionHoldsLayersOfTheRectanglesSize)
{
    VQLayerImage original;
    makeLayers(original, 2, FileW, FileH, 8, palette);
    const QRect rect(100, 50, 200, 120);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(original.SaveToLayerFile(buffer, rect, 303));
    // Columns would reach 700 of 600 and rows 600 of 500. The refused call shares the buffer with
    // the good section, which is read from its start afterwards and must still load.
    EXPECT_FALSE(original.SaveToLayerFile(buffer, QRect(500, 400, 200, 200), 303));  // not inside the design

    VQLayerImage copy;
    // The receiving design has the rectangle's size, since the layers in the section are 200 x 120
    // and not 600 x 500.
    ASSERT_TRUE(load(copy, buffer.data(), 303, 8, rect.width(), rect.height()));
    ASSERT_EQ(copy.LayerCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const Pixels whole = readAll(*original.Layers[size_t(i)]->Image);
        const Pixels part = readAll(*copy.Layers[size_t(i)]->Image);
        ASSERT_EQ(part.width, 200);
        ASSERT_EQ(part.height, 120);
        // Samples every seventh row and third column. Part pixel (0, 0) must equal whole pixel
        // (100, 50), and the last sample (198, 119) must equal (298, 169).
        for (int32_t y = 0; y < 120; y += 7)
            for (int32_t x = 0; x < 200; x += 3)
                ASSERT_EQ(part.at(x, y), whole.at(x + 100, y + 50));
    }
}

TEST_F(VQLayerFileTest, ABottomLayerExchangedUpReadsBackAsItLooks)
{
    VQLayerImage original;
    makeLayers(original, 3, FileW, FileH, 8, palette);
    ASSERT_TRUE(original.ExchangeLayer(0, 1));  // the layer without a mask is now above the bottom
    ASSERT_FALSE(original.Layers[1]->Mask);
    // Composed from layers 0 to 2 before saving, as the reference for the copy.
    const Pixels picture = referenceCompose(original, 0, 2, 1);

    VQLayerImage copy;
    ASSERT_TRUE(load(copy, section(original, 303), 303, 8));
    ASSERT_EQ(copy.LayerCount(), 3);
    // The top layer took no part in the exchange and must come back exactly. The two exchanged
    // layers are judged by the composed picture alone, so their stored form may differ as long as
    // the look does not.
    expectSamePixels(*copy.Layers[2]->Image, *original.Layers[2]->Image);
    expectSamePixels(*copy.Layers[2]->Mask, *original.Layers[2]->Mask);
    EXPECT_TRUE(referenceCompose(copy, 0, 2, 1).values == picture.values);
}

// ---- hostile sections ---------------------------------------------------------------------

struct Hostile {
    const char* name;
    int32_t version;
    // Damages a private copy of a good section in place, by cutting it or overwriting a field.
    std::function<void(QByteArray&)> spoil;
    // False reads the section into a 24-bit design without a palette; that case leaves the bytes
    // intact and relies on the mismatch alone.
    bool withPalette = true;
};

// Overwrites four existing bytes and never extends the array, so offset + 4 must lie within it.
// The non-const data() detaches a shared array, which keeps the good section unchanged for the
// following cases.
void put32(QByteArray& bytes, int offset, uint32_t value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// What the view holds before a failed read, and must still hold after it.
uint32_t marker(int32_t x)
{
    // Column 5 gives 5 * 11 + 3 = 58. The result stays within one byte, so it is valid as a
    // palette index and as a 24-bit value.
    return uint32_t(x * 11 + 3) & 0xFF;
}

TEST_F(VQLayerFileTest, TruncatedAndHostileSectionsFailAndLeaveTheViewAsItWas)
{
    VQLayerImage source;
    makeLayers(source, 2, 16, 8, 8, palette);
    const QByteArray good303 = section(source, 303);
    const QByteArray good299 = section(source, 299);
    // Version 303: name at 12 (20 bytes), visible 32, has-mask 33, width 34,
    // height 38, depth 42, body from 43. Version 299: name 10 bytes, then
    // visible 22, has-mask 23, width 24, height 28, depth 32, body from 33.
    const Hostile cases[] = {
        {"empty", 303, [](QByteArray& b) { b.clear(); }},
        {"count only", 303, [](QByteArray& b) { b.truncate(4); }},
        {"inside the name length", 303, [](QByteArray& b) { b.truncate(10); }},
        {"inside the name", 303, [](QByteArray& b) { b.truncate(20); }},
        {"before the depth", 303, [](QByteArray& b) { b.truncate(42); }},
        {"inside the first body", 303, [](QByteArray& b) { b.truncate(60); }},
        {"last byte missing", 303, [](QByteArray& b) { b.chop(1); }},
        {"old body cut", 299, [](QByteArray& b) { b.truncate(40); }},
        {"old last byte missing", 299, [](QByteArray& b) { b.chop(1); }},
        {"no layers", 303, [](QByteArray& b) { put32(b, 0, 0); }},
        {"a hundred layers", 303, [](QByteArray& b) { put32(b, 0, 100); }},
        {"all the layers there are", 303, [](QByteArray& b) { put32(b, 0, 0xFFFFFFFF); }},
        {"current past the count", 303, [](QByteArray& b) { put32(b, 4, 2); }},
        {"current far out", 303, [](QByteArray& b) { put32(b, 4, 0x80000000); }},
        {"name longer than the file", 303, [](QByteArray& b) { put32(b, 8, 0x7FFFFFFF); }},
        {"name beyond the bound", 303, [](QByteArray& b) { put32(b, 8, VQLayer::MaxNameLength + 1); }},
        {"old name longer than the file", 299, [](QByteArray& b) { put32(b, 8, 0xFFFFFFF0); }},
        {"width not the design's", 303, [](QByteArray& b) { put32(b, 34, 17); }},
        {"height zero", 303, [](QByteArray& b) { put32(b, 38, 0); }},
        {"negative width", 303, [](QByteArray& b) { put32(b, 34, uint32_t(-16)); }},
        {"huge width", 299, [](QByteArray& b) { put32(b, 24, 1u << 30); }},
        {"depth 16", 303, [](QByteArray& b) { b[42] = 16; }},
        {"full colour in a palette design", 303, [](QByteArray& b) { b[42] = 24; }},
        {"palette layer in a full-colour design", 303, [](QByteArray&) {}, false},
        {"tiled body of another tile size", 303, [](QByteArray& b) { put32(b, 43, 512); }},
        {"old body of a wrong length", 299, [](QByteArray& b) { put32(b, 33, 100); }},
        {"old body longer than the bitmap", 299, [](QByteArray& b) { put32(b, 33, 0x7FFFFFFF); }},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.version >= 300 ? good303 : good299;
        c.spoil(bytes);
        VQLayerImage view;
        // Same size as the good section, so a refusal comes from the spoiled field or, in the
        // palette case, from the depth.
        ASSERT_TRUE(view.Create(16, 8, c.withPalette ? 8 : 24, 0xFFFFFF, palette.data()));
        fill(*view.CurrentBitmap, [](int32_t x, int32_t) { return marker(x); });
        TUnionBitmap* image = view.CurrentBitmap;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_FALSE(view.LoadFromLayerFile(buffer, c.version, c.withPalette ? palette.data() : nullptr));
        EXPECT_EQ(view.LayerFileError, ErrReadFile);
        // The section describes two layers, so a count of one shows that no layer read before the
        // failure was kept. The pointer checks that follow require the very same bitmap object,
        // not an equal copy.
        ASSERT_EQ(view.LayerCount(), 1);
        EXPECT_EQ(view.CurrentIndex, 0);
        EXPECT_EQ(view.CurrentBitmap, image);
        EXPECT_EQ(view.Bitmap, image);
        EXPECT_EQ(view.Layers[0]->Image.get(), image);
        EXPECT_EQ(pixel(*image, 5, 3), marker(5));
    }
}

TEST_F(VQLayerFileTest, AnOldBodyTooShortForItsBitmapIsRefusedBeforeItIsAllocated)
{
    // A 4000 x 4000 design claims a whole-bitmap body of 16 MB in ten bytes.
    QByteArray bytes = u32(1) + u32(0) + u32(1) + QByteArray("L") + QByteArray("\x01\x00", 2) + u32(4000)
        + u32(4000) + QByteArray("\x08", 1) + u32(10) + QByteArray(10, '\x78');
    VQLayerImage view;
    // The design is given the claimed 4000 x 4000, so the size check passes and the body length of
    // 10 is what remains wrong.
    EXPECT_FALSE(load(view, bytes, 299, 8, 4000, 4000));
    // Separates a refusal by the reader from a failed Create, for which load() returns false as
    // well.
    EXPECT_EQ(view.LayerFileError, ErrReadFile);
    EXPECT_EQ(view.LayerCount(), 1);
}

} // namespace
