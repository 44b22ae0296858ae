// Stripe files: the body bytes, round trips at both depths, older layouts,
// colour appending and hostile or short files.
#include "colour/Palette.h"
#include "colour/UserColorLibraryFile.h"
#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/SarvikFile.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "weave/StripeFile.h"
#include "weave/StripeItem.h"
#include "weave/StripeRaster.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The three colour bytes differ from one another and follow from the index (colour 2 gives blue 2,
// green 3, red 4), so a swapped byte order shows up in the 24-bit body.
TStripeItem fileStripe(uint8_t colour, uint8_t method, int16_t repetition, int16_t length)
{
    TStripeItem s;
    s.ColorIndex = colour;
    s.Blue = colour;
    s.Green = uint8_t(colour + 1);
    s.Red = uint8_t(colour + 2);
    s.Method = method;
    s.Repetition = repetition;
    s.Length = length;
    s.Set = 1;
    return s;
}

// SetUp fills a palette, a size and a short list for each side. A test changes the lists, writes
// them with save() or SaveStripeFile and reads them back into a palette from design(). GoogleTest
// builds a new fixture for each test, so files and changed lists do not carry over.
class StripeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Neighbouring entries differ: entry 2 is red 2, green 253, blue 1 and entry 3 is red 3,
        // green 252, blue 1. They also differ from the bytes fileStripe sets, which tells a
        // palette lookup from a copy of the stripe's own bytes.
        for (int i = 0; i < 256; ++i)
            palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
        palette.SetUseColor(5);
        size.DPI = 100;
        size.Width = 300;
        size.Height = 200;
        lists[StripeWarp] = { fileStripe(2, smNormal, 2, 10), fileStripe(3, smReverse, 1, 5) };
        lists[StripeWeft] = { fileStripe(4, smCenter, 3, 7) };
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Saves at 100 DPI and returns the whole file. The checks are EXPECT because a GoogleTest
    // ASSERT cannot stand in a function that returns a value, so after a failed save the calling
    // test still runs on.
    QByteArray save(int bits, const char* name = "a.stp")
    {
        EXPECT_EQ(SaveStripeFile(path(name), lists, bits, 100, palette, size, 0, TStripeRaster()), 0);
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // The design palette of a reading designer: entries 0..use.
    TPalette design(int use)
    {
        TPalette p;
        // The use colour is the last index taken, not a count: after 9 the first appended entry is
        // 10.
        p.SetUseColor(uint16_t(use));
        return p;
    }

    QTemporaryDir dir;
    TPalette palette;
    CanvasSizeInfo size;
    TStripeLists lists;
};

TEST_F(StripeFileTest, GoldenHeadAndBodyBytesAtBothDepths)
{
    // Numbers are stored low byte first. After the version come the warp count and its stripes,
    // then the same for the weft. An 8-bit stripe takes 6 bytes: "02" "00" "0200" "0a00" is colour
    // index 2, smNormal, repetition 2, length 10.
    const QByteArray body8 = QByteArray::fromHex("64000000"  // body version 100
                                                 "0200" "02" "00" "0200" "0a00" "03" "01" "0100" "0500"
                                                 "0100" "04" "02" "0300" "0700");
    // At 24 bits the index gives way to blue, green and red, so a stripe takes 8 bytes; the rest
    // of the layout is the same.
    const QByteArray body24 = QByteArray::fromHex("64000000"
                                                  "0200" "020304" "00" "0200" "0a00" "030405" "01" "0100" "0500"
                                                  "0100" "040506" "02" "0300" "0700");
    struct Row {
        int bits;
        QByteArray body;
    };
    // After the weft list: "STLN" and the inches and centimetres of every
    // stripe (0 here), warp first.
    const QByteArray typed = QByteArray("STLN") + QByteArray(3 * 8, '\0');
    for (const Row& r : { Row { 8, body8 }, Row { 24, body24 } }) {
        const QByteArray bytes = save(r.bits);
        // Asserted first, because the fixed offsets and the tail below are read without another
        // size check.
        ASSERT_GT(bytes.size(), 32 + r.body.size() + typed.size());
        // The version is stored low byte first as well: 2f 01 is 0x012f, which is 303.
        EXPECT_EQ(bytes.left(4), QByteArray::fromHex("5156") + QByteArray::fromHex("2f01")) << "QV, version 303";
        EXPECT_EQ(uint8_t(bytes[6]), 100) << "the design's DPI";
        EXPECT_EQ(uint8_t(bytes[16]), r.bits);
        // Compared from the end of the file, so the test need not know how long the container
        // before the body is. Hex text keeps a mismatch readable.
        EXPECT_EQ(bytes.right(r.body.size() + typed.size()).toHex(), (r.body + typed).toHex()) << r.bits;
    }
}

