// Truncated and damaged files for every reader: each cut short of a clean
// end fails with a message code, and no damage makes a reader crash or read
// past its buffers (run this under the sanitizer build).
#include "files/DesignFileHeader.h"
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "files/SarvikTag.h"
#include "files/SearchFile.h"

#include "DesignTestSupport.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace {

using designtest::Design;
using designtest::readAll;
using designtest::writeAll;

struct Sample {
    QString name;  // as saved
    QByteArray bytes;
    std::set<qsizetype> cleanEnds;  // lengths that still read whole
    qsizetype cutUpTo = 0;  // cuts beyond this are not tried
    qsizetype vectorByte = 0;  // where the vector-present byte stands
};

class HostileFiles : public ::testing::Test, public designtest::Folders {
protected:
    Sample save(const QString& name, uint16_t bpp, uint8_t type, int layers, bool vectors)
    {
        Design d;
        d.create(60, 40, bpp);
        for (int i = 1; i < layers; ++i)
            d.addLayer(QStringLiteral("L%1").arg(i), i + 1);
        if (vectors) {
            designtest::addVectorPath(d.document, 3);
            designtest::addVectorPath(d.document, 9, 2);
        }
        EXPECT_EQ(SaveToFile(d.document, designs(), name, 2, type), 0u);
        Sample s { name, readAll(path(name)), {}, 0, 0 };
        // A cut anywhere in the vector block fails too.
        const qsizetype vectorByte = s.bytes.size() - designtest::vectorBlockSize(d.document);
        s.cutUpTo = s.bytes.size();
        s.cleanEnds = { s.bytes.size(), containerEnd(s.bytes, type), vectorByte };
        s.vectorByte = vectorByte;
        return s;
    }

    static qsizetype containerEnd(const QByteArray& bytes, uint8_t type)
    {
        QBuffer file;
        file.setData(bytes);
        file.open(QIODevice::ReadOnly);
        TPalette palette;
        DesignFileHeader header;
        TUnionBitmap image;
        EXPECT_EQ(LoadFromSarvikFile(file, palette, header, &image, type == ftTfc240 ? ftTfc : ftVaz, true), 0u);
        return file.pos();
    }

    TMessageCode load(const QString& name, const QByteArray& bytes, uint16_t depth,
        TMessageCode* vectors = nullptr)
    {
        EXPECT_TRUE(writeAll(path(name), bytes));
        Design d;
        const TMessageCode code = LoadByType(d.document, designs(), name, ftByExtension, depth, false);
        if (vectors)
            *vectors = d.document.VectorReadCode;
        return code;
    }

    static TMessageCode readTags(const QByteArray& bytes, uint8_t type)
    {
        QBuffer file;
        file.setData(bytes);
        file.open(QIODevice::ReadOnly);
        TFileInfor entry;
        const TMessageCode list = LoadFromSarvikTag(file, entry, type);
        file.seek(0);
        const bool styleFailed = LoadFromSarvikStyleTag(file, entry, type);
        EXPECT_EQ(list != 0, styleFailed);
        return list;
    }

    // Cut lengths: every one near the start, then spread over the file.
    static std::vector<qsizetype> cuts(qsizetype size)
    {
        std::vector<qsizetype> out;
        for (qsizetype n = 0; n < std::min<qsizetype>(size, 120); ++n)
            out.push_back(n);
        for (qsizetype n = 120; n < size; n += std::max<qsizetype>(1, size / 150))
            out.push_back(n);
        for (qsizetype n = std::max<qsizetype>(0, size - 40); n < size; ++n)
            out.push_back(n);
        return out;
    }
};

TEST_F(HostileFiles, CutDesignFilesFailUnlessTheyEndCleanly)
{
    const Sample samples[] = {
        save("one.vaz", 8, ftVaz, 1, false),
        save("layers.tfc", 24, ftTfc, 2, true),
        save("older.vaz", 8, ftVazOlder, 3, false),
        save("old.tfc", 24, ftTfc240, 2, false),
    };
    for (const Sample& s : samples) {
        const uint16_t depth = s.name.endsWith("vaz") ? 8 : 24;
        int refused = 0;
        for (qsizetype n : cuts(s.bytes.size())) {
            if (n > s.cutUpTo)
                continue;
            TMessageCode vectors = 0;
            const TMessageCode code = load(s.name, s.bytes.left(n), depth, &vectors);
            if (s.cleanEnds.count(n)) {
                EXPECT_EQ(code, 0u) << s.name << " cut at " << n;
                EXPECT_EQ(vectors, 0u) << s.name << " cut at " << n;
            } else if (n > s.vectorByte) {
                // A cut vector block: the design opens without its objects.
                EXPECT_EQ(code, 0u) << s.name << " cut at " << n;
                EXPECT_EQ(vectors, ErrReadFile) << s.name << " cut at " << n;
            } else {
                EXPECT_NE(code, 0u) << s.name << " cut at " << n;
            }
            refused += code != 0;
        }
        EXPECT_GT(refused, 100) << s.name;
        // The thumbnail readers need the head only.
        EXPECT_EQ(readTags(s.bytes.left(8100), ftVaz), ErrReadFile) << s.name;
        EXPECT_EQ(readTags(s.bytes, ftVaz), 0u) << s.name;
    }
}

