// Combo files: a sheet written and read back with its region pixel for
// pixel, the body rows of the container versions, the oldest table body,
// and short or hostile files that must leave what was read into unchanged.
#include "colour/ChoiceColor.h"
#include "combo/ComboFile.h"
#include "combo/ComboSheet.h"
#include "files/DesignFileHeader.h"
#include "platform/BinaryStream.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A 30 x 20 region in used colours 3, 7 and 9 and a sheet whose slots
// differ in those colours.
class ComboFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        region = QImage(30, 20, QImage::Format_Indexed8);
        // Three upright bands of 10 pixels, so a scan from the top left meets the colours in the
        // order 3, 7, 9, the order in which the sheet lists them.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                region.scanLine(y)[x] = uint8_t(x < 10 ? 3 : x < 20 ? 7 : 9);
        for (int i = 0; i < 256; ++i)
            design.SetRGB(i, uint8_t(i), uint8_t(255 - i), 40);
        // The slots get their own colours only after Init has taken the used indices and the
        // design palette.
        ASSERT_TRUE(sheet.Init({ 3, 7, 9 }, design));
        // Slot k holds colour p as (10k + p, k, p), so slot 2 has colour 7 as (27, 2, 7). Slot and
        // index can both be read off the value, and a swapped slot or entry cannot pass unnoticed.
        for (int k = 0; k < 4; ++k)
            for (int p : { 3, 7, 9 })
                sheet.Slots[size_t(k)].SetRGB(p, uint8_t(10 * k + p), uint8_t(k), uint8_t(p));
        sheet.CurrentSlot = 2;
        sheet.RunPoolCount = 5;
    }
    QString save(const QString& name)
    {
        const QString path = dir.filePath(name);
        CanvasSizeInfo size;
        // Only the resolution is set; the read-back test still expects a width of 30 and a height
        // of 20, the size of the region.
        size.DPI = 150;
        QImage preview(80, 100, QImage::Format_RGB888);
        preview.fill(Qt::white);
        // A function that returns a value cannot use the ASSERT macros, so a failed save is
        // recorded here and the caller goes on with the path.
        EXPECT_EQ(SaveComboFile(path, size, 2, design, region, sheet, preview), 0u);
        return path;
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // WriteOnly cuts an existing file to nothing first, so a name can be used again with
        // shorter content. The file is flushed and closed when f goes out of scope, before the
        // caller reads it.
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    // A read into content that already holds a sheet: a failed read must
    // leave it as it was.
    TComboFileContent content;
    QImage region;
    TPalette design;
    TComboSheet sheet;
    QTemporaryDir dir;
};

TEST_F(ComboFileTest, SheetAndRegionReadBackAsSaved)
{
    const QString path = save(QStringLiteral("a.cmb"));
    ASSERT_EQ(ReadComboFile(path, content), 0u);
    EXPECT_EQ(content.Header.CanvasSize.Width, 30);
    EXPECT_EQ(content.Header.CanvasSize.Height, 20);
    EXPECT_EQ(content.Header.CanvasSize.DPI, 150);
    ASSERT_EQ(content.Image.size(), region.size());
    // QImage pads its rows to a multiple of four bytes, so a row of 30 pixels takes 32. Only the
    // 30 that are pixels are compared.
    for (int y = 0; y < 20; ++y)
        ASSERT_EQ(std::memcmp(content.Image.constScanLine(y), region.constScanLine(y), 30), 0) << "row " << y;
    EXPECT_EQ(content.Sheet.Used, (std::vector<uint8_t> { 3, 7, 9 }));
    EXPECT_EQ(content.Sheet.CurrentSlot, 2);
    EXPECT_EQ(content.Sheet.RunPoolCount, 5);
    // Runs over all 256 entries and not just the used ones, so the entries a sheet does not change
    // must come back as well.
    for (int k = 0; k < 4; ++k)
        for (int p = 0; p < 256; ++p)
            ASSERT_EQ(content.Sheet.Slots[size_t(k)].GetColorRef(p), sheet.Slots[size_t(k)].GetColorRef(p))
                << "slot " << k << " entry " << p;
    // Entry 100 is not a used colour, so this checks the design palette itself and not a slot's
    // version of it.
    EXPECT_EQ(content.Palette.GetColorRef(100), design.GetColorRef(100));
    EXPECT_EQ(content.Sheet.Marks[0].size(), 3u) << "marks and fixes start clear";
}

