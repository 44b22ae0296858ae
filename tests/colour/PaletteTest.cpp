/*
 * Checks the 256-entry palette in memory and in its stored forms. sample() builds a palette with
 * distinct entries, a named user colour, a protected entry and unusual counters; the round trips
 * write it, read it into a second palette and compare the entries with expectEntriesEqual and the
 * counters apart. Older layouts are put together byte by byte with header() and records(), since
 * saving produces only the current one. The remaining tests cover clamped counters, gradations,
 * and files that are missing, cut short or empty.
 */
#include "colour/Palette.h"
#include "colour/ColorRecordStream.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using lumora::test::writeFile;
using lumora::test::readFile;

using lumora::test::ScratchDir;



// Four bytes: the letters CP and the version, low byte first, so 111 becomes 6F 00. The current
// layout follows these with two 16-bit counters.
QByteArray header(uint16_t version)
{
    QByteArray h("CP");
    h.append(char(version));
    h.append(char(version >> 8));
    return h;
}

// Writes the 256 records back to back in entry order with nothing before them. This serves as the
// body of older files and as the expected mode 1 stream.
QByteArray records(const TPalette& palette, int mode)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    for (const TColorData& entry : palette.Entries)
        entry.WriteRecord(buffer, mode);
    return bytes;
}

