// The grouping file: what is written comes back whole, the head is laid out
// byte for byte, and a file that is not a whole grouping file is refused
// with its code, nothing read handed out.
#include "grouping/GroupingFile.h"

#include "grouping/ColorGrouping.h"
#include "imaging/UnionBitmap.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QtEndian>

namespace {

using lumora::test::ScratchDir;

// Writes grouping files into memory buffers, reads them back and compares images and lists, then
// feeds the reader damaged bytes and expects a refusal. The layout is a head of three 32-bit
// words, three image streams (original, working image, halftone source) and two counted colour
// lists. The helpers build each of these parts on their own, so a test can put together a file
// without the writer and spoil a single part of it. Reading goes through one helper that returns
// the message code and fills the data passed in.
class GroupingFileTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // An image whose pixels tell where they are and which image they are of.
    static std::unique_ptr<TUnionBitmap> image(int32_t w, int32_t h, uint8_t seed)
    {
        auto b = std::make_unique<TUnionBitmap>();
        EXPECT_TRUE(b->Create(w, h, nullptr, 24));
        EXPECT_TRUE(b->BeginLineAccess());
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* row = b->ReadLine(y);
            for (int32_t x = 0; x < w; ++x) {
                // Values wrap at 256. With seed 7, the pixel at x 20, y 5 holds 140, 12 and 47, so
                // a shifted row, a shifted column or a swapped image shows up in the comparison.
                row[3 * x] = uint8_t(x * seed);
                row[3 * x + 1] = uint8_t(y + seed);
                row[3 * x + 2] = uint8_t((x / 16) * 40 + seed);
            }
            b->WriteLine(y);
        }
        b->EndLineAccess();
        return b;
    }
    static std::vector<uint8_t> pixels(TUnionBitmap& b)
    {
        std::vector<uint8_t> out;
        EXPECT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < b.Height; ++y) {
            const uint8_t* row = b.ReadLine(y);
            out.insert(out.end(), row, row + 3 * b.Width);
        }
        b.EndLineAccess();
        return out;
    }
    // Lays the number out low byte first on every platform, so 130 becomes 82 00 00 00 in hex.
    static QByteArray u32(uint32_t v)
    {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }
    static QByteArray stream(TUnionBitmap& b)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // These arguments have to give the same bytes the writer puts in the file, because the
        // layout test compares the two exactly.
        EXPECT_TRUE(b.SaveToStream(buffer, 2, false));
        return buffer.data();
    }
    static TMessageCode read(const QByteArray& bytes, TGroupingFileData& data)
    {
        QBuffer buffer;
        // The bytes go in before the buffer is opened; QBuffer ignores setData while it is open.
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return ReadGroupingFile(buffer, data);
    }

    ScratchDir scratch;
};

