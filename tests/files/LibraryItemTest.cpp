// Library item files: round trips of the four item shapes, keywords, size
// texts, the thumbnail fit, and files cut short or lying about their counts.
#include "files/AtomicFile.h"
#include "files/LibraryData.h"
#include "files/SarvikFile.h"
#include "files/SarvikFileDetail.h"
#include "imaging/CompressedBlock.h"
#include "platform/BinaryStream.h"

#include "DesignTestSupport.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>

namespace {

using namespace LibraryData;
using designtest::pixel8;
using designtest::pixels;
using designtest::readAll;
using designtest::writeAll;

// Saves canvases as library item files and reads them back whole, as a record only, or as a
// thumbnail. An item starts with a four-byte kind and a record holding size and keywords; in a
// bitmap item a container with palette and picture follows, and several tests cut, patch or join
// these pieces to see what the readers refuse. SaveCanvasItem returns 0 on success while the
// loaders return null on failure, so the pointer is asserted before it is cast to the bitmap or
// vector type. The fixture supplies file paths and a painting with known colour counts.
struct LibraryItem : ::testing::Test, designtest::Folders {
    QString item(const QString& name) const { return path(name); }

    // An 8-bit design whose pixels are mostly index 40, a 5-wide column of
    // 17 and one pixel of 9.
    void paintFewColours(designtest::Design& design)
    {
        // On a 20 by 10 canvas this leaves 149 pixels of index 40, 50 of index 17 and 1 of index
        // 9; the counts differ, so the order by use is fixed. The later fills overwrite the first,
        // so their order matters. The top byte 0x01 marks a palette index, and right and bottom
        // edges are exclusive.
        TUnionBitmap& image = *design.document.Image();
        image.FillRect(0x01000000 | 40, 0, 0, image.Width, image.Height);
        image.FillRect(0x01000000 | 17, 0, 0, 5, image.Height);
        image.FillRect(0x01000000 | 9, 7, 3, 8, 4);
    }
};

TEST_F(LibraryItem, EightBitItemComesBackWithItsPaletteRearrangedByUse)
{
    designtest::Design design;
    design.create(20, 10, 8);
    paintFewColours(design);
    ASSERT_EQ(SaveCanvasItem(design.document, item("few.tlf"), { "leaf" }, false), 0u);

    std::unique_ptr<LibData> read = LoadItemData(item("few.tlf"));
    ASSERT_TRUE(read);
    auto* bitmap = dynamic_cast<LibraryBitmapData*>(read.get());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->Record->BitsPerPixel, 8);
    EXPECT_EQ(bitmap->Record->Width, 20);
    EXPECT_EQ(bitmap->Image->Width, 20);
    EXPECT_EQ(bitmap->Image->Height, 10);
    // Most used first, from entry 2 on.
    EXPECT_EQ(pixel8(*bitmap->Image, 10, 0), 2);
    EXPECT_EQ(pixel8(*bitmap->Image, 0, 0), 3);
    EXPECT_EQ(pixel8(*bitmap->Image, 7, 3), 4);
    // Pixels and palette have to be rearranged together: the colour of old slot 40 must now lie in
    // slot 2, or the picture would change its look.
    EXPECT_EQ(bitmap->Palette->GetColorRef(2), design.palette.GetColorRef(40));
    EXPECT_EQ(bitmap->Palette->GetColorRef(3), design.palette.GetColorRef(17));
    EXPECT_EQ(bitmap->Palette->GetColorRef(4), design.palette.GetColorRef(9));
    // Three colours from entry 2 on end at entry 4, so this number is the last entry in use, not
    // the number of colours found.
    EXPECT_EQ(bitmap->Record->ColorCount, bitmap->Palette->GetUseColor());
    EXPECT_EQ(bitmap->Record->ColorCount, 4);
    // The canvas itself is not rearranged.
    EXPECT_EQ(pixel8(*design.document.Image(), 10, 0), 40);
}