// A palette with something distinct in every entry.
TPalette sample()
{
    TPalette p;
    for (int i = 0; i < 256; ++i)
        p.SetVQDezudezColor(i, uint16_t(1000 + i), uint8_t(i), uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
    const QString file = QStringLiteral("user.lib"), name = QStringLiteral("sky");
    // The texts make this record longer than its neighbours, so a reader that misjudges their
    // length loses its place in the entries that follow.
    p.SetUserColor(7, 0, 3, 4, 50, 60, 70, &file, &name);
    p.GetColorData(9).SetProtect(true);
    p.SetUseColor(40);
    // 60 is more than the 41 that use colour 40 brings by itself, so a reader that derived the
    // count instead of reading it would be caught.
    p.SetColorCount(60);
    return p;
}

// Compares entries only; use colour and colour count need their own checks.
void expectEntriesEqual(const TPalette& a, const TPalette& b)
{
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(a.GetColorData(i).IsSame(b.GetColorData(i))) << "entry " << i;
}

TEST(Palette, NewPaletteAndCounters)
{
    TPalette p;
    EXPECT_EQ(p.GetUseColor(), 1);
    EXPECT_EQ(p.GetColorCount(), 2);
    p.SetUseColor(10);
    EXPECT_EQ(p.GetColorCount(), 11);
    p.SetColorCount(20);
    // Setting the use colour raises the count to use + 1 when it is lower but does not reduce it:
    // 3 would need 4, and the 20 stays.
    p.SetUseColor(3);
    EXPECT_EQ(p.GetColorCount(), 20);
    p.SetColorCount(1);
    EXPECT_EQ(p.GetColorCount(), 1) << "SetColorCount does not check";
}

TEST(Palette, UseColourStaysWithinThePaletteAndTheCountNeverPassesIt)
{
    // A wrapped index (65535), one past the last entry and a huge count read
    // from a file all end at 256: what a reader takes back.
    const struct {
        uint16_t value, countBefore, use, count;
    } cases[] = {
        { 65535, 2, 256, 256 },
        { 256, 2, 256, 256 },
        { 255, 2, 255, 256 },
        { 0, 2, 0, 2 },  // a palette used as an empty list of colours
    };
    for (const auto& c : cases) {
        TPalette p;
        // The count has to be set first, because SetUseColor may raise it. With use 255 the count
        // 2 becomes 256; with use 0 only 1 is needed and 2 remains.
        p.SetColorCount(c.countBefore);
        p.SetUseColor(c.value);
        EXPECT_EQ(p.GetUseColor(), c.use) << c.value;
        EXPECT_EQ(p.GetColorCount(), c.count) << c.value;
    }
}

TEST(Palette, EntryAccessAndHls)
{
    TPalette p;
    p.SetRGB(3, 1, 2, 3);
    // A packed colour has red in its lowest byte, so (1, 2, 3) reads 0x030201.
    EXPECT_EQ(p.GetColorRef(3), 0x030201u);
    // Hue 0 at half lightness and full saturation is pure red, 0x0000FF when packed.
    p.SetHLS(4, 0, 0.5, 1);
    EXPECT_EQ(p.GetColorRef(4), 0x0000FFu);
    double h, l, s;
    p.GetHLS(4, h, l, s);
    EXPECT_DOUBLE_EQ(h, 0.0);
    EXPECT_DOUBLE_EQ(s, 1.0);
    uint32_t quads[256];
    p.GetRGBQuads(quads, 256);
    // The quads run the other way, with blue lowest: the same (1, 2, 3) gives 0x010203 and red
    // gives 0xFF0000.
    EXPECT_EQ(quads[3], 0x010203u);
    EXPECT_EQ(quads[4], 0xFF0000u);

    TColorData dtp;
    dtp.SetRGB(1, 1, 1);
    // The source is a plain colour; the setter, not the source, decides the kind or flag that the
    // entry ends with.
    p.SetPantoneColor2(5, dtp);
    EXPECT_EQ(p.GetColorData(5).GetKind(), 6);
    p.SetUserColor(6, dtp);
    EXPECT_EQ(p.GetColorData(6).Flags, ColorFlagUser);

    TPalette copy;
    copy.Assign(sample());
    expectEntriesEqual(copy, sample());
    EXPECT_EQ(copy.GetUseColor(), 40);
    EXPECT_EQ(copy.GetColorCount(), 60);
}

TEST(Palette, OldEntries)
{
    std::vector<uint8_t> recs(3 * 8, 0);
    recs[0] = 0;  // record 0: plain, 6-bit (63, 0, 32)
    recs[1] = 63;
    recs[3] = 32;
    recs[8] = 1;  // record 1: old Pantone 1000 code 11 -> standard page 20
    recs[12] = 11;
    TPalette p;
    // Record i lands in entry i + 1, and entry 0 becomes black. Six-bit components widen as (v <<
    // 2) | (v >> 4): 63 gives 252 + 3 = 255 and 32 gives 128 + 2 = 130.
    p.SetOldEntries(recs.data(), 3);
    EXPECT_EQ(p.GetColorRef(0), 0u);
    EXPECT_EQ(p.GetColorRef(1), PackRGB(255, 0, 130));
    EXPECT_EQ(p.GetColorData(2).GetKind(), 3);
    EXPECT_EQ(p.GetColorData(2).Page, 20);
    // Three records fill entries 1 to 3; from 4 on each entry is the grey of its own index, which
    // ends in white at 255.
    EXPECT_EQ(p.GetColorRef(4), PackRGB(4, 4, 4));
    EXPECT_EQ(p.GetColorRef(255), 0xFFFFFFu);
}

TEST(Palette, AddGradation)
{
    TPalette p;
    p.SetRGB(2, 0, 0, 0);
    p.SetRGB(3, 100, 50, 10);
    p.GetColorData(2).Page = 77;
    p.SetUseColor(3);
    const uint8_t indices[] = { 2, 3 };
    const uint8_t steps[] = { 4 };
    // One gradation takes two indices and one step count. A copy of the start goes behind the use
    // colour, to entry 4, and the steps follow in 5 to 8.
    p.AddGradation(1, indices, steps);
    EXPECT_EQ(p.GetColorData(4).Page, 77) << "copy of entry 2";
    // Step k of 4 is start + difference * k / 4 without its fraction: 50 / 4 = 12.5 gives 12 and
    // 10 / 4 = 2.5 gives 2.
    EXPECT_EQ(p.GetColorRef(5), PackRGB(25, 12, 2));
    EXPECT_EQ(p.GetColorRef(6), PackRGB(50, 25, 5));
    EXPECT_EQ(p.GetColorRef(7), PackRGB(75, 37, 7));
    EXPECT_EQ(p.GetColorRef(8), PackRGB(100, 50, 10));
    EXPECT_EQ(p.GetUseColor(), 8);
    EXPECT_GE(p.GetColorCount(), 9);

    // Falling components truncate towards zero; the count stops at 252.
    TPalette q;
    q.SetRGB(2, 100, 0, 0);
    q.SetRGB(3, 0, 0, 0);
    q.SetUseColor(250);
    const uint8_t three[] = { 3 };
    q.AddGradation(1, indices, three);
    // The start copy takes 251. The first of three steps changes red by -33.3, cut to -33, which
    // leaves 67; the second by -66.7, cut to -66, which leaves 34.
    EXPECT_EQ(q.GetColorRef(252), PackRGB(67, 0, 0));
    EXPECT_EQ(q.GetColorRef(253), PackRGB(34, 0, 0));
    EXPECT_EQ(q.GetColorCount(), 252);

    // A gradation that would run past entry 255 is not written.
    const uint16_t before = q.GetUseColor();
    // The use colour stands at 254 after the last call, so a start copy and 200 steps cannot fit.
    const uint8_t many[] = { 200 };
    q.AddGradation(1, indices, many);
    EXPECT_EQ(q.GetUseColor(), before);
}

TEST(PaletteFile, SavedFileHasTheCurrentLayoutAndReadsBack)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("plain.fcr"));
    TPalette plain;
    plain.SetUseColor(5);
    ASSERT_TRUE(plain.SaveToFile(path));
    const QByteArray bytes = readFile(path);
    // Eight header bytes and 256 records of 53 bytes each, the size of a record without texts:
    // 13576 in all.
    EXPECT_EQ(bytes.size(), 8 + 256 * 53);
    // The letters CP, version 112 (hex 70), use colour 5 and colour count 6, each number in 16
    // bits with the low byte first.
    EXPECT_EQ(bytes.left(8).toHex(), QByteArray::fromHex("43507000" "0500" "0600").toHex());

    const TPalette original = sample();
    ASSERT_TRUE(original.SaveToFile(path));
    TPalette back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.GetUseColor(), 40);
    EXPECT_EQ(back.GetColorCount(), 60);
    expectEntriesEqual(back, original);
    EXPECT_EQ(back.GetColorData(7).GetColorName(), QStringLiteral("sky"));
    EXPECT_TRUE(back.GetColorData(9).GetProtect());
}