TEST_F(GroupingFileTest, SavedStateComesBackWhole)
{
    // More than one tile each way, and lists at and near their limits.
    const int32_t w = 300, h = 270;
    auto original = image(w, h, 1), working = image(w, h, 7), halftone = image(w, h, 13);
    std::vector<uint32_t> grouping(100), found(700);
    for (size_t i = 0; i < grouping.size(); ++i)
        grouping[i] = uint32_t(0x10101 * i);
    for (size_t i = 0; i < found.size(); ++i)
        found[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    // The second pair has both lists empty, so their counts are 0 and the file ends right after
    // the second count.
    for (const auto& [groupingList, foundList] : { std::pair { grouping, found },
             std::pair { std::vector<uint32_t> {}, std::vector<uint32_t> {} } }) {
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        ASSERT_TRUE(WriteGroupingFile(file, *original, *working, *halftone, groupingList, foundList));
        TGroupingFileData data;
        ASSERT_EQ(read(file.data(), data), NoError);
        EXPECT_EQ(pixels(*data.Original), pixels(*original));
        EXPECT_EQ(pixels(*data.Image), pixels(*working));
        EXPECT_EQ(pixels(*data.HalftoneSource), pixels(*halftone));
        EXPECT_EQ(data.GroupingColors, groupingList);
        EXPECT_EQ(data.ImageColors, foundList);
    }
}

TEST_F(GroupingFileTest, HeadAndListsAreLaidOutByteForByte)
{
    auto original = image(3, 2, 1), working = image(3, 2, 2), halftone = image(3, 2, 3);
    const QByteArray streams = stream(*original) + stream(*working) + stream(*halftone);
    // The head holds 130, width 3 and height 2. Each list is a count followed by four bytes a
    // colour, low byte first with a zero on top, so 0x112233 is stored as 33 22 11 00.
    const QByteArray expected = QByteArray::fromHex("82000000" "03000000" "02000000") + streams
        + QByteArray::fromHex("02000000" "332211" "00" "ffffff00" "01000000" "0000ff00");
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(WriteGroupingFile(file, *original, *working, *halftone, { 0x112233, 0xFFFFFF }, { 0xFF0000 }));
    EXPECT_EQ(file.data().toHex(), expected.toHex());
    // And the hand-built bytes read back.
    TGroupingFileData data;
    // Reading bytes the writer had no part in catches a mistake that writer and reader share,
    // which a round trip would hide.
    ASSERT_EQ(read(expected, data), NoError);
    EXPECT_EQ(data.Image->Width, 3);
    EXPECT_EQ(pixels(*data.Image), pixels(*working));
    EXPECT_EQ(data.GroupingColors, (std::vector<uint32_t> { 0x112233, 0xFFFFFF }));
    EXPECT_EQ(data.ImageColors, (std::vector<uint32_t> { 0xFF0000 }));
}

TEST_F(GroupingFileTest, FilesThatAreNotWholeGroupingFilesAreRefused)
{
    auto original = image(40, 30, 1), working = image(40, 30, 2), halftone = image(40, 30, 3);
    const QByteArray streams = stream(*original) + stream(*working) + stream(*halftone);
    const auto head = [](uint32_t version, int32_t w, int32_t h) {
        return u32(version) + u32(uint32_t(w)) + u32(uint32_t(h));
    };
    const QByteArray lists = u32(1) + u32(0x123456) + u32(1) + u32(0xFF);
    // The valid file that the cases depart from. Each list in it has one colour, so the lists take
    // the last 16 bytes.
    const QByteArray good = head(130, 40, 30) + streams + lists;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The cases with 101 and 65537 colours carry all the bytes they announce, so it is the count
    // that is refused and not a short file. The cases past the end announce more than follows. A
    // width of 400 or a height of 300 is plausible alone but disagrees with the streams.
    std::vector<Case> cases = {
        { "empty", QByteArray() },
        { "zero width", head(130, 0, 30) + streams + lists },
        { "negative width", head(130, -40, 30) + streams + lists },
        { "negative height", head(130, 40, -1) + streams + lists },
        { "huge width", head(130, 0x7FFFFFFF, 30) + streams + lists },
        { "huge both", head(130, 1 << 20, 1 << 20) + streams + lists },
        { "width of other streams", head(130, 400, 30) + streams + lists },
        { "height of other streams", head(130, 40, 300) + streams + lists },
        { "101 grouping colours", head(130, 40, 30) + streams + u32(101) + QByteArray(404, '\1') + u32(0) },
        { "n past the end", head(130, 40, 30) + streams + u32(50) + u32(1) },
        { "m above 65536", head(130, 40, 30) + streams + u32(0) + u32(65537) + QByteArray(65537 * 4, '\2') },
        { "m past the end", head(130, 40, 30) + streams + u32(0) + u32(0xFFFFFFFF) },
        { "negative m", head(130, 40, 30) + streams + u32(0) + u32(uint32_t(-3)) },
        { "a PNG renamed", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray(200, '\0') },
    };
    // Cut anywhere: in the head, in each stream, in the lists.
    for (int cut : { 2, 11, 12, 20, 60, int(streams.size() / 3), int(streams.size() / 2), int(streams.size()),
             int(good.size()) - 9, int(good.size()) - 1 })
        cases.push_back({ "truncated", good.left(cut) });
    // Bytes of a stream's body spoilt.
    QByteArray spoilt = good;
    for (int i = 40; i < 70; ++i)
        spoilt[12 + i] = char(0xA5);
    cases.push_back({ "spoilt stream", spoilt });

    TGroupingFileData ok;
    // The untouched file has to read first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_EQ(read(good, ok), NoError);
    // The version word is not checked: any version reads the same.
    for (uint32_t version : { 0u, 131u, 0xFFFFFFFFu }) {
        TGroupingFileData other;
        ASSERT_EQ(read(head(version, 40, 30) + streams + lists, other), NoError) << version;
        EXPECT_EQ(pixels(*other.Image), pixels(*ok.Image)) << version;
        EXPECT_EQ(other.GroupingColors, ok.GroupingColors) << version;
        EXPECT_EQ(other.ImageColors, ok.ImageColors) << version;
    }
    for (const Case& c : cases) {
        TGroupingFileData data;
        // A marker put in before the read. If it survives and Image is still null, the reader
        // filled nothing in before it had accepted the whole file.
        data.GroupingColors = { 7 };
        EXPECT_EQ(read(c.bytes, data), ErrGroupingFile) << c.what << " " << c.bytes.size();
        EXPECT_EQ(data.Image, nullptr) << c.what;
        EXPECT_EQ(data.GroupingColors, std::vector<uint32_t> { 7 }) << c.what;
    }
}

// The writer keeps to the reader's bounds: lists at their limits are written
// and read back whole; one colour past either limit writes nothing at all.
TEST_F(GroupingFileTest, ListsAtTheirLimitsComeBackAndOnePastIsNotWritten)
{
    // Tiny images are enough, as only the list lengths matter here.
    auto original = image(4, 3, 1), working = image(4, 3, 2), halftone = image(4, 3, 3);
    const size_t groupingMost = size_t(MaxGroupingColors), foundMost = size_t(GroupingFileMaxImageColors);
    const struct {
        // Each limit is passed on its own and then both together, so a check missing for one list
        // cannot hide behind the other.
        const char* what;
        size_t grouping, found;
        bool written;
    } cases[] = {
        { "both lists at their limits", groupingMost, foundMost, true },
        { "grouping colours at theirs", groupingMost, 3, true },
        { "one grouping colour past", groupingMost + 1, 3, false },
        { "one image colour past", 2, foundMost + 1, false },
        { "both past", groupingMost + 1, foundMost + 1, false },
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> grouping(c.grouping), found(c.found);
        for (size_t i = 0; i < grouping.size(); ++i)
            grouping[i] = uint32_t(i * 0x010203u) & 0xFFFFFF;
        for (size_t i = 0; i < found.size(); ++i)
            found[i] = uint32_t(i);
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        EXPECT_EQ(WriteGroupingFile(file, *original, *working, *halftone, grouping, found), c.written) << c.what;
        if (!c.written) {
            // An empty buffer means the lists are checked before the first byte of the head is
            // written. Nothing is left to read back, so the case ends here.
            EXPECT_TRUE(file.data().isEmpty()) << c.what << ": " << file.data().size() << " bytes written";
            continue;
        }
        TGroupingFileData data;
        ASSERT_EQ(read(file.data(), data), NoError) << c.what;
        EXPECT_EQ(data.GroupingColors, grouping) << c.what;
        EXPECT_EQ(data.ImageColors, found) << c.what;
    }
}

TEST_F(GroupingFileTest, SavedNamesEndInNgf)
{
    // The ending is added unless the name already has it in lower case with something before it:
    // .NGF does not count, and a bare .ngf gets a second one.
    const std::pair<const char*, const char*> cases[] = { { "/d/work", "/d/work.ngf" },
        { "/d/work.ngf", "/d/work.ngf" }, { "/d/work.NGF", "/d/work.NGF.ngf" }, { ".ngf", ".ngf.ngf" },
        { "/d/work.ngf.txt", "/d/work.ngf.txt.ngf" } };
    for (const auto& [chosen, saved] : cases)
        EXPECT_EQ(GroupingFileName(QString::fromLatin1(chosen)), QString::fromLatin1(saved)) << chosen;
}

} // namespace