TEST_F(StripeFileTest, EightBitReadAppendsOneEntryPerFileColour)
{
    lists[StripeWeft].push_back(fileStripe(2, smNormal, 1, 3));  // index 2 again
    {
        // A user colour: a library file, a name and a book page and number.
        // Its library holds it, so reading links it again as it was.
        const QString library = path("harbour.ucl"), name = QStringLiteral("Harbour 19-4052");
        // A reference into the fixture's palette, so SetUserColor changes what save() writes. The
        // entry's own red, green and blue are passed back in to keep its colour.
        TColorData& named = palette.GetColorData(3);
        named.SetUserColor(0, 19, 52, named.GetRed(), named.GetGreen(), named.GetBlue(), &library, &name);
        TColorEntryList entries;
        entries.push_back(std::make_unique<TColorData>(named));
        ASSERT_EQ(UserColorLibraryFile::Write(library, entries), 0);
        // Taken back after the write and before save(), so the saved palette holds the entry as
        // the library call left it. The flags compared further down are those.
        named.Assign(*entries.front());
    }
    save(8);
    // The design ends at entry 9 and the file uses colours 2, 3 and 4 in that order, so they
    // become 10, 11 and 12. The last weft stripe uses 2 again and gets 10, with no fourth entry.
    TPalette target = design(9);
    TStripeLists read;
    ASSERT_EQ(ReadStripeFile(path("a.stp"), 8, 100, target, read), 0);
    ASSERT_EQ(read[StripeWarp].size(), 2u);
    ASSERT_EQ(read[StripeWeft].size(), 2u);
    EXPECT_EQ(read[StripeWarp][0].ColorIndex, 10);
    EXPECT_EQ(read[StripeWarp][1].ColorIndex, 11);
    EXPECT_EQ(read[StripeWeft][0].ColorIndex, 12);
    EXPECT_EQ(read[StripeWeft][1].ColorIndex, 10) << "the same file index maps to the same new entry";
    EXPECT_EQ(target.GetUseColor(), 12);
    EXPECT_EQ(target.GetColorRef(11), palette.GetColorRef(3));
    EXPECT_EQ(target.GetColorData(11).GetColorName(), QStringLiteral("Harbour 19-4052"));
    EXPECT_EQ(target.GetColorData(11).GetFlags(), palette.GetColorData(3).GetFlags());
    EXPECT_EQ(read[StripeWarp][0].Length, 10);
    EXPECT_EQ(read[StripeWarp][1].Method, smReverse);
    EXPECT_EQ(read[StripeWeft][0].Repetition, 3);
    // No length was typed for these stripes, so the centimetres come from the pixels: 10 pixels at
    // 100 DPI are 0.254 cm.
    EXPECT_FLOAT_EQ(read[StripeWarp][0].Centimetres, 10 * 2.54f / 100);
    EXPECT_EQ(read[StripeWarp][0].Set, 1);

    TStripeLists again;
    // The map from file index to new entry lasts for one read. This time 2, 3 and 4 go to 13, 14
    // and 15, so the second warp stripe has 14.
    ASSERT_EQ(ReadStripeFile(path("a.stp"), 8, 100, target, again), 0);
    EXPECT_EQ(target.GetUseColor(), 15) << "read again, its colours are appended again";
    EXPECT_EQ(again[StripeWarp][1].ColorIndex, 14);

    // A file colour that the design shows already, in entry 1 (the ground,
    // which the crossing reads as no colour) or in another entry in use,
    // still takes an entry of its own with the file's name.
    TPalette own = design(9);
    // Entry 1 becomes a full copy of file colour 2, while entry 7 gets just the red, green and
    // blue of file colour 3, without its name. Reusing either would give 1 or 7 below instead of
    // 10 and 11.
    own.GetColorData(1).Assign(palette.GetColorData(2));
    own.GetColorData(7).SetRGB(palette.GetColorData(3).GetRed(), palette.GetColorData(3).GetGreen(),
        palette.GetColorData(3).GetBlue());
    TStripeLists mine;
    ASSERT_EQ(ReadStripeFile(path("a.stp"), 8, 100, own, mine), 0);
    EXPECT_EQ(mine[StripeWarp][0].ColorIndex, 10);
    EXPECT_EQ(mine[StripeWarp][1].ColorIndex, 11);
    EXPECT_EQ(mine[StripeWeft][0].ColorIndex, 12);
    EXPECT_EQ(own.GetColorData(11).GetColorName(), QStringLiteral("Harbour 19-4052"));
    EXPECT_EQ(own.GetUseColor(), 12);
}