TEST_F(LibraryItem, FullColourItemOfAWorkAreaHoldsThatRectangle)
{
    designtest::Design design;
    design.create(40, 30, 24);
    design.document.CanvasSize.DPI = 150;
    // Right and bottom edges lie outside the area: 17 - 5 = 12 wide and 13 - 4 = 9 high.
    design.selectRect(5, 4, 17, 13);
    ASSERT_EQ(SaveCanvasItem(design.document, item("region.tlf"), {}, false), 0u);

    std::unique_ptr<LibData> read = LoadItemData(item("region.tlf"));
    ASSERT_TRUE(read);
    auto& bitmap = dynamic_cast<LibraryBitmapData&>(*read);
    ASSERT_EQ(bitmap.Image->Width, 12);
    ASSERT_EQ(bitmap.Image->Height, 9);
    EXPECT_EQ(bitmap.Record->DPI, 150);
    EXPECT_FALSE(bitmap.Record->Keywords) << "no keywords: no keyword list";
    TUnionBitmap& canvas = *design.document.Image();
    // Samples columns 0, 5 and 10 of rows 0, 4 and 8. Item pixel (0, 0) is canvas pixel (5, 4),
    // hence the offsets.
    for (int32_t y = 0; y < 9; y += 4)
        for (int32_t x = 0; x < 12; x += 5)
            EXPECT_EQ(bitmap.Image->GetPixel(x, y), canvas.GetPixel(x + 5, y + 4)) << x << "," << y;
    // Written again from memory, the item reads the same.
    ASSERT_EQ(read->SaveToFile(item("again.tlf")), 0u);
    std::unique_ptr<LibData> again = LoadItemData(item("again.tlf"));
    ASSERT_TRUE(again);
    EXPECT_EQ(pixels(*dynamic_cast<LibraryBitmapData&>(*again).Image), pixels(*bitmap.Image));
}