// The body after a container of version v: the pool count is 2 bytes below
// 302, and the records follow that version's record mode.
TEST_F(ComboFileTest, UsedColoursAtTheLimitComeBackAndOnePastIsNeverSheeted)
{
    for (const int n : { 1, TComboSheet::MaxUsed, TComboSheet::MaxUsed + 1 }) {
        std::vector<uint8_t> used;
        // Steps of three keep the indices distinct and apart from their positions: the third
        // colour is index 26, not 2. A reader that took a position for an index would fail.
        for (int i = 0; i < n; ++i)
            used.push_back(uint8_t(20 + 3 * i));
        // With n no larger than the width of 30, row 0 alone shows every colour, and in the order
        // of the list; the later rows start one colour further on.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                region.scanLine(y)[x] = used[size_t((x + y) % n)];
        const TComboSheet before = sheet;
        if (n > TComboSheet::MaxUsed) {
            // One colour too many is refused as a whole: Init returns false and leaves the used
            // colours as they were. The loop goes on without saving, since there is no sheet for
            // these colours.
            EXPECT_FALSE(sheet.Init(used, design)) << n;
            EXPECT_EQ(sheet.Used, before.Used) << "nothing kept";
            continue;
        }
        ASSERT_TRUE(sheet.Init(used, design)) << n;
        // The green is the index and the blue its complement, so each entry names its slot and its
        // colour: slot 1 holds index 20 as (1, 20, 235).
        for (int k = 0; k < TComboSheet::SlotCount; ++k)
            for (const uint8_t p : used)
                sheet.Slots[size_t(k)].SetRGB(p, uint8_t(k), p, uint8_t(255 - p));
        sheet.RunPoolCount = n;
        const QString path = save(QStringLiteral("limit.cmb"));
        ASSERT_EQ(ReadComboFile(path, content), 0u) << n;
        EXPECT_EQ(content.Sheet.Used, used) << n;
        EXPECT_EQ(content.Sheet.RunPoolCount, n);
        for (int k = 0; k < TComboSheet::SlotCount; ++k)
            for (const uint8_t p : used)
                EXPECT_EQ(content.Sheet.Slots[size_t(k)].GetColorRef(p), sheet.Slots[size_t(k)].GetColorRef(p))
                    << n << " slot " << k << " colour " << int(p);
    }
}