// A colour record counts a text in 16-bit units with its terminator: 65534
// characters is the longest text a file holds.
TEST(PaletteFile, NamesUpToTheRecordsLimitComeBackWhole)
{
    constexpr int RecordTextLimit = MaxColorTextUnits;
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("names.fcr"));
    struct Case {
        int length, read;
    };
    for (const Case& c : { Case { 1, 1 }, Case { 32767, 32767 }, Case { RecordTextLimit, RecordTextLimit },
             Case { RecordTextLimit + 1, RecordTextLimit } }) {
        TPalette original = sample();
        // U+AC00 is one 16-bit unit but does not fit in a byte, so the length in characters equals
        // the length in units, and narrowing the text would show.
        const QString name(c.length, QChar(0xAC00)), file(c.length, QChar(u'f'));
        original.SetUserColor(255, 2, 3, 4, 50, 60, 70, &file, &name);
        ASSERT_TRUE(original.SaveToFile(path)) << c.length;
        TPalette back;
        ASSERT_TRUE(back.LoadFromFile(path)) << c.length;
        // left() gives the whole text up to the limit; one character more is saved without an
        // error and comes back short of its last character.
        EXPECT_EQ(back.GetColorData(255).GetColorName(), name.left(c.read)) << c.length;
        EXPECT_EQ(back.GetColorData(255).GetFileName(), file.left(c.read)) << c.length;
        EXPECT_EQ(back.GetColorData(7).GetColorName(), QStringLiteral("sky")) << "the records after a long text";
        EXPECT_EQ(back.GetUseColor(), 40);
        EXPECT_EQ(back.GetColorRef(255), original.GetColorRef(255));
    }
}