// Lengths typed in inches or centimetres come back as typed while they still
// give the stripe's pixels; at another resolution they come from the pixels.
TEST_F(StripeFileTest, TypedLengthsComeBackWhileTheyGiveThePixels)
{
    lists[StripeWarp].clear();
    lists[StripeWeft].clear();
    for (const char* cm : { "0.5", "0.33", "2.54" }) {
        TStripeItem s = fileStripe(2, smNormal, 1, 0);
        // The typed value becomes whole pixels at 72 DPI: 0.5 cm is 14.17 and is kept as 14, 0.33
        // cm is 9.35 and is kept as 9.
        ASSERT_TRUE(SetStripeLength(s, QString::fromLatin1(cm).toFloat(), suCm, 72));
        lists[StripeWarp].push_back(s);
    }
    TStripeItem inch = fileStripe(2, smNormal, 1, 0);
    ASSERT_TRUE(SetStripeLength(inch, 0.3f, suInch, 72));
    lists[StripeWeft].push_back(inch);
    // Saved directly, since save() writes 100 DPI and these lengths were made at 72.
    ASSERT_EQ(SaveStripeFile(path("t.stp"), lists, 8, 72, palette, size, 0, TStripeRaster()), 0);

    TPalette target = design(9);
    TStripeLists read;
    ASSERT_EQ(ReadStripeFile(path("t.stp"), 8, 72, target, read), 0);
    for (int list : { StripeWarp, StripeWeft }) {
        ASSERT_EQ(read[size_t(list)].size(), lists[size_t(list)].size());
        for (size_t i = 0; i < read[size_t(list)].size(); ++i) {
            const TStripeItem &got = read[size_t(list)][i], &saved = lists[size_t(list)][i];
            EXPECT_EQ(got.Length, saved.Length) << list << " " << i;
            // Exact float comparison is intended. A value worked out again from the pixels would
            // differ: 9 pixels at 72 DPI give 0.3175 cm, not the typed 0.33.
            EXPECT_EQ(got.Inches, saved.Inches) << list << " " << i;
            EXPECT_EQ(got.Centimetres, saved.Centimetres) << list << " " << i;
        }
    }
    EXPECT_FLOAT_EQ(read[StripeWarp][0].Centimetres, 0.5f) << "14 pixels alone give 0.49";

    TStripeLists other;
    // At 300 DPI 0.5 cm would take 59 pixels, which no longer agrees with the 14 stored. The typed
    // value is dropped and 14 pixels give about 0.119 cm.
    ASSERT_EQ(ReadStripeFile(path("t.stp"), 8, 300, target, other), 0);
    EXPECT_FLOAT_EQ(other[StripeWarp][0].Centimetres, 14 * 2.54f / 300) << "another resolution: from the pixels";
}

TEST_F(StripeFileTest, DepthRulesAndTheFullPalette)
{
    save(24, "full.stp");
    save(8, "eight.stp");
    TPalette target = design(9);
    TStripeLists read;
    // A known stripe is in the list before the call, so a refused read can be seen to leave the
    // caller's lists alone.
    read[StripeWarp] = { fileStripe(7, smNormal, 1, 1) };
    const TStripeLists before = read;
    // A 24-bit stripe carries colour bytes and no palette index, so an 8-bit design refuses it,
    // with the lists and the use colour unchanged.
    EXPECT_EQ(ReadStripeFile(path("full.stp"), 8, 100, target, read), StripeFileWrongDepth);
    EXPECT_EQ(read, before);
    EXPECT_EQ(target.GetUseColor(), 9);

    ASSERT_EQ(ReadStripeFile(path("eight.stp"), 24, 100, target, read), 0) << "an 8-bit file into 24 bits";
    // The colour comes from the file's palette, where entry 2 has red 2 and green 253. The bytes
    // set by fileStripe would have given 4 and 3.
    EXPECT_EQ(read[StripeWarp][0].Red, palette.GetColorData(2).GetRed());
    EXPECT_EQ(read[StripeWarp][0].Green, palette.GetColorData(2).GetGreen());

    read = before;
    // The file needs three new entries, which do not fit after 250. The read refuses them together
    // instead of appending the first and stopping.
    TPalette nearlyFull = design(250);
    EXPECT_EQ(ReadStripeFile(path("eight.stp"), 8, 100, nearlyFull, read), StripePaletteFull);
    EXPECT_EQ(nearlyFull.GetUseColor(), 250) << "nothing is taken over";
    EXPECT_EQ(read, before);
    // One colour needs one entry, and the file's index has no say in where it lands: 252 becomes
    // 250 after use colour 249, and 251 after use colour 250.
    lists[StripeWarp] = { fileStripe(252, smNormal, 1, 4) };
    lists[StripeWeft].clear();
    save(8, "high.stp");
    TPalette roomy = design(249);
    ASSERT_EQ(ReadStripeFile(path("high.stp"), 8, 100, roomy, read), 0);
    EXPECT_EQ(read[StripeWarp][0].ColorIndex, 250) << "an index of 252..255 is appended like any other";
    TPalette last = design(250);
    ASSERT_EQ(ReadStripeFile(path("high.stp"), 8, 100, last, read), 0) << "use colour 250 takes one more";
    EXPECT_EQ(last.GetUseColor(), 251);
}