TEST_F(HostileFiles, TheWeaveReaderRefusesCutFilesToo)
{
    const Sample s = save("w.vaz", 8, ftVaz240, 1, false);
    for (qsizetype n : cuts(s.bytes.size())) {
        const TMessageCode code = load("w.wea", s.bytes.left(n), 8);
        if (n >= containerEnd(s.bytes, ftVaz))
            EXPECT_EQ(code, 0u) << n;
        else
            EXPECT_NE(code, 0u) << n;
    }
}

TEST_F(HostileFiles, CutOlderFilesFail)
{
    // Marker 0x54, version 101: legacy table, LZW with its length word.
    QByteArray lzw = readAll(lumora::test::dataFile("lzw/flat.lzw"));
    ASSERT_FALSE(lzw.isEmpty());
    QByteArray old = QByteArray("X\x54\x65\x00", 4) + QByteArray(8000, 7) + QByteArray("\x14\x00", 2)
        + QByteArray(1800, 9) + QByteArray("\x01\x00\x00\x00\xa0\x00\x00\x01\x40\x00", 10);
    const uint32_t length = uint32_t(lzw.size());
    old += QByteArray(reinterpret_cast<const char*>(&length), 4) + lzw;
    ASSERT_EQ(load("old.vaz", old, 8), 0u);
    for (qsizetype n : cuts(old.size()))
        EXPECT_NE(load("old.vaz", old.left(n), 8), 0u) << n;
}

TEST_F(HostileFiles, DamagedBytesNeverCrashAReader)
{
    const Sample samples[] = {
        save("one.vaz", 8, ftVaz, 1, true),
        save("layers.tfc", 24, ftTfc, 3, false),
        save("old.vaz", 8, ftVaz240, 2, false),
    };
    QRandomGenerator random(1234);
    for (const Sample& s : samples) {
        const uint16_t depth = s.name.endsWith("vaz") ? 8 : 24;
        for (int round = 0; round < 150; ++round) {
            QByteArray bytes = s.bytes;
            // Damage one field of the head, the palette, a size or a body.
            const int hits = 1 + int(random.bounded(4));
            for (int i = 0; i < hits; ++i) {
                const qsizetype at = round % 3 == 0 ? qsizetype(random.bounded(40))
                                                    : qsizetype(random.bounded(int(bytes.size())));
                bytes[at] = char(random.bounded(256));
            }
            load(s.name, bytes, depth);
            readTags(bytes, ftVaz);
        }
    }
}

} // namespace

namespace {

TEST_F(HostileFiles, UseColourZeroReadsAsOneAndOutOfRangeIsRefused)
{
    // The use colour sits after the 32-byte header and again in the palette
    // stream (after its u32 version); the count follows it.
    const Sample sample = save("use.vaz", 8, ftVaz, 1, false);
    auto withUse = [&](uint16_t use, uint16_t count) {
        QByteArray bytes = sample.bytes;
        for (const qsizetype at : { qsizetype(32), qsizetype(38) }) {
            bytes[at] = char(use & 0xFF);
            bytes[at + 1] = char(use >> 8);
        }
        bytes[40] = char(count & 0xFF);
        bytes[41] = char(count >> 8);
        return bytes;
    };
    ASSERT_TRUE(writeAll(path("zero.vaz"), withUse(0, 0)));
    Design d;
    ASSERT_EQ(LoadByType(d.document, designs(), "zero.vaz", ftByExtension, 8, false), 0u);
    EXPECT_EQ(d.palette.GetUseColor(), 1);
    EXPECT_GT(d.palette.GetColorCount(), 1);
    // What it is saved as reads back.
    ASSERT_EQ(SaveToFile(d.document, designs(), "again.vaz", 2, ftVaz), 0u);
    Design back;
    EXPECT_EQ(LoadByType(back.document, designs(), "again.vaz", ftByExtension, 8, false), 0u);
    EXPECT_EQ(back.palette.GetUseColor(), 1);

    EXPECT_EQ(load("wrapped.vaz", withUse(65535, 0), 8), ErrReadFile);
    EXPECT_EQ(load("count.vaz", withUse(5, 257), 8), ErrReadFile);
}

// A design that is not there or cannot be read says why: missing, not the
// user's to read, or not a file (never that it is damaged or that memory ran
// short), and the document stays unnamed.
TEST_F(HostileFiles, MissingOrUnopenableDesignsSayWhy)
{
    ASSERT_TRUE(QDir().mkpath(path("folder.vaz")));
    ASSERT_TRUE(writeAll(path("locked.vaz"), QByteArray(4096, 'x')));
    lumora::test::ReadDenied denied(path("locked.vaz"));
    ASSERT_TRUE(denied.Denied());
    const std::tuple<const char*, uint8_t, TMessageCode> cases[] = { { "gone.vaz", ftVaz, ErrFileMissing },
        { "gone.tfc", ftTfc, ErrFileMissing }, { "gone.pil", ftPil, ErrFileMissing },
        { "gone.knt", ftKnt, ErrFileMissing }, { "nowhere/gone.png", ftPng, ErrFileMissing },
        { "locked.vaz", ftVaz, ErrFileNoPermission }, { "locked.vaz", ftPng, ErrFileNoPermission },
        { "folder.vaz", ftVaz, ErrOpenFile } };
    for (const auto& [name, type, code] : cases) {
        SCOPED_TRACE(name);
        Design d;
        d.create(8, 8, 8);
        EXPECT_EQ(LoadByType(d.document, designs(), name, type, 8, false), code);
        EXPECT_TRUE(d.document.FileName.isEmpty());
    }
}

} // namespace