TEST(PaletteFile, SaveReplacesTheFileWholeAndReportsFailure)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("p.fcr"));
    // The old file is longer than a saved palette, so any bytes left over from it would show in
    // the size.
    writeFile(path, QByteArray(20000, 'x'));
    ASSERT_TRUE(TPalette().SaveToFile(path));
    EXPECT_EQ(readFile(path).size(), 13576);

    const QString missing = dir.file(QStringLiteral("no/such/folder/p.fcr"));
    // A file that cannot be opened for saving is reported by an exception whose text ends in the
    // path, not by a false result.
    try {
        TPalette().SaveToFile(missing);
        FAIL() << "expected an exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Cannot open file") + missing);
    }
}

TEST(PaletteFile, MissingFileIsFalseWithCount256)
{
    TPalette p;
    // A failed load returns false without throwing but still sets the colour count to 256.
    EXPECT_FALSE(p.LoadFromFile(QStringLiteral("/nonexistent/palette.fcr")));
    EXPECT_EQ(p.GetColorCount(), 256);
}

TEST(PaletteFile, OlderVersions)
{
    ScratchDir dir;
    const TPalette original = sample();
    struct Case {
        uint16_t version;
        int mode;
    };
    for (const Case& k : { Case { 100, 0 }, Case { 101, 1 }, Case { 105, 1 }, Case { 110, 1 } }) {
        const QString path = dir.file(QStringLiteral("v%1.fcr").arg(k.version));
        // Mode-0 records are 10 bytes: flags, page, number, spare, colour.
        QByteArray body;
        if (k.mode == 0) {
            for (const TColorData& e : original.Entries) {
                // Numbers go low byte first and the colour as blue, green, red, written by hand
                // because the record writer is not used for mode 0.
                const char r[10] = { char(e.Flags), char(e.Flags >> 8), char(e.Page), char(e.Page >> 8),
                    char(e.Number), 0, char(e.Blue), char(e.Green), char(e.Red), 0 };
                body.append(r, 10);
            }
        } else {
            body = records(original, k.mode);
        }
        writeFile(path, header(k.version) + body);
        TPalette p;
        // These layouts hold no counters: the use colour set here must survive the load, while the
        // count becomes 256.
        p.SetUseColor(17);
        ASSERT_TRUE(p.LoadFromFile(path)) << k.version;
        EXPECT_EQ(p.GetUseColor(), 17) << k.version;
        EXPECT_EQ(p.GetColorCount(), 256) << k.version;
        for (int i : { 0, 7, 100, 255 }) {
            EXPECT_EQ(p.GetColorRef(i), original.GetColorRef(i)) << k.version << ":" << i;
            EXPECT_EQ(p.GetColorData(i).Page, original.GetColorData(i).Page) << k.version << ":" << i;
            EXPECT_EQ(p.GetColorData(i).GetKind(), original.GetColorData(i).GetKind()) << k.version;
        }
        // Mode 0 records have no room for texts, so the file name can be expected only from mode
        // 1.
        if (k.mode == 1) {
            EXPECT_EQ(p.GetColorData(7).GetFileName(), QStringLiteral("user.lib")) << k.version;
        }
    }
}

TEST(PaletteFile, Version111KeepsEveryEntry)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("v111.fcr"));
    // The body is filler that is no valid record data. Version 111 is accepted, but its contents
    // are not read into the entries; only the count changes, from 60 to 256.
    writeFile(path, header(111) + QByteArray(5000, '\x07'));
    TPalette p = sample();
    ASSERT_TRUE(p.LoadFromFile(path));
    expectEntriesEqual(p, sample());
    EXPECT_EQ(p.GetUseColor(), 40);
    EXPECT_EQ(p.GetColorCount(), 256);
}