TEST_F(StripeFileTest, NegativeValuesAreFixedOnSaveAndRead)
{
    // Saving corrects the caller's lists in place, so the checks look at the fixture's own lists.
    // The negative length becomes one centimetre, 100 / 2.54 = 39.37, cut to 39 pixels, and the
    // negative repetition becomes 1.
    lists[StripeWarp] = { fileStripe(2, smNormal, -4, -9) };
    save(8);
    EXPECT_EQ(lists[StripeWarp][0].Length, 39) << "one centimetre at 100 DPI";
    EXPECT_EQ(lists[StripeWarp][0].Repetition, 1);
}

// The grid holds 150 stripes a list and a stripe's length and repetition are
// 16-bit: full lists of the largest stripes come back whole at both depths.
TEST_F(StripeFileTest, ListsAndStripesAtTheirLimitsComeBackWhole)
{
    struct Case {
        int stripes;
        int16_t repetition, length;
    };
    // 32767 is the largest int16_t. The last case shows that a length of 0 is kept as 0, unlike a
    // negative one, which saving replaces.
    for (const int bits : { 8, 24 })
        for (const Case& c : { Case { 1, 1, 1 }, Case { StripeGridRows, 32767, 32767 },
                 Case { StripeGridRows, 1, 32767 }, Case { StripeGridRows, 32767, 0 } }) {
            // Colours cycle through 2, 3 and 4, so even full lists need just three new entries
            // after 9. The method cycles as well, so a lost or shifted stripe shows in the
            // comparison.
            for (TStripeList& list : lists) {
                list.clear();
                for (int i = 0; i < c.stripes; ++i)
                    list.push_back(fileStripe(uint8_t(2 + i % 3), uint8_t(i % 3), c.repetition, c.length));
            }
            save(bits);
            TStripeLists read;
            TPalette target = design(9);
            ASSERT_EQ(ReadStripeFile(path("a.stp"), bits, 100, target, read), 0) << bits << " " << c.stripes;
            for (const int side : { StripeWarp, StripeWeft }) {
                ASSERT_EQ(int(read[size_t(side)].size()), c.stripes) << bits << " side " << side;
                for (int i = 0; i < c.stripes; ++i) {
                    const TStripeItem& s = read[size_t(side)][size_t(i)];
                    EXPECT_EQ(s.Length, c.length) << bits << " stripe " << i;
                    EXPECT_EQ(s.Repetition, c.repetition) << bits << " stripe " << i;
                    EXPECT_EQ(s.Method, i % 3) << bits << " stripe " << i;
                }
            }
        }
}

// A stripe file's container written at an older version, for hand-made bodies.
QByteArray containerOfVersion(uint16_t version)
{
    // The returned bytes end where the body would begin, and the caller appends a body of its own.
    // The version in the header decides which body layout the reader expects.
    TPalette palette;
    DesignFileHeader header;
    header.SetVersion(version);
    header.BitsPerPixel = 8;
    TSarvikBitmap preview;
    EXPECT_TRUE(preview.Create(80, 100, nullptr, 8));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(SaveToSarvikFile(buffer, palette, header, nullptr, static_cast<TUnionBitmap*>(nullptr), preview));
    return buffer.data();
}

// The file up to its body, for hand-made bodies.
QByteArray containerOf(const QByteArray& file, int bodySize)
{
    // bodySize has to be the exact length of everything after the container; one byte more or less
    // would shift each field of the body appended later.
    return file.left(file.size() - bodySize);
}