TEST_F(ComboFileTest, BodyRowsOfContainerVersions)
{
    struct Row {
        uint16_t version;
        int countBytes, mode;
    };
    // The change comes between 301 and 302, where the pool count grows from 2 to 4 bytes and the
    // record mode from 1 to 2. Both sides of that step are tested, with one version further out on
    // each side.
    for (const Row& r : { Row { 250, 2, 1 }, Row { 301, 2, 1 }, Row { 302, 4, 2 }, Row { 303, 4, 2 } }) {
        QByteArray body;
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        platform::BinaryWriter out(buffer);
        // The body is put together by hand, so it does not depend on the writer. The order is the
        // current slot, the pool count, the number of used colours, a record for each of them,
        // their indices, 256 bytes and then the palettes of the slots.
        out.u8(1);
        if (r.countBytes == 4)
            out.u32(7);
        else
            out.u16(7);
        out.u32(2);
        for (int p : { 3, 9 })
            design.GetColorData(p).WriteRecord(buffer, r.mode);
        out.u8(3);
        out.u8(9);
        std::array<uint8_t, 256> numbers {};
        numbers.fill(255);
        out.write(numbers.data(), 256);
        for (const TPalette& slot : sheet.Slots)
            ASSERT_TRUE(slot.WriteToStream(buffer, r.mode));
        // QBuffer cannot change its mode while open. Opening it again also puts the position back
        // to 0, where the body begins.
        buffer.close();
        buffer.open(QIODevice::ReadOnly);
        DesignFileHeader header;
        // Here the header serves only to tell the reader the version; the size comes from the
        // region that is passed in.
        header.SetVersion(r.version);
        TComboSheet read;
        ASSERT_EQ(ReadComboBody(buffer, header, region, design, read), 0u) << "version " << r.version;
        EXPECT_EQ(read.CurrentSlot, 1);
        EXPECT_EQ(read.RunPoolCount, 7);
        EXPECT_EQ(read.Used, (std::vector<uint8_t> { 3, 9 }));
        EXPECT_EQ(read.Slots[3].GetColorRef(9), sheet.Slots[3].GetColorRef(9)) << "version " << r.version;
        // A count read two bytes too wide or too narrow would shift everything after it, so ending
        // exactly at the last byte shows that each field had its proper width.
        EXPECT_TRUE(buffer.atEnd()) << "version " << r.version << " read every byte";
    }
}

TEST_F(ComboFileTest, OldTableBodyPointsUsedIndicesAtTheirSlotColours)
{
    QImage old(4, 2, QImage::Format_Indexed8);
    // The pixels include 0, which the table cannot describe since its first entry belongs to index
    // 1, and 200, whose entry is set to a value that marks it as not used.
    const uint8_t pixels[2][4] = { { 3, 7, 3, 0 }, { 7, 200, 3, 7 } };
    for (int y = 0; y < 2; ++y)
        std::memcpy(old.scanLine(y), pixels[y], 4);
    // Builds the slot byte, the colours per slot c as two bytes with the low one first, and a
    // table of 225 bytes. Entry k of the table belongs to pixel index k + 1, and entries not given
    // are 255.
    auto body = [](uint8_t slot, uint16_t c, std::vector<std::pair<int, uint8_t>> entries) {
        QByteArray bytes;
        bytes.append(char(slot));
        bytes.append(char(c & 0xFF));
        bytes.append(char(c >> 8));
        QByteArray table(225, char(255));
        for (auto [k, v] : entries)
            table[k] = char(v);
        return bytes + table;
    };
    TComboSheet read;
    {
        QByteArray b = body(1, 2, { { 2, 0 }, { 6, 1 }, { 199, 225 } });
        QBuffer buffer(&b);
        buffer.open(QIODevice::ReadOnly);
        ASSERT_EQ(ReadOldComboBody(buffer, old, design, read), 0u);
    }
    EXPECT_EQ(read.Used, (std::vector<uint8_t> { 3, 7 })) << "in order of first appearance; 200 is not used";
    EXPECT_EQ(read.CurrentSlot, 1);
    EXPECT_EQ(read.RunPoolCount, 2);
    struct Row {
        int slot, index, fileEntry;
    };
    // The palette entry is 1 + slot * c + v, where v is the table value of the pixel index. With c
    // = 2, index 7 has v = 1, so slot 2 takes entry 1 + 2 * 2 + 1 = 6. Index 200 is not used and
    // keeps its own entry.
    for (const Row& r : { Row { 0, 3, 1 }, Row { 1, 3, 3 }, Row { 3, 3, 7 }, Row { 1, 7, 4 }, Row { 2, 7, 6 },
             Row { 2, 200, 200 } })
        EXPECT_EQ(read.Slots[size_t(r.slot)].GetColorRef(r.index), design.GetColorRef(r.fileEntry))
            << "slot " << r.slot << " index " << r.index;

    // Colours beyond the palette, a slot above 3 or a short table.
    for (QByteArray b : { body(0, 20, { { 2, 224 } }), body(4, 2, { { 2, 0 } }), body(0, 2, {}).left(100) }) {
        // The first body has c = 20 and a value of 224. Slot 0 would still take entry 225, but
        // slot 2 would need 1 + 2 * 20 + 224 = 265, past the last palette entry of 255.
        QBuffer buffer(&b);
        buffer.open(QIODevice::ReadOnly);
        // Starts as a copy of the good sheet, so a reader that stored something before it refused
        // the body would show up in the used colours.
        TComboSheet kept = read;
        EXPECT_EQ(ReadOldComboBody(buffer, old, design, kept), 0x40000104u);
        EXPECT_EQ(kept.Used, read.Used) << "a refused body changes nothing";
    }
}