TEST(PaletteFile, HeaderlessLegacyPalette)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("old.pal"));
    // 225 records of 8 bytes. They fill entries 1 to 225, one place up, which leaves 226 to 255 to
    // the grey ramp.
    QByteArray body(1800, '\0');
    for (int i = 0; i < 225; ++i) {
        body[8 * i] = char(i % 3 == 2 ? 2 : 0);
        body[8 * i + 1] = char(i % 64);  // red, 6 bits
        body[8 * i + 4] = char(i);  // page
        body[8 * i + 6] = char(i % 7);  // number
    }
    writeFile(path, body);
    TPalette p;
    p.SetUseColor(30);
    ASSERT_TRUE(p.LoadFromFile(path));
    EXPECT_EQ(p.GetColorRef(0), 0u);
    EXPECT_EQ(p.GetColorData(1).Red, 0);
    // Entry 2 comes from record 1, whose red 1 widens to 4. Entry 64 comes from record 63, whose
    // 63 widens to 255.
    EXPECT_EQ(p.GetColorData(2).Red, (1 << 2) | (1 >> 4));
    EXPECT_EQ(p.GetColorData(64).Red, (63 << 2) | (63 >> 4));
    EXPECT_EQ(p.GetColorData(3).GetKind(), 4) << "record 2 is kind 2";
    // The page of a kind 2 record is raised by 1000, so page 2 reads 1002, while record 223 is of
    // kind 0 and keeps its page.
    EXPECT_EQ(p.GetColorData(3).Page, 1002);
    EXPECT_EQ(p.GetColorData(224).Page, 223);
    EXPECT_EQ(p.GetColorRef(226), PackRGB(226, 226, 226));
    EXPECT_EQ(p.GetColorRef(255), 0xFFFFFFu);
    EXPECT_EQ(p.GetUseColor(), 30);
    EXPECT_EQ(p.GetColorCount(), 256);

    // A short legacy file converts the records it holds; the rest are grey.
    writeFile(path, body.left(8 * 10 + 5));
    ASSERT_TRUE(p.LoadFromFile(path));
    EXPECT_EQ(p.GetColorData(10).Page, 9);
    EXPECT_EQ(p.GetColorRef(11), PackRGB(11, 11, 11));
}

TEST(PaletteFile, DamagedFilesReadAsFarAsTheyGo)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("cut.fcr"));
    const TPalette original = sample();
    ASSERT_TRUE(original.SaveToFile(path));
    QByteArray bytes = readFile(path);
    // Keeps the header, ten whole records and 20 bytes of the eleventh. The load still returns
    // true, and entry 200 keeps the colour set before it.
    writeFile(path, bytes.left(8 + 53 * 10 + 20));
    TPalette p;
    p.SetRGB(200, 9, 9, 9);
    ASSERT_TRUE(p.LoadFromFile(path));
    EXPECT_EQ(p.GetColorRef(5), original.GetColorRef(5));
    EXPECT_EQ(p.GetColorRef(200), PackRGB(9, 9, 9)) << "entries after the cut stay as they were";

    // A hostile additional-data count in the first record.
    QByteArray hostile = header(112) + QByteArray::fromHex("0200" "0300");
    TColorData c;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    c.WriteRecord(buffer, 2);
    hostile += buffer.data() + QByteArray::fromHex("ff" "ffffffff");
    writeFile(path, hostile);
    EXPECT_TRUE(p.LoadFromFile(path));
    EXPECT_TRUE(p.GetColorData(0).AdditionalData.IsEmpty());

    writeFile(path, QByteArray("CP"));
    EXPECT_TRUE(p.LoadFromFile(path)) << "too short for the header: read as a legacy palette";
}