TEST_F(StripeFileTest, OlderBodiesAndHostileCounts)
{
    const QByteArray file = save(8);
    // The body save() writes for the fixture's lists: version 4, warp count 2, two stripes 12,
    // weft count 2, one stripe 6, "STLN" 4 and two 4-byte lengths for each of three stripes, 54
    // bytes together.
    const QByteArray head = containerOf(file, 4 + 2 + 12 + 2 + 6 + 4 + 3 * 8);
    const QByteArray warp = QByteArray::fromHex("0100" "02" "00" "0100" "0400");
    const QByteArray weft = QByteArray::fromHex("0100" "03" "00" "0100" "0200");
    // A version 301 container has no body version: the warp list is followed
    // by the separator.
    const QByteArray old = containerOfVersion(301);
    struct Row {
        const char* what;
        QByteArray bytes;
        TMessageCode code;
        size_t weftCount;
    };
    // Low byte first, "1027" is 10000, "1127" is 10001 and "63000000" is 99. The count "ffff"
    // announces 65535 stripes with one byte behind it; the short weft announces two with none.
    // Bytes 2 and 3 set to ff 7f make the container version 32767. The rows that load have no
    // "STLN" block, so a body may end without one.
    const Row rows[] = {
        { "separator 10000", old + warp + QByteArray::fromHex("1027") + weft, 0, 1 },
        { "a bad separator loads no weft", old + warp + QByteArray::fromHex("1127") + weft, 0, 0 },
        { "body version 99 needs the separator", head + QByteArray::fromHex("63000000") + warp
                  + QByteArray::fromHex("1027") + weft,
            0, 1 },
        { "no body version", head, ErrReadFile, 0 },
        { "a count past the end", head + QByteArray::fromHex("64000000" "ffff" "02"), ErrReadFile, 0 },
        { "a short weft", head + QByteArray::fromHex("64000000") + warp + QByteArray::fromHex("0200"), ErrReadFile, 0 },
        { "a newer container", [&] { QByteArray b = file; b[2] = char(0xff); b[3] = char(0x7f); return b; }(),
            InfoNewerFileVersion, 0 },
        { "a cut container", file.left(40), ErrReadFile, 0 },
    };
    for (const Row& r : rows) {
        QBuffer buffer;
        buffer.setData(r.bytes);
        buffer.open(QIODevice::ReadOnly);
        TPalette target = design(9);
        TStripeLists read;
        // Three weft stripes to start with, because a successful row ends with one or none:
        // stripes left over or added to would show in the count.
        read[StripeWeft] = { fileStripe(9, smNormal, 1, 1), fileStripe(9, smNormal, 1, 1), fileStripe(9, smNormal, 1, 1) };
        const TStripeLists before = read;
        const TMessageCode code = ReadStripeFile(buffer, 8, 100, target, read);
        EXPECT_EQ(code, r.code) << r.what;
        // A successful read replaces both lists, even when a bad separator leaves the weft empty.
        // After an error the lists and the use colour must be as they were before the call.
        if (code == 0) {
            EXPECT_EQ(read[StripeWarp].size(), 1u) << r.what;
            EXPECT_EQ(read[StripeWeft].size(), r.weftCount) << r.what;
        } else {
            EXPECT_EQ(read, before) << r.what << ": nothing changes";
            EXPECT_EQ(target.GetUseColor(), 9) << r.what;
        }
    }
}

TEST_F(StripeFileTest, NamesAndFailedSavesKeepTheOldFile)
{
    // The extension is added when it is missing and recognised in capitals too, so "b.STP" does
    // not become "b.STP.stp".
    EXPECT_EQ(StripeFileName(QStringLiteral("a")), QStringLiteral("a.stp"));
    EXPECT_EQ(StripeFileName(QStringLiteral("b.STP")), QStringLiteral("b.STP"));
    const QByteArray good = save(8);
    // With this budget the save ends in ErrWriteFile. The setting lies outside the fixture, so it
    // goes back to -1 before the next save, whose error has to come from the missing folder.
    SetAtomicWriteBudget(100);
    // The lists now differ from those in the file, so if the failed save had replaced it, the
    // comparison with the earlier bytes would show it.
    lists[StripeWarp].clear();
    EXPECT_EQ(SaveStripeFile(path("a.stp"), lists, 8, 100, palette, size, 0, TStripeRaster()), ErrWriteFile);
    SetAtomicWriteBudget(-1);
    QFile f(path("a.stp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), good);
    // The missing folder is not created, and the code tells a file that could not be created from
    // one that could not be written.
    EXPECT_EQ(SaveStripeFile(dir.filePath("missing/a.stp"), lists, 8, 100, palette, size, 0, TStripeRaster()),
        ErrCreateFile);
    TStripeLists read;
    TPalette target = design(9);
    EXPECT_EQ(ReadStripeFile(dir.filePath("none.stp"), 8, 100, target, read), ErrOpenFile);
}

} // namespace