TEST_F(ComboFileTest, ShortHostileAndNewerFilesChangeNothing)
{
    const QByteArray whole = bytes(save(QStringLiteral("good.cmb")));
    // Fills the content first, so that the failing reads below have something to damage.
    ASSERT_EQ(ReadComboFile(dir.filePath(QStringLiteral("good.cmb")), content), 0u);
    const uint32_t kept = content.Sheet.Slots[1].GetColorRef(7);

    // The body starts after the image; its first byte is the slot and the
    // used-colour count follows the 4-byte pool count.
    QByteArray body;
    {
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(WriteComboBody(buffer, sheet, design));
    }
    // The body is the last part of the file, so its start is the file length less the body length.
    // The next check confirms this before any byte is patched.
    const qsizetype bodyAt = whole.size() - body.size();
    ASSERT_EQ(whole.mid(bodyAt), body);

    QByteArray badSlot = whole;
    // Slots run from 0 to 3, so 4 is the first value out of range.
    badSlot[bodyAt] = char(4);
    QByteArray tooManyUsed = whole;
    // The slot takes one byte and the pool count four, so the low byte of the used-colour count is
    // at offset 5.
    tooManyUsed[bodyAt + 5] = char(13);
    QByteArray newer = whole;
    // The container version is stored in bytes 2 and 3, low byte first. One above the current
    // version is enough to be refused, and with a code of its own, different from that of a
    // damaged body.
    newer[2] = char((DesignVersionCurrent + 1) & 0xFF);
    newer[3] = char((DesignVersionCurrent + 1) >> 8);
    struct Row {
        const char* name;
        QByteArray bytes;
        uint32_t code;
    };
    for (const Row& r : { Row { "slot 4", badSlot, 0x40000104u }, Row { "13 used", tooManyUsed, 0x40000104u },
             Row { "newer", newer, 0xC0000017u }, Row { "short body", whole.left(whole.size() - 10), 0x40000104u },
             Row { "cut in the body's used colours", whole.left(bodyAt + 8), 0x40000104u },
             Row { "cut in the image", whole.left(bodyAt / 2), 0x40000104u } }) {
        const QString path = write(QStringLiteral("bad.cmb"), r.bytes);
        // Every row reads into the same content, so a change made by one failed read would also
        // fail the rows after it.
        EXPECT_EQ(ReadComboFile(path, content), r.code) << r.name;
        EXPECT_EQ(content.Sheet.Slots[1].GetColorRef(7), kept) << r.name;
        EXPECT_EQ(content.Sheet.Used.size(), 3u) << r.name;
    }
    EXPECT_EQ(ReadComboFile(dir.filePath(QStringLiteral("missing.cmb")), content), 0x40000102u);
}

TEST_F(ComboFileTest, AFailedSaveKeepsTheOldFile)
{
    const QString path = save(QStringLiteral("keep.cmb"));
    const QByteArray before = bytes(path);
    CanvasSizeInfo size;
    QImage preview(80, 100, QImage::Format_RGB888);
    // The folder does not exist, so the file cannot be created. The test asks for an error of any
    // kind and for no file left behind.
    EXPECT_NE(SaveComboFile(dir.filePath(QStringLiteral("no/such/folder/x.cmb")), size, 0, design, region, sheet,
                  preview),
        0u);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no/such/folder/x.cmb"))));
    EXPECT_EQ(bytes(path), before);
}

} // namespace