TEST(PaletteStream, ModeTwoRoundTrip)
{
    const TPalette original = sample();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(original.WriteToStream(out, 2));
    // A stream starts with the version in 32 bits and has no letters before it; 40 and 60 follow
    // as 28 00 and 3C 00.
    EXPECT_EQ(bytes.left(8).toHex(), QByteArray::fromHex("70000000" "2800" "3c00").toHex());

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TPalette back;
    ASSERT_TRUE(back.ReadFromStream(in, 2));
    // The reader must stop exactly at the palette's end, or data stored behind it in the same
    // stream would be read from the wrong place.
    EXPECT_EQ(in.pos(), bytes.size());
    EXPECT_EQ(back.GetUseColor(), 40);
    EXPECT_EQ(back.GetColorCount(), 60);
    expectEntriesEqual(back, original);

    QBuffer cut;
    cut.setData(bytes.left(bytes.size() / 2));
    cut.open(QIODevice::ReadOnly);
    // A cut stream is reported as a failure, unlike a cut file, which loads as far as it goes.
    EXPECT_FALSE(back.ReadFromStream(cut, 2));
}

TEST(PaletteStream, WritesNoCountersAReaderWouldRefuse)
{
    TPalette p;
    // The fields are set directly because SetUseColor would already limit the value. Writing turns
    // 65535 into 256, stored as 00 01, and leaves a count of 0 alone.
    p.UseColor = 65535;
    p.ColorCount = 0;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(p.WriteToStream(out, 2));
    EXPECT_EQ(bytes.left(8).toHex(), QByteArray::fromHex("70000000" "0001" "0000").toHex());

    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("held.fcr"));
    p.ColorCount = 4000;
    ASSERT_TRUE(p.SaveToFile(path));
    TPalette back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.GetUseColor(), 256);
    EXPECT_EQ(back.GetColorCount(), 256);
}

TEST(PaletteStream, ModeOneLosesProtectAndValues)
{
    TPalette original = sample();
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(original.WriteToStream(out, 1));
    EXPECT_EQ(bytes, records(original, 1)) << "no header in mode 1";

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    TPalette back;
    back.SetUseColor(12);
    // Mode 1 does not carry these values, so the reader must leave what the entry held; the preset
    // numbers make that visible.
    for (TColorData& e : back.Entries)
        e.ColorValues = { 1, 2, 3, 4 };
    ASSERT_TRUE(back.ReadFromStream(in, 1));
    EXPECT_EQ(back.GetUseColor(), 12);
    EXPECT_EQ(back.GetColorCount(), 256);
    for (int i = 0; i < 256; ++i) {
        const TColorData& a = original.GetColorData(i);
        const TColorData& b = back.GetColorData(i);
        EXPECT_EQ(b.GetType(), a.GetType()) << i;
        EXPECT_EQ(b.Page, a.Page) << i;
        EXPECT_EQ(b.Number, a.Number) << i;
        EXPECT_EQ(b.GetColorRef(), a.GetColorRef()) << i;
        // Entry 9 was protected in the original, so this fails if the mark travels in mode 1.
        EXPECT_FALSE(b.GetProtect()) << i;
        EXPECT_EQ(b.ColorValues, (std::array<double, 4> { 1, 2, 3, 4 })) << i;
    }
    EXPECT_EQ(back.GetColorData(7).GetColorName(), QStringLiteral("sky"));
}

} // namespace

TEST(PaletteFile, AnEmptyFileIsNoPalette)
{
    lumora::test::ScratchDir scratch;
    for (int size : { 0 }) {
        const QString path = scratch.file(QStringLiteral("short%1.fcr").arg(size));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, '\x01'));
        file.close();
        TPalette palette;
        // Entry 1 of a new palette serves as the reference: a refused file must leave it
        // unchanged, whereas the two-byte file above loads as a legacy palette.
        const uint32_t white = palette.GetColorRef(1);
        EXPECT_FALSE(palette.LoadFromFile(path)) << size;
        EXPECT_EQ(palette.GetColorRef(1), white) << size;
    }
}