TEST_F(LibraryItem, VectorItemsKeepTheirObjectsAndAnEmptyBlockStaysAnItem)
{
    // hasObjects is the result expected from ReadFromFile, not whether the item loads: both cases
    // must load.
    struct Case {
        const char* name;
        int32_t count;
        bool hasObjects;
    };
    const Case cases[] = {
        { "objects.tlf", 2, true },
        { "empty.tlf", 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        designtest::Design design;
        design.create(30, 20, 8);
        for (int i = 0; i < c.count; ++i)
            designtest::addVectorPath(design.document, 10 * i);
        ASSERT_EQ(SaveCanvasItem(design.document, item(c.name), { "line" }, true), 0u);

        std::unique_ptr<LibData> read = LoadItemData(item(c.name));
        ASSERT_TRUE(read);
        auto& vector = dynamic_cast<LibraryVectorData&>(*read);
        EXPECT_EQ(vector.Record->Extra, 180);
        EXPECT_EQ(vector.Record->Width, 30);
        ASSERT_EQ(vector.Objects.Objects.size(), size_t(c.count));
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(vector.Objects.Objects[size_t(i)]->Points, design.document.VectorStore.Objects[size_t(i)]->Points);
        QFile file(item(c.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Steps over the four-byte kind, since ReadFromFile expects to stand at the record.
        file.seek(4);
        LibraryVectorData again;
        // False tells of a block without objects, not of a damaged file, as the same item loaded
        // above. A caller that took it for a failure would lose empty vector items.
        EXPECT_EQ(again.ReadFromFile(file), c.hasObjects);
    }
}

TEST_F(LibraryItem, KeywordsContainedInAnEarlierOneAreDropped)
{
    LibraryTag tag;
    // Containment is case-sensitive: flow lies inside flower and is dropped, while Flow does not
    // and stays as entry 1.
    tag.Add("flower");
    tag.Add("flow");
    tag.Add("Flow");
    ASSERT_EQ(tag.Count(), 2);
    EXPECT_EQ(tag.Get(1), "Flow");
    // An index past the end or below zero gives the text "0" instead of failing; 2 is the first
    // index past the two keywords.
    EXPECT_EQ(tag.Get(2), "0");
    EXPECT_EQ(tag.Get(-1), "0");

    designtest::Design design;
    design.create(8, 8, 24);
    // The same rule holds through a save and a load: three keywords go in and two come back.
    ASSERT_EQ(SaveCanvasItem(design.document, item("tags.tlf"), { "flower", "flow", "rose" }, false), 0u);
    std::unique_ptr<FileInfo> info = LoadItemInfo(item("tags.tlf"));
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->Keywords);
    EXPECT_EQ(info->Keywords->Texts, QStringList({ "flower", "rose" }));
    EXPECT_EQ(info->FileName, item("tags.tlf"));
}

// Every keyword kept or dropped as comparing it with each earlier one would
// decide, on keyword sets drawn from a small alphabet so that many are
// contained in others.
TEST_F(LibraryItem, KeywordIndexAgreesWithComparingEveryEarlierKeyword)
{
    // The fixed seed gives the same words in every run, so a failing round can be repeated. The
    // unsigned product may wrap, and the upper 16 bits are taken because the low bits of such a
    // generator repeat quickly.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int round = 0; round < 200; ++round) {
        LibraryTag tag;
        QStringList expected;
        const int count = 1 + int(next(30));
        for (int i = 0; i < count; ++i) {
            QString word;
            // Length 0 can occur. An empty word is contained in any earlier keyword and is
            // dropped, but as the very first word it is kept, as nothing precedes it.
            const int length = int(next(7));
            for (int k = 0; k < length; ++k)
                word += QChar(u"abcA\u4e00"[next(5)]);
            // The plain search that serves as reference. It looks at kept keywords only, which is
            // enough: a dropped word lies inside a kept one, and so does anything contained in the
            // dropped word.
            const bool contained = std::any_of(expected.begin(), expected.end(),
                [&word](const QString& earlier) { return earlier.contains(word, Qt::CaseSensitive); });
            if (!contained)
                expected << word;
            tag.Add(word);
            // Comparing the whole list after each Add stops the test at the first wrong decision,
            // before later keywords can hide it.
            ASSERT_EQ(tag.Texts, expected) << "round " << round << ", keyword " << i;
        }
        // Contains is also asked about words that were never added. The first word added is kept,
        // so the list is not empty here and an empty probe counts as contained.
        for (int probe = 0; probe < 20; ++probe) {
            QString word;
            for (int k = int(next(4)); k > 0; --k)
                word += QChar(u"abcA"[next(4)]);
            const bool contained = std::any_of(expected.begin(), expected.end(),
                [&word](const QString& earlier) { return earlier.contains(word, Qt::CaseSensitive); });
            EXPECT_EQ(tag.Contains(word), contained) << word.toStdString();
        }
    }
}

// A header of 50,000 keywords, none inside another, is saved and read back
// in a small part of the time comparing each with every earlier one takes
// (about 20 seconds); measured in processor time, so a busy machine does
// not count.
TEST_F(LibraryItem, ManyKeywordsReadInLinearTime)
{
    QStringList words;
    // Padding to six digits makes each word seven characters long, from w000000 to w049999.
    // Different words of equal length cannot contain each other, so none may be dropped.
    for (int i = 0; i < 50000; ++i)
        words << QStringLiteral("w%1").arg(i, 6, 10, QLatin1Char('0'));
    designtest::Design design;
    design.create(8, 8, 24);
    // The word list is built before the clock starts; the span takes in one save and one load.
    const std::clock_t started = std::clock();
    ASSERT_EQ(SaveCanvasItem(design.document, item("many.tlf"), words, false), 0u);
    std::unique_ptr<FileInfo> info = LoadItemInfo(item("many.tlf"));
    const double seconds = double(std::clock() - started) / CLOCKS_PER_SEC;
    ASSERT_TRUE(info && info->Keywords);
    EXPECT_EQ(info->Keywords->Texts, words);
    // Comparing all pairs would take about 1.25 billion comparisons. The limit only has to tell
    // that from linear work, so it leaves room for slow machines.
    EXPECT_LT(seconds, 3.0);
}

TEST_F(LibraryItem, SizeTextsInEachUnit)
{
    BitmapInfo full;
    full.SetWidth(300);
    full.SetHeight(200);
    full.SetBitsPerPixel(24);
    BitmapInfo eight;
    eight.SetWidth(300);
    eight.SetHeight(200);
    eight.SetBitsPerPixel(8);
    eight.SetColorCount(12);
    VectorInfo vector;
    vector.SetWidth(300);
    vector.SetHeight(200);
    // Unit 2 gives centimetres, 1 inches and 0 pixels: 300 pixels at 150 dpi are 2.00 inches or 2
    // * 2.54 = 5.08 cm. The brackets hold F for 24-bit records and the colour count for 8-bit
    // ones; vector records have none. The dpi passed in decides, not the record's own, which at
    // 160 would give 4.76 cm.
    struct Case {
        const FileInfo* info;
        int unit;
        int dpi;
        const char* text;
    } const cases[] = {
        { &full, 2, 150, "5.08 x 3.39 (F)" },
        { &full, 1, 150, "2.00 x 1.33 (F)" },
        { &full, 0, 150, "300 x 200 (F)" },
        { &eight, 2, 150, "5.08 x 3.39 (12)" },
        { &vector, 2, 150, "5.08 x 3.39" },
        { &vector, 0, 72, "300 x 200" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.info->GetSizeText(c.unit, c.dpi), QString::fromLatin1(c.text));
    EXPECT_EQ(FileInfo().GetSizeText(2, 150), "0");
    EXPECT_EQ(BitmapInfo().DPI, 160) << "a record never read";
}

TEST_F(LibraryItem, WideAreaThumbnailIsCentredBetweenWhiteBands)
{
    designtest::Design design;
    design.create(300, 200, 24);
    design.document.Image()->FillRect(0x000000, 0, 0, 300, 200);
    // The area is 260 by 130. Fitted into 130 by 130 it is halved to 130 by 65, and the 65 rows
    // left over split into 32 above and 33 below, so the picture takes rows 32 to 96.
    design.selectRect(10, 20, 270, 150);
    ASSERT_EQ(SaveCanvasItem(design.document, item("wide.tlf"), {}, false), 0u);
    std::unique_ptr<TSarvikBitmap> thumb = LoadItemThumbnail(item("wide.tlf"));
    ASSERT_TRUE(thumb);
    ASSERT_EQ(thumb->Width, 130);
    ASSERT_EQ(thumb->Height, 130);
    // The probes stand on either side of both borders, 31 and 32, then 96 and 97. The mask drops
    // the top byte, which is not part of the colour.
    EXPECT_EQ(thumb->GetPixel(65, 31) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(thumb->GetPixel(65, 32) & 0xFFFFFF, 0u);
    EXPECT_EQ(thumb->GetPixel(0, 96) & 0xFFFFFF, 0u);
    EXPECT_EQ(thumb->GetPixel(129, 96) & 0xFFFFFF, 0u);
    EXPECT_EQ(thumb->GetPixel(65, 97) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(LibraryItem, OtherKindsAndMissingFilesGiveNothing)
{
    // The kind is stored low byte first, so these four bytes read as 3.
    ASSERT_TRUE(writeAll(item("kind3.tlf"), QByteArray::fromHex("03000000") + QByteArray(200, 0)));
    EXPECT_FALSE(LoadItemData(item("kind3.tlf")));
    EXPECT_FALSE(LoadItemInfo(item("kind3.tlf")));
    EXPECT_FALSE(LoadItemThumbnail(item("kind3.tlf")));
    EXPECT_FALSE(LoadItemData(item("missing.tlf")));
}

// Every cut of a good file, and counts that claim more than the file holds,
// are refused without a crash or a huge allocation.
TEST_F(LibraryItem, TruncatedAndLyingFilesAreRefused)
{
    for (bool vector : { false, true }) {
        designtest::Design design;
        design.create(24, 16, vector ? 24 : 8);
        designtest::addVectorPath(design.document, 1);
        const QString good = item(vector ? "good-v.tlf" : "good-b.tlf");
        ASSERT_EQ(SaveCanvasItem(design.document, good, { "a", "b" }, vector), 0u);
        const QByteArray bytes = readAll(good);
        ASSERT_TRUE(LoadItemData(good));
        const qsizetype last = bytes.size();
        // Lengths 0 to 64 are tried one by one, then steps of 97 follow: 161, 258 and so on. The
        // full length is left out because the whole file loads, as asserted just before.
        for (qsizetype cut = 0; cut < last; cut += (cut < 64 ? 1 : 97)) {
            ASSERT_TRUE(writeAll(item("cut.tlf"), bytes.left(cut)));
            EXPECT_FALSE(LoadItemData(item("cut.tlf"))) << "cut at " << cut << (vector ? " vector" : " bitmap");
        }
    }
    // Keyword count and keyword length far beyond the file.
    QByteArray head;
    QBuffer buffer(&head);
    buffer.open(QIODevice::WriteOnly);
    platform::BinaryWriter out(buffer);
    // The first number is the kind and the last two are width and height. head ends where the
    // keyword count is expected, so each forged file below appends its own.
    for (int32_t v : { 1, 1, 10, 10 })
        out.i32(v);
    for (uint32_t count : { 0x7FFFFFFFu }) {
        // fromRawData only points at count; joining it to head copies the bytes while count is
        // still alive. The file claims 2147483647 keywords with 64 bytes behind them.
        ASSERT_TRUE(writeAll(item("count.tlf"), head + QByteArray::fromRawData(reinterpret_cast<const char*>(&count), 4)
                + QByteArray(64, 0)));
        EXPECT_FALSE(LoadItemInfo(item("count.tlf")));
    }
    // A believable count of one, then a length of 0x7FFFFFFF, low byte first, with 64 bytes to
    // back it. The length has to be checked against the file separately from the count.
    const QByteArray longKeyword = QByteArray::fromHex("01000000" "ffffff7f") + QByteArray(64, 'x');
    ASSERT_TRUE(writeAll(item("long.tlf"), head + longKeyword));
    EXPECT_FALSE(LoadItemInfo(item("long.tlf")));
    EXPECT_FALSE(LoadItemData(item("long.tlf")));
}

// Where the record ends and the item's container begins.
qint64 containerStart(const QString& path)
{
    // The result is also the length of everything before the container, so a caller can cut the
    // item there. It is -1 when the file cannot be opened or the record is refused.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    platform::BinaryReader in(file);
    // Reads the kind and drops it, because the record starts right behind it.
    in.i32();
    BitmapInfo record;
    return record.ReadFromFile(file) ? file.pos() : -1;
}

// The container of a blank 8-bit picture: its tiles all marked blank, so a
// picture of any size takes a few kilobytes.
QByteArray blankContainer(int32_t width, int32_t height)
{
    // A failing step gives an empty array, which callers can test with isEmpty. Width and height
    // go into both the image and the header's canvas size, and the two have to match.
    TPalette palette;
    TUnionBitmap image;
    const std::array<RGBQUAD, 256> quads = designfile::PaletteQuads(palette);
    if (!image.Create(width, height, quads.data(), 8))
        return {};
    DesignFileHeader header;
    header.SetVersion(DesignVersionCurrent);
    SetCanvasSize(header.CanvasSize, pkCustom, width, height);
    header.BitsPerPixel = 8;
    header.Storage = StorageModeZlib;
    TSarvikBitmap tag;
    // The container carries a thumbnail beside the picture; this one is what LoadItemThumbnail
    // finds in an item joined from it.
    if (!tag.Create(TagWidth, TagHeight, nullptr, 24))
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A nonzero result means success here, the opposite of SaveCanvasItem.
    return SaveToSarvikFile(buffer, palette, header, nullptr, &image, tag) ? bytes : QByteArray();
}

// A small item whose container declares a large blank picture: the record's
// size and the container's disagree, and the item is refused before the
// picture is made. An item whose record tells of that picture still opens.
TEST_F(LibraryItem, AContainerOfAnotherSizeThanTheRecordIsRefusedBeforeItsImage)
{
    designtest::Design small;
    small.create(26, 14, 8);
    ASSERT_EQ(SaveCanvasItem(small.document, item("small.tlf"), { "leaf" }, false), 0u);
    const qint64 head = containerStart(item("small.tlf"));
    ASSERT_GT(head, 0);
    // Keeps the front of a good item, with its size of 26 by 14, and drops its container.
    const QByteArray record = readAll(item("small.tlf")).left(head);
    const QByteArray large = blankContainer(40000, 40000);
    ASSERT_FALSE(large.isEmpty());
    ASSERT_LT(large.size(), 64 * 1024);
    ASSERT_TRUE(writeAll(item("lying.tlf"), record + large));

    // At one byte a pixel the declared picture would take 1.6 billion bytes. The tight time limit
    // is what shows that the sizes are compared before the image is made; a null result alone
    // would not.
    const std::clock_t start = std::clock();
    EXPECT_FALSE(LoadItemData(item("lying.tlf")));
    EXPECT_LT(double(std::clock() - start) / CLOCKS_PER_SEC, 0.02);
    // Without its picture the record still lists the item.
    std::unique_ptr<FileInfo> info = LoadItemInfo(item("lying.tlf"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Width, 26);
    EXPECT_TRUE(LoadItemThumbnail(item("lying.tlf")));

    // The same picture under a record of its size: a large item opens.
    QByteArray honest = record;
    QBuffer buffer(&honest);
    buffer.open(QIODevice::ReadWrite);
    // Width and height stand at bytes 8 and 12 of the item. Overwriting just these eight bytes
    // keeps the record's length and keywords, so the container still follows where the reader
    // expects it.
    buffer.seek(8);
    platform::BinaryWriter out(buffer);
    out.i32(4000);
    out.i32(3000);
    buffer.close();
    ASSERT_TRUE(writeAll(item("large.tlf"), honest + blankContainer(4000, 3000)));
    std::unique_ptr<LibData> opened = LoadItemData(item("large.tlf"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(dynamic_cast<LibraryBitmapData&>(*opened).Image->Width, 4000);
}

TEST_F(LibraryItem, AFileThatCannotBeMadeOrWrittenLeavesTheOldOne)
{
    designtest::Design design;
    design.create(16, 16, 24);
    // The folder does not exist, so no file can be made; this has its own code, apart from the one
    // for a failed write below.
    EXPECT_EQ(SaveCanvasItem(design.document, scratch.file("no/such/folder/x.tlf"), {}, false), 0x40000100u);

    const QString target = item("kept.tlf");
    ASSERT_TRUE(writeAll(target, "old item"));
    // The budget stays in force until it is set back to -1. The check in between is an EXPECT,
    // which carries on after a failure, so the reset is reached either way.
    SetAtomicWriteBudget(40);
    EXPECT_EQ(SaveCanvasItem(design.document, target, {}, false), 0x40000105u);
    SetAtomicWriteBudget(-1);
    EXPECT_EQ(readAll(target), QByteArray("old item"));
    // Comparing the full listing catches a leftover file under whatever name it has.
    EXPECT_EQ(QDir(designs()).entryList(QDir::Files), QStringList({ "kept.tlf" })) << "no temporary file left";
}

TEST_F(LibraryItem, MergedColoursStopAt250)
{
    // 200 + 50 fills the canvas to exactly 250 and is accepted, 200 + 51 is refused and changes
    // nothing, and an item without colours succeeds without a change.
    struct Case {
        int canvasUse;
        int itemUse;
        TMessageCode code;
        int useAfter;
    } const cases[] = {
        { 200, 50, 0, 250 },
        { 200, 51, 0xC0000001u, 200 },
        { 10, 0, 0, 10 },
    };
    TPalette item;
    designtest::fillPalette(item);
    for (const Case& c : cases) {
        TPalette canvas;
        canvas.SetUseColor(uint16_t(c.canvasUse));
        // Read before the merge. The slot after the last one in use is where the item's entry 1
        // must land, entry 201 when 200 are in use, and it must keep this colour when nothing is
        // merged.
        const uint32_t before = canvas.GetColorRef(c.canvasUse + 1);
        EXPECT_EQ(MergeItemColors(canvas, item, c.itemUse), c.code);
        EXPECT_EQ(canvas.GetUseColor(), c.useAfter);
        if (c.code == 0 && c.itemUse > 0)
            EXPECT_EQ(canvas.GetColorRef(c.canvasUse + 1), item.GetColorRef(1));
        else
            EXPECT_EQ(canvas.GetColorRef(c.canvasUse + 1), before);
    }
}

} // namespace
